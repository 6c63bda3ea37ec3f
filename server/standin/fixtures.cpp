// The system families every world starts with, and the named fixtures built into a world on
// request. A fixture is one function here; later work adds its lines to it.
#include <server/schema.h>

#include <string_view>

#include "internal.h"

namespace standin {

namespace {

// Fills a SchemaModel from code: first the system family, then a work copy of its classes, and on
// request a named set of user classes, instances and session state. The class table is turned into
// classes in one pass; later blocks reopen some of them by number to add fields, so that pass has
// to come first. Fixtures are functions looked up by name in a second table, and the model's own
// set of loaded names keeps one from being built into it twice.
struct SystemClass {
  int32_t number;
  const char *name;
  bool tuple;
  bool underComposite;
};

// The system family: the classes the library names by number, and the classes of the server's
// own facilities, all below 1025.
constexpr SystemClass kSystemClasses[] = {
    {KYT_CLASS_OBJECT, "ClassManager", false, false},
    {2, "vql_NilSet", false, false},
    {5, "vql_Composite2", false, true},
    {6, "FamilyManager", false, false},
    {7, "Procedure", false, false},
    {8, "Session", false, false},
    {9, "Transaction", false, false},
    {10, "LongTransaction", false, false},
    {11, "Workspace", false, false},
    {12, "Store", false, false},
    {13, "SystemStats", false, false},
    {14, "Journal", false, false},
    {15, "AccessGroup", false, false},
    {16, "AccessPriv", false, false},
    {17, "Timepoint", false, false},
    {18, "Chrono", false, false},
    {KYT_TUPLE, "Tuple", true, false},
    {KYT_LOCALE, "Locale", false, true},
    {KYT_FILE, "File", false, true},
    {KYT_VERSION, "Version", false, true},
    {KYT_VERSION_MANAGER, "VersionManager", false, true},
    {KYT_SHORT, "Short", false, false},
    {KYT_INTEGER, "Integer", false, false},
    {KYT_FLOAT, "Float", false, false},
    {KYT_BOOLEAN, "Boolean", false, false},
    {KYT_EMPTY, "Void", false, false},
    {KYT_DATE, "Date", false, false},
    {KYT_TIME, "Time", false, false},
    {KYT_TIMESTAMP, "TimeStamp", false, false},
    {KYT_REAL, "Real", false, false},
    {KYT_DECIMAL, "Decimal", false, false},
    {KYT_STRING, "String", false, false},
    {KYT_BYTESEQUENCE, "ByteSequence", false, false},
    {KYT_PROPERTY_INFO, "vql_PropInfo", true, false},
    {KYT_PROPERTY_INFO2, "vql_PropInfo2", true, false},
    {KYT_METHOD_INFO, "vql_MethodInfo", true, false},
    {KYT_METHOD_INFO2, "vql_MethodInfo2", true, false},
    {KYT_TRIGGER_INFO, "vql_TriggerInfo", true, false},
    {KYT_VERSIONING_INFO, "vql_VersioningInfo", true, false},
    {KYT_LONG_TRANSACTION_INFO, "vql_LTInfo", true, false},
    {KYT_LOCK_STATUS_INFO, "vql_LockStatus", true, false},
    {KYT_PRIVILEGE_INFO, "vql_PrivInfo", true, false},
};

// The steps depend on each other: classes, then their fields, then the default Locale sized from
// those fields, and last the work family, copied from what sys.classes holds by then. A system
// class added after the copying loop would have no counterpart there.
void systemFamilies(SchemaModel &m) {
  Schema s(m);
  Family &sys = s.family(KYT_SYSTEM_FAMILY, "systemCF", "systemCF");
  sys.system = true;
  for (const SystemClass &c : kSystemClasses) {
    ClassBuilder b = c.tuple ? s.tupleClass(KYT_SYSTEM_FAMILY, c.number, c.name)
                             : s.cls(KYT_SYSTEM_FAMILY, c.number, c.name);
    // A class made by cls starts with a superclass, which the rows not marked underComposite must
    // lose: Session ends with none, while File and Locale keep theirs. Tuple classes stay as
    // tupleClass made them. positions is emptied along with supers so that nothing tied to the
    // dropped superclass remains.
    if (!c.underComposite && !c.tuple) {
      b.record().supers.clear();
      b.record().positions.clear();
    }
    b.size(0);
  }
  // Locale: oid and five more items that the server keeps, "name", then fifteen optional ones;
  // and the system Locale "default", the session's.
  {
    using namespace types;
    // Picks up the class the table pass made, by number. The order of the data calls is the order
    // of the fields: five vql_ items, "name", the two zone numbers and the thirteen texts of the
    // loop below.
    ClassBuilder locale(m, KYT_SYSTEM_FAMILY, KYT_LOCALE);
    locale.data("vql_owner", string()).data("vql_createdTime", timestamp(6)).data("vql_updatedTime", timestamp(6))
        .data("vql_system", boolean()).data("vql_number", integer()).data("name", string(32))
        .data("zoneHours", integer()).data("zoneMinutes", integer());
    for (const char *text : {"dateFormat", "timeFormat", "amText", "pmText", "calendar", "dayNames", "shortDayNames",
                             "monthNames", "shortMonthNames", "decimalPoint", "thousandsSeparator", "currencySymbol",
                             "language"})
      locale.data(text, string());
  }
  // Versioning: a Version, and the version manager of a versioned object (schema.h).
  {
    using namespace types;
    // Versions refer to other Versions and to their manager, and the manager refers back to
    // Versions. The circle does no harm because a type names its class by family and number, and
    // both classes exist since the table pass.
    const TypeDecl version = of(KYT_SYSTEM_FAMILY, KYT_VERSION);
    ClassBuilder(m, KYT_SYSTEM_FAMILY, KYT_VERSION)
        .data("id", integer()).data("name", string()).data("comment", string()).data("createdTime", timestamp(6))
        .data("parents", setOf(version)).data("children", setOf(version))
        .data("manager", of(KYT_SYSTEM_FAMILY, KYT_VERSION_MANAGER)).data("vql_dataObject", of(KYT_SYSTEM_FAMILY, KYT_COMPOSITE));
    ClassBuilder(m, KYT_SYSTEM_FAMILY, KYT_VERSION_MANAGER)
        .data("vql_versions", bagOf(version)).data("vql_currentVersion", version).data("vql_lastVersion", version)
        .data("vql_firstVersion", version).data("vql_dataObject", of(KYT_SYSTEM_FAMILY, KYT_COMPOSITE));
  }
  // Composite has no row in the table, so its layout is asked for separately. The lookup is
  // dereferenced directly: the class must exist by this point.
  m.layout(*m.cls(KYT_SYSTEM_FAMILY, KYT_COMPOSITE));
  {
    // Indexing creates the entry when it is absent, so the serial that serves as key has to be
    // written into the record as well, along with its class.
    Instance &d = m.instances[kDefaultLocaleSerial];
    d.serial = kDefaultLocaleSerial;
    d.family = KYT_SYSTEM_FAMILY;
    d.classNumber = KYT_LOCALE;
    // Has to follow the data calls on Locale, because the number of slots comes from its fields.
    // The slots start as nil, and only "name" and "vql_system" then get a value.
    d.values.assign(m.fields(*m.cls(KYT_SYSTEM_FAMILY, KYT_LOCALE)).size(), Value::nil());
    // position counts from 1 and values from 0: the field at position 1 lives in values[0].
    d.values[m.position(*m.cls(KYT_SYSTEM_FAMILY, KYT_LOCALE), "name") - 1] = Value::string("default");
    d.values[m.position(*m.cls(KYT_SYSTEM_FAMILY, KYT_LOCALE), "vql_system") - 1] = Value::boolean(true);
  }
  // The system families' method directory is named after them.
  sys.directory = sys.name;

  // The property-information tuples: the fields of the property-adding method's arguments, and
  // at level 1 the collection, tuple and defining-class fields after them.
  {
    using namespace types;
    // The first eleven fields are common and KYT_PROPERTY_INFO2 appends six, so positions 1 to 11
    // mean the same in both classes. A further common field would shift those six.
    for (const int32_t number : {KYT_PROPERTY_INFO, KYT_PROPERTY_INFO2}) {
      ClassBuilder b(m, KYT_SYSTEM_FAMILY, number);
      b.data("propType", integer()).data("name", string()).data("CFName", string()).data("className", string())
          .data("isClass", boolean()).data("isSet", boolean()).data("description", string())
          .data("precision", integer()).data("scale", integer()).data("isMandatory", boolean())
          .data("isUnique", boolean());
      if (number == KYT_PROPERTY_INFO2)
        b.data("elementNum", integer()).data("isTuple", boolean()).data("parameterizedCFName", string())
            .data("parameterizedClassName", string()).data("definingCFName", string())
            .data("definingClassName", string());
    }
  }

  // The method-information tuples, one per result and parameter, and the trigger-information tuple.
  {
    using namespace types;
    // The two layouts part after the sixth field. KYT_METHOD_INFO has defaultText at 7,
    // argPrecision at 8 and argScale at 9; KYT_METHOD_INFO2 has argPrecision at 7, argScale at 8
    // and defaultText only at 11. A position past 6 found for one class must not be used on the
    // other.
    for (const int32_t number : {KYT_METHOD_INFO, KYT_METHOD_INFO2}) {
      ClassBuilder b(m, KYT_SYSTEM_FAMILY, number);
      b.data("argPosition", integer()).data("argFamily", string()).data("argClass", string())
          .data("argName", string()).data("isClassObject", boolean()).data("isCollection", boolean());
      // Stands between the common calls because their order fixes the positions: placed after the
      // next statement, defaultText would become the ninth field instead of the seventh.
      if (number == KYT_METHOD_INFO) b.data("defaultText", string());
      b.data("argPrecision", integer()).data("argScale", integer());
      if (number == KYT_METHOD_INFO2)
        b.data("arraySize", integer()).data("hasDefault", boolean()).data("defaultText", string())
            .data("isTuple", boolean()).data("kindFamily", string()).data("kindWord", string());
    }
    ClassBuilder(m, KYT_SYSTEM_FAMILY, KYT_TRIGGER_INFO)
        .data("triggerName", string()).data("triggerLevel", integer()).data("triggerTiming", integer())
        .data("triggerEvent", integer()).data("triggerScope", integer()).data("propertyList", bagOf(string()))
        .data("triggerGranularity", integer()).data("triggerLanguage", string()).data("triggerMode", integer())
        .data("triggerDescription", string());
  }

  // The work family: {2, 1, N} is the work copy of {1, 1, N}, inheriting all of it.
  Family &work = m.families[KYT_WORK_FAMILY];
  // This family is filled in by hand and not through Schema, so the number, the alias and the
  // entry in familyNames all have to be set here; without that entry a search by name would miss
  // it.
  work.number = KYT_WORK_FAMILY;
  work.name = work.alias = "vql_workCF";
  work.system = true;
  work.directory = work.name;
  m.familyNames[work.name] = KYT_WORK_FAMILY;
  // A copy takes over only the name, number, size and tuple mark. Its fields are not copied; they
  // come through its single superclass, the original.
  for (const auto &[name, number] : sys.classes) {
    const ClassRecord &original = *m.cls(KYT_SYSTEM_FAMILY, number);
    ClassRecord &copy = m.classes[classKey(KYT_WORK_FAMILY, number)];
    copy.family = KYT_WORK_FAMILY;
    copy.number = number;
    copy.name = name;
    copy.size = original.size;
    copy.tuple = original.tuple;
    copy.supers = {original.id()};
    work.classes[name] = number;
  }
  // A pass of its own, once the copies have their superclass, since what a copy inherits depends
  // on it. The family test leaves the system classes as they are.
  for (auto &[key, c] : m.classes)
    if (c.family == KYT_WORK_FAMILY) m.layout(c);

  // The hr fixture declares names from these two lists: a class "from", properties "where" and
  // "select", methods "new" and a parameter "end". Removing a word here changes what those
  // declarations exercise.
  m.reservedWords = {"and", "class", "end", "from", "new", "not", "or", "select", "where",
                     "vql_workCF", "vql_trCF"};
  m.methodWords = {"end", "new", "self", "super"};
}

// Trigger flag words: level, timing, event, scope, granularity, language, the further mode.
constexpr uint32_t kInstanceLevel = 0x800000, kClassLevel = 0x1000000;
constexpr uint32_t kBefore = 0x100, kAfter = 0x200;
// The events are numbers and not separate bits: 3 contains the bit of 1, so a test for kOnNew by
// its bit alone would also match an update trigger.
constexpr uint32_t kOnNew = 1, kOnUpdate = 3;
constexpr uint32_t kScopeInstance = 0x20000, kNamesProperties = 0x8000000;
constexpr uint32_t kForEachInstance = 0x800, kForEachStatement = 0x1000;
// The same holds for the languages: 48 is 32 + 16, so the bit of kCpp is set in kMerl too.
constexpr uint32_t kMerl = 48, kCpp = 32;
constexpr uint32_t kModeFirst = 0x4000;

// The shared fixture: a personnel schema in family 3 "fam" (alias "hr") and a ledger in family 4.
void hr(SchemaModel &m) {
  using namespace types;
  Schema s(m);
  // Family 3 belongs to "ann", the session user set at the end, and is marked as having a library;
  // family 4 has another owner and no such mark, so both cases are at hand.
  Family &fam = s.family(3, "fam", "hr");
  fam.store = "main";
  fam.directory = "lib/hr";
  fam.hasLibrary = true;
  fam.owner = "ann";
  Family &fin = s.family(4, "fin", "fin");
  fin.store = "main";
  fin.directory = "lib/fin";
  fin.owner = "alice";
  // Number 1025 is also Person's in family 3. Class numbers are unique only within a family, so a
  // lookup needs both numbers.
  s.cls(4, 1025, "Ledger");

  // mandatory, unique, byDefault, note and label act on the item or method declared just before
  // them, so a declaration inserted in between would take them over. The flag words of the
  // triggers add up to 0x804931 for "t" and 0x9021223 for "u".
  s.cls(3, 1025, "Person").describe("People").size(16)
      .data("name", string(40)).mandatory().note("full name")
      .data("age", integer()).unique().byDefault(Value::integer(0))
      .data("tags", setOf(string()))
      .data("scores", arrayOf(5, integer()))
      .data("lucky", setOf(integer()))
      .byDefault(Value::collection(KYT_SET, classId(1, KYT_INTEGER), {Value::integer(3), Value::integer(7)}))
      .classData("count", integer(), Value::integer(5))
      .method(0x40, "make", of(3, 1025)).label(2)
      .method(0x50, "rename", voidType(),
              {{"newName", string(40), {}}, {"force", boolean(), Value::boolean(true)}},
              "self.name := newName;").label(3)
      .index("idx1", {"name", "age"})
      .index("idx2", {"age"})
      .trigger("t", kInstanceLevel | kBefore | kOnNew | kForEachInstance | kMerl | kModeFirst, {}, "s")
      .trigger("u", kClassLevel | kAfter | kOnUpdate | kScopeInstance | kNamesProperties | kForEachStatement | kCpp,
               {"a", "b"}, "s", "c++", "audit");
  s.tupleClass(3, 1031, "Addr").size(2).data("no", integer()).data("zip", integer());
  s.tupleClass(3, 1032, "Point").size(2).data("x", integer()).data("y", integer());
  // Person's five data items and the three declared here make eight, and place gives the inherited
  // "age" number 9. A position of "age" found on Person must therefore not be reused for a
  // Student.
  s.cls(3, 1026, "Student").super(3, 1025)
      .data("school", string())
      .data("advisor", of(3, 1025))
      .data("grade", integer())
      .place("age", 9);
  s.cls(3, 1027, "Manager").super(3, 1025).size(32)
      .data("level", decimal(10, 2))
      .data("grades", setOf(shortInteger()));
  s.cls(3, 1028, "Dept")
      .data("budget", integer())
      .data("head", of(3, 1025))
      .data("address", tupleOf(3, 1031));
  // The type is given by family and class name, where most others here use numbers. "site" of
  // Gadget does the same with a name that no class of this fixture has.
  s.cls(3, 1029, "Draft").notBuilt().size(8)
      .data("note", named("systemCF", "String"));
  s.cls(3, 1030, "from");
  s.tupleClass(3, 1033, "MethodSpec")
      .data("position", integer()).data("CFName", string()).data("className", string())
      .data("paramName", string()).data("isClass", boolean()).data("isSet", boolean())
      .data("precision", integer()).data("scale", integer()).data("elementNum", integer())
      .data("parameterizedCFName", string()).data("parameterizedClassName", string());

  // Instances: OBJ(hr::C, n) is serial n + 1024, one counter for the fixture.
  const Value ann = Value::object(3, 1025, 1025);
  // Has to stay the first instance: the reference ann, written before the instance exists, names
  // serial 1025. The calls after it give 1026 to Bob, 1027 to the deleted Person, 1028 to Dan,
  // 1029 to Cy and 1030 to the Dept.
  s.instance(3, 1025).set("name", Value::string("Ann")).set("age", Value::integer(41))
      .set("tags", Value::collection(KYT_SET, classId(1, KYT_STRING), {Value::string("a"), Value::string("b")}));
  s.instance(3, 1026).set("name", Value::string("Bob")).set("age", Value::integer(20))
      .set("tags", Value::empty()).set("school", Value::string("MIT")).set("advisor", ann)
      .refuse("grade", 1224866);
  // A deleted instance still uses up a serial; without this line Dan and all that follow would
  // move down by one.
  s.instance(3, 1025).deleted();
  // The holder of the lock is given by name, so lt9 may be made later. The session's current long
  // transaction is lt1, which makes this an object locked by another one.
  s.instance(3, 1025).set("name", Value::string("Dan")).lockedBy("lt9");
  s.instance(3, 1027).set("name", Value::string("Cy")).set("age", Value::integer(50))
      .set("grades", Value::collection(KYT_SET, classId(1, KYT_SHORT), {Value::shortValue(1), Value::shortValue(2)}));
  // Tuple fields are given by position: 5 goes to "no" and 1234 to "zip", in the order Addr
  // declares them.
  s.instance(3, 1028).set("budget", Value::integer(100)).set("head", ann)
      .set("address", Value::tuple(3, 1031, {Value::integer(5), Value::integer(1234)}));

  // What the printers meet: properties of the classes printed by default, a reserved word, a
  // tuple-typed property; a tuple class with a text, a reserved-word and multi-valued fields; an
  // instance of a class without properties.
  s.cls(3, 1034, "Room")
      .data("where", string())
      .data("opened", date())
      .data("locale", system(KYT_LOCALE, "Locale"))
      .data("log", system(KYT_FILE, "File"))
      .data("spot", tupleOf(3, 1032));
  s.tupleClass(3, 1035, "Sample").size(4)
      .data("a", integer()).data("b", string()).data("select", setOf(integer())).data("words", listOf(string()));
  // "log" gets no value here. The date is a leap day, valid because 2024 is a leap year.
  s.instance(3, 1034).set("where", Value::string("lab")).set("opened", Value::date(2024, 2, 29))
      .set("locale", Value::object(KYT_SYSTEM_FAMILY, KYT_LOCALE, 1025))
      .set("spot", Value::tuple(3, 1032, {Value::integer(1), Value::integer(2)}));
  s.instance(3, 1030);

  // What the class texts meet: the type forms, reserved words and marks they write, defaults
  // of every kind and a default whose class cannot be found.
  s.cls(3, 1036, "Gadget").describe("odds and ends")
      .data("when", time(0))
      .data("stamp", timestamp(9))
      .data("blob", bytes())
      .data("slots", arrayOf(0, integer()))
      .data("kinds", setOf(classObjects(of(3, 1025))))
      .data("select", integer())
      .data("spare", integer())
      .data("origin", tupleOf(3, 1032)).byDefault(Value::tuple(3, 1032, {Value::integer(0), Value::integer(0)}))
      .data("site", named("hr", "Nowhere")).byDefault(Value::integer(1))
      .data("amount", decimal(12, 0))
      .method(0x40, "new", of(3, 1036))
      .method(0x50, "new", voidType())
      .method(0x50, "pick", setOf(integer()),
              {{"end", setOf(integer()), Value::collection(KYT_SET, classId(1, KYT_INTEGER), {Value::integer(1), Value::integer(2)})},
               {"size", integer(), {}}})
      .note("picks some")
      .method(0xF0, "walk", integer())
      .method(0x60, "total", integer())
      .method(0x50, "cursor", iteratorOf(integer()))
      .index("trio", {"when", "stamp", "blob"});
  // A mark without a stored default.
  m.cls(3, 1036)->selectors[6].type.flags |= KYT_SEL_HAS_DEFAULT;

  m.sessionUser = "ann";
  // The current long transaction and, below, the current workspace are held as names, which must
  // match the records made for "lt1" and "ws1".
  m.currentLongTransaction = "lt1";
  s.longTransaction("lt1", "main").workspace = "ws1";
  LongTransaction &lt9 = s.longTransaction("lt9", "grp");
  lt9.workspace = "ws1";
  lt9.mode = 0;
  lt9.status = 0;
  lt9.savepoints = {"a", "b"};
  m.currentWorkspace = "ws1";
  Workspace &ws1 = s.workspace("ws1");
  ws1.obName = "hrbase";
  ws1.obDirectory = "/srv/kyt/ob/hr";
  ws1.obSize = 4096;
  ws1.freeSize = 1024;
  s.store("main", 100).description = Value::string("personnel and ledger");
}

// A new fixture needs a row in the table below; without one loadFixture does not find it and
// fixtureNames does not list it.
struct Fixture {
  const char *name;
  void (*build)(SchemaModel &);
};
constexpr Fixture kFixtures[] = {
    {"hr", hr},
};

}  // namespace

SchemaModel buildSystemModel();
SchemaModel buildSystemModel() {
  SchemaModel m;
  systemFamilies(m);
  return m;
}

// False means only that the table has no such name, and the model is then not even opened for
// editing. Asking again for a fixture already loaded gives true.
bool loadFixture(std::string_view name) {
  for (const Fixture &f : kFixtures)
    if (name == f.name) {
      SchemaModel &m = editModel();
      // insert reports true only when the name was not yet in the set, so build runs once per
      // model. A second run would declare the classes again and continue the serials, and the
      // numbers worked out for the instances would no longer hold.
      if (m.fixtures.insert(f.name).second) f.build(m);
      return true;
    }
  return false;
}

std::vector<std::string> fixtureNames() {
  std::vector<std::string> out;
  for (const Fixture &f : kFixtures) out.emplace_back(f.name);
  return out;
}

}  // namespace standin
