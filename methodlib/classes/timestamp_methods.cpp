// The TimeStamp class's entry points. A TimeStamp joins a date and a time of day: an operation
// on one side hands the other its day carry, a unit the value library does not know is tried on
// the time of day and the other way round, and whatever shows or takes apart the date first
// moves it to the local date.
#define KYT_SITE_OFFSET 3000  // shares its file number with other sources
#include <kytmethod/timecore.h>
#include <server/valuelib.h>

#include <climits>
#include <cstdio>

#include "date_methods.h"

namespace kyt {

namespace {

using namespace chrono;

constexpr int kFile = file::TimeStampClass;
// A unit that neither side knows, reported where truncation, rounding and PART find it.
constexpr int32_t kTruncUnit = location(kFile, 1413), kRoundUnit = location(kFile, 1535),
                  kPartUnit = location(kFile, 1288);

// Reports and hands the same code back, so a caller can write return dateFail(...). Pass nullptr
// as insert when the failure has nothing to do with a unit argument.
int dateFail(MethodContext *ctx, const char *name, int code, const char *insert = "unit") {
  vql_RovINfErrorDate(ctx, name, code, const_cast<char *>(insert), nullptr);
  return code;
}
int timeFail(MethodContext *ctx, const char *name, int code, const char *insert = "unit") {
  vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(insert), nullptr);
  return code;
}

// The date moved by a day carry.
int carryDays(MethodContext *ctx, const char *name, TimeStampValue &v, int carry) {
  if (int st = vql_DateAdd(ctx, &v.date, carry, KYT_UNIT_DAY)) return dateFail(ctx, name, st, nullptr);
  return 0;
}

// timeStampAdd: a date unit on the date, else a time unit on the time with its carry.
int timeStampAdd(MethodContext *ctx, TimeStampValue &v, int quantity, int unit, bool subtract) {
  static constexpr const char *kName = "timeStampAdd";
  // The date side is asked first, and only UnitNotHandled leads on to the time side; any other
  // failure ends here, so a real date error is not hidden by a second attempt.
  int st = subtract ? vql_DateSubtract(ctx, &v.date, quantity, unit) : vql_DateAdd(ctx, &v.date, quantity, unit);
  if (st != msg::UnitNotHandled) return st ? dateFail(ctx, kName, st) : 0;
  int carry = 0;
  // The carry is added to the date in both directions, so a subtraction has to deliver it already
  // signed. Adding 2 hours to 23:30 gives 01:30 and carry 1.
  st = subtract ? vql_RovINfTimeSubtract(ctx, &v.time, &carry, quantity, unit)
                : vql_RovINfTimeAdd(ctx, &v.time, &carry, quantity, unit);
  if (st) return timeFail(ctx, kName, st);
  return carryDays(ctx, kName, v, carry);
}

// The time set to local midnight (or the last microsecond of the day), and the date with it. A
// FIXED value keeps its own zone; a RELATIVE one is built in the session's.
int atLocalTime(MethodContext *ctx, const char *name, TimeStampValue &v, bool end) {
  const int h = end ? 23 : 0, m = end ? 59 : 0, s = end ? 59 : 0, us = end ? 999999 : 0;
  // The date arrives here already local and a FIXED value's fields are in its own zone, so
  // overwriting the clock fields is enough: the zone offset stays and no day carry arises.
  if (v.time.zoneKind == KYT_ZONE_FIXED) {
    v.time.hour = static_cast<int16_t>(h);
    v.time.minute = static_cast<int8_t>(m);
    v.time.second = static_cast<uint8_t>(s);
    v.time.microsecond = static_cast<uint32_t>(us);
    return 0;
  }
  int carry = 0;
  // The arguments are local clock values, and the carry takes the local date back to the day that
  // goes with the stored time. If local midnight is stored as 22:00 of the day before, carry is -1
  // and the date steps back one day.
  if (int st = vql_RovINfTimeConstruct(ctx, h, m, s, us, v.time.zoneKind, &v.time, &carry)) return st;
  return carryDays(ctx, name, v, carry);
}

int timeStampTrunc(MethodContext *ctx, TimeStampValue &v, const LocaleRecord *locale, int unit, int toEnd) {
  static constexpr const char *kName = "timeStampTrunc";
  int carry = 0;
  // The time side goes first here, unlike in timeStampAdd. When it knows the unit, the date needs
  // no more than the carry, and neither the local date nor the locale comes into it.
  int st = vql_RovINfTimeTruncate(ctx, &v.time, &carry, unit, toEnd);
  if (st == 0) return carryDays(ctx, kName, v, carry);
  if (st != msg::UnitNotHandled) return timeFail(ctx, kName, st);
  // The date has to be local before it is cut: a stored 31 May that is 1 June locally must
  // truncate by month to 1 June, not 1 May.
  if ((st = timeStampDateToLocal(ctx, &v)) != 0) return st;
  st = vql_DateTruncate(&v.date, unit, toEnd, locale);
  // Both sides have now refused the unit, so it is reported here once, under this function's own
  // location.
  if (st == msg::UnitNotHandled) return report(ctx, kTruncUnit, st, kName, Str{"unit"});
  if (st) return dateFail(ctx, kName, st);
  // The date is now the first or last day of the period, and the time follows to the matching end
  // of that day. This step also undoes the move to the local date for a RELATIVE value.
  return atLocalTime(ctx, kName, v, toEnd == KYT_TO_END);
}

int timeStampRound(MethodContext *ctx, TimeStampValue &v, const LocaleRecord *locale, int unit) {
  static constexpr const char *kName = "timeStampRound";
  int carry = 0;
  int st = vql_RovINfTimeRound(ctx, &v.time, &carry, unit);
  if (st == 0) return carryDays(ctx, kName, v, carry);
  if (st != msg::UnitNotHandled) return timeFail(ctx, kName, st);
  if ((st = timeStampDateToLocal(ctx, &v)) != 0) return st;
  // A day is decided by the clock rather than by the calendar, so it is handled here instead of by
  // vql_DateRound.
  if (unit == KYT_UNIT_DAY) {
    // From local noon on, the next day.
    int16_t hour = 0;
    int8_t minute = 0;
    // v.time has not been converted, so the local hour must be fetched. The carry from this call
    // is left alone because the date was already moved above; adding it would count it twice.
    if ((st = vql_RovINfTimeToLocal(ctx, &v.time, &hour, &minute, &carry)) != 0) return timeFail(ctx, kName, st);
    // Only the hour matters: 11:59 has hour 11 and keeps its day, 12:00 has hour 12 and moves on.
    if (hour > 11 && (st = carryDays(ctx, kName, v, 1)) != 0) return st;
  } else {
    int unused = 0;
    st = vql_DateRound(&v.date, locale, unit, &unused);
    if (st == msg::UnitNotHandled) return report(ctx, kRoundUnit, st, kName, Str{"unit"});
    if (st) return dateFail(ctx, kName, st);
  }
  // Rounding ends on the start of a day whichever way it went, so the end-of-day form is not
  // needed.
  return atLocalTime(ctx, kName, v, false);
}

int construct(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  const char *name = self.reportName;
  // The names follow argv[1] to argv[9]. The era comes eighth, after the time fields, although it
  // belongs to the date built first below.
  if (int st = requireArgs(ctx, KYT_HERE(kFile), name, argv,
                           {"year", "month", "day", "hour", "minute", "second", "microsecond", "era", "type"}))
    return st;
  TimeStampValue v{};
  if (int st = vql_RovINfDateConstruct(ctx, intArg(argv[1]), intArg(argv[2]), intArg(argv[3]),
                                       intArg(argv[8]), &v.date))
    return st;
  int carry = 0;
  if (int st = vql_RovINfTimeConstruct(ctx, intArg(argv[4]), intArg(argv[5]), intArg(argv[6]),
                                       intArg(argv[7]), intArg(argv[9]), &v.time, &carry))
    return st;
  // The caller gave a local date and time; if the stored time falls on another day, the date must
  // follow or the two halves would disagree.
  if (carry != 0)
    if (int st = carryDays(ctx, name, v, carry)) return st;
  // A microsecond argument was accepted, so the result declares all six fractional digits.
  v.precision = 6;
  return timeStampResult(ctx, area, result, v);
}

int getCurrent(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *area,
               ValueCell *result) {
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, kTimeStamp, self.reportName, &locale)) return st;
  TimeStampValue v{};
  vql_RovINfTimeStampGetCurrentTime(ctx, &v, locale);
  return timeStampResult(ctx, area, result, v);
}

// Declares name and v in the calling function and may return from it, so it belongs at the top of
// a body whose parameters are called self, ctx, argv and result. A nil receiver yields nil before
// the other arguments are checked. v is a copy, so the operations below can change it freely.
#define KYT_RECEIVER(...)                                                                        \
  if (isNil(argv[0])) return setNil(result), 0;                                                  \
  if (int st = requireArgs(ctx, KYT_HERE(kFile), self.reportName, argv, {__VA_ARGS__})) return st; \
  const char *name = self.reportName;                                                            \
  TimeStampValue v = timeStampOf(argv[0])

// The same start for methods that take no further arguments.
#define KYT_RECEIVER_ONLY()                     \
  if (isNil(argv[0])) return setNil(result), 0; \
  const char *name = self.reportName;           \
  TimeStampValue v = timeStampOf(argv[0])

// Uses name, so it has to come after one of the receiver macros.
#define KYT_LOCALE()                    \
  LocaleRecord *locale = nullptr;       \
  if (int st = sessionLocale(ctx, kTimeStamp, name, &locale)) return st

int add(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("quantity", "unit");
  (void)name;
  // Raised before the addition so that added microseconds survive the cut below; the result has
  // precision 6 whatever the receiver had.
  v.precision = 6;
  // ADD and SUBTRACT share this function, and anything but the exact name SUBTRACT adds.
  const bool subtract = std::string_view(self.method) == "SUBTRACT";
  if (int st = timeStampAdd(ctx, v, intArg(argv[1]), intArg(argv[2]), subtract)) return st;
  cutToPrecision(ctx, v.precision, v.time);
  return timeStampResult(ctx, area, result, v);
}

int trunc(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit", "type");
  KYT_LOCALE();
  if (int st = timeStampTrunc(ctx, v, locale, intArg(argv[1]), intArg(argv[2]))) return st;
  // Truncating to the end of a period can leave microseconds at 999999, more digits than the
  // receiver's precision may allow.
  cutToPrecision(ctx, v.precision, v.time);
  return timeStampResult(ctx, area, result, v);
}

int floor(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  KYT_LOCALE();
  if (int st = timeStampTrunc(ctx, v, locale, intArg(argv[1]), KYT_TO_START)) return st;
  return timeStampResult(ctx, area, result, v);
}

// A value on the start of its unit's period stays; any other goes to the start of the next.
int ceil(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  KYT_LOCALE();
  const int unit = intArg(argv[1]);
  // v is about to be truncated, so the untouched receiver is kept at hand for the comparison.
  const TimeStampValue &receiver = timeStampOf(argv[0]);
  if (int st = timeStampTrunc(ctx, v, locale, unit, KYT_TO_START)) return st;
  // The comparison answers 0 or 1, and any other number is an error code; it must be sorted out
  // before sameTime is used as a truth value.
  const int sameTime = vql_RovINfTimeCompare(ctx, &v.time, &receiver.time, "==");
  if (sameTime != 0 && sameTime != 1) return sameTime;  // a failed comparison has been reported
  // Either half may differ: truncating 1 June 00:00 by year leaves the time alone and changes only
  // the date.
  if (!vql_DateCompare(&v.date, &receiver.date, "==") || !sameTime) {
    // v is already at the start of the period, so truncating it again to the end stays within the
    // same one. For 10:20 by hour this goes 10:00, 10:59:59.999999, and with the added microsecond
    // 11:00.
    if (int st = timeStampTrunc(ctx, v, locale, unit, KYT_TO_END)) return st;
    // Going through timeStampAdd brings the day carry along, so 23:59:59.999999 becomes midnight
    // of the next day.
    if (int st = timeStampAdd(ctx, v, 1, KYT_UNIT_MICROSECOND, false)) return st;
  }
  cutToPrecision(ctx, v.precision, v.time);
  return timeStampResult(ctx, area, result, v);
}

int round(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  KYT_LOCALE();
  if (int st = timeStampRound(ctx, v, locale, intArg(argv[1]))) return st;
  return timeStampResult(ctx, area, result, v);
}

// A date part of the local date, else a part of the time of day.
int part(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  KYT_RECEIVER("unit");
  KYT_LOCALE();
  const int unit = intArg(argv[1]);
  // Only the date is moved to local; v.time goes to vql_RovINfTimePart below just as it is stored.
  if (int st = timeStampDateToLocal(ctx, &v)) return st;
  int value = 0;
  int st = vql_DatePart(&v.date, unit, locale, &value);
  if (st == msg::UnitNotHandled) {
    st = vql_RovINfTimePart(ctx, &v.time, unit, &value);
    if (st == msg::UnitNotHandled) return report(ctx, kPartUnit, st, name, Str{"unit"});
    if (st) return timeFail(ctx, name, st);
  } else if (st) {
    return dateFail(ctx, name, st);
  }
  return intResult(result, value);
}

// a - b in a time unit counts the days between their local dates too; in a date unit, those
// dates alone. The total is checked against 32 bits, not its time-of-day part.
int difference(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
               ValueCell *result) {
  KYT_RECEIVER("subtractor", "unit");
  TimeStampValue b = timeStampOf(argv[1]);
  const int unit = intArg(argv[2]);
  // Both operands need their local dates before any day count, or two values on the same local day
  // could come out a day apart.
  if (int st = timeStampDateToLocal(ctx, &v)) return st;
  if (int st = timeStampDateToLocal(ctx, &b)) return st;
  int value = 0, carries = 0;
  // Microseconds are asked for in seconds, since a single day is 86,400,000,000 of them and value
  // is an int. The fractions are added in the switch below.
  const int timeUnit = unit == KYT_UNIT_MICROSECOND ? KYT_UNIT_SECOND : unit;
  int st = vql_RovINfTimeDifference(ctx, &v.time, &b.time, timeUnit, &value, &carries);
  if (st == msg::UnitNotHandled) {
    // A unit the time side refuses is left to the two local dates, and the time of day plays no
    // part in the answer.
    if ((st = vql_DateDifference(ctx, &v.date, &b.date, unit, &value)) != 0) return dateFail(ctx, name, st);
    return intResult(result, value);
  }
  if (st) return timeFail(ctx, name, st);
  int days = 0;
  if ((st = vql_DateDifference(ctx, &v.date, &b.date, KYT_UNIT_DAY, &days)) != 0) return dateFail(ctx, name, st);
  int64_t total = 0;
  // From the 1st at 23:00 to the 3rd at 01:00, value is 1 - 23 = -22 and days is 2, so the hours
  // come to -22 + 48 = 26. Widening days to 64 bits first keeps the products from overflowing.
  switch (unit) {
    case KYT_UNIT_HOUR: total = value + int64_t{days} * 24; break;
    case KYT_UNIT_MINUTE: total = value + int64_t{days} * 1440; break;
    case KYT_UNIT_SECOND: total = value + int64_t{days} * 86400; break;
    default:
      // The fraction can be negative: a value of 1 second with microseconds 100 against 350 gives
      // 1000000 - 250 = 999750.
      total = (value + int64_t{days} * 86400) * 1000000 +
              (static_cast<int64_t>(v.time.microsecond) - static_cast<int64_t>(b.time.microsecond));
      break;
  }
  // In microseconds the limit is near: INT_MAX is reached after about 2147 seconds, or just under
  // 36 minutes.
  if (total > INT_MAX || total < INT_MIN) return timeFail(ctx, name, msg::DifferenceTooLarge, nullptr);
  return intResult(result, static_cast<int>(total));
}

int convertZone(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  KYT_RECEIVER_ONLY();
  // One function serves both conversions, with self telling toZoneKindOf which kind is wanted. The
  // time is converted in place, and the carry keeps the date in step with it.
  if (const int carry = toZoneKindOf(ctx, self, v.time))
    if (int st = carryDays(ctx, name, v, carry)) return st;
  return timeStampResult(ctx, area, result, v);
}

int toDate(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  (void)name;
  if (int st = timeStampDateToLocal(ctx, &v)) return st;
  return dateResult(ctx, area, result, v.date);
}

int toTime(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  (void)name;
  // The time goes out as stored, with its zone and the receiver's precision; the date is dropped,
  // so there is no day to correct.
  return timeResult(ctx, area, result, TimeValue{v.precision, v.time});
}

// The Julian date: the stored date's day number, plus the local time's part of a day and the
// day that local time lies in.
int julianDate(MethodContext *ctx, const char *name, const TimeStampValue &v, double *out) {
  // The date is not moved to local first because the carry enters the sum itself, and doing both
  // would count the day twice. Day 2460000 with fraction 0.25 and carry 1 gives 2460001.25.
  double day = 0, fraction = 0;
  int carry = 0;
  if (int st = vql_DateToJulianDayNo(&v.date, &day)) return dateFail(ctx, name, st, nullptr);
  if (int st = vql_RovINfTimeToJulian(ctx, &v.time, &fraction, &carry)) return timeFail(ctx, name, st, nullptr);
  *out = day + fraction + carry;
  return 0;
}

int toDecimal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double x = 0;
  if (int st = julianDate(ctx, name, v, &x)) return st;
  return decimalResult(ctx, area, result, x, 18, 11, name);
}

int toReal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double x = 0;
  if (int st = julianDate(ctx, name, v, &x)) return st;
  return realResult(ctx, area, result, x);
}

// The day number of the local date; the time of day does not count.
int toInteger(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double day = 0;
  // Takes the same route as julianDate without the fraction: the stored date's number plus the
  // carry. The hour and minute are fetched only because the call delivers them along with it.
  if (int st = vql_DateToJulianDayNo(&v.date, &day)) return dateFail(ctx, name, st, nullptr);
  int16_t hour = 0;
  int8_t minute = 0;
  int carry = 0;
  if (int st = vql_RovINfTimeToLocal(ctx, &v.time, &hour, &minute, &carry)) return timeFail(ctx, name, st, nullptr);
  return intResult(result, static_cast<int>(day) + carry);
}

// Passes no destination, so the text is delivered through area and result. The receiver goes on
// without a nil check here.
int toString(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfPrintToStringTimeStamp(ctx, argv[0], area, result, nullptr, 0);
}

// Serves PRINT and PRINTTOFILE alike; self goes along so that printMethod can tell them apart, and
// the function passed in does the printing.
int printOut(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printMethod(self, ctx, argv, vql_RovINfPrintTimeStamp);
}

#undef KYT_RECEIVER
#undef KYT_RECEIVER_ONLY
#undef KYT_LOCALE

// Where two names share a function, that function goes by self. The name SUBTRACT is also spelled
// out in add, so changing it in one place alone would turn subtraction into addition.
constexpr MethodRow kMethods[] = {
    {"CONSTRUCT", construct},     {"GETCURRENT", getCurrent},       {"ADD", add},
    {"SUBTRACT", add},            {"TRUNC", trunc},                 {"FLOOR", floor},
    {"CEIL", ceil},               {"ROUND", round},                 {"PART", part},
    {"DIFFERENCE", difference},   {"CONVERTTORELATIVE", convertZone}, {"CONVERTTOFIXED", convertZone},
    {"CONVERTTODATE", toDate},    {"CONVERTTOTIME", toTime},        {"CONVERTTODECIMAL", toDecimal},
    {"CONVERTTOINTEGER", toInteger}, {"CONVERTTOREAL", toReal},     {"CONVERTTOSTRING", toString},
    {"PRINT", printOut},          {"PRINTTOFILE", printOut},
};

}  // namespace

// The class's single way in from outside: everything above has internal linkage and is reached
// through this table.
int handleTIMESTAMP(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                    ValueCell *result) {
  return dispatch(kTimeStamp, kMethods, self, ctx, argv, area, result);
}

}  // namespace kyt
