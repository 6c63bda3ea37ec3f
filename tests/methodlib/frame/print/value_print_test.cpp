// PRINT of single values: the text of every class the engine prints itself.
#include <server/standin.h>
#include <server/valuelib.h>

#include "print_support.h"

namespace {

using printtest::printValue;

struct ValueCase {
  const char *name;
  std::function<ValueCell(kythost::Values &)> value;
  int quoted;
  int newline;
  std::string printed;
};

// The bytes count up from 0, so the first is a zero byte. They are pushed one by one because a
// string made from a plain literal would end at that byte.
std::string bytesFrom0(int n) {
  std::string b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(i));
  return b;
}

class PrintValue : public kyttest::StandIn, public ::testing::WithParamInterface<ValueCase> {};

// Success also means no reports, so a value printed correctly but with a warning fails.
TEST_P(PrintValue, WritesTheTextOfItsClass) {
  const ValueCase &c = GetParam();
  ValueCell v = c.value(values());
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return printValue()(ctx, &v, nullptr, c.quoted, 0, c.newline);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(r.output, c.printed);
}

// Float shows at most seven significant digits and Real fifteen, with trailing zeros dropped:
// 3.14159265f gives 3.141593, 0.1 stays 0.1. Decimal keeps its scale, so 0.05 with scale 3 is
// 0.050. Quoted strings escape control characters, by letter or as three octal digits, but leave
// the byte e9 alone. Unquoted bytes get a second space after eight and a new line after sixteen;
// quoted ones run together after an X.
INSTANTIATE_TEST_SUITE_P(
    Values, PrintValue,
    ::testing::Values(
        ValueCase{"Nil", [](auto &v) { return v.nil(); }, 0, 1, "NIL\n"},
        ValueCase{"NilQuoted", [](auto &v) { return v.nil(); }, 1, 0, "NIL"},
        ValueCase{"Short", [](auto &v) { return v.shortValue(-32768); }, 0, 1, "-32768\n"},
        ValueCase{"Integer", [](auto &v) { return v.integer(-2147483647 - 1); }, 0, 1, "-2147483648\n"},
        ValueCase{"FloatSevenDigits", [](auto &v) { return v.floatValue(3.14159265f); }, 0, 1, "3.141593\n"},
        ValueCase{"FloatTenth", [](auto &v) { return v.floatValue(0.1f); }, 0, 0, "0.1"},
        ValueCase{"FloatLarge", [](auto &v) { return v.floatValue(1e10f); }, 0, 0, "1e+10"},
        ValueCase{"RealFifteenDigits", [](auto &v) { return v.real(1.0 / 3.0); }, 0, 1, "0.333333333333333\n"},
        ValueCase{"RealTenth", [](auto &v) { return v.real(0.1); }, 0, 0, "0.1"},
        ValueCase{"RealSmall", [](auto &v) { return v.real(-2.5e-300); }, 0, 0, "-2.5e-300"},
        ValueCase{"True", [](auto &v) { return v.boolean(true); }, 0, 1, "TRUE\n"},
        ValueCase{"False", [](auto &v) { return v.boolean(false); }, 0, 1, "FALSE\n"},
        ValueCase{"BooleanByAnyFirstByte", [](auto &) { ValueCell c{1, KYT_BOOLEAN, 0, {}}; c.payload.u = 0x80; return c; }, 0, 0, "TRUE"},
        ValueCase{"DecimalWithScale", [](auto &v) { return v.decimal("-12.34", 6, 2); }, 0, 1, "-12.34\n"},
        ValueCase{"DecimalFractionOnly", [](auto &v) { return v.decimal("0.05", 4, 3); }, 0, 0, "0.050"},
        ValueCase{"StringRaw", [](auto &v) { return v.string("a\tb\"c\\d\x7f"); }, 0, 1, "a\tb\"c\\d\x7f\n"},
        ValueCase{"StringQuotedEscapes", [](auto &v) { return v.string("\a\b\t\n\v\f\r\"\\"); }, 1, 1,
                  "\"\\a\\b\\t\\n\\v\\f\\r\\\"\\\\\"\n"},
        ValueCase{"StringQuotedOctal", [](auto &v) { return v.string("x\x01\x1f\x7f y\xe9"); }, 1, 0,
                  "\"x\\001\\037\\177 y\xe9\""},
        ValueCase{"StringEmptyQuoted", [](auto &v) { return v.string(""); }, 1, 0, "\"\""},
        ValueCase{"BytesEight", [](auto &v) { return v.bytes(bytesFrom0(8)); }, 0, 1, "00 01 02 03 04 05 06 07\n"},
        ValueCase{"BytesNine", [](auto &v) { return v.bytes(bytesFrom0(9)); }, 0, 0, "00 01 02 03 04 05 06 07  08"},
        ValueCase{"BytesSixteen", [](auto &v) { return v.bytes(bytesFrom0(16)); }, 0, 0,
                  "00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f"},
        ValueCase{"BytesTwenty", [](auto &v) { return v.bytes(bytesFrom0(20)); }, 0, 1,
                  "00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f\n10 11 12 13\n"},
        ValueCase{"BytesHighValues", [](auto &v) { return v.bytes("\xff\xa0"); }, 0, 0, "ff a0"},
        ValueCase{"BytesQuoted", [](auto &v) { return v.bytes(bytesFrom0(20)); }, 1, 1,
                  "X\"000102030405060708090a0b0c0d0e0f10111213\"\n"},
        ValueCase{"BytesEmptyQuoted", [](auto &v) { return v.bytes(""); }, 1, 0, "X\"\""},
        ValueCase{"BytesEmpty", [](auto &v) { return v.bytes(""); }, 0, 1, "\n"}),
    [](const auto &info) { return std::string(info.param.name); });

class PrintDecimal : public kyttest::StandIn {};

// The marker ends its line even with newline 0, unlike a normal value, which is then left without
// one.
TEST_F(PrintDecimal, WithoutATextEndsTheLineWhateverNewlineSays) {
  ValueCell v = values().decimal("1.5", 4, 1);
  for (int newline : {0, 1}) {
    SCOPED_TRACE(newline);
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The first conversion to text inside this scope fails, so the valid value 1.5 has no text
      // to print. It is set again on each turn because it covers one call only.
      standin::failCall("vql_Cnv2op", 1, VALUELIB_NOT_A_NUMBER);
      return printValue()(ctx, &v, nullptr, 0, 0, newline);
    });
    // PRINT treats the missing text as success and reports nothing; only the marker in the output
    // tells of it.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.output, "??decimal??\n");
  }
}

}  // namespace
