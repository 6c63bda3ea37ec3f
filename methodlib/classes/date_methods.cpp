// The Date class's entry points: construction, the clock's date, arithmetic and differences by
// unit, parts, truncation and rounding, the Julian day number as a number, midnight as a
// TimeStamp, and the printers.
#define KYT_SITE_OFFSET 2000  // shares its file number with other sources
#include <kytmethod/timecore.h>
#include <server/valuelib.h>

#include <climits>
#include <cstdio>

#include "date_methods.h"

namespace kyt {

namespace {

using namespace chrono;

constexpr int kFile = file::DateClass;

// A date code reported under the method's name with the insert its code takes.
int fail(MethodContext *ctx, const char *name, int code, const char *insert = "unit") {
  // The router takes its insert as a writable char pointer, hence the cast; callers with no unit
  // to name pass null instead of the default. Returning the code lets a caller report and leave in
  // one statement.
  vql_RovINfErrorDate(ctx, name, code, const_cast<char *>(insert), nullptr);
  return code;
}

int construct(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  // Construction has no receiver to test: requireArgs starts at argv[1], so the four names line up
  // with argv[1] to argv[4], and the first NIL among them ends the call before intArg reads any.
  if (int st = requireArgs(ctx, KYT_HERE(kFile), self.reportName, argv, {"year", "month", "day", "era"}))
    return st;
  DateValue d{};
  if (int st = vql_RovINfDateConstruct(ctx, intArg(argv[1]), intArg(argv[2]), intArg(argv[3]),
                                       intArg(argv[4]), &d))
    return st;
  return dateResult(ctx, area, result, d);
}

int getCurrent(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *area,
               ValueCell *result) {
  DateValue d{};
  // There is no unit argument here, so the report goes out without an insert.
  if (int st = vql_DateGetCurrentDate(&d)) return fail(ctx, self.reportName, st, nullptr);
  return dateResult(ctx, area, result, d);
}

// The methods on a receiver: NIL gives NIL, then each argument is tested for NIL in order.
#define KYT_RECEIVER(...)                                                                        \
  if (isNil(argv[0])) return setNil(result), 0;                                                  \
  if (int st = requireArgs(ctx, KYT_HERE(kFile), self.reportName, argv, {__VA_ARGS__})) return st; \
  const char *name = self.reportName;                                                            \
  const DateValue receiver = dateOf(argv[0])

// For methods without arguments. Both macros return from the method that uses them and expect
// self, argv and result in its scope; a NIL receiver has to leave here because dateOf follows the
// payload pointer without a test.
#define KYT_RECEIVER_ONLY()                        \
  if (isNil(argv[0])) return setNil(result), 0;    \
  const char *name = self.reportName;              \
  const DateValue receiver = dateOf(argv[0])

int add(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("quantity", "unit");
  // vql_DateAdd changes its date in place, so it works on a copy; on failure nothing has reached
  // the result cell.
  DateValue d = receiver;
  if (int st = vql_DateAdd(ctx, &d, intArg(argv[1]), intArg(argv[2]))) return fail(ctx, name, st);
  return dateResult(ctx, area, result, d);
}

int subtract(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
             ValueCell *result) {
  KYT_RECEIVER("quantity", "unit");
  DateValue d = receiver;
  if (int st = vql_DateSubtract(ctx, &d, intArg(argv[1]), intArg(argv[2]))) return fail(ctx, name, st);
  return dateResult(ctx, area, result, d);
}

int difference(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
               ValueCell *result) {
  KYT_RECEIVER("subtractor", "unit");
  int value = 0;
  // dateOf may read argv[1] only because KYT_RECEIVER has already ruled out NIL. The receiver goes
  // first, the subtractor second.
  if (int st = vql_DateDifference(ctx, &receiver, &dateOf(argv[1]), intArg(argv[2]), &value))
    return fail(ctx, name, st);
  return intResult(result, value);
}

int part(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  KYT_RECEIVER("unit");
  LocaleRecord *locale = nullptr;
  // sessionLocale has reported its own failure by the time it returns, so the code is passed on
  // bare; sending it through fail would report it twice.
  if (int st = sessionLocale(ctx, kDate, name, &locale)) return st;
  int value = 0;
  if (int st = vql_DatePart(&receiver, intArg(argv[1]), locale, &value)) return fail(ctx, name, st);
  return intResult(result, value);
}

// The receiver moved to the start (type 0) or the end (2147483647) of its unit's period.
int truncated(MethodContext *ctx, const char *name, const DateValue &receiver, int unit, int type,
              ResultArea *area, ValueCell *result) {
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, kDate, name, &locale)) return st;
  DateValue d = receiver;
  if (int st = vql_DateTruncate(&d, unit, type, locale)) return fail(ctx, name, st);
  return dateResult(ctx, area, result, d);
}

int trunc(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit", "type");
  return truncated(ctx, name, receiver, intArg(argv[1]), intArg(argv[2]), area, result);
}

int floor(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  return truncated(ctx, name, receiver, intArg(argv[1]), KYT_TO_START, area, result);
}

// A date on the start of its period stays; any other goes to the start of the next period.
int ceil(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  const int unit = intArg(argv[1]);
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, kDate, name, &locale)) return st;
  DateValue d = receiver;
  if (int st = vql_DateTruncate(&d, unit, KYT_TO_START, locale)) return fail(ctx, name, st);
  // With a month as the unit, 1 March equals its own truncation and is returned as it is. 15 March
  // truncates to 1 March, differs, moves to the period's end on 31 March, and one day more gives 1
  // April.
  if (!vql_DateCompare(&d, &receiver, "==")) {
    d = receiver;
    if (int st = vql_DateTruncate(&d, unit, KYT_TO_END, locale)) return fail(ctx, name, st);
    if (int st = vql_DateAdd(ctx, &d, 1, KYT_UNIT_DAY)) return fail(ctx, name, st);
  }
  return dateResult(ctx, area, result, d);
}

int round(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, kDate, name, &locale)) return st;
  DateValue d = receiver;
  int unused = 0;
  if (int st = vql_DateRound(&d, locale, intArg(argv[1]), &unused)) return fail(ctx, name, st);
  return dateResult(ctx, area, result, d);
}

// The Julian day number of the receiver, a whole number.
int julianDay(MethodContext *ctx, const char *name, const DateValue &d, double *out) {
  // A failure is reported here under the calling method's name, so the three conversions only
  // return the code.
  if (int st = vql_DateToJulianDayNo(&d, out)) return fail(ctx, name, st, nullptr);
  return 0;
}

int toDecimal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double day = 0;
  if (int st = julianDay(ctx, name, receiver, &day)) return st;
  // Precision 8 with scale 1 leaves seven digits before the point: 2451545 becomes 2451545.0. A
  // day number of eight digits would not fit, and decimalResult then reports it under name and
  // frees its blocks.
  return decimalResult(ctx, area, result, day, 8, 1, name);
}

int toInteger(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double day = 0;
  if (int st = julianDay(ctx, name, receiver, &day)) return st;
  return intResult(result, static_cast<int>(day));  // toward zero
}

int toReal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double day = 0;
  if (int st = julianDay(ctx, name, receiver, &day)) return st;
  return realResult(ctx, area, result, day);
}

// Local midnight of the date, as a RELATIVE TimeStamp.
int toTimeStamp(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  KYT_RECEIVER_ONLY();
  TimeStampValue v{};
  v.date = receiver;
  int carry = 0;
  // RELATIVE times are kept in Greenwich time, so local midnight can fall on another day. Two
  // hours east of Greenwich, 00:00 on 15 March is 22:00 on 14 March; the carry of -1 then moves
  // the date back. Without that step the TimeStamp would be a day off.
  if (int st = vql_RovINfTimeConstruct(ctx, 0, 0, 0, 0, KYT_ZONE_RELATIVE, &v.time, &carry)) return st;
  if (carry != 0)
    if (int st = vql_DateAdd(ctx, &v.date, carry, KYT_UNIT_DAY)) return fail(ctx, name, st, nullptr);
  // Six decimal digits cover the whole microsecond field.
  v.precision = 6;
  return timeStampResult(ctx, area, result, v);
}

int toString(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfPrintToStringDate(ctx, argv[0], area, result, nullptr, 0);
}

// One function serves both words, because printMethod looks at self.method to choose between
// standard output and the File in argv[1]. The receiver is not tested for NIL here; the printer
// gets the cell as it is.
int printOut(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printMethod(self, ctx, argv, vql_RovINfPrintDate);
}

#undef KYT_RECEIVER
#undef KYT_RECEIVER_ONLY

// dispatch compares these words with self.method from the top and runs the first match; a word
// without a row goes to handlePENDING. Printers of Bag, Set, Array and List never get this far, so
// PRINT, PRINTTOFILE and CONVERTTOSTRING here concern a single Date.
constexpr MethodRow kMethods[] = {
    {"CONSTRUCT", construct},     {"GETCURRENT", getCurrent},   {"ADD", add},
    {"SUBTRACT", subtract},       {"DIFFERENCE", difference},   {"PART", part},
    {"TRUNC", trunc},             {"FLOOR", floor},             {"CEIL", ceil},
    {"ROUND", round},             {"CONVERTTODECIMAL", toDecimal}, {"CONVERTTOINTEGER", toInteger},
    {"CONVERTTOREAL", toReal},    {"CONVERTTOTIMESTAMP", toTimeStamp},
    {"CONVERTTOSTRING", toString}, {"PRINT", printOut},         {"PRINTTOFILE", printOut},
};

}  // namespace

int handleDATE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
               ValueCell *result) {
  return dispatch(kDate, kMethods, self, ctx, argv, area, result);
}

}  // namespace kyt
