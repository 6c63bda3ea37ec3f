// The Time entry points through the checked call: construction in the session zone, the clock,
// arithmetic that drops the day carry, truncation, ceiling and rounding, parts and differences,
// the two zone kinds, the fraction of a day, the printers of one time and where results go.
#include <climits>

#include "dates_support.h"

namespace {

using datetest::err;
using datetest::runCalls;

// The source-file number expected in the location of the reports below, even where a shared
// routine such as vql_RovINfTimeConstruct is the one named.
constexpr int kTimeFile = 38;

class TimeMethods : public kyttest::StandIn {
 protected:
  // A time record takes its zone from the session at the moment it is built, so a test that needs
  // a certain zone must call setZone before t().
  ValueCell t(int h, int m, int s, int us = 0, int kind = KYT_ZONE_FIXED) {
    return values().time(h, m, s, us, kind);
  }
  ValueCell i(int v) { return values().integer(v); }
  ValueCell nil() { return values().nil(); }
  ValueCell cls() { return values().classObject(KYT_TIME); }
  // The report of a unit code that the method named does not handle; the parameter it lists is
  // always "unit".
  static std::string unit(int code, const char *text, const char *name) {
    return err(code, text, name, kTimeFile, "\"unit\"");
  }
};

TEST_F(TimeMethods, ConstructsInTheSessionZone) {
  const char *make = "VQL_MTD_TIME_C_CONSTRUCT";
  standin::setZone(2, 0);
  // The last argument chooses the zone kind. With 0 the time is relative and stored as Greenwich
  // time, 10:30 less 2:00 being 08:30; with 1 it is fixed and stored as given. Hour 24 is refused,
  // not turned into midnight.
  runCalls({
      {"10:30 local", make, {cls(), i(10), i(30), i(0), i(0), i(0)}, 0, "08:30:00.000000 R +2:00", {}},
      {"fixed", make, {cls(), i(10), i(30), i(0), i(5), i(1)}, 0, "10:30:00.000005 F +2:00", {}},
      {"hour 24", make, {cls(), i(24), i(0), i(0), i(0), i(0)}, 1204518, "untouched",
       {err(1204518, "hour outside 0 to 23", "vql_RovINfTimeConstruct", kTimeFile, "\"24:0:0.000000\"")}},
      {"NIL type", make, {cls(), i(1), i(0), i(0), i(0), nil()}, 1204993, "untouched",
       {err(1204993, "required argument is NIL", make, kTimeFile, "\"type\"")}},
  });
  // 10:30 RELATIVE in other zones: stored as Greenwich time, shown and taken apart as local.
  struct Case { int zh; const char *stored; };
  // 10:30 less 9:00 is 01:30, and 10:30 plus 5:00 is 15:30. Whatever is stored, the hour, the text
  // and the fixed form must all come back to 10:30.
  for (const Case &c : {Case{9, "01:30:00.000000 R +9:00"}, Case{-5, "15:30:00.000000 R -5:00"}}) {
    SCOPED_TRACE(c.zh);
    standin::setZone(c.zh, 0);
    auto r = kyttest::call(make, {cls(), i(10), i(30), i(0), i(0), i(0)});
    EXPECT_EQ(datetest::show(r.result), c.stored);
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIME_I_PART", {r.result, i(6)}).result), "10");
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIME_I_CONVERTTOSTRING", {r.result}).result), "\"10:30:00\"");
    // The plus sign is added by hand because to_string writes a sign only for negative numbers.
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIME_I_CONVERTTOFIXED", {r.result}).result),
              std::string("10:30:00.000000 F ") + (c.zh > 0 ? "+" : "") + std::to_string(c.zh) + ":00");
  }
}

TEST_F(TimeMethods, MovesAndMeasuresTimes) {
  const char *add = "VQL_MTD_TIME_I_ADD", *sub = "VQL_MTD_TIME_I_SUBTRACT", *part = "VQL_MTD_TIME_I_PART";
  const char *diff = "VQL_MTD_TIME_I_DIFFERENCE";
  // Units 6 to 9 are hour, minute, second and microsecond; 5 belongs to dates. 2,000,000,000
  // microseconds are 2,000 seconds, or 33:20. Subtracting INT_MIN adds 2,147.483648 seconds,
  // 35:47.483648, a count that has no positive counterpart in 32 bits. One hour is 3,600,000,000
  // microseconds, above the 2,147,483,647 an Integer holds, so that difference fails while the one
  // in seconds gives 3600. A NIL receiver gives NIL before the other arguments are tested.
  runCalls({
      {"an hour past midnight, the day lost", add, {t(23, 30, 0), i(1), i(6)}, 0, "00:30:00.000000 F +0:00", {}},
      {"microseconds", add, {t(0, 0, 0), i(2000000000), i(9)}, 0, "00:33:20.000000 F +0:00", {}},
      {"a date unit", add, {t(0, 0, 0), i(1), i(5)}, 1204541, "untouched", {unit(1204541, "unit not handled", add)}},
      {"back 90 minutes", sub, {t(0, 30, 0), i(90), i(7)}, 0, "23:00:00.000000 F +0:00", {}},
      {"the most negative count", sub, {t(0, 0, 0), i(INT_MIN), i(9)}, 0, "00:35:47.483648 F +0:00", {}},
      {"the zone kind", part, {t(1, 2, 3), i(15)}, 0, "1", {}},
      {"unit 10", part, {t(1, 2, 3), i(10)}, 1204541, "untouched", {unit(1204541, "unit not handled", part)}},
      {"seconds", diff, {t(1, 0, 0), t(0, 0, 0), i(8)}, 0, "3600", {}},
      {"an hour of microseconds", diff, {t(1, 0, 0), t(0, 0, 0), i(9)}, 1204540, "untouched",
       {err(1204540, "microsecond difference outside 32 bits", diff, kTimeFile)}},
      {"NIL subtractor", diff, {t(1, 0, 0), nil(), i(9)}, 1204993, "untouched",
       {err(1204993, "required argument is NIL", diff, kTimeFile, "\"subtractor\"")}},
      {"NIL receiver", diff, {nil(), nil(), nil()}, 0, "NIL", {}},
  });
  // DIFFERENCE also writes a line to standard error. The allocation sweep is off so that the
  // method runs once and the line is captured once.
  testing::internal::CaptureStderr();
  kyttest::call(diff, {t(1, 0, 0), t(0, 0, 0), i(6)}, {.sweepAllocations = false});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "In TIME_DIFF, target.prec = 6, para1.prec = 6\n");
}

TEST_F(TimeMethods, TruncatesCeilsAndRounds) {
  const char *trunc = "VQL_MTD_TIME_I_TRUNC", *floor = "VQL_MTD_TIME_I_FLOOR";
  const char *ceil = "VQL_MTD_TIME_I_CEIL", *round = "VQL_MTD_TIME_I_ROUND";
  // For TRUNC the third argument INT_MAX asks for the last microsecond of the unit; 1 is refused.
  // CEIL leaves a time on the boundary alone, but one microsecond past 10:30 gives 10:31. ROUND
  // takes exactly half upwards, and 23:45 rounds to 24:00, which wraps to 00:00 because a Time has
  // no day to carry into.
  runCalls({
      {"to the second's end", trunc, {t(10, 29, 59, 500000), i(8), i(INT_MAX)}, 0, "10:29:59.999999 F +0:00", {}},
      {"type 1", trunc, {t(10, 29, 59), i(8), i(1)}, 1204502, "untouched",
       {err(1204502, "toEnd neither 0 nor the largest integer", trunc, kTimeFile)}},
      {"to the hour", floor, {t(10, 29, 59, 999999), i(6)}, 0, "10:00:00.000000 F +0:00", {}},
      {"on a boundary it stays", ceil, {t(10, 30, 0), i(7)}, 0, "10:30:00.000000 F +0:00", {}},
      {"off a boundary, the next", ceil, {t(10, 30, 0, 1), i(7)}, 0, "10:31:00.000000 F +0:00", {}},
      {"a date unit", ceil, {t(10, 30, 0, 1), i(5)}, 1204541, "untouched", {unit(1204541, "unit not handled", ceil)}},
      {"half an hour rounds up", round, {t(10, 30, 0), i(6)}, 0, "11:00:00.000000 F +0:00", {}},
      {"just below rounds down", round, {t(10, 29, 59, 999999), i(6)}, 0, "10:00:00.000000 F +0:00", {}},
      {"past midnight", round, {t(23, 45, 0), i(6)}, 0, "00:00:00.000000 F +0:00", {}},
  });
}

TEST_F(TimeMethods, ZoneKindsAndFractionsOfADay) {
  standin::setZone(2, 0);
  // Built before the session moves to -5:00, so record and session disagree. The relative form
  // must be 08:30, by the record's own +2:00; the session's zone would give 15:30.
  const ValueCell fixed = t(10, 30, 0);  // zone +2 in the record
  standin::setZone(-5, 0);
  // The fraction of a day is counted from noon: 18:00 is 0.75 - 0.5 = 0.25, noon is 0 and midnight
  // -0.5. The Decimal form has twelve places after the point.
  runCalls({
      {"by its own zone", "VQL_MTD_TIME_I_CONVERTTORELATIVE", {fixed}, 0, "08:30:00.000000 R +2:00", {}},
      {"already fixed", "VQL_MTD_TIME_I_CONVERTTOFIXED", {fixed}, 0, "10:30:00.000000 F +2:00", {}},
      {"18:00 as a Real", "VQL_MTD_TIME_I_CONVERTTOREAL", {t(18, 0, 0)}, 0, "0.25", {}},
      {"noon", "VQL_MTD_TIME_I_CONVERTTOREAL", {t(12, 0, 0)}, 0, "0", {}},
      {"as a Decimal", "VQL_MTD_TIME_I_CONVERTTODECIMAL", {t(18, 0, 0)}, 0, "0.250000000000 (13,12)", {}},
      {"midnight", "VQL_MTD_TIME_I_CONVERTTODECIMAL", {t(0, 0, 0)}, 0, "-0.500000000000 (13,12)", {}},
  });
}

TEST_F(TimeMethods, NowOnASetClock) {
  standin::setClock(1709214300, 250);  // 2024-02-29 13:45:00.000250 Greenwich time
  standin::setZone(9, 0);
  auto r = kyttest::call("VQL_MTD_TIME_C_GETCURRENT", {cls()});
  EXPECT_EQ(r.status, 0);
  // 13:45 Greenwich time is 22:45 at +9:00; the current time comes back as a fixed local time and
  // keeps its microseconds.
  EXPECT_EQ(datetest::show(r.result), "22:45:00.000250 F +9:00");
  EXPECT_EQ(static_cast<const TimeValue *>(r.result.payload.p)->precision, 6);
  // The first locale lookup is made to fail. The method answers with its own status 1204497 and
  // does not hand on the 1183745 it received.
  r = kyttest::call("VQL_MTD_TIME_C_GETCURRENT", {cls()}, {.faults = {{"vql_RvbGetLocale", 1, 1183745}}});
  EXPECT_EQ(r.status, 1204497);
  EXPECT_EQ(classtest::reported(r), (std::vector<std::string>{
      err(1204497, "the session locale is unavailable", "VQL_MTD_TIME_C_GETCURRENT", kTimeFile)}));
}

TEST_F(TimeMethods, TextAndPrintByTheSessionFormat) {
  auto r = kyttest::call("VQL_MTD_TIME_I_PRINT", {t(13, 45, 0)});
  EXPECT_EQ(r.output, "13:45:00\n");
  // With PP in the format the hours run to 12, so 13:45 becomes 01:45 PM; the print before this
  // line used the 24-hour default.
  standin::setFormats("YYYY/MM/DD", "HH:II:SS PP");
  r = kyttest::call("VQL_MTD_TIME_I_CONVERTTOSTRING", {t(13, 45, 0)});
  EXPECT_EQ(datetest::show(r.result), "\"01:45:00 PM\"");
  standin::setFormats("YYYY/MM/DD", "HH:XX");
  r = kyttest::call("VQL_MTD_TIME_I_CONVERTTOSTRING", {t(13, 45, 0)});
  EXPECT_EQ(r.status, 1204486);
  EXPECT_EQ(classtest::reported(r), (std::vector<std::string>{
      err(1204486, "format malformed: misplaced separator or literal, or unknown field",
          "VQL_MTD_TIME_I_CONVERTTOSTRING", kTimeFile, "\"HH:XX\"")}));
  // The malformed format is still in force here, yet NIL prints: no format is needed for it.
  r = kyttest::call("VQL_MTD_TIME_I_PRINT", {nil()});
  EXPECT_EQ(r.output, "NIL\n");
}

TEST_F(TimeMethods, ResultsGoToTheCallersAreaWhenItHoldsThem) {
  alignas(8) char buffer[32];
  struct Case { const char *method; std::vector<ValueCell> args; int capacity; bool inArea; };
  // A Time result needs 28 bytes, so 27 is the first capacity that is too small; the result then
  // goes elsewhere, with status 0 and no warning. A Real needs 8. PART gives an Integer, which
  // lies in the result cell itself and never uses the area, even one of 4 bytes.
  const Case cases[] = {
      {"VQL_MTD_TIME_I_ADD", {t(1, 0, 0), i(1), i(6)}, 28, true},
      {"VQL_MTD_TIME_I_ADD", {t(1, 0, 0), i(1), i(6)}, 27, false},
      {"VQL_MTD_TIME_C_CONSTRUCT", {cls(), i(1), i(0), i(0), i(0), i(1)}, 32, true},
      {"VQL_MTD_TIME_I_CONVERTTOREAL", {t(18, 0, 0)}, 8, true},
      {"VQL_MTD_TIME_I_PART", {t(18, 0, 0), i(6)}, 4, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " capacity " + std::to_string(c.capacity));
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = kyttest::call(c.method, c.args, {.area = &area});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result.payload.p == buffer, c.inArea);
    EXPECT_TRUE(r.reports.empty());
  }
}

}  // namespace
