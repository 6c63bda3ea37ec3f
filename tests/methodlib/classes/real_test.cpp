// Float and Real through their entry points: texts, pi, the trigonometric functions, ROUND and
// TRUNC at any places, and Real's mathematics with their refusals.
#include <kytmethod/scalars.h>

#include <cfloat>
#include <cmath>

#include "support.h"

namespace {

using classtest::Case;
using classtest::expectAll;
using classtest::Outcome;
using classtest::outcomeOf;
using kyttest::StandIn;

// Adds nothing to StandIn but a suite name; the tests take their argument values from the
// inherited values().
class Floating : public StandIn {};

// A Float prints up to seven significant digits and a Real up to fifteen, so 1.0 / 3.0 ends after
// fifteen 3s. NIL differs by method: ConvertToString passes it on as a NIL result, while
// PrintToString writes the word "NIL" as a text.
TEST_F(Floating, TextsAreTheStandardLibrarysDigits) {
  auto &v = values();
  const char *f = "VQL_MTD_FLOAT_I_CONVERTTOSTRING", *r = "VQL_MTD_REAL_I_CONVERTTOSTRING";
  // A row holds the entry point, its arguments and the outcome: status, rendered result and
  // reports in order.
  expectAll({
      {f, {v.floatValue(0.1f)}, {0, "\"0.1\"", {}}},
      {f, {v.floatValue(1e10f)}, {0, "\"1e+10\"", {}}},
      {f, {v.floatValue(-INFINITY)}, {0, "\"-inf\"", {}}},
      {r, {v.real(0.1)}, {0, "\"0.1\"", {}}},
      {r, {v.real(1.0 / 3.0)}, {0, "\"0.333333333333333\"", {}}},
      {r, {v.real(-DBL_MAX)}, {0, "\"-1.79769313486232e+308\"", {}}},
      {r, {v.real(INFINITY)}, {0, "\"inf\"", {}}},
      {r, {v.real(NAN)}, {0, "\"nan\"", {}}},
      {r, {v.nil()}, {0, "NIL", {}}},
      {"VQL_MTD_FLOAT_I_PRINTTOSTRING", {v.floatValue(2.5f)}, {0, "\"2.5\"", {}}},
      {"VQL_MTD_REAL_I_PRINTTOSTRING", {v.nil()}, {0, "\"NIL\"", {}}},
  });
  // Four bytes leave three characters of text, as both expected results below show:
  // "-1.79769313486232e+308" is cut to "-1." and "-1e-30" to "-1e".
  char buffer[4];
  ResultArea area{0, 0, sizeof buffer, buffer};
  // Cutting is a warning, not a failure: the status stays 0 and the shortened text is the result.
  // The area goes in through the options and so serves both rows.
  expectAll({{r, {v.real(-DBL_MAX)},
              {0, "\"-1.\"", {"W 1205169 String result cut to the area's capacity [VQL_MTD_REAL_I_CONVERTTOSTRING] @47"}}},
             {"VQL_MTD_FLOAT_I_PRINTTOSTRING", {v.floatValue(-1e-30f)},
              {0, "\"-1e\"", {"W 1205169 String result cut to the area's capacity [vql_RovINfPrintToStringFloat] @47"}}}},
            {.area = &area});
}

// Pi needs no usable receiver, so a class object and NIL both give it. The rendering tells -0 from
// 0, so the row for Abs of -0.0 proves that the sign is dropped. The arguments just outside -1 to
// 1 show that the limits are tested without a tolerance, and "untouched" that a refused call
// writes no result.
TEST_F(Floating, PiAbsAndTheTrigonometricFunctions) {
  auto &v = values();
  expectAll({
      {"VQL_MTD_FLOAT_C_PI", {v.classObject(KYT_FLOAT)}, {0, "Float 3.141593", {}}},
      {"VQL_MTD_REAL_C_PI", {v.nil()}, {0, "Real 3.14159265358979", {}}},
      {"VQL_MTD_FLOAT_I_ABS", {v.floatValue(-2.5f)}, {0, "Float 2.5", {}}},
      {"VQL_MTD_REAL_I_ABS", {v.real(-0.0)}, {0, "Real 0", {}}},
      {"VQL_MTD_REAL_I_COS", {v.real(0)}, {0, "Real 1", {}}},
      {"VQL_MTD_FLOAT_I_SIN", {v.floatValue(0)}, {0, "Float 0", {}}},
      {"VQL_MTD_REAL_I_ATAN", {v.real(1)}, {0, "Real 0.785398163397448", {}}},
      {"VQL_MTD_REAL_I_TAN", {v.nil()}, {0, "NIL", {}}},
      {"VQL_MTD_REAL_I_ACOS", {v.real(1)}, {0, "Real 0", {}}},
      {"VQL_MTD_FLOAT_I_ASIN", {v.floatValue(-1)}, {0, "Float -1.570796", {}}},
      {"VQL_MTD_REAL_I_ACOS", {v.real(1.0000001)},
       {1204508, "untouched", {"E 1204508 argument outside -1 to 1 [VQL_MTD_REAL_I_ACOS] @40 {\"acos\"}"}}},
      {"VQL_MTD_FLOAT_I_ASIN", {v.floatValue(-1.0000001f)},
       {1204508, "untouched", {"E 1204508 argument outside -1 to 1 [VQL_MTD_FLOAT_I_ASIN] @40 {\"asin\"}"}}},
  });
  // The rendering above shows seven digits only; comparing the payload with the literal pins every
  // bit of the float.
  auto r = kyttest::call("VQL_MTD_FLOAT_C_PI", {values().nil()});
  EXPECT_EQ(r.result.payload.f, 3.1415927f);
}

// ROUND takes halves away from zero after scaling: -1250 at -2 places becomes -12.5, then -13,
// then -1300. TRUNC cuts toward zero, and its -0 for -7.75 keeps the sign.
TEST_F(Floating, RoundAndTruncAtAnyPlaces) {
  auto &v = values();
  auto p = [&](int n) { return v.integer(n); };
  const char *fr = "VQL_MTD_FLOAT_I_ROUND", *rr = "VQL_MTD_REAL_I_ROUND", *rt = "VQL_MTD_REAL_I_TRUNC";
  // The receiver 1204998 is also the number of the overflow code and must come back as an ordinary
  // value with status 0. 1e300 at 10 places overflows because the scaled 1e310 exceeds the largest
  // double. At -400 places the two methods part: TRUNC gives 0, ROUND refuses.
  expectAll({
      {fr, {v.floatValue(2.5f), p(0)}, {0, "Float 3", {}}},
      {rr, {v.real(2.675), p(2)}, {0, "Real 2.68", {}}},
      {rr, {v.real(-1250), p(-2)}, {0, "Real -1300", {}}},
      {rr, {v.real(1204998.0), p(0)}, {0, "Real 1204998", {}}},
      {rr, {v.real(0.5), p(-10)}, {0, "Real 0", {}}},
      {rr, {v.real(123.456), p(3)}, {0, "Real 123.456", {}}},
      {rt, {v.real(-2.789), p(1)}, {0, "Real -2.7", {}}},
      {rt, {v.real(1234.5), p(-2)}, {0, "Real 1200", {}}},
      {"VQL_MTD_FLOAT_I_TRUNC", {v.floatValue(-7.75f), p(-10)}, {0, "Float -0", {}}},
      // Where 10^places is 0 nothing is left; where it is infinite every digit stays.
      {rt, {v.real(5), p(-400)}, {0, "Real 0", {}}},
      {rt, {v.real(2.5), p(400)}, {0, "Real 2.5", {}}},
      {rr, {v.real(1e300), p(10)},
       {1204998, "untouched", {"E 1204998 numeric overflow [vql_RovINfround] @43"}}},
      {rr, {v.real(5), p(-400)},
       {1204998, "untouched", {"E 1204998 numeric overflow [vql_RovINfround] @43"}}},
      {rt, {v.real(5), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_REAL_I_TRUNC] @40 {\"places\"}"}}},
  });
}

// The second argument is the step to whose multiple the value moves. Floor goes toward minus
// infinity: -7 / 2 is -3.5, down to -4, times 2 is -8. Ceiling of 7.25 by 0.5 goes from 14.5 up to
// 15, which gives 7.5.
TEST_F(Floating, FloorAndCeiling) {
  auto &v = values();
  expectAll({
      {"VQL_MTD_FLOAT_I_FLOOR", {v.floatValue(-7), v.floatValue(2)}, {0, "Float -8", {}}},
      {"VQL_MTD_REAL_I_CEIL", {v.real(7.25), v.real(0.5)}, {0, "Real 7.5", {}}},
      {"VQL_MTD_FLOAT_I_CEIL", {v.floatValue(1), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_FLOAT_I_CEIL] @63 {\"significance\"}"}}},
  });
}

// Overflow is refused only when a finite argument causes it: e to the 710th exceeds the largest
// double, while infinity passes through. LN drops the sign, so -1 gives ln 1 = 0.
TEST_F(Floating, RealMathematicsAndItsRefusals) {
  auto &v = values();
  const char *log = "VQL_MTD_REAL_I_LOG";
  // LOG of exactly 1 is 0 even with base 1, which is otherwise refused. With value 0 and base -2
  // both errors are reported, and the status is that of the later one.
  expectAll({
      {"VQL_MTD_REAL_I_EXP", {v.real(0)}, {0, "Real 1", {}}},
      {"VQL_MTD_REAL_I_EXP", {v.real(INFINITY)}, {0, "Real inf", {}}},  // not finite to begin with
      {"VQL_MTD_REAL_I_EXP", {v.real(710)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_REAL_I_EXP] @40"}}},
      {"VQL_MTD_REAL_I_LN", {v.real(-1)}, {0, "Real 0", {}}},
      {"VQL_MTD_REAL_I_LN", {v.real(0)},
       {1204509, "untouched", {"E 1204509 logarithm of 0 [VQL_MTD_REAL_I_LN] @40 {\"ln\"}"}}},
      {log, {v.real(8), v.real(2)}, {0, "Real 3", {}}},
      {log, {v.real(1), v.real(1)}, {0, "Real 0", {}}},
      // The value is tested before its sign is dropped.
      {log, {v.real(-1), v.real(1)},
       {1204515, "untouched", {"E 1204515 logarithm base not allowed [VQL_MTD_REAL_I_LOG] @40 {\"base\"}"}}},
      {log, {v.real(0), v.real(-2)},
       {1204515, "untouched",
        {"E 1204509 logarithm of 0 [VQL_MTD_REAL_I_LOG] @40 {\"log\"}",
         "E 1204515 logarithm base not allowed [VQL_MTD_REAL_I_LOG] @40 {\"base\"}"}}},
      {"VQL_MTD_REAL_I_POWER", {v.real(-8), v.real(3)}, {0, "Real -512", {}}},
      {"VQL_MTD_REAL_I_POWER", {v.real(-8), v.real(1.5)},
       {1204513, "untouched", {"E 1204513 negative base with a fractional exponent [VQL_MTD_REAL_I_POWER] @40"}}},
      {"VQL_MTD_REAL_I_POWER", {v.real(0), v.real(-1)},
       {1204514, "untouched", {"E 1204514 base 0 with an exponent not greater than 0 [VQL_MTD_REAL_I_POWER] @40"}}},
      {"VQL_MTD_REAL_I_POWER", {v.real(1e200), v.real(2)},
       {1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_REAL_I_POWER] @40"}}},
      {"VQL_MTD_REAL_I_SQRT", {v.real(2.25)}, {0, "Real 1.5", {}}},
      {"VQL_MTD_REAL_I_SQRT", {v.real(-1e-300)},
       {1204516, "untouched", {"E 1204516 square root of a negative value [VQL_MTD_REAL_I_SQRT] @40"}}},
  });
}

// A Real result must be written into the area when it fits, here exactly the eight bytes of a
// double, and the payload must point there.
TEST_F(Floating, RealResultsInTheCallersBuffer) {
  double body = 0;
  ResultArea area{0, 0, sizeof body, reinterpret_cast<char *>(&body)};
  for (const char *m : {"VQL_MTD_REAL_I_ABS", "VQL_MTD_REAL_I_ROUND", "VQL_MTD_REAL_C_PI"}) {
    SCOPED_TRACE(m);
    // Cleared on each turn so that the value of the method before cannot satisfy the check; all
    // three expected results differ from 0.
    body = 0;
    // One argument list serves all three methods; the integer is the places for ROUND, which turns
    // -3.25 into -3.3.
    auto r = kyttest::call(m, {values().real(-3.25), values().integer(1)}, {.area = &area});
    EXPECT_EQ(r.result.payload.p, &body);
    EXPECT_NE(body, 0.0);
  }
}

}  // namespace
