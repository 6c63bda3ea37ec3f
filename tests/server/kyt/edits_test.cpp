// The stand-in's schema edits on their own: each changes the model of the fixture `hr` so that
// the readers give back what it wrote, or answers the status its state calls for and changes
// nothing.
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <cstring>
#include <functional>

#include "checked.h"

namespace {

using kyttest::StandIn;
using standin::Resource;
using standin::Value;

ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }
constexpr uint32_t kCollection = KYT_SEL_COLLECTION;
// Four classes of the fixture, all in family 3, which the tests name both as "hr" and as "fam".
// Student and Manager inherit from Person; Dept does not until a test puts it there.
const ValueCell kPerson = cls(3, 1025), kStudent = cls(3, 1026), kManager = cls(3, 1027), kDept = cls(3, 1028);

class Edits : public StandIn {
 protected:
  // The fixture is loaded again for each test, so an edit made in one test cannot reach the next.
  // If loading fails, the fatal assertion in SetUp keeps the test body from running on an empty
  // model.
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // A resource that was never counted has no entry in the map and reads as 0, so callers need not
  // tell "none left" from "none ever made".
  int held(Resource r) {
    auto c = standin::counts();
    auto it = c.held.find(r);
    return it == c.held.end() ? 0 : it->second;
  }
  // A selector as the lookup gives it: "flags family::class size arraySize @position", or the status.
  std::string selector(const ValueCell &c, const char *name, int kind = 1) {
    SelectorInfo *s = nullptr;
    // A nonzero status is returned as its decimal text, so one string comparison serves both a
    // found selector and a refusal. There is no record to free on that path.
    if (int st = vql_OtlClGetSelector(ctx(), &c, name, nullptr, kind, 2, 1, &s)) return std::to_string(st);
    char text[160];
    // Null names print as "-", since a null passed to %s is undefined. The text must be complete
    // before the free below, because the names are read through the record.
    std::snprintf(text, sizeof text, "%#x %s::%s %d %d @%d", s->flags, s->declaredFamily ? s->declaredFamily : "-",
                  s->declaredClassName ? s->declaredClassName : "-", s->size, s->arraySize, s->position);
    vql_OtlClFreeInheritinfo(ctx(), s);
    return text;
  }
  // The names of one of a class's own lists (or all its lists, inherited ones first).
  std::string names(const ValueCell &c, int list, bool inherited = false) {
    InheritInfo *info = nullptr;
    // Both calls take the same arguments, so the flag merely picks the function. As in selector(),
    // a failure comes back as the status in text, while an empty list gives an empty string.
    if (int st = (inherited ? vql_OtlClGetAllSelectors : vql_OtlClGetOwnSelectors)(ctx(), &c, 0, &info))
      return std::to_string(st);
    std::string out;
    for (const SelectorInfo *s = info->lists[list]; s; s = s->next) out += (out.empty() ? "" : " ") + std::string(s->name);
    vql_OtlClFreeInheritinfoList(ctx(), info);
    return out;
  }
  // The class must exist, as the lookup's pointer is dereferenced unchecked. The reference points
  // into the model, so the tests fetch the record again after an edit rather than keep it across
  // one.
  const standin::ClassRecord &record(const ValueCell &c) { return *standin::model().cls(c); }
  // The value of an instance's property, read as the library reads it.
  Value valueOf(int32_t serial, const char *name) {
    const standin::Instance *obj = standin::model().instance(serial);
    // Places count from 1, so the value of place p is at index p - 1. An instance may hold fewer
    // values than its class has places: if its list stops at 6 and the property is at 7, the value
    // reads as NIL.
    const int32_t p = standin::model().position(*standin::model().cls(obj->family, obj->classNumber), name);
    if (p <= 0) return Value::tuple(0, 0, {});  // no such item: not NIL either
    return static_cast<size_t>(p) <= obj->values.size() ? obj->values[static_cast<size_t>(p - 1)] : Value::nil();
  }
};

// Everything not given here stays zero or null: length, element count, description and type
// parameters are set by the caller where a test needs them. The strings are pointed to, not
// copied, so they must outlive the definition.
PropertyDef property(const char *name, uint32_t flags, const char *family, const char *className) {
  PropertyDef d{};
  d.name = name;
  d.flags = flags;
  d.familyName = family;
  d.className = className;
  return d;
}

// ---- properties ------------------------------------------------------------------------------------

TEST_F(Edits, AddedPropertiesAreReadBackWithTheirTypesAndPlaces) {
  PropertyDef nick = property("nick", 0x30, "systemCF", "String");
  nick.length = 12;
  nick.description = "a short name";
  ASSERT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &nick), 0);
  PropertyDef price = property("price", 0x2020, "systemCF", "Decimal");
  // The four bytes are 'A', the packed length, the precision and the scale: for precision 10 the
  // length is 10 / 2 + 1 = 6. Exactly four are copied, which leaves the literal's terminating zero
  // out.
  std::memcpy(price.typeParams, "A\x06\x0a\x02", 4);
  ASSERT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &price), 0);
  PropertyDef pts = property("pts", 0x1000130, "hr", "Point");
  pts.elementNum = 3;
  ASSERT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &pts), 0);
  PropertyDef later = property("later", 0x30, "hr", "Nobody");  // kept by its names
  ASSERT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &later), 0);

  // Person sees six items before the edits (oid, name, age, tags, scores, lucky), so nick gets
  // place 7. Student sees nine, so the same property gets place 10 there: a place belongs to the
  // class asked, not to the property.
  EXPECT_EQ(selector(kPerson, "nick"), "0x30 systemCF::String 12 0 @7");
  EXPECT_EQ(selector(kStudent, "nick"), "0x30 systemCF::String 12 0 @10");
  EXPECT_EQ(selector(kPerson, "price", 2), "0x2020 systemCF::Decimal 0 0 @0");
  EXPECT_EQ(selector(kPerson, "pts"), "0x1000130 hr::Point 0 3 @8");  // the names as they came
  EXPECT_EQ(selector(kPerson, "later"), "0x30 hr::Nobody 0 0 @9");
  // own() gives an index into the class's own selectors and a negative number when there is none,
  // which the cast would turn into a huge index. It is used unchecked here because the lookups
  // above have already found nick.
  const standin::Selector &n = record(kPerson).selectors[static_cast<size_t>(standin::model().own(record(kPerson), "nick", 0x30))];
  EXPECT_EQ(n.description, "a short name");
  EXPECT_EQ(n.type.cls.payload.i, KYT_STRING);
  // The class hr::Nobody does not exist, so the type keeps its names and an all-zero class
  // identifier. back() is the right selector because later was the last property added.
  EXPECT_EQ(standin::model().own(record(kPerson), "later", 0x30) >= 0 &&
                std::memcmp(&record(kPerson).selectors.back().type.cls, &vql_ZeroOid, sizeof(ValueCell)) == 0,
            true);
  // Instances that were there before the add read NIL for the new property. The check also proves
  // that the property is found, since valueOf() gives a tuple, not NIL, for an unknown name.
  EXPECT_TRUE(valueOf(1025, "nick").isNil());
  EXPECT_TRUE(valueOf(1026, "nick").isNil());
}

TEST_F(Edits, PropertyEditsRefusedByTheModelChangeNothing) {
  struct Case {
    const char *what;
    std::function<int()> edit;
    int status;
  };
  // The second digit of the flags picks the list: 0x30 is instance data and 0x20 class data, while
  // 0x400 in strict is the mandatory mark. The lambdas below capture these definitions by
  // reference, so they must stay alive until the loop has run.
  PropertyDef age = property("age", 0x30, "systemCF", "Integer"), name = property("name", 0x30, "systemCF", "String");
  PropertyDef strict = property("strict", 0x430, "systemCF", "Integer"), count = property("count", 0x20, "systemCF", "Integer");
  PropertyDef ageAsClassData = property("age", 0x20, "systemCF", "Integer");
  const ValueCell gone = cls(3, 1999);
  // The removals pass the same list flags in decimal: 48 is 0x30. That is why removing count with
  // 48 finds nothing, as count is class data. Modes 4 and 5 set and clear a mark, so 6 is
  // malformed.
  const Case cases[] = {
      {"an add of an own name", [&] { return vql_OtlClAddProp(ctx(), &kPerson, &age); }, KYT_ST_NAME_USED},
      {"an add of an own class data name", [&] { return vql_OtlClAddProp(ctx(), &kPerson, &count); }, KYT_ST_NAME_USED},
      {"an add of a superclass's name", [&] { return vql_OtlClAddProp(ctx(), &kStudent, &name); }, KYT_ST_NAME_IN_SUPER},
      {"a mandatory add where instances are", [&] { return vql_OtlClAddProp(ctx(), &kPerson, &strict); }, KYT_ST_KEEPS_VALUES},
      {"an add to no class", [&] { return vql_OtlClAddProp(ctx(), &gone, &age); }, KYT_ST_CLASS_UNKNOWN},
      {"a removal of a superclass's", [&] { return vql_OtlClRmvProp(ctx(), &kStudent, "name", 48); }, KYT_ST_INHERITED},
      {"a removal of none", [&] { return vql_OtlClRmvProp(ctx(), &kPerson, "nobody", 48); }, KYT_ST_NO_SELECTOR},
      {"a removal of the wrong kind", [&] { return vql_OtlClRmvProp(ctx(), &kPerson, "count", 48); }, KYT_ST_NO_SELECTOR},
      {"a removal of an index key", [&] { return vql_OtlClRmvProp(ctx(), &kPerson, "age", 48); }, KYT_ST_KEEPS_VALUES},
      {"a mandatory mark where NIL is held", [&] { return vql_OtlClSetMandatory(ctx(), &kPerson, "age", 4); }, KYT_ST_KEEPS_VALUES},
      {"a mandatory mark through a subclass", [&] { return vql_OtlClSetMandatory(ctx(), &kManager, "lucky", 4); }, KYT_ST_KEEPS_VALUES},
      {"a mark of an unknown mode", [&] { return vql_OtlClSetUnique(ctx(), &kPerson, "age", 6); }, KYT_ST_MALFORMED},
      {"a mark of none", [&] { return vql_OtlClSetUnique(ctx(), &kPerson, "nobody", 4); }, KYT_ST_NO_SELECTOR},
      {"a default of none", [&] { return vql_OtlClSetDefault(ctx(), &kPerson, "count", &vql_NilOid, 4); }, KYT_ST_NO_SELECTOR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The digests of Person and Student are joined and compared before and after each edit. Person
    // is the one to watch even when the edit goes through Manager, because lucky is defined in
    // Person and a mark would land there.
    const std::string before = standin::objectDigest(kPerson) + standin::objectDigest(kStudent);
    EXPECT_EQ(c.edit(), c.status);
    EXPECT_EQ(standin::objectDigest(kPerson) + standin::objectDigest(kStudent), before);
  }
  // A name in another list is no clash.
  EXPECT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &ageAsClassData), 0);
  // Both properties named age now exist side by side. Kind 2 finds the new class data, which has
  // no place in an instance, and kind 0 still finds the instance data at place 3.
  EXPECT_EQ(selector(kPerson, "age", 2), "0x20 systemCF::Integer 0 0 @0");
  EXPECT_EQ(selector(kPerson, "age", 0), "0x6230 systemCF::Integer 0 0 @3");
}

TEST_F(Edits, RemovedPropertiesLeaveTheClassesBelowAndTheirValues) {
  // The property goes from Person, its defining class, and the check through Student shows that
  // the classes below lose it as well, while the other names keep their order.
  ASSERT_EQ(vql_OtlClRmvProp(ctx(), &kPerson, "tags", 48), 0);
  EXPECT_EQ(selector(kStudent, "tags"), std::to_string(KYT_ST_NO_SELECTOR));
  EXPECT_EQ(names(kStudent, KYT_LIST_INSTANCE_DATA, true), "oid name age scores lucky school advisor grade");
  // The flag 32 is 0x20, the class data list. Count was the one entry there, so the list reads as
  // empty afterwards.
  ASSERT_EQ(vql_OtlClRmvProp(ctx(), &kPerson, "count", 32), 0);
  EXPECT_EQ(names(kPerson, KYT_LIST_CLASS_DATA), "");
  // A property added later does not come upon the removed one's values.
  ASSERT_EQ(vql_OtlClRmvProp(ctx(), &kPerson, "lucky", 48), 0);
  PropertyDef again = property("tags", 0x800130, "systemCF", "String");
  ASSERT_EQ(vql_OtlClAddProp(ctx(), &kPerson, &again), 0);
  // If a removal left its value behind in an instance, the new property could take over that place
  // and show it. NIL shows that the old values went with their properties, and the name below that
  // the remaining ones still match their places.
  EXPECT_TRUE(valueOf(1025, "tags").isNil());
  EXPECT_TRUE(valueOf(1026, "tags").isNil());
  EXPECT_EQ(valueOf(1025, "name"), Value::string("Ann"));
}

TEST_F(Edits, MarksAndDefaultsChangeTheDefiningClass) {
  // Name is defined in Person, so a mark asked for through Manager changes Person's selector and
  // is seen by every class below it. The mark shows as the 0x4000 bit, next to 0x400 for
  // mandatory.
  ASSERT_EQ(vql_OtlClSetUnique(ctx(), &kManager, "name", 4), 0);
  EXPECT_EQ(selector(kPerson, "name"), "0x4430 systemCF::String 40 0 @2");
  // Mode 5 clears what mode 4 sets. For name, 0x4430 less the mandatory 0x400 gives 0x4030; for
  // age, 0x6230 less the unique 0x4000 gives 0x2230. Reading through Student shows the change
  // inherited, with age at place 9 there and 3 in Person.
  ASSERT_EQ(vql_OtlClSetMandatory(ctx(), &kPerson, "name", 5), 0);
  ASSERT_EQ(vql_OtlClSetUnique(ctx(), &kPerson, "age", 5), 0);
  EXPECT_EQ(selector(kStudent, "name"), "0x4030 systemCF::String 40 0 @2");
  EXPECT_EQ(selector(kStudent, "age"), "0x2230 systemCF::Integer 0 0 @9");
  ASSERT_EQ(vql_OtlClSetMandatory(ctx(), &kStudent, "school", 4), 0);  // Bob has one
  EXPECT_EQ(selector(kStudent, "school"), "0x430 systemCF::String 0 0 @7");
  ASSERT_EQ(vql_OtlClSetMandatory(ctx(), &kPerson, "count", 4), 0);  // class data: no instances asked

  const ValueCell nine = values().integer(9);
  // Set through Student, the default is stored in Person. Age is index 1 and tags index 2 of
  // Person's own selectors, although their places are 3 and 4: indexes count from 0, and oid, at
  // place 1, is not among them.
  ASSERT_EQ(vql_OtlClSetDefault(ctx(), &kStudent, "age", &nine, 4), 0);
  EXPECT_EQ(record(kPerson).selectors[1].defaultValue, Value::integer(9));
  const ValueCell set = values().collection(KYT_SET, KYT_STRING, {values().string("x")});
  ASSERT_EQ(vql_OtlClSetDefault(ctx(), &kPerson, "tags", &set, 4), 0);
  EXPECT_EQ(selector(kPerson, "tags"), "0x800330 systemCF::String 0 0 @4");
  EXPECT_EQ(record(kPerson).selectors[2].defaultValue,
            Value::collection(KYT_SET, cls(1, KYT_STRING), {Value::string("x")}));
  // Giving NIL as the default takes the 9 set above away again, rather than being refused as a
  // value of the wrong class.
  ASSERT_EQ(vql_OtlClSetDefault(ctx(), &kPerson, "age", &vql_NilOid, 4), 0);
  EXPECT_EQ(record(kPerson).selectors[1].defaultValue, Value::nil());
}

// ---- methods, procedures and triggers --------------------------------------------------------------

TEST_F(Edits, AddedMethodsKeepTheirParametersAsTheirValueInformationSays) {
  // The status starts at -1, so the 0 checked below must have been written by the call.
  int32_t status = -1;
  const uint8_t decimal[4] = {'A', 6, 10, 2};
  // Each call builds the value information of one parameter. The last two arguments are its length
  // and its array size: note is read back with size 20 and who with array size 4.
  OidValueInfo *first = vql_RovwParaOvinfo(ctx(), "amount", "systemCF", "Decimal", 0, decimal, &vql_NilOid, 0,
                                           &status, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(status, 0);
  OidValueInfo *second = vql_RovwParaOvinfo(ctx(), "who", "hr", "Person", 0x880100, nullptr, &vql_NilOid, 0,
                                            &status, 0, 4);
  OidValueInfo *third = vql_RovwParaOvinfo(ctx(), "note", "systemCF", "String", 0, nullptr, &vql_NilOid, 0, &status,
                                           20, 0);
  ASSERT_EQ(first->count, KYT_PARAM_ITEMS);
  EXPECT_EQ(std::string(static_cast<const char *>(first->items[KYT_PARAM_NAME].value.payload.p)), "amount");
  EXPECT_EQ(first->items[KYT_PARAM_DECLARED].value.payload.i, KYT_DECIMAL);
  // A length of 0 was passed, and the item is flagged as NIL instead of carrying a zero. The
  // default is handled apart, by an item that says whether there is one.
  EXPECT_EQ(first->items[KYT_PARAM_LENGTH].flags & KYT_VI_NIL, uint32_t{KYT_VI_NIL});
  EXPECT_EQ(first->items[KYT_PARAM_HAS_DEFAULT].value.payload.b, 0);
  EXPECT_EQ(held(Resource::ValueInfo), 3);
  // The nodes live on the stack and are linked amount, who, note, which is the order the method
  // keeps them in. Only the value information they point to was allocated by the calls above.
  ParamNode nodes[3] = {{&nodes[1], first}, {&nodes[2], second}, {nullptr, third}};
  MethodDef def{};
  def.methodName = "pay";
  // 0x50 puts the method in the instance method list; the 0x2000 bit is kept with it, so the
  // selector reads 0x2050.
  def.resultFlags = 0x50 | 0x2000;
  def.classFamily = "fam";
  def.resultFamily = "systemCF";
  def.resultClass = "Date";
  def.description = "pays";
  def.parameters = nodes;
  ASSERT_EQ(vql_OtlClAddMethod(ctx(), &kPerson, &def), 0);
  // The list is freed before the method is read back, so the parameters checked below must be the
  // model's own copies. The held count falling from 3 to 0 shows that each piece of value
  // information was released.
  EXPECT_EQ(vql_OtlFreeOidvalinfoList(ctx(), nodes), 0);
  EXPECT_EQ(held(Resource::ValueInfo), 0);
  EXPECT_TRUE(standin::misuse().empty());

  EXPECT_EQ(selector(kManager, "pay"), "0x2050 systemCF::Date 0 0 @0");
  EXPECT_EQ(names(kPerson, KYT_LIST_INSTANCE_METHODS), "rename pay");
  SelectorInfo *s = nullptr;
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &kPerson, "pay", nullptr, 1, 2, 1, &s), 0);
  // The procedure is looked up by its number and belongs to the model, so the pointer stays good
  // after the selector record is freed on the next line.
  const standin::Procedure *p = standin::model().procedure(s->procedure.procedure);
  vql_OtlClFreeInheritinfo(ctx(), s);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->language, "merl");
  EXPECT_FALSE(p->source);
  EXPECT_EQ(p->description, "pays");
  ASSERT_EQ(p->parameters.size(), 3u);
  const standin::Parameter &amount = p->parameters[0], &who = p->parameters[1], &note = p->parameters[2];
  EXPECT_EQ(amount.name, "amount");
  // Both strings are built with an explicit length of 4, since the type bytes are binary and not
  // text that ends at a zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(amount.type.typeParams.data()), 4), std::string("A\x06\x0a\x02", 4));
  EXPECT_EQ(amount.type.cls.payload.i, KYT_DECIMAL);
  EXPECT_EQ(who.type.family, "hr");
  EXPECT_EQ(who.type.cls.payload.i, 1025);
  EXPECT_EQ(who.type.flags, 0x880100u);
  EXPECT_EQ(who.type.arraySize, 4);
  EXPECT_EQ(note.type.size, 20);
  EXPECT_FALSE(note.defaultValue);

  // A clash in the same list, in a superclass's, and a method of another list of that name; a
  // family other than the class's.
  def.parameters = nullptr;
  // The family fin exists but is not Person's, and is refused all the same. With hr the call gets
  // as far as the name, which is now taken in Person itself and, for Student, in a superclass.
  def.classFamily = "fin";
  EXPECT_EQ(vql_OtlClAddMethod(ctx(), &kPerson, &def), KYT_ST_NO_FAMILY);
  def.classFamily = "hr";
  EXPECT_EQ(vql_OtlClAddMethod(ctx(), &kPerson, &def), KYT_ST_NAME_USED);
  EXPECT_EQ(vql_OtlClAddMethod(ctx(), &kStudent, &def), KYT_ST_NAME_IN_SUPER);
  // 0x40 is the class method list. The clash is judged list by list, so Student may have its own
  // pay there while it inherits Person's instance method of the same name.
  def.resultFlags = 0x40;
  EXPECT_EQ(vql_OtlClAddMethod(ctx(), &kStudent, &def), 0);
  EXPECT_EQ(selector(kStudent, "pay", 2), "0x40 systemCF::Date 0 0 @0");
}

TEST_F(Edits, MethodsAndTriggersAreRemovedFromTheirOwnClassOnly) {
  EXPECT_EQ(vql_OtlClRmvMethod(ctx(), &kStudent, "rename", 0x50), KYT_ST_INHERITED);
  EXPECT_EQ(vql_OtlClRmvMethod(ctx(), &kPerson, "rename", 0x40), KYT_ST_NO_SELECTOR);
  // The procedure's number has to be read before the removal, because the selector that holds it
  // is gone afterwards. It is then used to show that the procedure was removed along with its
  // method.
  const int32_t procedure = record(kPerson).selectors[static_cast<size_t>(standin::model().own(record(kPerson), "rename", 0x50))].procedure;
  ASSERT_EQ(vql_OtlClRmvMethod(ctx(), &kPerson, "rename", 0x50), 0);
  EXPECT_EQ(names(kStudent, KYT_LIST_INSTANCE_METHODS, true), "");
  EXPECT_EQ(standin::model().procedure(procedure), nullptr);

  // Student is refused because t belongs to Person, which is a different status from that for v,
  // which no class here has. After the removal of t, u is what remains.
  EXPECT_EQ(vql_OtlClRmvTrigger(ctx(), &kStudent, "t"), KYT_ST_INHERITED);
  EXPECT_EQ(vql_OtlClRmvTrigger(ctx(), &kPerson, "v"), KYT_ST_NO_SELECTOR);
  ASSERT_EQ(vql_OtlClRmvTrigger(ctx(), &kPerson, "t"), 0);
  ASSERT_EQ(record(kPerson).triggers.size(), 1u);
  EXPECT_EQ(record(kPerson).triggers[0].name, "u");
}

TEST_F(Edits, ProcedureSourcesAndLanguagesOfTheMethodsAClassSees) {
  SelectorInfo *s = nullptr;
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &kManager, "rename", nullptr, 1, 2, 1, &s), 0);
  // The reference is copied out of the record, which is freed on the next line, and serves for all
  // the calls that follow.
  const ProcRef rename = s->procedure;
  vql_OtlClFreeInheritinfo(ctx(), s);
  struct Case { const char *word, *language; };
  const Case cases[] = {{"kc", "c"}, {"kcc", "c++"}, {"rov", "merl"}, {"asm", "asm"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    // Rename is Person's method, yet its source can be defined through Manager, which inherits it.
    // Each turn replaces the language and source of the turn before, so the table also tests
    // redefinition.
    ASSERT_EQ(vql_OtlPcDefProc(ctx(), &kManager, &rename, "return 1;", 0, c.word), 0);
    EXPECT_EQ(standin::model().procedure(rename.procedure)->language, c.language);
    EXPECT_EQ(standin::model().procedure(rename.procedure)->source, "return 1;");
  }
  // The procedure of a trigger, or of a method the class does not see.
  const ProcRef trigger{record(kPerson).triggers[0].procedure, 0};
  // A trigger's procedure exists, but it is not that of a method, so it is refused even for the
  // class that owns the trigger. Dept is refused rename because it does not inherit from Person.
  EXPECT_EQ(vql_OtlPcDefProc(ctx(), &kPerson, &trigger, "x", 0, "rov"), KYT_ST_NO_SELECTOR);
  EXPECT_EQ(vql_OtlPcDefProc(ctx(), &kDept, &rename, "x", 0, "rov"), KYT_ST_NO_SELECTOR);
}

// ---- indexes and superclasses ------------------------------------------------------------------------

TEST_F(Edits, IndexesKeepTheClassThatDefinesEachKey) {
  // The list is built from its tail, so the key order is name, then level. Each node names the
  // class that defines its property: name comes from Person although the index is Manager's.
  IndexKeyNode level{nullptr, "level", "fam", "Manager"};
  IndexKeyNode name{&level, "name", "hr", "Person"};
  const IndexDef def{&kManager, "byName", &name};
  ASSERT_EQ(vql_OtlClCreateIndex(ctx(), &def), 0);
  // The reference points into Manager's list of indexes, so it is read in full before a later call
  // creates or drops one.
  const standin::Index &made = record(kManager).indexes.back();
  EXPECT_EQ(made.name, "byName");
  EXPECT_EQ(made.properties, (std::vector<std::string>{"name", "level"}));
  ASSERT_EQ(made.keyClasses.size(), 2u);
  EXPECT_EQ(made.keyClasses[0].payload.i, 1025);
  EXPECT_EQ(made.keyClasses[1].payload.i, 1027);
  EXPECT_EQ(record(kPerson).indexes[0].keyClasses[1].payload.i, 1025);  // the fixture's, alike

  EXPECT_EQ(vql_OtlClCreateIndex(ctx(), &def), KYT_ST_INDEX_USED);
  // Each key fails for a reason of its own: an unknown class, an unknown family, and a property
  // that Student defines but Person does not. The index names a, b and c are unused, so a name
  // clash cannot be what is answered.
  IndexKeyNode stray{nullptr, "name", "hr", "Nobody"}, foreign{nullptr, "name", "nope", "Person"},
      notDefined{nullptr, "school", "hr", "Person"};
  const IndexDef strays[] = {{&kManager, "a", &stray}, {&kManager, "b", &foreign}, {&kManager, "c", &notDefined}};
  EXPECT_EQ(vql_OtlClCreateIndex(ctx(), &strays[0]), KYT_ST_CLASS_NOT_FOUND);
  EXPECT_EQ(vql_OtlClCreateIndex(ctx(), &strays[1]), KYT_ST_NO_FAMILY);
  EXPECT_EQ(vql_OtlClCreateIndex(ctx(), &strays[2]), KYT_ST_NO_SELECTOR);
  // Idx1 belongs to Person, and an index is dropped through its own class alone, so Manager is
  // told that there is none.
  EXPECT_EQ(vql_OtlClDropIndex(ctx(), &kManager, "idx1"), KYT_ST_NO_INDEX);
  ASSERT_EQ(vql_OtlClDropIndex(ctx(), &kPerson, "idx1"), 0);
  ASSERT_EQ(record(kPerson).indexes.size(), 1u);
  EXPECT_EQ(record(kPerson).indexes[0].name, "idx2");
  EXPECT_EQ(vql_OtlClRmvProp(ctx(), &kPerson, "name", 48), KYT_ST_KEEPS_VALUES);  // a key below it
  ASSERT_EQ(vql_OtlClDropIndex(ctx(), &kManager, "byName"), 0);
  EXPECT_EQ(vql_OtlClRmvProp(ctx(), &kPerson, "name", 48), 0);
}

TEST_F(Edits, SuperclassesAddedAndRemovedRelayTheirInstances) {
  struct Case { ValueCell c; const char *family, *className; int status; };
  const Case refused[] = {
      {kPerson, "hr", "Student", KYT_ST_CYCLE},         {kPerson, "hr", "Person", KYT_ST_CYCLE},
      {kStudent, "hr", "Person", KYT_ST_ALREADY_SUPER}, {kStudent, "fam", "Composite", KYT_ST_ALREADY_SUPER},
      {kPerson, "hr", "Nobody", KYT_ST_CLASS_UNKNOWN},
  };
  // A class counts as its own superclass for the cycle check. Composite is refused for Student
  // although it is reached through Person, so the check for an existing superclass follows the
  // whole chain and not just the direct ones.
  for (const Case &c : refused) {
    SCOPED_TRACE(c.className);
    EXPECT_EQ(vql_OtlClAddSuper(ctx(), &c.c, c.family, c.className), c.status);
  }
  ASSERT_EQ(vql_OtlClAddSuper(ctx(), &kDept, "hr", "Person"), 0);
  ASSERT_EQ(record(kDept).supers.size(), 1u);  // no longer directly under Composite
  EXPECT_EQ(record(kDept).supers[0].payload.i, 1025);
  // The inherited items come first, so Dept's own budget now follows six of Person's. Instance
  // 1030 still reads 100 for it, which shows that its values were moved along with the places.
  EXPECT_EQ(names(kDept, KYT_LIST_INSTANCE_DATA, true), "oid name age tags scores lucky budget head address");
  EXPECT_EQ(valueOf(1030, "budget"), Value::integer(100));
  EXPECT_TRUE(valueOf(1030, "name").isNil());
  // A value is stored in an inherited item here so that the end of the test can tell whether
  // removing the superclass really discards it.
  standin::InstanceBuilder(standin::editModel(), 1030).set("name", Value::string("Sales"));
  EXPECT_EQ(valueOf(1030, "name"), Value::string("Sales"));

  const ValueCell composite = cls(3, KYT_COMPOSITE);
  // Composite is now above Dept only by way of Person, and a superclass must be a direct one to be
  // removed. The zero identifier gets the same answer.
  EXPECT_EQ(vql_OtlClRmvSuper(ctx(), &kDept, &composite), KYT_ST_NOT_SUPER);
  EXPECT_EQ(vql_OtlClRmvSuper(ctx(), &kDept, &vql_ZeroOid), KYT_ST_NOT_SUPER);
  // Person was the one direct superclass, so removing it puts Dept back under Composite instead of
  // leaving it with none. That is why oid stays in the list.
  ASSERT_EQ(vql_OtlClRmvSuper(ctx(), &kDept, &kPerson), 0);
  ASSERT_EQ(record(kDept).supers.size(), 1u);
  EXPECT_EQ(record(kDept).supers[0].payload.i, KYT_COMPOSITE);
  EXPECT_EQ(names(kDept, KYT_LIST_INSTANCE_DATA, true), "oid budget head address");
  EXPECT_EQ(valueOf(1030, "budget"), Value::integer(100));
  // Seen anew, the item does not bring back the value it had.
  ASSERT_EQ(vql_OtlClAddSuper(ctx(), &kDept, "fam", "Person"), 0);
  EXPECT_TRUE(valueOf(1030, "name").isNil());
}

// ---- the runtime's conversions of defaults ------------------------------------------------------------

// One value into any number class, Real too; its bodies are the caller's.
TEST_F(Edits, ConversionsOfOneValueIntoEachNumberClass) {
  // Each shown text is the result's class number and its rendering. Ties round away from zero: 2.5
  // becomes 3, and -0.125 at scale 2 becomes -0.13. Precision 10 takes 10 / 2 + 1 = 6 packed
  // bytes, whose last half byte is the sign, d for minus.
  const struct {
    ValueCell value;
    const char *cls;
    int precision, scale, status;
    const char *shown;
  } cases[] = {
      {values().integer(3), "Real", 0, 0, 0, "194 3"},
      {values().decimal("-1.25", 3, 2), "Real", 0, 0, 0, "194 -1.25"},
      {values().real(2.5), "Integer", 0, 0, 0, "133 3"},
      {values().real(-0.125), "Decimal", 10, 2, 0, "195 decimal(10,2) 00000000013d"},
      {values().shortValue(-4), "Float", 0, 0, 0, "135 -4"},
      {values().string("1"), "Real", 0, 0, KYTROV_NOT_A_NUMBER, ""},
      {values().integer(1), "Date", 0, 0, KYTROV_NOT_CONVERTIBLE, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(kythost::render(c.value) + " into " + c.cls);
    const int before = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
    ValueCell out = kythost::untouched();
    ASSERT_EQ(vql_RvbConvert(ctx(), &c.value, "systemCF", c.cls, c.precision, c.scale, 0, &out), c.status);
    // A refused conversion leaves no body behind, so there is nothing to free. After a successful
    // one the count must return to its former value, whether or not the class has a body outside
    // the cell.
    if (c.status) continue;
    EXPECT_EQ(std::to_string(out.classNumber) + " " + kythost::render(out), c.shown);
    vql_OtlFreeOid(ctx(), &out);
    EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), before);
  }
  // The refusal comes before a result is written, which is why a null result pointer can be passed
  // here.
  EXPECT_EQ(vql_RvbConvert(ctx(), &vql_NilOid, "nope", "Integer", 0, 0, 0, nullptr), KYTROV_NOT_CONVERTIBLE);
}

// With the collection flag, a collection's elements into a new collection of the kind the flags
// name: a Set keeps each converted value once, an Array its size, a Decimal its type.
TEST_F(Edits, ConversionsOfACollectionsElements) {
  const ValueCell reals = values().collection(KYT_BAG, KYT_REAL, {values().real(1.5), values().real(2.5), values().real(1.5)});
  struct Case {
    const char *cls;
    uint32_t flags;
    int32_t arraySize;
    const char *elements;
  };
  // The elements 1.5, 2.5, 1.5 convert to 2, 3, 2. The Set drops the second 2 although duplicates
  // are judged after conversion, and the Bag keeps it. Decimal(4,1) packs 1.5 into 4 / 2 + 1 = 3
  // bytes, 00015c.
  const Case cases[] = {
      {"Integer", kCollection | KYT_SET, 0, "2 3"},
      {"Integer", kCollection | KYT_BAG, 0, "2 3 2"},
      {"Decimal", kCollection | KYT_ARRAY, 3, "decimal(4,1) 00015c decimal(4,1) 00025c decimal(4,1) 00015c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cls);
    ValueCell out{};
    ASSERT_EQ(vql_RvbConvert3(ctx(), &reals, "systemCF", c.cls, 4, 1, 0, &out, c.arraySize, c.flags, 1), 0);
    std::string shown;
    for (const ValueCell &e : values().elementsOf(out)) shown += (shown.empty() ? "" : " ") + kythost::render(e);
    EXPECT_EQ(shown, c.elements);
    uint32_t kind = 0;
    int32_t count = 0;
    ASSERT_EQ(vql_OtlStGetCollectionType(ctx(), &out, &kind, &count), 0);
    EXPECT_EQ(kind, c.flags & KYT_COLLECTION_KIND_MASK);
  }
  // An element that does not convert makes no collection.
  const ValueCell big = values().collection(KYT_SET, KYT_REAL, {values().real(1e40)});
  // 1e40 is a valid Real but lies beyond the largest Float, about 3.4e38. The count taken before
  // the call shows that a failing element leaves no half-filled collection behind.
  const int collections = standin::collectionCount();
  ValueCell out = kythost::untouched();
  EXPECT_EQ(vql_RvbConvert3(ctx(), &big, "systemCF", "Float", 0, 0, 0, &out, 0, kCollection | KYT_SET, 1),
            KYTROV_OUT_OF_RANGE);
  EXPECT_EQ(standin::collectionCount(), collections);
  // Without the flag a collection is no number.
  EXPECT_EQ(vql_RvbConvert3(ctx(), &reals, "systemCF", "Integer", 0, 0, 0, &out, 0, 0, 1), KYTROV_NOT_A_NUMBER);
}

// ---- lookups and the class digest --------------------------------------------------------------------

TEST_F(Edits, LookupKindsTakeTheListsInTheirOrder) {
  // The class reuses its names across lists: v is instance data, class data and an instance
  // method, w is class data and a class method, and m is a method of both sorts.
  standin::SchemaModel &m = standin::editModel();
  standin::Schema(m).cls(3, 1040, "Mixed")
      .data("v", standin::types::integer())
      .classData("v", standin::types::string(), Value::nil())
      .method(0x50, "v", standin::types::voidType())
      .classData("w", standin::types::string(), Value::nil())
      .method(0x40, "w", standin::types::voidType())
      .method(0x50, "m", standin::types::voidType())
      .method(0x40, "m", standin::types::voidType());
  const ValueCell mixed = cls(3, 1040);
  struct Case { const char *name; int kind; const char *flags; };
  // Kind 0 looks at data alone, instance data first, so m is not found and its status is the text
  // expected. Kinds 1 and 2 prefer data to methods: w gives 0x20 with either. Kind 2 passes over
  // instance data, so v gives 0x20 there.
  const Case cases[] = {
      {"v", 0, "0x2030"}, {"v", 1, "0x2030"}, {"v", 2, "0x20"}, {"w", 0, "0x20"}, {"w", 1, "0x20"},
      {"w", 2, "0x20"},   {"m", 1, "0x50"},   {"m", 2, "0x40"}, {"m", 0, "1183815"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
    const std::string got = selector(mixed, c.name, c.kind);
    // The flags are the text before the first blank. A status has no blank, so find() gives npos
    // and substr() keeps the whole number.
    EXPECT_EQ(got.substr(0, got.find(' ')), c.flags);
  }
}

TEST_F(Edits, AClassObjectsDigestFollowsItsClass) {
  const std::string before = standin::objectDigest(kPerson);
  EXPECT_FALSE(before.empty());
  // Asking twice without an edit must give the same text; otherwise the comparisons before and
  // after an edit would prove nothing.
  EXPECT_EQ(standin::objectDigest(kPerson), before);
  ASSERT_EQ(vql_OtlClDropIndex(ctx(), &kPerson, "idx2"), 0);
  EXPECT_NE(standin::objectDigest(kPerson), before);
  const std::string student = standin::objectDigest(kStudent);
  SelectorInfo *s = nullptr;
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &kPerson, "rename", nullptr, 1, 2, 1, &s), 0);
  // The record is freed after this call because the procedure reference is passed from inside it.
  // The source changed is that of Person's method, which Student inherits, yet Student's digest
  // stays as it was.
  ASSERT_EQ(vql_OtlPcDefProc(ctx(), &kPerson, &s->procedure, "new source", 0, "rov"), 0);
  vql_OtlClFreeInheritinfo(ctx(), s);
  EXPECT_EQ(standin::objectDigest(kStudent), student);  // only its own class's text
}

TEST_F(Edits, EditsAreUndoneByRestoringASnapshot) {
  // The snapshot is taken before two edits of different kinds, one to the superclasses and one to
  // the triggers, and restoring it must undo both.
  const standin::Snapshot start = standin::snapshot();
  ASSERT_EQ(vql_OtlClAddSuper(ctx(), &kDept, "hr", "Person"), 0);
  ASSERT_EQ(vql_OtlClRmvTrigger(ctx(), &kPerson, "t"), 0);
  standin::restore(start);
  EXPECT_EQ(record(kDept).supers[0].payload.i, KYT_COMPOSITE);
  EXPECT_EQ(record(kPerson).triggers.size(), 2u);
}

}  // namespace
