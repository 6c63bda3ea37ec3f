// kythost's scene words of the session, the settings, the workspaces and the long transactions,
// as a user writes them, and the Files and tuples the system classes hand back.
#include <server/kyt.h>
#include <server/schema.h>

#include <unistd.h>

#include <cstdio>

#include "scripts.h"

namespace {

using kyttest::runScript;
using kyttest::StandIn;

// Sets up sessions, settings, workspaces, long transactions and a real temporary file, then checks
// what the methods of the system classes make of them. Scene words build up state that later lines
// of the same script read, so the order within a script matters. Accepted lines are checked
// through the output, refused ones through the error text.
class SystemScripts : public StandIn {};

TEST_F(SystemScripts, SessionAndSetting) {
  const auto [out, err] = runScript(
      "@session bufferSize=100 workDir=\"/w\" workSize=5 monitor=3 language=\"fr\" user=\"scott\"\n"
      "@setting VQL_PRINTVERSION=\"\"\n"
      "VQL_MTD_SESSION_C_CONVERTTOSTRING CLASS(8)\n"
      "@setting VQL_PRINTVERSION\n"
      "@session inTransaction=TRUE trDir=\"/t\" trSize=2 trLogFile=\"/t/l\" trTime=1 trSystemTime=2 trUserTime=3\n"
      "VQL_MTD_TRANSACTION_C_PRINT CLASS(9)\n"
      "VQL_MTD_SESSION_C_GETUSERNAME CLASS(8)\n"
      "@session insideQuery=TRUE\n"
      "VQL_MTD_SESSION_C_CLEAR CLASS(8)\n");
  // The report's location is that of its site in file 16.
  const std::string expected =
            "line 3: VQL_MTD_SESSION_C_CONVERTTOSTRING -> status 0\n"
            "  result: \"bufferSize      : 100\\nCF              : systemCF\\nalias           : systemCF\\n"
            "CF              : vql_workCF\\nalias           : vql_workCF\\nworkDir         : /w\\n"
            "workSize        : 5\\nmonitor         : DISK+CLASS\\nlanguage        : fr\\n"
            "MERL version    : 3.1.0.12 [stand-in]\\nmethod version  : 2.0.0.237 [1996.07.15 19:04]\"\n"
            "line 6: VQL_MTD_TRANSACTION_C_PRINT -> status 0\n"
            "  output: transaction  : in\n"
            "  output: trDir        : /t\n"
            "  output: trSize       : 2\n"
            "  output: trLogFile    : /t/l\n"
            "  output: trTime       : 1\n"
            "  output: trSystemTime : 2\n"
            "  output: trUserTime   : 3\n"
            "line 7: VQL_MTD_SESSION_C_GETUSERNAME -> status 0\n"
            "  result: \"scott\"\n"
            "line 9: VQL_MTD_SESSION_C_CLEAR -> status 1205447\n"
            "  report: E 1205447 CLEAR is refused inside a query [VQL_MTD_SESSION_C_CLEAR] @1016";
  // The output is compared up to the first four digits of the location, and the rest is left open.
  // Four more digits and the newline make the 5 extra characters, so the size check rules out
  // further lines after the report.
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  EXPECT_EQ(out.size(), expected.size() + 5) << out;
  EXPECT_EQ(err, "");
}

// NIL as the name picks the workspace or transaction marked current=TRUE. Both t and u name w, so
// its count of long transactions is 2. The savepoints text is split at the comma and the blank is
// dropped, giving a and b. After the two none lines the list of workspaces is empty.
TEST_F(SystemScripts, WorkspacesAndLongTransactions) {
  const auto [out, err] = runScript(
      "@workspace w obName=\"ob\" obDirectory=\"/ob\" obSize=9 freeSize=4 current=TRUE\n"
      "@longtransaction t group=\"g\" mode=3 status=0 savepoints=\"a, b\" workspace=\"w\" current=TRUE\n"
      "@longtransaction u workspace=\"w\"\n"
      "VQL_MTD_WORKSPACE_C_CONVERTTOSTRING CLASS(11) NIL\n"
      "VQL_MTD_LONGTRANSACTION_C_GETINFO CLASS(10) NIL\n"
      "VQL_MTD_LONGTRANSACTION_C_GETALLTRANSACTIONS CLASS(10) \"w\"\n"
      "@longtransaction none\n"
      "@workspace none\n"
      "VQL_MTD_WORKSPACE_C_GETALLWORKSPACES CLASS(11)\n");
  EXPECT_EQ(out,
            "line 4: VQL_MTD_WORKSPACE_C_CONVERTTOSTRING -> status 0\n"
            "  result: \"WS Name         : w\\nOB Name         : ob\\nOB Directory    : /ob\\n"
            "OB Size         : 9\\nOB Free Size    : 4\\nNumber of LTs   : 2\"\n"
            "line 5: VQL_MTD_LONGTRANSACTION_C_GETINFO -> status 0\n"
            "  result: tuple(220)[\"t\", \"g\", 0, 1, List{\"a\", \"b\"}]\n"
            "line 6: VQL_MTD_LONGTRANSACTION_C_GETALLTRANSACTIONS -> status 0\n"
            "  result: Set{\"t\", \"u\"}\n"
            "line 9: VQL_MTD_WORKSPACE_C_GETALLWORKSPACES -> status 0\n"
            "  result: List{}\n");
  EXPECT_EQ(err, "");
}

// The savepoints text with a trailing comma splits into two names, the second empty, and is
// refused. A Boolean field takes TRUE or FALSE, so 1 is refused as well.
TEST_F(SystemScripts, BadLinesNameTheirWordsUsage) {
  const auto [out, err] = runScript(
      "@session bogus=1\n"
      "@session inTransaction=1\n"
      "@setting =\"x\"\n"
      "@workspace\n"
      "@longtransaction t savepoints=\"a,\"\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "line 1: @session: no field bogus (@session FIELD=VALUE ...)\n"
            "line 2: @session: TRUE or FALSE is expected (@session FIELD=VALUE ...)\n"
            "line 3: @setting: a setting name is expected (@setting NAME=\"VALUE\" | @setting NAME | @setting none)\n"
            "line 4: @workspace: a workspace name is expected (@workspace NAME FIELD=VALUE ... | @workspace none)\n"
            "line 5: @longtransaction: an empty name in \"a,\" "
            "(@longtransaction NAME FIELD=VALUE ... | @longtransaction none)\n");
}

TEST_F(SystemScripts, AFileShowsItsNameAndReadsNothingToShowIt) {
  // mkstemp writes the final name over the Xs, so the path has to be a writable array. It also
  // creates and opens the file; that descriptor is closed at once because fopen opens its own.
  char path[] = "/tmp/kytscript-XXXXXX";
  close(mkstemp(path));
  std::FILE *f = std::fopen(path, "w");
  std::fputs("abc\n", f);
  std::fclose(f);
  const auto [out, err] = runScript(std::string("f = VQL_MTD_FILE_C_OPEN CLASS(25) \"") + path + "\" \"r\"\n" +
                                    "VQL_MTD_FILE_I_GETSTRING $f\n"
                                    "VQL_MTD_FILE_I_CLOSE $f\n"
                                    "VQL_MTD_FILE_I_GETFILENAME $f\n");
  // The script has run to its end by now, so the file is no longer needed; path itself is still
  // used in the expected text.
  std::remove(path);
  EXPECT_EQ(out, std::string("line 1: VQL_MTD_FILE_C_OPEN -> status 0\n") +
                     "  result: File \"" + path + "\"\n"
                     "line 2: VQL_MTD_FILE_I_GETSTRING -> status 0\n"
                     "  result: \"abc\"\n"
                     "line 3: VQL_MTD_FILE_I_CLOSE -> status 0\n"
                     "line 4: VQL_MTD_FILE_I_GETFILENAME -> status 0\n"
                     "  result: NIL\n");
  EXPECT_EQ(err, "");
}

}  // namespace
