// Tuples of the fixture hr on a stream and as text, collections of tuples, multi-valued fields
// held inline, the new collections of a tuple class and the conversion of generic tuples.
#include <kytmethod/tuples.h>
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/standin.h>

#include <optional>

#include "print_support.h"

namespace {

using kyttest::describedWithoutSites;

ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }

// Each test gets a fresh object of this fixture, so the schema is loaded again and the generic
// tuples of one test are gone before the next.
class Tuples : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  // The arguments follow the field order of class 1031: addr(5, 1234) prints as [no: 5, zip:
  // 1234].
  ValueCell addr(int no, int zip) { return values().tuple(3, 1031, {values().integer(no), values().integer(zip)}); }
  // Sample: a Integer, b String, 'select' Set of Integer, words List of String.
  ValueCell sample(ValueCell a, ValueCell b, ValueCell select, ValueCell words) {
    // The four cells are positional, so items[2] and items[3] of such a tuple are the 'select' and
    // words fields that the inline test looks at.
    return values().tuple(3, 1035, {a, b, select, words});
  }
  // Takes KYT_SET or a sibling constant as the kind; the elements are Integer cells, and the order
  // of ns is the order in which they are handed over.
  ValueCell ints(uint32_t kind, std::vector<int> ns) {
    std::vector<ValueCell> cells;
    for (int n : ns) cells.push_back(values().integer(n));
    return values().collection(static_cast<int>(kind), KYT_INTEGER, cells);
  }
  // A tuple as a scan hands it out: its multi-valued fields still held inline.
  ValueCell inlineSample() {
    // The tuple is put into a bag and read back, because it is the reading back that yields inline
    // fields; a tuple straight from sample() would hold its collections as given. The final 3 is
    // the family of the element class, needed here since 1035 is not a system class.
    const ValueCell bag = values().collection(
        KYT_BAG, 1035,
        {sample(values().integer(1), values().string("x"), ints(KYT_SET, {1, 2}),
                values().collection(KYT_LIST, KYT_STRING, {values().string("p"), values().string("q")}))},
        3);
    return values().elementsOf(bag).at(0);
  }
  // A tuple of the generic class Tuple with the fields of an Addr.
  ValueCell genericAddr(int no, int zip) {
    // A deque keeps its elements where they are when it grows at the end, so the pointers taken
    // below stay valid when later tuples are added. With a vector of vectors or of infos, a second
    // genericAddr could leave the first cell pointing at freed memory.
    auto &items = generic_.emplace_back();
    items = {ValueInfoItem{1, 4, KYT_VI_FIXED, values().integer(no)}, ValueInfoItem{2, 4, KYT_VI_FIXED, values().integer(zip)}};
    // The items must be filled in before data() is taken, since the assignment allocates the
    // array. The 2 is the number of items and has to match them.
    infos_.push_back(OidValueInfo{2, items.data()});
    ValueCell t{KYT_SYSTEM_FAMILY, KYT_TUPLE, 0, {}};
    // The cell only points at the info held by the fixture, so it must not outlive the test.
    t.payload.p = &infos_.back();
    return t;
  }

 private:
  // Owns the item arrays that the entries of infos_ point into; neither container may be cleared
  // or shrunk while a generic tuple is in use.
  std::deque<std::vector<ValueInfoItem>> generic_;
  std::deque<OidValueInfo> infos_;
};

// PRINT writes the text CONVERTTOSTRING makes, and a newline.
TEST_F(Tuples, OneTupleOnAStreamAndAsText) {
  // The text is written without the newline: PRINT is expected to add one, CONVERTTOSTRING is not.
  struct Case {
    const char *name;
    ValueCell tuple;
    std::string text;
    std::vector<std::string> reports;
  };
  // The last case shows three rules at once: the tab inside the string comes out as a backslash
  // and t, the reserved word select is put in single quotes as a field name, and an empty
  // collection in a field is the bare word EMPTY.
  const std::vector<Case> cases = {
      {"NIL", vql_NilOid, "NIL", {}},
      {"two Integers", addr(5, 1234), "[no: 5, zip: 1234]", {}},
      {"a NIL field", values().tuple(3, 1032, {vql_NilOid, values().integer(2)}), "[x: NIL, y: 2]", {}},
      {"a String, a reserved word, collections",
       sample(values().integer(1), values().string("x\ty"), ints(KYT_SET, {1, 2}), values().empty()),
       "[a: 1, b: \"x\\ty\", 'select': Set{ 1, 2 }, words: EMPTY]", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto printed = kyttest::call("VQL_MTD_TUPLE_I_PRINT", {c.tuple});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, c.text + "\n");
    auto converted = kyttest::call("VQL_MTD_TUPLE_I_CONVERTTOSTRING", {c.tuple});
    EXPECT_EQ(converted.status, 0);
    // For NIL the conversion gives a NIL cell and not the string "NIL", although PRINT writes that
    // word. There is then no text to compare and no block to free, so the case ends here.
    if (c.tuple.classNumber == KYT_NIL) {
      EXPECT_EQ(converted.result.classNumber, KYT_NIL);
      continue;
    }
    EXPECT_EQ(printtest::text(converted.result), c.text);
    // The converted string lies in a block of the result pool that belongs to the caller; leaving
    // it would show up as a held block.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, converted.result.payload.p);
  }
}

// A multi-valued field held inline becomes a collection of the tuple's information once, the
// inline block going back to the result pool; the text is the same every time.
TEST_F(Tuples, AnInlineFieldBecomesACollectionOnce) {
  const ValueCell t = inlineSample();
  // Points into the tuple itself and not at a copy, so the flags read after the call show what the
  // call changed.
  auto *info = static_cast<OidValueInfo *>(t.payload.p);
  // Both flags are a precondition: if the tuple came back with collections already in place, the
  // checks below would pass without any conversion.
  ASSERT_TRUE(info->items[2].flags & KYT_VI_INLINE_MULTI);
  ASSERT_TRUE(info->items[3].flags & KYT_VI_INLINE_MULTI);
  const std::string text = "[a: 1, b: \"x\", 'select': Set{ 1, 2 }, words: List{ \"p\", \"q\" }]";
  // The conversion stays in the tuple, so a rerun of the call would not start from the same
  // tuple: no allocation sweep.
  kythost::CallOptions once;
  once.sweepAllocations = false;
  // Read after the tuple exists, so its two inline blocks are part of the count.
  const int blocks = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  auto printed = kyttest::call("VQL_MTD_TUPLE_I_PRINT", {t}, once);
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.output, text + "\n");
  // Two fewer blocks: one each for 'select' and words. The printed text itself must leave nothing
  // behind in this pool.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), blocks - 2);
  // The indexes count from zero, so these are the third and fourth fields; a and b hold single
  // values and have nothing to convert.
  for (int i : {2, 3}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(info->items[i].flags & KYT_VI_INLINE_MULTI);
    // A cleared flag alone would not prove the conversion; the value must now also name a
    // collection whose element class can be looked up.
    EXPECT_TRUE(values().elementClassOf(info->items[i].value).has_value());
  }
  // With the flags cleared, this run reads the collections made by the first one and must give the
  // same text.
  auto again = kyttest::call("VQL_MTD_TUPLE_I_PRINT", {t}, once);
  EXPECT_EQ(again.output, text + "\n");
  // Default options are enough here: the fields are converted already, so a rerun starts from the
  // same tuple.
  auto converted = kyttest::call("VQL_MTD_TUPLE_I_CONVERTTOSTRING", {t});
  EXPECT_EQ(printtest::text(converted.result), text);
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, converted.result.payload.p);

  // As text the first time.
  const ValueCell u = inlineSample();
  // A fresh tuple is needed to reach the conversion through this method, and with it the options
  // without the sweep.
  converted = kyttest::call("VQL_MTD_TUPLE_I_CONVERTTOSTRING", {u}, once);
  EXPECT_EQ(printtest::text(converted.result), text);
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, converted.result.payload.p);
  EXPECT_FALSE(static_cast<OidValueInfo *>(u.payload.p)->items[2].flags & KYT_VI_INLINE_MULTI);
}

TEST_F(Tuples, CollectionsOfTuples) {
  standin::setDebugOption("boo/tplmisc/isempty", true);
  // Two elements are the least that show the comma rule: each tuple stands on its own line,
  // indented by two spaces, with a comma after every one but the last.
  const ValueCell two = values().collection(KYT_BAG, 1031, {addr(5, 1234), addr(6, 99)}, 3);
  const ValueCell samples = values().collection(
      KYT_LIST, 1035,
      {sample(values().integer(1), vql_NilOid, ints(KYT_SET, {3}), values().empty()),
       sample(values().integer(2), values().string("y"), values().empty(), vql_NilOid)},
      3);
  struct Case {
    const char *method;
    ValueCell collection;
    std::string text;
  };
  // NIL and EMPTY are written without braces. An empty collection as the receiver also names its
  // element class, EMPTY[VoidOid], while an empty one inside a tuple's field is just EMPTY.
  const Case cases[] = {
      {"VQL_MTD_TUPLE_IB_PRINT", two, "Bag{\n  [no: 5, zip: 1234],\n  [no: 6, zip: 99]\n}"},
      {"VQL_MTD_TUPLE_IL_PRINT", samples,
       "List{\n  [a: 1, b: NIL, 'select': Set{ 3 }, words: EMPTY],\n  [a: 2, b: \"y\", 'select': EMPTY, words: NIL]\n}"},
      {"VQL_MTD_TUPLE_IS_PRINT", vql_NilOid, "NIL"},
      {"VQL_MTD_TUPLE_IA_PRINT", values().empty(), "EMPTY[VoidOid]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    auto printed = kyttest::call(c.method, {c.collection});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, c.text + "\n");
    EXPECT_TRUE(printed.reports.empty());
  }
  // A scan's tuples come with their multi-valued fields inline: each is converted, written and
  // deleted.
  const int collections = standin::collectionCount();
  auto printed = kyttest::call("VQL_MTD_TUPLE_IL_PRINT", {samples});
  EXPECT_EQ(standin::collectionCount(), collections);
  EXPECT_EQ(printed.status, 0);
}

TEST_F(Tuples, PrintToAFile) {
  printtest::TempFile out("w");
  // Opened for reading only, to make the write itself fail while the file argument is otherwise
  // valid.
  printtest::TempFile readOnly("r");
  const ValueCell t = addr(5, 1234);
  const ValueCell bag = values().collection(KYT_BAG, 1031, {t}, 3);
  auto r = kyttest::call("VQL_MTD_TUPLE_I_PRINTTOFILE", {t, *out.cell()});
  EXPECT_EQ(r.status, 0);
  r = kyttest::call("VQL_MTD_TUPLE_IB_PRINTTOFILE", {bag, *out.cell()});
  EXPECT_EQ(r.status, 0);
  // The second call continues after the first in the same file, and each text ends with its own
  // newline.
  EXPECT_EQ(out.contents(), "[no: 5, zip: 1234]\nBag{\n  [no: 5, zip: 1234]\n}\n");
  for (const char *method : {"VQL_MTD_TUPLE_I_PRINTTOFILE", "VQL_MTD_TUPLE_IB_PRINTTOFILE"}) {
    SCOPED_TRACE(method);
    // The method name decides the receiver: "_I_" occurs in the single-tuple name but not in
    // "_IB_", which needs the bag.
    const ValueCell receiver = std::string(method).find("_I_") != std::string::npos ? t : bag;
    // The report names the internal routine and not the method called, and the two methods end in
    // different routines.
    const char *name = receiver.classNumber == 1031 ? "vql_RovINfPrintTuple" : "vql_RovINfTupleSetPrint";
    r = kyttest::call(method, {receiver, vql_NilOid});
    // A NIL file argument is an error with exactly one report; it does not fall back to the
    // standard stream.
    EXPECT_EQ(describedWithoutSites(r),
              std::vector<std::string>{"E 1204993 required argument is NIL [" + std::string(name) + "] {\"file\"}"});
    r = kyttest::call(method, {receiver, *readOnly.cell()});
    // Besides the status, the output must stay empty: text that the file refuses may not appear on
    // the stream instead.
    EXPECT_EQ(r.status, 1204507);
    EXPECT_EQ(r.output, "");
  }
}

// Failures end the text where they come, once reported, with a newline; nothing stays held.
TEST_F(Tuples, FailuresEndTheTextOnALineOfItsOwn) {
  const ValueCell bag = values().collection(KYT_BAG, 1031, {addr(5, 1234), addr(6, 99)}, 3);
  // The fault names an engine function, which of its calls fails, and the status it then returns.
  // The expected status is kept apart because the methods translate some codes: 1184078 from the
  // schema lookup becomes 1204990 for a bag, 1183753 from the scan information becomes 1204908.
  struct Case {
    const char *name;
    const char *method;
    ValueCell receiver;
    kythost::InjectedFault fault;
    int status;
    std::string output;
  };
  // The outputs show how far the text got. When the second fetch fails, the first tuple is there
  // without a comma, so the comma waits for the next tuple to arrive. When the inline field fails,
  // its name and colon are already written, and the newline follows directly after them.
  const Case cases[] = {
      {"no schema of the tuple's class", "VQL_MTD_TUPLE_I_PRINT", addr(5, 1234), {"vql_OtlStGetSchema", 1, 1183818},
       1183818, "\n"},
      {"no field names", "VQL_MTD_TUPLE_I_PRINT", addr(5, 1234), {"vql_OtlStGetPropNames", 1, 1183818}, 1183818, "\n"},
      {"no schema of a bad collection", "VQL_MTD_TUPLE_IB_PRINT", bag, {"vql_OtlStGetSchema", 1, 1184078}, 1204990, "\n"},
      {"no scan information", "VQL_MTD_TUPLE_IB_PRINT", bag, {"vql_OtlStGetScanOidvalinfo", 1, 1183753}, 1204908,
       "Bag{\n"},
      {"a failing fetch", "VQL_MTD_TUPLE_IB_PRINT", bag, {"vql_OtlStGet", 2, 1183745}, 1183745,
       "Bag{\n  [no: 5, zip: 1234]\n"},
      {"an inline field that cannot be converted", "VQL_MTD_TUPLE_IB_PRINT",
       values().collection(KYT_BAG, 1035, {sample(values().integer(1), vql_NilOid, ints(KYT_SET, {3}), vql_NilOid)}, 3),
       {"vql_OtlInner2Set", 1, 1183753}, 1183753, "Bag{\n  [a: 1, b: NIL, 'select': \n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto r = kyttest::call(c.method, {c.receiver}, {.faults = {c.fault}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
    // Exactly one report, so a failure passed up through several routines may not be reported
    // again on the way.
    EXPECT_EQ(r.reports.size(), 1u);
  }
}

// ---- new collections of a tuple class and the conversion of generic tuples ---------------------------

TEST_F(Tuples, ANewCollectionTakesItsClassFromTheValueOrTheTarget) {
  auto *gen = KYT_EXPORTED(vql_RovINfGenVoidTupleSet);
  // The scene sets up the target inside the scope, just before the call. An empty elementClass
  // means that the call fails and the result cell must be left alone.
  struct Case {
    const char *name;
    ValueCell value;
    std::function<void()> scene;
    int status;
    std::optional<ValueCell> elementClass;
    std::vector<std::string> reports;
  };
  // A tuple decides the class by itself. For NIL the class comes from the target, either from its
  // columns or from its user tuple class; with neither, the call fails with 1184078. The failed
  // class generation returns 1 to the routine, which answers with its own code 1183825.
  const std::vector<Case> cases = {
      {"a tuple", addr(5, 1234), [] {}, 0, cls(3, 1031), {}},
      {"NIL: the target's columns", vql_NilOid,
       [] { standin::setTargetColumns({{"n", "systemCF", "Integer", KYT_VI_FIXED, 0, 4, 0}}); }, 0, cls(1, 900), {}},
      {"NIL: columns no tuple class can be made of", vql_NilOid,
       [] {
         standin::setTargetColumns({{"n", "systemCF", "Integer", KYT_VI_FIXED, 0, 4, 0}});
         standin::failCall("vql_RovvGenTupleClass", 1, 1);
       },
       1183825, std::nullopt,
       {"E 1183825 no tuple class for the target's columns [vql_RovINfGenVoidTupleSet]"}},
      {"NIL: the target's user tuple class", vql_NilOid, [] { standin::setTargetUserTuple(cls(3, 1032)); }, 0,
       cls(3, 1032), {}},
      {"NIL: no tuple class at all", vql_NilOid, [] {}, 1184078, std::nullopt,
       {"E 1184078 no collection behind the cell [vql_RovINfGenVoidTupleSet]"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Target settings outlast a case. Without this reset the columns of the earlier cases would
    // still be there when the last case expects no tuple class at all.
    standin::setTargetColumns({});
    standin::setTargetUserTuple(ValueCell{});
    // A recognisable filler, so that a failing call that writes to the result is noticed.
    ValueCell result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      c.scene();
      return gen(ctx, &c.value, KYT_SET, 0, &result);
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
    if (!c.elementClass) {
      EXPECT_TRUE(kythost::isUntouched(result));
      continue;
    }
    const auto element = values().elementClassOf(result);
    // Must stop the test when there is no class, since the optional is dereferenced next.
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->family, c.elementClass->family);
    // The element class is itself a cell: the family is in its own field and the class number in
    // the payload.
    EXPECT_EQ(element->payload.i, c.elementClass->payload.i);
  }
}

TEST_F(Tuples, UnionConvertsGenericTuplesIntoTheReceiversClass) {
  const ValueCell mine = values().collection(KYT_SET, 1031, {addr(5, 1234)}, 3);
  // Built without a family, so the elements are of the generic class Tuple in contrast to mine;
  // this difference is what makes the union convert its argument.
  const ValueCell generic = values().collection(KYT_SET, KYT_TUPLE, {genericAddr(6, 99), genericAddr(7, 98)});
  const int collections = standin::collectionCount();
  auto r = kyttest::call("VQL_MTD_TUPLE_IS_UNION", {mine, generic});
  ASSERT_EQ(r.status, 0);
  const auto element = values().elementClassOf(r.result);
  ASSERT_TRUE(element.has_value());
  // The union takes the receiver's class 1031 of family 3, not the generic class of the argument.
  EXPECT_EQ(element->family, 3);
  EXPECT_EQ(element->payload.i, 1031);
  auto printed = kyttest::call("VQL_MTD_TUPLE_IS_PRINT", {r.result});
  EXPECT_EQ(printed.output, "Set{\n  [no: 5, zip: 1234],\n  [no: 6, zip: 99],\n  [no: 7, zip: 98]\n}\n");
  // The converted argument went with the call.
  EXPECT_EQ(standin::collectionCount(), collections + 1);
}

// Fails each engine call of the conversion in turn and checks the code that comes out, the report,
// and that a half-filled collection is deleted.
TEST_F(Tuples, EveryMappingOfTheConversion) {
  auto *convert = KYT_EXPORTED(vql_RovINfNilTupleSetConvert);
  const ValueCell mine = values().collection(KYT_SET, 1031, {addr(5, 1234)}, 3);
  ValueCell generic = values().collection(KYT_SET, KYT_TUPLE, {genericAddr(6, 99), genericAddr(7, 98)});
  const char *C = "vql_RovINfNilTupleSetConvert";
  // Builds the expected report from code and text; the routine's name is the same in every one.
  auto err = [&](int code, const char *text) { return "E " + std::to_string(code) + " " + text + " [" + C + "]"; };
  struct Case {
    kythost::InjectedFault fault;
    int status;
    int elements;  // of a result; -1: none
    std::vector<std::string> reports;
  };
  // The same engine code can map differently by the call it comes from: 1184078 is passed on from
  // the class lookup but becomes 1204990 when a scan is opened or closed beforehand. 1184065 from
  // either of those two is no error and gives an empty collection. Faults on a second fetch or add
  // come when one element is already in, which tests the clean-up of a partly filled result.
  const Case cases[] = {
      {{"none", 1, 0}, 0, 2, {}},
      {{"vql_OtlStGetClass", 1, 1184078}, 1184078, -1, {err(1184078, "no collection behind the cell")}},
      {{"vql_OtlStGetCollectionType", 1, 1184078}, 1184078, -1, {err(1184078, "no collection behind the cell")}},
      {{"vql_OtlStGenSetFromClass", 1, 1183808}, 1183808, -1, {err(1183808, "no such class, or the class was deleted")}},
      {{"vql_OtlStCloseScanNoErrMsg", 1, 1184078}, 1204990, -1, {err(1204990, "collection object invalid")}},
      {{"vql_OtlStCloseScanNoErrMsg", 1, 1184065}, 0, 0, {}},
      {{"vql_OtlStOpenScan", 1, 1184078}, 1204990, -1, {err(1204990, "collection object invalid")}},
      {{"vql_OtlStOpenScan", 1, 1184086}, 1205010, -1, {err(1205010, "a scan is open already")}},
      {{"vql_OtlStOpenScan", 1, 1184065}, 0, 0, {}},
      {{"vql_OtlStGet", 2, 1184057}, 1205006, -1, {err(1205006, "element not added: already there")}},
      {{"vql_OtlStGet", 2, 1183745}, 1183745, -1, {err(1183745, "malformed name or value")}},
      {{"vql_OtlStAddVal", 2, 1184057}, 1205006, -1, {err(1205006, "element not added: already there")}},
      {{"vql_OtlStAddVal", 1, 1184115}, 1204662, -1, {err(1204662, "element not added to the converted collection")}},
      {{"vql_OtlStAddVal", 1, -1}, 1204675, -1, {err(1204675, "the object table refused the change")}},
      {{"vql_OtlStCloseScan", 1, 1183745}, 1183745, -1, {err(1183745, "malformed name or value")}},
  };
  // The generic collection is shared by all cases, so each turn has to leave it as it found it.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.fault.function) + " " + std::to_string(c.fault.status));
    const int collections = standin::collectionCount();
    ValueCell result = kythost::untouched();
    // When the closing call is made to fail, the scan really does stay open, and the surrounding
    // checks must expect that. The comparison is exact, so the NoErrMsg variant does not count.
    const kythost::Departures departures{.leavesOpen = std::string(c.fault.function) == "vql_OtlStCloseScan"};
    auto r = kyttest::departingScope([&](MethodContext *ctx) {
      standin::failCall(c.fault.function, c.fault.nth, c.fault.status);
      return convert(ctx, &mine, &generic, &result);
    }, departures);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
    if (c.elements < 0) {
      EXPECT_TRUE(kythost::isUntouched(result));
      // After a failure the count is back at the baseline, so the new collection was deleted and
      // not merely withheld from the caller.
      EXPECT_EQ(standin::collectionCount(), collections);
    } else {
      EXPECT_EQ(values().elementsOf(result).size(), static_cast<size_t>(c.elements));
      // A successful conversion hands its collection to the caller, who deletes it.
      vql_OtlStDelSet(standin::context(), &result);
    }
    // Ends a scan that a failed close left on the shared collection; the status is ignored because
    // usually none is open.
    vql_OtlStCloseScanNoErrMsg(standin::context(), &generic);
  }
}

}  // namespace
