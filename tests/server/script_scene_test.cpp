// kythost scenes as a user writes them: one script per scene word, its whole output checked;
// and lines that leave arguments out.
#include <fstream>
#include <sstream>

#include "checked.h"
#include "script_support.h"
#include "script.h"

namespace {

using kyttest::StandIn;

using kyttest::runScript;

// Runs scripts through kythost in two ways: the Scenes tests hand the text to runScript and
// compare what it returns, while the last test starts the program itself on a script file. A scene
// word changes the state that later calls in the same script see, so the cases interleave words
// and calls, and several clear the word again to show its effect ending. Accepted scene lines
// print nothing but still count, which is why the reported line numbers have gaps.
struct SceneCase {
  const char *word;
  const char *script;
  const char *out;
};

class Scenes : public StandIn {};

// The zone is applied before the date is taken: 23:30 on 2024-02-29 with one hour added gives
// 00:30 on 2024-03-01, while 5 hours 30 minutes back gives 18:00, still 2024-02-29. The fault is
// set for call number 1 and strikes in both COUNT lines, so the count starts afresh with a new
// script line; HASELEMENT still answers, and none ends the fault.
TEST_F(Scenes, EachWordSetsTheSceneOfTheCallsAfterIt) {
  // With the target 195(10,2) an empty sum is 0.00 rather than 0, but the sum of 1.5 stays 1.5. An
  // area of 12 bytes cuts the set's text to its first 11 characters, while the sum 3.75 comes back
  // whole within the capacity of 10 and COUNT writes nothing there. In the formats, GG shows hour
  // 23 as 23, while HH with PP shows 13:45 as 01:45 PM.
  const std::vector<SceneCase> cases = {
      {"target",
       "VQL_MTD_DECIMAL_IB_SUM EMPTY\n"
       "@target 195(10,2)\n"
       "VQL_MTD_DECIMAL_IB_SUM EMPTY\n"
       "VQL_MTD_DECIMAL_IB_SUM BAG{1.5d}\n"
       "@target none\n"
       "VQL_MTD_INTEGER_IS_ADD EMPTY 2 TRUE\n",
       "line 1: VQL_MTD_DECIMAL_IB_SUM -> status 0\n"
       "  result: 0\n"
       "line 3: VQL_MTD_DECIMAL_IB_SUM -> status 0\n"
       "  result: 0.00\n"
       "line 4: VQL_MTD_DECIMAL_IB_SUM -> status 0\n"
       "  result: 1.5\n"
       "line 6: VQL_MTD_INTEGER_IS_ADD -> status 0\n"
       "  result: Set{2}\n"},
      {"area",
       "@area 12\n"
       "VQL_MTD_INTEGER_IS_CONVERTTOSTRING SET{1, 2, 3, 4}\n"
       "VQL_MTD_DECIMAL_IB_SUM BAG{1.5d, 2.25d}\n"
       "VQL_MTD_INTEGER_IS_COUNT SET{1}\n"
       "@area none\n"
       "VQL_MTD_INTEGER_IS_CONVERTTOSTRING SET{1, 2, 3, 4}\n",
       "line 2: VQL_MTD_INTEGER_IS_CONVERTTOSTRING -> status 0\n"
       "  result: \"Set{ 1, 2, \"\n"
       "  area: \"Set{ 1, 2, \"\n"
       "line 3: VQL_MTD_DECIMAL_IB_SUM -> status 0\n"
       "  result: 3.75\n"
       "  area: state 1, reserved 0, capacity 10, a new buffer X\"0000000000000000375c\"\n"
       "line 4: VQL_MTD_INTEGER_IS_COUNT -> status 0\n"
       "  result: 1\n"
       "  area: nothing written\n"
       "line 6: VQL_MTD_INTEGER_IS_CONVERTTOSTRING -> status 0\n"
       "  result: \"Set{ 1, 2, 3, 4 }\"\n"},
      {"fault",
       "@fault vql_OtlStCount 1 1184078\n"
       "VQL_MTD_INTEGER_IS_COUNT SET{1, 2}\n"
       "VQL_MTD_INTEGER_IS_COUNT SET{1, 2}\n"
       "VQL_MTD_INTEGER_IS_HASELEMENT SET{1, 2} 2\n"
       "@fault none\n"
       "VQL_MTD_INTEGER_IS_COUNT SET{1, 2}\n",
       "line 2: VQL_MTD_INTEGER_IS_COUNT -> status 1204990\n"
       "  report: E 1204990 collection object invalid [vql_RovINfSetCount] @10170056\n"
       "line 3: VQL_MTD_INTEGER_IS_COUNT -> status 1204990\n"
       "  report: E 1204990 collection object invalid [vql_RovINfSetCount] @10170056\n"
       "line 4: VQL_MTD_INTEGER_IS_HASELEMENT -> status 0\n"
       "  result: TRUE\n"
       "line 6: VQL_MTD_INTEGER_IS_COUNT -> status 0\n"
       "  result: 2\n"},
      {"debug",
       "@debug boo/printset/isempty on\n"
       "VQL_MTD_INTEGER_IS_PRINT EMPTY\n"
       "@debug boo/printset/isempty off\n"
       "VQL_MTD_INTEGER_IS_PRINT EMPTY\n",
       "line 2: VQL_MTD_INTEGER_IS_PRINT -> status 0\n"
       "  output: EMPTY[VoidOid]\n"
       "line 4: VQL_MTD_INTEGER_IS_PRINT -> status 0\n"
       "  output: EMPTY\n"},
      {"zone",
       "@clock TS\"2024-02-29 23:30:00\"\n"
       "VQL_MTD_TIMESTAMP_C_GETCURRENT CLASS(192)\n"
       "@zone 1 0\n"
       "VQL_MTD_TIMESTAMP_C_GETCURRENT CLASS(192)\n"
       "@zone -5 -30\n"
       "VQL_MTD_DATE_C_GETCURRENT CLASS(190)\n",
       "line 2: VQL_MTD_TIMESTAMP_C_GETCURRENT -> status 0\n"
       "  result: 2024/02/29 23:30:00\n"
       "line 4: VQL_MTD_TIMESTAMP_C_GETCURRENT -> status 0\n"
       "  result: 2024/03/01 00:30:00\n"
       "line 6: VQL_MTD_DATE_C_GETCURRENT -> status 0\n"
       "  result: 2024/02/29\n"},
      {"clock",
       "@clock TS\"1999-12-31 23:59:59.000250\"\n"
       "@formats \"YYYY-MM-DD\" \"GG:II:SS.FFFFFF\"\n"
       "VQL_MTD_TIMESTAMP_C_GETCURRENT CLASS(192)\n",
       "line 3: VQL_MTD_TIMESTAMP_C_GETCURRENT -> status 0\n"
       "  result: 1999-12-31 23:59:59.000250\n"},
      {"formats",
       "@formats \"DD.MM.YYYY\" \"HH:II:SS PP\"\n"
       "VQL_MTD_TIME_I_CONVERTTOSTRING T\"13:45:00\"\n"
       "VQL_MTD_DATE_I_PRINT D\"2024-02-29\"\n",
       "line 2: VQL_MTD_TIME_I_CONVERTTOSTRING -> status 0\n"
       "  result: \"01:45:00 PM\"\n"
       "line 3: VQL_MTD_DATE_I_PRINT -> status 0\n"
       "  output: 29.02.2024\n"},
  };
  for (const SceneCase &c : cases) {
    SCOPED_TRACE(c.word);
    standin::reset();
    auto [out, err] = runScript(c.script);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, "");
  }
}

// expectRefused adds a call after the bad line, so a refusal must not stop the script. Columns
// count from 1, and a missing item is reported one past the end: @zone 5 has 7 characters, hence
// column 8. The clock limits are those of signed 32-bit seconds around 1970, so 2039 falls
// outside, and a precision of 19 is one above the limit of 18.
TEST_F(Scenes, ABadSceneLineIsNamedAndTheNextLinesStillRun) {
  scripttest::expectRefused({
      {"@sundial 5 30", "unknown scene word @sundial"},
      {"@zone 5", "@zone: a number is expected at column 8 (@zone HOURS MINUTES)"},
      {"@clock D\"2024-01-01\"", "@clock: the clock is set from a TimeStamp literal (@clock TS\"YYYY-MM-DD hh:mm:ss[.uuuuuu]\")"},
      {"@clock TS\"2039-01-01 00:00:00\"", "@clock: the clock runs from 1901-12-13 20:45:52 to 2038-01-19 03:14:07 (@clock TS\"YYYY-MM-DD hh:mm:ss[.uuuuuu]\")"},
      {"@formats \"DD.MM.YYYY\"", "@formats: expected '\"' at column 22 (@formats \"DATE FORMAT\" \"TIME FORMAT\")"},
      {"@", "unknown scene word @"},
      {"@fixture nosuch", "@fixture: unknown fixture nosuch (@fixture NAME)"},
      {"@target", "@target: a number is expected at column 8 (@target CLASS[(PRECISION[,SCALE])] | @target none)"},
      {"@target 195(19)", "@target: a precision is 0 to 18 and a scale 0 to the precision (@target CLASS[(PRECISION[,SCALE])] | @target none)"},
      {"@target 195(4,2", "@target: expected ')' at column 16 (@target CLASS[(PRECISION[,SCALE])] | @target none)"},
      {"@target none 2", "@target: unexpected \"2\" at column 14 (@target CLASS[(PRECISION[,SCALE])] | @target none)"},
      {"@area 0", "@area: an area holds 1 to 1048576 bytes (@area BYTES | @area none)"},
      {"@area many", "@area: a number is expected at column 7 (@area BYTES | @area none)"},
      {"@fault vql_RovINfSetAdd 1 1", "@fault: no stand-in function vql_RovINfSetAdd (@fault FUNCTION NTH STATUS | @fault none)"},
      {"@fault vql_OtlStCount 0 1", "@fault: the calls are counted from 1 (@fault FUNCTION NTH STATUS | @fault none)"},
      {"@fault vql_OtlStCount 1", "@fault: a number is expected at column 24 (@fault FUNCTION NTH STATUS | @fault none)"},
      {"@debug boo/printset/isempty", "@debug: a debug option is set on or off (@debug WORD/WORD/... on|off)"},
      {"@debug boo/ on", "@debug: a debug option is a path of words: boo/printset/isempty (@debug WORD/WORD/... on|off)"},
  });
}

// DELETE yields no value, so the status line stands alone with no result line under it.
TEST_F(Scenes, DeletingACollectionRemovesItsReceiverAsItsJob) {
  auto [out, err] = runScript("VQL_MTD_INTEGER_IS_DELETE SET{1, 2}\nVQL_MTD_STRING_IL_DELETE LIST{\"a\"}\n");
  EXPECT_EQ(out,
            "line 1: VQL_MTD_INTEGER_IS_DELETE -> status 0\n"
            "line 2: VQL_MTD_STRING_IL_DELETE -> status 0\n");
  EXPECT_EQ(err, "");
}

// Decimals keep their scale through the copy: 2.50 comes back with its trailing zero, not as 2.5.
TEST_F(Scenes, ACollectionResultPrintsEveryElementInTheLibrarysText) {
  auto [out, err] = runScript("VQL_MTD_DECIMAL_IL_COPY LIST{2.50d, 1.25d}\nVQL_MTD_BOOLEAN_IB_COPY BAG{TRUE, FALSE}\n");
  EXPECT_EQ(out,
            "line 1: VQL_MTD_DECIMAL_IL_COPY -> status 0\n"
            "  result: List{2.50, 1.25}\n"
            "line 2: VQL_MTD_BOOLEAN_IB_COPY -> status 0\n"
            "  result: Bag{TRUE, FALSE}\n");
}

// The server passes NIL in the places of arguments a line leaves out; the lines after it run.
TEST(Kythost, AShortLineGetsNilArgumentsAndTheScriptRunsToItsEnd) {
  const std::string path = ::testing::TempDir() + "short_lines.kyt";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before kythost opens it.
  std::ofstream(path) << "VQL_MTD_INTEGER_IS_ADD SET{1} 2\nVQL_MTD_STRING_IL_PRINT LIST{\"a\"}\n007A 1\n";
  const auto [out, status] = scripttest::runKythost(path);
  // A call that fails is reported in the output; the program's own exit status stays 0.
  EXPECT_EQ(status, 0);
  // The braces in a report name the argument that was left out: ADD got its element but no
  // isUnique, PRINT got its list but no format.
  EXPECT_EQ(out,
            "line 1: VQL_MTD_INTEGER_IS_ADD -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_INTEGER_IS_ADD] @10115167 {\"isUnique\"}\n"
            "line 2: VQL_MTD_STRING_IL_PRINT -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_STRING_IL_PRINT] @10185155 {\"format\"}\n"
            "line 3: vql007A -> status 0\n");
}

}  // namespace
