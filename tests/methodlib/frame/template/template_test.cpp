// The collection-kind entry points of every class: their argument checks, the constants they
// pass, and what comes back, through the checked call.
#include <cstring>
#include <set>

#include "engine.h"

namespace {

using enginetest::reportsOf;
using kyttest::StandIn;

// The helpers are public because the case tables call them through a Template reference. The test
// classes derive from Template, and C++ does not allow protected access through a reference to the
// base.
class Template : public kyttest::StandIn {
 public:
  // The element class is given separately instead of being read from the first element, so a
  // collection without elements can still have one, as the class-object row of the constants test
  // needs.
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
  // The index counts the receiver as 0, so 1 is a method's first argument and 2 its second.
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
    // One argument list serves all rows, although the methods belong to different classes and
    // kinds. That works because the NIL check answers before the collection's element class or
    // kind matters.
    std::vector<ValueCell> args = {ints(KYT_SET, {1}), values().integer(2), values().boolean(true)};
    args[c.nilAt] = values().nil();
    auto r = kyttest::call(c.method, args);
    EXPECT_EQ(r.status, 1204993);
    EXPECT_TRUE(kythost::isUntouched(r.result));
    EXPECT_EQ(r.output, "");
    // The report has to carry the name of the entry point that was called, not that of a shared
    // helper, and the list comparison also rules out a second report.
    EXPECT_EQ(reportsOf(r), (std::vector<std::string>{std::string("E 1204993 required argument is NIL [") +
                                                      c.method + "] {\"" + c.argName + "\"}"}));
    ASSERT_EQ(r.reports.size(), 1u);
    // A location is (1000 + file) * 10000 + site, so file 51 has to give 1051 here; the site part
    // is collected below.
    EXPECT_EQ(r.reports[0].location / 10000, 1000 + c.file);
    locations.insert(r.reports[0].location % 10000);
  }
  // The site numbers are gathered without their files, so two copies may share one. Five different
  // values among the eight rows are enough.
  EXPECT_GE(locations.size(), 5u) << "each check has a site of its own";
}

TEST_F(Template, AddGivesANewCollectionAndLeavesTheReceiver) {
  // The receiver of the first call is EMPTY, and such a cell has no element class of its own, so
  // the target is set to Boolean before the add.
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_BOOLEAN);
  auto r = kyttest::call("VQL_MTD_BOOLEAN_IS_ADD", {values().empty(), values().boolean(true), values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(r.result), "Set{TRUE}");
  // A method can also be called by its four-digit hexadecimal identifier. A NIL receiver stays NIL
  // here: the element is not added to a new set.
  r = kyttest::call("0469", {values().nil(), values().boolean(true), values().boolean(false)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

struct Forwarded {
  const char *name;
  const char *method;
  // This is a function and not a list of ready cells, so a row's collections are made when its
  // turn comes.
  std::function<std::vector<ValueCell>(Template &)> args;
  const char *result;  // as the engine tests show values
};

TEST_F(Template, EachMemberPassesItsConstants) {
  // The operands are picked so that a wrong constant changes the answer. HASSUBSET and ISSUBSET
  // get the same bags {1, 2, 3} and {1, 2} and must disagree, which shows which side is the whole.
  // The union of sets drops the shared 2 while the union of lists keeps both 1s, and {1, 2}
  // against {2, 1} is equal for bags but not for lists. Intersecting {1, 2, 2} with {2, 2, 3}
  // keeps both 2s, and REMOVE takes one of two equal elements.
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
    // The streamed message is evaluated only when the check fails, so front() is not reached while
    // the list of reports is empty.
    EXPECT_TRUE(r.reports.empty()) << kyttest::described(r).front();
  }
}

TEST_F(Template, ScanMembersOfBagsAndLists) {
  // The same cell goes into all three calls, because the scan belongs to the collection: OPEN
  // starts it, GET reads through it and CLOSE ends it.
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
  // A FALSE flag opens the list at its tail, so the first GET below returns 3 and not 1.
  r = kyttest::call("VQL_MTD_INTEGER_IL_OPEN", {list, values().boolean(false)});
  ASSERT_EQ(r.status, 0);
  r = kyttest::call("VQL_MTD_INTEGER_IL_GET", {list, values().integer(1), values().nil()});
  EXPECT_EQ(show(r.result), "3");
  // The step does not fit into 16 bits, and it leads far past the three elements, so the answer is
  // TRUE with status 0.
  r = kyttest::call("VQL_MTD_INTEGER_IL_EOI", {list, values().integer(70000)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(r.result), "TRUE") << "a step of 70000 passes whole";
  kyttest::call("VQL_MTD_INTEGER_IL_CLOSE", {list});

  ValueCell stamps = coll(KYT_LIST, KYT_TIMESTAMP, {values().timestamp(2024, 1, 1, 0, 0, 0, 0)});
  // The Short copy refuses the same NIL flag with 1204993, as the ListOpen row above shows. Here
  // the call must succeed without a report and really open the scan.
  r = kyttest::call("VQL_MTD_TIMESTAMP_IL_OPEN", {stamps, values().nil()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_TRUE(standin::scanIsOpen(stamps));
  kyttest::call("VQL_MTD_TIMESTAMP_IL_CLOSE", {stamps});
}

TEST_F(Template, PrintersOfEachCopy) {
  // The quote inside the text separates the two formats: with TRUE the string is put in quotes and
  // its own quote escaped, with FALSE it appears as it is.
  ValueCell strings = coll(KYT_LIST, KYT_STRING, {values().string("a\"b")});
  auto r = kyttest::call("VQL_MTD_STRING_IL_PRINT", {strings, values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "List{ \"a\\\"b\" }\n");
  r = kyttest::call("VQL_MTD_STRING_IL_CONVERTTOSTRING", {strings, values().boolean(false)});
  EXPECT_EQ(r.status, 0);
  // The converted text has no newline at its end, whereas the printed one has.
  EXPECT_STREQ(static_cast<char *>(r.result.payload.p), "List{ a\"b }");
  r = kyttest::call("VQL_MTD_INTEGER_I_PRINT", {values().integer(-42)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "-42\n");
}

TEST_F(Template, ACutTextIsSuccess) {
  std::vector<ValueCell> many;
  // Each number has seven digits, so the digits alone come to 63000 characters. The separators
  // between 9000 elements push the text past the limit of 65535.
  for (int i = 0; i < 9000; ++i) many.push_back(values().integer(1000000 + i));
  ValueCell list = coll(KYT_LIST, KYT_INTEGER, many);
  auto r = kyttest::call("VQL_MTD_INTEGER_IL_CONVERTTOSTRING", {list}, {.sweepAllocations = false});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(reportsOf(r).size(), 1u);
  // The cut is reported once for the whole text, not once for each element left out, and the
  // shortened text is still handed over as the result.
  EXPECT_EQ(r.reports.at(0).code, 1205256);
  EXPECT_LE(std::strlen(static_cast<char *>(r.result.payload.p)), 65535u);
}

}  // namespace

namespace {

// The twelve list positions of each of the fourteen sets, in identifier order.
constexpr int kListSets[] = {0x008A, 0x012F, 0x01DA, 0x0287, 0x0328, 0x03BE, 0x0439,
                             0x04B2, 0x0540, 0x05CE, 0x065F, 0x06E3, 0x070B, 0x0724};

struct PositionCase {
  // The offset is added to a set's first identifier: in the set at 0x008A, offset 4 gives 008E,
  // which has to be INSERTFIRST.
  int offset;
  const char *method;
  std::vector<int> list;
  std::function<std::vector<ValueCell>(kythost::Values &)> args;
  const char *result;
};

// Fourteen sets of twelve positions make 168 calls. The lists hold Integers whichever class a set
// belongs to, so this checks the words the entry points pass on and not their handling of that
// class.
TEST_F(Template, EveryListPositionSetPassesTheSameWords) {
  // Positions count from 0: inserting 9 at 1 into {1, 2} gives {1, 9, 2}, and reading at 1 gives
  // 2. The methods that take an element and a position take the element first. SKIPBACKWARD is the
  // row that needs a start other than the head, because from there it could not move back.
  const std::vector<PositionCase> cases = {
      {0, "SKIPFORWARD", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(1)}; }, "TRUE"},
      {1, "SKIPBACKWARD", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(1)}; }, "TRUE"},
      {2, "POSITION", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(2)}; }, "TRUE"},
      {3, "SEARCH", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(3)}; }, "TRUE"},
      {4, "INSERTFIRST", {1, 2}, [](kythost::Values &v) { return std::vector{v.integer(0)}; }, "List{0, 1, 2}"},
      {5, "INSERTLAST", {1, 2}, [](kythost::Values &v) { return std::vector{v.integer(3)}; }, "List{1, 2, 3}"},
      {6, "REMOVEFIRST", {1, 2, 3}, [](kythost::Values &) { return std::vector<ValueCell>{}; }, "List{2, 3}"},
      {7, "REMOVELAST", {1, 2, 3}, [](kythost::Values &) { return std::vector<ValueCell>{}; }, "List{1, 2}"},
      {8, "INSERTELEMENTAT", {1, 2}, [](kythost::Values &v) { return std::vector{v.integer(9), v.integer(1)}; }, "List{1, 9, 2}"},
      {9, "REMOVEELEMENTAT", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(1)}; }, "List{1, 3}"},
      {10, "REPLACEELEMENTAT", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(9), v.integer(0)}; }, "List{9, 2, 3}"},
      {11, "GETELEMENTAT", {1, 2, 3}, [](kythost::Values &v) { return std::vector{v.integer(1)}; }, "2"},
  };
  for (int base : kListSets) {
    for (const auto &c : cases) {
      // Identifiers are four upper-case hexadecimal digits with leading zeros, so the buffer holds
      // four characters and the terminator.
      const auto *row = kythost::findRow([&] { char b[5]; std::snprintf(b, sizeof b, "%04X", base + c.offset); return std::string(b); }());
      ASSERT_NE(row, nullptr);
      SCOPED_TRACE(row->selfName);
      // The method name is checked before the call, and a mismatch ends the test. A wrong base
      // would otherwise run other methods with arguments that are not meant for them.
      ASSERT_EQ(row->method, c.method);
      EXPECT_EQ(row->handler, "COLLECTION");
      // The reset comes before the list is made, so no list position or open scan of the row
      // before it carries over.
      standin::reset();
      ValueCell list = ints(KYT_LIST, c.list);
      // Moves start from the head, as a list walk does; reading by position walks an open scan.
      standin::setListPosition(list, c.offset == 1 ? 2 : 0);
      if (c.offset == 11) kyttest::call("VQL_MTD_INTEGER_IL_OPEN", {list, values().boolean(true)});
      std::vector<ValueCell> args = {list};
      for (const ValueCell &a : c.args(values())) args.push_back(a);
      auto r = kyttest::call(row->symbol(), args);
      EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
      EXPECT_EQ(show(r.result), c.result);
    }
  }
}

TEST_F(Template, APositionCellIsPassedUnreadToTheListOperation) {
  for (const char *method : {"VQL_MTD_BOOLEAN_IL_GETELEMENTAT", "VQL_MTD_VQL_COMPOSITE2_CL_GETELEMENTAT"}) {
    // The status is the same 1204993 that an entry point's own NIL check gives, so only the name
    // in the report tells which of the two refused the position.
    SCOPED_TRACE(method);
    auto r = kyttest::call(method, {ints(KYT_LIST, {1}), values().nil()});
    EXPECT_EQ(r.status, 1204993);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, "vql_RovINfListGet") << "the list operation refuses it, not the entry point";
  }
}

TEST_F(Template, ArrayConstructorsAndResize) {
  // The constructor's receiver is the class object of the element class, followed by the count and
  // the value to fill with: 3 and 7 give three 7s.
  auto r = kyttest::call("VQL_MTD_INTEGER_C_NEWARRAY", {values().classObject(KYT_INTEGER), values().integer(3), values().integer(7)});
  EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
  EXPECT_EQ(show(r.result), "Array{7, 7, 7}");
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_INTEGER);
  // The array just made is the receiver. Growing it from 3 to 4 keeps the three 7s and fills the
  // new place with the last argument, 0.
  r = kyttest::call("VQL_MTD_INTEGER_IA_RESIZE", {r.result, values().integer(4), values().integer(0)});
  EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
  EXPECT_EQ(show(r.result), "Array{7, 7, 7, 0}");
  // The Decimal constructor takes two more Integers after the fill value than the Integer one
  // does.
  r = kyttest::call("VQL_MTD_DECIMAL_C_NEWARRAY", {values().classObject(KYT_DECIMAL), values().integer(2),
                                                   values().decimal("1.5", 3, 1), values().integer(5), values().integer(2)});
  EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
  EXPECT_EQ(show(r.result), "Array{1.5, 1.5}");
}

TEST_F(Template, ListsInsertAndRemoveAtTheCurrentElement) {
  ValueCell list = ints(KYT_LIST, {1, 2, 3});
  standin::setListPosition(list, 1);
  // The current element is the one at position 1, the 2, and with TRUE the 9 goes in before it.
  auto r = kyttest::call("VQL_MTD_INTEGER_IL_INSERTELEMENT", {list, values().integer(9), values().boolean(true)});
  EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
  EXPECT_EQ(show(r.result), "List{1, 9, 2, 3}");
  // The insert leaves the list on the inserted element, so that is the one removed.
  r = kyttest::call("VQL_MTD_INTEGER_IL_REMOVEELEMENT", {list});
  EXPECT_EQ(show(r.result), "List{1, 2, 3}");
  // HEAD moves the current element back to the first one, so the replacement below hits the 1. All
  // these calls pass the same list cell and see each other's changes, so their order matters.
  r = kyttest::call("VQL_MTD_INTEGER_IL_HEAD", {list});
  EXPECT_EQ(show(r.result), "TRUE");
  r = kyttest::call("VQL_MTD_INTEGER_IL_REPLACEELEMENT", {list, values().integer(5)});
  EXPECT_EQ(show(r.result), "List{5, 2, 3}");
}

}  // namespace

namespace {

// Every entry point of the template, with a NIL and with an EMPTY receiver: each answers by its
// operation's rule, and the checked call holds its invariants for all of them.
TEST_F(Template, EveryEntryPointTakesNilAndEmptyReceivers) {
  int called = 0;
  for (const auto &row : kythost::catalogue()) {
    // The catalogue holds other rows too; these two handlers mark the entry points that come from
    // the template.
    if (row.handler != "COLLECTION" && row.handler != "VALUEPRINT") continue;
    for (bool nil : {true, false}) {
      SCOPED_TRACE(row.symbol() + (nil ? " NIL" : " EMPTY"));
      standin::reset();
      // A file argument is a File or NIL; here NIL, which the print engine refuses.
      const bool file = row.method == "PRINTTOFILE";
      // All entry points get the same five cells, however many they use. The values are kept plain
      // enough to serve as an element, a flag, a step or a position.
      std::vector<ValueCell> args = {nil ? values().nil() : values().empty(),
                                     file ? values().nil() : values().integer(1),
                                     values().boolean(true), values().integer(1), values().integer(1)};
      auto r = kyttest::call(row.symbol(), args, {.sweepAllocations = false});
      ++called;
      // The status is not fixed here, because the operations differ in what they refuse. When a
      // NIL receiver does succeed and a result was written, it may be NIL, a number such as a
      // count, a truth value or a text, but not a collection.
      if (nil && r.status == 0 && !kythost::isUntouched(r.result)) {
        EXPECT_TRUE(r.result.classNumber == KYT_NIL || r.result.classNumber == KYT_INTEGER ||
                    r.result.classNumber == KYT_BOOLEAN || r.result.classNumber == KYT_STRING)
            << kythost::render(r.result);
      }
    }
  }
  // Two calls for each of more than 1500 rows. Without this count the test would pass even if the
  // filter matched nothing.
  EXPECT_GT(called, 2 * 1500);
}

// One class copy: its class word, its element class, and two of its values, a < b, as the
// engine's tests show them.
struct CopyCase {
  const char *name;
  const char *classWord;
  // Makes value a for 0 and value b for any other number. It is a function because gtest collects
  // the cases before a fixture is set up, so the cells have to be made later, inside the running
  // test.
  std::function<ValueCell(kythost::Values &, int)> make;
  const char *a;
  const char *b;
  // Numeric classes get the SUM step and ordered ones the SORT step; Boolean is neither and runs
  // the common steps alone.
  bool numeric;
  bool ordered;
};

std::vector<CopyCase> copyCases() {
  using V = kythost::Values;
  // The shown texts have to match what make produces, so both change together. For Date, 2000 + i
  // and 29 - i give 2000-02-29 and 2001-02-28, both valid days. The two Decimals differ in scale,
  // 2 and 1, so their copy is tried with mixed scales.
  return {
      {"Short", "SHORT", [](V &v, int i) { return v.shortValue(static_cast<int16_t>(i ? 20 : -3)); }, "-3", "20", true, true},
      {"Integer", "INTEGER", [](V &v, int i) { return v.integer(i ? 70000 : 5); }, "5", "70000", true, true},
      {"Float", "FLOAT", [](V &v, int i) { return v.floatValue(i ? 2.5f : 0.5f); }, "0.5", "2.5", true, true},
      {"Real", "REAL", [](V &v, int i) { return v.real(i ? 1e10 : -1.25); }, "-1.25", "1e+10", true, true},
      {"Decimal", "DECIMAL", [](V &v, int i) { return v.decimal(i ? "12.5" : "1.25", 5, i ? 1 : 2); }, "1.25", "12.5", true, true},
      {"String", "STRING", [](V &v, int i) { return v.string(i ? "pear" : "apple"); }, "\"apple\"", "\"pear\"", false, true},
      {"ByteSequence", "BYTESEQUENCE", [](V &v, int i) { return v.bytes(i ? std::string("\x02", 1) : std::string("\x01", 1)); }, "X\"01\"", "X\"02\"", false, true},
      {"Boolean", "BOOLEAN", [](V &v, int i) { return v.boolean(i != 0); }, "FALSE", "TRUE", false, false},
      {"Date", "DATE", [](V &v, int i) { return v.date(2000 + i, 2, 29 - i); }, "2000-02-29", "2001-02-28", false, true},
  };
}

class TemplateCopies : public Template, public ::testing::WithParamInterface<CopyCase> {
 protected:
  // Puts the class word in front of kind and method, so SHORT with IB and ADD becomes
  // VQL_MTD_SHORT_IB_ADD.
  std::string method(const char *kind, const char *word) const {
    return std::string("VQL_MTD_") + GetParam().classWord + "_" + kind + "_" + word;
  }
  ValueCell value(int i) { return GetParam().make(values(), i); }
  // The numbers are those value() takes, so {0, 0, 1} is a, a, b. At least one is needed, because
  // the element class is read from the first cell.
  ValueCell of(uint32_t kind, std::vector<int> which) {
    std::vector<ValueCell> cells;
    for (int i : which) cells.push_back(value(i));
    return coll(kind, cells.front().classNumber, cells);
  }
};

TEST_P(TemplateCopies, TheCopyWorksOnCollectionsOfItsClass) {
  const CopyCase &c = GetParam();
  const std::string a = c.a, b = c.b;
  // The target follows the class under test. It has to be set before the steps run, since the
  // first of them adds to an EMPTY receiver.
  standin::setTarget(KYT_SYSTEM_FAMILY, value(0).classNumber);
  struct Step { const char *kind, *word; std::vector<ValueCell> args; std::string result; };
  // Expected results are put together from a and b, so one list of steps serves all classes. Where
  // order counts, b often goes in first: {b} with a added must give List{b, a}, which a copy that
  // sorted its elements would fail.
  std::vector<Step> steps = {
      {"IB", "ADD", {values().empty(), value(1)}, "Bag{" + b + "}"},
      {"IS", "ADD", {of(KYT_SET, {0}), value(1), values().boolean(false)}, "Set{" + a + ", " + b + "}"},
      {"IL", "ADD", {of(KYT_LIST, {1}), value(0)}, "List{" + b + ", " + a + "}"},
      {"IB", "COUNT", {of(KYT_BAG, {0, 0, 1})}, "3"},
      {"IS", "UNION", {of(KYT_SET, {0}), of(KYT_SET, {1})}, "Set{" + a + ", " + b + "}"},
      {"IB", "DIFFER", {of(KYT_BAG, {0, 1}), of(KYT_BAG, {1})}, "Bag{" + a + "}"},
      {"IA", "COPY", {of(KYT_ARRAY, {1, 0})}, "Array{" + b + ", " + a + "}"},
      {"IL", "HASELEMENT", {of(KYT_LIST, {0}), value(1)}, "FALSE"},
      {"IS", "ISSUBSET", {of(KYT_SET, {0}), of(KYT_SET, {0, 1})}, "TRUE"},
      {"IB", "REMOVE", {of(KYT_BAG, {0, 1}), value(0)}, "Bag{" + b + "}"},
  };
  if (c.ordered) {
    steps.push_back({"IL", "SORT", {of(KYT_LIST, {1, 0}), values().integer(1)}, "List{" + a + ", " + b + "}"});
    // These two classes take part in SORT but get no MAX or MIN step.
    if (std::string(c.classWord) != "STRING" && std::string(c.classWord) != "BYTESEQUENCE") {
      steps.push_back({"IB", "MAX", {of(KYT_BAG, {0, 1})}, b});
      steps.push_back({"IA", "MIN", {of(KYT_ARRAY, {1, 0})}, a});
    }
  }
  // The set has a single element, so the sum is that element and can be compared with its own
  // text.
  if (c.numeric) steps.push_back({"IS", "SUM", {of(KYT_SET, {0})}, a});
  for (const auto &s : steps) {
    SCOPED_TRACE(method(s.kind, s.word));
    auto r = kyttest::call(method(s.kind, s.word), s.args);
    EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
    EXPECT_EQ(show(r.result), s.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Template, TemplateCopies, ::testing::ValuesIn(copyCases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// HEAD sets the current element, GETELEMENT reads it without moving, and NEXT moves on, so leaving
// out NEXT would read the 4 three times. The last NEXT goes past the end, and its answer is not
// looked at.
TEST_F(Template, AListWalkReadsEachElementWithoutAScan) {
  ValueCell list = ints(KYT_LIST, {4, 5, 6});
  std::vector<std::string> seen;
  auto r = kyttest::call("VQL_MTD_INTEGER_IL_HEAD", {list});
  ASSERT_EQ(show(r.result), "TRUE");
  for (int i = 0; i < 3; ++i) {
    r = kyttest::call("VQL_MTD_INTEGER_IL_GETELEMENT", {list});
    EXPECT_EQ(r.status, 0) << (r.reports.empty() ? "" : kyttest::described(r).front());
    seen.push_back(show(r.result));
    kyttest::call("VQL_MTD_INTEGER_IL_NEXT", {list});
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "5", "6"}));
  // Reading by position still works after the walk has run off the end. Position 2 counted from 0
  // is the 6, and the list's scan must still be closed afterwards.
  r = kyttest::call("VQL_MTD_INTEGER_IL_GETELEMENTAT", {list, values().integer(2)});
  EXPECT_EQ(show(r.result), "6");
  EXPECT_FALSE(standin::scanIsOpen(list));
}

}  // namespace

namespace {

// The sum of a NIL collection is NIL with status 0, not the number 0 and not an error.
TEST_F(Template, ANilReceiverSumsToNilWhateverTheTarget) {
  // No target is set, which a Decimal sum of elements would need; a NIL receiver needs none.
  auto r = kyttest::call("VQL_MTD_DECIMAL_IB_SUM", {values().nil()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

TEST_F(Template, PrintToFileRefusesWhatIsNoFile) {
  for (const char *method : {"VQL_MTD_INTEGER_I_PRINTTOFILE", "VQL_MTD_INTEGER_IB_PRINTTOFILE"}) {
    SCOPED_TRACE(method);
    // An Integer stands where the file belongs. The value method and the collection method must
    // refuse it the same way, with 1204996 and before anything is printed.
    auto r = kyttest::call(method, {ints(KYT_BAG, {1}), values().integer(1)});
    EXPECT_EQ(r.status, 1204996);
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(r.reports.size(), 1u);
    // The report names the argument at fault. at() is used so that a report without inserts fails
    // the test with an exception instead of reading past the end.
    EXPECT_EQ(r.reports[0].inserts.at(0).text, "file");
  }
}

}  // namespace
