// The stand-in's sorts of tuples by their fields, the trigger lists of the fixture's classes, the
// labels of procedures, the owners of classes and the values of class data items.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <deque>
#include <string>

#include "checked.h"

namespace {

using standin::Value;

// Checks calls that answer from the class model of the "hr" fixture, which is loaded anew for each
// test. Class identifiers are built from a family and a number, and the answers come back as
// cells, as lists or as blocks of the result area pool that the caller frees. The helpers turn
// tuples and trigger lists into short strings so that order and content are compared in one step.
// The trigger helper also frees the list it reads, so whatever a test needs from a node has to be
// taken out first.
class Metadata : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // A fatal failure here keeps the test body from running, so no test works on a model that did
    // not load.
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  int blocks() { return standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL); }
  ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }
  // A class identifier that lives as long as the test.
  const ValueCell *id(uint16_t family, int32_t number) { return &ids_.emplace_back(cls(family, number)); }
  // "x.y" of each Point of a result, "NIL" for a NIL element.
  std::string points(const ValueCell &c) {
    std::string out;
    for (const Value &t : Value::of(c).items) {
      // A NIL element has no fields to read, so it is told apart before the items are touched.
      if (t.kind != Value::Kind::Tuple) {
        out += out.empty() ? "NIL" : " NIL";
        continue;
      }
      auto f = [](const Value &v) { return v.isNil() ? std::string("NIL") : std::to_string(v.cell.payload.i); };
      out += (out.empty() ? "" : " ") + f(t.items[0]) + "." + f(t.items[1]);
    }
    return out;
  }
  // name:properties of each node, giving the list back node by node.
  std::string triggers(TriggerNode *list) {
    std::string out;
    while (list) {
      // Read before the node is freed, since the link lies in the node's own block.
      TriggerNode *next = list->next;
      out += (out.empty() ? "" : " ") + std::string(list->name) + ":" + list->properties;
      vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, list);
      list = next;
    }
    return out;
  }

 private:
  // A deque does not move its elements when it grows at the end, so the pointers handed out by
  // id() stay valid when one test asks for several.
  std::deque<ValueCell> ids_;
};

TEST_F(Metadata, TuplesSortByTheirFields) {
  kythost::Values &v = values();
  // A negative x stands for a NIL field; y is an Integer in each point.
  auto point = [&](int x, int y) { return v.tuple(3, 1032, {x < 0 ? v.nil() : v.integer(x), v.integer(y)}); };
  const ValueCell bag = v.collection(KYT_BAG, 1032, {point(2, 1), point(-1, 5), v.nil(), point(1, 1)}, 3);
  const ValueCell integer = cls(1, KYT_INTEGER);
  // Position counts the fields from 1, and order 1 ascends while 2 descends. NIL keys come first
  // in both orders. Sorting by y keeps 2.1 before 1.1, as in the bag, because both keys are 1.
  struct Case {
    int32_t position;
    int32_t order;
    ValueCell keyClass;
    int status;
    std::string sorted;
  };
  const Case cases[] = {
      {1, 1, integer, 0, "NIL.5 NIL 1.1 2.1"},
      {1, 2, integer, 0, "NIL.5 NIL 2.1 1.1"},
      {2, 1, integer, 0, "NIL 2.1 1.1 NIL.5"},
      {3, 1, integer, KYT_ST_BAD_SORT_KEY, ""},
      {0, 1, integer, KYT_ST_BAD_SORT_KEY, ""},
      {1, 1, cls(1, KYT_STRING), KYT_ST_OUTSIDE_FAMILY, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.order));
    ValueCell out{};
    ASSERT_EQ(vql_OtlStSort(ctx(), 0, &bag, c.keyClass, vql_RovwGetMaxVpsize(ctx()), c.position, c.order, 0, &out),
              c.status);
    if (c.status) continue;
    // A NIL element has a NIL key; equal keys keep their order.
    EXPECT_EQ(points(out), c.sorted);
  }
  EXPECT_TRUE(standin::misuse().empty());

  // Several keys: x descending, then y ascending; a key left unpinned is refused.
  const ValueCell more = v.collection(KYT_LIST, 1032, {point(1, 2), point(3, 9), point(1, 1)}, 3);
  MultiSortKeyInfo *keys = nullptr;
  ASSERT_EQ(vql_OtlStGetMuSokeyinfo(ctx(), 2, 0, &keys), 0);
  // The last three arguments are order, field position and key slot, so order comes before
  // position here, the reverse of vql_OtlStSort. Slot 0 is x descending and slot 1 below is y
  // ascending.
  ASSERT_EQ(vql_OtlStPinMuSokeyinfo(ctx(), keys, integer, 4, 2, 1, 0), 0);
  ValueCell out{};
  // Two keys were asked for and only slot 0 is filled. The refusal leaves the key block usable, so
  // the missing slot can still be pinned.
  EXPECT_EQ(vql_OtlStMultiSort(ctx(), 0, &more, keys, 0, &out), KYT_ST_NO_INFO);
  ASSERT_EQ(vql_OtlStPinMuSokeyinfo(ctx(), keys, integer, 4, 1, 2, 1), 0);
  ASSERT_EQ(vql_OtlStMultiSort(ctx(), 0, &more, keys, 0, &out), 0);
  // x descending puts 3 first; the two points with x = 1 are then ordered by y.
  EXPECT_EQ(points(out), "3.9 1.1 1.2");
  EXPECT_EQ(Value::of(out).collectionKind, uint32_t{KYT_LIST});
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, keys);
}

TEST_F(Metadata, TriggerListsAndTheirProcedures) {
  const int before = blocks();
  TriggerNode *list = nullptr;
  ASSERT_EQ(vql_OtlClGetOwnTriggers(ctx(), id(3, 1025), &list), 0);
  EXPECT_EQ(triggers(list), "t: u:ab");
  // A subclass inherits them and owns none.
  EXPECT_EQ(vql_OtlClGetOwnTriggers(ctx(), id(3, 1026), &list), KYT_ST_NO_TRIGGERS);
  ASSERT_EQ(vql_OtlClGetAllTriggers(ctx(), id(3, 1026), &list), 0);
  TriggerNode *first = list;
  // Has to be copied before triggers() gives the nodes back.
  const int32_t procedure = first->procedure.procedure;
  EXPECT_EQ(triggers(list), "t: u:ab");
  EXPECT_EQ(vql_OtlClGetAllTriggers(ctx(), id(3, 1028), &list), KYT_ST_NO_TRIGGERS);
  EXPECT_EQ(vql_OtlClGetAllTriggers(ctx(), id(3, 9999), &list), KYT_ST_CLASS_UNKNOWN);
  // The refused calls are covered as well: none of them may leave a block behind.
  EXPECT_EQ(blocks(), before);

  ProcRef ref{};
  ASSERT_EQ(vql_OtlPcTrigger2Ins(ctx(), id(3, 1025), "t", &ref), 0);
  // Finding the trigger by name on the class that owns it leads to the same procedure as the list
  // its subclass inherits.
  EXPECT_EQ(ref.procedure, procedure);
  // An inherited trigger is refused just like a name that does not exist, so the lookup needs the
  // owning class.
  EXPECT_EQ(vql_OtlPcTrigger2Ins(ctx(), id(3, 1026), "t", &ref), KYT_ST_TRIGGER_NOT_OWN);
  EXPECT_EQ(vql_OtlPcTrigger2Ins(ctx(), id(3, 1025), "v", &ref), KYT_ST_TRIGGER_NOT_OWN);

  // The labels of make and rename.
  SelectorInfo *selector = nullptr;
  struct Label {
    const char *name;
    int kind;  // 2 class level, 1 instance level
    int32_t label;
  };
  for (const Label &l : {Label{"make", 2, 2}, Label{"rename", 1, 3}}) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(vql_OtlClGetSelector(ctx(), id(3, 1025), l.name, nullptr, l.kind, 2, 1, &selector), 0);
    int32_t got = 0;
    ASSERT_EQ(vql_OtlPcGetReflabel(ctx(), &selector->procedure, &got), 0);
    EXPECT_EQ(got, l.label);
    vql_OtlClFreeInheritinfo(ctx(), selector);
  }
  const ProcRef none{9999, 0};
  int32_t label = 0;
  EXPECT_EQ(vql_OtlPcGetReflabel(ctx(), &none, &label), KYT_ST_NO_SELECTOR);
}

TEST_F(Metadata, OwnersAndClassValues) {
  char *owner = nullptr;
  ASSERT_EQ(vql_OtlScGetOwnerName(ctx(), id(3, 1025), "fam", "Person", &owner), 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_STREQ(owner, "ann");
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, owner);
  // The same number in another family is another class, with its own owner.
  ASSERT_EQ(vql_OtlScGetOwnerName(ctx(), id(4, 1025), "fin", "Ledger", &owner), 0);
  EXPECT_STREQ(owner, "alice");
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, owner);
  ASSERT_EQ(vql_OtlScGetOwnerName(ctx(), id(1, KYT_TUPLE), "systemCF", "Tuple", &owner), 0);
  // A built-in class is a success without an owner: the pointer is set to null and there is no
  // block to free.
  EXPECT_EQ(owner, nullptr);
  // The identifier and the names have to agree; 1025 of this family is Person, so the name Dept
  // does not fit it.
  EXPECT_EQ(vql_OtlScGetOwnerName(ctx(), id(3, 1025), "fam", "Dept", &owner), KYT_ST_CLASS_UNKNOWN);

  ValueCell value{};
  ASSERT_EQ(vql_OtlClRefClassProp(ctx(), id(3, 1025), "count", &value), 0);
  EXPECT_EQ(value.classNumber, KYT_INTEGER);
  EXPECT_EQ(value.payload.i, 5);
  // Inherited by a subclass; an instance data item is none.
  ASSERT_EQ(vql_OtlClRefClassProp(ctx(), id(3, 1027), "count", &value), 0);
  EXPECT_EQ(value.payload.i, 5);
  EXPECT_EQ(vql_OtlClRefClassProp(ctx(), id(3, 1025), "age", &value), KYT_ST_NO_SELECTOR);
}

}  // namespace
