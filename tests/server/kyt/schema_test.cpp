// The stand-in's schema model on its own: the fixture `hr` as the object-table functions read it,
// their statuses, what they hand out and take back, and the model kept in snapshots.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/valuelib.h>

#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;
using standin::Resource;
using standin::Value;

// Builds the cell that names a class. The class number sits in the payload, while classNumber says
// that the cell is itself a class: cls(3, 1025) prints as "3,1,1025".
ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }
// A cell's address for the length of one call.
const ValueCell *at(const ValueCell &c) { return &c; }
// Instances of the fixture are numbered from 1 in these tests, with serials from 1025: obj(1025,
// 1) is the Person with serial 1025, and obj(1026, 2) the Student with serial 1026. The family is
// fixed at 3, so objects of other families need another way.
ValueCell obj(uint16_t classNumber, int32_t n) { return Value::object(3, classNumber, n + 1024).cell; }

// Family, class number and payload in that order. The payload is read as an integer, so this suits
// identifiers and objects, not strings or tuples.
std::string idText(const ValueCell &c) {
  return std::to_string(c.family) + "," + std::to_string(c.classNumber) + "," + std::to_string(c.payload.i);
}

// Prints the numbers without their families, so classes of two families with one number look alike
// here. A null list gives an empty text.
std::string listText(const OidListNode *list) {
  std::string out;
  for (; list; list = list->next) out += (out.empty() ? "" : " ") + std::to_string(list->classId.payload.i);
  return out;
}

class Schema : public StandIn {
 protected:
  // The base must set up first, as the fixture is loaded into the world it prepares. If loading
  // fails, the fatal assertion here keeps the test body from running.
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // A kind of resource without an entry counts as 0, so a test can ask before anything of that
  // kind was handed out.
  int held(Resource r) {
    auto c = standin::counts();
    auto it = c.held.find(r);
    return it == c.held.end() ? 0 : it->second;
  }
  // at() throws when the pool has no entry, so this relies on the result pool being listed even
  // when it holds nothing.
  int blocks() { return standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL); }
  // Strings are returned bare, read straight from the payload, which must then be a valid pointer.
  // Other values, NIL and EMPTY among them, take the form that render gives them.
  std::string text(const ValueCell &v) {
    if (v.classNumber == KYT_STRING) return static_cast<const char *>(v.payload.p);
    return kythost::render(v);
  }
};

// ---- classes and families -------------------------------------------------------------------------

TEST_F(Schema, NamesResolveToClassIdentifiers) {
  struct Case { const char *family, *name; int status; const char *id; };
  // The class must go before the lookups run. Draft then answers 1183808, while a name the family
  // does not have answers 1183846. A maintainer should keep the two apart: one class was there and
  // is gone, the other is not known by name.
  standin::editModel().cls(3, 1029)->deleted = true;
  const Case cases[] = {
      {"hr", "Person", 0, "3,1,1025"},          {"fam", "Person", 0, "3,1,1025"},
      {"systemCF", "Composite", 0, "1,1,4"},    {"systemCF", "Integer", 0, "1,1,133"},
      {"vql_workCF", "Locale", 0, "2,1,24"},    {"fin", "Ledger", 0, "4,1,1025"},
      {"hr", "from", 0, "3,1,1030"},            {"nope", "Person", 1184335, ""},
      {"hr", "Nobody", 1183846, ""},            {"hr", "Draft", 1183808, ""},
      {"fin", "Person", 1183846, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.family) + "::" + c.name);
    ValueCell id{};
    EXPECT_EQ(vql_OtlClClassName2Oid(ctx(), c.family, c.name, &id), c.status);
    if (!c.status) {
      EXPECT_EQ(idText(id), c.id);
    }
  }
  // The same name was resolved in the loop above, so this status can only come from the failure
  // set here.
  standin::failCall("vql_OtlClClassName2Oid", 1, KYT_ST_CLASS_NOT_FOUND);
  ValueCell id{};
  EXPECT_EQ(vql_OtlClClassName2Oid(ctx(), "hr", "Person", &id), KYT_ST_CLASS_NOT_FOUND);
}

TEST_F(Schema, ClassInformationFillsWhatTheMaskAsksAndIsCountedUntilFreed) {
  ClassInfo *info = nullptr;
  // Mask 15 fills all the fields checked below, and the count shows one block out until it is
  // freed.
  ASSERT_EQ(vql_OtlClGetClassInfo(ctx(), at(cls(3, 1025)), 15, &info), 0);
  EXPECT_STREQ(info->familyName, "fam");
  EXPECT_STREQ(info->className, "Person");
  EXPECT_STREQ(info->description, "People");
  EXPECT_EQ(info->maxInstanceSize, 16);
  EXPECT_EQ(held(Resource::ClassInfo), 1);
  ClassInfo *names = nullptr;
  const ValueCell student = cls(3, 1026);
  ASSERT_EQ(vql_OtlClGetClassInfo(ctx(), &student, KYT_INFO_NAME, &names), 0);
  // Fields outside the mask are null, so a caller may read only what it asked for.
  EXPECT_EQ(names->familyName, nullptr);
  EXPECT_STREQ(names->className, "Student");
  EXPECT_EQ(names->description, nullptr);
  EXPECT_EQ(vql_OtlClFreeClassInfo(ctx(), info), 0);
  EXPECT_EQ(vql_OtlClFreeClassInfo(ctx(), names), 0);
  EXPECT_EQ(held(Resource::ClassInfo), 0);
  EXPECT_TRUE(standin::misuse().empty());
  // The block is already back, so this call is recorded as one misuse. The record is emptied
  // afterwards to let the later calls start from none.
  vql_OtlClFreeClassInfo(ctx(), info);
  EXPECT_EQ(standin::misuse().size(), 1u);
  standin::clearMisuse();
  // 1999 is a number without a class. The other cell names the class of classes through family 3,
  // yet the information comes back under systemCF.
  const ValueCell unknown = cls(3, 1999), classOfClass{3, KYT_CLASS_OF_CLASS, 0, {.i = 1}};
  EXPECT_EQ(vql_OtlClGetClassInfo(ctx(), &unknown, 15, &info), KYT_ST_CLASS_UNKNOWN);
  ASSERT_EQ(vql_OtlClGetClassInfo(ctx(), &classOfClass, 3, &info), 0);
  EXPECT_STREQ(info->familyName, "systemCF");
  vql_OtlClFreeClassInfo(ctx(), info);
}

TEST_F(Schema, ClassTestsAnswerOneOrZero) {
  struct Case { ValueCell id; int built, tuple; };
  // An unknown class gives a status in place of 1 or 0, so a caller must not treat every nonzero
  // answer as yes. 1029 differs from 4000: it is known but not built, and answers 0.
  const Case cases[] = {
      {cls(3, 1025), 1, 0}, {cls(3, 1029), 0, 0}, {cls(3, 1032), 1, 1}, {cls(1, KYT_TUPLE), 1, 1},
      {cls(1, KYT_PROPERTY_INFO), 1, 1}, {cls(1, KYT_INTEGER), 1, 0}, {cls(2, KYT_LOCALE), 1, 0},
      {cls(3, 4000), KYT_ST_CLASS_UNKNOWN, KYT_ST_CLASS_UNKNOWN},
      {ValueCell{}, 0, KYT_ST_CLASS_UNKNOWN},  // a class named by nothing is not built
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(idText(c.id));
    EXPECT_EQ(vql_OtlClIsBld(ctx(), &c.id), c.built);
    EXPECT_EQ(vql_OtlClIsTupleCls(ctx(), &c.id), c.tuple);
  }
  // Unlike the two tests above, this one takes a value and not a class: a bag is a set here, an
  // object and an integer are not.
  const ValueCell bag = values().collection(KYT_BAG, KYT_INTEGER, {values().integer(1)});
  const ValueCell person = obj(1025, 1), integer = values().integer(3);
  EXPECT_EQ(vql_OtlClIsSet(ctx(), &bag), 1);
  EXPECT_EQ(vql_OtlClIsSet(ctx(), &person), 0);
  EXPECT_EQ(vql_OtlClIsSet(ctx(), &integer), 0);
}

TEST_F(Schema, SuperclassesNearestFirstSubclassesDepthFirstByNumber) {
  struct Case { ValueCell id; const char *supers, *subs; };
  // Student lists Person before Composite, the nearest first. Going down, 1026 and 1027 follow
  // their superclass 1025 before 1028 comes. In the last row 24 is the system Locale, above the
  // work Locale of the same number.
  const Case cases[] = {
      {cls(3, 1026), "1025 4", ""},
      {cls(3, 1025), "4", "1026 1027"},
      {cls(3, 4), "", "1025 1026 1027 1028 1029 1030 1034 1036"},
      {cls(4, 4), "", "1025"},
      {cls(3, 1032), "", ""},
      {cls(2, KYT_LOCALE), "24 4", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(idText(c.id));
    // Both pointers start as an address that is not null, so an empty result passes only if the
    // call really writes null. listText would otherwise follow the bad address.
    OidListNode *supers = reinterpret_cast<OidListNode *>(1), *subs = reinterpret_cast<OidListNode *>(1);
    ASSERT_EQ(vql_OtlClGetSuperClasses(ctx(), &c.id, &supers), 0);
    ASSERT_EQ(vql_OtlClGetSubClasses(ctx(), &c.id, &subs), 0);
    EXPECT_EQ(listText(supers), c.supers);
    EXPECT_EQ(listText(subs), c.subs);
    // An empty list is null and is not counted. For Student that makes one list held: two
    // superclasses in one list, no subclasses.
    EXPECT_EQ(held(Resource::OidList), (supers ? 1 : 0) + (subs ? 1 : 0));
    // Null is passed here whenever a list was empty, and the check for misuse at the end shows
    // that this is allowed.
    vql_OtlFreeOidList(ctx(), supers);
    vql_OtlFreeOidList(ctx(), subs);
    EXPECT_EQ(held(Resource::OidList), 0);
  }
  // A second look at one list for the family, which listText leaves out.
  OidListNode *supers = nullptr;
  const ValueCell person = cls(3, 1026);
  ASSERT_EQ(vql_OtlClGetSuperClasses(ctx(), &person, &supers), 0);
  EXPECT_EQ(supers->classId.family, 3);  // the family's own Composite
  vql_OtlFreeOidList(ctx(), supers);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(Schema, FamilyRecordsByNameOrAlias) {
  ClassFamilyRecord r{};
  // The family has the name "fam" and the alias "hr", and either one leads to the same record. A
  // system family has its own name as alias.
  ASSERT_EQ(vql_OtlCFGetName(ctx(), "fam", &r), 0);
  EXPECT_STREQ(r.name, "fam");
  EXPECT_STREQ(r.alias, "hr");
  ASSERT_EQ(vql_OtlCFGetName(ctx(), "hr", &r), 0);
  EXPECT_STREQ(r.name, "fam");
  ASSERT_EQ(vql_OtlCFGetName(ctx(), "systemCF", &r), 0);
  EXPECT_STREQ(r.alias, "systemCF");
  EXPECT_EQ(vql_OtlCFGetName(ctx(), "nope", &r), KYT_ST_NO_FAMILY);
  // These fields are read from the model directly; the record filled above is checked only for its
  // name and alias.
  const standin::Family *fam = standin::model().familyNamed("hr");
  EXPECT_EQ(fam->store, "main");
  EXPECT_EQ(fam->directory, "lib/hr");
  EXPECT_TRUE(fam->hasLibrary);
  EXPECT_EQ(fam->owner, "ann");
  EXPECT_FALSE(standin::model().familyNamed("fin")->hasLibrary);
}

// ---- selectors -------------------------------------------------------------------------------------

TEST_F(Schema, SelectorLookupsByKindWithInheritanceAndPositionsPerClass) {
  struct Case {
    ValueCell id;
    const char *name;
    int kind;
    int status;
    uint32_t flags;
    const char *definer;
    int position;
  };
  // The defining class and the position are separate matters. age is defined by Person in both of
  // the first rows, but sits at 3 in a Person and at 9 in a Student. A position must therefore be
  // taken from a selector looked up on the object's own class and not reused for a subclass.
  const Case cases[] = {
      {cls(3, 1025), "age", 1, 0, 0x6230, "3,1,1025", 3},
      {cls(3, 1026), "age", 1, 0, 0x6230, "3,1,1025", 9},
      {cls(3, 1026), "grade", 0, 0, 0x2030, "3,1,1026", 3},
      {cls(3, 1026), "oid", 1, 0, 0x30, "3,1,4", 1},
      {cls(3, 1025), "tags", 1, 0, 0x800130, "3,1,1025", 4},
      {cls(3, 1025), "scores", 1, 0, 0x1002130, "3,1,1025", 5},
      {cls(3, 1025), "count", 2, 0, 0x2020, "3,1,1025", 0},
      {cls(3, 1025), "name", 2, KYT_ST_NO_SELECTOR, 0, "", 0},
      {cls(3, 1025), "make", 2, 0, 0x40, "3,1,1025", 0},
      {cls(3, 1027), "rename", 1, 0, 0x50, "3,1,1025", 0},
      {cls(3, 1025), "rename", 4, KYT_ST_NO_SELECTOR, 0, "", 0},
      {cls(3, 1028), "address", 1, 0, 0x831, "3,1,1028", 4},
      {cls(3, 1025), "nobody", 1, KYT_ST_NO_SELECTOR, 0, "", 0},
      {cls(3, 4000), "age", 1, KYT_ST_CLASS_UNKNOWN, 0, "", 0},
      {ValueCell{3, 33, 0, {.i = 1025}}, "age", 1, KYT_ST_NO_SELECTOR, 0, "", 0},
      {cls(3, 33), "age", 1, KYT_ST_NO_SELECTOR, 0, "", 0},
      {cls(2, KYT_LOCALE), "oid", 1, 0, 0x30, "1,1,4", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(idText(c.id) + " " + c.name);
    SelectorInfo *s = nullptr;
    ASSERT_EQ(vql_OtlClGetSelector(ctx(), &c.id, c.name, nullptr, c.kind, 2, 1, &s), c.status);
    // A refused lookup hands out nothing, so there is nothing to check or free.
    if (c.status) continue;
    EXPECT_STREQ(s->name, c.name);
    EXPECT_EQ(s->flags, c.flags);
    EXPECT_EQ(idText(s->definingClass), c.definer);
    EXPECT_EQ(s->position, c.position);
    // One at a time: a selector left over from an earlier row would make this 2.
    EXPECT_EQ(held(Resource::SelectorInfo), 1);
    vql_OtlClFreeInheritinfo(ctx(), s);
  }
  EXPECT_EQ(held(Resource::SelectorInfo), 0);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(Schema, SelectorsCarryTheirDeclaredTypes) {
  // Looks up one selector, lends it to the check and frees it, so a check must not keep the
  // reference. A failed lookup returns from this lambda only; the remaining checks of the test
  // still run.
  auto with = [&](const ValueCell &id, const char *name, auto check) {
    SelectorInfo *s = nullptr;
    ASSERT_EQ(vql_OtlClGetSelector(ctx(), &id, name, nullptr, 1, 2, 1, &s), 0);
    check(*s);
    vql_OtlClFreeInheritinfo(ctx(), s);
  };
  with(cls(3, 1025), "name", [](const SelectorInfo &s) {
    EXPECT_EQ(idText(s.declaredClass), "1,1,196");
    EXPECT_STREQ(s.declaredFamily, "systemCF");
    EXPECT_STREQ(s.declaredClassName, "String");
    EXPECT_EQ(s.size, 40);
    EXPECT_EQ(s.flags, 0x430u);
  });
  with(cls(3, 1027), "level", [](const SelectorInfo &s) {
    // The bytes are compared by an explicit length of 4, so the comparison does not depend on a
    // terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(s.typeParams), 4), std::string("A\x06\x0a\x02", 4));
  });
  with(cls(3, 1029), "note", [](const SelectorInfo &s) {
    // Class 1029 is not built, and its selector has only the names of the declared type; the
    // identifier is all zero. Code that needs the class has to resolve it from the names in this
    // case.
    EXPECT_EQ(std::memcmp(&s.declaredClass, &vql_ZeroOid, sizeof s.declaredClass), 0);
    EXPECT_STREQ(s.declaredFamily, "systemCF");
    EXPECT_STREQ(s.declaredClassName, "String");
  });
  with(cls(3, 1025), "scores", [](const SelectorInfo &s) { EXPECT_EQ(s.arraySize, 5); });
  with(cls(3, 1026), "advisor", [](const SelectorInfo &s) {
    EXPECT_EQ(idText(s.declaredClass), "3,1,1025");
    EXPECT_STREQ(s.declaredFamily, "fam");
  });
  with(cls(3, 1025), "rename", [](const SelectorInfo &s) {
    EXPECT_EQ(idText(s.declaredClass), "1,1,165");
    // The selector holds only the procedure's number. Parameters and their defaults are found
    // through the model, in declared order, so parameters[1] is the second.
    const standin::Procedure *p = standin::model().procedure(s.procedure.procedure);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->parameters.size(), 2u);
    EXPECT_EQ(p->parameters[1].name, "force");
    EXPECT_EQ(p->parameters[1].defaultValue, Value::boolean(true));
  });
}

TEST_F(Schema, SelectorListsInheritedOrOwnWithOidFirst) {
  auto names = [](const SelectorInfo *s) {
    std::string out;
    for (; s; s = s->next) out += (out.empty() ? "" : " ") + std::string(s->name);
    return out;
  };
  struct Case { ValueCell id; bool inherited; int filter; const char *instanceData, *classData, *instanceMethods, *classMethods; };
  // oid leads the list even when only a class's own selectors are asked for, though Composite
  // defines it; the tuple class 1032 has none. With filter 48 Person shows instance data only:
  // count, make and rename, which Student inherits in the first row, are left out.
  const Case cases[] = {
      {cls(3, 1026), true, 0, "oid name age tags scores lucky school advisor grade", "count", "rename", "make"},
      {cls(3, 1026), false, 0, "oid school advisor grade", "", "", ""},
      {cls(3, 1025), false, 48, "oid name age tags scores lucky", "", "", ""},
      {cls(3, 1030), false, 0, "oid", "", "", ""},
      {cls(3, 1032), false, 0, "x y", "", "", ""},
      {cls(2, KYT_LOCALE), false, 0, "oid", "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(idText(c.id) + (c.inherited ? " all" : " own"));
    InheritInfo *info = nullptr;
    // The two functions have the same signature, so one call below serves both kinds of row.
    auto get = c.inherited ? vql_OtlClGetAllSelectors : vql_OtlClGetOwnSelectors;
    ASSERT_EQ(get(ctx(), &c.id, c.filter, &info), 0);
    EXPECT_EQ(names(info->lists[KYT_LIST_INSTANCE_DATA]), c.instanceData);
    EXPECT_EQ(names(info->lists[KYT_LIST_CLASS_DATA]), c.classData);
    EXPECT_EQ(names(info->lists[KYT_LIST_INSTANCE_METHODS]), c.instanceMethods);
    EXPECT_EQ(names(info->lists[KYT_LIST_CLASS_METHODS]), c.classMethods);
    EXPECT_EQ(held(Resource::InheritInfo), 1);
    // One free gives back the information with its four lists, so the names have to be read before
    // it.
    vql_OtlClFreeInheritinfoList(ctx(), info);
    EXPECT_EQ(held(Resource::InheritInfo), 0);
  }
}

// ---- values ---------------------------------------------------------------------------------------

TEST_F(Schema, PropertiesReadFromTheFixturesInstances) {
  struct Case {
    ValueCell object;
    ValueCell cls;
    const char *name;
    int status;
    const char *value;
  };
  // NIL and EMPTY are different answers: scores has no value, tags is a collection without
  // elements. A deleted instance and a serial that does not exist give the same status. count is
  // class data with position 0, and can still be read through an object.
  const Case cases[] = {
      {obj(1025, 1), cls(3, 1025), "name", 0, "Ann"},
      {obj(1025, 1), cls(3, 1025), "age", 0, "41"},
      {obj(1025, 1), cls(3, 1025), "scores", 0, "NIL"},
      {obj(1026, 2), cls(3, 1026), "age", 0, "20"},
      {obj(1026, 2), cls(3, 1026), "advisor", 0, "{3, 1025, 1025}"},
      {obj(1026, 2), cls(3, 1026), "tags", 0, "EMPTY"},
      {obj(1026, 2), cls(3, 1026), "grade", KYT_ST_NO_READ_RIGHT, ""},
      {obj(1025, 3), cls(3, 1025), "name", KYT_ST_INSTANCE_DELETED, ""},
      {obj(1025, 99), cls(3, 1025), "name", KYT_ST_INSTANCE_DELETED, ""},
      {obj(1025, 4), cls(3, 1025), "age", 0, "NIL"},
      {obj(1025, 4), cls(3, 1025), "name", 0, "Dan"},
      {obj(1028, 6), cls(3, 1028), "budget", 0, "100"},
      {obj(1025, 1), cls(3, 1025), "count", 0, "5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(idText(c.object) + " " + c.name);
    SelectorInfo *s = nullptr;
    ASSERT_EQ(vql_OtlClGetSelector(ctx(), &c.cls, c.name, nullptr, 1, 2, 1, &s), 0);
    ValueInfoItem item{};
    OidValueInfo info{1, &item};
    // Pinning copies the selector's position into item 0. The read takes this information together
    // with the selector; the tests further down pass null in its place.
    ASSERT_EQ(vql_OtlPinOidvalinfo(ctx(), s, 0, &info), 0);
    EXPECT_EQ(item.position, s->position);
    ValueCell v = kythost::untouched();
    // The count is taken before the read and compared after the value is freed, so a body left
    // behind by either a good or a refused read would show.
    const int before = blocks();
    EXPECT_EQ(vql_OtlIsRefInsProp(ctx(), &c.object, &info, s, 0, 0, &v, 0), c.status);
    if (!c.status) {
      EXPECT_EQ(text(v), c.value);
      vql_OtlFreeOid(ctx(), &v);
    }
    EXPECT_EQ(blocks(), before);
    vql_OtlClFreeInheritinfo(ctx(), s);
  }
  EXPECT_TRUE(standin::misuse().empty());
}

// A multi-valued property comes back as a temporary collection. It is counted as such and not as
// an area block, and the reader has to delete it.
TEST_F(Schema, CollectionValuesAreTemporaryCollections) {
  SelectorInfo *s = nullptr;
  const ValueCell person = cls(3, 1025), ann = obj(1025, 1);
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &person, "tags", nullptr, 1, 2, 1, &s), 0);
  ValueCell tags{};
  ASSERT_EQ(vql_OtlIsRefInsProp(ctx(), &ann, nullptr, s, 0, 0, &tags, 0), 0);
  vql_OtlClFreeInheritinfo(ctx(), s);
  EXPECT_EQ(held(Resource::Temporary), 1);
  std::string got;
  for (const ValueCell &e : values().elementsOf(tags)) got += text(e);
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(vql_OtlClIsSet(ctx(), &tags), 1);
  // A snapshot taken before the read knows nothing of it; the deletion ends the count.
  EXPECT_EQ(vql_OtlStDelSet(ctx(), &tags), 0);
  EXPECT_EQ(held(Resource::Temporary), 0);
}

// A tuple's payload points to value information that comes with the read. The two turns show both
// ways to give it back.
TEST_F(Schema, TupleValuesComeWithTheirOwnInformationFreedOnce) {
  SelectorInfo *s = nullptr;
  const ValueCell dept = cls(3, 1028), six = obj(1028, 6);
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &dept, "address", nullptr, 1, 2, 1, &s), 0);
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way ? "information, then the value" : "the value alone");
    ValueCell address{};
    ASSERT_EQ(vql_OtlIsRefInsProp(ctx(), &six, nullptr, s, 0, 0, &address, 0), 0);
    EXPECT_EQ(address.classNumber, 1031);
    // Items stand in field order and positions count from 1, so items[1] is at position 2.
    auto *info = static_cast<OidValueInfo *>(address.payload.p);
    ASSERT_EQ(info->count, 2);
    EXPECT_EQ(info->items[0].value.payload.i, 5);
    EXPECT_EQ(info->items[1].value.payload.i, 1234);
    EXPECT_EQ(info->items[1].position, 2);
    EXPECT_EQ(info->items[1].flags, 0x2030u);
    EXPECT_EQ(held(Resource::ValueInfo), 1);
    // Freeing the information first and the value after it is allowed: the second call must
    // neither count down again nor be recorded as misuse. In the other turn the value alone takes
    // its information along.
    if (way) vql_OtlFreeOidvalinfo(ctx(), info);
    vql_OtlFreeOid(ctx(), &address);
    EXPECT_EQ(held(Resource::ValueInfo), 0);
  }
  vql_OtlClFreeInheritinfo(ctx(), s);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(Schema, AReadOfAValueWhoseDeclaredClassWentAnswers1183808) {
  SelectorInfo *s = nullptr;
  const ValueCell dept = cls(3, 1028), six = obj(1028, 6);
  // The selector is fetched while all classes are still there; the read below then fails on the
  // declared class and not on the lookup.
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &dept, "address", nullptr, 1, 2, 1, &s), 0);
  standin::editModel().cls(3, 1031)->deleted = true;
  ValueCell v = kythost::untouched();
  EXPECT_EQ(vql_OtlIsRefInsProp(ctx(), &six, nullptr, s, 0, 0, &v, 0), KYT_ST_CLASS_UNKNOWN);
  // A refused read writes nothing to the result, so the caller has no value to free.
  EXPECT_TRUE(kythost::isUntouched(v));
  // Now the object's own class goes too, and the lookup itself fails with the same status. The
  // selector fetched earlier can still be given back.
  standin::editModel().cls(3, 1028)->deleted = true;
  SelectorInfo *none = nullptr;
  EXPECT_EQ(vql_OtlClGetSelector(ctx(), &dept, "budget", nullptr, 1, 2, 1, &none), KYT_ST_CLASS_UNKNOWN);
  vql_OtlClFreeInheritinfo(ctx(), s);
  EXPECT_EQ(held(Resource::SelectorInfo), 0);
}

TEST_F(Schema, ValueInformationBlocksAndTheSecurityTest) {
  OidValueInfo *info = nullptr;
  // The block comes prepared: positions 1 to 3 are filled in and the values are NIL. It is a
  // single area block, freed as a whole.
  ASSERT_EQ(vql_OtlGetOidvalinfo(ctx(), 3, &info), 0);
  EXPECT_EQ(info->count, 3);
  EXPECT_EQ(info->items[2].position, 3);
  EXPECT_EQ(info->items[2].value.classNumber, KYT_NIL);
  EXPECT_EQ(blocks(), 1);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, info);
  EXPECT_EQ(blocks(), 0);
  // The numbers lie on both sides of each end of the range: 1224864 and 1224869 are inside,
  // 1224863 and 1224870 just outside, and 0 is no error at all.
  for (int32_t status : {1224863, 1224864, 1224866, 1224867, 1224869, 1224870, 0})
    EXPECT_EQ(vql_OtlIsSecurityError(ctx(), status), status >= 1224864 && status <= 1224869) << status;
}

// ---- tuples -----------------------------------------------------------------------------------------

TEST_F(Schema, SchemasOfTupleClassesAndOfScalarCollections) {
  SchemaInfo *schema = nullptr;
  const ValueCell point = cls(3, 1032);
  // Each field of the tuple class gets an entry in declared order; the schema is one block, given
  // back through its own address.
  ASSERT_EQ(vql_OtlStGetSchema(ctx(), &point, &schema), 0);
  ASSERT_EQ(schema->fieldCount, 2);
  EXPECT_STREQ(schema->fields[1].name, "y");
  EXPECT_EQ(idText(schema->fields[1].classId), "1,1,133");
  EXPECT_EQ(schema->fields[1].size, 4);
  EXPECT_EQ(schema->fields[1].flags, 0x2030u);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, schema);

  // A collection of scalars: one field, with the collection's type parameters.
  ValueCell decimals{};
  // These four bytes are passed twice below, once packed into an integer and once by address with
  // length 4. memcpy packs them without reading the structure through a pointer of another type.
  const DecimalTypeInfo type{'A', 6, 10, 2};
  uint32_t word = 0;
  std::memcpy(&word, &type, sizeof word);
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(1, KYT_DECIMAL)), static_cast<int32_t>(word), 0, &type, 4, 0,
                                     KYT_BAG, 0, &decimals),
            0);
  ASSERT_EQ(vql_OtlStGetSchema(ctx(), &decimals, &schema), 0);
  ASSERT_EQ(schema->fieldCount, 1);
  EXPECT_EQ(idText(schema->fields[0].classId), "1,1,195");
  EXPECT_EQ(schema->fields[0].typeParams[2], 10);
  EXPECT_EQ(schema->fields[0].typeParams[3], 2);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, schema);

  const ValueCell person = cls(3, 1025), bad{3, 0x7C00, 0, {.i = 999}};
  // Neither refusal may hand out a schema, which the block count of 0 below confirms; schema still
  // points to the freed one and must not be used.
  EXPECT_EQ(vql_OtlStGetSchema(ctx(), &person, &schema), KYT_ST_NOT_TUPLE_CLASS);
  EXPECT_EQ(vql_OtlStGetSchema(ctx(), &bad, &schema), KYT_ST_BAD_COLLECTION);
  EXPECT_EQ(blocks(), 0);

  NAMELIST *names = nullptr;
  const ValueCell spec = cls(3, 1033);
  ASSERT_EQ(vql_OtlStGetPropNames(ctx(), &spec, &names), 0);
  std::string got;
  int n = 0;
  for (NAMELIST *p = names; p; p = p->next, ++n) got += std::string(p->name) + " ";
  EXPECT_EQ(got, "position CFName className paramName isClass isSet precision scale elementNum "
                 "parameterizedCFName parameterizedClassName ");
  // The nodes share one block and each name has its own: 11 names make 12 blocks.
  EXPECT_EQ(blocks(), n + 1);  // a block of nodes, one per name
  // The names go first. The links are inside the node block, so freeing that one earlier would
  // leave nothing to walk along.
  for (NAMELIST *p = names; p; p = p->next) vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, p->name);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, names);
  EXPECT_EQ(blocks(), 0);
}

// Adds helpers for collections of the tuple class 1032, which has the two integer fields x and y.
class TupleCollections : public Schema {
 protected:
  // A Bag of Points from tuples that the caller owns: the collection keeps copies.
  ValueCell points(std::vector<std::pair<int, int>> xy) {
    ValueCell bag{};
    EXPECT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(3, 1032)), 0, 0, nullptr, 1, 0, KYT_BAG, 0, &bag), 0);
    for (auto [x, y] : xy) {
      ValueInfoItem items[2] = {{1, 4, 0x2030, values().integer(x)}, {2, 4, 0x2030, values().integer(y)}};
      OidValueInfo info{2, items};
      ValueCell t{3, 1032, 0, {}};
      t.payload.p = &info;
      EXPECT_EQ(vql_OtlStAddVal(ctx(), &bag, &t, 0), 0);
    }
    return bag;
  }
  // The payload must point to value information, as it does for a tuple; a Point of 1 and 2 gives
  // "1,2".
  std::string fields(const ValueCell &t) {
    auto *info = static_cast<const OidValueInfo *>(t.payload.p);
    std::string out;
    for (int i = 0; i < info->count; ++i) out += (i ? "," : "") + text(info->items[i].value);
    return out;
  }
};

TEST_F(TupleCollections, ScanInformationIsRefilledByEachFetch) {
  const ValueCell bag = points({{1, 2}, {3, 4}});
  OidValueInfo *scan = nullptr;
  ASSERT_EQ(vql_OtlStOpenScan(ctx(), &bag, 1), 0);
  // The information is asked for after the scan is opened and before the first fetch. From then on
  // the fetches of this scan fill that one block.
  ASSERT_EQ(vql_OtlStGetScanOidvalinfo(ctx(), &bag, &scan), 0);
  std::string got;
  ValueCell e{};
  while (vql_OtlStGet(ctx(), &bag, nullptr, &e, 1, 0) == 0) {
    // The address is the same at each turn, so an element is only good until the next fetch; its
    // fields are turned into text right away.
    EXPECT_EQ(e.payload.p, scan);
    got += fields(e) + ";";
  }
  EXPECT_EQ(got, "1,2;3,4;");
  EXPECT_EQ(held(Resource::ValueInfo), 1);
  // The caller frees the shared information itself, once for the whole scan and not per element.
  vql_OtlFreeOidvalinfo(ctx(), scan);
  vql_OtlStCloseScan(ctx(), &bag);
  EXPECT_EQ(held(Resource::ValueInfo), 0);

  // Without one, each fetch hands out a tuple of its own.
  ASSERT_EQ(vql_OtlStOpenScan(ctx(), &bag, 1), 0);
  ASSERT_EQ(vql_OtlStGet(ctx(), &bag, nullptr, &e, 1, 0), 0);
  EXPECT_EQ(fields(e), "1,2");
  EXPECT_EQ(held(Resource::ValueInfo), 1);
  // Here the tuple belongs to the caller, who frees it before closing the scan. In a loop this
  // would be needed for each element.
  vql_OtlFreeOidvalinfo(ctx(), static_cast<OidValueInfo *>(e.payload.p));
  vql_OtlStCloseScan(ctx(), &bag);

  // Elements that are not tuples have no value information to share, so the request is refused and
  // scan is not to be used.
  const ValueCell integers = values().collection(KYT_BAG, KYT_INTEGER, {values().integer(1)});
  EXPECT_EQ(vql_OtlStGetScanOidvalinfo(ctx(), &integers, &scan), KYT_ST_NO_INFO);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(TupleCollections, GenericTuplesTakeTheClassOfTheirCollectionAndEqualTuplesMeet) {
  ValueCell set{};
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(3, 1032)), 0, 0, nullptr, 1, 0, KYT_SET, 0, &set), 0);
  ValueInfoItem items[2] = {{1, 4, 0x2030, values().integer(7)}, {2, 4, 0x2030, values().integer(8)}};
  OidValueInfo info{2, items};
  // The tuple names only the general tuple class of the system family. The set stores it as 1032,
  // the class it was made for.
  ValueCell generic{1, KYT_TUPLE, 0, {}};
  generic.payload.p = &info;
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &set, &generic, 0), 0);
  // Tuples are equal when their fields are: 7,8 meets the stored copy and is reported with the
  // last argument 1. After the second field becomes 9, the same call with the same cell succeeds.
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &set, &generic, 1), KYT_ST_DUPLICATE);
  items[1].value = values().integer(9);  // the collection kept a copy
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &set, &generic, 1), 0);
  const std::vector<ValueCell> got = values().elementsOf(set);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].classNumber, 1032);
  EXPECT_EQ(fields(got[0]), "7,8");
  EXPECT_EQ(fields(got[1]), "7,9");
  // Another tuple class is refused.
  ValueCell addr{3, 1031, 0, {}};
  addr.payload.p = &info;
  // The fields are the same as before and only the class number differs, so it is the class that
  // is refused.
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &set, &addr, 0), KYT_ST_NOT_ADDED);
}

TEST_F(TupleCollections, InlineMultiValuedFieldsBecomeCollectionsOwnedByTheTuple) {
  standin::SchemaModel &m = standin::editModel();
  // The classes and the instance are added to this test's world only; the fixture has no tuple
  // with a multi-valued field ready for use here.
  standin::Schema(m).tupleClass(3, 1040, "Tagged").data("id", standin::types::integer())
      .data("tags", standin::types::setOf(standin::types::string()));
  const Value tagged = Value::tuple(3, 1040, {Value::integer(1),
      Value::collection(KYT_SET, standin::classId(1, KYT_STRING), {Value::string("x"), Value::string("y")})});
  standin::Schema(m).cls(3, 1041, "Holder").data("t", standin::types::tupleOf(3, 1040));
  const ValueCell holder = standin::Schema(m).instance(3, 1041).set("t", tagged).cell();

  SelectorInfo *s = nullptr;
  const ValueCell holderClass = cls(3, 1041);
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &holderClass, "t", nullptr, 1, 2, 1, &s), 0);
  ValueCell t{};
  ASSERT_EQ(vql_OtlIsRefInsProp(ctx(), &holder, nullptr, s, 0, 0, &t, 0), 0);
  vql_OtlClFreeInheritinfo(ctx(), s);
  auto *info = static_cast<OidValueInfo *>(t.payload.p);
  ValueInfoItem &item = info->items[1];
  // The set inside the tuple is not yet a collection but an inline block. The item's flags say so,
  // and the same flags hold the kind of collection to make from it.
  ASSERT_TRUE(item.flags & KYT_VI_INLINE_MULTI);
  EXPECT_EQ(item.flags & KYT_COLLECTION_KIND_MASK, KYT_SET);
  EXPECT_EQ(blocks(), 1);  // the inline block is the caller's to give back

  // Counted before the conversion, to show that exactly one collection appears and that it goes
  // with the tuple.
  const int collections = standin::collectionCount();
  ValueCell tags{};
  ASSERT_EQ(vql_OtlInner2Set(ctx(), at(standin::classId(1, KYT_STRING)), 0, 128, &item, &tags), 0);
  // The order matters. The block may go only after Inner2Set has read it, and the item must then
  // get the new collection, as its pointer is no longer good. Clearing the flag last makes the
  // item an ordinary collection value.
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, item.value.payload.p);
  item.value = tags;
  item.flags &= ~uint32_t{KYT_VI_INLINE_MULTI};
  std::string got;
  for (const ValueCell &e : values().elementsOf(tags)) got += text(e);
  EXPECT_EQ(got, "xy");
  EXPECT_EQ(standin::collectionCount(), collections + 1);
  // The tuple now owns the collection, so this one call frees both; tags must not be deleted
  // separately or used afterwards.
  vql_OtlFreeOidvalinfo(ctx(), info);
  EXPECT_EQ(standin::collectionCount(), collections);
  EXPECT_EQ(held(Resource::ValueInfo), 0);
  EXPECT_EQ(blocks(), 0);
  // An item without the inline flag has nothing to convert and is refused.
  ValueInfoItem plain{1, 4, 0x2030, values().integer(1)};
  EXPECT_EQ(vql_OtlInner2Set(ctx(), at(standin::classId(1, KYT_STRING)), 0, 128, &plain, &tags), KYT_ST_NO_INFO);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(Schema, TargetColumnsAndGeneratedTupleClasses) {
  // The pointer starts as an address that is not null, so the null below must have been written by
  // the call. Having no columns is a success, not an error.
  ColumnDesc *columns = reinterpret_cast<ColumnDesc *>(1);
  ASSERT_EQ(vql_OtlGetTargetTuple(ctx(), &columns), 0);
  EXPECT_EQ(columns, nullptr);
  ValueCell user{};
  // In contrast to the columns, a missing user tuple is answered with a status.
  EXPECT_EQ(vql_OtlGetTargetUsrTuple(ctx(), &user), KYT_ST_BAD_COLLECTION);
  standin::setTargetUserTuple(cls(3, 1032));
  ASSERT_EQ(vql_OtlGetTargetUsrTuple(ctx(), &user), 0);
  EXPECT_EQ(idText(user), "3,1,1032");

  standin::setTargetColumns({{"a", "systemCF", "Integer", 0x2030, 0, 4, 0}, {"b", "systemCF", "String", 0x30, 0, 0, 0}});
  ASSERT_EQ(vql_OtlGetTargetTuple(ctx(), &columns), 0);
  ASSERT_NE(columns, nullptr);
  EXPECT_STREQ(columns->next->className, "String");
  const ValueCell *made = vql_RovvGenTupleClass(ctx(), columns, 0);
  ASSERT_NE(made, nullptr);
  // The cell is copied out of the returned pointer before the next call, so the comparison does
  // not depend on how long the pointed-to cell lasts.
  const ValueCell first = *made;
  EXPECT_EQ(idText(first), "1,1,900");
  EXPECT_EQ(vql_OtlClIsTupleCls(ctx(), &first), 1);
  made = vql_RovvGenTupleClass(ctx(), columns, 0);
  EXPECT_EQ(idText(*made), "1,1,900");  // found, not made again
  // A column whose class cannot be found makes the whole generation fail. The function returns a
  // pointer and no status, so null is the only sign.
  columns->next->className = const_cast<char *>("Nothing");
  EXPECT_EQ(vql_RovvGenTupleClass(ctx(), columns, 0), nullptr);
}

// ---- sorts -----------------------------------------------------------------------------------------

class Sorts : public Schema {
 protected:
  // The key "age" of Person, Student and Manager, each at its own position.
  SortKeyInfo *ageKeys() {
    SortKeyInfo *keys = nullptr;
    // The count must match the classes pinned below, here 3. The caller frees the result as one
    // area block.
    EXPECT_EQ(vql_OtlStGetSokeyinfo(ctx(), 3, &keys), 0);
    int i = 0;
    for (int32_t number : {1025, 1026, 1027}) {
      const ValueCell c = cls(3, number);
      SelectorInfo *s = nullptr;
      EXPECT_EQ(vql_OtlClGetSelector(ctx(), &c, "age", nullptr, 1, 1, 1, &s), 0);
      // Each class gets its own entry, since age has a different position in a subclass. i++ moves
      // on to the next entry; the selector is freed straight after.
      EXPECT_EQ(vql_OtlStPinSokeyinfo(ctx(), keys, &c, s->position, 0, s->flags, s->typeParams, i++), 0);
      vql_OtlClFreeInheritinfo(ctx(), s);
    }
    return keys;
  }
  ValueCell people(std::vector<int> ns) {
    ValueCell bag{};
    EXPECT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(3, 1025)), 8, 0, nullptr, 1, 0, KYT_BAG, 0, &bag), 0);
    for (int n : ns) {
      // The class is taken from the model, because a Student or Manager must carry its own class
      // number even in a bag of Persons. Each number must belong to an instance, as the result is
      // used without a check.
      const int32_t classNumber = standin::model().instance(n + 1024)->classNumber;
      const ValueCell o = obj(static_cast<uint16_t>(classNumber), n);
      EXPECT_EQ(vql_OtlStAddVal(ctx(), &bag, &o, 0), 0) << n;
    }
    return bag;
  }
  // Turns serials back into the numbers that people() takes, so 1025 prints as 1.
  std::string serials(const ValueCell &c) {
    std::string out;
    for (const ValueCell &e : values().elementsOf(c)) out += (out.empty() ? "" : " ") + std::to_string(e.payload.i - 1024);
    return out;
  }
};

TEST_F(Sorts, ObjectsSortByAKeyAtEachClasssPosition) {
  const ValueCell bag = people({1, 2, 4, 5});
  SortKeyInfo *keys = ageKeys();
  ValueCell sorted{};
  ASSERT_EQ(vql_OtlStOidSort(ctx(), 0, &bag, cls(1, KYT_INTEGER), 4, keys, 1, 0, &sorted), 0);
  EXPECT_EQ(serials(sorted), "4 2 1 5");  // Dan's NIL first, then 20, 41, 50
  // Direction 2 reverses the ages but not the place of NIL: Dan stays in front, followed by 50, 41
  // and 20. The result is not simply the first one read backwards.
  ASSERT_EQ(vql_OtlStOidSort(ctx(), 0, &bag, cls(1, KYT_INTEGER), 4, keys, 2, 0, &sorted), 0);
  EXPECT_EQ(serials(sorted), "4 5 1 2");
  // Sorting makes a new collection and leaves the order of its source alone.
  EXPECT_EQ(serials(bag), "1 2 4 5");

  // A Dept lies outside the classes of the key.
  const ValueCell dept = obj(1028, 6);
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &bag, &dept, 0), KYT_ST_NOT_ADDED);  // no Person either
  ValueCell anything{};
  // The bag of Persons does not take a Dept, so a bag of the family's Composite is needed to bring
  // one to the sort at all.
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(3, 4)), 8, 0, nullptr, 1, 0, KYT_BAG, 0, &anything), 0);
  const ValueCell ann = obj(1025, 1);
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &anything, &ann, 0), 0);
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &anything, &dept, 0), 0);
  // The key has entries for 1025, 1026 and 1027 only. An element of class 1028 has no position to
  // read, and the whole sort is refused.
  EXPECT_EQ(vql_OtlStOidSort(ctx(), 0, &anything, cls(1, KYT_INTEGER), 4, keys, 1, 0, &sorted), KYT_ST_OUTSIDE_FAMILY);
  // A collection-valued key.
  keys->entries[0].flags = 0x800130;
  // These are the flags that tags has in the selector test. One entry with a multi-valued type is
  // enough to refuse the key.
  EXPECT_EQ(vql_OtlStOidSort(ctx(), 0, &bag, cls(1, KYT_INTEGER), 4, keys, 1, 0, &sorted), KYT_ST_BAD_SORT_KEY);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, keys);
  EXPECT_EQ(blocks(), 0);
}

TEST_F(Sorts, MultiKeySortsTakeTheKeysInTurn) {
  // Two Persons of one age: the name decides between them.
  const int abe = standin::Schema(standin::editModel()).instance(3, 1025).set("name", Value::string("Abe"))
                      .set("age", Value::integer(41)).cell().payload.i - 1024;
  const ValueCell bag = people({1, 2, 5, abe});
  MultiSortKeyInfo *keys = nullptr;
  // A request for 31 keys is refused and hands out nothing; keys is filled by the call for 2.
  EXPECT_EQ(vql_OtlStGetMuSokeyinfo(ctx(), 31, 3, &keys), KYT_ST_NO_INFO);
  ASSERT_EQ(vql_OtlStGetMuSokeyinfo(ctx(), 2, 3, &keys), 0);
  const char *names[] = {"age", "name"};
  // The information has two levels: each key has its own list of classes, so the positions are
  // pinned once per key and class, six times in all.
  for (int k = 0; k < 2; ++k) {
    int i = 0;
    for (int32_t number : {1025, 1026, 1027}) {
      const ValueCell c = cls(3, number);
      SelectorInfo *s = nullptr;
      ASSERT_EQ(vql_OtlClGetSelector(ctx(), &c, names[k], nullptr, 1, 2, 1, &s), 0);
      ASSERT_EQ(vql_OtlStPinSokeyinfo(ctx(), &keys->keys[k].classes, &c, s->position, 0, s->flags, s->typeParams, i), 0);
      // The type, size and direction belong to the key as a whole and are pinned once, from the
      // first class. The test also advances i, so it must stay after the pin above that uses it.
      // Age gets direction 2, descending, and name gets 1, ascending.
      if (i++ == 0) {
        ASSERT_EQ(vql_OtlStPinMuSokeyinfo(ctx(), keys, s->declaredClass, s->size, k == 0 ? 2 : 1, 0, k), 0);
      }
      vql_OtlClFreeInheritinfo(ctx(), s);
    }
  }
  ValueCell sorted{};
  ASSERT_EQ(vql_OtlStMultiOidSort(ctx(), 0, &bag, keys, 0, &sorted), 0);
  EXPECT_EQ(serials(sorted), "5 " + std::to_string(abe) + " 1 2");  // 50, then 41 Abe before 41 Ann, then 20
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, keys);
}

// ---- the model in the world ------------------------------------------------------------------------

TEST_F(Schema, SnapshotsRestoreTheModelAndShareItUntilChanged) {
  // The address serves as proof of sharing: as long as it stays the same, no copy of the model was
  // made.
  const standin::SchemaModel *before = &standin::model();
  const standin::Snapshot snap = standin::snapshot();
  EXPECT_EQ(&standin::model(), before);  // a snapshot copies no model
  // The first change after the snapshot gives the world a model of its own. The snapshot keeps the
  // old one, which is why restoring it brings Person back as built.
  standin::editModel().cls(3, 1025)->built = false;
  EXPECT_NE(&standin::model(), before);
  const ValueCell person = cls(3, 1025);
  EXPECT_EQ(vql_OtlClIsBld(ctx(), &person), 0);
  standin::restore(snap);
  EXPECT_EQ(vql_OtlClIsBld(ctx(), &person), 1);
  standin::reset();
  EXPECT_EQ(vql_OtlClIsBld(ctx(), &person), KYT_ST_CLASS_UNKNOWN);  // a new world has no fixture
  EXPECT_FALSE(standin::loadFixture("nope"));
  EXPECT_EQ(standin::fixtureNames(), std::vector<std::string>{"hr"});
}

TEST_F(Schema, SubclassInstancesGoIntoCollectionsOfTheirSuperclass) {
  struct Case { int32_t element; ValueCell value; int status; };
  // The element class takes its own subclasses but not its superclass: a Student or a Manager goes
  // into a bag of Persons, a Person does not go into a bag of Students. A Dept fits only where
  // Composite is the element class.
  const Case cases[] = {
      {1025, obj(1026, 2), 0}, {1025, obj(1027, 5), 0}, {1026, obj(1025, 1), KYT_ST_NOT_ADDED},
      {4, obj(1028, 6), 0},    {1025, obj(1028, 6), KYT_ST_NOT_ADDED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.element) + " takes " + idText(c.value));
    ValueCell bag{};
    ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, at(standin::classId(3, c.element)), 8, 0, nullptr, 1, 0, KYT_BAG, 0, &bag), 0);
    EXPECT_EQ(vql_OtlStAddVal(ctx(), &bag, &c.value, 0), c.status);
  }
}

// ---- the runtime's names ---------------------------------------------------------------------------

TEST(RuntimeNames, FormAndWordAnswers) {
  // This test uses no fixture class, so it resets the world itself, here and again at the end.
  standin::reset();
  MethodContext *ctx = standin::context();
  struct Case { const char *name; int form, bad, reserved, method; };
  // The form answers 6 for an empty name, 7 for one of 33 characters, 1 for a character that is
  // not allowed and 2 for a digit in front. Words are checked apart from form: "from" is well
  // formed but reserved, "self" is only a method word, and "From" passes because case counts.
  const Case cases[] = {
      {"age", 0, 0, 0, 0},     {"", 6, 0, 0, 0},       {"a23456789012345678901234567890123", 7, 0, 0, 0},
      {"a-b", 1, 0, 0, 0},     {"9lives", 2, 0, 0, 0}, {"_x9", 0, 0, 0, 0},
      {"from", 0, 1183745, 1, 0}, {"end", 0, 1183745, 1, 1}, {"self", 0, 0, 0, 1},
      {"From", 0, 0, 0, 0},    {"vql_workCF", 0, 1183745, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vql_RovwCheckNameString(ctx, c.name), c.form);
    EXPECT_EQ(vql_RovwCheckBadNameWord(ctx, c.name), c.bad);
    EXPECT_EQ(vql_RovwCheckReservedWord(ctx, c.name), c.reserved);
    EXPECT_EQ(vql_RovwCheckMethodWord(ctx, c.name), c.method);
  }
  // A null name is answered like an empty one. The next line holds the limit from the other side:
  // 32 characters are still accepted.
  EXPECT_EQ(vql_RovwCheckNameString(ctx, nullptr), 6);
  EXPECT_EQ(vql_RovwCheckNameString(ctx, "a2345678901234567890123456789012"), 0);
  // The new lists replace the old ones and do not add to them: "age" becomes reserved, while
  // "from" and "end" are free again.
  standin::setReservedWords({"age"});
  standin::setMethodWords({});
  EXPECT_EQ(vql_RovwCheckBadNameWord(ctx, "age"), 1183745);
  EXPECT_EQ(vql_RovwCheckBadNameWord(ctx, "from"), 0);
  EXPECT_EQ(vql_RovwCheckMethodWord(ctx, "end"), 0);
  // "age" was well formed in the table, so the 4 comes from the failure set here and is not a
  // verdict on the name.
  standin::failCall("vql_RovwCheckNameString", 1, 4);
  EXPECT_EQ(vql_RovwCheckNameString(ctx, "age"), 4);
  char scratch[1664];
  int32_t word = 0;
  // The record is emptied first, so that the comparison sees only the call that follows.
  standin::clearCalls();
  EXPECT_EQ(vql_Error2(10040001, 0, &word, 0, scratch), 0);
  EXPECT_EQ(standin::calls(), std::vector<std::string>{"vql_Error2"});
  // The word lists were changed above; the reset keeps them from reaching the next test.
  standin::reset();
}

}  // namespace
