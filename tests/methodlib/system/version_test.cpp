// Version: its text printed and as a String, alone and in collections; DELETE and RECALL with the
// version manager's answers mapped, inside and outside a long transaction; the stored values as a
// tuple; the getters; the Set of ids.
#include <kytmethod/system.h>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using standin::Value;
using systest::call;
using systest::faulted;
using systest::Outcome;
using systest::outcomeOf;

// Gives each test the object Ann and one Version of her, v3, with its fields filled except for
// children. Tests that need a second Version add it with versionOf.
class Versions : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a model
    // without Ann.
    ASSERT_TRUE(standin::loadFixture("hr"));
    ann = Value::object(3, 1025, 1025).cell;
    standin::VersionSpec spec;
    spec.id = 3;
    spec.name = "v3";
    // The quotation mark inside the comment is there to show the escaping: c"x must be printed as
    // "c\"x".
    spec.comment = "c\"x";
    spec.created = Value::of(values().timestamp(2024, 2, 29, 13, 45, 0, 0));
    // Parents are plain ids. Neither Version exists at this point, and 2 isn't made in these tests
    // at all, yet both are printed and counted.
    spec.parents = {1, 2};
    v3 = standin::makeVersion(standin::editModel(), ann, spec);
  }
  // Makes a Version of Ann with nothing but an id, so its name prints as NIL.
  ValueCell versionOf(int32_t id) { return standin::makeVersion(standin::editModel(), ann, {id, {}, {}, {}, {}}); }
  ValueCell ann{}, v3{};
};

// The expected text of PRINT, final newline included. The doubled escapes in the comment line
// stand for one printed backslash and a quotation mark.
constexpr const char *kV3 =
    "version id    : 3\n"
    "version name  : v3\n"
    "target object : hr::Person::1\n"
    "comment       : \"c\\\"x\"\n"
    "created at    : 2024/02/29 13:45:00\n"
    "parents       : { 1, 2 }\n"
    "children      : EMPTY\n";

TEST_F(Versions, TheTextPrintedAndAsAString) {
  EXPECT_EQ(call("VQL_MTD_VERSION_I_PRINT", {v3}).output, kV3);
  const std::string text(kV3);
  // The String is the printed text without its last newline.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_CONVERTTOSTRING", {v3})), (Outcome{0, text.substr(0, text.size() - 1), {}}));
  EXPECT_EQ(call("VQL_MTD_VERSION_I_PRINT", {values().nil()}).output, "NIL\n");
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_CONVERTTOSTRING", {values().nil()})), (Outcome{0, "NIL", {}}));
  const ValueCell set = values().collection(KYT_SET, KYT_VERSION, {v3, versionOf(1)});
  // Inside a collection a Version shows only its id, name and target, indented by four spaces,
  // with a comma on a line of its own between elements. The order is that in which the Set was
  // built.
  const std::string listing =
      "Set{\n    version id    : 3\n    version name  : v3\n    target object : hr::Person::1\n,\n"
      "    version id    : 1\n    version name  : NIL\n    target object : hr::Person::1\n }";
  EXPECT_EQ(call("VQL_MTD_VERSION_IS_PRINT", {set}).output, listing + "\n");
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_IS_CONVERTTOSTRING", {set})), (Outcome{0, listing, {}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_IS_COUNT", {set})), (Outcome{0, "2", {}}));

  // A Bag, because the same Version is repeated. In the layout above each element takes 79
  // characters and its separator 2, so 1000 of them come to about 81,000, well past the limit of
  // 65,535.
  const ValueCell many = values().collection(KYT_BAG, KYT_VERSION, std::vector<ValueCell>(1000, v3));
  auto r = call("VQL_MTD_VERSION_IB_CONVERTTOSTRING", {many}, {.sweepAllocations = false});
  EXPECT_EQ(r.status, 0) << "a cut text is a whole answer";
  EXPECT_EQ(systest::reported(r),
            std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea] @47"});
}

TEST_F(Versions, DeleteAndRecallMapTheManagersAnswers) {
  const std::string del = " [VQL_MTD_VERSION_C_DELETE] @50", rec = " [VQL_MTD_VERSION_I_RECALL] @50";
  standin::editModel().currentLongTransaction.clear();  // outside a long transaction first
  struct Case {
    const char *method, *function;
    int status;
    std::string report;
  };
  // Known answers of the version manager become codes of their own, some with the operation as an
  // insert. An unknown one, 1184300, passes through under its own number. The last row fails the
  // long transaction check instead, which RECALL makes even when no long transaction is current.
  const Case cases[] = {
      {"VQL_MTD_VERSION_C_DELETE", "vql_OtlVMDelete", 1183808, "E 1204676 the versioned class is unknown or deleted" + del},
      {"VQL_MTD_VERSION_C_DELETE", "vql_OtlVMDelete", 1183818, "E 1204677 versioning is off" + del},
      {"VQL_MTD_VERSION_C_DELETE", "vql_OtlVMDelete", 1183932, "E 1204691 the Version cannot be deleted" + del},
      {"VQL_MTD_VERSION_C_DELETE", "vql_OtlVMDelete", 1183936, "E 1204679 versioning is suspended" + del + " {\"delete\"}"},
      {"VQL_MTD_VERSION_C_DELETE", "vql_OtlVMDelete", 1184300, "E 1184300 (no text)" + del},
      {"VQL_MTD_VERSION_I_RECALL", "vql_OtlVMRecall", 1183808, "E 1204676 the versioned class is unknown or deleted" + rec},
      {"VQL_MTD_VERSION_I_RECALL", "vql_OtlVMRecall", 1183818, "E 1204677 versioning is off" + rec},
      {"VQL_MTD_VERSION_I_RECALL", "vql_OtlVMRecall", 1183896,
       "E 1204704 a Version cannot be recalled while a query runs" + rec + " {\"recall\"}"},
      {"VQL_MTD_VERSION_I_RECALL", "vql_OtlVMRecall", 1183936, "E 1204679 versioning is suspended" + rec + " {\"recall\"}"},
      {"VQL_MTD_VERSION_I_RECALL", "vql_OtlLTCheck", 1184300, "E 1184300 (no text)" + rec},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    // DELETE gets the boolean too, so one call serves both methods; further down it works without
    // it. The injected failures must leave v3 in place, because the real recall and delete below
    // still need it.
    auto r = faulted(c.method, {v3, values().boolean(false)}, c.function, c.status);
    EXPECT_EQ(systest::reported(r), std::vector<std::string>{c.report});
  }
  // Inside a long transaction the long transaction's recall answers, and overwrite counts.
  standin::editModel().currentLongTransaction = "lt1";
  // Three different answers lead to the same report. Overwrite is true because such a recall
  // succeeds when nothing is injected, as seen below, so the error can only come from the injected
  // status.
  for (int status : {1183772, 1183773, 1183963}) {
    SCOPED_TRACE(status);
    auto r = faulted("VQL_MTD_VERSION_I_RECALL", {v3, values().boolean(true)}, "vql_OtlLTRecall", status);
    EXPECT_EQ(systest::reported(r), std::vector<std::string>{"E 1204683 the object is locked" + rec + " {\"recall\"}"});
  }
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_RECALL", {v3, values().boolean(false)})).status, 1204683)
      << "the current long transaction does not hold Ann";
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_RECALL", {v3, values().boolean(true)})), (Outcome{0, "untouched", {}}));
  // Back outside, otherwise the recall below with overwrite false would be refused again.
  standin::editModel().currentLongTransaction.clear();

  // Outside one, the object gets its stored values back, whatever overwrite says.
  standin::InstanceBuilder(standin::editModel(), 1025).set("name", Value::string("Zed"));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_RECALL", {v3, values().boolean(false)})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(standin::model().instance(1025)->values[1], Value::string("Ann"));
  // NIL is refused even here, where true and false make no difference.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_RECALL", {v3, values().nil()})).status, 1204993);
  // From here on v3 names a Version that is gone, so anything that needs it has to come earlier.
  // The second delete gets the report of the 1183808 rows without an injected answer.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_C_DELETE", {v3})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_C_DELETE", {v3})).reports,
            std::vector<std::string>{"E 1204676 the versioned class is unknown or deleted" + del})
      << "a Version no longer kept";
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_C_DELETE", {values().nil()})), (Outcome{0, "NIL", {}}));
}

TEST_F(Versions, GetPropValuesGivesTheStoredValuesAsATuple) {
  const char *m = "VQL_MTD_VERSION_I_GETPROPVALUES";
  // Writes a tuple as position:value pairs, such as "1:Ann 2:41". A failed or NIL result has no
  // OidValueInfo to read, so its payload is left alone and the cell goes to textOf.
  auto shown = [&](const kythost::CallResult &r) {
    if (r.status || r.result.classNumber == KYT_NIL) return systest::textOf(r.result);
    std::string out;
    const auto *info = static_cast<const OidValueInfo *>(r.result.payload.p);
    for (int32_t i = 0; i < info->count; ++i)
      out += (i ? " " : "") + std::to_string(info->items[i].position) + ":" + systest::textOf(info->items[i].value);
    return out;
  };
  auto names = [&](std::vector<const char *> list) {
    std::vector<ValueCell> cells;
    for (const char *n : list) cells.push_back(values().string(n));
    return values().collection(KYT_SET, KYT_STRING, cells);
  };
  // NIL asks for all properties, while an EMPTY collection, tested below, asks for none and gives
  // NIL.
  EXPECT_EQ(shown(call(m, {v3, values().nil()})), "1:Ann 2:41 3:NIL 4:NIL 5:NIL");
  // Positions number the tuple's own columns, not those of the class: age is 2 in the full tuple
  // but 1 here.
  EXPECT_EQ(shown(call(m, {v3, names({"age", "name"})})), "1:41 2:Ann");
  EXPECT_EQ(shown(call(m, {v3, values().empty()})), "NIL");
  // One unknown name refuses the whole request, although age is valid, and no partial tuple is
  // written.
  EXPECT_EQ(outcomeOf(call(m, {v3, names({"age", "nope"})})),
            (Outcome{1205042, "untouched", {"E 1205042 no such property [VQL_MTD_VERSION_I_GETPROPVALUES] @50 {\"nope\"}"}}));
  auto r = faulted(m, {v3, values().nil()}, "vql_RovvGenTupleClass", 1);
  EXPECT_EQ(outcomeOf(r), (Outcome{1183825, "untouched", {}})) << "no tuple class: passed on unreported";

  // A class property first, then an instance property stored at position 3, and the other way
  // round: each item takes the column it fills.
  standin::StoredProperty count{"count", KYT_SEL_CLASS_DATA, 0, standin::types::integer(), Value::integer(5)};
  // The stored position 3 must not turn up in the result. With count first, age is item 2, and
  // with age first it is item 1; code that used the stored position would give 3:41.
  standin::StoredProperty age{"age", KYT_SEL_INSTANCE_DATA, 3, standin::types::integer(), Value::integer(41)};
  for (const auto &[stored, expected] : {std::pair{std::vector{count, age}, "1:5 2:41"},
                                         std::pair{std::vector{age, count}, "1:41 2:5"}}) {
    SCOPED_TRACE(expected);
    // The Version's cell carries the key of its entry in the model, so the stored values can be
    // exchanged under the same v3.
    standin::editModel().versions[v3.payload.i].values = stored;
    EXPECT_EQ(shown(call(m, {v3, values().nil()})), expected);
  }
  EXPECT_EQ(outcomeOf(call(m, {values().nil(), values().nil()})), (Outcome{0, "NIL", {}}));
}

TEST_F(Versions, TheGettersAndTheSetOfIds) {
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_GETID", {v3})), (Outcome{0, "3", {}}));
  auto r = call("VQL_MTD_VERSION_I_GETPARENTS", {v3});
  EXPECT_EQ(systest::elementsOf(r.result).size(), 2u);
  // Version 1 was made without children. Its one child is v3, which names 1 among its parents.
  r = call("VQL_MTD_VERSION_I_GETCHILDREN", {versionOf(1)});
  EXPECT_EQ(systest::elementsOf(r.result).size(), 1u);
  EXPECT_EQ(outcomeOf(call("VQL_MTD_VERSION_I_GETTIMESTAMP", {v3})).result, "timestamp 2024-02-29 13:45:00.000000");
  r = faulted("VQL_MTD_VERSION_I_GETTIMESTAMP", {v3}, "vql_OtlIsRefInsProp", 1184300);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(kythost::isUntouched(r.result)) << "written on success only";

  auto toSet = KYT_EXPORTED(vql_RovINfSetVerToSetInt);
  // Version 3 lies in the Bag twice. Its id can enter the Set only once, and the conversion fails
  // on the second instead of dropping it silently.
  const ValueCell twice = values().collection(KYT_BAG, KYT_VERSION, {v3, versionOf(1), v3});
  // Packs a conversion into one line: the status, the ids in order, then each report after a bar.
  // Versions 3 and 1 give "0 3 1"; a failure shows no ids.
  auto ids = [&](const ValueCell &collection, kythost::CallOptions options = {}) {
    ValueCell out = vql_NilOid;
    std::vector<ValueCell> found;
    auto res = kyttest::scope([&](MethodContext *ctx) {
      const int st = toSet(ctx, &collection, &out, nullptr);
      if (st == 0) {
        // The elements must be copied out before the Set is deleted. On success the caller has to
        // delete it, and found still holds the ids for the text below.
        found = values().elementsOf(out);
        vql_OtlStDelSet(ctx, &out);
      }
      return st;
    }, options);
    std::string text = std::to_string(res.status);
    for (const ValueCell &e : found) text += " " + std::to_string(e.payload.i);
    for (const std::string &rep : systest::reported(res)) text += " | " + rep;
    return text;
  };
  EXPECT_EQ(ids(values().collection(KYT_BAG, KYT_VERSION, {v3, versionOf(1)})), "0 3 1");
  EXPECT_EQ(ids(values().nil()), "0");
  EXPECT_EQ(ids(twice), "1205006 | E 1205006 element not added: already there [vql_RovINfSetVerToSetInt] @50");
  // With a single Version there is no real duplicate, so the injected answer alone decides.
  // 1184115 becomes the general failure, while 1184057 below gets the same report as a true
  // duplicate.
  EXPECT_EQ(ids(values().collection(KYT_BAG, KYT_VERSION, {v3}), {.faults = {{"vql_OtlStAddVal", 1, 1184115}}}),
            "1204652 | E 1204652 element not added [vql_RovINfSetVerToSetInt] @50");
  EXPECT_EQ(ids(values().collection(KYT_BAG, KYT_VERSION, {v3}), {.faults = {{"vql_OtlStAddVal", 1, 1184057}}}),
            "1205006 | E 1205006 element not added: already there [vql_RovINfSetVerToSetInt] @50");
}

}  // namespace
