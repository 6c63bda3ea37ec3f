// ADDPROPERTY, REMOVEPROPERTY, REPLACEPROPDEFAULT, REPLACEMANDATORY and REPLACEUNIQUE through the
// checked call on the fixture `hr`: each refusal in its order, the schema-change word, and what the
// model reads back after each edit.
#include <server/kytrov.h>

#include "edits_support.h"

namespace {

using edits::outcome;
using standin::Value;

using edits::Case;

class Props : public edits::EditTest {
 protected:
  // Reads the default kept in the class's own entry for an instance property. Neither the entry
  // nor its default is checked before the dereference, so the caller must name the class that
  // declares the property, not a subclass, and a property that holds a default. A default of NIL
  // counts as one and reads back as Value::nil().
  const Value &defaultOf(const ValueCell &c, const char *name) { return *own(c, name, KYT_SEL_INSTANCE_DATA)->defaultValue; }
};

// A property's arguments from the propType on, with a description and the marks in between.
std::string addArgs(const std::string &head, const std::string &description = "NIL", const std::string &marks = "FALSE FALSE",
                    const std::string &tail = "NIL NIL NIL") {
  // head: propType name CFName className isClass isSet; then description, precision, scale.
  return head.substr(0, head.rfind('|')) + " " + description + " " + head.substr(head.rfind('|') + 1) + " " + marks +
         " " + tail;
}

// addArgs cuts its head at the last bar and puts the description there. A head of 48 "nick"
// "systemCF" "String" FALSE FALSE | 12 NIL becomes the type, names and two flags, then the
// description, then 12 NIL, the two marks and the three values of the tail. A new row must keep
// the bar: without it rfind finds nothing and the whole head is sent twice.
TEST_F(Props, AddPropertyRefusesInOrder) {
  // One description sits at 256 characters and the other one past it; the quotes delimit the
  // argument and are not counted. The first is accepted, the second refused with 1205027.
  const std::string d256 = "\"" + std::string(256, 'd') + "\"", d257 = "\"" + std::string(257, 'd') + "\"";
  const std::string string = "48 \"nick\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL";
  // Several rows carry two faults, and the number expected tells which check runs first. A
  // description of 257 wins over a Decimal without precision, but loses to isSet NIL; precision 19
  // wins over marks of NIL; a mandatory class property is refused before isUnique NIL is seen.
  // Repairing the second fault of such a row would lose the proof of the order.
  run("ADDPROPERTY", {
      {"propType NIL", kPerson, addArgs("NIL \"nick\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"), R"(1204993: E1204993 "propType")", 0},
      {"propType 40", kPerson, addArgs("40 \"nick\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"), "1205024: E1205024", 0},
      {"name NIL", kPerson, addArgs("48 NIL \"systemCF\" \"String\" FALSE FALSE | NIL NIL"), R"(1204993: E1204993 "name")", 0},
      {"a bad name", kPerson, addArgs("48 \"1x\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"), R"(1205075: E1205075 "1x")", 0},
      {"a reserved name", kPerson, addArgs("48 \"select\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"),
       R"(1205019: E1205019 "select")", 0},
      {"CFName NIL", kPerson, addArgs("48 \"nick\" NIL \"String\" FALSE FALSE | NIL NIL"), R"(1204993: E1204993 "CFName")", 0},
      {"a description of 257", kPerson, addArgs(string, d257), "1205027: E1205027", 0},
      {"before the type parameters", kPerson, addArgs("48 \"d\" \"systemCF\" \"Decimal\" FALSE FALSE | NIL NIL", d257),
       "1205027: E1205027", 0},
      {"after isSet", kPerson, addArgs("48 \"d\" \"systemCF\" \"Decimal\" FALSE NIL | NIL NIL", d257),
       R"(1204993: E1204993 "isSet")", 0},
      {"the marks after the type parameters", kPerson, addArgs("48 \"d\" \"systemCF\" \"Decimal\" FALSE FALSE | 19 0", "NIL", "NIL NIL"),
       "1205029: E1205029 19 0", 0},
      {"isMandatory NIL", kPerson, addArgs(string, "NIL", "NIL FALSE"), R"(1204993: E1204993 "isMandatory")", 0},
      {"a mandatory class property", kPerson, addArgs("32 \"c\" \"systemCF\" \"Integer\" FALSE FALSE | NIL NIL", "NIL", "TRUE NIL"),
       R"(1204816: E1204816 "c")", 0},
      {"isUnique NIL", kPerson, addArgs(string, "NIL", "FALSE NIL"), R"(1204993: E1204993 "isUnique")", 0},
      {"a unique class property", kPerson, addArgs("32 \"c\" \"systemCF\" \"Integer\" FALSE FALSE | NIL NIL", "NIL", "FALSE TRUE"),
       R"(1205162: E1205162 "c")", 0},
      {"the kind after the marks", kPerson, addArgs(string, "NIL", "NIL FALSE", "NIL \"systemCF\" NIL"),
       R"(1204993: E1204993 "isMandatory")", 0},
      {"a mandatory property where instances are", kPerson, addArgs(string, "NIL", "TRUE FALSE"),
       R"(1205047: E1205047 "nick")", 1},
      {"a name the class has", kPerson, addArgs("48 \"age\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"),
       R"(1205045: E1205045 "age")", 1},
      {"a name a superclass has", kStudent, addArgs("48 \"age\" \"systemCF\" \"String\" FALSE FALSE | NIL NIL"),
       R"(1205044: E1205044 "age")", 1},
      {"a description of 256", kPerson, addArgs(string, d256), "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL", "0:", 0},
  });
}

TEST_F(Props, NewIsRefusedForAClassPropertyOnly) {
  // The list is replaced by select alone. With "new" still on it, the rows could stop at the
  // reserved-word refusal and not reach the separate rule, 1204817, that tells type 32 from type
  // 48.
  standin::setReservedWords({"select"});  // "new" no longer a reserved word
  run("ADDPROPERTY", {
      {"a class property", kPerson, addArgs("32 \"new\" \"systemCF\" \"Integer\" FALSE FALSE | NIL NIL"),
       R"(1204817: E1204817 "new")", 0},
      {"an instance property", kPerson, addArgs("48 \"new\" \"systemCF\" \"Integer\" FALSE FALSE | NIL NIL"), "0:", 1},
  });
}

TEST_F(Props, AddedPropertiesReadBackAsSent) {
  struct Added {
    ValueCell receiver;
    std::string args;
    const char *name;
    uint32_t kind;
    const char *type;
  };
  // The last string gives the class, its family and class numbers, the flag word, four bracketed
  // numbers, then two more. The Decimal's 10 and 2 end the bracket, the String's length 12 follows
  // it, and the kind 4 sent for stamps comes last. Names may change on the way: Long reads back as
  // Integer, hr::Composite as systemCF::Composite. The rows with isSet TRUE have 0x100 in the flag
  // word, those with isClass TRUE 0x8000.
  const Added added[] = {
      {kPerson, addArgs("48 \"nick\" \"systemCF\" \"String\" FALSE FALSE | 12 NIL", "\"a nickname\""), "nick", 0x30,
       "systemCF::String=1,196 0x30 [0,0,0,0] 12 0"},
      {kDraft, addArgs("48 \"wage\" \"systemCF\" \"Decimal\" FALSE FALSE | 10 2", "NIL", "TRUE TRUE"), "wage", 0x30,
       "systemCF::Decimal=1,195 0x6430 [65,6,10,2] 0 0"},
      {kPerson, addArgs("48 \"born\" \"systemCF\" \"Long\" FALSE FALSE | NIL NIL"), "born", 0x30,
       "systemCF::Integer=1,133 0x2030 [0,0,0,0] 0 0"},
      {kPerson, addArgs("48 \"stamps\" \"systemCF\" \"TimeStamp\" FALSE TRUE | 3 NIL", "NIL", "FALSE FALSE", "4 \"systemCF\" \"Array\""),
       "stamps", 0x30, "systemCF::TimeStamp=1,192 0x1002130 [0,32,0,3] 0 4"},
      {kPerson, addArgs("48 \"spot\" \"hr\" \"Point\" FALSE FALSE | NIL NIL"), "spot", 0x30, "hr::Point=3,1032 0x831 [0,0,0,0] 0 0"},
      {kPerson, addArgs("48 \"boss\" \"hr\" \"Composite\" TRUE FALSE | NIL NIL"), "boss", 0x30,
       "systemCF::Composite=1,4 0x8030 [0,0,0,0] 0 0"},
      {kPerson, addArgs("48 \"pals\" \"fam\" \"Person\" TRUE TRUE | NIL NIL"), "pals", 0x30, "fam::Person=3,1025 0x8130 [0,0,0,0] 0 0"},
      {kPerson, addArgs("32 \"total\" \"systemCF\" \"Integer\" FALSE TRUE | NIL NIL"), "total", 0x20,
       "systemCF::Integer=1,133 0x2120 [0,0,0,0] 0 0"},
      {kPerson, addArgs("48 \"blob\" \"systemCF\" \"ByteSequence\" FALSE FALSE | 65536 NIL"), "blob", 0x30,
       "systemCF::ByteSequence=1,197 0x30 [0,0,0,0] 65536 0"},
  };
  for (const Added &a : added) {
    SCOPED_TRACE(a.name);
    const auto r = edit("ADDPROPERTY", a.receiver, a.args);
    // A refusal ends the whole test here, since the reads below need the property in the model.
    ASSERT_EQ(outcome(r), "0:");
    EXPECT_EQ(r.schemaChangeFlags, uint32_t{KYT_SCHEMA_EDITED});
    EXPECT_TRUE(kythost::isUntouched(r.result));
    // The search takes the kind as well as the name, so total has to turn up under 0x20, among the
    // class properties.
    const standin::Selector *s = own(a.receiver, a.name, a.kind);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(typeText(s->type), a.type);
    // Adding gives no default, not even to wage, which is sent as mandatory and unique.
    EXPECT_FALSE(s->defaultValue);
  }
  EXPECT_EQ(own(kPerson, "nick", 0x30)->description, "a nickname");
  // A description of NIL is kept as absent, which is not the same as a text without characters.
  EXPECT_FALSE(own(kPerson, "born", 0x30)->description);
  // The new item has its place in the instances of the class and below it.
  EXPECT_GT(standin::model().position(record(kStudent), "nick"), 0);
}

TEST_F(Props, RemovePropertyRefusesInOrderAndRemoves) {
  // A property declared by a superclass has its own refusal, 1205082, apart from 1205042 for a
  // name that is not found. The rows that succeed stand near the end because they take count and
  // tags out of the model.
  run("REMOVEPROPERTY", {
      {"propType NIL", kPerson, "NIL \"tags\"", R"(1204993: E1204993 "propType")", 0},
      {"propType 40", kPerson, "40 \"tags\"", "1205024: E1205024", 0},
      {"propName NIL", kPerson, "48 NIL", R"(1204993: E1204993 "propName")", 0},
      {"a bad name", kPerson, "48 \"1x\"", R"(1205075: E1205075 "1x")", 0},
      {"no such property", kPerson, "48 \"nobody\"", R"(1205042: E1205042 "nobody")", 1},
      {"a superclass's", kStudent, "48 \"name\"", R"(1205082: E1205082 "name")", 1},
      {"an index key", kPerson, "48 \"age\"", R"(1205241: E1205241 "age")", 1},
      {"a class property named new", kPerson, "32 \"count\"", "0:", 1},
      {"an instance property", kPerson, "48 \"tags\"", "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL", "0:", 0},
  });
  EXPECT_EQ(own(kPerson, "tags", 0x30), nullptr);
  EXPECT_EQ(own(kPerson, "count", 0x20), nullptr);
  // Position 0 means that instances have no place for the property. Asking Student shows that the
  // removal reached the classes below Person.
  EXPECT_EQ(standin::model().position(record(kStudent), "tags"), 0);
}

TEST_F(Props, ReplacePropDefaultConvertsAndChecksBeforeItSets) {
  // A property of a class that is deleted afterwards, and an empty set of NILs.
  standin::Schema(standin::editModel()).cls(3, 1060, "Gone");
  // The property must be declared while class 1060 still stands. The row for gone then sends NIL,
  // which needs no conversion, so its refusal can come from the deleted class alone.
  standin::ClassBuilder(standin::editModel(), 3, 1025).data("gone", standin::types::of(3, 1060));
  standin::editModel().cls(3, 1060)->deleted = true;
  ValueCell nilSet{};
  const ValueCell nilSetClass = edits::cls(1, 2);
  kyttest::scope([&](MethodContext *ctx) {
    return vql_OtlStGenSetFromClass(ctx, 0, &nilSetClass, 8, 0, nullptr, 4, 0, KYT_BAG, 0, &nilSet);
  });
  vars()["nilSet"] = nilSet;
  // The rows that succeed build on one another: tags gets a Set of String and later the set of
  // NILs, age gets 2.5 and later NIL, and the checks below see the last value of each. A value
  // that is no number fails with 1205046 on the property, while 1e12 is a number too large for the
  // Integer and fails with 1204997 on defaultValue.
  run("REPLACEPROPDEFAULT", {
      {"propName NIL", kPerson, "NIL 5", R"(1204993: E1204993 "propName")", 0},
      {"a bad name", kPerson, "\"1x\" 5", R"(1205075: E1205075 "1x")", 0},
      {"no such property", kPerson, "\"nobody\" 5", R"(1205042: E1205042 "nobody")", 0},
      {"a class property", kPerson, "\"count\" 5", R"(1205155: E1205155 "count")", 0},
      {"a deleted declared class", kPerson, "\"gone\" NIL", R"(1204439: E1204439 "gone")", 0},
      {"no number", kPerson, "\"age\" \"x\"", R"(1205046: E1205046 "age")", 0},
      {"out of range", kPerson, "\"age\" 1e12", R"(1204997: E1204997 "defaultValue")", 0},
      {"no collection", kPerson, "\"tags\" 5", "1205316: E1205316", 0},
      {"elements of another class", kPerson, "\"tags\" SET{1}", R"(1205046: E1205046 "tags")", 0},
      {"a Real into an Integer", kPerson, "\"age\" 2.5", "0:", 1},
      {"a Bag of Reals into a Set of Integer", kPerson, "\"lucky\" BAG{1.5, -2.5, 1.5}", "0:", 1},
      {"a Set of String", kPerson, "\"tags\" SET{\"x\"}", "0:", 1},
      {"EMPTY for a collection", kPerson, "\"scores\" EMPTY", "0:", 1},
      {"a set of NILs", kStudent, "\"tags\" $nilSet", "0:", 1},
      {"an Integer into a Decimal", kManager, "\"level\" 3", "0:", 1},
      {"names only", kDraft, "\"note\" \"x\"", "0:", 1},
      {"NIL", kStudent, "\"age\" NIL", "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL", "0:", 0},
  });
  const ValueCell integer = edits::cls(1, KYT_INTEGER);
  // The elements 1.5, -2.5 and 1.5 become 2, -3 and 2, and the Set keeps the 2 once.
  EXPECT_EQ(defaultOf(kPerson, "lucky"), Value::collection(KYT_SET, integer, {Value::integer(2), Value::integer(-3)}));
  // What is stored takes its collection kind and element class from the property, not from the
  // value sent, and the NILs leave no elements behind.
  EXPECT_EQ(defaultOf(kPerson, "tags"), Value::collection(KYT_SET, edits::cls(1, KYT_STRING), {}));  // the NILs' set, last
  // EMPTY is stored as a value of its own, distinct from the Set without elements that tags holds.
  EXPECT_EQ(defaultOf(kPerson, "scores"), Value::empty());
  EXPECT_EQ(defaultOf(kPerson, "age"), Value::nil());  // set through Student, at Person
  // The Integer 3 is stored as a Decimal with the precision and scale the property declares.
  EXPECT_EQ(defaultOf(kManager, "level"), Value::decimal("3", 10, 2));
  EXPECT_EQ(defaultOf(kDraft, "note"), Value::string("x"));
}

// Ties below zero tell the rounding rules apart. -2.5 must give -3, where rounding to even or
// upwards would give -2; -0.125 at scale 2 must give -0.13, where rounding to even would give
// -0.12.
TEST_F(Props, ARealDefaultIsRoundedHalfAwayFromZero) {
  ASSERT_EQ(outcome(edit("REPLACEPROPDEFAULT", kPerson, "\"age\" -2.5")), "0:");
  EXPECT_EQ(defaultOf(kPerson, "age"), Value::integer(-3));
  ASSERT_EQ(outcome(edit("REPLACEPROPDEFAULT", kManager, "\"level\" -0.125")), "0:");
  EXPECT_EQ(defaultOf(kManager, "level"), Value::decimal("-0.13", 10, 2));
}

TEST_F(Props, ReplaceMandatoryReadsAnyNonzeroFlagAsTrue) {
  const ValueCell two{KYT_SYSTEM_FAMILY, KYT_BOOLEAN, 0, {.i = 2}};
  vars()["two"] = two;
  // Setting the mark looks at the instances: age is refused because one of them holds NIL.
  // Clearing name near the end gives the edit after the table something to set.
  run("REPLACEMANDATORY", {
      {"propName NIL", kPerson, "NIL TRUE", R"(1204993: E1204993 "propName")", 0},
      {"a bad name", kPerson, "\"1x\" TRUE", R"(1205075: E1205075 "1x")", 0},
      {"mandatoryFlag NIL", kPerson, "\"name\" NIL", R"(1204993: E1204993 "mandatoryFlag")", 0},
      {"an instance holds NIL", kPerson, "\"age\" TRUE", R"(1205047: E1205047 "age")", 1},
      {"no such property", kPerson, "\"nobody\" TRUE", R"(1205042: E1205042 "nobody")", 1},
      {"cleared", kPerson, "\"name\" FALSE", "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL", "0:", 0},
  });
  EXPECT_EQ(own(kPerson, "name", 0x30)->type.flags & KYT_SEL_MANDATORY, 0u);
  // The cell is a Boolean that holds 2, so a comparison with 1 would leave the mark off. Sent to
  // Student, the edit has to mark the property at Person, which declares it.
  ASSERT_EQ(outcome(edit("REPLACEMANDATORY", kStudent, "\"name\" $two")), "0:");
  EXPECT_EQ(own(kPerson, "name", 0x30)->type.flags & KYT_SEL_MANDATORY, uint32_t{KYT_SEL_MANDATORY});
}

TEST_F(Props, ReplaceUniqueRefusesInOrderAndMarks) {
  // The first row sends NIL twice and must name propName; the second pairs a bad name with a NIL
  // flag and must name the flag, so both arguments are tested for NIL before the name is examined.
  run("REPLACEUNIQUE", {
      {"propName NIL first", kPerson, "NIL NIL", R"(1204993: E1204993 "propName")", 0},
      {"uniqueFlag NIL before the name check", kPerson, "\"1x\" NIL", R"(1204993: E1204993 "uniqueFlag")", 0},
      {"a bad name", kPerson, "\"1x\" TRUE", R"(1205075: E1205075 "1x")", 0},
      {"no such property", kPerson, "\"nobody\" TRUE", R"(1205042: E1205042 "nobody")", 0},
      {"a class property", kPerson, "\"count\" TRUE", R"(1205155: E1205155 "count")", 0},
      {"a collection-valued property", kPerson, "\"tags\" TRUE", R"(1205153: E1205153 "tags")", 0},
      {"cleared", kPerson, "\"age\" FALSE", "0:", 1},
      {"marked through a subclass", kManager, "\"name\" TRUE", "0:", 1},
  });
  EXPECT_EQ(own(kPerson, "age", 0x30)->type.flags & KYT_SEL_UNIQUE, 0u);
  // The mark was sent to Manager and is found in the entry of Person, as the class that declares
  // the property.
  EXPECT_EQ(own(kPerson, "name", 0x30)->type.flags & KYT_SEL_UNIQUE, uint32_t{KYT_SEL_UNIQUE});
  // Run apart from the table so that the result cell can be examined as well as the status.
  const auto r = edit("REPLACEUNIQUE", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL");
  EXPECT_EQ(outcome(r), "0:");
  EXPECT_EQ(r.result.classNumber, KYT_NIL);  // the one edit of these that answers NIL to NIL
}

}  // namespace
