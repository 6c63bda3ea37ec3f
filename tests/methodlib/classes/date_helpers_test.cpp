// The shared operations of the chronological classes that other classes build on: the date
// and time constructors, the routers with their inserts and sites, and the result storage.
#include <kytmethod/dates.h>
#include <server/arealib.h>

#include <climits>
#include <cstring>
#include <functional>

#include "support.h"

namespace {

using classtest::shared;
using kyttest::StandIn;

using RouterFn = void(MethodContext *, const char *, int, void *, void *);
using DateConstructFn = int(MethodContext *, int, int, int, int, DateValue *);
using TimeConstructFn = int(MethodContext *, int, int, int, int, int, TimeRecord *, int *);
using GetAreaFn = int(MethodContext *, void **, ResultArea *);
using IntAreaFn = int(MethodContext *, int **, ResultArea *);
using RealAreaFn = int(MethodContext *, double **, ResultArea *);
using StringAreaFn = int(MethodContext *, char **, ResultArea *, int *, const char *);

class Routers : public StandIn {};

TEST_F(Routers, ReportEachCodeOnceWithItsInsertsAtItsSite) {
  // The fields e1, number and e2 are the values that may go into the report's inserts. A row with
  // "unseen" checks that a code which takes no inserts drops the one it is given.
  struct Case { const char *router; int code; const char *e1; int number; const char *e2; const char *expected; };
  const Case cases[] = {
      {"vql_RovINfErrorDate", 1204497, nullptr, 0, nullptr,
       "E 1204497 the session locale is unavailable [m] @10373920"},
      {"vql_RovINfErrorDate", 1204477, "YYYY/MM/DD", 11, nullptr,
       "E 1204477 date text longer than its buffer [m] @10373924 {\"YYYY/MM/DD\", 11}"},
      {"vql_RovINfErrorDate", 1204484, "unit", 0, nullptr,
       "E 1204484 date outside the years 1 to 9999 [m] @10373951 {\"unit\"}"},
      {"vql_RovINfErrorDate", 1204492, "DD.MM.YY", 0, nullptr,
       "W 1204492 two-digit year completed [m] @10373951 {\"DD.MM.YY\"}"},
      {"vql_RovINfErrorDate", 1204488, "31.2", 0, "DD.MM",
       "E 1204488 text does not match the date format [m] @10373956 {\"31.2\", \"DD.MM\"}"},
      {"vql_RovINfErrorDate", 1204501, nullptr, 8, nullptr,
       "W 1204501 collection text does not fit its buffer [m] @10373930 {8}"},
      {"vql_RovINfErrorDate", 1204433, "unseen", 0, nullptr,
       "E 1204433 method not supported [m] @10373962"},
      {"vql_RovINfErrorTime", 1204518, "24:0:0.000000", 0, nullptr,
       "E 1204518 hour outside 0 to 23 [m] @10384182 {\"24:0:0.000000\"}"},
      {"vql_RovINfErrorTime", 1204540, "unseen", 0, nullptr,
       "E 1204540 microsecond difference outside 32 bits [m] @10384162"},
      {"vql_RovINfErrorTime", 1204532, "10 h", 0, "HH 'h'",
       "E 1204532 text does not match the time format [m] @10384187 {\"10 h\", \"HH 'h'\"}"},
      {"vql_RovINfErrorTime", 1204536, "GG:II:SS", 9, nullptr,
       "E 1204536 output buffer too small [m] @10384193 {\"GG:II:SS\", 9}"},
      {"vql_RovINfErrorTime", 1204537, nullptr, 6, nullptr,
       "W 1204537 collection text does not fit its buffer [m] @10384199 {6}"},
      {"vql_RovINfErrorTime", 1204484, "unseen", 0, nullptr,
       "E 1204484 date outside the years 1 to 9999 [m] @10384204"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.router) + " " + std::to_string(c.code));
    auto *router = shared<RouterFn>(c.router);
    int number = c.number;
    // The number rides in the first extra for the collection codes, in the second otherwise.
    const bool numberFirst = c.code == 1204501 || c.code == 1204537;
    // The router gets untyped pointers and reads them by code, so a number passed where it expects
    // text would be read as characters. For the two collection codes the number comes first.
    void *e1 = numberFirst ? static_cast<void *>(&number) : const_cast<char *>(c.e1);
    // A second text takes this place when the row has one, as for the format codes with inserts
    // {"31.2", "DD.MM"}. Otherwise it points to the number.
    void *e2 = c.e2 ? const_cast<char *>(c.e2) : static_cast<void *>(&number);
    auto r = kyttest::scope([&](MethodContext *ctx) {
      router(ctx, "m", c.code, e1, e2);
      // A warning is reported but leaves the call successful, while an error's code is also the
      // status.
      return standin::isWarning(c.code) ? 0 : c.code;
    });
    // Comparing the whole list also catches a code that is reported twice.
    EXPECT_EQ(kyttest::described(r), std::vector<std::string>{c.expected});
  }
}

class Constructors : public StandIn {};

TEST_F(Constructors, DatesOfEraOneThatExist) {
  auto *construct = shared<DateConstructFn>("vql_RovINfDateConstruct");
  struct Case { int y, m, d, era; int status; const char *report; };
  const Case cases[] = {
      {2024, 2, 29, 1, 0, nullptr},
      {2000, 1, 1, 0, 1204498,
       "E 1204498 era other than AD [vql_RovINfDateConstruct] @10373951 {\"2000/1/1 BC\"}"},
      {2001, 2, 29, 1, 1204482,
       "E 1204482 no such day in the month [vql_RovINfDateConstruct] @10373951 {\"2001/2/29\"}"},
      {10000, 1, 1, 1, 1204480,
       "E 1204480 year outside 1 to 9999 [vql_RovINfDateConstruct] @10373951 {\"10000/1/1\"}"},
  };
  // A calendar letter set in the locale shows that the constructor takes it from there, as no
  // argument carries it.
  standin::locale().calendar = 'J';
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "/" << c.m << "/" << c.d << " era " << c.era);
    // These values match no row's date, so a constructor that wrote part of its result before
    // failing would be noticed.
    DateValue d{'x', 9, 9, 9, 9, 9};
    auto r = kyttest::scope([&](MethodContext *ctx) { return construct(ctx, c.y, c.m, c.d, c.era, &d); });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(kyttest::described(r), c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    const DateValue expected = c.status ? DateValue{'x', 9, 9, 9, 9, 9}
                                        : DateValue{'J', 1, static_cast<int16_t>(c.y), static_cast<uint8_t>(c.m),
                                                    static_cast<uint8_t>(c.d), 0};
    // The bytes are compared whole, which includes the last one, expected to be set to 0 on
    // success.
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << "written only on success, all 8 bytes";
  }
}

TEST_F(Constructors, TimesInTheSessionZone) {
  auto *construct = shared<TimeConstructFn>("vql_RovINfTimeConstruct");
  struct Case { int zh, zm, h, m, s, us, kind; int status; const char *stored; int carry; const char *report; };
  // RELATIVE times are stored in Greenwich time, the given time less the zone, and carry tells how
  // the date moves. 01:00 at +2 becomes 23:00 the day before, carry -1, and 22:00 at -5 becomes
  // 03:00 the day after, carry 1. A FIXED time is stored as given, so 10:30:05 at +9 stays.
  const Case cases[] = {
      {2, 0, 10, 30, 0, 0, KYT_ZONE_RELATIVE, 0, "08:30:00.000000", 0, nullptr},
      {2, 0, 1, 0, 0, 0, KYT_ZONE_RELATIVE, 0, "23:00:00.000000", -1, nullptr},
      {-5, 0, 22, 0, 0, 7, KYT_ZONE_RELATIVE, 0, "03:00:00.000007", 1, nullptr},
      {9, 0, 10, 30, 5, 0, KYT_ZONE_FIXED, 0, "10:30:05.000000", 0, nullptr},
      {0, 0, 24, 0, 0, 0, KYT_ZONE_RELATIVE, 1204518, nullptr, 99,
       "E 1204518 hour outside 0 to 23 [vql_RovINfTimeConstruct] @10384182 {\"24:0:0.000000\"}"},
      {0, 0, 10, 30, 0, 25, 2, 1204523, nullptr, 99,
       "E 1204523 zone kind neither RELATIVE nor FIXED [vql_RovINfTimeConstruct] @10384162"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << " kind " << c.kind << " zone " << c.zh);
    standin::setZone(c.zh, c.zm);
    // The mark 01:02:03.000004 and a carry of 99, which is no possible day shift, must both
    // survive a failed construction.
    TimeRecord t = classtest::at(1, 2, 3, 4, 1);
    int carry = 99;
    auto r = kyttest::scope([&](MethodContext *ctx) { return construct(ctx, c.h, c.m, c.s, c.us, c.kind, &t, &carry); });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(kyttest::described(r), c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    EXPECT_EQ(classtest::text(t), c.stored ? c.stored : "01:02:03.000004");
    EXPECT_EQ(carry, c.carry);
    // The zone is stored for FIXED times too, although it does not shift them.
    if (c.status == 0) {
      EXPECT_EQ(t.zoneKind, c.kind);
      EXPECT_EQ(t.zoneHours, c.zh);
      EXPECT_EQ(t.zoneMinutes, c.zm);
    }
  }
}

TEST_F(Constructors, WithoutASessionLocale) {
  auto *date = shared<DateConstructFn>("vql_RovINfDateConstruct");
  auto *time = shared<TimeConstructFn>("vql_RovINfTimeConstruct");
  DateValue d{};
  TimeRecord t{};
  int carry = 0;
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The first locale request fails with 1183745, but callers see 1204497 instead, reported at
    // the constructor's own site. The date itself is valid, so nothing else can cause the error.
    standin::failCall("vql_RvbGetLocale", 1, 1183745);
    return date(ctx, 2024, 1, 1, 1, &d);
  });
  EXPECT_EQ(kyttest::described(r), (std::vector<std::string>{
      "E 1204497 the session locale is unavailable [vql_RovINfDateConstruct] @10373920"}));
  r = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall("vql_RvbGetLocale", 1, 1183745);
    return time(ctx, 1, 2, 3, 4, 0, &t, &carry);
  });
  EXPECT_EQ(kyttest::described(r), (std::vector<std::string>{
      "E 1204497 the session locale is unavailable [vql_RovINfTimeConstruct] @10384162"}));
}

class ResultStorage : public StandIn {};

TEST_F(ResultStorage, TheCallersBufferWhenItHoldsTheBody) {
  using Get = std::function<int(MethodContext *, void **, ResultArea *)>;
  // The size is the number of bytes the result body needs, from 4 for an integer to 36 for a time
  // stamp. All getters are brought to one signature so that one loop can test them.
  struct Case { const char *name; int size; Get get; };
  const Case cases[] = {
      {"vql_RovINfDateGetArea", 8, shared<GetAreaFn>("vql_RovINfDateGetArea")},
      {"vql_RovINfTimeGetArea", 28, shared<GetAreaFn>("vql_RovINfTimeGetArea")},
      {"vql_RovINfTimeStampGetArea", 36, shared<GetAreaFn>("vql_RovINfTimeStampGetArea")},
      {"vql_RovINfIntGetArea", 4,
       [fn = shared<IntAreaFn>("vql_RovINfIntGetArea")](MethodContext *ctx, void **out, ResultArea *area) {
         // The typed getter writes through a local pointer of its own type, which is then copied
         // out. Passing the untyped pointer's address as int ** would break the language's
         // aliasing rules.
         int *p = nullptr;
         const int st = fn(ctx, &p, area);
         *out = p;
         return st;
       }},
      {"vql_RovINfRealGetArea", 8,
       [fn = shared<RealAreaFn>("vql_RovINfRealGetArea")](MethodContext *ctx, void **out, ResultArea *area) {
         // The same bridge as for the integer, here for a double pointer.
         double *p = nullptr;
         const int st = fn(ctx, &p, area);
         *out = p;
         return st;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is aligned for the strictest body, as a double may be placed at its start.
    alignas(8) char buffer[64];
    // A capacity of -1 stands for no area at all. The others are one byte too few, an exact fit
    // and ample room.
    for (int capacity : {-1, c.size - 1, c.size, 64}) {
      SCOPED_TRACE(capacity);
      ResultArea area{0, 0, capacity, buffer};
      void *body = nullptr;
      auto r = kyttest::scope([&](MethodContext *ctx) { return c.get(ctx, &body, capacity < 0 ? nullptr : &area); });
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.reports.empty());
      if (capacity >= c.size) {
        EXPECT_EQ(body, buffer);
        // Using the caller's buffer must cost no allocation.
        EXPECT_EQ(r.allocations, 0);
      } else {
        EXPECT_NE(body, buffer) << "a buffer too small for the body is not written";
        EXPECT_EQ(r.allocations, 1);
        // A body that did not fit was allocated from the result pool and belongs to the caller,
        // who returns it to the same pool.
        vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, body);
      }
    }
  }
}

TEST_F(ResultStorage, TextStorageIsCutToTheAreaOrTheLimit) {
  auto *get = shared<StringAreaFn>("vql_RovINf2StringGetArea");
  char buffer[8];
  ResultArea area{0, 0, sizeof buffer, buffer};
  struct Case { bool withArea; int length; int cut; const char *warning; };
  // Lengths here include the terminator: 65536 bytes pass uncut, and the warning for 70000 speaks
  // of 65,535 characters. An area of 8 takes 8 and cuts 11 to 8. Without an area only the general
  // limit applies.
  const Case cases[] = {
      {true, 8, 8, nullptr},
      {true, 11, 8, "W 1205169 String result cut to the area's capacity [m] @1037"},
      {false, 11, 11, nullptr},
      {false, 65536, 65536, nullptr},
      {false, 70000, 65536, "W 1205003 String result cut at 65,535 characters [m] @1037"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.withArea ? " with an area" : ""));
    char *out = nullptr;
    int length = c.length;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The getter both reads and overwrites the length, so it is set again inside the body. If
      // the body ran a second time, it would otherwise start from the cut length and give no
      // warning.
      length = c.length;
      return get(ctx, &out, c.withArea ? &area : nullptr, &length, "m");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(length, c.cut);
    ASSERT_EQ(r.reports.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      // Only the start is compared, so whatever follows the site prefix in the report is left
      // open.
      EXPECT_EQ(kyttest::described(r)[0].substr(0, std::strlen(c.warning)), c.warning);
    }
    if (c.withArea) {
      // The text lies in the test's own buffer here, so only the other branch may free it.
      EXPECT_EQ(out, buffer);
    } else {
      vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, out);
    }
  }
}

}  // namespace
