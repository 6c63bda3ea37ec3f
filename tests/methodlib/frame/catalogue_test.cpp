// The catalogue: identifiers, kinds and self-names, and the stub entry points.
#include <map>

#include "checked.h"

namespace {

using kyttest::StandIn;
using kythost::catalogue;

// Per class: identifiers by kind ("-" for those without a name), and named-only entry points.
struct ClassCounts {
  // Has to match the catalogue's class word letter for letter. The counting test looks it up with
  // operator[], so a misspelt word finds an empty tally and a zero instead of an error.
  const char *classWord;
  std::map<std::string, int> kinds;
  // Rows whose id is zero. They are left out of the kinds map, so a class such as TIMEPOINT has an
  // empty map and 82 here.
  int namedOnly;
};

// For SHORT the kinds add up to 13+38+33+22+50+6+1+1 = 164, which is 0x00A4, the last identifier
// of that class. Over the whole table the kinds add up to 2249 and the named-only column to 158. A
// change to one row therefore has to be carried into the totals checked below.
const std::vector<ClassCounts> kClassTable = {
    {"SHORT", {{"I", 13}, {"IB", 38}, {"IS", 33}, {"IA", 22}, {"IL", 50}, {"II", 6}, {"C", 1}, {"-", 1}}, 5},
    {"INTEGER", {{"I", 15}, {"IB", 38}, {"IS", 33}, {"IA", 22}, {"IL", 50}, {"II", 6}, {"C", 1}}, 5},
    {"FLOAT", {{"I", 19}, {"IB", 38}, {"IS", 33}, {"IA", 22}, {"IL", 50}, {"II", 6}, {"C", 2}, {"-", 1}}, 5},
    {"REAL", {{"I", 22}, {"IB", 38}, {"IS", 33}, {"IA", 22}, {"IL", 50}, {"II", 6}, {"C", 2}}, 5},
    {"DECIMAL", {{"I", 11}, {"IB", 38}, {"IS", 33}, {"IA", 22}, {"IL", 50}, {"II", 6}, {"C", 1}}, 5},
    {"STRING", {{"I", 26}, {"IB", 29}, {"IS", 26}, {"IA", 15}, {"IL", 43}, {"II", 6}, {"C", 4}, {"-", 1}}, 5},
    {"BYTESEQUENCE", {{"I", 5}, {"IB", 27}, {"IS", 26}, {"IA", 15}, {"IL", 43}, {"II", 6}, {"C", 1}}, 4},
    {"BOOLEAN", {{"I", 3}, {"IB", 27}, {"IS", 26}, {"IA", 15}, {"IL", 43}, {"II", 6}, {"C", 1}}, 4},
    {"DATE", {{"I", 15}, {"IB", 28}, {"IS", 28}, {"IA", 17}, {"IL", 45}, {"II", 6}, {"C", 3}}, 4},
    {"TIME", {{"I", 15}, {"IB", 28}, {"IS", 28}, {"IA", 17}, {"IL", 45}, {"II", 6}, {"C", 3}}, 4},
    {"TIMESTAMP", {{"I", 18}, {"IB", 28}, {"IS", 28}, {"IA", 17}, {"IL", 45}, {"II", 6}, {"C", 3}}, 4},
    {"TUPLE", {{"I", 3}, {"IB", 28}, {"IS", 27}, {"IA", 16}, {"IL", 44}, {"II", 6}, {"C", 8}}, 4},
    {"VQL_COMPOSITE2", {{"I", 8}, {"IB", 4}, {"IS", 4}, {"IA", 5}, {"IL", 21}, {"II", 6}, {"C", 24}, {"CB", 4}, {"CS", 4}, {"CA", 5}, {"CL", 21}, {"CI", 6}}, 0},
    {"COMPOSITE", {{"I", 11}, {"IB", 24}, {"IS", 23}, {"IA", 11}, {"IL", 23}, {"C", 40}, {"CB", 21}, {"CS", 21}, {"CA", 9}, {"CL", 21}, {"-", 6}}, 9},
    {"SESSION", {{"C", 19}, {"-", 3}}, 0},
    {"TRANSACTION", {{"C", 7}, {"-", 2}}, 0},
    {"STORE", {{"C", 4}}, 0},
    {"FAMILYMANAGER", {{"C", 16}, {"-", 1}}, 1},
    {"LOCALE", {{"I", 5}, {"IB", 5}, {"IS", 5}, {"IA", 6}, {"IL", 5}, {"II", 6}, {"C", 3}}, 0},
    {"FILE", {{"I", 5}, {"C", 1}}, 3},
    {"LONGTRANSACTION", {{"C", 13}}, 0},
    {"WORKSPACE", {{"C", 4}}, 0},
    {"VERSION", {{"I", 9}, {"IB", 4}, {"IS", 4}, {"IA", 4}, {"IL", 4}, {"C", 1}}, 0},
    {"JOURNAL", {{"C", 1}}, 0},
    {"SYSTEMSTATS", {{"C", 1}}, 0},
    {"TIMEPOINT", {}, 82},
    {"CHRONO", {}, 1},
    {"ACCESSGROUP", {}, 5},
    {"ACCESSPRIV", {}, 3},
};

TEST(Catalogue, CountsPerClassAndKind) {
  std::map<std::string, std::map<std::string, int>> kinds;
  std::map<std::string, int> named;
  for (const auto &row : catalogue()) {
    // A row is tallied once, in one map or the other. An empty kind is counted under "-" so that
    // it compares with the key used in the table.
    if (row.id) ++kinds[row.classWord][row.kind.empty() ? "-" : row.kind];
    else ++named[row.classWord];
  }
  for (const auto &c : kClassTable) {
    SCOPED_TRACE(c.classWord);
    EXPECT_EQ(kinds[c.classWord], c.kinds);
    EXPECT_EQ(named[c.classWord], c.namedOnly);
  }
  // The loop above looks only at classes listed in the table. Since the table's own sums are 2249
  // and 158, a row of an unlisted class shows up here as a surplus.
  EXPECT_EQ(catalogue().size(), 2249u + 158u);
}

TEST(Catalogue, IdentifiersRunInOrderFromOne) {
  int next = 1;
  for (const auto &row : catalogue()) {
    if (row.id) {
      // The counter moves on by one for each identified row, whatever number the row has. After a
      // gap, as in 1, 2, 4, 5, every later row fails too, so the first failure is the one to look
      // at.
      EXPECT_EQ(row.id, next++);
    }
  }
  // The counter ends one past the last identifier, so this fixes the last one at 0x08C9, which is
  // 2249.
  EXPECT_EQ(next, 0x08C9 + 1);
}

// The identifier is written as findRow takes it: four upper-case hexadecimal digits with leading
// zeros.
struct Singled { const char *id; const char *selfName; };

TEST(Catalogue, IdentifiersSingledOut) {
  const std::vector<Singled> cases = {
      {"0001", "VQL_MTD_SHORT_I_PRINT"},
      {"0469", "VQL_MTD_BOOLEAN_IS_ADD"},
      {"074E", "VQL_MTD_COMPOSITE_C_PRINTINDEXTOFILE"},
      {"0750", "VQL_MTD_COMPOSITE_I_CHECKOUT"},
      {"08C9", "VQL_MTD_SYSTEMSTATS_C_GETBUFFERHITRATIO"},
      {"007D", "VQL_MTD_SHORT_IB_HASSAMEELEMENTS"},
      {"0097", "VQL_MTD_SHORT_II_COPY"},
      {"009C", "VQL_MTD_SHORT_IB_CREATEITERATOR"},
      {"00A4", "VQL_MTD_SHORT_IA_VQL_REFERELEMENT"},
      {"0706", "VQL_MTD_VQL_COMPOSITE2_IL_HEAD"},
      {"0020", "VQL_MTD_SHORT_I_ROUND"},
      {"00C4", "VQL_MTD_INTEGER_I_ROUND"},
  };
  for (const auto &c : cases) {
    const auto *row = kythost::findRow(c.id);
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->selfName, c.selfName) << c.id;
  }
}

TEST(Catalogue, TheClosingRunEndsEveryValueClassBlock) {
  // SHORT serves as the model. Its identifiers 0x007D to 0x00A4 are 125 to 164, forty rows, and
  // kind and method are joined into one string so that both are compared in order.
  std::vector<std::string> shortRun;
  for (int id = 0x007D; id <= 0x00A4; ++id) {
    // Four digits and the terminating zero.
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", id);
    const auto *row = kythost::findRow(hex);
    shortRun.push_back(row->kind + " " + row->method);
  }
  // Every value-class block ends with the same forty kinds and methods.
  std::map<std::string, std::vector<std::string>> tails;
  // Rows are collected in catalogue order, so the end of each vector is the end of that class's
  // run. Named-only rows are left out, since they would shift the last forty.
  for (const auto &row : catalogue())
    if (row.id) tails[row.classWord].push_back(row.kind + " " + row.method);
  for (const char *cls : {"SHORT", "INTEGER", "FLOAT", "REAL", "DECIMAL", "STRING", "BYTESEQUENCE",
                          "BOOLEAN", "DATE", "TIME", "TIMESTAMP", "TUPLE"}) {
    auto &t = tails[cls];
    // Stepping back forty from the end is only defined when there are that many rows, so a shorter
    // class stops the test here.
    ASSERT_GE(t.size(), 40u);
    EXPECT_EQ(std::vector<std::string>(t.end() - 40, t.end()), shortRun) << cls;
  }
}

TEST(Catalogue, NamesThatDepartFromTheSelfName) {
  // Keyed by the four identifier digits, or by the self-name for a row without an identifier. The
  // value is the name the row gives in its reports.
  const std::map<std::string, std::string> departing = {
      {"0750", "VQL_MTD_COMPOSITE_CHECKOUT"},
      {"074D", "VQL_MTD_VQL_COMPOSITE2_VQL_CAREFERELEMENT"},
      {"06D5", "VQL_MTD_VQL_TUPLE_C_GETOWNERNAME"},
      {"03AA", "VQL_MTD_STRING_I_CONVERTOSTRING"},
      {"086F", "VQL_MTD_VQL_FAMILYMANAGER_C_ADDPRIVILEGE"},
      {"0871", "VQL_MTD_VQL_FAMILYMANAGER_C_REMOVEPRIVILEGE"},
      {"0872", "VQL_MTD_VQL_FAMILYMANAGER_C_REMOVENEGATIVEPRIVILEGE"},
      {"0873", "VQL_MTD_VQL_FAMILYMANAGER_C_GETPRIVINFO"},
      {"06CF", "VQL_MTD_COMPOSITE_C_TUPLE"},
      {"VQL_MTD_FAMILYMANAGER_C_GETOWNERNAME", "VQL_MTD_VQL_FAMILYMANAGER_C_GETOWNERNAME"},
  };
  int seen = 0;
  for (const auto &row : catalogue()) {
    if (row.reportName == row.selfName) continue;
    ++seen;
    // The first three characters of the symbol are dropped, which leaves the identifier digits
    // used as keys above.
    std::string key = row.id ? row.symbol().substr(3) : row.selfName;
    // Stops at a departing row that is not listed, before at() would throw for the missing key.
    ASSERT_TRUE(departing.count(key)) << key;
    EXPECT_EQ(row.reportName, departing.at(key));
  }
  // Ten is also the size of the map, so an entry whose row no longer departs is noticed as well.
  EXPECT_EQ(seen, 10);
}

class Stubs : public StandIn, public ::testing::WithParamInterface<const kythost::CatalogueRow *> {};

// Every stub gets the same receiver and two arguments, whatever its method would take. Status zero
// alone proves little, so the result cell must still carry the mark that says nothing was written.
TEST_P(Stubs, ReturnZeroAndLeaveTheResult) {
  const auto &row = *GetParam();
  ValueCell receiver = values().integer(7);
  auto r = kyttest::call(row.symbol(), {receiver, values().nil(), values().string("x")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(kythost::isUntouched(r.result));
  // A NOOP row is silent, while an UNSUPPORTED row reports exactly once, without a name or
  // inserts.
  if (row.handler == "NOOP") {
    EXPECT_TRUE(r.reports.empty());
  } else {
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, 1204433);
    EXPECT_EQ(r.reports[0].name, "");
    EXPECT_TRUE(r.reports[0].inserts.empty());
    // Integer division drops the last four digits: locations 10220000 to 10229999 all give 1022.
    // The dropped digits may differ from stub to stub, and the last test relies on that.
    EXPECT_EQ(r.reports[0].location / 10000, 1000 + 22);
  }
}

// The pointers lead into the catalogue itself, so its rows must stay where they are for as long as
// the parameterised tests run.
std::vector<const kythost::CatalogueRow *> stubRows() {
  std::vector<const kythost::CatalogueRow *> out;
  for (const auto &row : catalogue())
    if (row.handler == "NOOP" || row.handler == "UNSUPPORTED") out.push_back(&row);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Stubs, ::testing::ValuesIn(stubRows()),
                         [](const auto &info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores. A row without an identifier is named by its self-name
                           // instead of its symbol.
                           return info.param->id ? info.param->symbol() : info.param->selfName;
                         });

TEST(Catalogue, StubCountsAndDistinctLocations) {
  std::set<int32_t> locations;
  int noop = 0, unsupported = 0;
  for (const auto *row : stubRows()) {
    if (row->handler == "NOOP") { ++noop; continue; }
    ++unsupported;
    auto r = kyttest::call(row->symbol(), {kyttest::host().values().nil()});
    // A stub that reported nothing would enter zero. The set must end up with as many members as
    // there are unsupported rows, so no two of them may share a location.
    locations.insert(r.reports.empty() ? 0 : r.reports[0].location);
  }
  EXPECT_EQ(noop, 23);
  EXPECT_EQ(unsupported, 103);
  EXPECT_EQ(locations.size(), 103u);
}

}  // namespace
