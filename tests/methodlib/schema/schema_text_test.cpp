// The triggers, defaults and methods of a class as text, through kythost scripts and the checked
// call: GETTRIGGERNAMES, GETTRIGGERSOURCE and GETTRIGGERINFO with the flag words' texts and
// fields, GETPROPDEFAULTASSTRING's literals, the method information with its parameter defaults,
// the source, language and function name, the texts cut at their limits, and a failure injected
// at each object-table call on the way.
#include <kytmethod/classinfo.h>
#include <server/kyt.h>
#include <server/schema.h>
#include <server/standin.h>

#include <regex>
#include <string>

#include "schema_support.h"
#include "scripts.h"

namespace {

using standin::Value;
using namespace standin::types;

// Trigger flag words.
constexpr uint32_t kInstance = 0x800000, kClass = 0x1000000, kBefore = 0x100, kAfter = 0x200;
// These are values of one field, not bits to be combined: kNew | kDelete would read as kUpdate.
// The information tuple numbers them differently, with 1, 2 and 3 shown as 0, 1 and 2, while 4
// stays 4.
constexpr uint32_t kNew = 1, kDelete = 2, kUpdate = 3, kReferNil = 4;
// The scope decides between "instance:" and "class:" in front of the property names. kNames
// decides whether an update trigger prints those names at all; the information tuple gives them
// either way.
constexpr uint32_t kScopeInstance = 0x20000, kScopeClass = 0x40000, kNames = 0x8000000;
// The languages are again values of one field, since kC | kCpp equals kMerl. An instance trigger
// and a statement trigger differ in the two bits before them.
constexpr uint32_t kEachInstance = 0x800, kEachStatement = 0x1000, kC = 16, kCpp = 32, kMerl = 48;

// Extends the fixture with classes whose defaults and methods cover the literal forms, then offers
// two helpers: trigger gives Dept one trigger of a chosen flag word, and run sends one script line
// and strips what varies between calls. Tests that need exact lengths or report locations go
// through kyttest::call instead of run.
class SchemaText : public schematest::WithFixture {
 protected:
  // The fixture hr has to be loaded first, because the classes are added to its model. Changes go
  // through editModel, and the tests add further properties and methods to Probe through the same
  // model.
  void SetUp() override {
    WithFixture::SetUp();
    standin::SchemaModel &m = standin::editModel();
    standin::Schema s(m);
    // A family aliased "a" with a class whose objects and class object are reference defaults.
    s.family(5, "fa", "a");
    // Thing lives in a family whose name fa differs from its alias a. The defaults thing and kind
    // refer to it, and their texts begin with "a::", which shows that the alias is printed.
    s.cls(5, 1025, "Thing");
    // Probe 1040: defaults of every literal form, methods of the forms the tuples meet.
    s.cls(3, 1040, "Probe")
        .data("text", string()).byDefault(Value::string("\t\"\xC8"))
        .data("blob", bytes()).byDefault(Value::bytes("\x0a\xff"))
        .data("thing", of(5, 1025)).byDefault(Value::object(5, 1025, 1234))
        .data("kind", classObjects(of(5, 1025))).byDefault(Value::classObject(5, 1025))
        .data("sys", classObjects(integer())).byDefault(Value::classObject(1, KYT_INTEGER))
        .data("nothing", classObjects(integer())).byDefault(Value::classObject(1, KYT_EMPTY))
        .data("gone", of(3, 1041)).byDefault(Value::object(3, 1041, 1030))
        .data("goneClass", classObjects(of(3, 1041))).byDefault(Value::classObject(3, 1041))
        .data("three", setOf(integer()))
        .byDefault(Value::collection(KYT_SET, standin::classId(1, KYT_INTEGER), {Value::integer(4), Value::integer(5), Value::integer(6)}))
        .data("none", setOf(integer())).byDefault(Value::collection(KYT_SET, standin::classId(1, KYT_INTEGER), {}))
        .data("empty", setOf(integer())).byDefault(Value::empty())
        .data("day", date()).byDefault(Value::date(2024, 2, 29))
        .data("lost", of(3, 1041))
        .method(0x50, "cost", decimal(12, 0), {{"note", string(), {}}, {"who", of(3, 1025), Value::object(3, 1025, 1025)}})
        .method(0x50, "pick", integer(),
                {{"nothing", integer(), Value::nil()},
                 {"none", setOf(integer()), Value::collection(KYT_SET, standin::classId(1, KYT_INTEGER), {})},
                 {"at", time(3), Value::nil()}})
        .method(0xE0, "open", iteratorOf(integer()))
        .method(0xF0, "walk", integer());
    // Dept 1028 has no triggers: each flag word below is its one trigger w.
    // 1041 is a class deleted after its objects were named.
    s.cls(3, 1041, "Gone");
    // Marked deleted after Probe has been built with properties of this class and defaults that
    // refer to it. Those references stay in the model, and the default texts must cope with them.
    m.cls(3, 1041)->deleted = true;
  }

  // The trigger w of Dept with a flag word, its properties and its source.
  void trigger(uint32_t flags, std::vector<std::string> properties = {}, std::string source = "s",
               std::string name = "w") {
    // Without this the trigger of an earlier turn of a loop would remain, and both the names and
    // the information would list more than one.
    standin::editModel().cls(3, 1028)->triggers.clear();
    standin::ClassBuilder(standin::editModel(), 3, 1028).trigger(name, flags, std::move(properties), source);
  }

  // What kythost prints for one call line, without the line number and the location codes.
  static std::string run(const std::string &call) {
    // Sends the call as a script of one line and returns what is printed, with the error stream
    // required to be empty.
    auto [out, err] = kyttest::runScript(call + "\n");
    EXPECT_EQ(err, "");
    // A broken invariant is printed among the ordinary output, so it is looked for here, before
    // the text is trimmed and compared.
    EXPECT_EQ(out.find("invariant"), std::string::npos) << out;
    // The first pattern removes the head of the line up to the arrow, so that the text starts at
    // "status"; the second removes location codes such as " @61234". It accepts method names of
    // capitals, digits and underscores, so a call by a name with small letters would keep its head
    // and fail the comparison.
    static const std::regex line("^line [0-9]+: [A-Z0-9_]+ -> "), site(" @[0-9]+");
    return std::regex_replace(std::regex_replace(out, line, ""), site, "");
  }
};

// A script line and the exact text expected from it after trimming, line breaks included.
struct ScriptCase {
  std::string call;
  std::string shown;
};

// The runner is passed in as a pointer because SchemaText::run is protected: the tests, as derived
// classes, may name it, while this free function may not. A failed row is reported with its call,
// and the remaining rows still run.
void runAll(const std::vector<ScriptCase> &cases, std::string (*run)(const std::string &)) {
  for (const ScriptCase &c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(run(c.call), c.shown);
  }
}

// ---- triggers ------------------------------------------------------------------------------------

TEST_F(SchemaText, TriggersOfTheFixture) {
  const std::string S = "VQL_MTD_COMPOSITE_C_GETTRIGGERSOURCE";
  // Written as kythost prints it, so a line break in the trigger text appears as a backslash and
  // an n, and a quote with a backslash before it. The single s between the braces is the trigger's
  // source.
  const std::string t = "\"defineTrigger Void hr::Person::instance:t\\n        before\\n        new\\n        for each "
                        "instance\\n        language: \\\"merl\\\"\\n{s};\"";
  // Student has no trigger of its own, so TRUE for inherit gives t and u and FALSE gives 1184023.
  // The source of an inherited trigger carries the name of the class asked, hr::Student, not of
  // the class that declares it. With FALSE as control block the bare source comes back without a
  // head. Names are refused for form, length and reserved words with three different numbers, and
  // a well-formed name that is not found gives 1204584.
  runAll({
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES CLASS(hr::Student) TRUE", "status 0\n  result: Bag{\"t\", \"u\"}\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES CLASS(hr::Student) FALSE",
       "status 1184023\n  report: E 1184023 the class has no trigger [VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES]\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES CLASS(hr::Draft) TRUE",
       "status 1205031\n  report: E 1205031 the class is not built [VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES]\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES NIL NIL", "status 0\n  result: NIL\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES CLASS(hr::Person) NIL",
       "status 1204993\n  report: E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES] {\"inherit\"}\n"},
      {S + " CLASS(hr::Person) \"t\" TRUE", "status 0\n  result: " + t + "\n"},
      // Found directly, the properties come from the procedure object; through the list of a
      // subclass, from the node. Both run them together.
      {S + " CLASS(hr::Person) \"u\" TRUE",
       "status 0\n  result: \"defineTrigger Void hr::Person::class:u\\n        after\\n        update(instance:ab)\\n        "
       "for each statement\\n        language: \\\"c++\\\"\\n        description: \\\"audit\\\"\\n{s};\"\n"},
      {S + " CLASS(hr::Student) \"u\" TRUE",
       "status 0\n  result: \"defineTrigger Void hr::Student::class:u\\n        after\\n        update(instance:ab)\\n        "
       "for each statement\\n        language: \\\"c++\\\"\\n        description: \\\"audit\\\"\\n{s};\"\n"},
      {S + " CLASS(hr::Student) \"u\" FALSE", "status 0\n  result: \"s\"\n"},
      {S + " CLASS(hr::Person) \"v\" TRUE",
       "status 1204584\n  report: E 1204584 no such trigger [" + S + "] {\"v\"}\n"},
      {S + " CLASS(hr::Dept) \"t\" TRUE", "status 1204584\n  report: E 1204584 no such trigger [" + S + "] {\"t\"}\n"},
      {S + " CLASS(hr::Person) \"a-b\" TRUE",
       "status 1204581\n  report: E 1204581 the trigger name has a bad form [" + S + "] {\"a-b\"}\n"},
      {S + " CLASS(hr::Person) \"" + std::string(33, 'x') + "\" TRUE",
       "status 1204582\n  report: E 1204582 the trigger name has a bad length [" + S + "] {\"" + std::string(33, 'x') + "\"}\n"},
      {S + " CLASS(hr::Person) \"select\" TRUE",
       "status 1204583\n  report: E 1204583 the trigger name is a reserved word [" + S + "] {\"select\"}\n"},
      {S + " CLASS(hr::Person) NIL TRUE",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + S + "] {\"triggerName\"}\n"},
      {S + " CLASS(hr::Person) \"t\" NIL",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + S + "] {\"controlBlock\"}\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Student) TRUE",
       "status 0\n  result: Bag{tuple(218)[\"t\", 1, 0, 0, NIL, NIL, 0, \"merl\", 0, NIL], "
       "tuple(218)[\"u\", 0, 1, 2, 48, Bag{\"a\", \"b\"}, 1, \"c++\", 0, \"audit\"]}\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Dept) FALSE",
       "status 1184023\n  report: E 1184023 the class has no trigger [VQL_MTD_COMPOSITE_C_GETTRIGGERINFO]\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Draft) TRUE",
       "status 1205031\n  report: E 1205031 the class is not built [VQL_MTD_COMPOSITE_C_GETTRIGGERINFO]\n"},
      {"VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Person) NIL",
       "status 1204993\n  report: E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_C_GETTRIGGERINFO] {\"inheritInfo\"}\n"},
  }, run);
}

// Each flag word's text and the information fields 2 to 9 of the same trigger.
TEST_F(SchemaText, TriggerFlagWords) {
  struct Case {
    const char *name;
    uint32_t flags;
    std::vector<std::string> properties;
    // Escaped as printed, like the texts above. Each entry but the last ends with its line break,
    // so that the opening brace starts a new line.
    const char *lines;  // the text between the head and "{s};"
    // Compared between the name w and a NIL description, so it has to list exactly the eight
    // fields in between.
    const char *fields;
  };
  // The pairs show how one word becomes two outputs. A scope of 0 is NIL in the tuple, yet prints
  // as "class:" for update and as nothing for referNIL; kScopeClass gives 32. In the last row the
  // values are not in the lists: the tuple passes most of them on as plain numbers, such as 0x300
  // as 768 and 0xC000 as 49152, while the text falls back to "after" and "for each statement", has
  // no event line, and ends in asdf without a line break.
  const Case cases[] = {
      {"delete before, for each statement, in c", kClass | kBefore | kDelete | kEachStatement | kC, {},
       "        before\\n        delete\\n        for each statement\\n        language: \\\"c\\\"\\n",
       "0, 0, 1, NIL, NIL, 1, \"c\", 0"},
      {"referNIL without a scope", kInstance | kAfter | kReferNil | kEachInstance | kCpp | 0x8000, {"p", "q"},
       "        after\\n        referNIL(pq)\\n        for each instance\\n        language: \\\"c++\\\"\\n",
       "1, 1, 4, NIL, Bag{\"p\", \"q\"}, 0, \"c++\", 1"},
      {"referNIL of the class", kInstance | kAfter | kReferNil | kScopeClass | kEachInstance | kMerl, {"p"},
       "        after\\n        referNIL(class:p)\\n        for each instance\\n        language: \\\"merl\\\"\\n",
       "1, 1, 4, 32, Bag{\"p\"}, 0, \"merl\", 0"},
      {"update of the class naming no properties", kInstance | kBefore | kUpdate | kScopeClass | kEachInstance | kMerl, {"p"},
       "        before\\n        update(class:)\\n        for each instance\\n        language: \\\"merl\\\"\\n",
       "1, 0, 2, 32, Bag{\"p\"}, 0, \"merl\", 0"},
      {"update with scope 0 is of the class", kInstance | kBefore | kUpdate | kNames | kEachInstance | kMerl, {"p"},
       "        before\\n        update(class:p)\\n        for each instance\\n        language: \\\"merl\\\"\\n",
       "1, 0, 2, NIL, Bag{\"p\"}, 0, \"merl\", 0"},
      {"values outside the lists", 0x1800000 | 0x300 | 5 | 0x60000 | 0x1800 | 0x70 | 0xC000, {},
       "        after\\n        for each statement\\nasdf", "25165824, 768, 5, 393216, NIL, 6144, \"asdf\", 49152"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    trigger(c.flags, c.properties);
    // The whole level field is compared, not one bit. The last case, 0x1800000, contains the
    // instance bit as well as the class bit, and its text must say class.
    const std::string level = (c.flags & 0x3800000) == kInstance ? "instance" : "class";
    EXPECT_EQ(run("VQL_MTD_COMPOSITE_C_GETTRIGGERSOURCE CLASS(hr::Dept) \"w\" TRUE"),
              "status 0\n  result: \"defineTrigger Void hr::Dept::" + level + ":w\\n" + c.lines + "{s};\"\n");
    // FALSE suffices here, because the trigger is Dept's own.
    EXPECT_EQ(run("VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Dept) FALSE"),
              std::string("status 0\n  result: Bag{tuple(218)[\"w\", ") + c.fields + ", NIL]}\n");
  }
  // A trigger named oid has a name but no information tuple.
  trigger(kInstance | kBefore | kNew | kEachInstance | kMerl, {}, "s", "oid");
  EXPECT_EQ(run("VQL_MTD_COMPOSITE_C_GETTRIGGERNAMES CLASS(hr::Dept) FALSE"), "status 0\n  result: Bag{\"oid\"}\n");
  // The status stays 0 with an empty Bag. A class without any trigger answers 1184023 instead, so
  // the trigger was found and then left out of the information.
  EXPECT_EQ(run("VQL_MTD_COMPOSITE_C_GETTRIGGERINFO CLASS(hr::Dept) FALSE"), "status 0\n  result: Bag{}\n");
}

TEST_F(SchemaText, TriggerResultTypes) {
  struct Case {
    standin::TypeDecl result;
    const char *head;
  };
  // A Bag is printed without a family and an Array with one. The Array's bound appears in square
  // brackets, as [3], or as [] when it is 0; the String's length 8 is shown in the same manner,
  // and a class object gets the word class after its name.
  const Case cases[] = {
      {bagOf(integer()), "Bag<systemCF::Integer>"},
      {arrayOf(3, integer()), "systemCF::Array[3]<systemCF::Integer>"},
      {arrayOf(0, string(8)), "systemCF::Array[]<systemCF::String[8]>"},
      {classObjects(of(3, 1025)), "hr::Person class"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.head);
    trigger(kInstance | kBefore | kNew | kEachInstance | kMerl);
    standin::SchemaModel &m = standin::editModel();
    // The procedure is found through the trigger just made, so this must come after the call of
    // trigger; a reference kept from the turn before would belong to the trigger that was cleared.
    standin::Procedure &p = m.procedures.at(m.cls(3, 1028)->triggers[0].procedure);
    p.result = c.result;
    // The declared names are filled in by hand for the one case of class 1025. The text must show
    // hr::Person although the family stored here is fam.
    if (p.result.cls.payload.i == 1025) p.result.family = "fam", p.result.className = "Person";
    const std::string text = run("VQL_MTD_COMPOSITE_C_GETTRIGGERSOURCE CLASS(hr::Dept) \"w\" TRUE");
    // Only the part before the class name is compared, since the rest is the same as in the tests
    // above.
    EXPECT_EQ(text.substr(0, text.find(" hr::Dept")), std::string("status 0\n  result: \"defineTrigger ") + c.head);
  }
}

// The trigger text, alone and after its head, is cut at exactly 65,535 characters.
TEST_F(SchemaText, TriggerTextsAtTheirLimit) {
  // This test calls the method directly, so the line breaks and quotes are real characters and
  // head.size() is the true length. It ends with the opening brace, after which the source begins.
  const std::string head = "defineTrigger Void hr::Dept::instance:w\n        before\n        new\n        for each "
                           "instance\n        language: \"merl\"\n{";
  for (const bool controlBlock : {false, true})
    for (const size_t length : {size_t{65535}, size_t{65536}}) {
      // Chooses the source so that the finished text has exactly the wanted length; the 2 stands
      // for the closing brace and semicolon. The head has 119 characters, so a total of 65,535
      // needs a source of 65,414, and one character more passes the limit. Without a control block
      // the source is the whole text.
      const size_t source = controlBlock ? length - head.size() - 2 : length;
      SCOPED_TRACE(std::to_string(controlBlock) + " " + std::to_string(length));
      trigger(kInstance | kBefore | kNew | kEachInstance | kMerl, {}, std::string(source, 'x'));
      const ValueCell dept = cls(1028);
      auto r = kyttest::call("VQL_MTD_COMPOSITE_C_GETTRIGGERSOURCE", {dept, values().string("w"), flag(controlBlock)});
      // A cut text is a success with a warning, so the status is 0 for both lengths.
      EXPECT_EQ(r.status, 0);
      const std::string text = schematest::WithFixture::text(r.result);
      // Both lengths give the same size: the shorter fits exactly and the longer loses one
      // character. The warning tells them apart.
      EXPECT_EQ(text.size(), 65535u);
      EXPECT_EQ(kyttest::describedWithoutSites(r),
                length == 65535 ? std::vector<std::string>{}
                                : std::vector<std::string>{"W 1205256 text cut at 65,535 characters "
                                                           "[RovINfPrintToStringAssignArea]"});
    }
}

// ---- defaults ------------------------------------------------------------------------------------

TEST_F(SchemaText, DefaultsAsLiterals) {
  // The method's name serves both as the start of the script line and as the name in the expected
  // reports.
  const std::string D = "VQL_MTD_COMPOSITE_C_GETPROPDEFAULTASSTRING";
  auto ok = [](const std::string &bag) { return "status 0\n  result: " + bag + "\n"; };
  // The text of a default is itself a literal, and kythost quotes it again, hence the doubled
  // backslashes. The default made of a tab, a quote and the byte C8 becomes a quoted literal with
  // both escaped and the byte left alone. Numbers are padded: class 1025 as 01025, object 1234 as
  // 0000001234. Three results must stay distinct: NIL for no default, an empty Bag for a
  // collection without elements, and EMPTY for the value EMPTY. A property not found fails, yet
  // still returns an empty Bag.
  runAll({
      {D + " CLASS(hr::Person) 48 \"age\"", ok("Bag{\"0\"}")},
      {D + " CLASS(hr::Person) 48 \"lucky\"", ok("Bag{\"3\", \"7\"}")},
      {D + " CLASS(hr::Person) 48 \"name\"", ok("NIL")},
      {D + " CLASS(hr::Manager) 32 \"count\"", ok("Bag{\"5\"}")},
      {D + " CLASS(hr::Gadget) 48 \"origin\"", ok("Bag{\"[x: 0, y: 0]\"}")},
      {D + " CLASS(hr::Gadget) 48 \"spare\"", ok("NIL")},
      {D + " CLASS(hr::Gadget) 48 \"site\"",
       ok("Bag{\"\\\"???\\\"\"}") + "  report: W 1205258 the class of the default is not found by its names [" + D + "]\n"},
      {D + " CLASS(hr::Probe) 48 \"text\"", ok("Bag{\"\\\"\\\\t\\\\\\\"\xC8\\\"\"}")},
      {D + " CLASS(hr::Probe) 48 \"blob\"", ok("Bag{\"X\\\"0aff\\\"\"}")},
      {D + " CLASS(hr::Probe) 48 \"thing\"", ok("Bag{\"a::01025::0000001234\"}")},
      {D + " CLASS(hr::Probe) 48 \"kind\"", ok("Bag{\"a::00001::0000001025\"}")},
      {D + " CLASS(hr::Probe) 48 \"sys\"", ok("Bag{\"systemCF::00133\"}")},
      {D + " CLASS(hr::Probe) 48 \"nothing\"", ok("Bag{\"  165\"}")},
      {D + " CLASS(hr::Probe) 48 \"three\"", ok("Bag{\"4\", \"5\", \"6\"}")},
      {D + " CLASS(hr::Probe) 48 \"none\"", ok("Bag{}")},
      {D + " CLASS(hr::Probe) 48 \"empty\"", ok("EMPTY")},
      {D + " CLASS(hr::Probe) 48 \"day\"", ok("Bag{\"2024/02/29\"}")},
      // The declared class decides before the default is read, and there is no default here.
      {D + " CLASS(hr::Probe) 48 \"lost\"",
       ok("Bag{\"\\\"<<<deleted-class>>>\\\"\"}") + "  report: W 1205257 the declared class of the default was deleted [" + D + "]\n"},
      {D + " CLASS(hr::Probe) 48 \"gone\"",
       ok("Bag{\"\\\"<<<deleted-class>>>\\\"\"}") + "  report: W 1205257 the declared class of the default was deleted [" + D + "]\n"},
      {D + " NIL NIL NIL", ok("NIL")},
      {D + " CLASS(hr::Person) NIL \"age\"", "status 1204993\n  report: E 1204993 required argument is NIL [" + D + "] {\"propType\"}\n"},
      {D + " CLASS(hr::Person) 33 \"age\"", "status 1205024\n  report: E 1205024 a property type is 32 or 48 [" + D + "]\n"},
      {D + " CLASS(hr::Person) 48 NIL", "status 1204993\n  report: E 1204993 required argument is NIL [" + D + "] {\"propName\"}\n"},
      {D + " CLASS(hr::Person) 48 \"a-b\"",
       "status 1205075\n  report: E 1205075 bad characters in the property name [" + D + "] {\"a-b\"}\n"},
      {D + " CLASS(hr::Person) 48 \"select\"",
       "status 1205019\n  report: E 1205019 the property name is a reserved word [" + D + "] {\"select\"}\n"},
      {D + " CLASS(hr::Person) 32 \"age\"",
       "status 1205042\n  result: Bag{}\n  report: E 1205042 no such property [" + D + "] {\"age\"}\n"},
      {D + " CLASS(hr::Person) 48 \"rename\"",
       "status 1205042\n  result: Bag{}\n  report: E 1205042 no such property [" + D + "] {\"rename\"}\n"},
  }, run);
}

// A class object of a deleted class, and an object of one, as references of an existing type.
TEST_F(SchemaText, ReferencesToDeletedClasses) {
  standin::SchemaModel &m = standin::editModel();
  // Here the declared class, 1025, exists and only the value points to the deleted class 1041.
  // That differs from the properties gone and lost of the test above, where the declared class
  // itself is deleted: there the text is quoted and a warning is given, here there are neither
  // quotes nor a warning.
  standin::ClassBuilder(m, 3, 1040).data("old", of(3, 1025)).byDefault(Value::object(3, 1041, 1030))
      .data("oldClass", classObjects(of(3, 1025))).byDefault(Value::classObject(3, 1041));
  const std::string D = "VQL_MTD_COMPOSITE_C_GETPROPDEFAULTASSTRING CLASS(hr::Probe) 48 ";
  // An object of a deleted class and the class object of one have different texts,
  // deleted-instance here and deleted-class below.
  EXPECT_EQ(run(D + "\"old\""), "status 0\n  result: Bag{\"<<<deleted-instance>>>\"}\n");
  EXPECT_EQ(run(D + "\"oldClass\""), "status 0\n  result: Bag{\"<<<deleted-class>>>\"}\n");
}

// A String default is cut at 65,535 characters without its closing quote, a ByteSequence before
// the pair that would pass them; each call warns once.
TEST_F(SchemaText, DefaultTextsAtTheirLimit) {
  struct Case {
    const char *name;
    Value value;
    standin::TypeDecl type;
    // The characters expected in the element of the Bag, quotes and prefix included.
    size_t length;
    bool cut;
  };
  // The String of 65,533 characters fills the limit with its two quotes; one more leaves no room
  // for the closing quote. A ByteSequence takes the prefix X and a quote, two digits a byte and a
  // closing quote: 32,766 bytes make 2 + 65,532 + 1 = 65,535. With one byte more, the last pair
  // would run from 65,534 to 65,536, so it is dropped whole and the text ends at 65,534.
  const Case cases[] = {
      {"65,533 characters and the quotes", Value::string(std::string(65533, 'x')), string(), 65535, false},
      {"65,534 characters", Value::string(std::string(65534, 'x')), string(), 65535, true},
      {"70,000 characters", Value::string(std::string(70000, 'x')), string(), 65535, true},
      {"32,766 bytes", Value::bytes(std::string(32766, '\x01')), bytes(), 65535, false},
      {"32,767 bytes", Value::bytes(std::string(32767, '\x01')), bytes(), 65534, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    standin::ClassBuilder(standin::editModel(), 3, 1040).data(std::string("long") + std::to_string(c.length) + (c.cut ? "c" : ""), c.type);
    // The default is attached by hand, which takes both the flag and the value. Each line takes
    // the last selector of Probe, so nothing may be added to the class between the declaration
    // above and the read of the name below.
    standin::editModel().cls(3, 1040)->selectors.back().type.flags |= KYT_SEL_HAS_DEFAULT;
    standin::editModel().cls(3, 1040)->selectors.back().defaultValue = c.value;
    const std::string prop = standin::editModel().cls(3, 1040)->selectors.back().name;
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_GETPROPDEFAULTASSTRING",
                           {cls(1040), values().integer(48), values().string(prop)});
    EXPECT_EQ(r.status, 0);
    const auto texts = values().elementsOf(r.result);
    // Ends the test if the Bag does not hold exactly one text, because the first element is read
    // next.
    ASSERT_EQ(texts.size(), 1u);
    // The length is counted up to the terminating zero, so this also relies on the cut text being
    // terminated.
    EXPECT_EQ(std::string(static_cast<const char *>(texts[0].payload.p)).size(), c.length);
    // A text that fits must give no report at all, and one that is cut exactly one.
    EXPECT_EQ(kyttest::describedWithoutSites(r).size(), c.cut ? 1u : 0u);
  }
}

// ---- method information ---------------------------------------------------------------------------

TEST_F(SchemaText, MethodInformation) {
  // The calls go to one name, but the reports carry another, that of the function that does the
  // work.
  const std::string I = "VQL_MTD_COMPOSITE_C_GETMETHODINFO", M = "vql_RovINfGetMethodInfo";
  // Unlike its namesake for the defaults, this one adds the braces of the Bag itself, so the rows
  // list bare tuples.
  auto ok = [](const std::string &tuples) { return "status 0\n  result: Bag{" + tuples + "}\n"; };
  // Tuple 0 describes the result and the following ones the parameters in order. Level 0 gives
  // tuples of 9 fields, level 1 of 14. At level 0 the default sits in field 7 and a default of NIL
  // is the text "NIL"; at level 1 field 10 says whether there is a default, so nothing of pick has
  // TRUE there and no text in field 11. The length 40 of newName moves accordingly, from field 8
  // to field 7. A String declared without a length shows 65536.
  runAll({
      {I + " CLASS(hr::Person) 80 \"rename\" FALSE 0",
       ok("tuple(216)[0, NIL, \"Void\", NIL, FALSE, FALSE, NIL, NIL, NIL], "
          "tuple(216)[1, \"systemCF\", \"String\", \"newName\", FALSE, FALSE, NIL, 40, NIL], "
          "tuple(216)[2, \"systemCF\", \"Boolean\", \"force\", FALSE, FALSE, \"TRUE\", NIL, NIL]")},
      {I + " CLASS(hr::Student) 80 \"rename\" TRUE 1",
       ok("tuple(217)[0, NIL, \"Void\", NIL, FALSE, FALSE, NIL, NIL, NIL, FALSE, NIL, FALSE, NIL, NIL], "
          "tuple(217)[1, \"systemCF\", \"String\", \"newName\", FALSE, FALSE, 40, NIL, NIL, FALSE, NIL, FALSE, NIL, NIL], "
          "tuple(217)[2, \"systemCF\", \"Boolean\", \"force\", FALSE, FALSE, NIL, NIL, NIL, TRUE, \"TRUE\", FALSE, NIL, NIL]")},
      {I + " CLASS(hr::Person) 64 \"make\" FALSE 0", ok("tuple(216)[0, \"hr\", \"Person\", NIL, FALSE, FALSE, NIL, NIL, NIL]")},
      {I + " CLASS(hr::Probe) 80 \"cost\" FALSE 0",
       ok("tuple(216)[0, \"systemCF\", \"Decimal\", NIL, FALSE, FALSE, NIL, 12, 0], "
          "tuple(216)[1, \"systemCF\", \"String\", \"note\", FALSE, FALSE, NIL, 65536, NIL], "
          "tuple(216)[2, \"hr\", \"Person\", \"who\", FALSE, FALSE, \"hr::01025::0000001025\", NIL, NIL]")},
      {I + " CLASS(hr::Probe) 80 \"pick\" FALSE 1",
       ok("tuple(217)[0, \"systemCF\", \"Integer\", NIL, FALSE, FALSE, NIL, NIL, NIL, FALSE, NIL, FALSE, NIL, NIL], "
          "tuple(217)[1, \"systemCF\", \"Integer\", \"nothing\", FALSE, FALSE, NIL, NIL, NIL, TRUE, NIL, FALSE, NIL, NIL], "
          "tuple(217)[2, \"systemCF\", \"Integer\", \"none\", FALSE, TRUE, NIL, NIL, NIL, TRUE, \"Set{ }\", FALSE, \"systemCF\", \"Set\"], "
          "tuple(217)[3, \"systemCF\", \"Time\", \"at\", FALSE, FALSE, 3, NIL, NIL, TRUE, NIL, FALSE, NIL, NIL]")},
      {I + " CLASS(hr::Probe) 80 \"pick\" FALSE 0",
       ok("tuple(216)[0, \"systemCF\", \"Integer\", NIL, FALSE, FALSE, NIL, NIL, NIL], "
          "tuple(216)[1, \"systemCF\", \"Integer\", \"nothing\", FALSE, FALSE, \"NIL\", NIL, NIL], "
          "tuple(216)[2, \"systemCF\", \"Integer\", \"none\", FALSE, TRUE, \"Set{ }\", NIL, NIL], "
          "tuple(216)[3, \"systemCF\", \"Time\", \"at\", FALSE, FALSE, \"NIL\", 3, NIL]")},
      {I + " CLASS(hr::Gadget) 80 \"pick\" FALSE 0",
       ok("tuple(216)[0, \"systemCF\", \"Integer\", NIL, FALSE, TRUE, NIL, NIL, NIL], "
          "tuple(216)[1, \"systemCF\", \"Integer\", \"end\", FALSE, TRUE, \"Set{1,2}\", NIL, NIL], "
          "tuple(216)[2, \"systemCF\", \"Integer\", \"size\", FALSE, FALSE, NIL, NIL, NIL]")},
      {I + " CLASS(hr::Probe) 224 \"open\" FALSE 1",
       ok("tuple(217)[0, \"systemCF\", \"Integer\", NIL, FALSE, FALSE, NIL, NIL, NIL, FALSE, NIL, FALSE, \"systemCF\", \"Iterator\"]")},
      {I + " CLASS(hr::Probe) 240 \"walk\" FALSE 0", ok("tuple(216)[0, \"systemCF\", \"Integer\", NIL, FALSE, FALSE, NIL, NIL, NIL]")},
      {I + " NIL NIL NIL NIL NIL", "status 0\n  result: NIL\n"},
      {I + " CLASS(hr::Student) 80 \"rename\" FALSE 0", "status 1205043\n  report: E 1205043 no such method [" + M + "] {\"rename\"}\n"},
      {I + " CLASS(hr::Person) 80 \"age\" FALSE 0", "status 1205043\n  report: E 1205043 no such method [" + M + "] {\"age\"}\n"},
      {I + " CLASS(hr::Person) 64 \"rename\" TRUE 0", "status 1205043\n  report: E 1205043 no such method [" + M + "] {\"rename\"}\n"},
      {I + " CLASS(hr::Draft) 80 \"x\" TRUE 0", "status 1205031\n  report: E 1205031 the class is not built [" + M + "]\n"},
      {I + " CLASS(hr::Person) 80 \"rename\" FALSE 2",
       "status 1204567\n  report: E 1204567 the information level is neither 0 nor 1 [" + M + "]\n"},
      {I + " CLASS(hr::Person) 80 \"rename\" FALSE NIL",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + M + "] {\"level\"}\n"},
      {I + " CLASS(hr::Person) 80 \"rename\" NIL 0",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + M + "] {\"inheritMethod\"}\n"},
      {I + " CLASS(hr::Person) 81 \"rename\" FALSE 0", "status 1205025\n  report: E 1205025 no such method type [" + M + "]\n"},
      {I + " CLASS(hr::Person) NIL \"rename\" FALSE 0",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + M + "] {\"methodType\"}\n"},
      {I + " CLASS(hr::Person) 80 NIL FALSE 0",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + M + "] {\"methodName\"}\n"},
      {I + " CLASS(hr::Person) 80 \"a-b\" FALSE 0",
       "status 1205077\n  report: E 1205077 the method name has a bad form [" + M + "] {\"a-b\"}\n"},
      {"VQL_MTD_TUPLE_C_GETMETHODINFO CLASS(hr::Person) 80 \"rename\" FALSE 0",
       ok("tuple(216)[0, NIL, \"Void\", NIL, FALSE, FALSE, NIL, NIL, NIL], "
          "tuple(216)[1, \"systemCF\", \"String\", \"newName\", FALSE, FALSE, NIL, 40, NIL], "
          "tuple(216)[2, \"systemCF\", \"Boolean\", \"force\", FALSE, FALSE, \"TRUE\", NIL, NIL]")},
      {"VQL_MTD_TUPLE_C_GETPROPINFO CLASS(hr::Point) FALSE 0",
       ok("tuple(214)[48, \"x\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE], "
          "tuple(214)[48, \"y\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE]")},
  }, run);
}

TEST_F(SchemaText, SourceLanguageAndFunctionName) {
  const std::string S = "VQL_MTD_COMPOSITE_C_GETMETHODSOURCE", L = "VQL_MTD_COMPOSITE_C_GETMETHODLANGTYPE",
                    F = "VQL_MTD_VQL_COMPOSITE2_C_GETFUNCTIONNAME";
  // The source can be asked for types 80 and 64, but 224 and 240 are refused with 1205025,
  // although the method information accepts both. A method without a source, make, gives NIL and
  // status 0. The same wrong argument may be named differently: a missing name is procName here
  // and methodName in the method information.
  runAll({
      {S + " CLASS(hr::Person) 80 \"rename\"", "status 0\n  result: \"self.name := newName;\"\n"},
      {"VQL_MTD_TUPLE_C_GETMETHODSOURCE CLASS(hr::Person) 80 \"rename\"", "status 0\n  result: \"self.name := newName;\"\n"},
      {S + " CLASS(hr::Person) 64 \"make\"", "status 0\n  result: NIL\n"},
      {S + " CLASS(hr::Probe) 224 \"open\"",
       "status 1205025\n  report: E 1205025 no such method type [vql_RovINfGetMethodSource]\n"},
      {S + " CLASS(hr::Probe) 240 \"walk\"",
       "status 1205025\n  report: E 1205025 no such method type [vql_RovINfGetMethodSource]\n"},
      {S + " CLASS(hr::Person) 80 NIL",
       "status 1204993\n  report: E 1204993 required argument is NIL [vql_RovINfGetMethodSource] {\"procName\"}\n"},
      {S + " NIL 80 \"rename\"", "status 0\n  result: NIL\n"},
      {L + " CLASS(hr::Person) 80 \"rename\"", "status 0\n  result: \"merl\"\n"},
      {L + " CLASS(hr::Person) NIL \"rename\"",
       "status 1204993\n  report: E 1204993 required argument is NIL [" + L + "] {\"procType\"}\n"},
      {F + " CLASS(hr::Person) 80 \"rename\"", "status 0\n  result: \"fam04010003\"\n"},
      {F + " CLASS(hr::Person) 64 \"make\"", "status 0\n  result: \"fam04010002\"\n"},
      {F + " CLASS(hr::Person) 80 \"nope\"",
       "status 1205043\n  report: E 1205043 no such method [vql_RovINfGetFunctionName] {\"nope\"}\n"},
  }, run);
}

// A parameter's default cut at its limit is no failure: the text stands as far as it got, warned
// once a call; a source too long for a String result is cut at 65,535 characters.
TEST_F(SchemaText, MethodTextsAtTheirLimit) {
  // Both defaults and the source are past the limit, so one method serves for the two calls below.
  standin::ClassBuilder(standin::editModel(), 3, 1040)
      .method(0x50, "long", integer(),
              {{"a", string(), Value::string(std::string(70000, 'x'))}, {"b", string(), Value::string(std::string(70000, 'y'))}},
              std::string(70000, 's'));
  auto info = kyttest::call("VQL_MTD_COMPOSITE_C_GETMETHODINFO",
                            {cls(1040), values().integer(80), values().string("long"), flag(false), values().integer(0)});
  EXPECT_EQ(info.status, 0);
  // Two defaults are cut, but the call gives a single warning, under the name of the inner
  // function.
  EXPECT_EQ(kyttest::describedWithoutSites(info),
            std::vector<std::string>{"W 1205256 text cut at 65,535 characters [vql_RovINfGetMethodInfo]"});
  auto source = kyttest::call("VQL_MTD_COMPOSITE_C_GETMETHODSOURCE", {cls(1040), values().integer(80), values().string("long")});
  EXPECT_EQ(source.status, 0);
  // The source stands alone, without quotes around it, so the whole limit is taken up by its
  // characters.
  EXPECT_EQ(schematest::WithFixture::text(source.result).size(), 65535u);
  EXPECT_EQ(kyttest::describedWithoutSites(source).size(), 1u);
}

// ---- failures of the object table ---------------------------------------------------------------------

TEST_F(SchemaText, AFailureAtEachObjectTableCallIsReportedOnce) {
  // One injected failure: which method is called, which object-table function fails at which of
  // its calls, and where the one report must come from.
  struct Case {
    // Given without its prefix VQL_MTD_, which the loop adds.
    const char *method;
    std::vector<ValueCell> args;
    const char *function;
    // Counted from 1. A 2 lets the first trigger, element or parameter pass and fails when part of
    // the result already exists.
    int nth;
    const char *name;  // null: the method's self-name
    // Compared with the file number contained in the report's location.
    int file;
  };
  const ValueCell person = cls(1025), student = cls(1026), yes = flag(true), no = flag(false);
  // The cell t holds the name "u". That trigger lists the two properties a and b, so the rows that
  // fail while its property set is opened and read have something to read, up to the second
  // vql_OtlStGet.
  const ValueCell t = values().string("u"), rename = values().string("rename"), eighty = values().integer(80);
  // The arguments are chosen so that the failing function is reached. A trigger declared by Person
  // itself is found directly, so the row for vql_OtlClGetAllTriggers asks Student; lucky has two
  // elements, so its second vql_OtlStGet exists; count, with type 32, leads to
  // vql_OtlClRefClassProp; thing holds a single value. A name in the fifth column means that an
  // inner function makes the report, null that the method does. Moving an object-table call from
  // one function to another changes that column.
  const std::vector<Case> cases = {
      {"COMPOSITE_C_GETTRIGGERNAMES", {person, yes}, "vql_OtlClIsBld", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERNAMES", {person, yes}, "vql_OtlClGetAllTriggers", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERNAMES", {person, no}, "vql_OtlClGetOwnTriggers", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERNAMES", {person, no}, "vql_OtlStGenSetFromClass", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERNAMES", {person, no}, "vql_OtlStAddVal", 2, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlPcTrigger2Ins", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {student, t, yes}, "vql_OtlClGetAllTriggers", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlPcGetProcIns", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlClGetClassInfo", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlCFGetName", 1, "printToStringClass", 5},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlInner2Set", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlStOpenScan", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERSOURCE", {person, t, yes}, "vql_OtlStGet", 2, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlClIsBld", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlClGetOwnTriggers", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlStGenSetFromClass", 1, nullptr, 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlGetOidvalinfo", 1, "vql_propSetTrgr", 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlPcGetProcIns", 2, "vql_propSetTrgr", 6},
      {"COMPOSITE_C_GETTRIGGERINFO", {person, no}, "vql_OtlStAddVal", 2, "vql_propSetTrgr", 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlStGenSetFromClass", 1, nullptr, 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlClGetSelector", 1, nullptr, 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlClIsBld", 1, nullptr, 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlClGetDefault", 1, nullptr, 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlStOpenScan", 1, "vql_getPropDefaultAsStringMulti", 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlStGet", 2, "vql_getPropDefaultAsStringMulti", 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(48), values().string("lucky")}, "vql_OtlStAddVal", 1, "vql_getPropDefaultAsStringSingle", 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {person, values().integer(32), values().string("count")}, "vql_OtlClRefClassProp", 1, nullptr, 6},
      {"COMPOSITE_C_GETPROPDEFAULTASSTRING", {cls(1040), values().integer(48), values().string("thing")}, "vql_OtlStAddVal", 1, "vql_getPropDefaultAsStringSingle", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlClIsBld", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlClGetSelector", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlPcGetProcIns", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlStGenSetFromClass", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlGetOidvalinfo", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlClGetClassInfo", 1, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODINFO", {person, eighty, rename, no, values().integer(1)}, "vql_OtlStAddVal", 2, "vql_RovINfGetMethodInfo", 6},
      {"COMPOSITE_C_GETMETHODSOURCE", {person, eighty, rename}, "vql_OtlClGetSelector", 1, "vql_RovINfGetMethodSource", 13},
      {"COMPOSITE_C_GETMETHODSOURCE", {person, eighty, rename}, "vql_OtlPcGetProcIns", 1, "vql_RovINfGetMethodSource", 13},
      {"VQL_COMPOSITE2_C_GETFUNCTIONNAME", {person, eighty, rename}, "vql_OtlPcGetReflabel", 1, "vql_RovINfGetFunctionName", 13},
      {"VQL_COMPOSITE2_C_GETFUNCTIONNAME", {person, eighty, rename}, "vql_OtlClGetClassInfo", 1, "vql_RovINfGetFunctionName", 13},
  };
  for (const Case &c : cases) {
    const std::string self = std::string("VQL_MTD_") + c.method;
    SCOPED_TRACE(self + " " + c.function + " " + std::to_string(c.nth));
    // The number injected differs from those the methods raise by themselves in the tests above,
    // so finding it again shows that the failure was passed on unchanged.
    auto r = kyttest::call(self, c.args, {.faults = {{c.function, c.nth, 1183999}}});
    EXPECT_EQ(r.status, 1183999);
    // One report and no more: the levels above the failing call must hand the status on without
    // reporting it again. The test ends here otherwise, as the first report is read next.
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, c.name ? c.name : self);
    // The file number stands above the last four digits of the location. A location of 134567, for
    // example, gives 134567 / 10000 = 13, and the remainder by 1000 drops whatever stands higher.
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, c.file);
  }
}

}  // namespace
