// The time-of-day core: field checks, zone conversions, arithmetic with the day carry,
// truncation and rounding, parts, differences, Julian fractions and the clock. Nothing here is
// reported but a bad comparison operator; every other failure is a code for the caller.
#include <kytmethod/timecore.h>

#include <server/kytrov.h>
#include <server/portkit.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <kytmethod/classes_messages.h>

#include "frame.h"

namespace kyt {
namespace {

// Does the arithmetic on times of day that the Time methods build on. A relative record holds
// Greenwich time and a fixed one local time, so whatever depends on the local hour or minute goes
// through vql_RovINfTimeToLocal and, if it changes them, back through vql_RovINfLocalToTime. Each
// step that can pass midnight hands out a day carry, and callers add the carries of successive
// steps. The zone used is the session's current one, not the one kept in the record.
constexpr int kFile = file::TimeClass;

// The session zone as readers take it: the low 16 bits of the hours, the low 8 of the minutes.
int16_t zoneHoursOf(const LocaleRecord *l) { return static_cast<int16_t>(l->zoneHours); }
int8_t zoneMinutesOf(const LocaleRecord *l) { return static_cast<int8_t>(l->zoneMinutes); }

// The fields of a record as signed 64-bit numbers, so that no step wraps.
struct Fields {
  int64_t hour, minute, second, microsecond;

  static Fields of(const TimeRecord *t) { return {t->hour, t->minute, t->second, t->microsecond}; }
  // The casts do not check ranges, so the fields must have been carried back into range before
  // this.
  void store(TimeRecord *t) const {
    t->hour = static_cast<int16_t>(hour);
    t->minute = static_cast<int8_t>(minute);
    t->second = static_cast<uint8_t>(second);
    t->microsecond = static_cast<uint32_t>(microsecond);
  }
};

// timeAddCarry: one step of carry from field into next, with base.
void timeAddCarry(int64_t &next, int64_t &field, int64_t base) {
  // One step is enough because field is a value in range plus a remainder or carry that keeps it
  // between -base and 2 * base - 1. With base 60, 45 + 30 = 75 becomes 15 and next gains 1; 10 -
  // 30 = -20 becomes 40 and next loses 1.
  if (field > base - 1) {
    field -= base;
    ++next;
  } else if (field < 0) {
    field += base;
    --next;
  }
}

// Splits q into whole days and a remainder for each field, then carries from the smallest field
// up. Division truncates toward zero, so a negative q gives negative remainders, which
// timeAddCarry repairs. An unknown unit leaves both the record and dayCarry untouched.
int timeAdd(TimeRecord *t, int *dayCarry, int64_t q, int unit) {
  Fields f = Fields::of(t);
  int64_t day = 0, part = 0;
  switch (unit) {
    case KYT_UNIT_HOUR:
      // For hour 0 and q = -25, day is -1 and the hour -1, which the carry turns into hour 23 and
      // day -2.
      day = q / 24;
      f.hour += q % 24;
      timeAddCarry(day, f.hour, 24);
      break;
    case KYT_UNIT_MINUTE:
      // For 23:50 and q = 1500, day is 1, the minute stays 50 and part is 25 % 24 = 1; hour 24
      // then becomes 0 and day 2, giving 0:50 two days on.
      day = q / 1440;
      f.minute += q % 60;
      part = (q / 60) % 24;
      timeAddCarry(part, f.minute, 60);
      f.hour += part;
      timeAddCarry(day, f.hour, 24);
      break;
    case KYT_UNIT_SECOND: {
      day = q / 86400;
      f.second += q % 60;
      int64_t minutes = (q / 60) % 60, hours = (q / 3600) % 24;
      // The carry goes into the quantity's minutes before these are added to the field, so that
      // each field is complete before its own single carry step.
      timeAddCarry(minutes, f.second, 60);
      f.minute += minutes;
      timeAddCarry(hours, f.minute, 60);
      f.hour += hours;
      timeAddCarry(day, f.hour, 24);
      break;
    }
    case KYT_UNIT_MICROSECOND: {
      f.microsecond += q % 1000000;
      // The callers' quantities come from an int, so they span at most about 2147 seconds, under
      // 36 minutes. That is why hours starts at 0 and only the carry can raise it.
      int64_t seconds = (q / 1000000) % 60, minutes = (q / 60000000) % 60, hours = 0;
      timeAddCarry(seconds, f.microsecond, 1000000);
      f.second += seconds;
      timeAddCarry(minutes, f.second, 60);
      f.minute += minutes;
      timeAddCarry(hours, f.minute, 60);
      f.hour += hours;
      timeAddCarry(day, f.hour, 24);
      break;
    }
    default: return msg::UnitNotHandled;
  }
  f.store(t);
  *dayCarry = static_cast<int>(day);
  return 0;
}

int sessionLocale(MethodContext *ctx, const char *name, LocaleRecord **locale) {
  return vql_RvbGetLocale(ctx, locale, name);
}

// Subtracts the zone from the time; callers that want local time pass the zone negated. With a
// zone of +5:30, 1:30 becomes 20:00 and the carry is -1. The time comes in by value and the
// outputs are written last, so the outputs may be the very fields that were passed in.
void zoneShift(int16_t hour, int8_t minute, int zh, int zm, int16_t *hourOut, int8_t *minuteOut,
               int *dayCarry) {
  // A zone of -3 hours and 30 minutes thus counts as -3:30, and 10:00 becomes 13:30.
  if ((zh > 0 && zm < 0) || (zh < 0 && zm > 0)) zm = -zm;  // the minutes follow the hours' sign
  int m = minute - zm, h = hour;
  if (m > 59) {
    m -= 60;
    ++h;
  } else if (m < 0) {
    m += 60;
    --h;
  }
  // The second remainder is needed because % keeps the sign: 24 - 30 + 2 is -4, and -4 % 24 stays
  // -4 until 24 is added.
  h = ((24 - zh + h) % 24 + 24) % 24;  // a zone beyond a day still lands on an hour of the day
  int carry = 0;
  // The carry is read off the hours. Taking away a positive zone can only give a larger hour by
  // passing midnight backwards, and a negative zone a smaller one by passing it forwards: 22:00 at
  // -5 becomes 3:00, carry 1. This holds for zones shorter than a day.
  if (zh >= 0 && zm >= 0) {
    if (hour < h) carry = -1;
  } else if (hour > h) {
    carry = 1;
  }
  *hourOut = static_cast<int16_t>(h);
  *minuteOut = static_cast<int8_t>(m);
  *dayCarry = carry;
}

}  // namespace
}  // namespace kyt

using namespace kyt;

// The first field out of range decides the code. A second of 60 is refused, so there is no room
// for a leap second.
KYT_EXPORT int vql_RovINfTimeCheck(MethodContext *, int hour, int minute, int second,
                                   int microsecond, int zoneKind) {
  if (hour < 0 || hour > 23) return msg::BadHour;
  if (minute < 0 || minute > 59) return msg::BadMinute;
  if (second < 0 || second > 59) return msg::BadSecond;
  if (microsecond < 0 || microsecond > 999999) return msg::BadMicrosecond;
  if (zoneKind != KYT_ZONE_RELATIVE && zoneKind != KYT_ZONE_FIXED) return msg::BadZoneKind;
  return 0;
}

// The carry is the Greenwich day relative to the local day.
KYT_EXPORT void vql_RovINfLocalToGMT(MethodContext *, int16_t hour, int8_t minute, int16_t zoneHours,
                                     int8_t zoneMinutes, int16_t *hourOut, int8_t *minuteOut,
                                     int *dayCarry) {
  zoneShift(hour, minute, zoneHours, zoneMinutes, hourOut, minuteOut, dayCarry);
}

// The negated zone is passed as int, so even the lowest 16-bit or 8-bit value can be negated
// without wrapping.
KYT_EXPORT void vql_RovINfGMTToLocal(MethodContext *, int16_t hour, int8_t minute, int16_t zoneHours,
                                     int8_t zoneMinutes, int16_t *hourOut, int8_t *minuteOut,
                                     int *dayCarry) {
  zoneShift(hour, minute, -zoneHours, -zoneMinutes, hourOut, minuteOut, dayCarry);
}

// If the locale cannot be had, hour, minute and dayCarry are left unwritten.
KYT_EXPORT int vql_RovINfTimeToLocal(MethodContext *ctx, const TimeRecord *t, int16_t *hour,
                                     int8_t *minute, int *dayCarry) {
  if (t->zoneKind == KYT_ZONE_FIXED) {
    *hour = t->hour;
    *minute = t->minute;
    *dayCarry = 0;
    return 0;
  }
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, "vql_RovINfTimeToLocal", &locale)) return st;
  zoneShift(t->hour, t->minute, -zoneHoursOf(locale), -zoneMinutesOf(locale), hour, minute, dayCarry);
  return 0;
}

// The counterpart of vql_RovINfTimeToLocal. It reads the zone kind from t, which must be set
// beforehand, and changes only the hour and minute.
KYT_EXPORT int vql_RovINfLocalToTime(MethodContext *ctx, int16_t hour, int8_t minute, TimeRecord *t,
                                     int *dayCarry) {
  if (t->zoneKind == KYT_ZONE_FIXED) {
    t->hour = hour;
    t->minute = minute;
    *dayCarry = 0;
    return 0;
  }
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, "vql_RovINfLocalToTime", &locale)) return st;
  zoneShift(hour, minute, zoneHoursOf(locale), zoneMinutesOf(locale), &t->hour, &t->minute, dayCarry);
  return 0;
}

// Works on the stored fields without a zone step, because a quantity moves Greenwich and local
// time alike.
KYT_EXPORT int vql_RovINfTimeAdd(MethodContext *, TimeRecord *t, int *dayCarry, int quantity, int unit) {
  return timeAdd(t, dayCarry, quantity, unit);
}

KYT_EXPORT int vql_RovINfTimeSubtract(MethodContext *, TimeRecord *t, int *dayCarry, int quantity,
                                      int unit) {
  // Widened before the sign changes, since the lowest int has no positive counterpart in 32 bits.
  return timeAdd(t, dayCarry, -static_cast<int64_t>(quantity), unit);
}

// Only the hour needs local time: a zone with odd minutes moves the hour's boundary, while minutes
// and seconds start together everywhere. At +5:30, local 10:45 is stored as 5:15, and its hour
// starts at local 10:00, stored as 4:30.
KYT_EXPORT int vql_RovINfTimeTruncate(MethodContext *ctx, TimeRecord *t, int *dayCarry, int unit,
                                      int toEnd) {
  *dayCarry = 0;
  // Unit and end are both checked before the record is touched.
  if (unit != KYT_UNIT_HOUR && unit != KYT_UNIT_MINUTE && unit != KYT_UNIT_SECOND)
    return msg::UnitNotHandled;
  if (toEnd != KYT_TO_START && toEnd != KYT_TO_END) return msg::BadToEnd;
  const bool end = toEnd == KYT_TO_END;
  const uint8_t second = end ? 59 : 0;
  const uint32_t microsecond = end ? 999999 : 0;
  switch (unit) {
    case KYT_UNIT_HOUR: {
      int16_t hour = 0;
      int8_t minute = 0;
      // The two carries cancel when the way out and the way back cross the same midnight. At
      // +5:30, a stored 23:15 is local 4:45 with carry 1; its hour's start 4:00 goes back to 22:30
      // with carry -1, in all 0.
      int c1 = 0, c2 = 0;
      if (int st = vql_RovINfTimeToLocal(ctx, t, &hour, &minute, &c1)) return st;
      t->second = second;
      t->microsecond = microsecond;
      const int st = vql_RovINfLocalToTime(ctx, hour, static_cast<int8_t>(end ? 59 : 0), t, &c2);
      *dayCarry = c1 + (st ? 0 : c2);
      return st;
    }
    case KYT_UNIT_MINUTE:
      t->second = second;
      t->microsecond = microsecond;
      return 0;
    // Seconds are the only unit left here, as the others were refused above.
    default:
      t->microsecond = microsecond;
      return 0;
  }
}

// Looks only at the next smaller field, with the half going up, and then truncates to the start or
// the end of the unit. A fixed 23:45 rounded by hour goes to 23:59:59.999999 and one microsecond
// further to 0:00, with a day carry of 1.
KYT_EXPORT int vql_RovINfTimeRound(MethodContext *ctx, TimeRecord *t, int *dayCarry, int unit) {
  int c1 = 0, c2 = 0;
  *dayCarry = 0;
  bool up = false;
  switch (unit) {
    case KYT_UNIT_HOUR: {
      int16_t hour = 0;
      int8_t minute = 0;
      int c = 0;
      if (int st = vql_RovINfTimeToLocal(ctx, t, &hour, &minute, &c)) return st;
      // The local minute decides, because in a half-hour zone the stored minute is off by 30.
      up = minute >= 30;
      break;
    }
    case KYT_UNIT_MINUTE: up = t->second >= 30; break;
    case KYT_UNIT_SECOND: up = t->microsecond >= 500000; break;
    default: return msg::UnitNotHandled;
  }
  int st = vql_RovINfTimeTruncate(ctx, t, &c1, unit, up ? KYT_TO_END : KYT_TO_START);
  if (st == 0 && up) st = timeAdd(t, &c2, 1, KYT_UNIT_MICROSECOND);  // the next unit's start
  *dayCarry = c1 + c2;
  return st;
}

// Hour and minute are converted by the session's zone, while the zone parts are those kept in the
// record.
KYT_EXPORT int vql_RovINfTimePart(MethodContext *ctx, const TimeRecord *t, int unit, int *value) {
  int16_t hour = 0;
  int8_t minute = 0;
  int carry = 0;
  switch (unit) {
    case KYT_UNIT_HOUR:
    case KYT_UNIT_MINUTE:
      if (int st = vql_RovINfTimeToLocal(ctx, t, &hour, &minute, &carry)) return st;
      *value = unit == KYT_UNIT_HOUR ? hour : minute;
      return 0;
    case KYT_UNIT_SECOND: *value = t->second; return 0;
    case KYT_UNIT_MICROSECOND: *value = static_cast<int>(t->microsecond); return 0;
    case KYT_UNIT_ZONE_HOURS: *value = t->zoneHours; return 0;
    case KYT_UNIT_ZONE_MINUTES: *value = t->zoneMinutes; return 0;
    case KYT_UNIT_ZONE_KIND: *value = t->zoneKind; return 0;
    default: return msg::UnitNotHandled;
  }
}

// Subtracts field by field and ignores what is smaller than the unit: 11:00 minus 10:59 is 1 in
// hours. Days crossed by the zone conversion are not part of value but are given in
// carryDifference.
KYT_EXPORT int vql_RovINfTimeDifference(MethodContext *ctx, const TimeRecord *a, const TimeRecord *b,
                                        int unit, int *value, int *carryDifference) {
  int16_t ha = 0, hb = 0;
  int8_t ma = 0, mb = 0;
  int ca = 0, cb = 0;
  if (int st = vql_RovINfTimeToLocal(ctx, a, &ha, &ma, &ca)) return st;
  if (int st = vql_RovINfTimeToLocal(ctx, b, &hb, &mb, &cb)) return st;
  *carryDifference = ca - cb;
  const int dh = ha - hb, dm = ma - mb, ds = a->second - b->second;
  switch (unit) {
    case KYT_UNIT_HOUR: *value = dh; return 0;
    case KYT_UNIT_MINUTE: *value = dh * 60 + dm; return 0;
    case KYT_UNIT_SECOND: *value = (dh * 60 + dm) * 60 + ds; return 0;
    case KYT_UNIT_MICROSECOND: {
      // Computed as double because a day has 86400000000 microseconds, far beyond an int, and a
      // double holds such whole numbers exactly. A result fits only up to about 2147 seconds.
      const double d = ((dh * 60.0 + dm) * 60.0 + ds) * 1000000.0 +
                       static_cast<double>(a->microsecond) - static_cast<double>(b->microsecond);
      if (d > 2147483647.0 || d < -2147483648.0) return msg::DifferenceTooLarge;
      *value = static_cast<int>(d);
      return 0;
    }
    default: return msg::UnitNotHandled;
  }
}

// Gives 1 for equal, 0 for different and otherwise the status of the report, so a caller must test
// for values outside 0 and 1 before using the answer as a truth value.
KYT_EXPORT int vql_RovINfTimeCompare(MethodContext *ctx, const TimeRecord *a, const TimeRecord *b,
                                     const char *op) {
  // Any other operator is a failure of its own, never "not equal".
  if (!op || std::strcmp(op, "==") != 0)
    return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, "vql_RovINfTimeCompare", Str{op ? op : ""});
  // The stored fields are compared as they are, with no look at the zone kind.
  return a->hour == b->hour && a->minute == b->minute && a->second == b->second &&
         a->microsecond == b->microsecond;
}

// The result runs from -0.5 at local midnight to just under 0.5.
KYT_EXPORT int vql_RovINfTimeToJulian(MethodContext *ctx, const TimeRecord *t, double *fraction,
                                      int *dayCarry) {
  int16_t hour = 0;
  int8_t minute = 0;
  if (int st = vql_RovINfTimeToLocal(ctx, t, &hour, &minute, dayCarry)) return st;
  *fraction = hour / 24.0 + minute / 1440.0 + t->second / 86400.0 +
              t->microsecond / 86400000000.0 - 0.5;
  return 0;
}

// The way back from vql_RovINfTimeToJulian: 0.25 becomes 1.75, whose fraction 0.75 is 18:00 local
// time, stored according to zoneKind.
KYT_EXPORT int vql_RovINfJulianToTime(MethodContext *ctx, TimeRecord *t, int *dayCarry,
                                      double julian, int zoneKind) {
  if (zoneKind != KYT_ZONE_RELATIVE && zoneKind != KYT_ZONE_FIXED) return msg::BadZoneKind;
  // Below -1.5 the fraction turns negative and every field with it.
  if (!std::isfinite(julian) || julian < -1.5) return msg::BadHour;
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, "vql_RovINfJulianToTime", &locale)) return st;
  // The kind must be in the record before vql_RovINfLocalToTime reads it at the end.
  t->zoneKind = static_cast<uint8_t>(zoneKind);
  t->zoneHours = zoneHoursOf(locale);
  t->zoneMinutes = zoneMinutesOf(locale);
  // The 0.5 moves the start of the day from noon to midnight, and the 1.0 keeps the sum from going
  // negative for values down to -1.5.
  double x = julian + 1.0 + 0.5;
  x -= std::trunc(x);
  // Each field is capped at its top: x * 24 of an x just below 1 can round up to 24.
  auto take = [&x](double per, int top) {
    // Takes the whole units out of x and leaves the rest for the next field, so the calls must run
    // from hours down to microseconds.
    int v = static_cast<int>(x * per);
    if (v > top) v = top;
    x -= v / per;
    return v;
  };
  Fields f{};
  f.hour = take(24.0, 23);
  f.minute = take(1440.0, 59);
  f.second = take(86400.0, 59);
  f.microsecond = take(86400000000.0, 999999);
  f.store(t);
  int c1 = 0, c2 = 0;
  // What is left over is part of a microsecond; above 1e-11 of a day, which is 0.864 microseconds,
  // it counts as a whole one. The addition carries through the fields if need be.
  if (x > 1e-11) timeAdd(t, &c1, 1, KYT_UNIT_MICROSECOND);
  const int st = vql_RovINfLocalToTime(ctx, t->hour, t->minute, t, &c2);
  *dayCarry = c1 + c2;
  return st;
}

// Scales the digits read after the point by how many there were: 25 from two digits gives 250000,
// while 25 from three digits, read as 025, gives 25000.
KYT_EXPORT void vql_RovINfTimeSetUSecs(MethodContext *, int digits, int count, unsigned *microseconds) {
  *microseconds = static_cast<unsigned>(digits * static_cast<int>(std::pow(10.0, 6 - count)));
}

// Cuts and does not round: 123987 at precision 3 gives 123000. A precision above 6 makes p 0,
// which the test below keeps from being a divisor.
KYT_EXPORT void vql_RovINfTimeSetPrecision(MethodContext *, unsigned microseconds, int precision,
                                           unsigned *out) {
  const unsigned p = static_cast<unsigned>(std::pow(10.0, 6 - precision));
  *out = p == 0 ? 0 : microseconds / p * p;
}

namespace {
// The Greenwich time of the clock: the clock record and its fixed text form.
struct Clock {
  SYSTIME now{};
  char text[28] = {};
  // TMbreak writes the text from the record that TMnow has just filled, so text and microseconds
  // belong to the same moment.
  Clock() {
    TMnow(&now);
    TMbreak(&now, text);
  }
  // The offsets count on the fixed columns of the text; atoi stops at the first character after
  // the number.
  int at(int offset) const { return std::atoi(text + offset); }
  // The Greenwich time of day, with the zone kind and the locale's zone.
  void fill(TimeRecord *t, int zoneKind, const LocaleRecord *locale) const {
    t->hour = static_cast<int16_t>(at(16));
    t->minute = static_cast<int8_t>(at(19));
    t->second = static_cast<uint8_t>(at(22));
    t->microsecond = static_cast<uint32_t>(now.microseconds);
    t->zoneKind = static_cast<uint8_t>(zoneKind);
    t->zoneHours = zoneHoursOf(locale);
    t->zoneMinutes = zoneMinutesOf(locale);
  }
};
}  // namespace

// Fills in the Greenwich time, marks it fixed and then shifts it in place to local time. The day
// carry is dropped, since a time has no date.
KYT_EXPORT int vql_RovINfTimeGetCurrentTime(MethodContext *, TimeValue *out, const LocaleRecord *locale) {
  const Clock clock;
  TimeRecord &t = out->time;
  clock.fill(&t, KYT_ZONE_FIXED, locale);
  out->precision = 6;
  int carry = 0;
  zoneShift(t.hour, t.minute, -t.zoneHours, -t.zoneMinutes, &t.hour, &t.minute, &carry);
  return 0;
}

KYT_EXPORT int vql_RovINfTimeStampGetCurrentTime(MethodContext *, TimeStampValue *out,
                                                 const LocaleRecord *locale) {
  // Date and time come from one reading of the clock, so they cannot fall on different sides of
  // midnight.
  const Clock clock;
  out->date.calendar = 'G';
  out->date.era = 1;
  out->date.day = static_cast<uint8_t>(clock.at(8));
  out->date.year = static_cast<int16_t>(clock.at(11));
  int month = 0;
  TM_lookup_month(clock.text + 4, &month);
  out->date.month = static_cast<uint8_t>(month & 0xFF);
  clock.fill(&out->time, KYT_ZONE_RELATIVE, locale);  // the Greenwich time, unconverted
  out->precision = 6;
  return 0;
}
