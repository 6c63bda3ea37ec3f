// What the String class's sources share: their method bodies, which the class's handler
// dispatches to by method word, and the matcher with its pending bound as a parameter.
#pragma once

#include <kytmethod/strings.h>

#include "entry.h"

namespace kyt::strings {

using Body = int (*)(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                     ResultArea *area, ValueCell *result);

// strings.cpp: text, printing, the numeric conversions.
int putString(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int print(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int length(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int toInteger(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int toReal(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int toDecimal(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int stringCat(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int toString(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// string_format.cpp
int format(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// like.cpp
int like(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// string_edit.cpp
int left(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int right(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int changeCase(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int pad(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int trim(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int position(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int insert(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int substring(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int replace(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int squeeze(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// string_dates.cpp
int toDate(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int toTime(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

// The matcher of vql_RovINfStringMatch with room for bound pending many wildcards (127 there).
int matchUnits(const StringUnit *subject, const StringUnit *pattern, int bound);

// A NIL receiver's answer of the methods with logic of their own: a NIL result.
inline bool nilReceiver(ValueCell **argv, ValueCell *result) {
  if (!isNil(argv[0])) return false;
  setNil(result);
  return true;
}

// vql_RovINfstringGetArea for a text of n bytes: *len is what the buffer takes.
int resultBuffer(MethodContext *ctx, const char *name, ResultArea *area, size_t n, char **out,
                 int *len);

// Ends a text of len bytes in a buffer that vql_RovINfstringGetArea gave and makes it the
// String result (an area without room keeps its empty text untouched).
void giveText(ValueCell *result, char *out, int len);

inline const char *text(const ValueCell *c) { return static_cast<const char *>(c->payload.p); }

}  // namespace kyt::strings
