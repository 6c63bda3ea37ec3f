// The stand-in's class definition and deletion and its lists of families on their own, on the
// fixture hr: the lists in family order and kept by the layer, a new class built and numbered
// above the family's highest, the refusals of each, and a deleted class's name freed.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <string>
#include <vector>

#include "checked.h"

namespace {

class Families : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // The text is chosen by a pointer to a char array member, and its length N is deduced, so one
  // walk serves the alias and the name of a family as well as the nodes of a name list. A null
  // list gives an empty vector.
  template <class Node, size_t N>
  static std::vector<std::string> texts(const Node *list, const char (Node::*text)[N]) {
    std::vector<std::string> out;
    for (const Node *n = list; n; n = n->next) out.emplace_back(n->*text);
    return out;
  }
  static std::vector<std::string> aliases(const ClassFamilyRecord *list) { return texts(list, &ClassFamilyRecord::alias); }
};

TEST_F(Families, ListsInFamilyOrderKeptByTheLayer) {
  // This baseline is compared at the end: the lists come from calls whose results the caller does
  // not free, so the result pool must hold as many blocks as before.
  const int resultBlocks = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  ClassFamilyRecord *all = nullptr, *users = nullptr;
  ASSERT_EQ(vql_OtlCFGet(ctx(), &all), 0);
  ASSERT_EQ(vql_OtlCFGetWithoutSys(ctx(), &users), 0);
  EXPECT_EQ(aliases(all), (std::vector<std::string>{"systemCF", "vql_workCF", "hr", "fin"}));
  // A family has an alias and a name, which can differ: the third is listed as hr by alias and as
  // fam by name. The other three carry the same text in both.
  EXPECT_EQ(texts(all, &ClassFamilyRecord::name), (std::vector<std::string>{"systemCF", "vql_workCF", "fam", "fin"}));
  EXPECT_EQ(aliases(users), (std::vector<std::string>{"hr", "fin"}));
  EXPECT_EQ(aliases(all), (std::vector<std::string>{"systemCF", "vql_workCF", "hr", "fin"}));  // still good

  NameNode *names = nullptr;
  ASSERT_EQ(vql_OtlCFGetNamesByStore(ctx(), "main", &names), 0);
  EXPECT_EQ(texts(names, &NameNode::name), (std::vector<std::string>{"fam", "fin"}));
  EXPECT_EQ(vql_OtlCFGetNamesByStore(ctx(), "nosuch", &names), KYT_ST_NO_STORE);
  EXPECT_EQ(vql_OtlCFGetNamesByStore(ctx(), nullptr, &names), KYT_ST_NO_STORE);
  // The new store has no families. The pointer is first aimed at a local node, so a null
  // afterwards proves that the call wrote the empty list and did not merely leave the pointer
  // alone.
  ASSERT_EQ(vql_OtlStoreRegister(ctx(), "spare", &vql_NilOid, 10, 8), 0);
  NameNode stale{};
  names = &stale;
  ASSERT_EQ(vql_OtlCFGetNamesByStore(ctx(), "spare", &names), 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), resultBlocks);  // the caller frees nothing
}

TEST_F(Families, DefineAClassAndItsRefusals) {
  // One superclass is named through hr and the other through fam, and both are accepted as the
  // same family.
  const SuperNameNode composite{nullptr, "hr", "Composite"}, person{nullptr, "fam", "Person"};
  ValueCell made{};
  ASSERT_EQ(vql_OtlClDefClass(ctx(), "hr", "Pet", &composite, 64, "a pet", 1, &made), 0);
  const standin::SchemaModel &m = standin::model();
  // The record is read in full before the next class is defined; the checks on Tutor fetch the
  // model and the record anew.
  const standin::ClassRecord *pet = m.cls(made);
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(made.family, 3);
  EXPECT_EQ(made.payload.i, 1037);  // above Gadget 1036
  EXPECT_EQ(pet->name, "Pet");
  EXPECT_EQ(pet->size, 16);
  EXPECT_EQ(pet->description, "a pet");
  EXPECT_TRUE(pet->built);
  EXPECT_EQ(vql_OtlClIsBld(ctx(), &made), 1);
  EXPECT_EQ(vql_OtlClIsRealDef(ctx(), &made), 1);
  ValueCell tutor{};
  ASSERT_EQ(vql_OtlClDefClass(ctx(), "fam", "Tutor", &person, 4, nullptr, 1, &tutor), 0);
  // A null description is kept as no description at all, not as an empty string.
  EXPECT_FALSE(standin::model().cls(tutor)->description.has_value());
  EXPECT_GT(standin::model().position(*standin::model().cls(tutor), "name"), 0);  // inherits Person's

  struct Case {
    const char *family, *name;
    SuperNameNode super;
    int status;
  };
  // Apart from Person, which is taken, the new name is X, so an existing class cannot be the
  // reason for the other refusals. Ledger is turned down for its family: a superclass must come
  // from the family of the new class.
  const Case cases[] = {
      {"nosuch", "X", composite, KYT_ST_NO_FAMILY},
      {"vql_workCF", "X", {nullptr, "vql_workCF", "Composite"}, KYT_ST_SYSTEM_FAMILY},
      {"hr", "Person", composite, KYT_ST_CLASS_EXISTS},
      {"hr", "X", {nullptr, "nofam", "Person"}, KYT_ST_NO_SUPER_FAMILY},
      {"hr", "X", {nullptr, "fin", "Ledger"}, KYT_ST_FOREIGN_SUPERCLASS},
      {"hr", "X", {nullptr, "hr", "Nobody"}, KYT_ST_NO_SUPERCLASS},
      {"hr", "X", {nullptr, "hr", "Point"}, KYT_ST_NO_SUPERCLASS},  // a tuple class
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.family) + " " + k.name + " " + k.super.familyName + "::" + k.super.className);
    // The result starts as NIL and must still be NIL afterwards, so a refusal does not leave a
    // class identifier behind for the caller to use by mistake.
    ValueCell out = vql_NilOid;
    EXPECT_EQ(vql_OtlClDefClass(ctx(), k.family, k.name, &k.super, 8, nullptr, 1, &out), k.status);
    EXPECT_EQ(out.classNumber, KYT_NIL);
  }
}

TEST_F(Families, DeleteAClass) {
  const ValueCell person = standin::classId(3, 1025), student = standin::classId(3, 1026),
                  manager = standin::classId(3, 1027), point = standin::classId(3, 1032),
                  integer = standin::classId(1, KYT_INTEGER);
  EXPECT_EQ(vql_OtlClIsRealDef(ctx(), &point), 0);
  // Person cannot go while Student and Manager stand below it. The test deletes those two first
  // and then repeats the very same call, which now succeeds.
  EXPECT_EQ(vql_OtlClDelClass(ctx(), &person, 0), KYT_ST_HAS_SUBCLASSES);
  EXPECT_EQ(vql_OtlClDelClass(ctx(), &integer, 0), KYT_ST_IN_USE);
  ASSERT_EQ(vql_OtlClDelClass(ctx(), &student, 0), 0);
  // Once deleted, the class is unknown to later calls, so a second deletion is an error and not a
  // silent success.
  EXPECT_EQ(vql_OtlClDelClass(ctx(), &student, 0), KYT_ST_CLASS_UNKNOWN);
  EXPECT_EQ(vql_OtlClIsRealDef(ctx(), &student), KYT_ST_CLASS_UNKNOWN);
  ValueCell id{};
  EXPECT_EQ(vql_OtlClClassName2Oid(ctx(), "hr", "Student", &id), KYT_ST_NOT_IN_FAMILY);  // the name is free
  ASSERT_EQ(vql_OtlClDelClass(ctx(), &manager, 0), 0);
  EXPECT_EQ(vql_OtlClDelClass(ctx(), &person, 0), 0);  // nothing live below it now
  ASSERT_EQ(vql_OtlClDelClass(ctx(), &point, 0), 0);
  const SuperNameNode composite{nullptr, "hr", "Composite"};
  // The name Student can be taken again, but the class gets 1037, one above the fixture's highest,
  // 1036, and not its former 1026. An identifier kept from before the deletion thus cannot come to
  // mean the new class.
  ASSERT_EQ(vql_OtlClDefClass(ctx(), "hr", "Student", &composite, 8, nullptr, 1, &id), 0);
  EXPECT_EQ(id.payload.i, 1037);  // numbers are not reused
}

TEST_F(Families, AFamilysOwnerWithoutAClass) {
  const int resultBlocks = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  char *owner = nullptr;
  // An empty class name and, below, a null one both ask for the owner of the family itself. The
  // text is a block of the result pool that the caller has to free.
  ASSERT_EQ(vql_OtlScGetOwnerName(ctx(), nullptr, "hr", "", &owner), 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_STREQ(owner, "ann");
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, owner);
  ASSERT_EQ(vql_OtlScGetOwnerName(ctx(), nullptr, "fin", nullptr, &owner), 0);
  EXPECT_STREQ(owner, "alice");
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, owner);
  // Here the call succeeds without an owner. The pointer still holds the address freed above, so
  // the null shows that the call cleared it, and there is nothing to free.
  EXPECT_EQ(vql_OtlScGetOwnerName(ctx(), nullptr, "systemCF", "", &owner), 0);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(vql_OtlScGetOwnerName(ctx(), nullptr, "nosuch", "", &owner), KYT_ST_NO_FAMILY);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), resultBlocks);
}

}  // namespace
