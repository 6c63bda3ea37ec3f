// What the system classes share: their method tables, the information texts that PRINT writes
// to a stream and CONVERTTOSTRING keeps as a String, and the arguments they read.
#pragma once

#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/system.h>

#include <server/kyt.h>

#include <cstdio>
#include <deque>
#include <span>
#include <string_view>

#include "entry.h"

namespace kyt::sys {

// One method of a class: its word and its body.
struct Member {
  std::string_view method;
  Handler body;
};

// The body of self's method word; one the table lacks is not built yet.
inline int dispatch(std::span<const Member> members, const EntryPoint &self, MethodContext *ctx,
                    ValueCell **argv, ResultArea *area, ValueCell *result) {
  for (const Member &m : members)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

// The lines of an information text, written to a stream as they come (PRINT), or kept in a
// bounded buffer (CONVERTTOSTRING), where the line end of a piece waits for the piece after it,
// so that the text ends without one. A buffer that fills cuts the text there.
class Text {
 public:
  explicit Text(FILE *stream) : sink_(stream) {}
  Text(char *buffer, size_t capacity) : sink_(buffer, capacity), buffered_(true) {}
  [[gnu::format(printf, 2, 3)]] void add(const char *format, ...);
  bool cut() const { return sink_.cut(); }

 private:
  print::Sink sink_;
  bool buffered_ = false;
  bool lineEndDue_ = false;
};

inline constexpr int32_t kTextBuffer = KYT_STRING_LIMIT + 1;

// PRINT: the text written by write on the stream, then a flush; 0.
template <class Write>
int printText(FILE *stream, Write &&write) {
  Text text(stream);
  write(text);
  std::fflush(stream);
  return 0;
}

// CONVERTTOSTRING: the text written by write, built in a work buffer, as the String result; a
// text longer than 65,535 characters is cut there with warning 1205256. 0, or the area failure.
template <class Write>
int textResult(MethodContext *ctx, ResultArea *area, ValueCell *result, Write &&write) {
  Area buffer(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(buffer, kTextBuffer)) return st;
  Text text(buffer.get(), kTextBuffer);
  write(text);
  return vql_RovINfPrintToStringAssignArea(ctx, nullptr, area, result, buffer.get(), nullptr,
                                           text.cut() ? 1 : 0);
}

// The stream of a PRINTTOFILE: a NIL File is refused at location with 1204993 "file"; then the
// File's stream once it may be written (reported under name). 0 or the reported code.
int fileOutput(MethodContext *ctx, int32_t location, const char *name, const ValueCell *file,
               print::Output *out);

// The values a method read from the object table, each given back when the owner leaves scope:
// bodies to the result pool, collections deleted.
class HandedOut {
 public:
  explicit HandedOut(MethodContext *ctx) : ctx_(ctx) {}
  HandedOut(const HandedOut &) = delete;
  HandedOut &operator=(const HandedOut &) = delete;
  ~HandedOut() {
    for (ValueCell &c : cells_) {
      if (isNil(&c) || isEmpty(&c)) continue;
      if (vql_OtlClIsSet(ctx_, &c) == 1) vql_OtlStDelSet(ctx_, &c);
      else freeHandedOut(ctx_, c);
    }
  }
  // A NIL cell for the next value read; it stays put while the owner lives.
  ValueCell *next() { return &cells_.emplace_back(ValueCell{0, KYT_NIL, 0, {}}); }

 private:
  MethodContext *ctx_;
  std::deque<ValueCell> cells_;
};

// A class's selector lists, given back when the owner leaves scope.
class Lists {
 public:
  explicit Lists(MethodContext *ctx) : ctx_(ctx) {}
  Lists(const Lists &) = delete;
  Lists &operator=(const Lists &) = delete;
  ~Lists() {
    if (lists_) vql_OtlClFreeInheritinfoList(ctx_, lists_);
  }
  InheritInfo **slot() { return &lists_; }
  InheritInfo *get() const { return lists_; }
  const SelectorInfo *instanceData() const { return lists_ ? lists_->lists[KYT_LIST_INSTANCE_DATA] : nullptr; }

 private:
  MethodContext *ctx_;
  InheritInfo *lists_ = nullptr;
};

// The text of a String argument.
inline const char *textOf(const ValueCell *c) { return static_cast<const char *>(c->payload.p); }
// The name of a long transaction or workspace: null for NIL, the current one.
inline const char *nameOrCurrent(const ValueCell *c) { return isNil(c) ? nullptr : textOf(c); }

// Files: 0 when a path fits a File record, else 1204427 reported under name.
int pathFits(MethodContext *ctx, const char *name, const char *path);
// A new record for a path that fits, its stream opened with mode (1204506 "open" reported under
// name when it cannot be); the record comes from the result pool, taken before anything is
// opened. 0 and the File value, or the reported code.
int openFile(MethodContext *ctx, const char *name, const char *path, const char *mode,
             ValueCell *result);
// The session locale's formats and time zone (session_formats.cpp).
int setDateFormat(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int setTimeFormat(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int setTimeZone(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The named-only OPENOLD and CLOSEOLD (oldfile.cpp).
int openOld(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int closeOld(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

}  // namespace kyt::sys
