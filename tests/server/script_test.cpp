// kythost: its script language and its catalogue listing.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "checked.h"
#include "script_support.h"
#include "script.h"

namespace {

using kyttest::StandIn;

using kyttest::runScript;

// Inside the tests of this fixture the bare name Script means the fixture itself, so the
// interpreter has to be written kythost::Script.
class Script : public StandIn {};

TEST_F(Script, ACallShowsStatusAndReports) {
  auto [out, err] = runScript("# the receiver of a stub\nVQL_MTD_TIMEPOINT_IB_ADD NIL 1\n007A 1\n");
  EXPECT_EQ(out,
            "line 2: VQL_MTD_TIMEPOINT_IB_ADD -> status 0\n"
            "  report: E 1204433 method not supported [] @10222371\n"
            "line 3: vql007A -> status 0\n");
  // An error reported by a method belongs to the output, so the error text stays empty here.
  EXPECT_EQ(err, "");
}

TEST_F(Script, ABadLineIsNamedAndTheNextLinesStillRun) {
  // Columns count from 1: the unclosed CLASS(131 makes a line of 14 characters, so the bracket is
  // expected at 15. A collection takes its class from its elements, so an empty one or one of NILs
  // has to name it. In BAG{1, "a"} the integer gives class 133 and the string breaks it.
  scripttest::expectRefused({
      {"nosuch 1", "no method nosuch"},
      {"007A", "a receiver is expected after 007A"},
      {"007A \"open", "string not closed"},
      {"007A \"a\\q\"", "unknown escape \\q"},
      {"007A $nothing", "no variable nothing"},
      {"007A X\"abc\"", "a ByteSequence needs two hexadecimal digits a byte"},
      {"007A X\"zz\"", "not hexadecimal: zz"},
      {"007A 70000s", "not a Short: 70000"},
      {"007A 99999999999", "not an Integer: 99999999999"},
      {"007A 1.5d(20,2)", "a Decimal has precision 1 to 18 and scale 0 to precision"},
      {"007A D\"2024-02\"", "cannot read \"2024-02\""},
      {"007A WHAT", "unknown value WHAT"},
      {"007A CLASS(131", "expected ')' at column 15"},
      {"007A LIST{}", "an empty collection names its element class: LIST(133){}"},
      {"007A BAG{NIL}", "a collection of NILs names its element class: BAG(133){NIL}"},
      {"007A BAG{1, \"a\"}", "every element of a collection has its class 133"},
  });
}

struct Literal { const char *text; const char *rendered; };

TEST_F(Script, LiteralsBuildTheirValues) {
  // Rendering does not give back the source: escapes come out as the characters they stand for,
  // and 1e3 as 1000. A decimal without a type takes it from its digits, so 12.34d has precision 4
  // and scale 2. The packed form ends in a sign digit, c for plus and d for minus: -5 at scale 1
  // is 050d.
  const std::vector<Literal> cases = {
      {"NIL", "NIL"}, {"EMPTY", "EMPTY"}, {"TRUE", "TRUE"}, {"FALSE", "FALSE"},
      {"42", "42"}, {"-7s", "-7"}, {"1.5f", "1.5"}, {"2.25", "2.25"}, {"1e3", "1000"},
      {"\"a\\tb\\\"c\"", "\"a\tb\"c\""}, {"X\"0aFF\"", "X\"0aff\""},
      {"12.34d", "decimal(4,2) 01234c"}, {"-5d(3,1)", "decimal(3,1) 050d"},
      {"D\"2024-02-29\"", "date 2024-02-29"},
      {"T\"13:45:00.000250\"", "time 13:45:00.000250"},
      {"TS\"2024-02-29 13:45:01\"", "timestamp 2024-02-29 13:45:01.000000"},
      {"CLASS(131)", "class 131"},
  };
  kythost::Script script(kyttest::host());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kythost::render(script.value(c.text)), c.rendered);
  }
}

TEST_F(Script, CollectionLiteralsHoldNilAmongTheirElements) {
  struct Case { const char *text; const char *elements; int elementClass; };
  // A bag keeps both 3s, while the set drops the second NIL, so NIL counts as equal to itself
  // there. Elements come back in the order written.
  const Case cases[] = {
      {"BAG{3, NIL, 3}", "3 NIL 3", KYT_INTEGER},
      {"BAG(133){NIL}", "NIL", KYT_INTEGER},
      {"SET{NIL, \"a\", NIL}", "NIL \"a\"", KYT_STRING},
  };
  kythost::Script script(kyttest::host());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const ValueCell collection = script.value(c.text);
    std::string got;
    for (const ValueCell &e : values().elementsOf(collection)) got += (got.empty() ? "" : " ") + kythost::render(e);
    EXPECT_EQ(got, c.elements);
    EXPECT_EQ(values().elementClassOf(collection)->payload.i, c.elementClass);
  }
}

TEST_F(Script, AKeptResultIsPassedOn) {
  kythost::Script script(kyttest::host());
  std::ostringstream out;
  script.runLine("s = VQL_MTD_TIMEPOINT_IB_ADD NIL", out);
  // 61166 is 0xEEEE and -286331154 is 0xEEEEEEEE as a signed number, so the cell still has 0xEE in
  // all the bytes shown. The method reports that it is not supported, answers 0 and writes
  // nothing.
  EXPECT_EQ(kythost::render(script.value("$s")), "{61166, 61166, -286331154}")
      << "a method that writes no result keeps the host's untouched cell";
}

// The example scripts that the demo runs: every line reads, and every call keeps the rules.
TEST_F(Script, TheExamplesRunCleanly) {
  // An example is covered once its name stands in this list; the directory is not searched.
  for (const char *name : {"tour.kyt", "strings.kyt", "dates.kyt", "numbers.kyt", "instances.kyt", "odbc.kyt",
                           "sessions.kyt", "schema.kyt",
                           "classes.kyt", "schema-text.kyt", "locales.kyt", "versions.kyt", "families.kyt",
                           "privileges.kyt"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(KYT_EXAMPLES_DIR) + "/" + name);
    ASSERT_TRUE(file) << "no such example";
    std::stringstream text;
    text << file.rdbuf();
    // The file an example writes is the test's own, so that runs side by side do not meet.
    std::string script = text.str();
    const std::string shared = "/tmp/kyt-sessions-example.txt";
    char own[] = "/tmp/kyt-example-XXXXXX";
    // mkstemp writes the final name into own, which is why own is a writable array. The descriptor
    // is closed at once because the script needs just the name.
    const int fd = mkstemp(own);
    if (fd >= 0) close(fd);
    // The search starts from the front after each replacement. It ends because the new name does
    // not contain the shared one.
    for (size_t at; (at = script.find(shared)) != std::string::npos;) script.replace(at, shared.size(), own);
    auto [out, err] = runScript(script);
    std::remove(own);
    EXPECT_EQ(err, "");
    // A broken rule is looked for in the output, so an empty error text alone would not prove a
    // clean run.
    EXPECT_EQ(out.find("invariant broken"), std::string::npos) << out;
    standin::reset();
  }
}

TEST(Kythost, CatalogueListsEveryEntryPoint) {
  const auto [out, status] = scripttest::runKythost("--catalogue");
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  // The lines below index into the list, so a wrong count has to end the test here.
  ASSERT_EQ(lines.size(), 2407u);
  EXPECT_EQ(lines[0].substr(0, 26), "0001 VQL_MTD_SHORT_I_PRINT");
  // Entry numbers are hexadecimal and start at 1: 007A is entry 122, at index 121.
  EXPECT_EQ(lines[0x7A - 1], "007A (no name)\n");
  // An entry without a number shows four dashes in its place.
  EXPECT_EQ(lines.back(), "---- VQL_MTD_ACCESSPRIV_C_REVOKE\n");
}

}  // namespace
