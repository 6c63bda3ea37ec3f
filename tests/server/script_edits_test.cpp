// kythost shows the session's schema-change word after each call that left it set: cleared before
// every call, set by an edit once it reached the schema, whatever the schema answered.
#include <regex>

#include "checked.h"
#include "scripts.h"

namespace {

using kyttest::runScript;

class EditScripts : public kyttest::StandIn {};

TEST_F(EditScripts, TheSchemaWordFollowsEachCall) {
  const auto [out, err] = runScript(
      "@fixture hr\n"
      "VQL_MTD_COMPOSITE_C_DROPINDEX CLASS(hr::Person) \"idx2\"\n"
      "VQL_MTD_COMPOSITE_C_DROPINDEX CLASS(hr::Person) \"1x\"\n"
      "VQL_MTD_COMPOSITE_C_DROPINDEX CLASS(hr::Person) \"idx2\"\n"
      "VQL_MTD_INTEGER_I_CONVERTTOSTRING 7\n");
  EXPECT_EQ(std::regex_replace(out, std::regex(" @[0-9]+"), ""),
            "line 2: VQL_MTD_COMPOSITE_C_DROPINDEX -> status 0\n"
            "  schema: 1\n"
            "line 3: VQL_MTD_COMPOSITE_C_DROPINDEX -> status 1205079\n"
            "  report: E 1205079 the index name has a bad form [VQL_MTD_COMPOSITE_C_DROPINDEX] {\"1x\"}\n"
            "line 4: VQL_MTD_COMPOSITE_C_DROPINDEX -> status 1205051\n"
            "  schema: 1\n"
            "  report: E 1205051 no such index [VQL_MTD_COMPOSITE_C_DROPINDEX] {\"idx2\"}\n"
            "line 5: VQL_MTD_INTEGER_I_CONVERTTOSTRING -> status 0\n"
            "  result: \"7\"\n");
  EXPECT_EQ(err, "");
}

}  // namespace
