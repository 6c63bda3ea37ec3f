// The numeric helpers through the loaded library: rounding, floor and ceiling of every numeric
// class, the packed decimal representation and its conversions, the routers.
#include <kytmethod/numeric.h>

#include <server/arealib.h>

#include <cmath>
#include <cstring>
#include <random>

#include "decimal_digits.h"
#include "support.h"

namespace {

using classtest::reported;
using classtest::shared;
using kyttest::StandIn;

using FloorFn = int(MethodContext *, const ValueCell *, const ValueCell *, ResultArea *,
                    ValueCell **, short);
using RoundToFn = int(MethodContext *, double, int, double *);
using RoundFn = double(MethodContext *, double, int);
using TruncFn = double(MethodContext *, double, int);
using DefDecFn = int(MethodContext *, DecimalValue **, unsigned char **, int, int, ResultArea *);
using ToStringFn = void(MethodContext *, const unsigned char *, char *, int);
using FromStringFn = void(MethodContext *, unsigned char **, const char *, int);
using DecTruncFn = void(MethodContext *, char *, DecimalTypeInfo *, int);
using DecRoundFn = int(MethodContext *, char *, DecimalTypeInfo *, int, int *);
using ToDoubleFn = void(MethodContext *, const unsigned char *, int, int, double *);
using FromDoubleFn = int(MethodContext *, double, unsigned char *, int, int, const char *);
using GetAreaFn = int(MethodContext *, double **, ResultArea *);
using RouterFn = void(MethodContext *, const char *, int, const char *);

// ---- rounding and truncating doubles --------------------------------------------------------

class Rounding : public StandIn {};

// Each row goes through both entry points, the one that returns a status and writes through a
// pointer and the one that returns the value. Negative places count left of the decimal point:
// 1250 at -2 is 12.5 hundreds, a tie, and becomes 1300, while -1250 becomes -1300. The ties 2.5,
// 1250 and 0.125 are exact in binary, so they are real halves.
TEST_F(Rounding, HalvesGoAwayFromZeroAtAnyPlaces) {
  struct Case { double x; int places; double expected; };
  // The two 1204998 rows matter because the value-returning form hands back that same number on
  // overflow. Here it is a real result and has to come with status 0 and no report.
  const Case cases[] = {
      {2.7, 0, 3}, {2.5, 0, 3}, {-2.5, 0, -3}, {-2.7, 0, -3}, {1250, -2, 1300},
      {-1250, -2, -1300}, {1234, -2, 1200}, {0.125, 2, 0.13}, {-0.125, 2, -0.13},
      {7, 2, 7}, {1204998.0, 0, 1204998.0}, {1204997.6, 0, 1204998.0},
  };
  auto *roundTo = shared<RoundToFn>("vql_RovINfroundTo");
  auto *round = shared<RoundFn>("vql_RovINfround");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " to " << c.places);
    // No row expects -1, so a call that leaves its output unwritten fails the comparison.
    double q = -1, plain = -1;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      plain = round(ctx, c.x, c.places);
      return roundTo(ctx, c.x, c.places, &q);
    });
    EXPECT_EQ(r.status, 0) << "a genuine 1204998.0 is no overflow";
    EXPECT_TRUE(r.reports.empty());
    EXPECT_DOUBLE_EQ(q, c.expected);
    EXPECT_DOUBLE_EQ(plain, c.expected);
  }
}

// The two forms signal overflow differently. The pointer form returns the code and leaves the
// output alone; the plain form has no status and returns the code as a double, so its caller can
// tell it from a true 1204998.0 only by the report.
TEST_F(Rounding, OverflowIsReportedApartFromTheValue) {
  struct Case { double x; int places; };
  // The first three rows have finite input but a scaling beyond a double's range of about 1.8e308:
  // 1e300 times 10^10 is 1e310, and 10^400 for places -400 cannot be held at all. The last two are
  // not finite to begin with.
  const Case cases[] = {{1e300, 10}, {1, -400}, {-1e300, 10}, {NAN, 0}, {INFINITY, 0}};
  auto *roundTo = shared<RoundToFn>("vql_RovINfroundTo");
  auto *round = shared<RoundFn>("vql_RovINfround");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " to " << c.places);
    double q = 42;
    auto r = kyttest::scope([&](MethodContext *ctx) { return roundTo(ctx, c.x, c.places, &q); });
    EXPECT_EQ(r.status, 1204998);
    EXPECT_EQ(q, 42) << "no value on overflow";
    // The report names vql_RovINfround although the call went through vql_RovINfroundTo, so both
    // forms share one method name in their messages.
    EXPECT_EQ(reported(r), (std::vector<std::string>{
                               "E 1204998 numeric overflow [vql_RovINfround] @43"}));
    double plain = 0;
    r = kyttest::scope([&](MethodContext *ctx) {
      plain = round(ctx, c.x, c.places);
      // The plain form yields no status, so one is made from the returned number.
      return plain == 1204998.0 ? 1204998 : 0;
    });
    EXPECT_EQ(plain, 1204998.0);
    EXPECT_EQ(r.reports.size(), 1u);
  }
}

// Truncation drops digits for either sign, so it differs from floor on negatives: -2.789 at 2
// gives -2.78, not -2.79. It differs from rounding too: 1299 at -2 gives 1200, where rounding
// would give 1300.
TEST_F(Rounding, TruncationGoesTowardZero) {
  struct Case { double x; int places; double expected; };
  const Case cases[] = {
      {2.789, 2, 2.78}, {-2.789, 2, -2.78}, {1234.5, -2, 1200}, {-1299, -2, -1200},
      {1299, -2, 1200}, {0.123456789012345, 12, 0.123456789012}, {5, 0, 5},
  };
  auto *trunc = shared<TruncFn>("vql_RovINftrunc");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " to " << c.places);
    double q = 0;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      q = trunc(ctx, c.x, c.places);
      return 0;
    });
    EXPECT_NEAR(q, c.expected, 1e-12);
    EXPECT_TRUE(r.reports.empty());
  }
}

// ---- floor and ceiling ----------------------------------------------------------------------

class FloorCeil : public StandIn {};

// One row serves both directions. cls is passed as the class argument and is also the class
// expected of the result; floor and ceil hold the rendered text, which for a decimal shows its
// precision, its scale and the packed bytes in hex with the sign in the last nibble.
struct FloorCase {
  const char *what;
  short cls;
  ValueCell x, significance;
  const char *floor, *ceil;
};

// The expected values follow floor(x / s) * s and ceil(x / s) * s, so a negative significance
// turns the direction round. For 7 and -2 the quotient is -3.5: floor takes -4 and gives 8,
// ceiling takes -3 and gives 6.
TEST_F(FloorCeil, EveryNumericClassWithBothSignsOfSignificance) {
  auto &v = values();
  // Decimal results keep the scale of x, not that of the significance: 123.45 by 0.1 floors to
  // 123.40, shown as 12340c at scale 2. For -123.45 the floor lies further from zero, -123.50,
  // shown as 12350d.
  const FloorCase cases[] = {
      {"7, 2", KYT_INTEGER, v.integer(7), v.integer(2), "6", "8"},
      {"-7, 2", KYT_INTEGER, v.integer(-7), v.integer(2), "-8", "-6"},
      {"7, -2", KYT_INTEGER, v.integer(7), v.integer(-2), "8", "6"},
      {"-7, -2", KYT_INTEGER, v.integer(-7), v.integer(-2), "-6", "-8"},
      {"on a multiple", KYT_INTEGER, v.integer(8), v.integer(2), "8", "8"},
      {"short", KYT_SHORT, v.shortValue(-7), v.shortValue(2), "-8", "-6"},
      {"float", KYT_FLOAT, v.floatValue(7.5f), v.floatValue(2), "6", "8"},
      {"real", KYT_REAL, v.real(-7.25), v.real(0.5), "-7.5", "-7"},
      {"real, negative significance", KYT_REAL, v.real(7.25), v.real(-0.5), "7.5", "7"},
      {"decimal", KYT_DECIMAL, v.decimal("123.45", 5, 2), v.decimal("0.1", 2, 1),
       "decimal(5,2) 12340c", "decimal(5,2) 12350c"},
      {"negative decimal", KYT_DECIMAL, v.decimal("-123.45", 5, 2), v.decimal("0.1", 2, 1),
       "decimal(5,2) 12350d", "decimal(5,2) 12340d"},
      {"decimal by integer", KYT_DECIMAL, v.decimal("-7.5", 4, 1), v.integer(2),
       "decimal(4,1) 00080d", "decimal(4,1) 00060d"},
  };
  auto *floor = shared<FloorFn>("vql_RovINfFloor");
  auto *ceil = shared<FloorFn>("vql_RovINfCeil");
  for (const FloorCase &c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [fn, expected] : {std::pair{floor, c.floor}, std::pair{ceil, c.ceil}}) {
      // A fresh marked cell for each call keeps the floor result from passing as the ceiling
      // result.
      ValueCell out = kythost::untouched();
      auto r = kyttest::scope([&](MethodContext *ctx) {
        ValueCell *p = &out;
        return fn(ctx, &c.x, &c.significance, nullptr, &p, c.cls);
      });
      EXPECT_EQ(r.status, 0);
      // The significance may be of another class, as in the row of a decimal by an integer; the
      // result still takes the class of x.
      EXPECT_EQ(out.classNumber, c.cls) << "the class of the receiver";
      EXPECT_EQ(kythost::render(out), expected);
    }
  }
}

// Zero is recognised by value in each class tried, also for a decimal 0.00 whose scale differs
// from that of x. The refusal leaves the output cell unwritten, and the report names whichever of
// the two functions was called.
TEST_F(FloorCeil, ZeroSignificanceIsRefusedWhateverTheClass) {
  auto &v = values();
  const std::pair<ValueCell, ValueCell> cases[] = {
      {v.integer(7), v.integer(0)},
      {v.decimal("1.5", 2, 1), v.decimal("0.00", 3, 2)},
      {v.real(2.5), v.real(0.0)},
  };
  auto *floor = shared<FloorFn>("vql_RovINfFloor");
  auto *ceil = shared<FloorFn>("vql_RovINfCeil");
  for (const auto &[x, sig] : cases) {
    ValueCell out = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      ValueCell *p = &out;
      return floor(ctx, &x, &sig, nullptr, &p, static_cast<short>(x.classNumber));
    });
    EXPECT_EQ(r.status, 1204538);
    EXPECT_TRUE(kythost::isUntouched(out));
    EXPECT_EQ(reported(r), (std::vector<std::string>{
        "E 1204538 significance is 0 [vql_RovINfFloor] @43 {\"significance\"}"}));
    r = kyttest::scope([&](MethodContext *ctx) {
      ValueCell *p = &out;
      return ceil(ctx, &x, &sig, nullptr, &p, static_cast<short>(x.classNumber));
    });
    EXPECT_EQ(reported(r), (std::vector<std::string>{
        "E 1204538 significance is 0 [vql_RovINfCeil] @43 {\"significance\"}"}));
  }
}

TEST_F(FloorCeil, ACallersAreaDescribesDigitsOnlyOfAResult) {
  auto &v = values();
  const ValueCell x = v.decimal("7.25", 3, 2);
  auto *floor = shared<FloorFn>("vql_RovINfFloor");
  char mine[16];
  // The first significance makes the call fail and the second lets it succeed, giving 7.00 from
  // 7.25, so both branches below are reached with the same starting descriptor.
  for (const char *significance : {"0.00", "0.50"}) {
    SCOPED_TRACE(significance);
    const ValueCell sig = v.decimal(significance, 3, 2);
    // The descriptor starts with a state and a capacity that differ from the 1 and 10 of a
    // success, so a change made before a failure would show.
    ResultArea area{7, 8, 16, mine};
    ValueCell out = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      ValueCell *p = &out;
      return floor(ctx, &x, &sig, &area, &p, KYT_DECIMAL);
    });
    if (r.status) {
      // A failure leaves the descriptor as the caller gave it, never pointing at freed digits.
      EXPECT_EQ(area.buffer, mine);
      EXPECT_EQ(area.capacity, 16);
      EXPECT_EQ(area.state, 7);
    } else {
      EXPECT_EQ(area.state, 1);
      // Ten bytes are what the largest precision needs: 18 / 2 + 1.
      EXPECT_EQ(area.capacity, 10);
      EXPECT_EQ(static_cast<void *>(area.buffer), static_cast<DecimalValue *>(out.payload.p)->digits);
    }
  }
}

// Seven is not a multiple of two, so the result needs a correction after the remainder: floor
// subtracts and ceiling adds. Each of these steps is made to fail in turn, and whatever the step,
// the caller sees the same code with the word for the operation as its parameter.
TEST_F(FloorCeil, AFailingStepIsReportedWithTheOperationWord) {
  ValueCell x = values().integer(7), sig = values().integer(2);
  auto *floor = shared<FloorFn>("vql_RovINfFloor");
  auto *ceil = shared<FloorFn>("vql_RovINfCeil");
  for (const char *step : {"vql_OperateExecMod", "vql_OperateExecSub"}) {
    SCOPED_TRACE(step);
    ValueCell out = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The failure is armed inside the scope, just before the call it is meant for.
      standin::failCall(step, 1, 8);
      ValueCell *p = &out;
      return floor(ctx, &x, &sig, nullptr, &p, KYT_INTEGER);
    });
    EXPECT_EQ(r.status, 1204927);
    EXPECT_EQ(reported(r), (std::vector<std::string>{
        "E 1204927 precision above 18 or an arithmetic step failed [vql_RovINfFloor] @43 {\"floor\"}"}));
    EXPECT_TRUE(kythost::isUntouched(out));
  }
  ValueCell out = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall("vql_OperateExecAdd", 1, 8);
    ValueCell *p = &out;
    return ceil(ctx, &x, &sig, nullptr, &p, KYT_INTEGER);
  });
  EXPECT_EQ(reported(r), (std::vector<std::string>{
      "E 1204927 precision above 18 or an arithmetic step failed [vql_RovINfCeil] @43 {\"ceil\"}"}));
}

// Decimal and Real treat a caller's area differently. A decimal result gets a new digit block and
// the descriptor is pointed at it, whereas a Real is written straight into the caller's storage
// when it has room for a double.
TEST_F(FloorCeil, ResultsGoToTheCallersArea) {
  ValueCell x = values().decimal("123.45", 5, 2), sig = values().decimal("0.1", 2, 1);
  char buffer[16] = "untouched";
  ResultArea area{};
  ValueCell out{};
  // The area is the caller's, outside the world: keep what the successful run left in it.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The buffer's 16 bytes would hold the 10-byte digit block, so finding its text unchanged
    // shows that the new block is a rule and not a matter of space. The 7 in the reserved field
    // must come back as 0.
    ResultArea mine{0, 7, 16, buffer};
    ValueCell *p = &out;
    int st = shared<FloorFn>("vql_RovINfFloor")(ctx, &x, &sig, &mine, &p, KYT_DECIMAL);
    // The descriptor lives only inside the lambda, so it is copied out on success for the checks
    // that follow.
    if (st == 0) area = mine;
    return st;
  });
  ASSERT_EQ(r.status, 0);
  auto *d = static_cast<DecimalValue *>(out.payload.p);
  EXPECT_EQ(area.state, 1);
  EXPECT_EQ(area.reserved, 0);
  EXPECT_EQ(area.capacity, 10);
  EXPECT_EQ(area.buffer, reinterpret_cast<char *>(d->digits)) << "a new digit block, not the caller's";
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(kythost::render(out), "decimal(5,2) 12340c");

  ValueCell rx = values().real(7.25), rs = values().real(0.5);
  double body = 0;
  // The capacity is exactly that of one double, the smallest that lets the result stay in place.
  ResultArea realArea{0, 0, sizeof body, reinterpret_cast<char *>(&body)};
  r = kyttest::scope([&](MethodContext *ctx) {
    ValueCell *p = &out;
    return shared<FloorFn>("vql_RovINfFloor")(ctx, &rx, &rs, &realArea, &p, KYT_REAL);
  });
  // The result cell points at the caller's own variable, so that variable must outlive the cell.
  EXPECT_EQ(out.payload.p, &body);
  EXPECT_EQ(body, 7.0);
}

// ---- packed decimals --------------------------------------------------------------------------

class PackedDecimal : public StandIn {};

std::string hex(const unsigned char *p, int n) {
  std::string s;
  // Room for a space, two hex digits and the terminator, the longest piece written per byte.
  char b[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}

TEST_F(PackedDecimal, DoublesArePackedFromTheirShortestText) {
  struct Case { double x; int precision, scale; const char *bytes; };
  const Case cases[] = {
      {123.456, 6, 3, "01 23 45 6C"},
      {-12.34, 4, 2, "01 23 4D"},
      {123.456, 18, 2, "00 00 00 00 00 00 00 12 34 5C"},
      {999, 3, 0, "99 9C"},
      {0.57, 3, 2, "05 7C"},
      {-0.005, 3, 2, "00 0C"},
      {-0.0, 2, 0, "00 0C"},
      {123456789012345678.0, 18, 0, "01 23 45 67 89 01 23 45 68 0C"},
      {1.5e-7, 8, 7, "00 00 00 00 1C"},
  };
  auto *defDec = shared<DefDecFn>("vql_RovINfdefDecProperties");
  auto *fromDouble = shared<FromDoubleFn>("vql_RovINfdoubleToDecimal");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    DecimalValue *h = nullptr;
    unsigned char *digits = nullptr;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The constructor has to run first: it supplies the digit block and the length that the
      // conversion is given.
      if (int st = defDec(ctx, &h, &digits, c.precision, c.scale, nullptr)) return st;
      return fromDouble(ctx, c.x, digits, h->type.length, c.scale, "VQL_MTD_X");
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(h->digits, digits);
    EXPECT_EQ(h->type.tag, 'A');
    // Each byte holds two digits, except that the last gives one nibble to the sign. Precision 3
    // fills 2 bytes exactly, while precision 6 takes 4 bytes and leaves one spare leading digit.
    EXPECT_EQ(h->type.length, c.precision / 2 + 1);
    EXPECT_EQ(hex(digits, h->type.length), c.bytes);
  }
}

TEST_F(PackedDecimal, AValueThatDoesNotFitIsReportedUnderTheMethod) {
  // The field keeps the value's lowest digits: no byte of it is left as it was.
  struct Case { double x; int length; const char *bytes; };
  // Two bytes hold three digits and a sign, so -12345 leaves 345 with D, and 1000 leaves 000 with
  // C, because a zero carries the plus sign. Values that are not finite leave a zero field as
  // well.
  const Case cases[] = {
      {1e20, 10, "00 00 00 00 00 00 00 00 00 0C"},
      {1000.0, 2, "00 0C"},
      {-12345.0, 2, "34 5D"},
      {NAN, 10, "00 00 00 00 00 00 00 00 00 0C"},
      {-INFINITY, 3, "00 00 0C"},
  };
  auto *fromDouble = shared<FromDoubleFn>("vql_RovINfdoubleToDecimal");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    unsigned char digits[10];
    // The filler is found in none of the expected fields, so a byte the conversion skipped would
    // show up.
    std::memset(digits, 0xEE, sizeof digits);
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The last argument is the name the report is made under, so the message points to the
      // calling method and not to this helper.
      return fromDouble(ctx, c.x, digits, c.length, 0, "VQL_MTD_DATE_I_CONVERTTODECIMAL");
    });
    EXPECT_EQ(r.status, 1205409);
    EXPECT_EQ(reported(r), (std::vector<std::string>{
        "E 1205409 value does not fit the Decimal field [VQL_MTD_DATE_I_CONVERTTODECIMAL] @43"}));
    EXPECT_EQ(hex(digits, c.length), c.bytes);
  }
}

// A value never holds more digits than its precision, an even one included.
TEST_F(PackedDecimal, AValueIntoADecimalKeepsToItsPrecision) {
  struct Case { double x; int precision, scale; int status; const char *bytes; };
  // An even precision leaves a spare nibble, so the byte length alone is too weak a limit.
  // Decimal(4,0) has 3 bytes with room for five digits; 12345 would fit them but exceeds four
  // digits, so it is reported and the field keeps 2345 as 02 34 5C.
  const Case cases[] = {
      {999, 3, 0, 0, "99 9C"},
      {9999, 4, 0, 0, "09 99 9C"},
      {12345, 4, 0, 1205409, "02 34 5C"},
      {12345, 5, 0, 0, "12 34 5C"},
      {-10000, 4, 0, 1205409, "00 00 0C"},
      {-1234.5, 4, 1, 1205409, "02 34 5D"},
      {123456789, 8, 0, 1205409, "02 34 56 78 9C"},
  };
  auto *defDec = shared<DefDecFn>("vql_RovINfdefDecProperties");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " into Decimal(" << c.precision << "," << c.scale << ")");
    DecimalValue *h = nullptr;
    unsigned char *digits = nullptr;
    std::string hexOfFailed;  // the field of a failed call, whose blocks it gives back
    auto r = kyttest::scope([&](MethodContext *ctx) {
      if (int st = defDec(ctx, &h, &digits, c.precision, c.scale, nullptr)) return st;
      // This form takes the whole value and so can see its precision; the raw form used in the
      // tests above gets only a length in bytes.
      const int st = kyt::doubleToDecimalValue(ctx, c.x, h, "VQL_MTD_X");
      if (st) {
        // The bytes must be copied out before the digit block is freed on the next line.
        hexOfFailed = hex(digits, h->type.length);
        // The constructor made two blocks, the value and its digits, and each is freed on its own.
        // After a success they are kept, because the checks below still read them.
        vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, digits);
        vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, h);
      }
      return st;
    });
    EXPECT_EQ(r.status, c.status);
    if (c.status) {
      EXPECT_EQ(reported(r), (std::vector<std::string>{"E 1205409 value does not fit the Decimal field [VQL_MTD_X] @43"}));
      EXPECT_EQ(hexOfFailed, c.bytes);
    } else {
      EXPECT_EQ(hex(digits, h->type.length), c.bytes);
    }
  }
}

TEST_F(PackedDecimal, ConstructorFillsACallersDescriptor) {
  char buffer[4] = "abc";
  // The smallest and the largest precision both report a capacity of 10, so the digit block has
  // one size whatever the precision, though precision 1 uses a single byte of it.
  for (int precision : {1, 18}) {
    ResultArea area{0, 5, 4, buffer};
    DecimalValue *h = nullptr;
    unsigned char *digits = nullptr;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      return shared<DefDecFn>("vql_RovINfdefDecProperties")(ctx, &h, &digits, precision, 0, &area);
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(area.state, 1);
    EXPECT_EQ(area.reserved, 0);
    EXPECT_EQ(area.capacity, 10);
    EXPECT_EQ(area.buffer, reinterpret_cast<char *>(digits));
    EXPECT_EQ(h->digits, digits);
    EXPECT_EQ(h->type.precision, precision);
    EXPECT_STREQ(buffer, "abc");
  }
}

// Only nibble D reads as minus here; A, B and C all read as plus, and both the string and the
// double conversion must agree on that. The digit string is 19 digits, right-aligned and padded
// with zeros, followed by the sign at index 19, with no terminator.
TEST_F(PackedDecimal, DigitStringsAndDoublesReadOneSignRule) {
  struct Case { std::vector<unsigned char> packed; int scale; const char *digits; double value; };
  const Case cases[] = {
      {{0x01, 0x23, 0x4D}, 2, "0000000000000001234-", -12.34},
      {{0x01, 0x23, 0x4C}, 2, "0000000000000001234+", 12.34},
      {{0x01, 0x23, 0x4B}, 2, "0000000000000001234+", 12.34},
      {{0x01, 0x23, 0x4A}, 2, "0000000000000001234+", 12.34},
      {{0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x5D}, 0, "0000123456789012345-",
       -123456789012345.0},
  };
  auto *toString = shared<ToStringFn>("vql_RovINfdecimalToString");
  auto *fromString = shared<FromStringFn>("vql_RovINfstringToDecimal");
  auto *toDouble = shared<ToDoubleFn>("vql_RovINfdecimalToDouble");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.digits);
    char ds[20];
    double v = 0;
    unsigned char back[10] = {};
    // The function takes the address of a pointer; here that pointer leads to the local array,
    // which is then filled in place.
    unsigned char *pb = back;
    const int length = static_cast<int>(c.packed.size());
    kyttest::scope([&](MethodContext *ctx) {
      toString(ctx, c.packed.data(), ds, length);
      toDouble(ctx, c.packed.data(), length, c.scale, &v);
      fromString(ctx, &pb, ds, length);
      return 0;
    });
    EXPECT_EQ(std::string(ds, 20), c.digits);
    double expected = c.value;
    // Dividing twice by 10.0 rounds twice and may differ in the last bit from the literal. The
    // comparison below is exact, so the expected value is computed by the same steps.
    if (c.scale == 2) expected = (c.value < 0 ? -1234 : 1234) / 10.0 / 10.0;
    EXPECT_EQ(v, expected) << "divided by 10.0 once for each unit of scale";
    // Packing writes only the signs C and D, so a round trip turns 4A and 4B into 4C, while the
    // digit in the upper nibble stays.
    unsigned char canonical = static_cast<unsigned char>((c.packed.back() & 0xF0) |
                                                         (c.value < 0 ? 0xD : 0xC));
    EXPECT_EQ(back[length - 1], canonical);
    EXPECT_EQ(hex(back, length - 1), hex(c.packed.data(), length - 1));
  }
}

// The expected strings count units at the original scale, which rounding does not change: cleared
// places become zeros and are not removed. The new precision belongs to rounding alone, as
// truncation cannot lengthen a number.
struct DigitCase {
  const char *what;
  const char *value;
  int precision, scale, places;
  const char *rounded;
  int newPrecision;
  const char *truncated;
};

class DigitStrings : public StandIn {
 protected:
  // The string is built by the library's own unpacking of a host-made decimal, so these tests
  // start from the same layout the library produces.
  static std::string digitsOf(const char *text, int precision, int scale) {
    ValueCell d = kyttest::host().values().decimal(text, precision, scale);
    auto *v = static_cast<DecimalValue *>(d.payload.p);
    char ds[20];
    shared<ToStringFn>("vql_RovINfdecimalToString")(standin::context(), v->digits, ds, v->type.length);
    return std::string(ds, 20);
  }
};

TEST_F(DigitStrings, RoundAndTruncateAtPlaces) {
  // A carry out of the top digit raises the precision by one: 99.9 at 0 becomes 100.0, which is
  // 1000 units and needs 4 digits instead of 3. With 18 digits this gives 19, still with status 0,
  // so the caller has to check the limit of 18. A result of zero loses its minus sign.
  const DigitCase cases[] = {
      {"carry raises precision", "99.9", 3, 1, 0, "0000000000000001000+", 4, "0000000000000000990+"},
      {"negative rounds to zero", "-0.4", 2, 1, 0, "0000000000000000000+", 2, "0000000000000000000+"},
      {"one place", "123.456", 6, 3, 1, "0000000000000123500+", 6, "0000000000000123400+"},
      {"at the scale", "123.456", 6, 3, 3, "0000000000000123456+", 6, "0000000000000123456+"},
      {"carry at 99.95", "99.95", 4, 2, 1, "0000000000000010000+", 5, "0000000000000009990+"},
      {"negative half", "-0.45", 3, 2, 1, "0000000000000000050-", 3, "0000000000000000040-"},
      {"negative places", "1234", 4, 0, -2, "0000000000000001200+", 4, "0000000000000001200+"},
      {"units cleared", "-1299", 4, 0, -2, "0000000000000001300-", 4, "0000000000000001200-"},
      {"small negative truncated", "-0.04", 3, 2, 1, "0000000000000000000+", 3, "0000000000000000000+"},
      {"precision 18 carry", "999999999999999999", 18, 0, -1, "1000000000000000000+", 19,
       "0999999999999999990+"},
      {"precision 18 unchanged", "999999999999999999", 18, 0, 0, "0999999999999999999+", 18,
       "0999999999999999999+"},
      {"beyond every digit", "5", 1, 0, -19, "0000000000000000000+", 1, "0000000000000000000+"},
  };
  auto *round = shared<DecRoundFn>("vql_RovINfdecimalRound");
  auto *trunc = shared<DecTruncFn>("vql_RovINfdecimalTrunc");
  for (const DigitCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string start = digitsOf(c.value, c.precision, c.scale);
    DecimalTypeInfo type{'A', static_cast<uint8_t>(c.precision / 2 + 1),
                         static_cast<uint8_t>(c.precision), static_cast<uint8_t>(c.scale)};
    char rounded[20], truncated[20];
    int precision = 0;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Both functions edit the string in place, so each gets its own copy of the start.
      std::memcpy(rounded, start.data(), 20);
      std::memcpy(truncated, start.data(), 20);
      trunc(ctx, truncated, &type, c.places);
      return round(ctx, rounded, &type, c.places, &precision);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::string(rounded, 20), c.rounded);
    EXPECT_EQ(precision, c.newPrecision);
    EXPECT_EQ(std::string(truncated, 20), c.truncated);
  }
}

// Scale 2 has no third place, so the call is refused with the digits unchanged. The precision
// output is nonetheless set, to the 5 of the input, and is not left at 0.
TEST_F(DigitStrings, PlacesAboveTheScaleAreRefusedBeforeReading) {
  std::string start = digitsOf("123.45", 5, 2);
  DecimalTypeInfo type{'A', 3, 5, 2};
  char ds[20];
  int precision = 0;
  auto r = kyttest::scope([&](MethodContext *ctx) {
    std::memcpy(ds, start.data(), 20);
    return shared<DecRoundFn>("vql_RovINfdecimalRound")(ctx, ds, &type, 3, &precision);
  });
  EXPECT_EQ(r.status, 1204510);
  EXPECT_EQ(std::string(ds, 20), start);
  EXPECT_EQ(precision, 5);
  EXPECT_EQ(reported(r), (std::vector<std::string>{
      "E 1204510 places greater than the scale [vql_RovINfdecimalRound] @43 {\"places\"}"}));
}

// Half-up and toward zero on exact decimal digits, computed apart from the library: the value
// as a whole number of units at the scale.
TEST_F(DigitStrings, AgreeWithExactArithmeticOnRandomValues) {
  // The fixed seed makes each run draw the same values, so a failing case can be repeated.
  std::mt19937_64 random(20240611);
  auto *toString = shared<ToStringFn>("vql_RovINfdecimalToString");
  auto *fromString = shared<FromStringFn>("vql_RovINfstringToDecimal");
  auto *round = shared<DecRoundFn>("vql_RovINfdecimalRound");
  auto *trunc = shared<DecTruncFn>("vql_RovINfdecimalTrunc");
  // Up to 20 places may be dropped, and 10^20 does not fit in 64 bits, hence the 128-bit powers.
  __int128 pow10[38];
  pow10[0] = 1;
  for (int i = 1; i < 38; ++i) pow10[i] = pow10[i - 1] * 10;
  for (int n = 0; n < 4000; ++n) {
    const int precision = 1 + static_cast<int>(random() % 18);
    const int scale = static_cast<int>(random() % (precision + 1));
    // Places run from the scale itself down to two positions past the leading digit. They never
    // exceed the scale, which would be refused, and the lowest ones clear the whole number.
    const int places = scale - static_cast<int>(random() % (precision + 3));
    const int64_t magnitude = static_cast<int64_t>(random() % static_cast<uint64_t>(pow10[precision]));
    const int64_t units = (random() & 1) ? -magnitude : magnitude;
    SCOPED_TRACE(testing::Message() << units << " at scale " << scale << " precision " << precision
                                    << " places " << places);
    // Expected, exactly: the step is 10^(scale - places) units.
    const int drop = scale - places;
    const __int128 step = pow10[drop];
    const __int128 mag = magnitude;
    const __int128 down = mag / step * step;
    // The half test works on the magnitude and the sign is put back later, which makes ties go
    // away from zero. For 1299 with two places dropped, the step is 100, down is 1200 and the rest
    // 99; doubled, that is 198, so up is 1300. A step of 1 leaves no rest and changes nothing.
    const __int128 up = (mag - down) * 2 >= step ? down + step : down;
    const int64_t sign = units < 0 ? -1 : 1;
    // Through the library.
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld", units < 0 ? "-" : "", static_cast<long long>(magnitude));
    std::string s = text;
    if (scale > 0) {
      // The point needs at least one digit before it, so short numbers are padded: 5 at scale 2
      // becomes 005 and then 0.05.
      std::string digits = std::to_string(magnitude);
      while (static_cast<int>(digits.size()) <= scale) digits.insert(0, "0");
      s = (units < 0 ? "-" : "") + digits.substr(0, digits.size() - scale) + "." +
          digits.substr(digits.size() - scale);
    }
    ValueCell d = values().decimal(s, precision, scale);
    auto *v = static_cast<DecimalValue *>(d.payload.p);
    char rounded[20], truncated[20];
    int newPrecision = 0;
    MethodContext *ctx = standin::context();
    toString(ctx, v->digits, rounded, v->type.length);
    // The copy must be taken before rounding, which overwrites its string.
    std::memcpy(truncated, rounded, 20);
    ASSERT_EQ(round(ctx, rounded, &v->type, places, &newPrecision), 0);
    trunc(ctx, truncated, &v->type, places);
    auto valueOf = [](const char *ds) {
      __int128 x = 0;
      for (int i = 0; i < 19; ++i) x = x * 10 + (ds[i] - '0');
      return x;
    };
    auto signOf = [](const char *ds, __int128 x) { return x == 0 ? '+' : (ds[19]); };
    // The cast loses nothing: the rounded magnitude is at most 10^18, reached when 18 digits
    // carry.
    ASSERT_EQ(static_cast<int64_t>(valueOf(rounded)), static_cast<int64_t>(up));
    ASSERT_EQ(signOf(rounded, up), up == 0 ? '+' : (sign < 0 ? '-' : '+'));
    ASSERT_EQ(rounded[19], up == 0 ? '+' : (sign < 0 ? '-' : '+')) << "no negative zero";
    ASSERT_EQ(static_cast<int64_t>(valueOf(truncated)), static_cast<int64_t>(down));
    ASSERT_EQ(truncated[19], down == 0 ? '+' : (sign < 0 ? '-' : '+'));
    // The precision grows only when the result reaches 10^precision, for example 100 from a
    // two-digit 99.
    ASSERT_EQ(newPrecision, up >= pow10[precision] ? precision + 1 : precision);
    // And back into packed digits of the new length, unchanged through the string.
    if (newPrecision <= 18) {
      unsigned char packed[10];
      unsigned char *pp = packed;
      char again[20];
      fromString(ctx, &pp, rounded, newPrecision / 2 + 1);
      toString(ctx, packed, again, newPrecision / 2 + 1);
      ASSERT_EQ(std::string(again, 20), std::string(rounded, 20));
    }
  }
}

// ---- Real storage and routers -----------------------------------------------------------------

class RealStorage : public StandIn {};

// A double needs 8 bytes. An area of that size is used directly; one of 4 bytes is passed over for
// a new block, which comes back through body while the area's buffer does not point at it.
TEST_F(RealStorage, NeverWritesPastTheAreasCapacity) {
  auto *getArea = shared<GetAreaFn>("vql_RovINfdoubleGetArea");
  char small[4] = "abc";
  double big = 0;
  struct Case { ResultArea area; bool inBuffer; };
  const Case cases[] = {
      {{0, 0, 8, reinterpret_cast<char *>(&big)}, true},
      {{0, 0, 4, small}, false},
  };
  for (const Case &c : cases) {
    // The call takes a pointer it may write through, and the table is const, so it works on a
    // copy.
    ResultArea area = c.area;
    double *body = nullptr;
    auto r = kyttest::scope([&](MethodContext *ctx) { return getArea(ctx, &body, &area); });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(body == reinterpret_cast<double *>(area.buffer), c.inBuffer);
    *body = 1.5;
    // Only the separate block is freed, since in the other case body is the local variable big.
    if (!c.inBuffer) vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, body);
  }
  EXPECT_STREQ(small, "abc");
  // The value stored through body arrived in the caller's variable, so the pointer was no copy.
  EXPECT_EQ(big, 1.5);
}

// Each router reports just the codes it knows and stays silent on others. Which class the report
// carries depends on the router: 39 for Int, 40 for Real, 43 for Decimal. The parameter x is
// passed in each call but appears only with some codes, such as 1204509 and not 1204516.
TEST_F(RealStorage, RoutersReportTheCodesTheyList) {
  struct Case { const char *router; int code; const char *line; };
  const Case cases[] = {
      {"vql_RovINfIntError", 1204509, "E 1204509 logarithm of 0 [M] @39 {\"x\"}"},
      {"vql_RovINfIntError", 1204516, "E 1204516 square root of a negative value [M] @39"},
      {"vql_RovINfIntError", 1204508, ""},
      {"vql_RovINfRealError", 1204508, "E 1204508 argument outside -1 to 1 [M] @40 {\"x\"}"},
      {"vql_RovINfRealError", 1204503, "E 1204503 count, position, step or length out of range [M] @40 {\"x\"}"},
      {"vql_RovINfRealError", 1204514, "E 1204514 base 0 with an exponent not greater than 0 [M] @40"},
      {"vql_RovINfRealError", 1204510, ""},
      {"vql_RovINfDecimalError", 1204510, "E 1204510 places greater than the scale [M] @43 {\"x\"}"},
      {"vql_RovINfDecimalError", 1204927, "E 1204927 precision above 18 or an arithmetic step failed [M] @43 {\"x\"}"},
      {"vql_RovINfDecimalError", 1205409, "E 1205409 value does not fit the Decimal field [M] @43"},
      {"vql_RovINfDecimalError", 1204509, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.router << " " << c.code);
    auto *router = shared<RouterFn>(c.router);
    auto r = kyttest::scope([&](MethodContext *ctx) {
      router(ctx, "M", c.code, "x");
      // The router returns nothing, so the status comes from the table: the code where a report is
      // expected, 0 where the row's line is empty.
      return *c.line ? c.code : 0;
    });
    EXPECT_EQ(reported(r), *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

}  // namespace
