// Decimal through its entry points: texts, ABS, ROUND and TRUNC on the digits (packed bytes
// checked), floor and ceiling, and the caller's area.
#include <kytmethod/scalars.h>
#include <server/valuelib.h>

#include "support.h"

namespace {

using classtest::Case;
using classtest::expectAll;
using classtest::Outcome;
using classtest::outcomeOf;
using kyttest::StandIn;

// Checks the Decimal methods by calling their entry points and comparing status, result and
// reports with a written Outcome. Most tests hand a table of such rows to expectAll. Two go
// further: one makes the value library fail inside the call, the other reads the ResultArea and
// the digit block behind the result. Decimal results are compared as precision, scale and packed
// bytes, so a wrong sign or padding digit fails even where the number is equal.
class Decimals : public StandIn {};

TEST_F(Decimals, Texts) {
  auto &v = values();
  // The scale fixes the digits after the point: 0.05 as (3,3) prints as 0.050. A NIL receiver
  // stays NIL under CONVERTTOSTRING but becomes the text "NIL" under PRINTTOSTRING.
  expectAll({
      {"VQL_MTD_DECIMAL_I_CONVERTTOSTRING", {v.decimal("-12.34", 4, 2)}, {0, "\"-12.34\"", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOSTRING", {v.decimal("0.05", 3, 3)}, {0, "\"0.050\"", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOSTRING", {v.decimal("-999999999999999999", 18, 0)},
       {0, "\"-999999999999999999\"", {}}},
      {"VQL_MTD_DECIMAL_I_CONVERTTOSTRING", {v.nil()}, {0, "NIL", {}}},
      {"VQL_MTD_DECIMAL_I_PRINTTOSTRING", {v.nil()}, {0, "\"NIL\"", {}}},
      {"VQL_MTD_DECIMAL_I_PRINTTOSTRING", {v.decimal("1.5", 2, 1)}, {0, "\"1.5\"", {}}},
  });
  char buffer[4];
  // Four bytes hold three characters and the terminator, so -12.34 comes back as -12, with a
  // warning and status 0.
  ResultArea area{0, 0, sizeof buffer, buffer};
  expectAll({{"VQL_MTD_DECIMAL_I_CONVERTTOSTRING", {v.decimal("-12.34", 4, 2)},
              {0, "\"-12\"", {"W 1205169 String result cut to the area's capacity [VQL_MTD_DECIMAL_I_CONVERTTOSTRING] @47"}}}},
            {.area = &area});
}

// The value library refuses: CONVERTTOSTRING fails, the print-to-string still gives a text.
TEST_F(Decimals, ATextTheValueLibraryRefuses) {
  ValueCell d = values().decimal("1.5", 2, 1);
  struct Refused { const char *method; Outcome expected; };
  for (const Refused &c : {
           Refused{"VQL_MTD_DECIMAL_I_CONVERTTOSTRING",
                   {1205000, "untouched", {"E 1205000 Decimal without a text [VQL_MTD_DECIMAL_I_CONVERTTOSTRING] @21"}}},
           Refused{"VQL_MTD_DECIMAL_I_PRINTTOSTRING",
                   {0, "\"??decimal??\"", {"E 1205000 Decimal without a text [vql_RovINfPrintToStringDecimal] @21"}}}}) {
    SCOPED_TRACE(c.method);
    auto entry = kyttest::host().library().entry(c.method);
    const kythost::CatalogueRow *row = kythost::findRow(c.method);
    // The lambda below captures nothing, so it reaches the real entry through a static. The
    // assignment stands apart because a static's initializer would run for the first method alone.
    static MethodEntry armed;
    armed = entry;
    auto r = kyttest::host().call(
        [](MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
          standin::failCall("vql_Cnv2op", 1, VALUELIB_NOT_A_NUMBER);
          return armed(ctx, argv, area, result);
        },
        c.method, {d}, kythost::departuresOf(*row));
    kyttest::expectKept(r);
    EXPECT_EQ(outcomeOf(r), c.expected);
  }
}

TEST_F(Decimals, AbsKeepsTheTypeAndSetsThePlusSign) {
  auto &v = values();
  // An even precision packs with a leading zero digit: (4,2) gives 01234 and the sign, three
  // bytes. The last half byte is c for plus and d for minus.
  expectAll({
      {"VQL_MTD_DECIMAL_I_ABS", {v.decimal("-12.34", 4, 2)}, {0, "Decimal (4,2) 01234c", {}}},
      {"VQL_MTD_DECIMAL_I_ABS", {v.decimal("7", 1, 0)}, {0, "Decimal (1,0) 7c", {}}},
  });
}

TEST_F(Decimals, RoundAndTruncOnTheDigits) {
  auto &v = values();
  auto p = [&](int n) { return v.integer(n); };
  const char *round = "VQL_MTD_DECIMAL_I_ROUND", *trunc = "VQL_MTD_DECIMAL_I_TRUNC";
  const ValueCell nines = v.decimal("999999999999999999", 18, 0);
  // The scale stays and the dropped places become zeros: 123.456 at 1 place is 123.500. A half
  // rounds away from zero, so -0.45 gives -0.50. A carry may widen the precision, as 99.95 in
  // (4,2) becomes 100.00 in (5,2), but eighteen nines at -1 would need a nineteenth digit and
  // fail. A result of zero takes the plus sign.
  expectAll({
      {round, {v.decimal("123.456", 6, 3), p(1)}, {0, "Decimal (6,3) 0123500c", {}}},
      {round, {v.decimal("123.456", 6, 3), p(3)}, {0, "Decimal (6,3) 0123456c", {}}},
      {round, {v.decimal("99.95", 4, 2), p(1)}, {0, "Decimal (5,2) 10000c", {}}},
      {round, {v.decimal("-0.45", 3, 2), p(1)}, {0, "Decimal (3,2) 050d", {}}},
      {round, {v.decimal("-0.4", 2, 1), p(0)}, {0, "Decimal (2,1) 000c", {}}},
      {round, {v.decimal("1234", 4, 0), p(-2)}, {0, "Decimal (4,0) 01200c", {}}},
      {round, {v.decimal("5", 1, 0), p(-400)}, {0, "Decimal (1,0) 0c", {}}},
      {round, {nines, p(0)}, {0, "Decimal (18,0) 0999999999999999999c", {}}},
      {round, {nines, p(-1)},
       {1204927, "untouched",
        {"E 1204927 precision above 18 or an arithmetic step failed [VQL_MTD_DECIMAL_I_ROUND] @43 {\"round\"}"}}},
      {round, {v.decimal("123.456", 6, 3), p(4)},
       {1204510, "untouched", {"E 1204510 places greater than the scale [VQL_MTD_DECIMAL_I_ROUND] @43 {\"places\"}"}}},
      {trunc, {v.decimal("-0.45", 3, 2), p(1)}, {0, "Decimal (3,2) 040d", {}}},
      {trunc, {v.decimal("-0.04", 3, 2), p(1)}, {0, "Decimal (3,2) 000c", {}}},
      {trunc, {v.decimal("987.65", 5, 2), p(-2)}, {0, "Decimal (5,2) 90000c", {}}},
      {trunc, {v.decimal("1.5", 2, 1), p(2)},
       {1204510, "untouched", {"E 1204510 places greater than the scale [VQL_MTD_DECIMAL_I_TRUNC] @43 {\"places\"}"}}},
      {trunc, {v.decimal("1.5", 2, 1), v.nil()},
       {1204993, "untouched", {"E 1204993 required argument is NIL [VQL_MTD_DECIMAL_I_TRUNC] @41 {\"places\"}"}}},
      {trunc, {v.nil(), p(1)}, {0, "NIL", {}}},
  });
}

TEST_F(Decimals, FloorAndCeilingKeepPrecisionAndScale) {
  auto &v = values();
  // The second argument is the step: 123.45 goes down to the multiple 123.40 of 0.1, and -7 goes
  // up to -6, not away from zero to -8.
  expectAll({
      {"VQL_MTD_DECIMAL_I_FLOOR", {v.decimal("123.45", 5, 2), v.decimal("0.1", 2, 1)}, {0, "Decimal (5,2) 12340c", {}}},
      {"VQL_MTD_DECIMAL_I_CEIL", {v.decimal("-7", 2, 0), v.integer(2)}, {0, "Decimal (2,0) 006d", {}}},
  });
}

// A Decimal result with a caller's area takes a new digit block and says so in the descriptor.
TEST_F(Decimals, TheCallersAreaDescribesANewDigitBlock) {
  for (const char *m : {"VQL_MTD_DECIMAL_I_ROUND", "VQL_MTD_DECIMAL_I_TRUNC", "VQL_MTD_DECIMAL_I_ABS"}) {
    SCOPED_TRACE(m);
    char buffer[16] = "untouched";
    ResultArea area{0, 0, sizeof buffer, buffer};
    auto r = kyttest::call(m, {values().decimal("-2.5", 2, 1), values().integer(0)}, {.area = &area});
    // A failed call may leave no Decimal behind the result, and the next line reads through that
    // pointer.
    ASSERT_EQ(r.status, 0);
    const auto *d = static_cast<const DecimalValue *>(r.result.payload.p);
    EXPECT_EQ(area.state, 1);
    EXPECT_EQ(area.reserved, 0);
    EXPECT_EQ(area.capacity, 10);
    // The descriptor now points at the result's digits and no longer at the test's buffer, whose
    // text must survive.
    EXPECT_EQ(area.buffer, reinterpret_cast<char *>(d->digits));
    EXPECT_STREQ(buffer, "untouched");
  }
}

}  // namespace
