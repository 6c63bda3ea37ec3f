// The time-of-day core through the loaded library: zone conversions, arithmetic with the day
// carry, truncation and rounding, parts, differences, Julian fractions and the clock. These
// routines hand their codes to the caller, so each body returns 0 and the test reads the code.
#include <kytmethod/timecore.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

#include "support.h"

namespace {

using classtest::reported;
using classtest::at;
using classtest::shared;
using classtest::text;
using kyttest::StandIn;

using ZoneFn = void(MethodContext *, int16_t, int8_t, int16_t, int8_t, int16_t *, int8_t *, int *);
using AddFn = int(MethodContext *, TimeRecord *, int *, int, int);
using TruncFn = int(MethodContext *, TimeRecord *, int *, int, int);
using RoundFn = int(MethodContext *, TimeRecord *, int *, int);
using PartFn = int(MethodContext *, const TimeRecord *, int, int *);
using DiffFn = int(MethodContext *, const TimeRecord *, const TimeRecord *, int, int *, int *);
using CompareFn = int(MethodContext *, const TimeRecord *, const TimeRecord *, const char *);
using ToJulianFn = int(MethodContext *, const TimeRecord *, double *, int *);
using FromJulianFn = int(MethodContext *, TimeRecord *, int *, double, int);
using CheckFn = int(MethodContext *, int, int, int, int, int);
using USecsFn = void(MethodContext *, int, int, unsigned *);
using PrecisionFn = void(MethodContext *, unsigned, int, unsigned *);
using NowFn = int(MethodContext *, TimeValue *, const LocaleRecord *);
using StampNowFn = int(MethodContext *, TimeStampValue *, const LocaleRecord *);

// Runs body inside the checked scope, which expects no report from these routines.
template <class F>
void quietly(F body) {
  // The scope wants a status from its body, so the wrapper returns 0 itself. A code from a routine
  // under test therefore has to be captured by the caller's lambda; it does not travel through the
  // scope.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    body(ctx);
    return 0;
  });
  // A routine that hands its code back and also files a report fails here, even when the code
  // itself is the expected one.
  EXPECT_TRUE(r.reports.empty());
}

class TimeZones : public StandIn {};

// Each case converts local time to Greenwich and feeds that result straight into the opposite
// conversion, so the second half relies on what the first one wrote. The carry is -1, 0 or 1 for
// the day before, the same day or the next day.
TEST_F(TimeZones, MinutesFollowTheSignOfTheHoursAcrossMidnight) {
  struct Case { int h, m, zh, zm; const char *gmt; int carry; };
  // Zone minutes take the sign of the zone hours: 5,-30 and 5,30 both mean +5:30, so 12:00 gives
  // 06:30, and -3,30 means -3:30, which gives 15:30. Only with zero hours does the sign of the
  // minutes count: 0,-30 moves 23:50 forward to 00:20 with carry 1.
  const Case cases[] = {
      {0, 10, 0, 30, "23:40", -1}, {23, 50, 0, -30, "00:20", 1}, {22, 0, -5, 0, "03:00", 1},
      {12, 0, 5, -30, "06:30", 0}, {12, 0, 5, 30, "06:30", 0}, {3, 0, 5, 30, "21:30", -1},
      {12, 0, -3, 30, "15:30", 0}, {0, 40, 0, 30, "00:10", 0},
  };
  auto *toGmt = shared<ZoneFn>("vql_RovINfLocalToGMT");
  auto *toLocal = shared<ZoneFn>("vql_RovINfGMTToLocal");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << " zone " << c.zh << "," << c.zm);
    // The start values lie outside what the cases expect, so an output that a conversion leaves
    // unwritten fails the comparison.
    int16_t h = -1, lh = -1;
    int8_t m = -1, lm = -1;
    int carry = 99, back = 99;
    quietly([&](MethodContext *ctx) {
      toGmt(ctx, static_cast<int16_t>(c.h), static_cast<int8_t>(c.m), static_cast<int16_t>(c.zh),
            static_cast<int8_t>(c.zm), &h, &m, &carry);
      toLocal(ctx, h, m, static_cast<int16_t>(c.zh), static_cast<int8_t>(c.zm), &lh, &lm, &back);
    });
    char gmt[16];
    std::snprintf(gmt, sizeof gmt, "%02d:%02d", h, m);
    EXPECT_STREQ(gmt, c.gmt);
    EXPECT_EQ(carry, c.carry);
    EXPECT_EQ(lh, c.h);
    EXPECT_EQ(lm, c.m);
    EXPECT_EQ(back, -c.carry) << "back again crosses midnight the other way";
  }
}

class TimeArithmetic : public StandIn {};

// Units 6, 7, 8 and 9 are hours, minutes, seconds and microseconds. The time wraps into one day
// and the carry counts the days crossed, rounded toward the past.
TEST_F(TimeArithmetic, AddsInEveryUnitWithTheDayCarry) {
  struct Case { TimeRecord t; int q, unit; const char *expected; int carry; };
  // From 12:00, -49 hours is hour -37, which is two days back at 11:00. From 12:00, 3 * 1440 + 721
  // minutes is minute 5761, four days and one minute. INT_MIN microseconds is about -2147.48
  // seconds and checks that the most negative quantity survives without being negated in 32 bits.
  const Case cases[] = {
      {at(23, 30, 0), 1, 6, "00:30:00.000000", 1},
      {at(0, 30, 0), -90, 7, "23:00:00.000000", -1},
      {at(0, 0, 0), 86400 + 3661, 8, "01:01:01.000000", 1},
      {at(0, 0, 0), 2000000000, 9, "00:33:20.000000", 0},
      {at(0, 0, 0, 5), -6, 9, "23:59:59.999999", -1},
      {at(0, 0, 0), INT_MIN, 9, "23:24:12.516352", -1},
      {at(12, 0, 0), -49, 6, "11:00:00.000000", -2},
      {at(12, 0, 0), 3 * 1440 + 721, 7, "00:01:00.000000", 4},
      {at(23, 59, 59, 999999), 1, 9, "00:00:00.000000", 1},
  };
  auto *add = shared<AddFn>("vql_RovINfTimeAdd");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << text(c.t) << " + " << c.q << " unit " << c.unit);
    TimeRecord t = c.t;
    int carry = 99, st = -1;
    quietly([&](MethodContext *ctx) {
      // The routine changes the record in place, so the body sets it again and the call starts
      // from the case's value however often the body runs.
      t = c.t;
      st = add(ctx, &t, &carry, c.q, c.unit);
    });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(text(t), c.expected);
    EXPECT_EQ(carry, c.carry);
  }
}

TEST_F(TimeArithmetic, OtherUnitsLeaveTheRecord) {
  auto *add = shared<AddFn>("vql_RovINfTimeAdd");
  auto *sub = shared<AddFn>("vql_RovINfTimeSubtract");
  // These units lie on both sides of the accepted range 6 to 9. Add and subtract must both refuse
  // them with 1204541 and leave the time as it was, so one record can serve both calls.
  for (int unit : {5, 10, 13, 15}) {
    TimeRecord t = at(10, 20, 30, 40);
    int carry = 7, a = 0, s = 0;
    quietly([&](MethodContext *ctx) {
      a = add(ctx, &t, &carry, 1, unit);
      s = sub(ctx, &t, &carry, 1, unit);
    });
    EXPECT_EQ(a, 1204541);
    EXPECT_EQ(s, 1204541);
    EXPECT_EQ(text(t), "10:20:30.000040");
  }
}

// Beside arithmetic on whole microseconds of the day: the carry is the floor of the days.
TEST_F(TimeArithmetic, AgreesWithWholeMicrosecondsOnRandomTimes) {
  // The fixed seed makes a failing case come up again when the same build is run again.
  std::mt19937 random(7);
  auto *add = shared<AddFn>("vql_RovINfTimeAdd");
  auto *sub = shared<AddFn>("vql_RovINfTimeSubtract");
  const int64_t day = 86400000000LL;
  // Microseconds per unit, indexed by unit - 6, so the order must stay hours, minutes, seconds,
  // microseconds.
  const int64_t per[] = {3600000000LL, 60000000LL, 1000000LL, 1LL};
  MethodContext *ctx = standin::context();
  for (int n = 0; n < 4000; ++n) {
    const int unit = 6 + static_cast<int>(random() % 4);
    TimeRecord t = at(static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                      static_cast<int>(random() % 60), random() % 1000000);
    const int q = static_cast<int>(random());  // the whole 32-bit range
    const bool subtract = random() & 1;
    const int64_t start = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000000 + t.microsecond;
    // The quantity is widened before it is multiplied. The largest product, 2^31 hours of
    // 3600000000 microseconds, is about 7.7e18 and still fits in 64 bits, as does the negation of
    // INT_MIN for a subtraction.
    const int64_t total = start + (subtract ? -1 : 1) * static_cast<int64_t>(q) * per[unit - 6];
    // Integer division cuts toward zero, so a negative total is negated and rounded up to get the
    // floor. A total of -1 gives day -1 and the last microsecond of that day; a total of exactly
    // -86400000000 gives day -1 and midnight.
    const int64_t days = total >= 0 ? total / day : -((-total + day - 1) / day);
    const int64_t tod = total - days * day;
    SCOPED_TRACE(testing::Message() << text(t) << (subtract ? " - " : " + ") << q << " unit " << unit);
    int carry = 0;
    // Assertions that end the test are used here, so one wrong rule shows its first case instead
    // of thousands of them.
    ASSERT_EQ((subtract ? sub : add)(ctx, &t, &carry, q, unit), 0);
    const int64_t got = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000000 + t.microsecond;
    ASSERT_EQ(got, tod);
    ASSERT_EQ(carry, days);
  }
}

// Rounding goes up from the half: 10:30 becomes 11:00, while 10:29:59.999999 becomes 10:00.
// Rounding past 23 wraps to 00:00 with carry 1. Truncation clears the smaller fields, or with
// KYT_TO_END fills them to the end of the unit, so 10:29:59.5 cut to the hour ends as
// 10:59:59.999999.
TEST_F(TimeArithmetic, TruncatesAndRoundsByUnit) {
  struct Case { TimeRecord t; const char *op; int unit, toEnd; const char *expected; int carry, status; };
  // The refusals are part of the table: a toEnd of 1 gives 1204502 and unit 9 gives 1204541 for
  // both operations. The time stays as it was, but the carry must still be written as 0.
  const Case cases[] = {
      {at(10, 29, 59, 999999), "round", 6, 0, "10:00:00.000000", 0, 0},
      {at(10, 30, 0), "round", 6, 0, "11:00:00.000000", 0, 0},
      {at(23, 45, 0), "round", 6, 0, "00:00:00.000000", 1, 0},
      {at(10, 29, 30), "round", 7, 0, "10:30:00.000000", 0, 0},
      {at(10, 29, 29, 999999), "round", 7, 0, "10:29:00.000000", 0, 0},
      {at(23, 59, 59, 500000), "round", 8, 0, "00:00:00.000000", 1, 0},
      {at(10, 29, 59, 500000), "truncate", 8, KYT_TO_END, "10:29:59.999999", 0, 0},
      {at(10, 29, 59, 500000), "truncate", 8, 1, "10:29:59.500000", 0, 1204502},
      {at(10, 29, 59, 500000), "truncate", 7, 0, "10:29:00.000000", 0, 0},
      {at(10, 29, 59, 500000), "truncate", 6, KYT_TO_END, "10:59:59.999999", 0, 0},
      {at(10, 29, 59, 500000), "truncate", 9, 0, "10:29:59.500000", 0, 1204541},
      {at(10, 29, 59, 500000), "round", 9, 0, "10:29:59.500000", 0, 1204541},
  };
  auto *trunc = shared<TruncFn>("vql_RovINfTimeTruncate");
  auto *round = shared<RoundFn>("vql_RovINfTimeRound");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << text(c.t) << " unit " << c.unit);
    TimeRecord t = c.t;
    int carry = 99, st = -1;
    quietly([&](MethodContext *ctx) {
      t = c.t;
      // The first letter of op picks the routine, and toEnd plays no part in a rounding.
      st = *c.op == 'r' ? round(ctx, &t, &carry, c.unit) : trunc(ctx, &t, &carry, c.unit, c.toEnd);
    });
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(text(t), c.expected);
    EXPECT_EQ(carry, c.carry);
  }
}

TEST_F(TimeArithmetic, RelativeTimesRoundByTheLocalHour) {
  standin::setZone(5, 30);
  // 04:40 Greenwich is 10:10 local in +5:30: the local minute 10 rounds down to 10:00 local,
  // which is 04:30 Greenwich.
  TimeRecord t = at(4, 40, 0, 0, KYT_ZONE_RELATIVE);
  int carry = 99, st = -1;
  quietly([&](MethodContext *ctx) {
    t = at(4, 40, 0, 0, KYT_ZONE_RELATIVE);
    st = shared<RoundFn>("vql_RovINfTimeRound")(ctx, &t, &carry, 6);
  });
  EXPECT_EQ(st, 0);
  // Rounding the stored Greenwich minute 40 directly would have given 05:00, so this value shows
  // that the conversion to local time comes before the rounding and the way back after it.
  EXPECT_EQ(text(t), "04:30:00.000000");
  EXPECT_EQ(carry, 0);
}

TEST_F(TimeArithmetic, AFailedLocaleCallIsHandedBackUnchanged) {
  TimeRecord t = at(4, 40, 0, 0, KYT_ZONE_RELATIVE);
  int carry = 99, value = -5, st = -1;
  quietly([&](MethodContext *ctx) {
    // The forced failure is armed inside each scope, just before the call that has to meet it. A
    // relative time needs the locale for its zone, so the call fails before a part is worked out
    // and the value keeps its -5.
    standin::failCall("vql_RvbGetLocale", 1, 1193555);
    st = shared<PartFn>("vql_RovINfTimePart")(ctx, &t, 6, &value);
  });
  EXPECT_EQ(st, 1193555);
  EXPECT_EQ(value, -5);
  quietly([&](MethodContext *ctx) {
    standin::failCall("vql_RvbGetLocale", 1, 1193555);
    st = shared<RoundFn>("vql_RovINfTimeRound")(ctx, &t, &carry, 6);
  });
  EXPECT_EQ(st, 1193555);
  // The failure comes before any change to the record, so a caller that gets the code still holds
  // the time it passed in.
  EXPECT_EQ(text(t), "04:40:00.000000");
}

class TimeQueries : public StandIn {};

TEST_F(TimeQueries, PartsDifferencesAndChecks) {
  standin::setZone(-5, 0);
  TimeRecord r = at(3, 15, 20, 42, KYT_ZONE_RELATIVE);  // 22:15 local, the day before
  r.zoneHours = -5;
  r.zoneMinutes = 0;
  struct Part { int unit, value, status; };
  // Units 6 to 8 are read in local time, so the hour is 22 and not the stored 3. Unit 13 gives the
  // zone hours. Units 10 to 12 are refused and the value stays at its start of -1.
  const Part parts[] = {{6, 22, 0}, {7, 15, 0}, {8, 20, 0}, {9, 42, 0}, {13, -5, 0}, {14, 0, 0},
                        {15, 0, 0}, {10, -1, 1204541}, {11, -1, 1204541}, {12, -1, 1204541}};
  auto *part = shared<PartFn>("vql_RovINfTimePart");
  for (const Part &p : parts) {
    int value = -1, st = -1;
    quietly([&](MethodContext *ctx) { st = part(ctx, &r, p.unit, &value); });
    EXPECT_EQ(st, p.status) << p.unit;
    EXPECT_EQ(value, p.value) << p.unit;
  }
  struct Diff { TimeRecord a, b; int unit, value, status; };
  // The result is the first time minus the second, in whole units and with its sign: 00:10 minus
  // 01:00 is -50 minutes. One hour is 3600000000 microseconds, too much for a 32-bit int, so it
  // gives 1204540 and the value stays -7. The third case borrows across the second: 1000005 - 10 =
  // 999995.
  const Diff diffs[] = {
      {at(1, 0, 0), at(0, 0, 0), 8, 3600, 0},
      {at(1, 0, 0), at(0, 0, 0), 9, -7, 1204540},
      {at(0, 0, 1, 5), at(0, 0, 0, 10), 9, 999995, 0},
      {at(0, 10, 0), at(1, 0, 0), 7, -50, 0},
      {at(5, 0, 0), at(1, 0, 0), 6, 4, 0},
      {at(5, 0, 0), at(1, 0, 0), 15, -7, 1204541},
  };
  auto *diff = shared<DiffFn>("vql_RovINfTimeDifference");
  for (const Diff &d : diffs) {
    int value = -7, carry = 99, st = -1;
    quietly([&](MethodContext *ctx) { st = diff(ctx, &d.a, &d.b, d.unit, &value, &carry); });
    EXPECT_EQ(st, d.status) << d.unit;
    EXPECT_EQ(value, d.value) << d.unit;
    EXPECT_EQ(carry, 0) << "the carry difference is written also after a refusal";
  }
  struct Check { int h, m, s, us, kind, status; };
  // The fields are checked in order from the hour to the zone kind, and the first bad one decides
  // the code. The last case has every field wrong and still gives the hour's 1204518.
  const Check checks[] = {{23, 59, 59, 999999, 1, 0}, {24, 0, 0, 0, 0, 1204518}, {0, 60, 0, 0, 0, 1204519},
                          {0, 0, 60, 0, 0, 1204520}, {0, 0, 0, 1000000, 0, 1204521},
                          {0, 0, 0, 0, 2, 1204523}, {-1, 99, 99, -1, 9, 1204518}};
  auto *check = shared<CheckFn>("vql_RovINfTimeCheck");
  for (const Check &c : checks) {
    int st = -1;
    quietly([&](MethodContext *ctx) { st = check(ctx, c.h, c.m, c.s, c.us, c.kind); });
    EXPECT_EQ(st, c.status);
  }
}

TEST_F(TimeQueries, CompareTakesOnlyEqualityAndReportsAnyOtherOperator) {
  auto *compare = shared<CompareFn>("vql_RovINfTimeCompare");
  TimeRecord a = at(10, 0, 0, 5), b = at(10, 0, 0, 5, KYT_ZONE_RELATIVE), c = at(10, 0, 0, 6);
  // Only the zone kind and zone hours differ between a and b, so the equality found below rests on
  // the time fields alone.
  b.zoneHours = 3;
  int same = -1, differ = -1;
  quietly([&](MethodContext *ctx) {
    same = compare(ctx, &a, &b, "==");
    differ = compare(ctx, &a, &c, "==");
  });
  EXPECT_EQ(same, 1) << "zone fields are not compared";
  EXPECT_EQ(differ, 0);
  // The failure is the answer, so that no caller reads it as "not equal".
  auto r = kyttest::scope([&](MethodContext *ctx) { return compare(ctx, &a, &a, "<"); });
  EXPECT_EQ(r.status, 1204653);
  EXPECT_EQ(r.output, "") << "nothing on the channel of PRINT";
  EXPECT_EQ(reported(r), (std::vector<std::string>{
      "E 1204653 argument value not allowed [vql_RovINfTimeCompare] @38 {\"<\"}"}));
}

TEST_F(TimeQueries, JulianFractionsBothWays) {
  auto *toJulian = shared<ToJulianFn>("vql_RovINfTimeToJulian");
  auto *fromJulian = shared<FromJulianFn>("vql_RovINfJulianToTime");
  struct Case { TimeRecord t; double fraction; };
  // A Julian day begins at noon, so the fraction is the distance from 12:00 in days: 18:00 is 6 /
  // 24 = 0.25 and midnight at the start of the day is -0.5. The last case lies one microsecond
  // below 0.5, the upper edge of the day.
  const Case cases[] = {{at(12, 0, 0), 0.0}, {at(18, 0, 0), 0.25}, {at(0, 0, 0), -0.5},
                        {at(6, 0, 0), -0.25}, {at(23, 59, 59, 999999), 0.5 - 1.0 / 86400000000.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(text(c.t));
    double f = 99;
    int carry = 99, st = -1;
    TimeRecord back{};
    int backCarry = 99, backSt = -1;
    quietly([&](MethodContext *ctx) {
      st = toJulian(ctx, &c.t, &f, &carry);
      backSt = fromJulian(ctx, &back, &backCarry, f, KYT_ZONE_FIXED);
    });
    EXPECT_EQ(st, 0);
    // The tolerance of 1e-12 day is about 0.09 microseconds, tight enough to tell neighbouring
    // microseconds apart.
    EXPECT_NEAR(f, c.fraction, 1e-12);
    EXPECT_EQ(backSt, 0);
    EXPECT_EQ(text(back), text(c.t));
    EXPECT_EQ(back.zoneKind, KYT_ZONE_FIXED);
  }
  struct Refusal { double julian; int kind, status; };
  // A fraction too far below the day, a NaN and both infinities share the code of a bad hour,
  // 1204518, while an unknown zone kind has its own, 1204523.
  const Refusal refusals[] = {{0.25, 2, 1204523}, {-1.6, 1, 1204518}, {NAN, 1, 1204518},
                              {INFINITY, 0, 1204518}, {-INFINITY, 1, 1204518}};
  for (const Refusal &r : refusals) {
    TimeRecord t = at(1, 2, 3, 4);
    int carry = 99, st = -1;
    quietly([&](MethodContext *ctx) { st = fromJulian(ctx, &t, &carry, r.julian, r.kind); });
    EXPECT_EQ(st, r.status) << r.julian;
    EXPECT_EQ(text(t), "01:02:03.000004") << "nothing written";
  }
  // A RELATIVE time of a Julian fraction is stored in Greenwich time, with the day it crossed.
  standin::setZone(5, 30);
  TimeRecord t{};
  int carry = 99, st = -1;
  // -0.4 day is 9.6 hours before noon, 02:24 local. Taking off 5:30 gives 20:54 on the day before,
  // hence the carry of -1.
  quietly([&](MethodContext *ctx) { st = fromJulian(ctx, &t, &carry, -0.4, KYT_ZONE_RELATIVE); });
  EXPECT_EQ(st, 0);
  EXPECT_EQ(text(t), "20:54:00.000000") << "02:24 local in +5:30";
  EXPECT_EQ(carry, -1);
  EXPECT_EQ(t.zoneHours, 5);
  EXPECT_EQ(t.zoneMinutes, 30);
}

TEST_F(TimeQueries, MicrosecondDigitsAndPrecision) {
  struct Case { int digits, count; unsigned expected; };
  // The count says how many decimal places the digits stand for, which keeps leading zeros: 7 with
  // count 3 is .007, or 7000 microseconds, while 5 with count 1 is .5, or 500000.
  const Case usecs[] = {{5, 1, 500000}, {34, 2, 340000}, {123456, 6, 123456}, {7, 3, 7000}};
  struct Prec { unsigned us; int precision; unsigned expected; };
  // Precision cuts the digits beyond it and does not round. A precision of 7 lies past the six
  // places there are and gives 0, not the unchanged value.
  const Prec precs[] = {{999999, 6, 999999}, {999999, 7, 0}, {123456, 3, 123000}, {123456, 0, 0}};
  quietly([&](MethodContext *ctx) {
    for (const Case &c : usecs) {
      unsigned us = 1;
      shared<USecsFn>("vql_RovINfTimeSetUSecs")(ctx, c.digits, c.count, &us);
      EXPECT_EQ(us, c.expected);
    }
    for (const Prec &p : precs) {
      // Starting from 1 makes an expected 0 prove that the routine wrote it.
      unsigned us = 1;
      shared<PrecisionFn>("vql_RovINfTimeSetPrecision")(ctx, p.us, p.precision, &us);
      EXPECT_EQ(us, p.expected);
    }
  });
}

TEST_F(TimeQueries, TheCurrentTimeComesFromTheClock) {
  // This moment is chosen because +5:30 carries it past midnight: the local time is 05:01:30 on
  // the 14th, so a mix-up of local and Greenwich time would show in the date as well as in the
  // hour.
  standin::setClock(1234567890, 250000);  // Fri Feb 13 2009 23:31:30 Greenwich
  standin::setZone(5, 30);
  TimeValue now{};
  TimeStampValue stamp{};
  quietly([&](MethodContext *ctx) {
    shared<NowFn>("vql_RovINfTimeGetCurrentTime")(ctx, &now, &standin::locale());
    shared<StampNowFn>("vql_RovINfTimeStampGetCurrentTime")(ctx, &stamp, &standin::locale());
  });
  EXPECT_EQ(text(now.time), "05:01:30.250000") << "local time in +5:30";
  EXPECT_EQ(now.time.zoneKind, KYT_ZONE_FIXED);
  EXPECT_EQ(now.precision, 6);
  EXPECT_EQ(text(stamp.time), "23:31:30.250000") << "Greenwich time, unconverted";
  EXPECT_EQ(stamp.time.zoneKind, KYT_ZONE_RELATIVE);
  EXPECT_EQ(stamp.time.zoneHours, 5);
  EXPECT_EQ(stamp.time.zoneMinutes, 30);
  EXPECT_EQ(stamp.date.calendar, 'G');
  EXPECT_EQ(stamp.date.era, 1);
  EXPECT_EQ(stamp.date.year, 2009);
  EXPECT_EQ(stamp.date.month, 2);
  // The Greenwich day, in step with the unconverted time above; the local day would be the 14th.
  EXPECT_EQ(stamp.date.day, 13);
}

}  // namespace
