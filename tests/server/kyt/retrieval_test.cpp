// The stand-in's retrieval on its own: the subpool of one call, the blocks of a query and the
// select over the instances of a class list; the instances made and deleted whole; and the
// version manager's calls of the Version class.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include "checked.h"

namespace {

using kyttest::StandIn;
using standin::Resource;
using standin::Value;

// The two cells carry the same class number, KYT_LOCALE, and differ only in family, so a result is
// unambiguous only when its family is shown with it.
const ValueCell kSystemLocale = standin::classId(KYT_SYSTEM_FAMILY, KYT_LOCALE);
const ValueCell kWorkLocale = standin::classId(KYT_WORK_FAMILY, KYT_LOCALE);

// The tests here start without a fixture. One system Locale, serial 1024, is there from the start,
// so the first instance a test makes gets 1025.
class Retrieval : public StandIn {
 protected:
  MethodContext *ctx() { return standin::context(); }
  // Serials run through one sequence for both families, in order of creation. Work, system, work
  // therefore gives 1025, 1026, 1027, and a test that adds a locale earlier shifts the expected
  // texts.
  ValueCell locale(uint16_t family, const char *name) {
    standin::Schema s(standin::editModel());
    return s.instance(family, KYT_LOCALE).set("name", Value::string(name)).cell();
  }
  // A select of the "oid" column of the class list, with a name to compare when given; the
  // serials it found, or the status.
  std::string select(std::vector<ValueCell> classes, const char *name) {
    if (int st = vql_OtlRvOpenSubpool(ctx())) return "open " + std::to_string(st);
    RvBlock *list = nullptr, *last = nullptr, *oid = nullptr, *cond = nullptr;
    // Each call takes the current tail and replaces it with the new one. The head has to be kept
    // from the first turn, because the later blocks are given the whole list through it.
    for (const ValueCell &c : classes) {
      EXPECT_EQ(vql_OtlRvSetOIDLIST(ctx(), &c, last, &last), 0);
      if (!list) list = last;
    }
    // The property is looked up on the first class only, but its list is tied to all the classes.
    // The selector goes back at once; from here on the select works from the blocks.
    auto propertyList = [&](const char *property, RvBlock **out) {
      SelectorInfo *s = nullptr;
      EXPECT_EQ(vql_OtlClGetSelector(ctx(), &classes[0], property, nullptr, 1, 2, 1, &s), 0);
      RvBlock *p = nullptr;
      EXPECT_EQ(vql_OtlRvSetPROPINFO(ctx(), s, &p), 0);
      EXPECT_EQ(vql_OtlRvSetPILIST(ctx(), p, list, out), 0);
      vql_OtlClFreeInheritinfo(ctx(), s);
    };
    propertyList("oid", &oid);
    // Without a name cond stays null, and the select then takes all instances of the listed
    // classes.
    if (name) {
      RvBlock *pl = nullptr, *value = nullptr, *cmp = nullptr;
      propertyList("name", &pl);
      const ValueCell text{KYT_SYSTEM_FAMILY, KYT_STRING, 0, {.p = const_cast<char *>(name)}};
      const ValueCell stringClass = standin::classId(KYT_SYSTEM_FAMILY, KYT_STRING);
      EXPECT_EQ(vql_OtlRvSetVALB(ctx(), &text, &stringClass, nullptr, 48, &value), 0);
      EXPECT_EQ(vql_OtlRvSetOROPB(ctx(), 3, pl, value, &cmp), 0);
      EXPECT_EQ(vql_OtlRvSetANDOPB(ctx(), cmp, nullptr, &cond), 0);
    }
    RvBlock *prj = nullptr, *prjb = nullptr, *out = nullptr;
    EXPECT_EQ(vql_OtlRvGetPRJINFO(ctx(), 1, &prj), 0);
    // The early call must fail without spoiling prj, because the same projection is pinned in
    // column 0 and used on the next lines.
    EXPECT_EQ(vql_OtlRvSetPRJB(ctx(), prj, &prjb), KYT_ST_NO_INFO) << "a column not pinned yet";
    EXPECT_EQ(vql_OtlRvPinPRJINFO(ctx(), prj, 0, oid), 0);
    EXPECT_EQ(vql_OtlRvSetPRJB(ctx(), prj, &prjb), 0);
    ValueCell set{};
    // The element class is the system Locale even when only work locales are selected; the work
    // Locale is its subclass, so both kinds fit.
    EXPECT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, &kSystemLocale, 8, 0, nullptr, 1, 0, KYT_SET, 0, &set), 0);
    EXPECT_EQ(vql_OtlRvGetOUTSETB(ctx(), &out), 0);
    EXPECT_EQ(vql_OtlRvPinOUTSETB(ctx(), out, &set), 0);
    std::string found;
    // A failed select puts its status first in the text. The set is still read and deleted, so
    // failure takes the same way out.
    if (int st = vql_OtlRvSelect(ctx(), list, prjb, cond, out)) found = "select " + std::to_string(st);
    for (const ValueCell &e : values().elementsOf(set))
      found += (found.empty() ? "" : " ") + std::to_string(e.family) + ":" + std::to_string(e.payload.i);
    vql_OtlStDelSet(ctx(), &set);
    return found;
  }
};

// The order is by position in the class list first and by serial second: with the work family
// first, 2:1027 comes before 1:1024 although its serial is higher.
TEST_F(Retrieval, SelectScansEachClassOfTheListInTurnBySerial) {
  locale(KYT_WORK_FAMILY, "fr");  // 1025
  locale(KYT_SYSTEM_FAMILY, "fr");  // 1026
  locale(KYT_WORK_FAMILY, "de");  // 1027
  struct Case {
    std::vector<ValueCell> classes;
    const char *name;
    std::string found;
  };
  // Serial 1024 shows up without being made here. A name that matches nothing gives an empty text,
  // not a status.
  const Case cases[] = {
      {{kSystemLocale, kWorkLocale}, nullptr, "1:1024 1:1026 2:1025 2:1027"},
      {{kWorkLocale, kSystemLocale}, nullptr, "2:1025 2:1027 1:1024 1:1026"},
      {{kSystemLocale, kWorkLocale}, "fr", "1:1026 2:1025"},
      {{kWorkLocale}, "de", "2:1027"},
      {{kSystemLocale}, "nobody", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "all");
    EXPECT_EQ(select(c.classes, c.name), c.found);
    // This closes the subpool. Without it the next select would stop at its first line and return
    // "open" with a status.
    standin::endMethodCall();
  }
  // Deletion is a flag on an instance that stays in the model, so the scan itself has to pass it
  // over. 1026 is the system "fr".
  standin::editModel().instance(1026)->deleted = true;
  EXPECT_EQ(select({kSystemLocale}, nullptr), "1:1024") << "deleted instances are not found";
  standin::endMethodCall();
}

TEST_F(Retrieval, TheSubpoolLastsUntilTheCallEnds) {
  RvBlock *b = nullptr;
  EXPECT_EQ(vql_OtlRvSetOIDLIST(ctx(), &kSystemLocale, nullptr, &b), KYT_ST_NO_INFO) << "no subpool open";
  EXPECT_EQ(vql_OtlRvOpenSubpool(ctx()), 0);
  EXPECT_TRUE(standin::subpoolOpen());
  EXPECT_EQ(standin::counts().held[Resource::Subpool], 1);
  // A second open is refused and does not nest: the single endMethodCall below brings the count
  // back to 0.
  EXPECT_EQ(vql_OtlRvOpenSubpool(ctx()), KYT_ST_SUBPOOL_OPEN);
  EXPECT_EQ(vql_OtlRvSetOIDLIST(ctx(), &kSystemLocale, nullptr, &b), 0);
  RvBlock *out = nullptr;
  // Both operands are the class list block, where select() passes a property list and a value
  // block.
  EXPECT_EQ(vql_OtlRvSetOROPB(ctx(), 3, b, b, &out), KYT_ST_NO_INFO) << "blocks of the wrong kinds";
  standin::endMethodCall();
  EXPECT_FALSE(standin::subpoolOpen());
  EXPECT_EQ(standin::counts().held[Resource::Subpool], 0);
  // The host ends it after every call.
  auto r = kyttest::scope([](MethodContext *c) { return vql_OtlRvOpenSubpool(c); });
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(standin::subpoolOpen());
}

TEST_F(Retrieval, InstancesMadeAndDeletedWhole) {
  // Positions count from 1, so items 7 and 8 end up in values[6] and values[7].
  ValueInfoItem items[2] = {{7, 0, 0x30, {KYT_SYSTEM_FAMILY, KYT_STRING, 0, {.p = const_cast<char *>("nl")}}},
                            {8, 4, 0x2030, {KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = 2}}}};
  const OidValueInfo info{2, items};
  ValueCell made{};
  ASSERT_EQ(vql_OtlIsNewIns(ctx(), &kWorkLocale, &info, nullptr, &made, 0), 0);
  EXPECT_EQ(made.family, KYT_WORK_FAMILY);
  EXPECT_EQ(made.classNumber, KYT_LOCALE);
  const standin::Instance *obj = standin::model().instance(made.payload.i);
  ASSERT_NE(obj, nullptr);
  // Two values were given, but the instance has a slot for each of its 22 properties.
  EXPECT_EQ(obj->values.size(), 22u);
  EXPECT_EQ(obj->values[6], Value::string("nl"));
  EXPECT_EQ(obj->values[7], Value::integer(2));
  const ValueCell gone = standin::classId(3, 4000);
  // made is used again below, so the refused call must leave the cell of the first instance in it.
  EXPECT_EQ(vql_OtlIsNewIns(ctx(), &gone, &info, nullptr, &made, 0), KYT_ST_CLASS_UNKNOWN);

  const ValueCell def{KYT_SYSTEM_FAMILY, KYT_LOCALE, 0, {.i = standin::kDefaultLocaleSerial}};
  EXPECT_EQ(vql_OtlObIsLocaleDefault(ctx(), &def), 1);
  EXPECT_EQ(vql_OtlObIsLocaleDefault(ctx(), &made), 0);
  EXPECT_EQ(vql_OtlIsDelIns(ctx(), &def, 0), KYT_ST_IN_USE) << "the session's locale";
  EXPECT_EQ(vql_OtlIsDelIns(ctx(), &made, 0), 0);
  // The serial still finds the deleted instance, which is how a second deletion can be told from
  // an unknown one.
  EXPECT_TRUE(standin::model().instance(made.payload.i)->deleted);
  EXPECT_EQ(vql_OtlIsDelIns(ctx(), &made, 0), KYT_ST_INSTANCE_DELETED);

  const ValueCell bag = values().collection(KYT_BAG, KYT_INTEGER, {values().integer(4), values().integer(5)});
  const ValueCell none = values().collection(KYT_BAG, KYT_INTEGER, {});
  ValueCell single{};
  // Of 4 and 5 the first element is taken; an empty bag is answered with a status, not with NIL.
  EXPECT_EQ(vql_OtlMultiToSingle(ctx(), &bag, &single), 0);
  EXPECT_EQ(single.payload.i, 4);
  EXPECT_EQ(vql_OtlMultiToSingle(ctx(), &none, &single), KYT_ST_NO_ELEMENTS);
}

}  // namespace

// The version manager's calls of the Version class, on a Version the instrument made.
namespace {
TEST_F(Retrieval, TheVersionManagerDeletesRecallsAndHandsOutStoredValues) {
  ASSERT_TRUE(standin::loadFixture("hr"));
  const ValueCell ann = Value::object(3, 1025, 1025).cell;
  // The Version is made before Ann is renamed below, so it holds "Ann" as the name to go back to.
  const ValueCell v = standin::makeVersion(standin::editModel(), ann, {1, {}, {}, {}, {}});
  VersionPropNode *list = nullptr;
  ASSERT_EQ(vql_OtlVMGetPropValues(ctx(), &v, &list), 0);
  std::string stored;
  for (const VersionPropNode *n = list; n; n = n->next)
    stored += std::string(n->name) + "@" + std::to_string(n->item.position) + " ";
  // The list starts at position 2: the oid at position 1 is not among the stored values.
  EXPECT_EQ(stored, "name@2 age@3 tags@4 scores@5 lucky@6 ");
  EXPECT_STREQ(static_cast<const char *>(list->item.value.payload.p), "Ann") << "the body in the same block";
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 1);
  // Nodes, names and bodies share one block, so freeing the head gives back the whole list.
  // Nothing from it may be read afterwards.
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, list);

  standin::InstanceBuilder(standin::editModel(), 1025).set("name", Value::string("Zed"));
  // The flag is set for one call and cleared by hand, so that the recalls below run outside a
  // query.
  standin::session().insideQuery = true;
  EXPECT_EQ(vql_OtlVMRecall(ctx(), &v, 0), KYTROV_RECALL_IN_QUERY);
  standin::session().insideQuery = false;
  int inside = -1;
  EXPECT_EQ(vql_OtlLTCheck(ctx(), &inside), 0);
  EXPECT_EQ(inside, 1) << "the fixture's lt1 is current";
  // The two recalls differ only in the last argument: with 0 an object that is not checked out is
  // refused, with 1 the recall goes ahead.
  EXPECT_EQ(vql_OtlLTRecall(ctx(), &v, 0), KYTROV_NOT_CHECKED_OUT);
  EXPECT_EQ(vql_OtlLTRecall(ctx(), &v, 1), 0);
  EXPECT_EQ(standin::model().instance(1025)->values[1], Value::string("Ann"));
  // Ann is a Person and is refused; the Version is refused in the same way once it has been
  // deleted.
  EXPECT_EQ(vql_OtlVMDelete(ctx(), &ann), KYTROV_NOT_A_VERSION);
  EXPECT_EQ(vql_OtlVMDelete(ctx(), &v), 0);
  EXPECT_EQ(vql_OtlVMDelete(ctx(), &v), KYTROV_NOT_A_VERSION);
}
}  // namespace
