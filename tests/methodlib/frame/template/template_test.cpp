// The collection-kind entry points of every class: their argument checks, the constants they
// pass, and what comes back, through the checked call.
#include <cstring>
#include <set>

#include "engine.h"

namespace {

using enginetest::reportsOf;
using kyttest::StandIn;

class Template : public StandIn {
 public:
  ValueCell coll(uint32_t kind, uint16_t cls, std::vector<ValueCell> elements) {
    return standin::makeCollection(kind, KYT_SYSTEM_FAMILY, cls, elements);
  }
  ValueCell ints(uint32_t kind, std::vector<int> v) {
    std::vector<ValueCell> cells;
    for (int i : v) cells.push_back(values().integer(i));
    return coll(kind, KYT_INTEGER, cells);
  }
  std::string show(const ValueCell &c) { return enginetest::show(values(), c); }
};

struct NilArgument {
  const char *name;
  const char *method;
  int nilAt;           // which argument is NIL
  const char *argName;
  int file;            // source file of the copy's reports
};

TEST_F(Template, ARequiredNilArgumentIsRefusedUnderTheSelfName) {
  const std::vector<NilArgument> cases = {
      {"SetAdd", "VQL_MTD_BOOLEAN_IS_ADD", 2, "isUnique", 1},
      {"SetAppend", "VQL_MTD_INTEGER_IS_APPEND", 2, "isUnique", 11},
      {"ListOpen", "VQL_MTD_SHORT_IL_OPEN", 1, "isFromTop", 51},
      {"ListEoi", "VQL_MTD_REAL_IL_EOI", 1, "step", 15},
      {"StringPrint", "VQL_MTD_STRING_IB_PRINT", 1, "format", 18},
      {"BytesPrintToFile", "VQL_MTD_BYTESEQUENCE_IL_PRINTTOFILE", 2, "format", 2},
      {"StringConvert", "VQL_MTD_STRING_IS_CONVERTTOSTRING", 1, "format", 18},
      {"ClassSetAdd", "VQL_MTD_COMPOSITE_CS_ADD", 2, "isUnique", 8},
  };
  std::set<int32_t> locations;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ValueCell> args = {ints(KYT_SET, {1}), values().integer(2), values().boolean(true)};
    args[c.nilAt] = values().nil();
    auto r = kyttest::call(c.method, args);
    EXPECT_EQ(r.status, 1204993);
    EXPECT_TRUE(kythost::isUntouched(r.result));
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(reportsOf(r), (std::vector<std::string>{std::string("E 1204993 required argument is NIL [") +
                                                      c.method + "] {\"" + c.argName + "\"}"}));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].location / 10000, 1000 + c.file);
    locations.insert(r.reports[0].location % 10000);
  }
  EXPECT_GE(locations.size(), 5u) << "each check has a site of its own";
}

TEST_F(Template, AddGivesANewCollectionAndLeavesTheReceiver) {
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_BOOLEAN);
  auto r = kyttest::call("VQL_MTD_BOOLEAN_IS_ADD", {values().empty(), values().boolean(true), values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(r.result), "Set{TRUE}");
  r = kyttest::call("0469", {values().nil(), values().boolean(true), values().boolean(false)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

struct Forwarded {
  const char *name;
  const char *method;
  std::function<std::vector<ValueCell>(Template &)> args;
  const char *result;  // as the engine tests show values
};

TEST_F(Template, EachMemberPassesItsConstants) {
  const std::vector<Forwarded> cases = {
      {"BagCount", "VQL_MTD_SHORT_IB_COUNT", [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2, 2})}; }, "3"},
      {"SetUnionKeepsTheSet", "VQL_MTD_INTEGER_IS_UNION",
       [](Template &t) { return std::vector{t.ints(KYT_SET, {1, 2}), t.ints(KYT_SET, {2, 3})}; }, "Set{1, 2, 3}"},
      {"ListUnionIsNamedOnly", "VQL_MTD_INTEGER_IL_UNION",
       [](Template &t) { return std::vector{t.ints(KYT_LIST, {1}), t.ints(KYT_LIST, {1})}; }, "List{1, 1}"},
      {"IntersectOfBags", "VQL_MTD_INTEGER_IB_INTERSECT",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2, 2}), t.ints(KYT_BAG, {2, 2, 3})}; }, "Bag{2, 2}"},
      {"DifferOfSets", "VQL_MTD_INTEGER_IS_DIFFER",
       [](Template &t) { return std::vector{t.ints(KYT_SET, {1, 2}), t.ints(KYT_SET, {2})}; }, "Set{1}"},
      {"ArrayCopyIsAnArray", "VQL_MTD_INTEGER_IA_COPY", [](Template &t) { return std::vector{t.ints(KYT_ARRAY, {4, 5})}; }, "Array{4, 5}"},
      {"BagCopyIntoItsKind", "VQL_MTD_INTEGER_IB_COPY", [](Template &t) { return std::vector{t.ints(KYT_BAG, {4})}; }, "Bag{4}"},
      {"HasSubsetWholeIsTheReceiver", "VQL_MTD_INTEGER_IB_HASSUBSET",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2, 3}), t.ints(KYT_BAG, {1, 2})}; }, "TRUE"},
      {"IsSubsetWholeIsTheArgument", "VQL_MTD_INTEGER_IB_ISSUBSET",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2, 3}), t.ints(KYT_BAG, {1, 2})}; }, "FALSE"},
      {"IsSubsetTheOtherWay", "VQL_MTD_INTEGER_IB_ISSUBSET",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2}), t.ints(KYT_BAG, {1, 2, 3})}; }, "TRUE"},
      {"HasElement", "VQL_MTD_INTEGER_IS_HASELEMENT",
       [](Template &t) { return std::vector{t.ints(KYT_SET, {7}), kyttest::host().values().integer(7)}; }, "TRUE"},
      {"ListsCompareInOrder", "VQL_MTD_INTEGER_IL_HASSAMEELEMENTS",
       [](Template &t) { return std::vector{t.ints(KYT_LIST, {1, 2}), t.ints(KYT_LIST, {2, 1})}; }, "FALSE"},
      {"BagsCompareCounts", "VQL_MTD_INTEGER_IB_HASSAMEELEMENTS",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 2}), t.ints(KYT_BAG, {2, 1})}; }, "TRUE"},
      {"SumOfShorts", "VQL_MTD_SHORT_IA_SUM",
       [](Template &t) { return std::vector{t.coll(KYT_ARRAY, KYT_SHORT, {kyttest::host().values().shortValue(2), kyttest::host().values().shortValue(5)})}; }, "7"},
      {"MaxOfIntegers", "VQL_MTD_INTEGER_IL_MAX", [](Template &t) { return std::vector{t.ints(KYT_LIST, {3, 9, 4})}; }, "9"},
      {"MinOfIntegers", "VQL_MTD_INTEGER_IL_MIN", [](Template &t) { return std::vector{t.ints(KYT_LIST, {3, 9, 4})}; }, "3"},
      {"SortDescending", "VQL_MTD_INTEGER_IS_SORT",
       [](Template &t) { return std::vector{t.ints(KYT_SET, {3, 9, 4}), kyttest::host().values().integer(2)}; }, "Set{9, 4, 3}"},
      {"RemoveOne", "VQL_MTD_INTEGER_IB_REMOVE",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1, 1, 2}), kyttest::host().values().integer(1)}; }, "Bag{1, 2}"},
      {"AppendACollection", "VQL_MTD_INTEGER_IB_APPEND",
       [](Template &t) { return std::vector{t.ints(KYT_BAG, {1}), t.ints(KYT_BAG, {2, 3})}; }, "Bag{1, 2, 3}"},
      {"ClassObjectsGoInFlagged", "VQL_MTD_COMPOSITE_CB_ADD",
       [](Template &t) { return std::vector{t.coll(KYT_BAG, KYT_CLASS_OBJECT, {}), kyttest::host().values().classObject(40)}; }, "Bag{class 40}"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto r = kyttest::call(c.method, c.args(*this));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_TRUE(r.reports.empty()) << kyttest::described(r).front();
  }
}

TEST_F(Template, ScanMembersOfBagsAndLists) {
  ValueCell bag = ints(KYT_BAG, {1, 2});
  auto r = kyttest::call("VQL_MTD_INTEGER_IB_OPEN", {bag});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(standin::scanIsOpen(bag));
  r = kyttest::call("VQL_MTD_INTEGER_IB_GET", {bag});
  EXPECT_EQ(show(r.result), "1");
  r = kyttest::call("VQL_MTD_INTEGER_IB_CLOSE", {bag});
  EXPECT_FALSE(standin::scanIsOpen(bag));

  // A List opens from the end its flag gives; the TimeStamp copy takes a NIL flag as 0.
  ValueCell list = ints(KYT_LIST, {1, 2, 3});
  r = kyttest::call("VQL_MTD_INTEGER_IL_OPEN", {list, values().boolean(false)});
  ASSERT_EQ(r.status, 0);
  r = kyttest::call("VQL_MTD_INTEGER_IL_GET", {list, values().integer(1), values().nil()});
  EXPECT_EQ(show(r.result), "3");
  r = kyttest::call("VQL_MTD_INTEGER_IL_EOI", {list, values().integer(70000)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(r.result), "TRUE") << "a step of 70000 passes whole";
  kyttest::call("VQL_MTD_INTEGER_IL_CLOSE", {list});

  ValueCell stamps = coll(KYT_LIST, KYT_TIMESTAMP, {values().timestamp(2024, 1, 1, 0, 0, 0, 0)});
  r = kyttest::call("VQL_MTD_TIMESTAMP_IL_OPEN", {stamps, values().nil()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_TRUE(standin::scanIsOpen(stamps));
  kyttest::call("VQL_MTD_TIMESTAMP_IL_CLOSE", {stamps});
}

TEST_F(Template, PrintersOfEachCopy) {
  ValueCell strings = coll(KYT_LIST, KYT_STRING, {values().string("a\"b")});
  auto r = kyttest::call("VQL_MTD_STRING_IL_PRINT", {strings, values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "List{ \"a\\\"b\" }\n");
  r = kyttest::call("VQL_MTD_STRING_IL_CONVERTTOSTRING", {strings, values().boolean(false)});
  EXPECT_EQ(r.status, 0);
  EXPECT_STREQ(static_cast<char *>(r.result.payload.p), "List{ a\"b }");
  r = kyttest::call("VQL_MTD_INTEGER_I_PRINT", {values().integer(-42)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "-42\n");
}

TEST_F(Template, ACutTextIsSuccess) {
  std::vector<ValueCell> many;
  for (int i = 0; i < 9000; ++i) many.push_back(values().integer(1000000 + i));
  ValueCell list = coll(KYT_LIST, KYT_INTEGER, many);
  auto r = kyttest::call("VQL_MTD_INTEGER_IL_CONVERTTOSTRING", {list}, {.sweepAllocations = false});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(reportsOf(r).size(), 1u);
  EXPECT_EQ(r.reports.at(0).code, 1205256);
  EXPECT_LE(std::strlen(static_cast<char *>(r.result.payload.p)), 65535u);
}

}  // namespace
