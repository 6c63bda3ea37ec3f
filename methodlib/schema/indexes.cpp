// The listing of a class's indexes, on a stream (PRINTINDEX, PRINTINDEXTOFILE) and as a String
// (CONVERTINDEXTOSTRING), from one writer over a sink; and the release of name lists.
#define KYT_SITE_OFFSET 2000  // shares its file number with the other class-text sources
#include <kytmethod/classtext.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <server/kyt.h>

#include <cstdio>
#include <string_view>

#include "entry.h"
#include "owners.h"

namespace kyt {

namespace {

constexpr int kFile = file::ClassText;
constexpr int32_t kBuffer = 65536;
constexpr const char *kPrintIndex = "vql_RovINfPrintIndex";

// What the listing goes into: the stream or text of a sink, and in the String form a second
// buffer in which each piece is composed.
struct Listing {
  print::Sink &out;
  char *piece;        // null on a stream
  const char *name;   // under which failures are reported
};

// head and name as one piece (on a stream as they come).
bool line(Listing &l, const char *head, const char *name, const char *tail) {
  if (!l.piece) {
    l.out.text(head);
    l.out.text(name);
    l.out.text(tail);
    return true;
  }
  std::snprintf(l.piece, kBuffer, "%s%s%s", head, name, tail);
  return l.out.add(l.piece);
}

// The listing of the class's indexes: 0 (also when the text was cut, which the sink tells), or
// the reported code. *none is set when the class has no index, and then nothing is written.
int listIndexes(MethodContext *ctx, const ValueCell *cls, Listing &l, bool *none) {
  NameList<0> indexes(ctx);
  if (int st = vql_OtlClGetAllIndexName(ctx, cls, indexes.slot())) return report(ctx, KYT_HERE(kFile), st, l.name);
  *none = indexes.get() == nullptr;
  for (const NAMELIST *index = indexes.get(); index; index = index->next) {
    // In a String the property line has its newline only when another index follows.
    if (l.piece && index != indexes.get() && !l.out.add("\n")) return 0;
    if (!line(l, "indexName       :", index->name, "\n")) return 0;
    NameList<1> properties(ctx);
    if (int st = vql_OtlClGetSlctrFromIndex(ctx, cls, index->name, properties.slot())) {
      if (l.out.toStream()) std::fflush(l.out.stream());
      return report(ctx, KYT_HERE(kFile), st, l.name);
    }
    if (!l.out.add("    propName    :")) return 0;
    for (const NAMELIST *p = properties.get(); p; p = p->next) {
      if (!l.out.add(p->name, "", 1)) return 0;
      if (p->next ? !l.out.add(",") : l.out.toStream() && !l.out.add("\n")) return 0;
    }
  }
  return 0;
}

int printIndexes(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return vql_RovINfPrintIndex(ctx, argv[0], nullptr, result);
}

int printIndexesToFile(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *,
                       ValueCell *result) {
  return vql_RovINfPrintIndex(ctx, argv[0], argv[1], result);
}

int indexesAsString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                    ValueCell *result) {
  const ValueCell *cls = argv[0];
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  TextBuffers buffers(ctx);
  if (int st = buffers.take(kBuffer, KYT_SITE_WORD(), KYT_SITE_WORD())) return st;
  print::Sink out(buffers.text(), print::Sink::Pieces{});
  Listing l{out, buffers.piece(), self.reportName};
  bool none = false;
  const int st = listIndexes(ctx, cls, l, &none);
  if (st == 0 && none) {
    // The result stays as it came.
    warn(ctx, KYT_HERE(kFile), msg::NoIndex, self.reportName);
    return 0;
  }
  return buffers.assign(cls, area, result, st, out.cut());
}

struct Member {
  std::string_view method;
  Handler body;
};
constexpr Member kMembers[] = {
    {"PRINTINDEX", printIndexes},
    {"PRINTINDEXTOFILE", printIndexesToFile},
    {"CONVERTINDEXTOSTRING", indexesAsString},
};

}  // namespace

int handleINDEXES(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                  ValueCell *result) {
  for (const Member &m : kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT void freeNAMELIST(MethodContext *ctx, NAMELIST *head, int mode) {
  for (NAMELIST *n = head; n; n = n->next)
    if (n->name) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, n->name);
  if (mode == 1) {
    // The nodes are one block.
    if (head) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, head);
    return;
  }
  while (head) {
    NAMELIST *next = head->next;
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, head);
    head = next;
  }
}

KYT_EXPORT int vql_RovINfPrintIndex(MethodContext *ctx, const ValueCell *cls, const ValueCell *file,
                                    ValueCell *result) {
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  print::Output to;
  if (int st = print::openOutput(ctx, kPrintIndex, file, &to)) return st;
  print::Sink out(to.stream);
  Listing l{out, nullptr, kPrintIndex};
  bool none = false;
  const int st = listIndexes(ctx, cls, l, &none);
  std::fflush(to.stream);
  if (st) return st;
  if (none) warn(ctx, KYT_HERE(kFile), msg::NoIndex, kPrintIndex);
  return 0;
}
