// The numbers read as Julian day numbers: the Date of the day, the Time of its fraction, and the
// TimeStamp of both. Each result is built whole before it goes into its body, so that a caller's
// buffer holds nothing of a conversion that failed.
#include <kytmethod/dates.h>
#include <kytmethod/timecore.h>
#include <server/valuelib.h>

#include "date_frame.h"
#include "value_methods.h"

namespace kyt::values {

namespace {
constexpr int kPrecision = 6;
constexpr int kDays = VALUELIB_DAY;

// body, taken by take, receives the size bytes of value; the result is {1, cls, body}.
int give(MethodContext *ctx, chrono::Body::Take take, ResultArea *area, ValueCell *result,
         uint16_t cls, const void *value, size_t size) {
  chrono::Body body(ctx);
  if (int st = body.take(take, area)) return st;
  std::memcpy(body.get<void>(), value, size);
  *result = cellOf(cls, body.keep());
  return 0;
}

int dateOf(MethodContext *ctx, const char *name, double day, DateValue *out) {
  const int st = vql_JulianDayNoToDate(out, day);
  if (st) vql_RovINfErrorDate(ctx, name, st, nullptr, nullptr);
  return st;
}

// A RELATIVE time's day carry moves its date.
int carried(MethodContext *ctx, const char *name, int zoneKind, int carry, DateValue *date) {
  if (zoneKind != KYT_ZONE_RELATIVE) return 0;
  const int st = vql_DateAdd(ctx, date, carry, kDays);
  if (st) vql_RovINfErrorDate(ctx, name, st, nullptr, nullptr);
  return st;
}
}  // namespace

int julianToDate(const Call &c, double day) {
  DateValue date{};
  if (int st = dateOf(c.ctx, c.name(), day, &date)) return st;
  return give(c.ctx, vql_RovINfDateGetArea, c.area, c.result, KYT_DATE, &date, sizeof date);
}

int julianToTime(const Call &c, double day) {
  TimeValue time{kPrecision, {}};
  int carry = 0;  // a Time has no date to carry into
  if (int st = vql_RovINfJulianToTime(c.ctx, &time.time, &carry, day, intArg(c.argv[1]))) {
    vql_RovINfErrorTime(c.ctx, c.name(), st, nullptr, nullptr);
    return st;
  }
  return give(c.ctx, vql_RovINfTimeGetArea, c.area, c.result, KYT_TIME, &time, sizeof time);
}

int julianToTimeStamp(const Call &c, double day, bool atNoon) {
  MethodContext *ctx = c.ctx;
  const int zoneKind = intArg(c.argv[1]);
  TimeStampValue stamp{kPrecision, {}, {}};
  if (int st = dateOf(ctx, c.name(), day, &stamp.date)) return st;
  int carry = 0;
  if (atNoon) {
    // A whole day number stands for noon, where a Julian day begins.
    if (int st = vql_RovINfTimeConstruct(ctx, 12, 0, 0, 0, zoneKind, &stamp.time, &carry)) return st;
  } else if (int st = vql_RovINfJulianToTime(ctx, &stamp.time, &carry, day, zoneKind)) {
    vql_RovINfErrorTime(ctx, c.name(), st, nullptr, nullptr);
    return st;
  }
  if (int st = carried(ctx, c.name(), zoneKind, carry, &stamp.date)) return st;
  return give(ctx, vql_RovINfTimeStampGetArea, c.area, c.result, KYT_TIMESTAMP, &stamp, sizeof stamp);
}

}  // namespace kyt::values
