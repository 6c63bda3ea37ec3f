// The Tuple class's own methods through their entry points: SORT and MULTISORT of collections of
// the fixture's tuples, the text of a collection of tuples (CONVERTTOSTRING) up to its limit, and
// the owner of a tuple class.
#include <kytmethod/tuples.h>
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/standin.h>

#include <string>

#include "checked.h"

namespace {

using kyttest::describedWithoutSites;
using standin::Value;

// Builds one line in the form describedWithoutSites gives: severity, code, text, name in brackets,
// then the quoted insert in braces. The name comes before the text in the parameters but after it
// in the line. Without an insert the braces are left out; lines of severity W or S are spelled out
// in the tests that need them.
std::string err(int code, const char *name, const char *text, const char *insert = nullptr) {
  std::string line = "E " + std::to_string(code) + " " + text + " [" + name + "]";
  if (insert) line += std::string(" {\"") + insert + "\"}";
  return line;
}

// Builds collections of family 3's tuple classes and turns results into text that a table row can
// hold. Class 1032 is the point {x, y}, 1035 the sample and 1033 a tuple of eleven fields; results
// are compared through show or textOf.
class TupleClass : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // A failed assertion here makes googletest skip the test body, so no test builds tuples of
    // classes that were not loaded.
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  ValueCell number(int n) { return values().integer(n); }
  ValueCell text(const std::string &s) { return values().string(s); }
  // Points {x, y}; a field of -1 is NIL.
  ValueCell points(uint32_t kind, std::vector<std::pair<int, int>> xy) {
    std::vector<ValueCell> tuples;
    // The family comes first when a tuple is made but last when a collection is made, where it
    // stands after the elements.
    for (auto [x, y] : xy) tuples.push_back(values().tuple(3, 1032, {field(x), field(y)}));
    return values().collection(static_cast<int>(kind), 1032, tuples, 3);
  }
  // Every negative number becomes NIL, so the points can hold only values from 0 up.
  ValueCell field(int n) { return n < 0 ? vql_NilOid : number(n); }
  // A Sample {a Integer, b String, 'select' Set of Integer, words List of String}.
  ValueCell sample(int a, ValueCell b, ValueCell select, ValueCell words) {
    // The fields go in by position, so their order here must stay that of class 1035: a, b,
    // select, words.
    return values().tuple(3, 1035, {number(a), b, select, words});
  }
  ValueCell ints(uint32_t kind, std::vector<int> ns) {
    std::vector<ValueCell> cells;
    for (int n : ns) cells.push_back(number(n));
    return values().collection(static_cast<int>(kind), KYT_INTEGER, cells);
  }
  // The fields of a result's tuples, "[x y]" each, or "NIL", "EMPTY", "untouched"; and the kind.
  std::string show(const ValueCell &c) {
    // The cells that hold no collection are answered first, since the rest of the function needs
    // elements to walk through.
    if (kythost::isUntouched(c)) return "untouched";
    if (c.classNumber == KYT_NIL) return "NIL";
    if (c.classNumber == KYT_EMPTY) return "EMPTY";
    const Value v = Value::of(c);
    // Any kind other than List and Set comes out as "Bag", so this does not tell an Array from a
    // Bag.
    std::string out = v.collectionKind == KYT_LIST ? "List" : (v.collectionKind == KYT_SET ? "Set" : "Bag");
    for (const Value &t : v.items) {
      out += " [";
      for (size_t i = 0; i < t.items.size(); ++i) {
        const Value &f = t.items[i];
        // Fields that are neither NIL nor Boolean are read as integers, so show suits tuples of
        // those classes only; text fields are checked through CONVERTTOSTRING.
        out += (i ? " " : "") + (f.isNil() ? std::string("NIL")
                                           : f.cell.classNumber == KYT_BOOLEAN ? (f.cell.payload.b ? "TRUE" : "FALSE")
                                                                               : std::to_string(f.cell.payload.i));
      }
      out += "]";
    }
    return out;
  }
  // The parentheses keep cells and texts apart: "(NIL)" is a NIL cell, while "EMPTY" without them
  // is a String with those letters.
  std::string textOf(const ValueCell &c) {
    return c.classNumber == KYT_STRING ? static_cast<const char *>(c.payload.p) : "(" + show(c) + ")";
  }
  // Only a String result has an area to give back, so NIL and other cells pass through untouched.
  // Call it after the text was compared, because textOf reads the same memory.
  void release(ValueCell &c) {
    if (c.classNumber == KYT_STRING) vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, c.payload.p);
  }
};

// One row for both SORT and MULTISORT. The receiver is missing because every row of a test shares
// one, which the loop puts in front of the arguments.
struct SortCase {
  const char *name;
  std::vector<ValueCell> args;  // after the receiver
  // Each fault names a function, which of its calls fails, and the status that call answers.
  std::vector<kythost::InjectedFault> faults;
  int status;
  std::string result;
  std::vector<std::string> reports;
};

// ---- SORT ----------------------------------------------------------------------------------------

TEST_F(TupleClass, SortByOneField) {
  // Reports name this inner function and not the entry point that is called.
  const char *S = "vql_RovINfTupleSetSort";
  const ValueCell nil = vql_NilOid;
  // Some rows fix the order of the checks by holding two errors at once: a bad name wins over
  // order 3, and order 3 wins over a schema that cannot be read. Others fix how a status is
  // translated: 1184078 from the schema or the scan becomes 1204990 but passes unchanged from the
  // sort, whose 1184061 and 1184071 both become 1205008. Status 1184065 at the close of the scan
  // is no failure and gives EMPTY.
  const std::vector<SortCase> cases = {
      {"by x, ascending", {text("x"), number(1)}, {}, 0, "Set [1 2] [2 NIL] [3 4]", {}},
      {"by y, descending, NIL first", {text("y"), number(2)}, {}, 0, "Set [2 NIL] [3 4] [1 2]", {}},
      {"order 0", {text("x"), number(0)}, {}, 1205009, "untouched", {err(1205009, S, "sort order out of range")}},
      {"order 3, before the schema is read", {text("x"), number(3)}, {{"vql_OtlStGetSchema", 1, 1183745}}, 1205009,
       "untouched", {err(1205009, S, "sort order out of range")}},
      {"no dataItem", {nil, number(1)}, {}, 1204993, "untouched", {err(1204993, S, "required argument is NIL", "dataItem")}},
      {"no order", {text("x"), nil}, {}, 1204993, "untouched", {err(1204993, S, "required argument is NIL", "order")}},
      {"a dataItem that is no String", {number(1), number(1)}, {}, 1204996, "untouched",
       {err(1204996, S, "second operand or value invalid", "dataItem")}},
      {"a name of bad characters, before the order", {text("a-b"), number(3)}, {}, 1205075, "untouched",
       {err(1205075, S, "bad characters in the property name", "a-b")}},
      {"a name too long", {text(std::string(33, 'x')), number(1)}, {}, 1205076, "untouched",
       {err(1205076, S, "the property name is empty or too long", std::string(33, 'x').c_str())}},
      {"a reserved word", {text("select"), number(1)}, {}, 1205019, "untouched",
       {err(1205019, S, "the property name is a reserved word", "select")}},
      {"no such field", {text("z"), number(1)}, {}, 1205042, "untouched", {err(1205042, S, "no such property", "z")}},
      {"a field name is exact", {text("X"), number(1)}, {}, 1205042, "untouched", {err(1205042, S, "no such property", "X")}},
      {"a scan of a bad collection", {text("x"), number(1)}, {{"vql_OtlStCloseScanNoErrMsg", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, S, "collection object invalid")}},
      {"a scan that ends with no elements", {text("x"), number(1)}, {{"vql_OtlStCloseScanNoErrMsg", 1, 1184065}}, 0,
       "EMPTY", {}},
      {"another answer of the scan", {text("x"), number(1)}, {{"vql_OtlStCloseScanNoErrMsg", 1, 1183745}}, 1183745,
       "untouched", {err(1183745, S, "malformed name or value")}},
      {"the schema of a bad collection", {text("x"), number(1)}, {{"vql_OtlStGetSchema", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, S, "collection object invalid")}},
      {"the field names", {text("x"), number(1)}, {{"vql_OtlStGetPropNames", 1, 1183818}}, 1183818, "untouched",
       {err(1183818, S, "the class is no tuple class")}},
      {"the sort refuses the key", {text("x"), number(1)}, {{"vql_OtlStSort", 1, 1184061}}, 1205008, "untouched",
       {err(1205008, S, "the sort key cannot be sorted by")}},
      {"elements outside the key's class", {text("x"), number(1)}, {{"vql_OtlStSort", 1, 1184071}}, 1205008,
       "untouched", {err(1205008, S, "the sort key cannot be sorted by")}},
      {"another answer of the sort", {text("x"), number(1)}, {{"vql_OtlStSort", 1, 1184078}}, 1184078, "untouched",
       {err(1184078, S, "no collection behind the cell")}},
  };
  // Neither x nor y is in order here, so a sort that did nothing would fail both successful rows.
  // No value repeats within a field, so each order has just one right answer.
  const ValueCell receiver = points(KYT_SET, {{3, 4}, {1, 2}, {2, -1}});
  for (const SortCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ValueCell> args{receiver};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = kyttest::call("VQL_MTD_TUPLE_IS_SORT", args, {.faults = c.faults});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
  }
}

// The receiver decides before the arguments; the object table sorts by the field's own order.
TEST_F(TupleClass, SortReceiversAndFieldClasses) {
  const ValueCell nil = vql_NilOid;
  // Makes a tuple of class 1033 with two fields set, 0 and 4; the other nine stay NIL. The number
  // in field 0 tells apart tuples whose isClass is equal, which makes a stable sort visible.
  auto spec = [&](bool isClass, int position) {
    std::vector<ValueCell> f(11, vql_NilOid);
    f[0] = number(position);
    f[4] = values().boolean(isClass);
    return values().tuple(3, 1033, f);
  };
  struct Case {
    const char *name;
    const char *method;
    std::vector<ValueCell> args;
    int status;
    std::string result;
  };
  // The first three rows pass NIL for both arguments and still answer 0, so a receiver with
  // nothing to sort must be settled before the required arguments are checked. In the last row,
  // tuples 2 and 4 are FALSE and 1 and 3 TRUE; the result 2, 4, 1, 3 keeps the incoming order
  // within each value.
  const std::vector<Case> cases = {
      {"NIL", "VQL_MTD_TUPLE_IB_SORT", {nil, nil, nil}, 0, "NIL"},
      {"EMPTY", "VQL_MTD_TUPLE_IA_SORT", {values().empty(), nil, nil}, 0, "EMPTY"},
      {"a collection without elements", "VQL_MTD_TUPLE_IL_SORT", {points(KYT_LIST, {}), nil, nil}, 0, "EMPTY"},
      {"a List keeps its kind", "VQL_MTD_TUPLE_IL_SORT", {points(KYT_LIST, {{5, 1}, {4, 2}}), text("x"), number(1)}, 0,
       "List [4 2] [5 1]"},
      {"FALSE before TRUE, stable",
       "VQL_MTD_TUPLE_IB_SORT",
       {values().collection(KYT_BAG, 1033, {spec(true, 1), spec(false, 2), spec(true, 3), spec(false, 4)}, 3),
        text("isClass"), number(1)},
       0, "Bag [2 NIL NIL NIL FALSE NIL NIL NIL NIL NIL NIL] [4 NIL NIL NIL FALSE NIL NIL NIL NIL NIL NIL] "
          "[1 NIL NIL NIL TRUE NIL NIL NIL NIL NIL NIL] [3 NIL NIL NIL TRUE NIL NIL NIL NIL NIL NIL]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto r = kyttest::call(c.method, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_TRUE(r.reports.empty());
  }
  // A multi-valued field orders nothing: the object table refuses it.
  const ValueCell samples = values().collection(KYT_BAG, 1035, {sample(1, nil, ints(KYT_SET, {1}), nil)}, 3);
  auto r = kyttest::call("VQL_MTD_TUPLE_IB_SORT", {samples, text("words"), number(1)});
  EXPECT_EQ(describedWithoutSites(r),
            std::vector<std::string>{err(1205008, "vql_RovINfTupleSetSort", "the sort key cannot be sorted by")});
}

// ---- MULTISORT -----------------------------------------------------------------------------------

TEST_F(TupleClass, SortByManyFields) {
  const char *M = "vql_RovINfTupleSetMultiSort";
  const ValueCell nil = vql_NilOid;
  // Arguments come in pairs of name and order. Pair 1 is required; a later pair is left out when
  // both its cells are NIL, but a name without an order is an error that names the argument by its
  // pair, as in order3. Statuses are translated differently from SORT: 1184071 from the sort
  // passes unchanged here, and 1183753 becomes 1204908 from the key description and from the sort
  // but not from pinning a key.
  const std::vector<SortCase> cases = {
      {"x ascending, then y descending", {text("x"), number(1), text("y"), number(2)}, {}, 0,
       "Bag [1 9] [1 2] [3 4] [3 1]", {}},
      {"pair 2 left out: pairs 1 and 3", {text("x"), number(2), nil, nil, text("y"), number(1)}, {}, 0,
       "Bag [3 1] [3 4] [1 2] [1 9]", {}},
      {"pair 3 without an order", {text("x"), number(1), nil, nil, text("y"), nil}, {}, 1204993, "untouched",
       {err(1204993, M, "required argument is NIL", "order3")}},
      {"no propName1", {nil, number(1), text("y"), number(1)}, {}, 1204993, "untouched",
       {err(1204993, M, "required argument is NIL", "propName1")}},
      {"no order1", {text("x"), nil}, {}, 1204993, "untouched", {err(1204993, M, "required argument is NIL", "order1")}},
      {"a later key of no field", {text("x"), number(1), text("z"), number(1)}, {}, 1205042, "untouched",
       {err(1205042, M, "no such property", "z")}},
      {"a later key's order", {text("x"), number(1), text("y"), number(7)}, {}, 1205009, "untouched",
       {err(1205009, M, "sort order out of range")}},
      {"a later key's name", {text("x"), number(1), text("1y"), number(1)}, {}, 1205075, "untouched",
       {err(1205075, M, "bad characters in the property name", "1y")}},
      {"a key name that is no String", {text("x"), number(1), number(4), number(1)}, {}, 1204996, "untouched",
       {err(1204996, M, "second operand or value invalid", "propName2")}},
      {"the key description", {text("x"), number(1)}, {{"vql_OtlStGetMuSokeyinfo", 1, 1183753}}, 1204908, "untouched",
       {err(1204908, M, "value information of a tuple element not available")}},
      {"a key pinned", {text("x"), number(1), text("y"), number(1)}, {{"vql_OtlStPinMuSokeyinfo", 2, 1183753}},
       1183753, "untouched", {err(1183753, M, "no value information or key description can be made")}},
      {"the sort without key information", {text("x"), number(1)}, {{"vql_OtlStMultiSort", 1, 1183753}}, 1204908,
       "untouched", {err(1204908, M, "value information of a tuple element not available")}},
      {"the sort refuses a key", {text("x"), number(1)}, {{"vql_OtlStMultiSort", 1, 1184061}}, 1205008, "untouched",
       {err(1205008, M, "the sort key cannot be sorted by")}},
      {"another answer of the sort", {text("x"), number(1)}, {{"vql_OtlStMultiSort", 1, 1184071}}, 1184071,
       "untouched", {err(1184071, M, "an element lies outside the classes of the sort key")}},
      {"the schema of a bad collection", {text("x"), number(1)}, {{"vql_OtlStGetSchema", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, M, "collection object invalid")}},
      {"a scan of a bad collection", {text("x"), number(1)}, {{"vql_OtlStCloseScanNoErrMsg", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, M, "collection object invalid")}},
  };
  // Both values of x occur twice, so the second key decides the order within each: 9 before 2 and
  // 4 before 1 when y descends.
  const ValueCell receiver = points(KYT_BAG, {{3, 4}, {1, 2}, {3, 1}, {1, 9}});
  for (const SortCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ValueCell> args{receiver};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The pinning fault strikes the second call, so its row needs two pairs, and the first key has
    // already been pinned when the failure comes.
    auto r = kyttest::call("VQL_MTD_TUPLE_IB_MULTISORT", args, {.faults = c.faults});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
  }
}

// Thirty pairs are read and no more; a vector that ends sooner ends the pairs.
TEST_F(TupleClass, MultiSortReadsThirtyPairsOrToTheVectorsEnd) {
  // The inner function is called directly because the test needs control over the raw vector of
  // argument pointers, including where it ends.
  auto *multi = KYT_EXPORTED(vql_RovINfTupleSetMultiSort);
  ValueCell receiver = points(KYT_BAG, {{2, 1}, {1, 2}});
  ValueCell x = text("x"), y = text("y"), one = number(1), bogus = number(99);
  // Pair n stands at positions 2n - 1 and 2n, so pair 30 fills 59 and 60 and pair 31 fills 61 and
  // 62. Position 63 stays null and ends the vector.
  std::vector<ValueCell *> argv(64, nullptr);
  argv[0] = &receiver;
  argv[1] = &x;
  argv[2] = &one;
  // Pair 31 would fail the order check; it lies beyond the thirty.
  ValueCell nil = vql_NilOid;
  // A pointer to a NIL cell leaves its pair out, while a null pointer ends the vector. These
  // positions therefore need the cell; with null at 3, reading would stop after the first pair and
  // pair 30 would never be reached.
  for (int i = 3; i <= 60; ++i) argv[i] = &nil;
  // Pair 30 is valid and pair 31 has order 99, which would give 1205009 if it were read. Since x
  // never repeats, pair 30 does not change the result.
  argv[59] = &y, argv[60] = &one, argv[61] = &y, argv[62] = &bogus;
  ValueCell result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) { return multi(ctx, argv.data(), &result); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(result), "Bag [1 2] [2 1]");
  // The test owns the result of this direct call, and must delete the set before the cell is used
  // again.
  vql_OtlStDelSet(standin::context(), &result);
  // A vector of the receiver and one pair.
  argv[3] = nullptr;
  // Without this reset, the second check could pass on what the first call left in the cell.
  result = kythost::untouched();
  r = kyttest::scope([&](MethodContext *ctx) { return multi(ctx, argv.data(), &result); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(result), "Bag [1 2] [2 1]");
  vql_OtlStDelSet(standin::context(), &result);
}

// ---- CONVERTTOSTRING of collections ------------------------------------------------------------------

TEST_F(TupleClass, CollectionsOfTuplesAsText) {
  const ValueCell nil = vql_NilOid;
  struct Case {
    const char *name;
    const char *method;
    ValueCell receiver;
    std::string text;
  };
  // The sample rows show how field text is formed: a reserved name is put in single quotes, a
  // quotation mark inside a String gets a backslash, and a collection inside a tuple stays on the
  // tuple's line. A receiver that is EMPTY or has no elements gives the String "EMPTY", but a NIL
  // receiver gives a NIL cell and no text.
  const std::vector<Case> cases = {
      {"a Bag of two", "VQL_MTD_TUPLE_IB_CONVERTTOSTRING", points(KYT_BAG, {{1, 2}, {3, -1}}),
       "Bag{\n  [x: 1, y: 2],\n  [x: 3, y: NIL]\n}"},
      {"a NIL element", "VQL_MTD_TUPLE_IA_CONVERTTOSTRING",
       values().collection(KYT_ARRAY, 1032, {nil, values().tuple(3, 1032, {number(1), number(2)})}, 3),
       "Array{\n  NIL,\n  [x: 1, y: 2]\n}"},
      {"a reserved field name and multi-valued fields held inline", "VQL_MTD_TUPLE_IL_CONVERTTOSTRING",
       values().collection(KYT_LIST, 1035,
                           {sample(1, text("a\"b"), ints(KYT_SET, {1, 2}), values().empty()),
                            sample(2, nil, nil, values().collection(KYT_LIST, KYT_STRING, {text("w")}))},
                           3),
       "List{\n  [a: 1, b: \"a\\\"b\", 'select': Set{ 1, 2 }, words: EMPTY],\n"
       "  [a: 2, b: NIL, 'select': NIL, words: List{ \"w\" }]\n}"},
      {"EMPTY", "VQL_MTD_TUPLE_IS_CONVERTTOSTRING", values().empty(), "EMPTY"},
      {"a collection without elements", "VQL_MTD_TUPLE_IS_CONVERTTOSTRING", points(KYT_SET, {}), "EMPTY"},
      {"NIL", "VQL_MTD_TUPLE_IB_CONVERTTOSTRING", nil, "(NIL)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Counted after the table has made its own collections, so only what the call makes and fails
    // to remove can change the number.
    const int collections = standin::collectionCount();
    auto r = kyttest::call(c.method, {c.receiver});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.text);
    EXPECT_TRUE(r.reports.empty());
    // The collections made of inline fields went once written.
    EXPECT_EQ(standin::collectionCount(), collections);
    release(r.result);
  }
}

// The text keeps within 65,535 characters: a tuple that does not fit with room for the closing
// "\n}" ends it, cut, with one warning; the entry point answers 0.
TEST_F(TupleClass, ATextOfTuplesIsCutAtItsLimit) {
  // "Bag{\n  [a: 1, b: \"" + n letters + "\", 'select': NIL, words: NIL]\n}"
  const size_t frame = std::string("Bag{\n  [a: 1, b: \"\", 'select': NIL, words: NIL]\n}").size();
  const ValueCell nil = vql_NilOid;
  // The last size that fits and the first that does not.
  for (const size_t total : {size_t{65535}, size_t{65536}}) {
    SCOPED_TRACE(total);
    const std::string letters(total - frame, 'q');
    const ValueCell bag = values().collection(KYT_BAG, 1035, {sample(1, text(letters), nil, nil)}, 3);
    auto r = kyttest::call("VQL_MTD_TUPLE_IB_CONVERTTOSTRING", {bag});
    EXPECT_EQ(r.status, 0);
    const std::string whole = "Bag{\n  [a: 1, b: \"" + letters + "\", 'select': NIL, words: NIL]\n}";
    if (total == 65535) {
      EXPECT_EQ(textOf(r.result), whole);
      EXPECT_TRUE(r.reports.empty());
    } else {
      // The only tuple goes as a whole, and the closing "\n}" is not written either, so the
      // opening is all that remains.
      EXPECT_EQ(textOf(r.result), "Bag{");
      EXPECT_EQ(describedWithoutSites(r),
                std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea]"});
    }
    release(r.result);
  }
  // Many short tuples: the text ends after the last whole one.
  std::vector<std::pair<int, int>> many(4000, {12345, 67890});
  auto r = kyttest::call("VQL_MTD_TUPLE_IB_CONVERTTOSTRING", {points(KYT_BAG, many)});
  EXPECT_EQ(r.status, 0);
  const std::string t = textOf(r.result);
  // Two characters are kept free for the closing "\n}", hence 65,533. The first tuple ends at 27
  // characters; 2,730 tuples make 65,523, and another would make 65,547.
  EXPECT_LE(t.size(), 65533u);
  // The separator is included, so the check fails if the text ends inside a tuple or with a comma
  // left over.
  const std::string last = ",\n  [x: 12345, y: 67890]";
  EXPECT_EQ(t.substr(t.size() - last.size()), last);
  // One warning covers the whole text, however many tuples are left out.
  EXPECT_EQ(r.reports.size(), 1u);
  release(r.result);
}

TEST_F(TupleClass, FailuresOfACollectionText) {
  const char *T = "vql_RovINfPrintToStringSetTuple";
  const ValueCell bag = points(KYT_BAG, {{1, 2}, {3, 4}});
  // The fault in vql_OtlInner2Set needs a tuple with a collection in a field; the plain points of
  // the other receiver have none.
  const ValueCell samples =
      values().collection(KYT_BAG, 1035, {sample(1, vql_NilOid, ints(KYT_SET, {3}), vql_NilOid)}, 3);
  struct Case {
    const char *name;
    ValueCell receiver;
    kythost::InjectedFault fault;
    int status;
    std::vector<std::string> reports;
  };
  // Status 1184078 becomes 1204990 when the schema answers it but passes unchanged from opening
  // the scan. The fetch fails at its second call, when one tuple has already been read, so that
  // row shows that a text begun is given up entirely.
  const Case cases[] = {
      {"the schema of a bad collection", bag, {"vql_OtlStGetSchema", 1, 1184078}, 1204990,
       {err(1204990, T, "collection object invalid")}},
      {"the field names", bag, {"vql_OtlStGetPropNames", 1, 1183818}, 1183818, {err(1183818, T, "the class is no tuple class")}},
      {"the scan", bag, {"vql_OtlStOpenScan", 1, 1184078}, 1184078, {err(1184078, T, "no collection behind the cell")}},
      {"the scan's information", bag, {"vql_OtlStGetScanOidvalinfo", 1, 1183753}, 1204908,
       {err(1204908, T, "value information of a tuple element not available")}},
      {"a fetch", bag, {"vql_OtlStGet", 2, 1183745}, 1183745, {err(1183745, T, "malformed name or value")}},
      {"an inline field", samples, {"vql_OtlInner2Set", 1, 1183753}, 1183753,
       {err(1183753, T, "no value information or key description can be made")}},
      {"the close", bag, {"vql_OtlStCloseScan", 1, 1183745}, 1183745, {err(1183745, T, "malformed name or value")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int collections = standin::collectionCount();
    // When closing the scan is the call that fails, the scan stays open, and the scope has to be
    // told to expect that. In all other rows a scan left open would be a departure nobody
    // announced.
    const kythost::Departures departures{.leavesOpen = std::string(c.fault.function) == "vql_OtlStCloseScan"};
    ValueCell result = kythost::untouched();
    auto *text = KYT_EXPORTED(vql_RovINfPrintToStringSetTuple);
    // The function takes a pointer to a cell that is not const, and the table is const, so it gets
    // a copy.
    ValueCell receiver = c.receiver;
    auto r = kyttest::departingScope([&](MethodContext *ctx) {
      // The fault is set inside the scope and just before the call, so that it meets the function
      // under test.
      standin::failCall(c.fault.function, c.fault.nth, c.fault.status);
      return text(ctx, &receiver, nullptr, &result, "Bag");
    }, departures);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(describedWithoutSites(r), c.reports);
    // A failing call makes no result.
    EXPECT_TRUE(kythost::isUntouched(result));
    // The count must hold on the failing paths too, including the one where a collection for an
    // inline field could not be made.
    EXPECT_EQ(standin::collectionCount(), collections);
  }
}

// ---- GETOWNERNAME --------------------------------------------------------------------------------

TEST_F(TupleClass, TheOwnerOfATupleClass) {
  // The name in the reports has an extra VQL_ and so differs from the name used in the call below;
  // the two must not be made alike.
  const char *O = "VQL_MTD_VQL_TUPLE_C_GETOWNERNAME";
  struct Case {
    const char *name;
    ValueCell cls;
    // Runs before the call and changes the model the class is looked up in. No row puts its change
    // back, so the order matters: the row expecting "ann" must come before the one that changes
    // the owner of family 3.
    std::function<void()> scene;
    std::vector<kythost::InjectedFault> faults;
    std::string result;
    std::vector<std::string> reports;
  };
  // An owner set on the class itself goes before the family's: class 1031 answers "bob" while
  // 1032, without one of its own in this table, answers the family's "ann". The system class and
  // NIL give NIL with no report.
  const std::vector<Case> cases = {
      {"the family's owner", values().classObject(3, 1032), [] {}, {}, "ann", {}},
      {"the class's own", values().classObject(3, 1031), [] { standin::editModel().cls(3, 1031)->owner = "bob"; }, {},
       "bob", {}},
      {"an empty owner", values().classObject(3, 1032), [] { standin::editModel().families.at(3).owner = ""; }, {},
       "(NIL)", {}},
      {"a system class has none", values().classObject(KYT_PROPERTY_INFO), [] {}, {}, "(NIL)", {}},
      {"NIL", vql_NilOid, [] {}, {}, "(NIL)", {}},
      {"the owner refused", values().classObject(3, 1032), [] {}, {{"vql_OtlScGetOwnerName", 1, 1224866}}, "(NIL)",
       {"S 1224866 reading the value is refused [" + std::string(O) + "]"}},
      {"the class information", values().classObject(3, 1032), [] {}, {{"vql_OtlClGetClassInfo", 1, 1183808}}, "(NIL)",
       {"S 1183808 no such class, or the class was deleted [" + std::string(O) + "]"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.scene();
    auto r = kyttest::call("VQL_MTD_TUPLE_C_GETOWNERNAME", {c.cls}, {.faults = c.faults});
    // The status is 0 even when reading the owner fails. Such a failure shows only as a NIL result
    // and a report of severity S, so the reports are what separates it from a class that has no
    // owner.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.result);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
    release(r.result);
  }
}

}  // namespace
