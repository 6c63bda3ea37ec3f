// The Time class's entry points: construction, the clock's time, arithmetic, truncation and
// rounding by unit (the day carries dropped: a Time has no date), parts and differences, the
// two zone kinds, the fraction of a day as a number, and the printers.
#define KYT_SITE_OFFSET 2000  // shares its file number with other sources
#include <kytmethod/timecore.h>

#include <cstdio>

#include "date_methods.h"

namespace kyt {

namespace {

using namespace chrono;

// Carries out the methods of a Time value: handleTIME passes the table to dispatch, and the bodies
// read their arguments, call the time core and store the result. A body with a receiver works on a
// copy of it, so the receiver keeps its value. The core returns most failures as bare codes, which
// fail reports under the method's name. Day carries are received and then dropped.
constexpr int kFile = file::TimeClass;

// The default insert suits the bodies whose core call can refuse its unit; fraction passes null
// because it has no unit.
int fail(MethodContext *ctx, const char *name, int code, const char *insert = "unit") {
  vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(insert), nullptr);
  return code;
}

// The arguments begin at argv[1]; argv[0] is not read, as there is no receiver yet.
int construct(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  if (int st = requireArgs(ctx, KYT_HERE(kFile), self.reportName, argv,
                           {"hour", "minute", "second", "microsecond", "type"}))
    return st;
  TimeValue v{6, {}};
  int carry = 0;
  // This call reports its own failures, so the code is returned directly; going through fail would
  // report it twice.
  if (int st = vql_RovINfTimeConstruct(ctx, intArg(argv[1]), intArg(argv[2]), intArg(argv[3]),
                                       intArg(argv[4]), intArg(argv[5]), &v.time, &carry))
    return st;
  return timeResult(ctx, area, result, v);
}

int getCurrent(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *area,
               ValueCell *result) {
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, kTime, self.reportName, &locale)) return st;
  TimeValue v{};
  vql_RovINfTimeGetCurrentTime(ctx, &v, locale);
  return timeResult(ctx, area, result, v);
}

// A NIL receiver answers NIL before the arguments are checked, so a missing argument is then not
// reported. The macro declares name and v and can return from the body, so it has to stand as a
// statement of its own at the top.
#define KYT_RECEIVER(...)                                                                        \
  if (isNil(argv[0])) return setNil(result), 0;                                                  \
  if (int st = requireArgs(ctx, KYT_HERE(kFile), self.reportName, argv, {__VA_ARGS__})) return st; \
  const char *name = self.reportName;                                                            \
  TimeValue v = timeOf(argv[0])

#define KYT_RECEIVER_ONLY()                     \
  if (isNil(argv[0])) return setNil(result), 0; \
  const char *name = self.reportName;           \
  TimeValue v = timeOf(argv[0])

// Serves both ADD and SUBTRACT; the method word in self is all that tells them apart.
int add(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("quantity", "unit");
  const bool subtract = std::string_view(self.method) == "SUBTRACT";
  // The result gets full precision whatever the receiver had, so that a quantity in microseconds
  // is not cut away again.
  v.precision = 6;
  int carry = 0;
  const int st = subtract ? vql_RovINfTimeSubtract(ctx, &v.time, &carry, intArg(argv[1]), intArg(argv[2]))
                          : vql_RovINfTimeAdd(ctx, &v.time, &carry, intArg(argv[1]), intArg(argv[2]));
  if (st) return fail(ctx, name, st);
  cutToPrecision(ctx, v.precision, v.time);
  return timeResult(ctx, area, result, v);
}

int trunc(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit", "type");
  int carry = 0;
  if (int st = vql_RovINfTimeTruncate(ctx, &v.time, &carry, intArg(argv[1]), intArg(argv[2])))
    return fail(ctx, name, st);
  // Truncating to the end of a unit sets 999999 microseconds, which may be more digits than the
  // receiver's precision holds.
  cutToPrecision(ctx, v.precision, v.time);
  return timeResult(ctx, area, result, v);
}

int floor(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  int carry = 0;
  if (int st = vql_RovINfTimeTruncate(ctx, &v.time, &carry, intArg(argv[1]), KYT_TO_START))
    return fail(ctx, name, st);
  // No cut is needed here, because the start of each accepted unit has 0 microseconds.
  return timeResult(ctx, area, result, v);
}

// A time on the start of its unit stays; any other goes to the start of the next unit.
int ceil(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  // By minute, 10:20:30 is first cut to 10:20:00, which differs from the receiver, then moved to
  // 10:20:59.999999 and by one more microsecond to 10:21:00.
  KYT_RECEIVER("unit");
  const int unit = intArg(argv[1]);
  int carry = 0;
  if (int st = vql_RovINfTimeTruncate(ctx, &v.time, &carry, unit, KYT_TO_START)) return fail(ctx, name, st);
  // The receiver is read again from argv[0], since v has already been truncated.
  const int same = vql_RovINfTimeCompare(ctx, &v.time, &timeOf(argv[0]).time, "==");
  if (same < 0 || same > 1) return same;  // a failed comparison has been reported
  if (!same) {
    if (int st = vql_RovINfTimeTruncate(ctx, &v.time, &carry, unit, KYT_TO_END)) return fail(ctx, name, st);
    // The status can be ignored: the addition fails only for a unit it does not know.
    vql_RovINfTimeAdd(ctx, &v.time, &carry, 1, KYT_UNIT_MICROSECOND);
  }
  cutToPrecision(ctx, v.precision, v.time);
  return timeResult(ctx, area, result, v);
}

int round(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER("unit");
  int carry = 0;
  // Rounding ends on the start of a unit either way, so the microseconds are 0 and the precision
  // needs no cut.
  if (int st = vql_RovINfTimeRound(ctx, &v.time, &carry, intArg(argv[1]))) return fail(ctx, name, st);
  return timeResult(ctx, area, result, v);
}

int part(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  KYT_RECEIVER("unit");
  int value = 0;
  if (int st = vql_RovINfTimePart(ctx, &v.time, intArg(argv[1]), &value)) return fail(ctx, name, st);
  return intResult(result, value);
}

// Receiver minus argument, as times of day: 01:00 minus 23:00 in hours is -22, not 2, because the
// day carries are left out.
int difference(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
               ValueCell *result) {
  KYT_RECEIVER("subtractor", "unit");
  const TimeValue &subtractor = timeOf(argv[1]);
  std::fprintf(stderr, "In TIME_DIFF, target.prec = %d, para1.prec = %d\n", v.precision,
               subtractor.precision);
  int value = 0, carries = 0;
  if (int st = vql_RovINfTimeDifference(ctx, &v.time, &subtractor.time, intArg(argv[2]), &value, &carries))
    return fail(ctx, name, st);
  return intResult(result, value);
}

int convertZone(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  KYT_RECEIVER_ONLY();
  (void)name;
  toZoneKindOf(ctx, self, v.time);  // a Time has no date for the day crossed
  return timeResult(ctx, area, result, v);
}

// The local time of day as the part of a Julian day, which begins at noon.
int fraction(MethodContext *ctx, const char *name, const TimeValue &v, double *out) {
  int carry = 0;
  // Midnight gives -0.5, noon 0 and 18:00 gives 0.25.
  if (int st = vql_RovINfTimeToJulian(ctx, &v.time, out, &carry)) return fail(ctx, name, st, nullptr);
  return 0;
}

int toDecimal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double x = 0;
  if (int st = fraction(ctx, name, v, &x)) return st;
  return decimalResult(ctx, area, result, x, 13, 12, name);
}

int toReal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  KYT_RECEIVER_ONLY();
  double x = 0;
  if (int st = fraction(ctx, name, v, &x)) return st;
  return realResult(ctx, area, result, x);
}

// The receiver is passed on as it is, with no NIL test here; the null destination and the 0 ask
// for a String result, not a filled buffer.
int toString(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfPrintToStringTime(ctx, argv[0], area, result, nullptr, 0);
}

int printOut(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printMethod(self, ctx, argv, vql_RovINfPrintTime);
}

#undef KYT_RECEIVER
#undef KYT_RECEIVER_ONLY

// Several bodies stand in more than one row and look at self to learn which was meant. The word
// SUBTRACT is compared letter by letter in add, so the row and that test must change together.
constexpr MethodRow kMethods[] = {
    {"CONSTRUCT", construct},   {"GETCURRENT", getCurrent},     {"ADD", add},
    {"SUBTRACT", add},          {"TRUNC", trunc},               {"FLOOR", floor},
    {"CEIL", ceil},             {"ROUND", round},               {"PART", part},
    {"DIFFERENCE", difference}, {"CONVERTTORELATIVE", convertZone}, {"CONVERTTOFIXED", convertZone},
    {"CONVERTTODECIMAL", toDecimal}, {"CONVERTTOREAL", toReal}, {"CONVERTTOSTRING", toString},
    {"PRINT", printOut},        {"PRINTTOFILE", printOut},
};

}  // namespace

int handleTIME(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
               ValueCell *result) {
  return dispatch(kTime, kMethods, self, ctx, argv, area, result);
}

}  // namespace kyt
