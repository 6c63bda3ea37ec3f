// Print-to-string of single values: the formatters, one value by its declared class, the
// defaults, and the same texts as PRINT.
#include <server/arealib.h>
#include <server/standin.h>
#include <server/valuelib.h>

#include <cstring>
#include <vector>

#include "print_support.h"

namespace {

using printtest::shared;

// Checks the routines that append a value's text to a caller's buffer or return it as a string
// cell. The formatters are compared with the general routine, which picks the format by a declared
// class given as a cell, and with PRINT, so that the three stay in step. Further tests cover the
// limit of the buffer, a Decimal without a text, NIL under various declared classes, and the
// defaults for classes that have no text. Routines that can either append or return a result are
// tried in both ways, and a result string taken from the pool is freed by the test.
ValueCell declared(int classNumber) { return ValueCell{KYT_SYSTEM_FAMILY, 1, 0, {.i = classNumber}}; }

// A caller's buffer of the size the routines rely on, already holding a prefix.
struct Buffer {
  // The limit is 65536 characters with the terminator. The 64 extra zeros keep a small overrun
  // inside the vector, where text() still finds an end and the length check can show it.
  std::vector<char> bytes = std::vector<char>(65536 + 64, '\0');
  // Only the characters are copied; the terminator is the zero already in the buffer. The prefix
  // must be shorter than the buffer.
  explicit Buffer(const std::string &prefix = "") { std::memcpy(bytes.data(), prefix.data(), prefix.size()); }
  char *data() { return bytes.data(); }
  // Reads up to the first zero, so the length is that of the C string and not of the vector.
  std::string text() const { return bytes.data(); }
};

// The declared class is given beside the value because a NIL value does not show which class its
// field was declared with.
struct FormatCase {
  const char *formatter;
  int declaredClass;
  std::function<ValueCell(kythost::Values &)> value;
  std::string text;
};

class Formatters : public kyttest::StandIn, public ::testing::WithParamInterface<FormatCase> {};

// Each formatter, and the single-value routine for the same declared class, append the text
// that PRINT writes, without its newline.
TEST_P(Formatters, AppendWhatPrintWrites) {
  // The same value goes three ways: through the formatter, through the general routine with the
  // declared class, and through PRINT.
  const FormatCase &c = GetParam();
  ValueCell v = c.value(values());
  ValueCell cls = declared(c.declaredClass);
  auto *formatter = shared<printtest::AppendFn>(c.formatter);
  auto *single = shared<printtest::SingleFn>("vql_RovINfPrintToStringSingle");
  // A prefix in both buffers shows that the routines append; one that wrote from the start would
  // lose the "x=".
  Buffer a("x="), b("x=");
  auto r = kyttest::scope([&](MethodContext *ctx) { return formatter(ctx, &v, a.data()); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(a.text(), "x=" + c.text);
  r = kyttest::scope([&](MethodContext *ctx) { return single(ctx, &v, &cls, b.data()); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(b.text(), "x=" + c.text);
  // PRINT runs with quoting and a newline switched on, so its output must be the same text plus
  // one newline.
  r = kyttest::scope([&](MethodContext *ctx) { return printtest::printValue()(ctx, &v, nullptr, 1, 0, 1); });
  EXPECT_EQ(r.output, c.text + "\n");
}

// Two thirds shows the rounding at the last digit: 0.6666667 for a Float and 0.666666666666667 for
// a Real. Integer and Decimal appear a second time with NIL, where the declared class still
// selects the formatter but the text is just NIL.
INSTANTIATE_TEST_SUITE_P(
    Values, Formatters,
    ::testing::Values(
        FormatCase{"vql_RovINfPrintToStringShort2", KYT_SHORT, [](auto &v) { return v.shortValue(-7); }, "-7"},
        FormatCase{"vql_RovINfPrintToStringInteger2", KYT_INTEGER, [](auto &v) { return v.integer(2147483647); }, "2147483647"},
        FormatCase{"vql_RovINfPrintToStringFloat2", KYT_FLOAT, [](auto &v) { return v.floatValue(2.0f / 3.0f); }, "0.6666667"},
        FormatCase{"vql_RovINfPrintToStringReal2", KYT_REAL, [](auto &v) { return v.real(2.0 / 3.0); }, "0.666666666666667"},
        FormatCase{"vql_RovINfPrintToStringBoolean2", KYT_BOOLEAN, [](auto &v) { return v.boolean(false); }, "FALSE"},
        FormatCase{"vql_RovINfPrintToStringDecimal2", KYT_DECIMAL, [](auto &v) { return v.decimal("-0.5", 3, 2); }, "-0.50"},
        FormatCase{"vql_RovINfPrintToStringInteger2", KYT_INTEGER, [](auto &v) { return v.nil(); }, "NIL"},
        FormatCase{"vql_RovINfPrintToStringDecimal2", KYT_DECIMAL, [](auto &v) { return v.nil(); }, "NIL"}),
    [](const auto &info) {
      // Skips the common prefix, leaving names such as Integer2. The suffix Nil is needed because
      // two formatters occur twice and test names must be unique. The value is built through the
      // host, as no fixture object exists while names are made.
      return std::string(info.param.formatter + std::strlen("vql_RovINfPrintToString")) +
             (info.param.value(kyttest::host().values()).classNumber == KYT_NIL ? "Nil" : "");
    });

class FormatterLimits : public kyttest::StandIn {};

TEST_F(FormatterLimits, ATextThatDoesNotFitIsCut) {
  auto *integer = shared<printtest::AppendFn>("vql_RovINfPrintToStringInteger2");
  ValueCell v = values().integer(12345);
  struct Case { size_t already; int status; size_t length; };
  // The text 12345 has five characters. After 65530 it ends at 65535 and the terminator takes the
  // last place; after 65531 it would need 65537 places, so the call returns -1 and the buffer
  // keeps its old length, without a part of the number.
  for (const Case &c : {Case{65530, 0, 65535}, Case{65531, -1, 65531}}) {
    SCOPED_TRACE(c.already);
    Buffer dst(std::string(c.already, 'd'));
    auto r = printtest::appendingScope([&](MethodContext *ctx) { return integer(ctx, &v, dst.data()); });
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.reports.empty()) << "the cut is the caller's to report";
    EXPECT_EQ(dst.text().size(), c.length);
  }
}

TEST_F(FormatterLimits, ADecimalWithoutATextIsReportedAndMarked) {
  ValueCell v = values().decimal("1.5", 4, 1);
  ValueCell cls = declared(KYT_DECIMAL);
  auto *decimal = shared<printtest::AppendFn>("vql_RovINfPrintToStringDecimal2");
  auto *single = shared<printtest::SingleFn>("vql_RovINfPrintToStringSingle");
  // Both ways must behave alike: the general routine has to pass on the status of the formatter it
  // selects.
  for (int viaSingle : {0, 1}) {
    SCOPED_TRACE(viaSingle);
    Buffer dst("d=");
    auto r = kyttest::scope([&](MethodContext *ctx) {
      standin::failCall("vql_Cnv2op", 1, VALUELIB_NOT_A_NUMBER);
      return viaSingle ? single(ctx, &v, &cls, dst.data()) : decimal(ctx, &v, dst.data());
    });
    // The marker is appended although the call fails, so a caller that goes on has readable text.
    // PRINT, for the same failed conversion, returns 0 and adds a newline.
    EXPECT_EQ(r.status, 1205000);
    EXPECT_EQ(dst.text(), "d=??decimal??");
  }
}

class SingleValues : public kyttest::StandIn {};

TEST_F(SingleValues, DefaultsAndLinksOfNil) {
  auto *single = shared<printtest::SingleFn>("vql_RovINfPrintToStringSingle");
  ValueCell nil = values().nil();
  // Locale, File, Date, String, ByteSequence, a class above 1024, an identifier of another
  // family's classes: all print NIL as "NIL".
  const ValueCell classes[] = {declared(KYT_LOCALE), declared(KYT_FILE), declared(KYT_DATE),
                               declared(KYT_TIMESTAMP), declared(KYT_STRING),
                               declared(KYT_BYTESEQUENCE), declared(2000),
                               ValueCell{2, 0, 0, {.i = 1}}};
  // The value is the same NIL throughout and only the declared class changes, so no class may put
  // a text of its own in place of NIL.
  for (const ValueCell &cls : classes) {
    SCOPED_TRACE(cls.payload.i);
    Buffer dst("[");
    auto r = kyttest::scope([&](MethodContext *ctx) { return single(ctx, &nil, &cls, dst.data()); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dst.text(), "[NIL");
  }
}

TEST_F(SingleValues, LocaleAndFileValuesHaveNoText) {
  auto *single = shared<printtest::SingleFn>("vql_RovINfPrintToStringSingle");
  // This one cell serves both cases, the File case too: the declared class chooses the default,
  // not the class of the value.
  ValueCell locale{KYT_SYSTEM_FAMILY, KYT_LOCALE, 0, {.i = 1}};
  struct Case { int cls; const char *name; };
  for (const Case &c : {Case{KYT_LOCALE, "vql_RovINfPrintLocaleDefault"},
                        Case{KYT_FILE, "vql_RovINfPrintToStringFileDefault"}}) {
    SCOPED_TRACE(c.cls);
    ValueCell cls = declared(c.cls);
    Buffer dst("[");
    // The status is 0 although a report is made, so the call runs in the scope meant for reporting
    // calls.
    auto r = printtest::reportingScope([&](MethodContext *ctx) { return single(ctx, &locale, &cls, dst.data()); });
    EXPECT_EQ(r.status, 0);
    // No text means that nothing at all is appended, not even a marker.
    EXPECT_EQ(dst.text(), "[");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, 1204580);
    // The name in the report is the only sign of which default was reached, since code and text
    // are the same for both.
    EXPECT_EQ(r.reports[0].name, c.name);
  }
}

class TextDefaults : public kyttest::StandIn {};

TEST_F(TextDefaults, GiveTheirTextAsAResultOrAppended) {
  ValueCell nil = values().nil(), file{KYT_SYSTEM_FAMILY, KYT_FILE, 0, {.i = 3}};
  for (const char *name : {"vql_RovINfPrintToStringLocaleDefault", "vql_RovINfPrintToStringFileDefault"}) {
    SCOPED_TRACE(name);
    auto *fn = shared<printtest::TextDefaultFn>(name);
    ValueCell result = kythost::untouched();
    // Without a given area and with the last argument 0, the text comes back in a block of the
    // result pool, which is freed below.
    auto r = kyttest::scope([&](MethodContext *ctx) { return fn(ctx, &nil, nullptr, &result, nullptr, 0); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(printtest::text(result), "NIL");
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);

    // Large enough for an empty string and its terminator, which is all that a value without a
    // text needs.
    char area[2];
    ResultArea given{0, 0, sizeof area, area};
    r = printtest::reportingScope([&](MethodContext *ctx) { return fn(ctx, &file, &given, &result, nullptr, 0); });
    EXPECT_EQ(r.status, 0);
    // The result points at the caller's own area, so there is no pool block here, and freeing it
    // would be wrong.
    EXPECT_EQ(result.payload.p, area);
    EXPECT_EQ(printtest::text(result), "");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, 1204580);
  }
}

TEST_F(TextDefaults, ChronoDefaultOfNil) {
  auto *chrono = shared<printtest::TextDefaultFn>("vql_RovINfPrintToStringChronoDefault");
  ValueCell nil = values().nil();
  ValueCell result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) { return chrono(ctx, &nil, nullptr, &result, nullptr, 0); });
  EXPECT_EQ(r.status, 0);
  // Unlike the Locale and File defaults, which return the string "NIL", this one returns a NIL
  // cell. No block comes with it, so nothing is freed.
  EXPECT_EQ(result.classNumber, KYT_NIL);
  Buffer dst(std::string(65533, 'd'));
  // The last argument 1 selects appending, so the buffer is used and no result cell is needed.
  // 65533 plus three characters is 65536, which leaves no place for the terminator.
  r = printtest::appendingScope([&](MethodContext *ctx) { return chrono(ctx, &nil, nullptr, nullptr, dst.data(), 1); });
  EXPECT_EQ(r.status, -1) << "\"NIL\" does not fit after 65,533 characters";
}

class InstanceText : public kyttest::StandIn {};

TEST_F(InstanceText, NilIsTheIndentAndNil) {
  using InstanceFn = int(MethodContext *, const ValueCell *, const ValueCell *, const char *,
                         ResultArea *, ValueCell *, char *, int, int);
  auto *instance = shared<InstanceFn>("vql_RovINfPrintToStringInstance");
  using LinkFn = int(MethodContext *, const ValueCell *, char *);
  auto *link = shared<LinkFn>("vql_RovINfPrintToStringLink");
  ValueCell nil = values().nil();
  ValueCell result = kythost::untouched();
  // As a result, the text is the indent of four spaces followed by NIL, in a pool block that the
  // test has to free.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return instance(ctx, &nil, nullptr, "    ", nullptr, &result, nullptr, 0, 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(printtest::text(result), "    NIL");
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);

  // The prefix ends in a newline, as the text would inside an enclosing value, so the indent lands
  // at the start of a line.
  Buffer dst("{\n");
  r = kyttest::scope([&](MethodContext *ctx) {
    return instance(ctx, &nil, nullptr, "  ", nullptr, nullptr, dst.data(), 1, 0);
  });
  EXPECT_EQ(r.status, 0);
  // The link routine takes no indent and adds no separator, so its NIL follows directly on the one
  // before: "NILNIL".
  r = kyttest::scope([&](MethodContext *ctx) { return link(ctx, &nil, dst.data()); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dst.text(), "{\n  NILNIL");
}

}  // namespace
