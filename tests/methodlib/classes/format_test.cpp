// String FORMAT: its directives beside glibc's snprintf, its errors and the order it finds
// them in, its limits, the value library's answers, and a caller's area.
#include <server/standin.h>
#include <server/valuelib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "strings_support.h"

namespace {

using kyttest::StandIn;
using strtest::call;
using strtest::reported;
using strtest::textOf;

// Tests the String class method FORMAT by comparing its text with glibc's snprintf or with written
// results, and its errors with whole report lines. The fixture's format() puts the class object
// and the format text before the values, and nearly all calls go through it. The later tests fix
// which fault is found first, where the size limits lie, how answers of the value library are
// taken and what a caller's area receives. Reports are compared complete, so a changed message or
// insert fails here as well.
constexpr const char *kFormat = "VQL_MTD_STRING_C_FORMAT";
constexpr const char *kHere = "[VQL_MTD_STRING_C_FORMAT] @18";

class Format : public StandIn {
 protected:
  // FORMAT is called on the class, so the String class object goes first as the receiver, then the
  // format, then the values in directive order. The parameter hides the fixture's values(), hence
  // the this->.
  kythost::CallResult format(const std::string &fmt, std::vector<ValueCell> values,
                             ResultArea *area = nullptr) {
    std::vector<ValueCell> args{this->values().classObject(KYT_STRING), this->values().string(fmt)};
    args.insert(args.end(), values.begin(), values.end());
    return call(kFormat, args, area);
  }
  // The auto parameter passes an int, a double or a C string on unchanged, as the directive needs
  // it. 512 bytes are enough: the longest number, -DBL_MAX under %.99g, has at most 106
  // characters, and the caller adds two brackets.
  std::string snprintfOf(const std::string &fmt, auto value) {
    char out[512];
    std::snprintf(out, sizeof out, fmt.c_str(), value);
    return out;
  }
};

// Every flag, the widths and precisions at their ends, and the values at theirs, as glibc
// prints them. The second pass writes within its estimate, so a text that equals snprintf's
// was estimated large enough.
TEST_F(Format, DirectivesPrintAsSnprintfDoes) {
  // Plus and blank do not appear together, because FORMAT refuses that pair, as the error table
  // shows with "%+ d".
  const char *flags[] = {"", "-", "0", "+", " ", "-0", "0+", "- ", "-0+"};
  // 99 is the largest width and precision that FORMAT takes; the error table holds the refusals at
  // 100. Precision 0 matters for the integer 0, which then prints no digit at all.
  const char *sizes[] = {"", "1", "7", "99", ".0", ".3", ".99", "12.5", "99.99"};
  const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
  const double reals[] = {0.0, -0.0, 1.5, -3.14159, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9406564584124654e-324,
                          NAN, INFINITY, -INFINITY, 1e-5, 123456789.0};
  const char *texts[] = {"", "abc", "a longer text"};
  for (const char *f : flags)
    for (const char *size : sizes) {
      // The brackets around the directive make leading and trailing blanks visible in a failure
      // message.
      const std::string spec = std::string("%") + f + size;
      for (int i : ints) {
        SCOPED_TRACE(spec + "d of " + std::to_string(i));
        EXPECT_EQ(textOf(format("<" + spec + "d>", {values().integer(i)}).result), snprintfOf("<" + spec + "d>", i));
      }
      for (double d : reals) {
        SCOPED_TRACE(spec + "g of " + std::to_string(d));
        EXPECT_EQ(textOf(format("<" + spec + "g>", {values().real(d)}).result), snprintfOf("<" + spec + "g>", d));
      }
      for (const char *t : texts) {
        SCOPED_TRACE(spec + "s of " + t);
        EXPECT_EQ(textOf(format("<" + spec + "s>", {values().string(t)}).result), snprintfOf("<" + spec + "s>", t));
      }
    }
}

// Each numeric class under each conversion: d cuts toward zero, g widens, s takes the value's
// own text.
TEST_F(Format, EveryNumberClassUnderEachConversion) {
  struct Case { ValueCell value; std::string d, g, s; };
  // The s column differs from g where the value's own text has more to say: a third has 15 digits
  // instead of 6, and -0.50 keeps its last zero. Under d, -0.50 becomes 0 without a sign. Empty d
  // and g columns mark a class that these conversions refuse.
  const Case cases[] = {
      {values().shortValue(-7), "-7", "-7", "-7"},
      {values().integer(123456789), "123456789", "1.23457e+08", "123456789"},
      {values().floatValue(2.75f), "2", "2.75", "2.75"},
      {values().real(-2.9), "-2", "-2.9", "-2.9"},
      {values().real(1.0 / 3), "0", "0.333333", "0.333333333333333"},
      {values().decimal("12.34", 4, 2), "12", "12.34", "12.34"},
      {values().decimal("-0.50", 3, 2), "0", "-0.5", "-0.50"},
      {values().string("text"), "", "", "text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(kythost::render(c.value));
    // The same value is given three times because each directive takes the next one. A refused
    // class therefore shows up as value1, at the first directive.
    auto r = format("%d|%g|%s", {c.value, c.value, c.value});
    if (c.d.empty()) {
      EXPECT_EQ(reported(r), (std::vector<std::string>{
                                 "E 1205005 FORMAT: the directive takes no value of this class " +
                                 std::string(kHere) + " {\"value1\"}"}));
      continue;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.d + "|" + c.g + "|" + c.s);
  }
}

TEST_F(Format, TheSpecialDirectivesAndNil) {
  struct Case { std::string fmt; std::vector<ValueCell> values; std::string result; };
  // A directive without a value prints NIL as if NIL had been passed. NIL is padded with blanks
  // even under the 0 flag, and a precision cuts it like a text: %7.2s gives five blanks and "NI".
  // A percent directive ignores its flags and sizes. Inserted texts are not read as formats, so a
  // value "%d" stays as it is. Ten value directives are the most allowed.
  const Case cases[] = {
      {"%5d|%-4s|%.2g", {values().integer(42), values().string("ab"), values().real(3.14159)}, "   42|ab  |3.1"},
      {"%d", {values().nil()}, "NIL"},
      {"%d", {}, "NIL"},
      {"[%05d][%-05g][%.1s][%7.2s]", {}, "[  NIL][NIL  ][N][     NI]"},
      {"100%% %5% %-+9.3%", {}, "100% % %"},
      {"no directive", {}, "no directive"},
      {"", {}, ""},
      {"%s and %s", {values().string("%d"), values().string("%s")}, "%d and %s"},
      {"%d%d%d%d%d%d%d%d%d%d", {values().integer(0), values().integer(1), values().integer(2), values().integer(3),
                               values().integer(4), values().integer(5), values().integer(6), values().integer(7),
                               values().integer(8), values().integer(9)}, "0123456789"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fmt);
    auto r = format(c.fmt, c.values);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(textOf(r.result), c.result);
  }
  // Calls the entry directly, since format() takes a std::string and could not pass a NIL format.
  auto r = call(kFormat, {values().classObject(KYT_STRING), values().nil()});
  EXPECT_EQ(textOf(r.result), "NIL");
}

// Each code, and which comes first when a format holds several faults.
TEST_F(Format, ErrorsInTheOrderTheyAreFound) {
  const std::string eleven = "%d%d%d%d%d%d%d%d%d%d%d";
  const std::string big(65536, 'b');
  struct Case { std::string fmt; std::vector<ValueCell> values; std::string report; };
  // The insert is the whole format text and not the single directive that is wrong.
  auto bad = [](const std::string &fmt) {
    return "E 1205004 FORMAT: bad directive " + std::string(kHere) + " {\"" + fmt + "\"}";
  };
  // Values are numbered from 1 in the order of the directives, so the tenth is value10.
  auto cls = [](int k) {
    return "E 1205005 FORMAT: the directive takes no value of this class " + std::string(kHere) +
           " {\"value" + std::to_string(k) + "\"}";
  };
  // The editing methods report this code beside a cut text and status 0. FORMAT gives the same
  // warning but fails and writes no result, as the loop below checks.
  const std::string tooLong = "W 1205003 String result cut at 65,535 characters " + std::string(kHere);
  // The limit is tested on an estimate made before any text is written. Three NILs of width 99 and
  // 65,300 dots come to 65,597 and are refused. Plain text is refused from 65,526 bytes on,
  // although that is still below 65,535, so the estimate runs above the real length.
  const Case cases[] = {
      {"%+ d", {values().integer(1)}, bad("%+ d")},
      {"%00d", {}, bad("%00d")},
      {"%--s", {}, bad("%--s")},
      {"%100d", {values().integer(1)}, bad("%100d")},
      {"%.100g", {}, bad("%.100g")},
      {"%x", {}, bad("%x")},
      {"abc%", {}, bad("abc%")},
      {"%5.", {}, bad("%5.")},
      {"%d", {values().boolean(true)}, cls(1)},
      {"%s", {values().boolean(false)}, cls(1)},
      {"%g", {values().date(2024, 2, 29)}, cls(1)},
      {"%d%d%d%d%d%d%d%d%d%s", {values().integer(0), values().integer(0), values().integer(0), values().integer(0),
                               values().integer(0), values().integer(0), values().integer(0), values().integer(0),
                               values().integer(0), values().empty()}, cls(10)},
      {eleven, {}, "E 1205431 FORMAT: more than ten value directives " + std::string(kHere) + " {\"" + eleven + "\"}"},
      // The first fault ends the pass: a value refused before a bad directive, a bad directive
      // before the count; the estimate before the count.
      {"%d %q", {values().boolean(true)}, cls(1)},
      {eleven + "%q", {}, bad(eleven + "%q")},
      {"%s" + eleven, {values().string(big)}, tooLong},
      {"%s", {values().string(big)}, tooLong},
      {"%99s%99s%99s" + std::string(65300, '.'), {}, tooLong},
      {std::string(65526, 'f'), {}, tooLong},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fmt.substr(0, 40));
    auto r = format(c.fmt, c.values);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(reported(r), std::vector<std::string>{c.report});
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
  // Up to the limits, the text is made.
  EXPECT_EQ(textOf(format(std::string(65525, 'f'), {}).result).size(), 65525u);
  // A String value may fill the limit to the last byte, while plain text in the format ends ten
  // bytes earlier.
  EXPECT_EQ(textOf(format("%s", {values().string(std::string(65535, 's'))}).result).size(), 65535u);
}

// The value library's refusal and statuses, under each conversion that asks it.
TEST_F(Format, EveryAnswerOfTheValueLibrary) {
  // Each row uses one of two ways to fail: refusal is what the conversion call itself returns,
  // word is the status it leaves while the call succeeds. An empty result means that the report is
  // expected.
  struct Case { const char *fmt; ValueCell value; int refusal, word; std::string result, report; };
  const std::string notConverted = "E 1205000 Decimal without a text " + std::string(kHere);
  // The same status counts differently by directive: an underflow is simply 0 under %d but an
  // error under %g. An overflow has its own code under %d, and other failures share one.
  const Case cases[] = {
      {"%d", values().real(5.5), VALUELIB_NOT_A_NUMBER, 0, "", notConverted},
      {"%d", values().real(5.5), 0, VALUELIB_UNDERFLOW, "0", ""},
      {"%d", values().real(5.5), 0, VALUELIB_OVERFLOW, "", "E 1204999 FORMAT: a value overflows an Integer " + std::string(kHere)},
      {"%d", values().shortValue(5), 0, 12, "", notConverted},
      {"%g", values().integer(5), VALUELIB_NOT_A_NUMBER, 0, "", notConverted},
      {"%g", values().integer(5), 0, VALUELIB_UNDERFLOW, "", notConverted},
      {"%s", values().decimal("1.5", 2, 1), VALUELIB_NOT_A_NUMBER, 0, "", notConverted},
      {"%s", values().decimal("1.5", 2, 1), 0, VALUELIB_OVERFLOW, "", notConverted},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.fmt) + " " + std::to_string(c.refusal) + "/" + std::to_string(c.word));
    auto r = strtest::armedCall(kFormat, {values().classObject(KYT_STRING), values().string(c.fmt), c.value}, [&] {
      if (c.refusal) standin::failCall("vql_Cnv2op", 1, c.refusal);
      else standin::failStatusWord("vql_Cnv2op", 1, c.word);
    });
    if (c.result.empty()) {
      EXPECT_EQ(reported(r), std::vector<std::string>{c.report});
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(textOf(r.result), c.result);
    }
  }
}

// A caller's area takes a copy, cut with a warning; the text's own block goes back to its pool.
TEST_F(Format, ACallersAreaTakesACopy) {
  struct Case { int capacity; std::string result; bool cut; };
  // "x=42" needs four characters and the terminator, so 5 is the smallest area that holds it; 4
  // leaves "x=4" and a warning.
  for (const Case &c : {Case{16, "x=42", false}, Case{5, "x=42", false}, Case{4, "x=4", true}, Case{0, "", true}}) {
    SCOPED_TRACE(c.capacity);
    char buffer[17] = "----------------";
    ResultArea area{0, 0, c.capacity, buffer};
    // Read before the call, so that the later comparison shows a block still held, whichever
    // blocks earlier rows have used.
    const int held = standin::counts().areaBlocks[KYT_RESULT_AREA_POOL];
    auto r = format("x=%d", {values().integer(42)}, &area);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.result);
    EXPECT_EQ(standin::counts().areaBlocks[KYT_RESULT_AREA_POOL], held);
    if (c.capacity == 0) {
      // An area of capacity 0 has no room even for a terminator, so not one byte may change.
      EXPECT_EQ(buffer[0], '-');
    } else {
      EXPECT_EQ(r.result.payload.p, static_cast<void *>(buffer));
    }
    EXPECT_EQ(reported(r), c.cut ? std::vector<std::string>{"W 1205169 String result cut to the area's capacity [VQL_MTD_STRING_C_FORMAT] @18"}
                                 : std::vector<std::string>{});
  }
}

}  // namespace
