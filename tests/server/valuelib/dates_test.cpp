// The stand-in's date library: the Julian day numbers of the proleptic Gregorian calendar,
// arithmetic and differences by unit, parts, truncation and rounding, the clock's date and the
// date format in both directions. Expected day numbers are Python's date.toordinal() + 1721425.
#include <server/valuelib.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <functional>
#include <string>

#include "checked.h"

namespace {

using kyttest::StandIn;

// Builds a date of era 1 in calendar G without checking it, so that tests can also make one that
// does not exist, such as 2023-02-29.
DateValue date(int y, int m, int d) {
  return DateValue{'G', 1, static_cast<int16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d), 0};
}

// Dates are compared as text so that a failure can be read. Era and calendar are not in it, so
// tests that care about them check them apart.
std::string text(const DateValue &d) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

// The day number by the Fliegel and Van Flandern formula, apart from the library's own.
long fliegel(long y, long m, long d) {
  // Division cuts toward zero, so a is -1 for January and February and 0 from March on. That moves
  // the first two months to the end of the year before, and a leap day falls last.
  const long a = (m - 14) / 12;
  // For 2000-01-01, a is -1 and the terms are 2483334 + 336 - 51 + 1 - 32075 = 2451545. The
  // divisions have to stay whole-number divisions in this order, as each one drops its remainder.
  return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
         (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
}

class Calendar : public StandIn {};

TEST_F(Calendar, JulianDayNumbersWeeksAndDaysAdded) {
  struct Case { DateValue d; double jdn; int isoWeek; };
  // From 1582-10-04 to 1582-10-15 the numbers rise by 11, so no days are left out at the
  // historical change of calendar. February 1900 has no 29th, while February 2000 has one. A week
  // can belong to a neighbouring year: 2000-01-01 is in week 52 of 1999, and 2024-12-31 in week 1
  // of 2025.
  const Case cases[] = {
      {date(1, 1, 1), 1721426, 1},       {date(1582, 10, 4), 2299150, 40},
      {date(1582, 10, 15), 2299161, 41}, {date(1900, 2, 28), 2415079, 9},
      {date(1900, 3, 1), 2415080, 9},    {date(1970, 1, 1), 2440588, 1},
      {date(2000, 1, 1), 2451545, 52},   {date(2000, 2, 29), 2451604, 9},
      {date(2024, 2, 29), 2460370, 9},   {date(2024, 12, 31), 2460676, 1},
      {date(9999, 12, 31), 5373484, 52},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(text(c.d));
    double jdn = 0;
    EXPECT_EQ(vql_DateToJulianDayNo(&c.d, &jdn), 0);
    EXPECT_EQ(jdn, c.jdn);
    DateValue back{};
    // The number just computed is turned back, so the two directions are also tested against each
    // other.
    EXPECT_EQ(vql_JulianDayNoToDate(&back, jdn), 0);
    EXPECT_EQ(text(back), text(c.d));
    EXPECT_EQ(back.era, 1);
    EXPECT_EQ(back.calendar, 'G');
    int week = 0;
    EXPECT_EQ(vql_DatePart(&c.d, VALUELIB_WEEK, &standin::locale(), &week), 0);
    EXPECT_EQ(week, c.isoWeek);
  }
  struct Added { DateValue d; int days; const char *expected; };
  // The largest step is the whole range: 5373484 - 1721426 = 3652058 days, taken both ways.
  const Added added[] = {
      {date(2024, 2, 28), 1, "2024-02-29"},       {date(2024, 2, 29), 1, "2024-03-01"},
      {date(1999, 12, 31), 1, "2000-01-01"},      {date(2000, 3, 1), -1, "2000-02-29"},
      {date(1, 1, 1), 3652058, "9999-12-31"},     {date(9999, 12, 31), -3652058, "0001-01-01"},
      {date(1582, 10, 4), 1, "1582-10-05"},
  };
  for (const Added &a : added) {
    SCOPED_TRACE(text(a.d) + " + " + std::to_string(a.days));
    // The addition changes the date in place, so it works on a copy of the table's entry.
    DateValue d = a.d;
    EXPECT_EQ(vql_DateAdd(standin::context(), &d, a.days, VALUELIB_DAY), 0);
    EXPECT_EQ(text(d), a.expected);
  }
}

TEST_F(Calendar, RandomDatesAgreeWithAnotherDayCount) {
  // The fixed seed gives the same dates on each run, so a failure can be repeated.
  std::mt19937 random(20240229);
  std::uniform_int_distribution<int> years(1, 9999), months(1, 12), days(1, 31);
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int i = 0; i < 20000; ++i) {
    const int y = years(random), m = months(random);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = m == 2 && leap ? 29 : monthDays[m - 1];
    // The remainder brings a day from 1 to 31 into the month: in a February of 28 days, 29 gives 1
    // + 29 % 28 = 2, and 28 gives 1. The result lies between 1 and last, so no date has to be
    // thrown away.
    const int d = 1 + days(random) % last;
    SCOPED_TRACE(text(date(y, m, d)));
    const DateValue v = date(y, m, d);
    double jdn = 0;
    ASSERT_EQ(vql_DateToJulianDayNo(&v, &jdn), 0);
    // The assertion ends the test at the first mismatch instead of listing up to 20000 of them.
    ASSERT_EQ(jdn, fliegel(y, m, d));
    DateValue back{};
    // A number belongs to the nearest whole day, so adding 0.49 must not reach the next one.
    ASSERT_EQ(vql_JulianDayNoToDate(&back, jdn + 0.49), 0);
    ASSERT_EQ(text(back), text(v));
  }
}

TEST_F(Calendar, DayNumbersOutsideTheYearsOneTo9999AreRefused) {
  struct Case { double v; int status; const char *expected; };
  // Halves go up: 1721425.5 becomes 1721426, the first day, while 1721425.49 falls before it. At
  // the other end 5373484.5 would be in the year 10000. NaN has a row because comparisons with it
  // are false, so a check that asks just for too small or too large would let it pass.
  const Case cases[] = {
      {1721425.5, 0, "0001-01-01"},        {1721425.49, 1204484, "-"},
      {5373484.49, 0, "9999-12-31"},       {5373484.5, 1204484, "-"},
      {2451544.5, 0, "2000-01-01"},        {2451545.4999, 0, "2000-01-01"},
      {2451545.5, 0, "2000-01-02"},        {NAN, 1204484, "-"},
      {INFINITY, 1204484, "-"},            {-INFINITY, 1204484, "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v);
    // A valid date that is not expected in the table shows whether a refused number left the
    // target alone.
    DateValue d = date(1234, 5, 6);
    EXPECT_EQ(vql_JulianDayNoToDate(&d, c.v), c.status);
    EXPECT_EQ(text(d), c.status ? "1234-05-06" : c.expected);
  }
}

TEST_F(Calendar, ValidityGivesTheFirstWrongField) {
  struct Case { int y, m, d, era, status; };
  // Fields are judged in the order year, month, day, era, and the first wrong one gives the
  // status. In the last row all four are wrong and the answer is the year's 1204480.
  const Case cases[] = {
      {2024, 2, 29, 1, 0},       {2023, 2, 29, 1, 1204482}, {1900, 2, 29, 1, 1204482},
      {2000, 2, 29, 1, 0},       {0, 1, 1, 1, 1204480},     {10000, 1, 1, 1, 1204480},
      {2000, 13, 1, 1, 1204481}, {2000, 0, 1, 1, 1204481},  {2000, 4, 31, 1, 1204482},
      {2000, 1, 0, 1, 1204482},  {2000, 1, 1, 0, 1204483},  {0, 13, 32, 0, 1204480},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " era " << c.era);
    EXPECT_EQ(vql_DateIsValid2(c.y, c.m, c.d, c.era, nullptr), c.status);
  }
  const DateValue bad = date(2023, 2, 29);
  double jdn = -1;
  EXPECT_EQ(vql_DateToJulianDayNo(&bad, &jdn), 1204482);
  // A date that does not exist gives no day number, and the result keeps its start value.
  EXPECT_EQ(jdn, -1);
}

TEST_F(Calendar, AddsEveryUnitCuttingTheDayToTheMonth) {
  // The count is 64 bits wide so that it can be negated below without overflow.
  struct Case { DateValue d; int64_t q; int unit; int status; const char *expected; };
  // A month step keeps the day if the new month has it and otherwise takes that month's last day:
  // January 31 becomes February 29 in 2024 and 28 in 2023. Five quarters back are 15 months, from
  // January 2024 to October 2022. INT_MAX years in months, or INT_MIN weeks in days, do not fit 32
  // bits, yet the answer has to be the range status, not a wrapped date.
  const Case cases[] = {
      {date(2024, 1, 31), 1, VALUELIB_MONTH, 0, "2024-02-29"},
      {date(2023, 1, 31), 1, VALUELIB_MONTH, 0, "2023-02-28"},
      {date(2024, 3, 31), -1, VALUELIB_MONTH, 0, "2024-02-29"},
      {date(2024, 2, 29), 1, VALUELIB_YEAR, 0, "2025-02-28"},
      {date(2024, 2, 29), 4, VALUELIB_YEAR, 0, "2028-02-29"},
      {date(2024, 11, 30), 1, VALUELIB_QUARTER, 0, "2025-02-28"},
      {date(2024, 1, 15), -5, VALUELIB_QUARTER, 0, "2022-10-15"},
      {date(2024, 2, 26), 1, VALUELIB_WEEK, 0, "2024-03-04"},
      {date(2000, 1, 1), -1, VALUELIB_DAY, 0, "1999-12-31"},
      {date(9999, 12, 1), 1, VALUELIB_MONTH, 1204484, "9999-12-01"},
      {date(1, 1, 1), -1, VALUELIB_DAY, 1204484, "0001-01-01"},
      {date(2000, 1, 1), INT_MAX, VALUELIB_YEAR, 1204484, "2000-01-01"},
      {date(2000, 1, 1), INT_MIN, VALUELIB_WEEK, 1204484, "2000-01-01"},
      {date(2000, 1, 1), 1, 6, 1204541, "2000-01-01"},
      {date(2000, 1, 1), 1, 0, 1204541, "2000-01-01"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(text(c.d) + " + " + std::to_string(c.q) + " of unit " + std::to_string(c.unit));
    DateValue d = c.d;
    EXPECT_EQ(vql_DateAdd(standin::context(), &d, static_cast<int>(c.q), c.unit), c.status);
    EXPECT_EQ(text(d), c.expected);
    // Subtracting the negated count is the same move, the most negative count included.
    if (c.q != INT_MIN) {
      // INT_MIN is kept out of this branch because its negation, 2147483648, does not fit the int
      // parameter.
      DateValue s = c.d;
      EXPECT_EQ(vql_DateSubtract(standin::context(), &s, static_cast<int>(-c.q), c.unit), c.status);
      EXPECT_EQ(text(s), c.expected);
    }
  }
  DateValue d = date(2000, 1, 1);
  // A subtraction done by negating the count would overflow here; the expected answer is the range
  // status.
  EXPECT_EQ(vql_DateSubtract(standin::context(), &d, INT_MIN, VALUELIB_DAY), 1204484);
}

TEST_F(Calendar, DifferencesInWholeUnits) {
  struct Case { DateValue a, b; int unit; int expected; };
  // The result is a minus b, cut toward zero: 29 days are 4 weeks and -29 are -4. Months are
  // counted from the earlier date with the day cut to the month, so January 31 to February 29 is
  // one, but February 29 to March 28 is none. Swapping the dates changes just the sign. Quarters
  // and years are whole groups of months: 11 months give 3 quarters.
  const Case cases[] = {
      {date(2024, 3, 1), date(2024, 2, 1), VALUELIB_DAY, 29},
      {date(2024, 2, 1), date(2024, 3, 1), VALUELIB_DAY, -29},
      {date(2024, 3, 1), date(2024, 2, 1), VALUELIB_WEEK, 4},
      {date(2024, 2, 1), date(2024, 3, 1), VALUELIB_WEEK, -4},
      {date(2024, 2, 29), date(2024, 1, 31), VALUELIB_MONTH, 1},
      {date(2024, 3, 28), date(2024, 2, 29), VALUELIB_MONTH, 0},
      {date(2024, 3, 29), date(2024, 2, 29), VALUELIB_MONTH, 1},
      {date(2024, 1, 31), date(2024, 2, 29), VALUELIB_MONTH, -1},
      {date(2024, 2, 28), date(2024, 3, 29), VALUELIB_MONTH, -1},
      {date(2024, 12, 31), date(2024, 1, 1), VALUELIB_MONTH, 11},
      {date(2024, 12, 31), date(2024, 1, 1), VALUELIB_QUARTER, 3},
      {date(2024, 1, 1), date(2024, 12, 31), VALUELIB_QUARTER, -3},
      {date(2025, 2, 27), date(2024, 2, 29), VALUELIB_YEAR, 0},
      {date(2025, 2, 28), date(2024, 2, 29), VALUELIB_YEAR, 1},  // 2024-02-29 + 12 months
      {date(9999, 12, 31), date(1, 1, 1), VALUELIB_DAY, 3652058},
      {date(9999, 12, 31), date(1, 1, 1), VALUELIB_YEAR, 9998},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(text(c.a) + " - " + text(c.b) + " in unit " + std::to_string(c.unit));
    // The unlikely start value shows whether the call wrote a result; after the unknown unit below
    // it has to be there still.
    int out = -12345;
    EXPECT_EQ(vql_DateDifference(standin::context(), &c.a, &c.b, c.unit, &out), 0);
    EXPECT_EQ(out, c.expected);
  }
  const DateValue a = date(2024, 1, 1);
  int out = -12345;
  EXPECT_EQ(vql_DateDifference(standin::context(), &a, &a, 9, &out), 1204541);
  EXPECT_EQ(out, -12345);
}

TEST_F(Calendar, PartsTruncationAndRounding) {
  const LocaleRecord *l = &standin::locale();
  const DateValue d = date(2024, 8, 16);  // a Friday
  // Pairs of unit and answer. Units 1 to 5 give year, quarter, month, week and day: August 16 lies
  // in the third quarter and in week 33.
  const int parts[][2] = {{1, 2024}, {2, 3}, {3, 8}, {4, 33}, {5, 16}};
  for (const auto &p : parts) {
    int out = 0;
    EXPECT_EQ(vql_DatePart(&d, p[0], l, &out), 0);
    EXPECT_EQ(out, p[1]) << "unit " << p[0];
  }
  int out = 0;
  EXPECT_EQ(vql_DatePart(&d, 6, l, &out), 1204541);

  // unit: truncated to the start, to the end, rounded
  struct Case { DateValue d; int unit; const char *start, *end, *rounded; };
  // Rounding up gives the first day of the next period, not the last of the current one. A quarter
  // turns at the 16th of its second month: August 15 goes back to July 1 and August 16 on to
  // October 1. A month turns at the 16th too, even in February. Weeks run from Monday to Sunday
  // and turn on Thursday.
  const Case cases[] = {
      {date(2024, 8, 16), 1, "2024-01-01", "2024-12-31", "2025-01-01"},
      {date(2024, 6, 30), 1, "2024-01-01", "2024-12-31", "2024-01-01"},
      {date(2024, 8, 16), 2, "2024-07-01", "2024-09-30", "2024-10-01"},
      {date(2024, 8, 15), 2, "2024-07-01", "2024-09-30", "2024-07-01"},
      {date(2024, 7, 31), 2, "2024-07-01", "2024-09-30", "2024-07-01"},
      {date(2024, 9, 1), 2, "2024-07-01", "2024-09-30", "2024-10-01"},
      {date(2024, 2, 16), 3, "2024-02-01", "2024-02-29", "2024-03-01"},
      {date(2024, 2, 15), 3, "2024-02-01", "2024-02-29", "2024-02-01"},
      {date(2024, 2, 29), 4, "2024-02-26", "2024-03-03", "2024-03-04"},  // Thursday
      {date(2024, 2, 28), 4, "2024-02-26", "2024-03-03", "2024-02-26"},  // Wednesday
      {date(2024, 3, 3), 4, "2024-02-26", "2024-03-03", "2024-03-04"},   // Sunday
      {date(2024, 2, 28), 5, "2024-02-28", "2024-02-28", "2024-02-28"},
      {date(1, 1, 1), 4, "0001-01-01", "0001-01-07", "0001-01-01"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(text(c.d) + " by unit " + std::to_string(c.unit));
    // The three calls change their date in place, so each gets its own copy.
    DateValue s = c.d, e = c.d, r = c.d;
    EXPECT_EQ(vql_DateTruncate(&s, c.unit, 0, l), 0);
    // The third argument picks the end of the period with INT_MAX and the start with 0. Another
    // value, such as the 1 tried below, is refused with 1204502.
    EXPECT_EQ(vql_DateTruncate(&e, c.unit, INT_MAX, l), 0);
    EXPECT_EQ(vql_DateRound(&r, l, c.unit, nullptr), 0);
    EXPECT_EQ(text(s), c.start);
    EXPECT_EQ(text(e), c.end);
    EXPECT_EQ(text(r), c.rounded);
  }
  // Refusals leave the date as it was.
  DateValue last = date(9999, 12, 31);
  EXPECT_EQ(vql_DateTruncate(&last, 4, INT_MAX, l), 1204484) << "that week ends in the year 10000";
  // The last day of 9999 would round up to the first day of the year 10000.
  EXPECT_EQ(vql_DateRound(&last, l, 1, nullptr), 1204484);
  EXPECT_EQ(vql_DateTruncate(&last, 1, 1, l), 1204502);
  EXPECT_EQ(vql_DateTruncate(&last, 8, 0, l), 1204541);
  EXPECT_EQ(vql_DateRound(&last, l, 7, nullptr), 1204541);
  // One date went through all five refusals, so a write by one of them would show here.
  EXPECT_EQ(text(last), "9999-12-31");
}

TEST_F(Calendar, ComparesByYearMonthAndDay) {
  const DateValue a = date(2024, 2, 29), b = date(2024, 3, 1);
  struct Case { const char *op; int ab, ba, aa; };
  // The three numbers answer a against b, b against a, and a against itself; the last separates <
  // from <=. The operator <> is not known and gives 0 throughout, so it is no synonym of !=.
  const Case cases[] = {{"==", 0, 0, 1}, {"!=", 1, 1, 0}, {"<", 1, 0, 0},
                        {"<=", 1, 0, 1}, {">", 0, 1, 0},  {">=", 0, 1, 1}, {"<>", 0, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    // Both sides are reduced to true or false, because the test does not rely on which nonzero
    // number means yes.
    EXPECT_EQ(vql_DateCompare(&a, &b, c.op) != 0, c.ab != 0);
    EXPECT_EQ(vql_DateCompare(&b, &a, c.op) != 0, c.ba != 0);
    EXPECT_EQ(vql_DateCompare(&a, &a, c.op) != 0, c.aa != 0);
  }
}

TEST_F(Calendar, TodayIsTheClocksDateInTheSessionZone) {
  // 2024-02-29 23:30:00 and 00:10:00 Greenwich time.
  const int32_t lateEvening = 1709249400, justAfterMidnight = 1709165400;
  struct Case { int32_t clock; int zh, zm; const char *expected; };
  // A zone of 30 minutes moves 23:30 to exactly midnight, which is already the next day, while 29
  // minutes give 23:59. In the other direction 00:10 less 30 minutes is 23:40 of the day before.
  const Case cases[] = {
      {lateEvening, 0, 0, "2024-02-29"},  {lateEvening, 1, 0, "2024-03-01"},
      {lateEvening, 0, 30, "2024-03-01"}, {lateEvening, 0, 29, "2024-02-29"},
      {lateEvening, -5, 0, "2024-02-29"}, {justAfterMidnight, 0, -30, "2024-02-28"},
      {justAfterMidnight, -0, 10, "2024-02-29"}, {justAfterMidnight, 5, -30, "2024-02-29"},
      {justAfterMidnight, -1, 30, "2024-02-28"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock << " zone " << c.zh << "," << c.zm);
    standin::setClock(c.clock, 0);
    standin::setZone(c.zh, c.zm);
    DateValue d{};
    EXPECT_EQ(vql_DateGetCurrentDate(&d), 0);
    EXPECT_EQ(text(d), c.expected);
    EXPECT_EQ(d.era, 1);
    EXPECT_EQ(d.calendar, 'G');
  }
}

TEST_F(Calendar, WritesByTheDateFormat) {
  struct Case { const char *format; DateValue d; int size; int status; const char *expected; };
  // The size counts the closing zero: 2024/02/09 has 10 characters, so 11 is enough and 10 is
  // refused. Capital letters are fields and have to come in full runs, so YYY, a single M, DDD and
  // YYYYY are errors; small letters are copied as they are. A date that does not exist is refused
  // even where the format is good.
  const Case cases[] = {
      {"YYYY/MM/DD", date(2024, 2, 9), 11, 0, "2024/02/09"},
      {"DD.MM.YYYY", date(7, 12, 31), 11, 0, "31.12.0007"},
      {"MM-DD-YY", date(1999, 1, 2), 9, 0, "01-02-99"},
      {"YYYYMMDD y m d", date(2024, 2, 29), 15, 0, "20240229 y m d"},
      {"", date(2024, 2, 29), 1, 0, ""},
      {"YYYY/MM/DD", date(2024, 2, 9), 10, 1204477, "untouched"},
      {"YYY/MM/DD", date(2024, 2, 9), 64, 1204486, "untouched"},
      {"YYYY/M/DD", date(2024, 2, 9), 64, 1204486, "untouched"},
      {"YYYY/MM/DDD", date(2024, 2, 9), 64, 1204486, "untouched"},
      {"YYYYY", date(2024, 2, 9), 64, 1204486, "untouched"},
      {"YYYY/MM/DD", date(2023, 2, 29), 64, 1204482, "untouched"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    standin::setFormats(c.format, "GG:II:SS");
    // A refusal must leave the buffer alone, so it starts with a text that none of the formats
    // gives.
    char buffer[64] = "untouched";
    EXPECT_EQ(vql_DateToString(&c.d, buffer, c.size, &standin::locale()), c.status);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST_F(Calendar, ReadsByTheDateFormat) {
  struct Case { const char *format, *text; int status; const char *expected, *rest; };
  // Leading blanks are skipped and fields may be short, so 24/2/9 is the year 24. YYYY takes four
  // digits at most: of 99999 the last 9 is left over. With YY, 49 becomes 2049 and 50 becomes
  // 1950. A format without a day, with a field twice or with MMM gets 1204487, while text that
  // does not fit a good format gets 1204488.
  const Case cases[] = {
      {"YYYY/MM/DD", "2024/02/29", 0, "2024-02-29", ""},
      {"YYYY/MM/DD", "  \t24/2/9 13:45", 0, "0024-02-09", " 13:45"},
      {"DD.MM.YYYY", "31.12.99999", 0, "9999-12-31", "9"},
      {"DD.MM.YY", "29.02.24", 1204492, "2024-02-29", ""},
      {"DD.MM.YY", "1.1.49", 1204492, "2049-01-01", ""},
      {"DD.MM.YY", "1.1.50", 1204492, "1950-01-01", ""},
      {"YYYY/MM/DD", "2024-02-29", 1204488, "-", "-"},
      {"YYYY/MM/DD", "2024/02/", 1204488, "-", "-"},
      {"YYYY/MM/DD", "", 1204488, "-", "-"},
      {"YYYY/MM/DD", "2023/02/29", 1204482, "-", "-"},
      {"YYYY/MM/DD", "0/1/1", 1204480, "-", "-"},
      {"YYYY/MM", "2024/02", 1204487, "-", "-"},
      {"YYYY/MM/DD/DD", "2024/02/01/01", 1204487, "-", "-"},
      {"YYYY/MMM/DD", "2024/002/01", 1204487, "-", "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " reading \"" + c.text + "\"");
    standin::setFormats(c.format, "GG:II:SS");
    DateValue d = date(1, 2, 3);
    // The pointer stays null when nothing was read, which the table writes as a dash.
    const char *rest = nullptr;
    EXPECT_EQ(vql_StringToDate(&d, c.text, &standin::locale(), &rest), c.status);
    // Status 1204492 comes with a two-digit year and is no refusal: the date and the rest are
    // written as they are with 0. A caller that takes nonzero for failure would drop a good date.
    const bool read = c.status == 0 || c.status == 1204492;
    EXPECT_EQ(text(d), read ? c.expected : "0001-02-03");
    EXPECT_EQ(rest ? std::string(rest) : "-", c.rest);
  }
}

TEST_F(Calendar, EveryFunctionCanBeToldToFail) {
  DateValue d = date(2024, 2, 29);
  double jdn = 0;
  int out = 0;
  standin::failCall("vql_DateAdd", 2, 1204495);
  EXPECT_EQ(vql_DateAdd(standin::context(), &d, 1, VALUELIB_DAY), 0);
  EXPECT_EQ(vql_DateAdd(standin::context(), &d, 1, VALUELIB_DAY), 1204495);
  // Just the first of the two additions moved the date, so a call told to fail does no work.
  EXPECT_EQ(text(d), "2024-03-01");
  // The calls are wrapped so that functions with different parameters can share one loop. They
  // capture by reference, so all of them use the same d.
  const struct { const char *name; std::function<int()> call; } calls[] = {
      {"vql_DateIsValid2", [&] { return vql_DateIsValid2(2024, 1, 1, 1, nullptr); }},
      {"vql_DateGetCurrentDate", [&] { return vql_DateGetCurrentDate(&d); }},
      {"vql_DateSubtract", [&] { return vql_DateSubtract(standin::context(), &d, 1, 5); }},
      {"vql_DateDifference", [&] { return vql_DateDifference(standin::context(), &d, &d, 5, &out); }},
      {"vql_DatePart", [&] { return vql_DatePart(&d, 1, &standin::locale(), &out); }},
      {"vql_DateTruncate", [&] { return vql_DateTruncate(&d, 1, 0, &standin::locale()); }},
      {"vql_DateRound", [&] { return vql_DateRound(&d, &standin::locale(), 1, &out); }},
      {"vql_DateToJulianDayNo", [&] { return vql_DateToJulianDayNo(&d, &jdn); }},
      {"vql_JulianDayNoToDate", [&] { return vql_JulianDayNoToDate(&d, 2451545.0); }},
      {"vql_DateToString", [&] { char b[32]; return vql_DateToString(&d, b, 32, &standin::locale()); }},
      {"vql_StringToDate", [&] { return vql_StringToDate(&d, "2024/01/01", &standin::locale(), nullptr); }},
  };
  for (const auto &c : calls) {
    SCOPED_TRACE(c.name);
    standin::failCall(c.name, 1, 1204475);
    EXPECT_EQ(c.call(), 1204475);
    // Several of these calls would change d if they ran, so the unchanged date shows that the
    // fault answers before the work is done.
    EXPECT_EQ(text(d), "2024-03-01");
  }
}

}  // namespace
