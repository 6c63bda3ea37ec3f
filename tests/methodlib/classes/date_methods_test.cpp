// The Date entry points through the checked call: construction, the clock's date, arithmetic,
// differences, parts, truncation and rounding, the conversions, the printers of one date, and
// where the results go.
#include <climits>

#include "dates_support.h"

namespace {

using datetest::Call;
using datetest::err;
using datetest::runCalls;

// Passed to err with every Date report expected below, so that the sites in the reports agree with
// the file they come from.
constexpr int kDateFile = 37;

class DateMethods : public kyttest::StandIn {
 protected:
  ValueCell d(int y, int m, int day) { return values().date(y, m, day); }
  ValueCell i(int v) { return values().integer(v); }
  ValueCell nil() { return values().nil(); }
  ValueCell cls() { return values().classObject(KYT_DATE); }
  // The expected report for a refused unit. Its insert is the argument's name, the word "unit",
  // and not the number that was passed.
  static std::string unit(int code, const char *text, const char *name) {
    return err(code, text, name, kDateFile, "\"unit\"");
  }
  // The expected report for a NIL argument, whose insert is the argument's name as the method
  // spells it.
  static std::string nilArg(const char *name, const char *arg) {
    return err(1204993, "required argument is NIL", name, kDateFile, std::string("\"") + arg + "\"");
  }
};

// Units are numbers: 1 year, 2 quarter, 3 month, 4 week, 5 day. From 6 on they are refused for a
// Date with 1204541.
TEST_F(DateMethods, BuildsMovesAndMeasuresDates) {
  // A month step keeps the day where it can and otherwise takes the month's last day: January 31
  // plus one month is February 29, and March 31 less one month is the same day. Subtracting the
  // smallest integer is the edge case of the second method, since its negation does not fit in 32
  // bits. It must end as a date out of range, not wrap round to a valid date.
  const char *add = "VQL_MTD_DATE_I_ADD", *sub = "VQL_MTD_DATE_I_SUBTRACT";
  // The difference is the receiver less the argument: January 31 against February 29 gives -29
  // days. In months February 29 is a whole month after January 31, which agrees with how the
  // addition cuts the day.
  const char *diff = "VQL_MTD_DATE_I_DIFFERENCE", *part = "VQL_MTD_DATE_I_PART";
  // The constructor's range errors carry the name of the shared date constructor, but a NIL
  // argument is found earlier and carries the method's own name.
  const char *make = "VQL_MTD_DATE_C_CONSTRUCT";
  // A NIL receiver gives NIL before the arguments are looked at, so even a row whose arguments are
  // all NIL reports nothing.
  runCalls({
      {"a leap day", make, {cls(), i(2024), i(2), i(29), i(1)}, 0, "2024-02-29", {}},
      {"era 0", make, {cls(), i(2000), i(1), i(1), i(0)}, 1204498, "untouched",
       {err(1204498, "era other than AD", "vql_RovINfDateConstruct", kDateFile, "\"2000/1/1 BC\"")}},
      {"no such day", make, {cls(), i(2001), i(2), i(29), i(1)}, 1204482, "untouched",
       {err(1204482, "no such day in the month", "vql_RovINfDateConstruct", kDateFile, "\"2001/2/29\"")}},
      {"NIL day", make, {cls(), i(2001), i(2), nil(), i(1)}, 1204993, "untouched", {nilArg(make, "day")}},
      {"a month on, cut to its last day", add, {d(2024, 1, 31), i(1), i(3)}, 0, "2024-02-29", {}},
      {"a week back", add, {d(2024, 3, 4), i(-1), i(4)}, 0, "2024-02-26", {}},
      {"past the year 9999", add, {d(9999, 12, 31), i(1), i(5)}, 1204484, "untouched",
       {unit(1204484, "date outside the years 1 to 9999", add)}},
      {"a time unit", add, {d(2024, 1, 31), i(1), i(6)}, 1204541, "untouched",
       {unit(1204541, "unit not handled", add)}},
      {"NIL quantity", add, {d(2024, 1, 31), nil(), i(3)}, 1204993, "untouched", {nilArg(add, "quantity")}},
      {"NIL unit", add, {d(2024, 1, 31), i(1), nil()}, 1204993, "untouched", {nilArg(add, "unit")}},
      {"NIL receiver", add, {nil(), nil(), nil()}, 0, "NIL", {}},
      {"a month back", sub, {d(2024, 3, 31), i(1), i(3)}, 0, "2024-02-29", {}},
      {"the most negative count", sub, {d(2024, 3, 31), i(INT_MIN), i(5)}, 1204484, "untouched",
       {unit(1204484, "date outside the years 1 to 9999", sub)}},
      {"whole months", diff, {d(2024, 2, 29), d(2024, 1, 31), i(3)}, 0, "1", {}},
      {"days back", diff, {d(2024, 1, 31), d(2024, 2, 29), i(5)}, 0, "-29", {}},
      {"NIL subtractor", diff, {d(2024, 1, 31), nil(), i(5)}, 1204993, "untouched", {nilArg(diff, "subtractor")}},
      {"the ISO week", part, {d(2024, 2, 29), i(4)}, 0, "9", {}},
      {"the quarter", part, {d(2024, 8, 16), i(2)}, 0, "3", {}},
      {"no date unit", part, {d(2024, 8, 16), i(9)}, 1204541, "untouched", {unit(1204541, "unit not handled", part)}},
  });
}

TEST_F(DateMethods, TruncatesCeilsAndRounds) {
  // The type chooses the end of the period: 0 is its first day and the largest integer its last,
  // so February 29 in quarters gives March 31. A value between them, such as 1, is an error. Floor
  // always takes the first day, and weeks begin on Monday.
  const char *trunc = "VQL_MTD_DATE_I_TRUNC", *floor = "VQL_MTD_DATE_I_FLOOR";
  // Ceil leaves a day that already begins a period and moves any other to the next beginning.
  // Round goes up from the middle: July 1 for years, the 16th for months and Thursday for weeks.
  // In the last year there is no next beginning, so ceil fails with a range error.
  const char *ceil = "VQL_MTD_DATE_I_CEIL", *round = "VQL_MTD_DATE_I_ROUND";
  runCalls({
      {"the quarter's end", trunc, {d(2024, 2, 29), i(2), i(INT_MAX)}, 0, "2024-03-31", {}},
      {"the month's start", trunc, {d(2024, 2, 29), i(3), i(0)}, 0, "2024-02-01", {}},
      {"a type neither start nor end", trunc, {d(2024, 2, 29), i(3), i(1)}, 1204502, "untouched",
       {err(1204502, "toEnd neither 0 nor the largest integer", trunc, kDateFile)}},
      {"NIL type", trunc, {d(2024, 2, 29), i(3), nil()}, 1204993, "untouched", {nilArg(trunc, "type")}},
      {"the week's Monday", floor, {d(2024, 2, 29), i(4)}, 0, "2024-02-26", {}},
      {"a month's first day stays", ceil, {d(2024, 3, 1), i(3)}, 0, "2024-03-01", {}},
      {"any other day goes to the next first", ceil, {d(2024, 2, 29), i(3)}, 0, "2024-03-01", {}},
      {"a Monday stays", ceil, {d(2024, 2, 26), i(4)}, 0, "2024-02-26", {}},
      {"a Tuesday goes to the next Monday", ceil, {d(2024, 2, 27), i(4)}, 0, "2024-03-04", {}},
      {"a day is its own period", ceil, {d(2024, 2, 27), i(5)}, 0, "2024-02-27", {}},
      {"no next year", ceil, {d(9999, 12, 31), i(1)}, 1204484, "untouched",
       {unit(1204484, "date outside the years 1 to 9999", ceil)}},
      {"July 1 rounds up", round, {d(2024, 7, 1), i(1)}, 0, "2025-01-01", {}},
      {"June 30 rounds down", round, {d(2024, 6, 30), i(1)}, 0, "2024-01-01", {}},
      {"the 16th rounds up", round, {d(2024, 2, 16), i(3)}, 0, "2024-03-01", {}},
      {"Thursday rounds up", round, {d(2024, 2, 29), i(4)}, 0, "2024-03-04", {}},
      {"no date unit", round, {d(2024, 2, 29), i(7)}, 1204541, "untouched", {unit(1204541, "unit not handled", round)}},
  });
}

TEST_F(DateMethods, TheJulianDayNumberAsANumber) {
  // The number counts days without a gap, so January 1 of year 1 is 1721426 and of 2000 is
  // 2451545. The decimal form has eight digits with one after the point, just enough for 5373484.0
  // on the last supported day. February 29, 2023 can be put into a value, so the conversion has to
  // test the date itself.
  runCalls({
      {"2000-01-01", "VQL_MTD_DATE_I_CONVERTTOINTEGER", {d(2000, 1, 1)}, 0, "2451545", {}},
      {"the first day", "VQL_MTD_DATE_I_CONVERTTOINTEGER", {d(1, 1, 1)}, 0, "1721426", {}},
      {"as a Real", "VQL_MTD_DATE_I_CONVERTTOREAL", {d(2000, 1, 1)}, 0, "2451545", {}},
      {"as a Decimal", "VQL_MTD_DATE_I_CONVERTTODECIMAL", {d(9999, 12, 31)}, 0, "5373484.0 (8,1)", {}},
      {"NIL", "VQL_MTD_DATE_I_CONVERTTODECIMAL", {nil()}, 0, "NIL", {}},
      {"no such date", "VQL_MTD_DATE_I_CONVERTTOINTEGER", {d(2023, 2, 29)}, 1204482, "untouched",
       {err(1204482, "no such day in the month", "VQL_MTD_DATE_I_CONVERTTOINTEGER", kDateFile, "\"\"")}},
  });
}

TEST_F(DateMethods, MidnightAsATimeStampInTheSessionZone) {
  struct Case { int zh; const char *stored; };
  // The stamp is stored in Greenwich time, so midnight at +9 is 15:00 on the day before, and at -5
  // it is 05:00 on the same day.
  const Case cases[] = {{9, "1999-12-31 15:00:00.000000 R +9:00"},
                        {2, "1999-12-31 22:00:00.000000 R +2:00"},
                        {-5, "2000-01-01 05:00:00.000000 R -5:00"},
                        {0, "2000-01-01 00:00:00.000000 R +0:00"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zh);
    standin::setZone(c.zh, 0);
    auto r = kyttest::call("VQL_MTD_DATE_I_CONVERTTOTIMESTAMP", {d(2000, 1, 1)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(datetest::show(r.result), c.stored);
    EXPECT_EQ(static_cast<const TimeStampValue *>(r.result.payload.p)->precision, 6);
    // Turning the stamp back into text adds the zone again, so every row must show midnight of the
    // original date.
    auto text = kyttest::call("VQL_MTD_TIMESTAMP_I_CONVERTTOSTRING", {r.result});
    EXPECT_EQ(datetest::show(text.result), "\"2000/01/01 00:00:00\"");
  }
}

TEST_F(DateMethods, TodayOnASetClock) {
  standin::setClock(1709249400, 0);  // 2024-02-29 23:30:00 Greenwich time
  standin::locale().calendar = 'J';
  struct Case { int zh, zm; const char *today; };
  // The zone decides the day: half an hour east the clock stands at exactly 00:00 on March 1,
  // while nine hours west it is 14:30 on February 29.
  for (const Case &c : {Case{0, 0, "2024-02-29"}, Case{0, 30, "2024-03-01"}, Case{-9, 0, "2024-02-29"}}) {
    standin::setZone(c.zh, c.zm);
    auto r = kyttest::call("VQL_MTD_DATE_C_GETCURRENT", {cls()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(datetest::show(r.result), c.today);
    const auto *body = static_cast<const DateValue *>(r.result.payload.p);
    // The calendar letter comes from the session locale, as it does for a constructed date.
    EXPECT_EQ(body->calendar, 'J');
    EXPECT_EQ(body->era, 1);
  }
}

TEST_F(DateMethods, TextAndPrintByTheSessionFormat) {
  auto r = kyttest::call("VQL_MTD_DATE_I_CONVERTTOSTRING", {d(2024, 2, 9)});
  EXPECT_EQ(datetest::show(r.result), "\"2024/02/09\"");
  r = kyttest::call("VQL_MTD_DATE_I_PRINT", {d(2024, 2, 9)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "2024/02/09\n");
  // Printing a NIL date writes "NIL" and ends the line, while the conversion of NIL further down
  // gives NIL and no text.
  r = kyttest::call("VQL_MTD_DATE_I_PRINT", {nil()});
  EXPECT_EQ(r.output, "NIL\n");
  r = kyttest::call("VQL_MTD_DATE_I_CONVERTTOSTRING", {nil()});
  EXPECT_EQ(datetest::show(r.result), "NIL");

  // With YY only the last two digits of the year are written, so 1999 appears as 99.
  standin::setFormats("DD.MM.YY", "GG:II:SS");
  r = kyttest::call("VQL_MTD_DATE_I_CONVERTTOSTRING", {d(1999, 12, 31)});
  EXPECT_EQ(datetest::show(r.result), "\"31.12.99\"");

  // Five Y's make no valid year field. The error comes back as the status and is reported with the
  // format as its insert.
  standin::setFormats("DD.MM.YYYYY", "GG:II:SS");
  r = kyttest::call("VQL_MTD_DATE_I_PRINT", {d(1999, 12, 31)});
  EXPECT_EQ(r.status, 1204486);
  EXPECT_EQ(r.output, "\n") << "the line still ends";
  EXPECT_EQ(classtest::reported(r), (std::vector<std::string>{
      err(1204486, "format malformed: misplaced separator or literal, or unknown field",
          "vql_RovINfPrintDate", kDateFile, "\"DD.MM.YYYYY\"")}));
}

TEST_F(DateMethods, ResultsGoToTheCallersAreaWhenItHoldsThem) {
  alignas(8) char buffer[16];
  // The field inArea says whether the result must point into the buffer, which is how the test
  // tells a used area from a fresh allocation.
  struct Case { const char *method; std::vector<ValueCell> args; int capacity; bool inArea; const char *result; };
  // A date body needs 8 bytes, so 7 are refused as a whole and the date is stored elsewhere,
  // uncut. A Real also needs 8, and a time stamp's 36 never fit in 16. The Integer row expects no
  // pointer to the area although four bytes would hold the number. The String needs 11 with its
  // terminator.
  const Case cases[] = {
      {"VQL_MTD_DATE_I_ADD", {d(2024, 1, 31), i(1), i(5)}, 8, true, "2024-02-01"},
      {"VQL_MTD_DATE_I_ADD", {d(2024, 1, 31), i(1), i(5)}, 7, false, "2024-02-01"},
      {"VQL_MTD_DATE_I_CONVERTTOREAL", {d(2000, 1, 1)}, 8, true, "2451545"},
      {"VQL_MTD_DATE_I_CONVERTTOREAL", {d(2000, 1, 1)}, 4, false, "2451545"},
      {"VQL_MTD_DATE_I_CONVERTTOTIMESTAMP", {d(2000, 1, 1)}, 16, false, "2000-01-01 00:00:00.000000 R +0:00"},
      {"VQL_MTD_DATE_I_CONVERTTOINTEGER", {d(2000, 1, 1)}, 4, false, "2451545"},
      {"VQL_MTD_DATE_I_CONVERTTOSTRING", {d(2000, 1, 1)}, 16, true, "\"2000/01/01\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " capacity " + std::to_string(c.capacity));
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = kyttest::call(c.method, c.args, {.area = &area});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(datetest::show(r.result), c.result);
    EXPECT_EQ(r.result.payload.p == buffer, c.inArea);
  }
  // A text longer than the area is cut to it, as every String result.
  ResultArea small{0, 0, 5, buffer};
  // Five bytes hold the four characters "2000" and the terminator. Unlike a date body, a text is
  // shortened to use the area, and the warning tells the caller.
  auto r = kyttest::call("VQL_MTD_DATE_I_CONVERTTOSTRING", {d(2000, 1, 1)}, {.area = &small});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(datetest::show(r.result), "\"2000\"");
  EXPECT_EQ(classtest::reported(r), (std::vector<std::string>{
      "W 1205169 String result cut to the area's capacity [vql_RovINfPrintToStringDate] @47"}));
}

TEST_F(DateMethods, TheValueLibrarysCodesAreRoutedWithTheirInsertsAndSites) {
  struct Case {
    const char *method;
    std::vector<ValueCell> args;
    // Names the library function to fail, which of its calls fails and the code it answers. In the
    // row for adding to a time stamp the 2 lets the first vql_DateAdd through and fails the
    // second.
    kythost::InjectedFault fault;
    const char *report;  // without the runtime's text
  };
  const ValueCell leap = d(2024, 2, 29);
  const ValueCell stamp = values().timestamp(2024, 2, 29, 23, 0, 0, 0);
  // A library code keeps its number but gets the inserts and site that the method's router has for
  // it. A locale failure is the exception: 1183745 comes out as 1204497. The name in the report is
  // that of the routine which met the failure, so the conversion to a time stamp reports the time
  // constructor.
  const Case cases[] = {
      {"VQL_MTD_DATE_I_ADD", {leap, i(1), i(5)}, {"vql_DateAdd", 1, 1204495}, "E 1204495 [VQL_MTD_DATE_I_ADD] @10373920"},
      {"VQL_MTD_DATE_I_PART", {leap, i(1)}, {"vql_DatePart", 1, 1204484},
       "E 1204484 [VQL_MTD_DATE_I_PART] @10373951 {\"unit\"}"},
      {"VQL_MTD_DATE_I_PART", {leap, i(1)}, {"vql_RvbGetLocale", 1, 1183745}, "E 1204497 [VQL_MTD_DATE_I_PART] @10373920"},
      {"VQL_MTD_DATE_I_TRUNC", {leap, i(1), i(0)}, {"vql_DateTruncate", 1, 1204502},
       "E 1204502 [VQL_MTD_DATE_I_TRUNC] @10373920"},
      {"VQL_MTD_DATE_I_ROUND", {leap, i(1)}, {"vql_DateRound", 1, 1204484},
       "E 1204484 [VQL_MTD_DATE_I_ROUND] @10373951 {\"unit\"}"},
      {"VQL_MTD_DATE_I_CEIL", {leap, i(3)}, {"vql_DateAdd", 1, 1204484},
       "E 1204484 [VQL_MTD_DATE_I_CEIL] @10373951 {\"unit\"}"},
      {"VQL_MTD_DATE_I_DIFFERENCE", {leap, leap, i(5)}, {"vql_DateDifference", 1, 1204488},
       "E 1204488 [VQL_MTD_DATE_I_DIFFERENCE] @10373956 {\"unit\", \"\"}"},
      {"VQL_MTD_DATE_I_CONVERTTOREAL", {leap}, {"vql_DateToJulianDayNo", 1, 1204433},
       "E 1204433 [VQL_MTD_DATE_I_CONVERTTOREAL] @10373962"},
      {"VQL_MTD_DATE_I_CONVERTTOSTRING", {leap}, {"vql_DateToString", 1, 1204477},
       "E 1204477 [vql_RovINfPrintToStringDate] @10373924 {\"YYYY/MM/DD\", 11}"},
      {"VQL_MTD_DATE_C_GETCURRENT", {cls()}, {"vql_DateGetCurrentDate", 1, 1204475},
       "E 1204475 [VQL_MTD_DATE_C_GETCURRENT] @10373920"},
      {"VQL_MTD_DATE_I_CONVERTTOTIMESTAMP", {leap}, {"vql_RvbGetLocale", 1, 1183745},
       "E 1204497 [vql_RovINfTimeConstruct] @10384162"},
      {"VQL_MTD_TIMESTAMP_I_CONVERTTODATE", {stamp}, {"vql_DateAdd", 1, 1204484},
       "E 1204484 [timeStampDateToLocal] @10373951 {\"\"}"},
      {"VQL_MTD_TIMESTAMP_I_ADD", {stamp, i(1), i(6)}, {"vql_DateAdd", 2, 1204484},
       "E 1204484 [timeStampAdd] @10373951 {\"\"}"},
      {"VQL_MTD_TIMESTAMP_I_CONVERTTOSTRING", {stamp}, {"vql_DateToString", 1, 1204486},
       "E 1204486 [vql_RovINfPrintTimeStamp] @10373951 {\"YYYY/MM/DD\"}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + c.fault.function + " failing");
    auto r = kyttest::call(c.method, c.args, {.faults = {c.fault}});
    // Checked with an assertion that stops the test, because the next line reads the first report.
    ASSERT_EQ(r.reports.size(), 1u);
    const standin::Report &rep = r.reports[0];
    // The caller's status and the report must carry the same code.
    EXPECT_EQ(r.status, rep.code);
    // The line is put together again without the message text, so the table depends on code, name,
    // site and inserts alone.
    std::string line = "E " + std::to_string(rep.code) + " [" + rep.name + "] @" + std::to_string(rep.location);
    if (!rep.inserts.empty()) {
      line += " {";
      // Numbers are written bare and texts in quotes, which makes a number passed as text visible,
      // as in {"YYYY/MM/DD", 11}.
      for (size_t n = 0; n < rep.inserts.size(); ++n)
        line += (n ? ", " : "") + (rep.inserts[n].tag == KYT_INSERT_INT ? std::to_string(rep.inserts[n].number)
                                                                       : "\"" + rep.inserts[n].text + "\"");
      line += "}";
    }
    EXPECT_EQ(line, c.report);
    // A method that fails in the library must not have stored a partial result.
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// Every method of the three classes that takes arguments refuses each NIL one by its name,
// testing them in order; the class methods do not test their receiver.
TEST_F(DateMethods, EveryArgumentIsTestedForNilInOrder) {
  // The names follow the arguments after the receiver, so names[n] belongs to args[n + 1]. The
  // time stamp constructor has ten arguments and nine names.
  struct Case { const char *method; std::vector<ValueCell> args; std::vector<const char *> names; };
  const ValueCell date = d(2024, 2, 29), time = values().time(1, 2, 3, 4);
  const ValueCell stamp = values().timestamp(2024, 2, 29, 1, 2, 3, 4);
  const Case cases[] = {
      {"VQL_MTD_DATE_C_CONSTRUCT", {cls(), i(2024), i(2), i(29), i(1)}, {"year", "month", "day", "era"}},
      {"VQL_MTD_DATE_I_ADD", {date, i(1), i(5)}, {"quantity", "unit"}},
      {"VQL_MTD_DATE_I_SUBTRACT", {date, i(1), i(5)}, {"quantity", "unit"}},
      {"VQL_MTD_DATE_I_DIFFERENCE", {date, date, i(5)}, {"subtractor", "unit"}},
      {"VQL_MTD_DATE_I_PART", {date, i(5)}, {"unit"}},
      {"VQL_MTD_DATE_I_TRUNC", {date, i(5), i(0)}, {"unit", "type"}},
      {"VQL_MTD_DATE_I_FLOOR", {date, i(5)}, {"unit"}},
      {"VQL_MTD_DATE_I_CEIL", {date, i(5)}, {"unit"}},
      {"VQL_MTD_DATE_I_ROUND", {date, i(5)}, {"unit"}},
      {"VQL_MTD_DATE_I_PRINTTOFILE", {date, nil()}, {"file"}},
      {"VQL_MTD_DATE_IB_PRINTTOFILE", {values().empty(), nil()}, {"file"}},
      {"VQL_MTD_TIME_C_CONSTRUCT", {values().classObject(KYT_TIME), i(1), i(2), i(3), i(4), i(1)},
       {"hour", "minute", "second", "microsecond", "type"}},
      {"VQL_MTD_TIME_I_ADD", {time, i(1), i(6)}, {"quantity", "unit"}},
      {"VQL_MTD_TIME_I_SUBTRACT", {time, i(1), i(6)}, {"quantity", "unit"}},
      {"VQL_MTD_TIME_I_DIFFERENCE", {time, time, i(6)}, {"subtractor", "unit"}},
      {"VQL_MTD_TIME_I_PART", {time, i(6)}, {"unit"}},
      {"VQL_MTD_TIME_I_TRUNC", {time, i(6), i(0)}, {"unit", "type"}},
      {"VQL_MTD_TIME_I_FLOOR", {time, i(6)}, {"unit"}},
      {"VQL_MTD_TIME_I_CEIL", {time, i(6)}, {"unit"}},
      {"VQL_MTD_TIME_I_ROUND", {time, i(6)}, {"unit"}},
      {"VQL_MTD_TIME_I_PRINTTOFILE", {time, nil()}, {"file"}},
      {"VQL_MTD_TIMESTAMP_C_CONSTRUCT",
       {values().classObject(KYT_TIMESTAMP), i(2024), i(2), i(29), i(1), i(2), i(3), i(4), i(1), i(1)},
       {"year", "month", "day", "hour", "minute", "second", "microsecond", "era", "type"}},
      {"VQL_MTD_TIMESTAMP_I_ADD", {stamp, i(1), i(6)}, {"quantity", "unit"}},
      {"VQL_MTD_TIMESTAMP_I_SUBTRACT", {stamp, i(1), i(6)}, {"quantity", "unit"}},
      {"VQL_MTD_TIMESTAMP_I_DIFFERENCE", {stamp, stamp, i(6)}, {"subtractor", "unit"}},
      {"VQL_MTD_TIMESTAMP_I_PART", {stamp, i(6)}, {"unit"}},
      {"VQL_MTD_TIMESTAMP_I_TRUNC", {stamp, i(6), i(0)}, {"unit", "type"}},
      {"VQL_MTD_TIMESTAMP_I_FLOOR", {stamp, i(6)}, {"unit"}},
      {"VQL_MTD_TIMESTAMP_I_CEIL", {stamp, i(6)}, {"unit"}},
      {"VQL_MTD_TIMESTAMP_I_ROUND", {stamp, i(6)}, {"unit"}},
      {"VQL_MTD_TIMESTAMP_IL_PRINTTOFILE", {values().empty(), nil()}, {"file"}},
  };
  for (const Case &c : cases) {
    for (size_t n = 0; n < c.names.size(); ++n) {
      SCOPED_TRACE(std::string(c.method) + " " + c.names[n]);
      std::vector<ValueCell> args = c.args;
      // All later arguments are made NIL as well, so the test fails if a method looks at them out
      // of order. For TRUNC the first round has both arguments NIL and must name "unit", and the
      // second has only the last one NIL and must name "type".
      for (size_t k = n + 1; k < args.size(); ++k) args[k] = nil();  // the first NIL names itself
      args[n + 1] = nil();
      auto r = kyttest::call(c.method, args);
      EXPECT_EQ(r.status, 1204993);
      EXPECT_EQ(datetest::brief(r).at(0).substr(0, 10), "E 1204993 ");
      // One report only: the method stops at the first NIL argument instead of listing the others
      // too.
      ASSERT_EQ(r.reports.size(), 1u);
      EXPECT_EQ(r.reports[0].inserts.at(0).text, c.names[n]);
      // The report carries the entry point's own name, also for the methods that print to a file.
      EXPECT_EQ(r.reports[0].name, c.method);
    }
  }
}

TEST_F(DateMethods, TheTraceRoutinesWriteToStandardError) {
  using DumpTime = void(void *, const TimeValue *);
  using DumpStamp = void(void *, const TimeStampValue *);
  // The first number is the precision, shown in brackets, and the zone is left at zero to show the
  // plain "0:0".
  const TimeValue t{6, classtest::at(9, 5, 7, 250, KYT_ZONE_RELATIVE)};
  TimeStampValue s{3, {'G', 1, 2024, 2, 29, 0}, classtest::at(23, 59, 0, 12, KYT_ZONE_FIXED)};
  // Hours and minutes of a western zone are both negative, and each is printed with its own sign,
  // as "-5:-30".
  s.time.zoneHours = -5;
  s.time.zoneMinutes = -30;
  // Capturing has to begin before the two calls, and fetching the text below ends it.
  testing::internal::CaptureStderr();
  classtest::shared<DumpTime>("vql_RovINfDumpTime")(nullptr, &t);
  classtest::shared<DumpStamp>("vql_RovINfDumpTimeStamp")(nullptr, &s);
  // Hours, minutes and seconds are written without leading zeros, but microseconds are filled to
  // six digits, so 250 appears as 000250. The precision does not shorten them: the stamp with
  // precision 3 still shows all six.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Time[ 6 ] 9:5:7.000250 RELATIVE 0:0\n"
            "Date 29/2/2024 ERA_AD reserved 0 Time[ 3 ] 23:59:0.000012 FIXED -5:-30\n");
}

}  // namespace
