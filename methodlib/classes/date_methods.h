// What the entry points of Date, Time and TimeStamp share: one table of methods per class, the
// argument checks, and the results they hand back.
#pragma once

#include <kytmethod/numeric.h>
#include <kytmethod/print.h>
#include <kytmethod/timecore.h>
#include <server/portkit.h>

#include <cstdio>

#include <initializer_list>
#include <string_view>

#include "date_frame.h"
#include "decimal_digits.h"
#include "entry.h"

namespace kyt::chrono {

using Method = int (*)(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                       ResultArea *area, ValueCell *result);

// One method of a class with logic of its own, by its method word.
struct MethodRow {
  std::string_view word;
  Method run;
};

inline const char *kindWordOf(Kind kind) {
  switch (kind) {
    case Kind::IS: return "Set";
    case Kind::IA: return "Array";
    case Kind::IL: return "List";
    default: return "Bag";
  }
}

// The collection printers of every class go to the shared printer; the others to their row.
template <size_t N>
int dispatch(const ChronoClass &cls, const MethodRow (&rows)[N], const EntryPoint &self,
             MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  if (self.kind == Kind::IB || self.kind == Kind::IS || self.kind == Kind::IA || self.kind == Kind::IL)
    return collectionMethod(ctx, cls, EntryFacts{self.reportName, self.method, kindWordOf(self.kind)},
                            argv, area, result);
  for (const MethodRow &row : rows)
    if (row.word == self.method) return row.run(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

// 0, or 1204993 reported at location for the first of the arguments after the receiver, in
// the order of names, that is NIL.
inline int requireArgs(MethodContext *ctx, int32_t location, const char *name, ValueCell **argv,
                       std::initializer_list<const char *> names) {
  int i = 1;
  for (const char *argName : names)
    if (int st = requireArg(ctx, location, name, argv[i++], argName)) return st;
  return 0;
}

// A body of the class's size holding value: the caller's buffer when it holds it, else a new
// block; the result cell of class cls points at it.
template <class T>
int bodyResult(MethodContext *ctx, Body::Take take, ResultArea *area, ValueCell *result,
               uint16_t cls, const T &value) {
  Body body(ctx);
  if (int st = body.take(take, area)) return st;
  *body.get<T>() = value;
  *result = cellOf(cls, body.keep());
  return 0;
}
inline int dateResult(MethodContext *ctx, ResultArea *area, ValueCell *result, const DateValue &d) {
  return bodyResult(ctx, vql_RovINfDateGetArea, area, result, KYT_DATE, d);
}
inline int timeResult(MethodContext *ctx, ResultArea *area, ValueCell *result, const TimeValue &t) {
  return bodyResult(ctx, vql_RovINfTimeGetArea, area, result, KYT_TIME, t);
}
inline int timeStampResult(MethodContext *ctx, ResultArea *area, ValueCell *result,
                           const TimeStampValue &t) {
  return bodyResult(ctx, vql_RovINfTimeStampGetArea, area, result, KYT_TIMESTAMP, t);
}
// Integers travel inline: no block is taken for them.
inline int intResult(ValueCell *result, int value) {
  *result = cellOf(KYT_INTEGER, static_cast<int32_t>(value));
  return 0;
}
inline int realResult(MethodContext *ctx, ResultArea *area, ValueCell *result, double value) {
  double *body = nullptr;
  if (int st = vql_RovINfRealGetArea(ctx, &body, area)) return st;
  *body = value;
  *result = cellOf(KYT_REAL, static_cast<void *>(body));
  return 0;
}
// A new Decimal of precision and scale holding value; its blocks go back to the pool when the
// value does not fit (reported under name).
inline int decimalResult(MethodContext *ctx, ResultArea *area, ValueCell *result, double value,
                         int precision, int scale, const char *name) {
  DecimalValue *header = nullptr;
  unsigned char *digits = nullptr;
  if (int st = vql_RovINfdefDecProperties(ctx, &header, &digits, precision, scale, area)) return st;
  if (int st = doubleToDecimalValue(ctx, value, header, name)) {
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, digits);
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, header);
    return st;
  }
  *result = cellOf(KYT_DECIMAL, static_cast<void *>(header));
  return 0;
}

// PRINT and PRINTTOFILE of one value: its text on standard output or the File's stream, a line
// end and a flush. The printer's status: the text written so far stays written.
using ValuePrinter = int (*)(MethodContext *, const ValueCell *, FILE *, const char *);
inline int printMethod(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ValuePrinter printer) {
  const bool toFile = std::string_view(self.method) == "PRINTTOFILE";
  print::Output out;
  if (int st = print::openOutput(ctx, self.reportName, toFile ? argv[1] : nullptr, &out)) return st;
  const int st = printer(ctx, argv[0], out.stream, out.name);
  SIputrec("\n", out.stream);
  std::fflush(out.stream);
  return st;
}

// The microseconds of a record cut to a value's precision.
inline void cutToPrecision(MethodContext *ctx, int32_t precision, TimeRecord &t) {
  unsigned us = 0;
  vql_RovINfTimeSetPrecision(ctx, t.microsecond, precision, &us);
  t.microsecond = us;
}

// The record turned into the zone kind its method names (CONVERTTORELATIVE, CONVERTTOFIXED) by
// its own zone: RELATIVE holds Greenwich time, FIXED local time. The day that crossed.
inline int toZoneKindOf(MethodContext *ctx, const EntryPoint &self, TimeRecord &t) {
  const int kind = std::string_view(self.method) == "CONVERTTORELATIVE" ? KYT_ZONE_RELATIVE : KYT_ZONE_FIXED;
  int carry = 0;
  if (t.zoneKind == kind) return 0;
  if (kind == KYT_ZONE_RELATIVE)
    vql_RovINfLocalToGMT(ctx, t.hour, t.minute, t.zoneHours, t.zoneMinutes, &t.hour, &t.minute, &carry);
  else
    vql_RovINfGMTToLocal(ctx, t.hour, t.minute, t.zoneHours, t.zoneMinutes, &t.hour, &t.minute, &carry);
  t.zoneKind = static_cast<uint8_t>(kind);
  return carry;
}

// The bodies of the receiver and of a chronological argument.
inline const DateValue &dateOf(const ValueCell *c) { return *static_cast<const DateValue *>(c->payload.p); }
inline const TimeValue &timeOf(const ValueCell *c) { return *static_cast<const TimeValue *>(c->payload.p); }
inline const TimeStampValue &timeStampOf(const ValueCell *c) {
  return *static_cast<const TimeStampValue *>(c->payload.p);
}

}  // namespace kyt::chrono
