// The String text form and printing, LENGTH, STRINGCAT, PUTSTRING and PUTERROR, and the
// conversions to Integer, Real and Decimal.
#include <server/standin.h>
#include <server/valuelib.h>

#include <cstring>

#include "../frame/print/print_support.h"
#include "strings_support.h"

namespace {

using kyttest::StandIn;
using strtest::call;
using strtest::reported;
using strtest::textOf;

using TextFormFn = int(MethodContext *, const ValueCell *, int, ResultArea *, ValueCell *, char *, int);
using SingleFn = int(MethodContext *, const ValueCell *, const ValueCell *, char *);

// NilFormatAndNilReceiver compares c.method with this pointer, not with its characters, so its
// table rows must use the constant and not a second copy of the literal.
constexpr const char *kToString = "VQL_MTD_STRING_I_CONVERTTOSTRING";

// ---- the text form -------------------------------------------------------------------------

class TextForm : public StandIn {};

// CONVERTTOSTRING, PRINT and the single-value text of the print-to-string engine give one text.
TEST_F(TextForm, QuotedAndRawTextsAgreeEverywhere) {
  struct Case { std::string text, quoted; };
  // The first text is four bytes: a, tab, b and a quote. Quoted it takes eight: the outer quotes,
  // a, \t as two characters, b, and \" as two. Control bytes without a letter escape become a
  // backslash and three octal digits, so 0x1f is \037. Bytes from 0x80 up pass unchanged, even the
  // lone 0x80 and 0xff that form no valid UTF-8.
  const Case cases[] = {
      {"a\tb\"", "\"a\\tb\\\"\""},
      {"\x01|\x7f|\x1f", "\"\\001|\\177|\\037\""},
      {"\a\b\v\f\r\n\\", "\"\\a\\b\\v\\f\\r\\n\\\\\""},
      {"\xc3\xa9\x80\xff", "\"\xc3\xa9\x80\xff\""},
      {"", "\"\""},
  };
  // The symbol is found by name and cast, so nothing checks SingleFn against the real routine; the
  // two signatures must be kept in step by hand.
  auto *single = classtest::shared<SingleFn>("vql_RovINfPrintToStringSingle");
  const ValueCell declared{KYT_SYSTEM_FAMILY, 1, 0, {.i = KYT_STRING}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.quoted);
    const ValueCell s = values().string(c.text);
    auto r = call(kToString, {s, values().boolean(true)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.quoted);
    EXPECT_TRUE(r.reports.empty());
    r = call(kToString, {s, values().boolean(false)});
    EXPECT_EQ(textOf(r.result), c.text);
    // PRINT ends its text with a newline, which CONVERTTOSTRING does not give; apart from that the
    // texts must be equal.
    EXPECT_EQ(call("VQL_MTD_STRING_I_PRINT", {s, values().boolean(true)}).output, c.quoted + "\n");
    EXPECT_EQ(call("VQL_MTD_STRING_I_PRINT", {s, values().boolean(false)}).output, c.text + "\n");
    // 65,536 bytes hold the longest String text, 65,535 characters, and its terminator.
    std::vector<char> dst(65536, '\0');
    // The leading '=' proves that the routine appends to the text already in dst; one that wrote
    // from the start would lose it.
    dst[0] = '=';
    // The routine is no method entry with an argument vector, so it is run inside a scope that
    // supplies the context and collects status and reports.
    r = kyttest::scope([&](MethodContext *ctx) { return single(ctx, &s, &declared, dst.data()); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::string(dst.data()), "=" + c.quoted);
  }
}

// Cut at 65,535 characters: the closing quote only when it fits, never half an escape.
TEST_F(TextForm, TextsStopAtTheStringLimit) {
  struct Case { const char *what; std::string text; bool quoted; size_t length; std::string tail; bool cut; };
  const std::string a = std::string(65532, 'a');
  // The opening quote counts towards the limit. With 65,533 letters the sum is 1 + 65,533 + 1 =
  // 65,535 and all fits; with 65,534 the closing quote has no place. The byte 0x01 needs four
  // characters where one is free, so the text ends at 65,534, and the closing quote is not put
  // into the free place either. A tab after 65,532 letters takes the last two places, 65,534 and
  // 65,535.
  const Case cases[] = {
      {"quoted, closing quote fits", a + "a", true, 65535, "aa\"", false},
      {"quoted, no room for the closing quote", a + "aa", true, 65535, "aaa", true},
      {"quoted, an escape that does not fit is left out", a + "a\x01", true, 65534, "aaa", true},
      {"quoted, an escape that fits, then no quote", a + "\t", true, 65535, "a\\t", true},
      {"raw, at the limit", a + "aaa", false, 65535, "aaa", false},
      {"raw, one byte over", a + "aaab", false, 65535, "aaa", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto r = call(kToString, {values().string(c.text), values().boolean(c.quoted)});
    // A cut is no failure: the status stays 0 and only the warning tells of it. The assertion
    // stops the test here because textOf reads the result as a String.
    ASSERT_EQ(r.status, 0);
    const std::string out = textOf(r.result);
    EXPECT_EQ(out.size(), c.length);
    EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
    // Exactly one warning is expected for a cut and none otherwise. The 47 is the source-file
    // number that reported() leaves of the location code, so the expectation survives moved source
    // lines.
    EXPECT_EQ(reported(r), c.cut ? std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea] @47"}
                                 : std::vector<std::string>{});
  }
}

// A text that does not fit behind what dst holds is refused as a whole, unlike the cut made when a
// String result is built.
TEST_F(TextForm, AppendingAddsOnlyAWholeText) {
  auto *textForm = classtest::shared<TextFormFn>("vql_RovINfPrintToStringString");
  struct Case { const char *what; size_t already; ValueCell value; int format; int status; size_t length; };
  // Format 1 quotes, so "ab" takes four characters: 65,531 + 4 = 65,535 fits, 65,532 + 4 is one
  // over. NIL takes three in either format, so 65,532 is the last length that has room for it. The
  // 70,000 letters are first cut to 65,535, which an empty dst can hold. Status -1 therefore has
  // two meanings: nothing was appended, or a cut text was.
  const Case cases[] = {
      {"fits exactly", 65531, values().string("ab"), 1, 0, 65535},
      {"one over: dst unchanged", 65532, values().string("ab"), 1, -1, 65532},
      {"NIL fits", 65532, values().nil(), 1, 0, 65535},
      {"NIL one over", 65533, values().nil(), 0, -1, 65533},
      {"a text cut to the limit is appended and marked", 0, values().string(std::string(70000, 'x')), 0, -1, 65535},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The zeros end the text after the filler of d's. The 16 spare bytes keep a write just past
    // the limit inside the vector, where strlen shows it as a wrong length.
    std::vector<char> dst(65536 + 16, '\0');
    std::memset(dst.data(), 'd', c.already);
    ValueCell result = kythost::untouched();
    auto r = printtest::appendingScope([&](MethodContext *ctx) {
      return textForm(ctx, &c.value, c.format, nullptr, &result, dst.data(), 1);
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(std::strlen(dst.data()), c.length);
    // With dst given, the text goes there alone and the result cell must stay as it was.
    EXPECT_TRUE(kythost::isUntouched(result));
    // Even -1 comes without a report, so a caller learns of a refused or cut text from the status
    // alone.
    EXPECT_TRUE(r.reports.empty());
  }
}

TEST_F(TextForm, NilFormatAndNilReceiver) {
  struct Case { const char *method; ValueCell receiver, format; int status; std::string result, output; };
  // A NIL receiver is a value with the text NIL, never put in quotes even when format is TRUE. A
  // NIL format is an error, and the rows with both NIL show that it is found before the receiver's
  // NIL can give a result.
  const Case cases[] = {
      {kToString, values().nil(), values().boolean(true), 0, "NIL", ""},
      {kToString, values().nil(), values().nil(), 1204993, "", ""},
      {"VQL_MTD_STRING_I_PRINT", values().nil(), values().nil(), 1204993, "", ""},
      {"VQL_MTD_STRING_I_PRINT", values().nil(), values().boolean(true), 0, "", "NIL\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    auto r = call(c.method, {c.receiver, c.format});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
    if (c.status) {
      // The report for CONVERTTOSTRING carries a name with a single T before OSTRING, unlike the
      // exported entry, so the expected text cannot be built from c.method in that case.
      EXPECT_EQ(reported(r), (std::vector<std::string>{
                                 "E 1204993 required argument is NIL [" +
                                 std::string(c.method == kToString ? "VQL_MTD_STRING_I_CONVERTOSTRING" : c.method) +
                                 "] @18 {\"format\"}"}));
    } else if (!c.result.empty()) {
      EXPECT_EQ(textOf(r.result), c.result);
    }
  }
}

TEST_F(TextForm, ACallersAreaTakesWhatFitsWithoutAWarning) {
  // Capacity counts the terminator: 5 bytes take "abcd" and a zero. With 0 there is no room even
  // for the terminator, so the result is an empty text and the buffer keeps its dashes. STRINGCAT
  // warns in the same situation; this method does not.
  for (int capacity : {5, 0}) {
    SCOPED_TRACE(capacity);
    char buffer[8] = "-------";
    ResultArea area{0, 0, capacity, buffer};
    auto r = call(kToString, {values().string("abcdefghij"), values().boolean(false)}, &area);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(textOf(r.result), capacity ? "abcd" : "");
    // The length 7 is given because the expected bytes contain a zero; without it the string would
    // end at "abcd" and the two dashes behind the terminator would go unchecked.
    EXPECT_EQ(std::string(buffer, 7), capacity ? std::string("abcd\0--", 7) : "-------");
  }
}

TEST_F(TextForm, PrintToFileTestsTheFormatFirstThenTheFile) {
  printtest::TempFile out("w");
  const ValueCell s = values().string("x\ty");
  auto r = call("VQL_MTD_STRING_I_PRINTTOFILE", {s, *out.cell(), values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(out.contents(), "\"x\\ty\"\n");
  // With both file and format NIL, only the format is reported, which fixes the order of the two
  // checks.
  r = call("VQL_MTD_STRING_I_PRINTTOFILE", {s, values().nil(), values().nil()});
  EXPECT_EQ(reported(r), (std::vector<std::string>{
                             "E 1204993 required argument is NIL [VQL_MTD_STRING_I_PRINTTOFILE] @18 {\"format\"}"}));
  // The file is tested further down, in the shared print routine, so this report names
  // vql_RovINfPrintValue and file 44 instead of the method and file 18.
  r = call("VQL_MTD_STRING_I_PRINTTOFILE", {s, values().nil(), values().boolean(true)});
  EXPECT_EQ(reported(r), (std::vector<std::string>{
                             "E 1204993 required argument is NIL [vql_RovINfPrintValue] @44 {\"file\"}"}));
}

TEST_F(TextForm, PutStringAndPutErrorWriteTheTextAsItIs) {
  struct Case { const char *method; ValueCell text; std::string output; };
  // Neither method quotes, escapes or ends the line: the tab comes out as a tab and no newline
  // follows. The PUTERROR row expects an empty output because r.output must not receive what goes
  // to standard error.
  const Case cases[] = {
      {"VQL_MTD_STRING_C_PUTSTRING", values().string("a\tb"), "a\tb"},
      {"VQL_MTD_STRING_C_PUTSTRING", values().nil(), "NIL"},
      {"VQL_MTD_STRING_C_PUTERROR", values().string("to stderr"), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    auto r = call(c.method, {values().classObject(KYT_STRING), c.text});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, c.output);
    // These methods return no value, so success is status 0 with the result cell left alone.
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// ---- LENGTH and STRINGCAT ------------------------------------------------------------------

class Concatenation : public StandIn {};

TEST_F(Concatenation, LengthAndConcatenationWithTheirLimits) {
  struct Case { const char *what; ValueCell a, b; int capacity; int status; std::string result;
                std::vector<std::string> reports; };
  const std::string half(40000, 'h');
  // A capacity of -1 stands for a call without an area. The 65,535 limit binds only there: 40,000
  // + 25,535 just fits, while 80,000 fails with status 1205003 although its report is marked W.
  // The same 80,000 bytes succeed in an area of 90,000. An area that is too small cuts the text to
  // capacity less one and warns, but the status stays 0.
  const Case cases[] = {
      {"plain", values().string("ab"), values().string("cd"), -1, 0, "abcd", {}},
      {"NIL receiver", values().nil(), values().string("cd"), -1, 0, "NIL", {}},
      {"NIL argument", values().string("ab"), values().nil(), -1, 0, "NIL", {}},
      {"empty", values().string(""), values().string(""), -1, 0, "", {}},
      {"exactly the limit", values().string(half), values().string(std::string(25535, 'i')), -1, 0,
       half + std::string(25535, 'i'), {}},
      {"over the limit", values().string(half), values().string(half), -1, 1205003, "",
       {"W 1205003 String result cut at 65,535 characters [VQL_MTD_STRING_I_STRINGCAT] @18"}},
      {"cut to the area", values().string("abc"), values().string("def"), 5, 0, "abcd",
       {"W 1205169 String result cut to the area's capacity [VQL_MTD_STRING_I_STRINGCAT] @42"}},
      {"an area without room", values().string("abc"), values().string("def"), 0, 0, "",
       {"W 1205169 String result cut to the area's capacity [VQL_MTD_STRING_I_STRINGCAT] @42"}},
      {"a long text into a large area", values().string(half), values().string(half), 90000, 0,
       half + half, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // At least two bytes are allocated even for capacity -1 or 0, so that buffer[0] exists and can
    // show that nothing was written.
    std::vector<char> buffer(std::max(c.capacity, 1) + 1, '-');
    ResultArea area{0, 0, c.capacity, buffer.data()};
    auto r = call("VQL_MTD_STRING_I_STRINGCAT", {c.a, c.b}, c.capacity >= 0 ? &area : nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(reported(r), c.reports);
    // A failed call leaves no String in the cell, so the text comparison below must be skipped.
    if (c.status) {
      EXPECT_TRUE(kythost::isUntouched(r.result));
      continue;
    }
    EXPECT_EQ(textOf(r.result), c.result);
    if (c.capacity == 0) {
      EXPECT_EQ(buffer[0], '-') << "nothing is written";
    } else if (c.capacity > 0) {
      // The result must point at the caller's own buffer; an equal text in another block would not
      // do.
      EXPECT_EQ(r.result.payload.p, static_cast<void *>(buffer.data()));
    }
  }
  // LENGTH counts bytes, not characters: the two bytes of the last text are one letter in UTF-8
  // and give 2.
  for (const char *t : {"", "abc", "\xc3\xa9"}) {
    auto r = call("VQL_MTD_STRING_I_LENGTH", {values().string(t)});
    EXPECT_EQ(textOf(r.result), std::to_string(std::strlen(t)));
  }
  EXPECT_EQ(textOf(call("VQL_MTD_STRING_I_LENGTH", {values().nil()}).result), "NIL");
}

// ---- conversions ---------------------------------------------------------------------------

class Conversions : public StandIn {};

// An empty result makes expectOutcome demand a non-zero status and an untouched result cell, so a
// row cannot expect a success that renders as an empty text.
struct ConversionCase {
  const char *method;
  std::string text;
  std::string result;  // the host's rendering, or "" on failure
  std::vector<std::string> reports;
};

constexpr const char *kInt = "VQL_MTD_STRING_I_CONVERTTOINTEGER";
constexpr const char *kReal = "VQL_MTD_STRING_I_CONVERTTOREAL";
constexpr const char *kDec = "VQL_MTD_STRING_I_CONVERTTODECIMAL";

// The report lists the text as it was passed and then the class it was meant for, so a refused "-"
// for Integer ends in {"-", "Integer"}.
std::string refused(const char *method, const std::string &text, const char *cls) {
  return "E 1205002 text is no number of the class [" + std::string(method) + "] @18 {\"" + text +
         "\", \"" + cls + "\"}";
}
// Overflow and underflow share this one report, and it carries the text alone, without the class.
std::string range(const char *method, const std::string &text) {
  return "E 1205001 text overflows or underflows its class [" + std::string(method) + "] @18 {\"" +
         text + "\"}";
}

TEST_F(Conversions, TheSyntaxOfEachClass) {
  // A Decimal holds at most 18 digits, so 19 is the first length out of range. The 300 digits
  // check that a text far beyond the limit gets the same answer.
  const std::string digits19 = "1234567890123456789", digits300(300, '7');
  // A Real's exponent needs a small e and a sign: "1e+5" is read, "1e5" and "1E+5" are refused.
  // Decimal precision drops leading zeros but is never below the scale or 1: "0012.50" keeps 1250,
  // precision 4 and scale 2, and "-0.05" has precision 2. The packed digits end in c for plus or d
  // for minus, with a zero in front when needed to fill whole bytes, so 1250 becomes 01250c.
  const ConversionCase cases[] = {
      {kInt, "-42", "-42", {}},
      {kInt, "+7", "7", {}},
      {kInt, "2147483647", "2147483647", {}},
      {kInt, " 12", "", {refused(kInt, " 12", "Integer")}},
      {kInt, "12a", "", {refused(kInt, "12a", "Integer")}},
      {kInt, "1.0", "", {refused(kInt, "1.0", "Integer")}},
      {kInt, "-", "", {refused(kInt, "-", "Integer")}},
      {kInt, "", "", {refused(kInt, "", "Integer")}},
      {kInt, "2147483648", "", {range(kInt, "2147483648")}},
      {kReal, "1e+5", "100000", {}},
      {kReal, "-.5e-3", "-0.00050000000000000001", {}},
      {kReal, ".5", "0.5", {}},
      {kReal, "5.", "5", {}},
      {kReal, "1e5", "", {refused(kReal, "1e5", "Real")}},
      {kReal, "1E+5", "", {refused(kReal, "1E+5", "Real")}},
      {kReal, "1e+", "", {refused(kReal, "1e+", "Real")}},
      {kReal, ".", "", {refused(kReal, ".", "Real")}},
      {kReal, "1e+999", "", {range(kReal, "1e+999")}},
      {kDec, "0012.50", "decimal(4,2) 01250c", {}},
      {kDec, "-0.05", "decimal(2,2) 005d", {}},
      {kDec, "00.", "decimal(1,0) 0c", {}},
      {kDec, ".000", "decimal(3,3) 000c", {}},
      {kDec, "000", "decimal(1,0) 0c", {}},
      {kDec, "5.", "decimal(1,0) 5c", {}},
      {kDec, "0000000000000000000000001", "decimal(1,0) 1c", {}},
      {kDec, "123456789012345678", "decimal(18,0) 0123456789012345678c", {}},
      {kDec, "+", "", {refused(kDec, "+", "Decimal")}},
      {kDec, ".", "", {refused(kDec, ".", "Decimal")}},
      {kDec, "1.2.3", "", {refused(kDec, "1.2.3", "Decimal")}},
      {kDec, "1e5", "", {refused(kDec, "1e5", "Decimal")}},
      {kDec, digits19, "", {range(kDec, digits19)}},
      {kDec, "0." + digits19, "", {range(kDec, "0." + digits19)}},
      {kDec, digits300, "", {range(kDec, digits300)}},
  };
  for (const ConversionCase &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " '" + c.text + "'");
    auto r = call(c.method, {values().string(c.text)});
    strtest::expectOutcome(r, c.reports, c.result);
  }
  for (const char *m : {kInt, kReal, kDec}) EXPECT_EQ(textOf(call(m, {values().nil()}).result), "NIL");
}

// The value library's refusal and its statuses 4 and 8, whatever the text.
TEST_F(Conversions, EveryAnswerOfTheValueLibrary) {
  struct Case { const char *method; int refusal; int word; std::string result; std::string report; };
  // Underflow is treated by class: Real and Decimal turn it into zero without a report, Integer
  // fails with the same range report as for overflow.
  const Case cases[] = {
      {kInt, VALUELIB_NOT_A_NUMBER, 0, "", refused(kInt, "12", "Integer")},
      {kInt, 0, VALUELIB_UNDERFLOW, "", range(kInt, "12")},
      {kInt, 0, VALUELIB_OVERFLOW, "", range(kInt, "12")},
      {kReal, VALUELIB_NOT_A_NUMBER, 0, "", refused(kReal, "12", "Real")},
      {kReal, 0, VALUELIB_UNDERFLOW, "0", ""},
      {kReal, 0, VALUELIB_OVERFLOW, "", range(kReal, "12")},
      {kDec, VALUELIB_NOT_A_NUMBER, 0, "", refused(kDec, "12", "Decimal")},
      {kDec, 0, VALUELIB_UNDERFLOW, "decimal(1,0) 0c", ""},
      {kDec, 0, VALUELIB_OVERFLOW, "", range(kDec, "12")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.refusal) + "/" + std::to_string(c.word));
    // "12" is valid for all three classes, so each outcome comes from the planted answer. It is
    // planted again before every run, since the allocation sweep runs the method more than once. A
    // refusal is the routine's return value; underflow and overflow arrive in its status word.
    auto r = strtest::armedCall(c.method, {values().string("12")}, [&] {
      if (c.refusal) standin::failCall("vql_Cnv2op", 1, c.refusal);
      else standin::failStatusWord("vql_Cnv2op", 1, c.word);
    });
    // An empty report text must become an empty list; a list holding one empty string would not
    // equal it.
    EXPECT_EQ(reported(r), c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    if (c.result.empty()) EXPECT_NE(r.status, 0);
    else EXPECT_EQ(kythost::render(r.result), c.result);
  }
}

TEST_F(Conversions, DecimalDigitsGoToACallersAreaThatHoldsThem) {
  const ValueCell text = values().string("-123.45");
  // The ten bytes an area needs are those of the longest Decimal: 18 digits and the sign are 19
  // half bytes. The value here would need only three bytes, yet an area of four is not used.
  char mine[16];
  // An area of 10 bytes or more takes the digits and keeps its descriptor.
  ResultArea large{7, 8, 16, mine};
  auto r = call(kDec, {text}, &large);
  ASSERT_EQ(r.status, 0);
  auto *d = static_cast<DecimalValue *>(r.result.payload.p);
  EXPECT_EQ(static_cast<void *>(d->digits), static_cast<void *>(mine));
  EXPECT_EQ(kythost::render(r.result), "decimal(5,2) 12345d");
  EXPECT_EQ(large.state, 7);
  EXPECT_EQ(large.capacity, 16);
  // A smaller one is described anew: the digits have a block of their own.
  ResultArea small{7, 8, 4, mine};
  // The sweep is off because this call rewrites the descriptor it is given, so repeated runs would
  // not all start from the 4-byte area.
  r = call(kDec, {text}, &small, false);
  ASSERT_EQ(r.status, 0);
  d = static_cast<DecimalValue *>(r.result.payload.p);
  EXPECT_NE(static_cast<void *>(d->digits), static_cast<void *>(mine));
  EXPECT_EQ(small.state, 1);
  EXPECT_EQ(small.capacity, 10);
  EXPECT_EQ(static_cast<void *>(small.buffer), static_cast<void *>(d->digits));
  // A failure leaves it as it came.
  ResultArea failing{7, 8, 4, mine};
  // The area has four bytes again, the size that a successful call describes anew, so unchanged
  // fields show that a failed conversion leaves no trace in it.
  r = strtest::armedCall(kDec, {text}, [] { standin::failCall("vql_Cnv2op", 1, VALUELIB_NOT_A_NUMBER); },
                         &failing);
  EXPECT_EQ(r.status, 1205002);
  EXPECT_EQ(failing.state, 7);
  EXPECT_EQ(failing.capacity, 4);
  EXPECT_EQ(failing.buffer, mine);
}

TEST_F(Conversions, ARealGoesToACallersAreaThatHoldsIt) {
  // The method stores a double straight into these bytes and the result is read back as one, hence
  // the alignment. Eight bytes are exactly enough.
  alignas(double) char mine[8];
  ResultArea area{0, 0, 8, mine};
  auto r = call(kReal, {values().string("2.5")}, &area);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.result.payload.p, static_cast<void *>(mine));
  EXPECT_EQ(kythost::render(r.result), "2.5");
}

}  // namespace
