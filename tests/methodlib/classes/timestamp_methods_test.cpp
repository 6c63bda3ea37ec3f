// The TimeStamp entry points through the checked call: construction in the session zone, the
// clock, arithmetic across both sides, truncation, ceiling and rounding by time and date units,
// parts and differences on local dates, the conversions and where the results go.
#include <climits>

#include "dates_support.h"

namespace {

using datetest::err;
using datetest::runCalls;

// The file number expected in reports raised by the TimeStamp code itself. The date and time
// constructors report under 37 and 38, and several TimeStamp rows below expect those numbers
// instead, so the number in a row is part of what is checked.
constexpr int kStampFile = 55;

class TimeStampMethods : public kyttest::StandIn {
 protected:
  // The cell takes the session zone in force when this runs, so a test must set the zone before it
  // builds values. Fields of a KYT_ZONE_FIXED value are local time of that zone, while those of a
  // KYT_ZONE_RELATIVE value are Greenwich time: under +2, the relative fields 1999-12-31 22:00
  // mean local midnight of 2000-01-01.
  ValueCell ts(int y, int mo, int d, int h, int mi, int s, int us = 0, int kind = KYT_ZONE_FIXED) {
    return values().timestamp(y, mo, d, h, mi, s, us, kind);
  }
  ValueCell i(int v) { return values().integer(v); }
  ValueCell nil() { return values().nil(); }
  ValueCell cls() { return values().classObject(KYT_TIMESTAMP); }
  // The insert is the argument's name with its quotation marks, so the escaped quotes belong to
  // the expected text.
  static std::string unitAt(int code, const char *text, const char *name, int file) {
    return err(code, text, name, file, "\"unit\"");
  }
};

// The arguments after the class run from year to microsecond, then era and type. One local time,
// 05:00, goes in under three zones and is stored as Greenwich time: less 9 hours it is 20:00 of
// the day before, and with 5 hours added it is 10:00.
TEST_F(TimeStampMethods, ConstructsInTheSessionZone) {
  const char *make = "VQL_MTD_TIMESTAMP_C_CONSTRUCT";
  struct Case { int zh; const char *stored; };
  for (const Case &c : {Case{9, "1999-12-31 20:00:00.000000 R +9:00"}, Case{2, "2000-01-01 03:00:00.000000 R +2:00"},
                        Case{-5, "2000-01-01 10:00:00.000000 R -5:00"}}) {
    SCOPED_TRACE(c.zh);
    standin::setZone(c.zh, 0);
    auto r = kyttest::call(make, {cls(), i(2000), i(1), i(1), i(5), i(0), i(0), i(0), i(1), i(0)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(datetest::show(r.result), c.stored);
    const ValueCell made = r.result;
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIMESTAMP_I_CONVERTTOSTRING", {made}).result),
              "\"2000/01/01 05:00:00\"");
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIMESTAMP_I_CONVERTTODATE", {made}).result), "2000-01-01");
    // Units 5 and 6 are day and hour. Under +9 the stored fields hold day 31 and hour 20, so 1 and
    // 5 come out only when the zone is applied before the part is taken.
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIMESTAMP_I_PART", {made, i(5)}).result), "1");
    EXPECT_EQ(datetest::show(kyttest::call("VQL_MTD_TIMESTAMP_I_PART", {made, i(6)}).result), "5");
  }
  standin::setZone(0, 0);
  // Three layers refuse here: the date constructor the era, the time constructor the minute, and
  // the entry point itself the NIL. In each row the result cell must stay unwritten.
  runCalls({
      {"era 0", make, {cls(), i(2000), i(1), i(1), i(5), i(0), i(0), i(0), i(0), i(0)}, 1204498, "untouched",
       {err(1204498, "era other than AD", "vql_RovINfDateConstruct", 37, "\"2000/1/1 BC\"")}},
      {"minute 60", make, {cls(), i(2000), i(1), i(1), i(5), i(60), i(0), i(0), i(1), i(0)}, 1204519, "untouched",
       {err(1204519, "minute outside 0 to 59", "vql_RovINfTimeConstruct", 38, "\"5:60:0.000000\"")}},
      {"NIL type", make, {cls(), i(2000), i(1), i(1), i(5), i(0), i(0), i(0), i(1), nil()}, 1204993, "untouched",
       {err(1204993, "required argument is NIL", make, kStampFile, "\"type\"")}},
  });
}

TEST_F(TimeStampMethods, AddsOnEitherSideWithTheDayCarry) {
  const char *add = "VQL_MTD_TIMESTAMP_I_ADD", *sub = "VQL_MTD_TIMESTAMP_I_SUBTRACT";
  // 23:00 plus 30 hours is 53 hours, which carries two days and leaves 05:00. A month after 31
  // January 2024 is cut back to 29 February. INT_MIN has no positive counterpart in 32 bits, so
  // subtracting it must end as a date out of range and not as a wrapped count. The NIL receiver
  // answers NIL although both other arguments are NIL too, so it is looked at first.
  runCalls({
      {"30 hours", add, {ts(2000, 1, 1, 23, 0, 0), i(30), i(6)}, 0, "2000-01-03 05:00:00.000000 F +0:00", {}},
      {"a month", add, {ts(2024, 1, 31, 23, 0, 0), i(1), i(3)}, 0, "2024-02-29 23:00:00.000000 F +0:00", {}},
      {"back a microsecond", sub, {ts(2000, 1, 1, 0, 0, 0), i(1), i(9)}, 0, "1999-12-31 23:59:59.999999 F +0:00", {}},
      {"the most negative count of days", sub, {ts(2000, 1, 1, 0, 0, 0), i(INT_MIN), i(5)}, 1204484, "untouched",
       {err(1204484, "date outside the years 1 to 9999", "timeStampAdd", 37, "\"unit\"")}},
      {"past the year 9999", add, {ts(9999, 12, 31, 23, 0, 0), i(1), i(6)}, 1204484, "untouched",
       {err(1204484, "date outside the years 1 to 9999", "timeStampAdd", 37, "\"\"")}},
      {"neither side's unit", add, {ts(2000, 1, 1, 0, 0, 0), i(1), i(10)}, 1204541, "untouched",
       {err(1204541, "unit not handled", "timeStampAdd", 38, "\"unit\"")}},
      {"NIL receiver", add, {nil(), nil(), nil()}, 0, "NIL", {}},
  });
}

TEST_F(TimeStampMethods, TruncatesCeilsAndRoundsByTimeAndDateUnits) {
  const char *trunc = "VQL_MTD_TIMESTAMP_I_TRUNC", *ceil = "VQL_MTD_TIMESTAMP_I_CEIL";
  const char *round = "VQL_MTD_TIMESTAMP_I_ROUND", *floor = "VQL_MTD_TIMESTAMP_I_FLOOR";
  // Set before the values are built, because the fixed value in the floor row takes its +2:00 from
  // here.
  standin::setZone(2, 0);
  // 2000-01-01 00:00 local, and 11:00 and 12:00 local, as Greenwich time.
  const ValueCell midnight = ts(1999, 12, 31, 22, 0, 0, 0, KYT_ZONE_RELATIVE);
  // These two lie on either side of the half day: local 11:00 rounds back to the midnight before,
  // local 12:00 on to the next one.
  const ValueCell eleven = ts(2000, 1, 1, 9, 0, 0, 0, KYT_ZONE_RELATIVE);
  const ValueCell noon = ts(2000, 1, 1, 10, 0, 0, 0, KYT_ZONE_RELATIVE);
  // Results are Greenwich time, so a local midnight shows as 22:00 of the previous day. The third
  // argument of TRUNC chooses the end of the period: 0 gives its start, INT_MAX its last
  // microsecond, and 1 is refused. Ceiling a value already on a boundary leaves it there instead
  // of moving it one unit on.
  runCalls({
      {"ceil by day at local midnight stays", ceil, {midnight, i(5)}, 0, "1999-12-31 22:00:00.000000 R +2:00", {}},
      {"ceil by day after it, the next midnight", ceil, {eleven, i(5)}, 0, "2000-01-01 22:00:00.000000 R +2:00", {}},
      {"ceil by hour on the hour stays", ceil, {eleven, i(6)}, 0, "2000-01-01 09:00:00.000000 R +2:00", {}},
      {"ceil by month", ceil, {eleven, i(3)}, 0, "2000-01-31 22:00:00.000000 R +2:00", {}},
      {"round by day at local 11", round, {eleven, i(5)}, 0, "1999-12-31 22:00:00.000000 R +2:00", {}},
      {"round by day at local 12", round, {noon, i(5)}, 0, "2000-01-01 22:00:00.000000 R +2:00", {}},
      {"round by year", round, {noon, i(1)}, 0, "1999-12-31 22:00:00.000000 R +2:00", {}},
      {"trunc to the month's end", trunc, {noon, i(3), i(INT_MAX)}, 0, "2000-01-31 21:59:59.999999 R +2:00", {}},
      {"floor by hour", floor, {ts(2000, 1, 1, 10, 59, 59, 999999), i(6)}, 0, "2000-01-01 10:00:00.000000 F +2:00", {}},
      {"trunc by unit 10", trunc, {noon, i(10), i(0)}, 1204541, "untouched",
       {unitAt(1204541, "unit not handled", "timeStampTrunc", kStampFile)}},
      {"round by unit 10", round, {noon, i(10)}, 1204541, "untouched",
       {unitAt(1204541, "unit not handled", "timeStampRound", kStampFile)}},
      {"trunc type 1", trunc, {noon, i(5), i(1)}, 1204502, "untouched",
       {err(1204502, "toEnd neither 0 nor the largest integer", "timeStampTrunc", 37)}},
  });
  // The sites of a unit that neither side knows.
  auto r = kyttest::call(trunc, {noon, i(10), i(0)});
  // The expected reports built by err carry no location, so the three places that refuse unit 10
  // are told apart here.
  EXPECT_EQ(r.reports.at(0).location, 10551413);
  r = kyttest::call(round, {noon, i(10)});
  EXPECT_EQ(r.reports.at(0).location, 10551535);
  r = kyttest::call("VQL_MTD_TIMESTAMP_I_PART", {noon, i(10)});
  EXPECT_EQ(r.reports.at(0).location, 10551288);
}

TEST_F(TimeStampMethods, AFixedValueKeepsItsOwnZone) {
  standin::setZone(2, 0);
  const ValueCell fixed = ts(2000, 1, 1, 10, 30, 0);  // local time of zone +2
  // The session zone moves after the value is built; if a method read the session zone instead of
  // the value's own, the rows below would show -5:00.
  standin::setZone(-5, 0);
  // 2000-01-01 was a Saturday, so the ceiling by week is Monday 3 January. Going relative takes
  // the value's own two hours off 10:30 and keeps +2:00. The row that goes to fixed builds its
  // value under -5, so Greenwich 23:30 becomes 18:30.
  runCalls({
      {"trunc by day", "VQL_MTD_TIMESTAMP_I_TRUNC", {fixed, i(5), i(0)}, 0, "2000-01-01 00:00:00.000000 F +2:00", {}},
      {"round by day", "VQL_MTD_TIMESTAMP_I_ROUND", {fixed, i(5)}, 0, "2000-01-01 00:00:00.000000 F +2:00", {}},
      {"ceil by week", "VQL_MTD_TIMESTAMP_I_CEIL", {fixed, i(4)}, 0, "2000-01-03 00:00:00.000000 F +2:00", {}},
      {"to relative", "VQL_MTD_TIMESTAMP_I_CONVERTTORELATIVE", {fixed}, 0, "2000-01-01 08:30:00.000000 R +2:00", {}},
      {"to fixed", "VQL_MTD_TIMESTAMP_I_CONVERTTOFIXED", {ts(2000, 1, 1, 23, 30, 0, 0, KYT_ZONE_RELATIVE)}, 0,
       "2000-01-01 18:30:00.000000 F -5:00", {}},
      {"to time", "VQL_MTD_TIMESTAMP_I_CONVERTTOTIME", {fixed}, 0, "10:30:00.000000 F +2:00", {}},
  });
}

TEST_F(TimeStampMethods, PartsAndDifferencesOnLocalDates) {
  const char *diff = "VQL_MTD_TIMESTAMP_I_DIFFERENCE";
  standin::setZone(9, 0);
  // Days count dates and not spans of 24 hours: 1 February 23:00 to 1 March 00:00 gives 29. A day
  // is 86,400,000,000 microseconds, far beyond 32 bits, hence the refusal. In the months row,
  // Greenwich 28 February 16:00 is local 29 February 01:00, a full month after 29 January.
  runCalls({
      {"hours across midnight", diff, {ts(2000, 1, 2, 1, 0, 0), ts(2000, 1, 1, 23, 0, 0), i(6)}, 0, "2", {}},
      {"a second in microseconds", diff, {ts(2000, 1, 2, 0, 0, 0), ts(2000, 1, 1, 23, 59, 59), i(9)}, 0, "1000000", {}},
      {"back across midnight", diff, {ts(2000, 1, 1, 23, 59, 59), ts(2000, 1, 2, 0, 0, 0, 1), i(9)}, 0, "-1000001", {}},
      {"a day of microseconds", diff, {ts(2000, 1, 2, 0, 0, 0), ts(2000, 1, 1, 0, 0, 0), i(9)}, 1204540, "untouched",
       {err(1204540, "microsecond difference outside 32 bits", diff, 38)}},
      {"days", diff, {ts(2000, 3, 1, 0, 0, 0), ts(2000, 2, 1, 23, 0, 0), i(5)}, 0, "29", {}},
      {"months of local dates", diff,
       {ts(2000, 2, 28, 16, 0, 0, 0, KYT_ZONE_RELATIVE), ts(2000, 1, 29, 0, 0, 0, 0, KYT_ZONE_RELATIVE), i(3)}, 0, "1", {}},
      {"minutes", diff, {ts(2000, 1, 1, 0, 0, 0), ts(2000, 1, 1, 0, 30, 0), i(7)}, 0, "-30", {}},
      {"no unit", diff, {ts(2000, 1, 1, 0, 0, 0), ts(2000, 1, 1, 0, 30, 0), i(12)}, 1204541, "untouched",
       {err(1204541, "unit not handled", diff, 37, "\"unit\"")}},
      {"the local day", "VQL_MTD_TIMESTAMP_I_PART", {ts(1999, 12, 31, 20, 0, 0, 0, KYT_ZONE_RELATIVE), i(5)}, 0, "1", {}},
      {"the local hour", "VQL_MTD_TIMESTAMP_I_PART", {ts(1999, 12, 31, 20, 0, 0, 0, KYT_ZONE_RELATIVE), i(6)}, 0, "5", {}},
      {"the ISO week", "VQL_MTD_TIMESTAMP_I_PART", {ts(2024, 2, 29, 20, 0, 0), i(4)}, 0, "9", {}},
      {"the zone hours", "VQL_MTD_TIMESTAMP_I_PART", {ts(2024, 2, 29, 20, 0, 0), i(13)}, 0, "9", {}},
      {"neither side's unit", "VQL_MTD_TIMESTAMP_I_PART", {ts(2024, 2, 29, 20, 0, 0), i(11)}, 1204541, "untouched",
       {err(1204541, "unit not handled", "VQL_MTD_TIMESTAMP_I_PART", kStampFile, "\"unit\"")}},
  });
}

TEST_F(TimeStampMethods, TheJulianDateAsANumber) {
  standin::setZone(2, 0);
  // The day number changes by halves because a Julian day begins at noon: midnight gives .5, 18:00
  // gives .25. Conversion to Integer takes the number of the local date: relative 23:00 under +2
  // is already 2 January, hence 2451546, while the fixed 23:00 stays on 1 January.
  runCalls({
      {"midnight", "VQL_MTD_TIMESTAMP_I_CONVERTTOREAL", {ts(2000, 1, 1, 0, 0, 0)}, 0, "2451544.5", {}},
      {"noon", "VQL_MTD_TIMESTAMP_I_CONVERTTOREAL", {ts(2000, 1, 1, 12, 0, 0)}, 0, "2451545", {}},
      {"local midnight", "VQL_MTD_TIMESTAMP_I_CONVERTTOREAL", {ts(1999, 12, 31, 22, 0, 0, 0, KYT_ZONE_RELATIVE)}, 0,
       "2451544.5", {}},
      {"as a Decimal", "VQL_MTD_TIMESTAMP_I_CONVERTTODECIMAL", {ts(2000, 1, 1, 18, 0, 0)}, 0,
       "2451545.25000000000 (18,11)", {}},
      {"the local date's number", "VQL_MTD_TIMESTAMP_I_CONVERTTOINTEGER",
       {ts(2000, 1, 1, 23, 0, 0, 0, KYT_ZONE_RELATIVE)}, 0, "2451546", {}},
      {"a fixed value's", "VQL_MTD_TIMESTAMP_I_CONVERTTOINTEGER", {ts(2000, 1, 1, 23, 0, 0)}, 0, "2451545", {}},
  });
}

TEST_F(TimeStampMethods, NowOnASetClock) {
  standin::setClock(1709214300, 250);  // 2024-02-29 13:45:00.000250 Greenwich time
  standin::setZone(9, 0);
  auto r = kyttest::call("VQL_MTD_TIMESTAMP_C_GETCURRENT", {cls()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(datetest::show(r.result), "2024-02-29 13:45:00.000250 R +9:00");
  // The argument cell is copied into the list before r is overwritten, so the earlier result can
  // be passed on. The text shows local time, 13:45 plus 9 hours, and drops the microseconds.
  r = kyttest::call("VQL_MTD_TIMESTAMP_I_CONVERTTOSTRING", {r.result});
  EXPECT_EQ(datetest::show(r.result), "\"2024/02/29 22:45:00\"");
}

TEST_F(TimeStampMethods, ResultsGoToTheCallersAreaWhenItHoldsThem) {
  // Larger than every capacity in the table, so the capacity told to the method decides, not the
  // real size of the buffer.
  alignas(8) char buffer[40];
  struct Case { const char *method; std::vector<ValueCell> args; int capacity; bool inArea; };
  // The pairs stand at the exact limit: a TimeStamp needs 36 bytes and a Time 28, and one byte
  // less sends the result elsewhere while the call still succeeds.
  const Case cases[] = {
      {"VQL_MTD_TIMESTAMP_I_ADD", {ts(2000, 1, 1, 0, 0, 0), i(1), i(6)}, 36, true},
      {"VQL_MTD_TIMESTAMP_I_ADD", {ts(2000, 1, 1, 0, 0, 0), i(1), i(6)}, 35, false},
      {"VQL_MTD_TIMESTAMP_I_CONVERTTODATE", {ts(2000, 1, 1, 0, 0, 0)}, 8, true},
      {"VQL_MTD_TIMESTAMP_I_CONVERTTOTIME", {ts(2000, 1, 1, 0, 0, 0)}, 28, true},
      {"VQL_MTD_TIMESTAMP_I_CONVERTTOTIME", {ts(2000, 1, 1, 0, 0, 0)}, 27, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " capacity " + std::to_string(c.capacity));
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = kyttest::call(c.method, c.args, {.area = &area});
    EXPECT_EQ(r.status, 0);
    // The result must begin at the very start of the area, not just somewhere inside it.
    EXPECT_EQ(r.result.payload.p == buffer, c.inArea);
  }
}

}  // namespace
