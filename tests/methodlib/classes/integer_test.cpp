// Short and Integer through their entry points: texts, ABS, ROUND and TRUNC at negative places
// (exact, against a reference), floor and ceiling, and Integer's mathematics as Reals; and the
// no-ops of Short and Float.
#include <kytmethod/scalars.h>

#include <cmath>
#include <random>

#include "support.h"

namespace {

using classtest::Case;
using classtest::expectAll;
using classtest::Outcome;
using classtest::outcomeOf;
using kyttest::StandIn;

class Integral : public StandIn {};

// The lowest values have the longest texts of their class. On NIL the two methods differ:
// CONVERTTOSTRING answers NIL itself, PRINTTOSTRING the text "NIL".
TEST_F(Integral, TextsOfTheExtremes) {
  auto &v = values();
  const std::vector<Case> cases = {
      {"VQL_MTD_SHORT_I_CONVERTTOSTRING", {v.shortValue(-32768)}, {0, "\"-32768\"", {}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOSTRING", {v.integer(INT32_MIN)}, {0, "\"-2147483648\"", {}}},
      {"VQL_MTD_INTEGER_I_CONVERTTOSTRING", {v.nil()}, {0, "NIL", {}}},
      {"VQL_MTD_SHORT_I_PRINTTOSTRING", {v.nil()}, {0, "\"NIL\"", {}}},
      {"VQL_MTD_INTEGER_I_PRINTTOSTRING", {v.integer(42)}, {0, "\"42\"", {}}},
  };
  expectAll(cases);
}

// Four bytes hold three characters and the terminator, so "-2147483648" is cut to "-21". The cut
// is a warning and the status stays 0. "NIL" just fits and reports nothing.
TEST_F(Integral, TextsCutToTheArea) {
  auto &v = values();
  char buffer[4];
  ResultArea area{0, 0, sizeof buffer, buffer};
  const std::vector<Case> cases = {
      {"VQL_MTD_INTEGER_I_CONVERTTOSTRING", {v.integer(INT32_MIN)},
       {0, "\"-21\"", {"W 1205169 String result cut to the area's capacity [VQL_MTD_INTEGER_I_CONVERTTOSTRING] @47"}}},
      {"VQL_MTD_SHORT_I_PRINTTOSTRING", {v.shortValue(-32768)},
       {0, "\"-32\"", {"W 1205169 String result cut to the area's capacity [vql_RovINfPrintToStringShort] @47"}}},
      {"VQL_MTD_INTEGER_I_PRINTTOSTRING", {v.nil()}, {0, "\"NIL\"", {}}},
  };
  expectAll(cases, {.area = &area});
}

// The lowest value of a width has no positive counterpart in it: 32768 does not fit a Short, so
// ABS gives back -32768, with no report. One above the lowest, as with -2147483647, the result
// fits.
TEST_F(Integral, AbsoluteValueInTheClassWidth) {
  auto &v = values();
  expectAll({
      {"VQL_MTD_SHORT_I_ABS", {v.shortValue(-32768)}, {0, "Short -32768", {}}},
      {"VQL_MTD_SHORT_I_ABS", {v.shortValue(-5)}, {0, "Short 5", {}}},
      {"VQL_MTD_INTEGER_I_ABS", {v.integer(INT32_MIN)}, {0, "Integer -2147483648", {}}},
      {"VQL_MTD_INTEGER_I_ABS", {v.integer(-2147483647)}, {0, "Integer 2147483647", {}}},
      {"VQL_MTD_INTEGER_I_ABS", {v.nil()}, {0, "NIL", {}}},
  });
}

// Places of -2 mean whole hundreds: 1250 is 12.5 hundreds, which ROUND takes to 13 and so to 1300,
// and -1250 to -1300. Places of 0 or more leave an integer as it is. A rounded result may leave
// the width: 32767 at -1 would be 32770, and INT32_MAX at -1 would be 2147483650, so both are
// refused. A NIL receiver answers NIL before the places are looked at.
TEST_F(Integral, RoundAndTruncAtPlaces) {
  auto &v = values();
  auto i = [&](int x) { return v.integer(x); };
  expectAll({
      {"VQL_MTD_INTEGER_I_ROUND", {i(1250), i(-2)}, {0, "Integer 1300", {}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(-1250), i(-2)}, {0, "Integer -1300", {}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(1234), i(-2)}, {0, "Integer 1200", {}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {i(1299), i(-2)}, {0, "Integer 1200", {}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {i(-1299), i(-2)}, {0, "Integer -1200", {}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(7), i(2)}, {0, "Integer 7", {}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {i(-7), i(0)}, {0, "Integer -7", {}}},
      // The double quotient used to fall just short of the halves and the powers of ten.
      {"VQL_MTD_INTEGER_I_ROUND", {i(150000), i(-5)}, {0, "Integer 200000", {}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {i(2000000000), i(-9)}, {0, "Integer 2000000000", {}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(INT32_MAX), i(-10)}, {0, "Integer 0", {}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(-1500000000), i(-9)}, {0, "Integer -2000000000", {}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {i(5), i(-400)}, {0, "Integer 0", {}}},
      {"VQL_MTD_SHORT_I_ROUND", {v.shortValue(-32499), i(-3)}, {0, "Short -32000", {}}},
      {"VQL_MTD_SHORT_I_TRUNC", {v.shortValue(32767), i(-1)}, {0, "Short 32760", {}}},
      // Beyond the width, and where 10^places is no double at all.
      {"VQL_MTD_SHORT_I_ROUND", {v.shortValue(32767), i(-1)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_SHORT_I_ROUND] @62"}}},
      {"VQL_MTD_SHORT_I_ROUND", {v.shortValue(-32768), i(-3)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_SHORT_I_ROUND] @62"}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(INT32_MAX), i(-1)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_INTEGER_I_ROUND] @39"}}},
      {"VQL_MTD_INTEGER_I_ROUND", {i(5), i(-400)},
       {1204998, "untouched", {"E 1204998 numeric overflow [vql_RovINfround] @43"}}},
      {"VQL_MTD_SHORT_I_ROUND", {v.shortValue(5), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_SHORT_I_ROUND] @62 {\"places\"}"}}},
      {"VQL_MTD_INTEGER_I_TRUNC", {v.nil(), v.nil()}, {0, "NIL", {}}},
  });
}

// ROUND halves away from zero and TRUNC toward zero, against a reference in wide integers, at
// every negative places the width has digits for (and well beyond).
TEST_F(Integral, RoundAndTruncOfRandomValuesMatchTheReference) {
  // The fixed seed makes every run draw the same values, so a failure can be repeated.
  std::mt19937 random(15);
  // Works on the magnitude and puts the sign back last, which is what sends halves away from zero
  // and cuts toward it. For -1250 at -2, p is 100, m 1250 and q 12; the remainder 50 doubled
  // reaches 100, so q becomes 13 and the result -1300. In 128 bits neither the negation nor the
  // doubling can overflow.
  auto reference = [](int64_t x, int places, bool round) {
    __int128 p = 1;
    for (int k = 0; k < -places; ++k) p *= 10;
    __int128 m = x < 0 ? -static_cast<__int128>(x) : x, q = m / p;
    if (round && 2 * (m % p) >= p) ++q;
    return static_cast<int64_t>(x < 0 ? -q * p : q * p);
  };
  // The lower limit also serves as the mark of the class: below, INT16_MIN means Short and
  // anything else Integer.
  struct Width { const char *cls; int64_t least, most; };
  for (const Width &w : {Width{"SHORT", INT16_MIN, INT16_MAX}, Width{"INTEGER", INT32_MIN, INT32_MAX}}) {
    std::uniform_int_distribution<int64_t> pick(w.least, w.most);
    // An Integer has at most ten digits, so at -11 and -12 every value has to come out as 0.
    for (int places = -1; places >= -12; --places) {
      for (int n = 0; n < 40; ++n) {
        // The first two rounds take the ends of the width, where overflow is likeliest; the other
        // 38 are random.
        const int64_t x = n == 0 ? w.least : n == 1 ? w.most : pick(random);
        for (bool round : {true, false}) {
          const std::string method = std::string("VQL_MTD_") + w.cls + (round ? "_I_ROUND" : "_I_TRUNC");
          SCOPED_TRACE(testing::Message() << method << " " << x << " " << places);
          ValueCell value = w.least == INT16_MIN ? values().shortValue(static_cast<int16_t>(x))
                                                 : values().integer(static_cast<int32_t>(x));
          // The sweep, which repeats a call with failing allocations, is left out: the loops make
          // 1920 calls, and this test is only about the arithmetic.
          auto r = kyttest::call(method, {value, values().integer(places)}, {.sweepAllocations = false});
          const int64_t expected = reference(x, places, round);
          // The reference is not bound to the width, so it shows when the method has to refuse:
          // -32768 at -1 gives -32770, which no Short holds.
          if (expected < w.least || expected > w.most) {
            EXPECT_EQ(r.status, 1204998);
            continue;
          }
          // A fatal check, since a failed call leaves no number in the result for the next line to
          // compare.
          ASSERT_EQ(r.status, 0);
          // A Short and an Integer lie in different members of the payload, so the one read has to
          // go with the class.
          EXPECT_EQ(w.least == INT16_MIN ? r.result.payload.s : r.result.payload.i, expected);
        }
      }
    }
  }
}

// The second argument is the significance, and the result is a multiple of it. -7 lies between -8
// and -6, so FLOOR by 2 gives -8. A negative significance turns the direction round: 7 / -2 is
// -3.5, which goes up to -3, and -3 times -2 is 6. A significance of 0 has no multiples to choose
// from and is refused.
TEST_F(Integral, FloorAndCeilingKeepTheClass) {
  auto &v = values();
  expectAll({
      {"VQL_MTD_SHORT_I_FLOOR", {v.shortValue(-7), v.shortValue(2)}, {0, "Short -8", {}}},
      {"VQL_MTD_INTEGER_I_CEIL", {v.integer(7), v.integer(-2)}, {0, "Integer 6", {}}},
      {"VQL_MTD_INTEGER_I_FLOOR", {v.integer(7), v.integer(0)},
       {1204538, "untouched", {"E 1204538 significance is 0 [vql_RovINfFloor] @43 {\"significance\"}"}}},
      {"VQL_MTD_INTEGER_I_CEIL", {v.integer(7), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_INTEGER_I_CEIL] @39 {\"significance\"}"}}},
  });
}

// The logarithms take the absolute value, so LN of -1 is 0 and LOG of -8 to base 2 is 3. POWER
// keeps the sign, with -8 cubed giving -512, but refuses a fractional exponent there. EXP of 710
// and 10 to the 400 pass the largest double, about 1.8e308. When LOG finds both its value and its
// base at fault it reports both, and the status is that of the base.
TEST_F(Integral, MathematicsAsReals) {
  auto &v = values();
  auto i = [&](int x) { return v.integer(x); };
  const char *log = "VQL_MTD_INTEGER_I_LOG";
  expectAll({
      {"VQL_MTD_INTEGER_I_EXP", {i(0)}, {0, "Real 1", {}}},
      {"VQL_MTD_INTEGER_I_EXP", {i(710)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_INTEGER_I_EXP] @39"}}},
      {"VQL_MTD_INTEGER_I_LN", {i(-1)}, {0, "Real 0", {}}},
      {"VQL_MTD_INTEGER_I_LN", {i(0)},
       {1204509, "untouched", {"E 1204509 logarithm of 0 [VQL_MTD_INTEGER_I_LN] @39 {\"ln\"}"}}},
      {log, {i(-8), v.real(2)}, {0, "Real 3", {}}},
      {log, {i(1), v.real(1)}, {0, "Real 0", {}}},
      {log, {i(-1), v.real(1)}, {0, "Real 0", {}}},  // the base-1 rule tests the absolute value
      {log, {i(5), v.real(1)},
       {1204515, "untouched", {"E 1204515 logarithm base not allowed [VQL_MTD_INTEGER_I_LOG] @39 {\"base\"}"}}},
      {log, {i(0), v.real(0)},
       {1204515, "untouched",
        {"E 1204509 logarithm of 0 [VQL_MTD_INTEGER_I_LOG] @39 {\"log\"}",
         "E 1204515 logarithm base not allowed [VQL_MTD_INTEGER_I_LOG] @39 {\"base\"}"}}},
      {log, {i(8), v.integer(2)}, {0, "Real 3", {}}},  // a base of another numeric class
      {"VQL_MTD_INTEGER_I_POWER", {i(-8), v.real(3)}, {0, "Real -512", {}}},
      {"VQL_MTD_INTEGER_I_POWER", {i(0), v.real(2)}, {0, "Real 0", {}}},
      {"VQL_MTD_INTEGER_I_POWER", {i(-8), v.real(0.5)},
       {1204513, "untouched", {"E 1204513 negative base with a fractional exponent [VQL_MTD_INTEGER_I_POWER] @40"}}},
      {"VQL_MTD_INTEGER_I_POWER", {i(0), v.real(0)},
       {1204514, "untouched", {"E 1204514 base 0 with an exponent not greater than 0 [VQL_MTD_INTEGER_I_POWER] @40"}}},
      {"VQL_MTD_INTEGER_I_POWER", {i(10), v.real(400)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_INTEGER_I_POWER] @39"}}},
      {"VQL_MTD_INTEGER_I_POWER", {i(2), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_INTEGER_I_POWER] @39 {\"exponent\"}"}}},
      {"VQL_MTD_INTEGER_I_SQRT", {i(16)}, {0, "Real 4", {}}},
      {"VQL_MTD_INTEGER_I_SQRT", {i(-1)},
       {1204516, "untouched", {"E 1204516 square root of a negative value [VQL_MTD_INTEGER_I_SQRT] @39"}}},
  });
}

// Short's and Float's mathematics as Reals and their medians are no-ops: 0, the result untouched.
TEST_F(Integral, TheNoOpsOfShortAndFloat) {
  auto &v = values();
  for (const char *cls : {"SHORT", "FLOAT"}) {
    // The value -4 and the argument 0 would be refused by several of these methods in Integer,
    // such as SQRT and LOG. A status of 0 without a report shows that here they are not even
    // examined.
    const ValueCell receiver = std::string(cls) == "SHORT" ? v.shortValue(-4) : v.floatValue(-4);
    for (const char *m : {"_I_EXP", "_I_LOG", "_I_LN", "_I_POWER", "_I_SQRT", "_IB_MEDIAN", "_IL_MEDIAN"}) {
      const std::string method = std::string("VQL_MTD_") + cls + m;
      SCOPED_TRACE(method);
      EXPECT_EQ(outcomeOf(kyttest::call(method, {receiver, v.real(0)})), (Outcome{0, "untouched", {}}));
    }
  }
}

// A Real's cell points to an eight-byte body, so the body needs a place to live. An area of eight
// bytes is used for it; one of four is passed over without a warning, unlike a text, which is cut
// to fit.
TEST_F(Integral, ARealResultGoesToTheCallersBufferWhenItHoldsEightBytes) {
  // A double as the buffer gives the area the alignment its body needs and lets the value be read
  // back directly.
  double body = 0;
  ResultArea wide{0, 0, sizeof body, reinterpret_cast<char *>(&body)};
  auto r = kyttest::call("VQL_MTD_INTEGER_I_SQRT", {values().integer(9)}, {.area = &wide});
  EXPECT_EQ(r.result.payload.p, &body);
  EXPECT_EQ(body, 3.0);
  // Known contents, so that a partial write into the area that is too small would show.
  char narrow[4] = "abc";
  ResultArea small{0, 0, sizeof narrow, narrow};
  r = kyttest::call("VQL_MTD_INTEGER_I_SQRT", {values().integer(9)}, {.area = &small});
  // The call still succeeds, with the body placed somewhere other than the caller's buffer.
  EXPECT_NE(r.result.payload.p, static_cast<void *>(narrow));
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(classtest::shown(r.result), "Real 3");
}

}  // namespace
