// The numbers read as Julian day numbers: Integer, Real and Decimal into Date, Time and
// TimeStamp, in both zone kinds, across midnight, and into a caller's area.
#include <kytmethod/scalars.h>

#include <cmath>
#include <cstring>

#include "support.h"

namespace {

using classtest::Outcome;
using classtest::outcomeOf;

class Julian : public kyttest::StandIn {};

// The expected result text includes the zone mark that expectAll adds for TimeStamps.
struct Case {
  const char *method;
  std::vector<ValueCell> args;
  Outcome expected;
};

// Adds the zone mark to TimeStamps alone, since the common text of a Time already ends in GMT when
// its kind is RELATIVE. Without it a TimeStamp of the wrong kind would pass unnoticed.
std::string zoneOf(const ValueCell &c) {
  if (c.classNumber != KYT_TIMESTAMP) return "";
  const TimeRecord &t = static_cast<const TimeStampValue *>(c.payload.p)->time;
  return t.zoneKind == KYT_ZONE_RELATIVE ? " GMT" : "";
}

// Runs each case and compares status, result text and reports at once, then looks at the
// precision, which the text does not settle.
void expectAll(const std::vector<Case> &cases, kythost::CallOptions options = {}) {
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << kythost::render(c.args[0]));
    auto r = kyttest::call(c.method, c.args, options);
    Outcome o = outcomeOf(r);
    o.result += zoneOf(r.result);
    EXPECT_EQ(o, c.expected);
    // Only Time and TimeStamp bodies begin with a precision. A failed call has no body to read,
    // nor has NIL, and a Date has no such field, so all three are kept out before the pointer is
    // followed.
    if (r.status == 0 && r.result.classNumber != KYT_NIL && r.result.classNumber != KYT_DATE) {
      EXPECT_EQ(*static_cast<const int32_t *>(r.result.payload.p), 6) << "precision";
    }
  }
}

// A Julian day starts at noon, so this whole number is 12:00 on that date. Its midnight lies at
// -0.5, 18:00 at +0.25, and +0.75 is already 06:00 on 2 January.
constexpr int kJan1 = 2451545;  // 2000-01-01

// The date changes at a half: kJan1 - 0.5 is midnight and still 1 January, while 0.0000001 of a
// day less, about 9 milliseconds, is 31 December. A NIL zone kind makes an Integer's TimeStamp
// RELATIVE.
TEST_F(Julian, DaysAndTheirFractions) {
  auto &v = values();
  const ValueCell fixed = v.integer(KYT_ZONE_FIXED), relative = v.integer(KYT_ZONE_RELATIVE);
  expectAll({
      {"VQL_MTD_INTEGER_I_CONVERTTODATE", {v.integer(kJan1)}, {0, "date 2000-01-01", {}}},
      {"VQL_MTD_REAL_I_CONVERTTODATE", {v.real(kJan1 - 0.5)}, {0, "date 2000-01-01", {}}},
      {"VQL_MTD_REAL_I_CONVERTTODATE", {v.real(kJan1 - 0.5000001)}, {0, "date 1999-12-31", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTODATE", {v.decimal("2460370", 7, 0)}, {0, "date 2024-02-29", {}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), fixed},
       {0, "timestamp 2000-01-01 12:00:00.000000", {}}},
      {"VQL_MTD_REAL_I_CONVERTTOTIME", {v.real(kJan1 + 0.25), fixed}, {0, "time 18:00:00.000000", {}}},
      {"VQL_MTD_REAL_I_CONVERTTOTIMESTAMP", {v.real(kJan1 + 0.25), fixed},
       {0, "timestamp 2000-01-01 18:00:00.000000", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOTIME", {v.decimal("2451545.75", 18, 11), fixed}, {0, "time 06:00:00.000000", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOTIMESTAMP", {v.decimal("2451545.25", 18, 11), fixed},
       {0, "timestamp 2000-01-01 18:00:00.000000", {}}},
      // In zone 0 RELATIVE is the same instant kept as Greenwich time.
      {"VQL_MTD_REAL_I_CONVERTTOTIME", {v.real(kJan1 + 0.25), relative}, {0, "time 18:00:00.000000 GMT", {}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), v.nil()},
       {0, "timestamp 2000-01-01 12:00:00.000000 GMT", {}}},
      {"VQL_MTD_REAL_I_CONVERTTODATE", {v.nil()}, {0, "NIL", {}}},
  });
}

// A RELATIVE time is stored as Greenwich time: where that crosses midnight, the date moves.
TEST_F(Julian, TheRelativeCarryAcrossMidnight) {
  auto &v = values();
  const ValueCell relative = v.integer(KYT_ZONE_RELATIVE), fixed = v.integer(KYT_ZONE_FIXED);
  // Set before the calls, as the zone moves only the RELATIVE results; the FIXED case in the table
  // keeps local noon and its date.
  standin::setZone(13, 0);  // local noon is 23:00 the day before in Greenwich
  expectAll({
      {"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), relative},
       {0, "timestamp 1999-12-31 23:00:00.000000 GMT", {}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), fixed},
       {0, "timestamp 2000-01-01 12:00:00.000000", {}}},
  });
  standin::setZone(-8, 0);  // local 18:00 is 02:00 the day after
  // The TimeStamps take the day over to 2 January. A Time has no date to move, so from the same
  // instant only 02:00 is left.
  expectAll({
      {"VQL_MTD_REAL_I_CONVERTTOTIMESTAMP", {v.real(kJan1 + 0.25), relative},
       {0, "timestamp 2000-01-02 02:00:00.000000 GMT", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOTIMESTAMP", {v.decimal("2451545.25", 9, 2), relative},
       {0, "timestamp 2000-01-02 02:00:00.000000 GMT", {}}},
      {"VQL_MTD_REAL_I_CONVERTTOTIME", {v.real(kJan1 + 0.25), relative}, {0, "time 02:00:00.000000 GMT", {}}},
  });
}

// Day 0 lies in 4713 BC, far before year 1. NaN needs a case of its own because every ordered
// comparison with it is false, so a careless range test would let it through, and 1e300 is beyond
// any integer type. An unknown zone kind is refused as well, and so is a NIL kind for a Decimal's
// Time, though an Integer's TimeStamp takes NIL.
TEST_F(Julian, Refusals) {
  auto &v = values();
  const ValueCell fixed = v.integer(KYT_ZONE_FIXED);
  expectAll({
      {"VQL_MTD_INTEGER_I_CONVERTTODATE", {v.integer(0)},
       {1204484, "untouched", {"E 1204484 date outside the years 1 to 9999 [VQL_MTD_INTEGER_I_CONVERTTODATE] @37 {\"\"}"}}},
      {"VQL_MTD_REAL_I_CONVERTTODATE", {v.real(NAN)},
       {1204484, "untouched", {"E 1204484 date outside the years 1 to 9999 [VQL_MTD_REAL_I_CONVERTTODATE] @37 {\"\"}"}}},
      {"VQL_MTD_REAL_I_CONVERTTOTIMESTAMP", {v.real(1e300), fixed},
       {1204484, "untouched", {"E 1204484 date outside the years 1 to 9999 [VQL_MTD_REAL_I_CONVERTTOTIMESTAMP] @37 {\"\"}"}}},
      {"VQL_MTD_REAL_I_CONVERTTOTIME", {v.real(kJan1), v.integer(7)},
       {1204523, "untouched", {"E 1204523 zone kind neither RELATIVE nor FIXED [VQL_MTD_REAL_I_CONVERTTOTIME] @38"}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), v.integer(7)},
       {1204523, "untouched", {"E 1204523 zone kind neither RELATIVE nor FIXED [vql_RovINfTimeConstruct] @38"}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOTIME", {v.decimal("1", 1, 0), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_DECIMAL_I_CONVERTTOTIME] @41 {\"type\"}"}}},
  });
}

// The result goes into a caller's buffer that holds it, and a failing conversion writes nothing.
TEST_F(Julian, IntoTheCallersArea) {
  auto &v = values();
  // The flag inBuffer is false for two reasons: the area is one byte short, as 35 is for a
  // TimeStamp of 36, or the conversion itself fails, as for day -5.
  struct Into { const char *method; std::vector<ValueCell> args; int capacity; bool inBuffer; };
  for (const Into &c : {Into{"VQL_MTD_INTEGER_I_CONVERTTODATE", {v.integer(kJan1)}, 8, true},
                        Into{"VQL_MTD_REAL_I_CONVERTTOTIME", {v.real(kJan1), v.integer(1)}, 28, true},
                        Into{"VQL_MTD_DECIMAL_I_CONVERTTOTIMESTAMP", {v.decimal("2451545", 7, 0), v.integer(0)}, 36, true},
                        Into{"VQL_MTD_INTEGER_I_CONVERTTOTIMESTAMP", {v.integer(kJan1), v.integer(0)}, 35, false},
                        Into{"VQL_MTD_INTEGER_I_CONVERTTODATE", {v.integer(-5)}, 8, false}}) {
    SCOPED_TRACE(testing::Message() << c.method << " into " << c.capacity);
    // Aligned so that the address is no reason to pass the buffer over, and larger than the
    // largest capacity in the table.
    alignas(8) char buffer[40];
    // A known filling, so that any byte written shows in the comparison below.
    std::memset(buffer, 'u', sizeof buffer);
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = kyttest::call(c.method, c.args, {.area = &area});
    // The status is tested first, as the payload means nothing after a failure.
    EXPECT_EQ(r.status == 0 && r.result.payload.p == buffer, c.inBuffer);
    if (!c.inBuffer) {
      // All 40 bytes are compared, so a result begun in the buffer and then moved elsewhere would
      // be caught too.
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'u'));
    }
  }
}

}  // namespace
