// SORT and MULTISORT of collections of instances, through their entry points: the fixture's
// Persons and their subclasses by a key at each class's own position, the receiver rules, the
// argument checks, the object table's answers and every failure after something was taken.
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/standin.h>

#include <string>

#include "checked.h"

namespace {

using kyttest::describedWithoutSites;
using standin::Value;

// Instances carry serials from 1025 upwards, so obj(1025, 1) is serial 1025 of class 1025. The
// tests speak of the small number n, and show() takes the 1024 off again.
ValueCell obj(uint16_t classNumber, int32_t n) { return Value::object(3, classNumber, n + 1024).cell; }

class CompositeSort : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
    // The base StandIn has to be set up before the fixture is loaded. The target is class 1025,
    // which SORT asks for: the row "no target class" makes that lookup fail.
    standin::setTarget(3, 1025);
  }
  // Ann 41, Bob (a Student, whose age lies at another position) 20, Dan NIL, Cy (a Manager) 50.
  ValueCell people(uint32_t kind = KYT_BAG) {
    // The collection is declared with element class 1025 although two members are of the
    // subclasses 1026 and 1027, so a sort has to find the key's position for each class. The
    // members go in as 1 2 4 5, an order that none of the expected sorts by age or name returns.
    return values().collection(static_cast<int>(kind), 1025, {obj(1025, 1), obj(1026, 2), obj(1025, 4), obj(1027, 5)}, 3);
  }
  // The serials less 1024 of a result's elements, "NIL", "EMPTY" or "untouched".
  std::string show(const ValueCell &c) {
    // The marker is tested first, because the class number of a cell nobody wrote to says nothing
    // about a result.
    if (kythost::isUntouched(c)) return "untouched";
    if (c.classNumber == KYT_NIL) return "NIL";
    if (c.classNumber == KYT_EMPTY) return "EMPTY";
    std::string out;
    for (const ValueCell &e : values().elementsOf(c)) out += (out.empty() ? "" : " ") + std::to_string(e.payload.i - 1024);
    return out;
  }
  ValueCell text(const char *s) { return values().string(s); }
  ValueCell number(int n) { return values().integer(n); }
};

struct SortCase {
  const char *name;
  std::vector<ValueCell> args;  // after the receiver
  // A fault names a function, which of its calls is to fail, and the status that call answers:
  // {"vql_OtlClGetSelector", 2, 1183745} lets the first selector lookup pass and fails the second.
  std::vector<kythost::InjectedFault> faults;
  int status;
  std::string result;
  std::vector<std::string> reports;
};

// Builds the line describedWithoutSites gives for one error, such as E 1204993 required argument
// is NIL [sortObject] {"order"}. Without an insert the braces are left out, so a report that
// carries an unexpected insert does not match.
std::string err(int code, const char *name, const char *text, const char *insert = nullptr) {
  std::string line = "E " + std::to_string(code) + " " + text + " [" + name + "]";
  if (insert) line += std::string(" {\"") + insert + "\"}";
  return line;
}

TEST_F(CompositeSort, SortByOneProperty) {
  // Reports come under two names: the checks of receiver and arguments use this one, while
  // building the keys and sorting report under sortObject. The expected name therefore shows how
  // far a failing call got.
  const char *S = "vql_RovINfCompositeSort";
  const char *O = "sortObject";
  const ValueCell nil = vql_NilOid;
  // Thirty-three characters are too many for a property name, and the report has to repeat the
  // name whole.
  const std::string longName(33, 'p');
  // A NIL key comes first in both directions: ascending gives Dan, 20, 41, 50 and descending gives
  // Dan, 50, 41, 20, so one is not the reverse of the other. The same status is treated by where
  // it arises: 1184078 from the scan or the sort becomes 1204990, but from the target class lookup
  // it is passed on unchanged. A scan that ends with 1184065 is no error and answers EMPTY.
  const std::vector<SortCase> cases = {
      {"by age, ascending", {text("age"), number(1)}, {}, 0, "4 2 1 5", {}},
      {"by age, descending", {text("age"), number(2)}, {}, 0, "4 5 1 2", {}},
      {"by name", {text("name"), number(1)}, {}, 0, "1 2 5 4", {}},
      {"a scan that ends with no elements", {text("age"), number(1)},
       {{"vql_OtlStCloseScanNoErrMsg", 1, 1184065}}, 0, "EMPTY", {}},
      {"a scan of a bad collection", {text("age"), number(1)}, {{"vql_OtlStCloseScanNoErrMsg", 1, 1184078}},
       1204990, "untouched", {err(1204990, S, "collection object invalid")}},
      {"no dataItem", {nil, number(1)}, {}, 1204993, "untouched", {err(1204993, S, "required argument is NIL", "dataItem")}},
      {"no order", {text("age"), nil}, {}, 1204993, "untouched", {err(1204993, S, "required argument is NIL", "order")}},
      {"a dataItem that is no String", {number(5), number(1)}, {}, 1204996, "untouched",
       {err(1204996, S, "second operand or value invalid", "dataItem")}},
      {"order 0", {text("age"), number(0)}, {}, 1205009, "untouched", {err(1205009, S, "sort order out of range")}},
      {"order 3", {text("age"), number(3)}, {}, 1205009, "untouched", {err(1205009, S, "sort order out of range")}},
      {"a name of bad characters", {text("a-b"), number(1)}, {}, 1205075, "untouched",
       {err(1205075, S, "bad characters in the property name", "a-b")}},
      {"a name too long", {text(longName.c_str()), number(1)}, {}, 1205076, "untouched",
       {err(1205076, S, "the property name is empty or too long", longName.c_str())}},
      {"a reserved word", {text("select"), number(1)}, {}, 1205019, "untouched",
       {err(1205019, S, "the property name is a reserved word", "select")}},
      {"the name is checked before the order", {text("a-b"), number(3)}, {}, 1205075, "untouched",
       {err(1205075, S, "bad characters in the property name", "a-b")}},
      {"no such property", {text("school"), number(1)}, {}, 1205042, "untouched",
       {err(1205042, O, "no such property", "school")}},
      {"a subclass without the property", {text("age"), number(1)}, {{"vql_OtlClGetSelector", 2, 1183815}},
       1205042, "untouched", {err(1205042, O, "no such property", "age")}},
      {"a method", {text("rename"), number(1)}, {}, 1205008, "untouched", {err(1205008, O, "the sort key cannot be sorted by")}},
      {"a collection-valued property", {text("tags"), number(1)}, {}, 1205008, "untouched",
       {err(1205008, O, "the sort key cannot be sorted by")}},
      {"elements outside the key's classes", {text("age"), number(1)}, {{"vql_OtlStOidSort", 1, 1184071}}, 1205008,
       "untouched", {err(1205008, O, "the sort key cannot be sorted by")}},
      {"the sort finds the collection bad", {text("age"), number(1)}, {{"vql_OtlStOidSort", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, O, "collection object invalid")}},
      {"no target class", {text("age"), number(1)}, {{"vql_OtlGetTargetClass", 1, 1184078}}, 1184078, "untouched",
       {err(1184078, S, "no collection behind the cell")}},
      {"the subclasses", {text("age"), number(1)}, {{"vql_OtlClGetSubClasses", 1, 1183808}}, 1183808, "untouched",
       {err(1183808, O, "no such class, or the class was deleted")}},
      {"the key description", {text("age"), number(1)}, {{"vql_OtlStGetSokeyinfo", 1, 1183753}}, 1183753, "untouched",
       {err(1183753, O, "no value information or key description can be made")}},
      {"a key of a subclass", {text("age"), number(1)}, {{"vql_OtlStPinSokeyinfo", 2, 1183753}}, 1183753, "untouched",
       {err(1183753, O, "no value information or key description can be made")}},
      {"the second selector", {text("age"), number(1)}, {{"vql_OtlClGetSelector", 2, 1183745}}, 1183745, "untouched",
       {err(1183745, O, "malformed name or value")}},
  };
  const ValueCell receiver = people();
  for (const SortCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The receiver is argument 0, so a row's own arguments start at 1 with the property name,
    // followed by the order.
    std::vector<ValueCell> args{receiver};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = kyttest::call("VQL_MTD_COMPOSITE_IB_SORT", args, {.faults = c.faults});
    EXPECT_EQ(r.status, c.status);
    // A failing row has to leave the result cell unwritten as well as return its status, which is
    // why those rows expect "untouched" and not NIL.
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_EQ(describedWithoutSites(r), c.reports);
  }
}

// The receiver is looked at before the arguments; a sorted result keeps the receiver's kind.
TEST_F(CompositeSort, EveryKindSortsAndNilOrEmptyAnswerThemselves) {
  struct KindCase { const char *sort, *multisort; uint32_t kind; };
  // The kinds share one expected order, so an entry point that passed the wrong kind would be seen
  // in the kind check and not in the element order.
  for (const KindCase &k : {KindCase{"VQL_MTD_COMPOSITE_IB_SORT", "VQL_MTD_COMPOSITE_IB_MULTISORT", KYT_BAG},
                            KindCase{"VQL_MTD_COMPOSITE_IS_SORT", "VQL_MTD_COMPOSITE_IS_MULTISORT", KYT_SET},
                            KindCase{"VQL_MTD_COMPOSITE_IA_SORT", "VQL_MTD_COMPOSITE_IA_MULTISORT", KYT_ARRAY},
                            KindCase{"VQL_MTD_COMPOSITE_IL_SORT", "VQL_MTD_COMPOSITE_IL_MULTISORT", KYT_LIST}}) {
    SCOPED_TRACE(k.sort);
    const ValueCell receiver = people(k.kind);
    auto r = kyttest::call(k.sort, {receiver, text("age"), number(2)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(r.result), "4 5 1 2");
    uint32_t kind = 0;
    int32_t count = 0;
    // show() prints the elements without their kind, so the kind is asked of the object table
    // separately.
    EXPECT_EQ(vql_OtlStGetCollectionType(standin::context(), &r.result, &kind, &count), 0);
    EXPECT_EQ(kind, k.kind);
    r = kyttest::call(k.multisort, {receiver, text("age"), number(1)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(r.result), "4 2 1 5");
    // Here the receiver goes in alone, without a property name or an order, and the call still
    // succeeds. EMPTY has to come back as EMPTY and NIL as NIL.
    for (const char *method : {k.sort, k.multisort}) {
      r = kyttest::call(method, {values().empty()});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(show(r.result), "EMPTY");
      r = kyttest::call(method, {vql_NilOid});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(show(r.result), "NIL");
    }
  }
}

TEST_F(CompositeSort, SortByUpToThirtyProperties) {
  // This spelling is compared with the name in the reports, so it has to stay letter for letter as
  // the library reports it.
  const char *M = "vql_RovINfCompoisteSort";
  const ValueCell nil = vql_NilOid;
  // Two Persons of one age: the name decides between them.
  const int abe = standin::Schema(standin::editModel()).instance(3, 1025).set("name", Value::string("Abe"))
                      .set("age", Value::integer(41)).cell().payload.i - 1024;
  // Abe takes Dan's place, so no member has a NIL age here, and Ann and Abe tie at 41.
  const ValueCell receiver = values().collection(KYT_BAG, 1025, {obj(1025, 1), obj(1026, 2), obj(1025, abe), obj(1027, 5)}, 3);
  // Abe's serial is known only once the model has made him, so the expected orders are put
  // together from these strings at run time.
  const std::string ann = "1", bob = "2", cy = "5", abes = std::to_string(abe);
  std::vector<ValueCell> thirty;
  // Even pairs are age ascending and odd pairs name descending, repeated fifteen times to fill
  // sixty arguments. The first two pairs already decide everything: Bob 20, then Ann before Abe
  // because the names run backwards, then Cy 50. The repeated keys must not change that.
  for (int k = 0; k < 30; ++k) thirty.insert(thirty.end(), {text(k % 2 ? "name" : "age"), number(1 + k % 2)});
  // Arguments are read in pairs of name and order. A pair without a name is skipped even if it has
  // an order, but a name without an order is refused, and the insert counts pairs from 1, as in
  // order3. Within a pair the order is checked before the name, the opposite of SORT. In the fault
  // rows the call number reaches the second key: the fifth selector lookup already reports "name".
  // Status 1183753 becomes 1204908 from the multi-key description or the sort, but is passed on
  // from the pinning calls.
  const std::vector<SortCase> cases = {
      {"age then name", {text("age"), number(2), text("name"), number(1)}, {}, 0, cy + " " + abes + " " + ann + " " + bob, {}},
      {"a pair without a name is skipped", {text("age"), number(1), nil, number(2), text("name"), number(2)}, {}, 0,
       bob + " " + ann + " " + abes + " " + cy, {}},
      {"thirty keys: argv[1] to argv[60]", thirty, {}, 0, bob + " " + ann + " " + abes + " " + cy, {}},
      {"no propName1", {nil, number(1)}, {}, 1204993, "untouched", {err(1204993, M, "required argument is NIL", "propName1")}},
      {"no order1", {text("age"), nil}, {}, 1204993, "untouched", {err(1204993, M, "required argument is NIL", "order1")}},
      {"a name without its order", {text("age"), number(1), text("name"), number(1), text("name"), nil}, {}, 1204993,
       "untouched", {err(1204993, M, "required argument is NIL", "order3")}},
      {"the order is checked before the name", {text("age"), number(1), text("a-b"), number(3)}, {}, 1205009,
       "untouched", {err(1205009, M, "sort order out of range")}},
      {"a reserved word", {text("age"), number(1), text("select"), number(1)}, {}, 1205019, "untouched",
       {err(1205019, M, "the property name is a reserved word", "select")}},
      {"a collection-valued property", {text("tags"), number(1)}, {}, 1205153, "untouched",
       {err(1205153, M, "the sort key is no single-valued instance property", "tags")}},
      {"a class property", {text("count"), number(1)}, {}, 1205153, "untouched",
       {err(1205153, M, "the sort key is no single-valued instance property", "count")}},
      {"no such property", {text("school"), number(1)}, {}, 1205042, "untouched",
       {err(1205042, M, "no such property", "school")}},
      {"no key description", {text("age"), number(1)}, {{"vql_OtlStGetMuSokeyinfo", 1, 1183753}}, 1204908, "untouched",
       {err(1204908, M, "value information of a tuple element not available")}},
      {"the sort cannot describe its keys", {text("age"), number(1)}, {{"vql_OtlStMultiOidSort", 1, 1183753}}, 1204908,
       "untouched", {err(1204908, M, "value information of a tuple element not available")}},
      {"the sort refuses the keys", {text("age"), number(1)}, {{"vql_OtlStMultiOidSort", 1, 1184061}}, 1205008,
       "untouched", {err(1205008, M, "the sort key cannot be sorted by")}},
      {"the sort finds the collection bad", {text("age"), number(1)}, {{"vql_OtlStMultiOidSort", 1, 1184078}}, 1204990,
       "untouched", {err(1204990, M, "collection object invalid")}},
      {"a subclass without the property", {text("age"), number(1), text("name"), number(1)},
       {{"vql_OtlClGetSelector", 5, 1183836}}, 1205042, "untouched", {err(1205042, M, "no such property", "name")}},
      {"a class key of the second key", {text("age"), number(1), text("name"), number(1)},
       {{"vql_OtlStPinSokeyinfo", 4, 1183753}}, 1183753, "untouched",
       {err(1183753, M, "no value information or key description can be made")}},
      {"the second key itself", {text("age"), number(1), text("name"), number(1)},
       {{"vql_OtlStPinMuSokeyinfo", 2, 1183753}}, 1183753, "untouched",
       {err(1183753, M, "no value information or key description can be made")}},
      {"the subclasses", {text("age"), number(1)}, {{"vql_OtlClGetSubClasses", 1, 1183808}}, 1183808, "untouched",
       {err(1183808, M, "no such class, or the class was deleted")}},
  };
  for (const SortCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are laid out as for SORT, with the receiver at 0, so pair k has its name at 2k
    // - 1 and its order at 2k; the thirtieth pair ends at argument 60.
    std::vector<ValueCell> args{receiver};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = kyttest::call("VQL_MTD_COMPOSITE_IB_MULTISORT", args, {.faults = c.faults});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    // The reports are compared as a whole list, so a second report for the same failure, or a
    // warning on a successful sort, fails the row too.
    EXPECT_EQ(describedWithoutSites(r), c.reports);
  }
}

}  // namespace
