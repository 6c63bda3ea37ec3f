// The class-definition text of the fixture's classes: PRINT, PRINTTOFILE and CONVERTTOSTRING of
// Composite and Tuple through the checked call, the texts written out whole, the edge cases, the
// 65,535-character limit and a failure at each object-table call on the way.
#include <kytmethod/classtext.h>
#include <server/kyt.h>
#include <server/schema.h>

#include <cstring>
#include <string>

#include "../frame/print/print_support.h"
#include "schema_support.h"

namespace {

constexpr const char *kPersonText = R"(defineClass hr::Person
  super: systemCF::Composite
  description: "People"
{
  maxInstanceSize: 64;
  class:
    systemCF::Integer count;
    hr::Person make();
  instance:
    systemCF::String[40] name
      mandatory:
      description: "full name";
    systemCF::Integer age
      default: 0
      unique:;
    systemCF::Set<systemCF::String> tags;
    systemCF::Array[5]<systemCF::Integer> scores;
    systemCF::Set<systemCF::Integer> lucky
      default: Set{ 3, 7 };
    Void rename(systemCF::String[40] newName, systemCF::Boolean force:=TRUE);
};
)";

constexpr const char *kManagerOwnText = R"(defineClass hr::Manager
  super: hr::Person
{
  maxInstanceSize: 128;
  instance:
    systemCF::Decimal[10,2] level;
    systemCF::Set<systemCF::Short> grades;
};
)";

constexpr const char *kManagerText = R"(defineClass hr::Manager
  super: hr::Person
{
  maxInstanceSize: 128;
  class:
    systemCF::Integer count;
    hr::Person make();
  instance:
    systemCF::String[40] name
      mandatory:
      description: "full name";
    systemCF::Integer age
      default: 0
      unique:;
    systemCF::Set<systemCF::String> tags;
    systemCF::Array[5]<systemCF::Integer> scores;
    systemCF::Set<systemCF::Integer> lucky
      default: Set{ 3, 7 };
    systemCF::Decimal[10,2] level;
    systemCF::Set<systemCF::Short> grades;
    Void rename(systemCF::String[40] newName, systemCF::Boolean force:=TRUE);
};
)";

constexpr const char *kDraftText = R"(defineClass hr::Draft
  super: systemCF::Composite
{
  maxInstanceSize: 32;
  instance:
    systemCF::String note;
};
)";

constexpr const char *kPointText = R"(defineTuple hr::Point
{
  maxInstanceSize: 8;
  instance:
    systemCF::Integer x;
    systemCF::Integer y;
};
)";

// The forms the writers meet: Time[0], a TimeStamp of precision 9, a ByteSequence without length,
// Array[], a Set of class objects, quoted names, NIL for a mark without a stored default, a tuple
// default, a default whose class is not found, a Decimal of scale 0, a method name that is a
// method word (a class and an instance method of one name), a collection default of a
// parameter, an iterator result and the Bag and Iterator sections.
constexpr const char *kGadgetText = R"(defineClass hr::Gadget
  super: systemCF::Composite
  description: "odds and ends"
{
  maxInstanceSize: 32;
  class:
    hr::Gadget 'new'();
  instance:
    systemCF::Time[0] when;
    systemCF::TimeStamp[9] stamp;
    systemCF::ByteSequence blob;
    systemCF::Array[]<systemCF::Integer> slots;
    systemCF::Set<hr::Person class> kinds;
    systemCF::Integer 'select';
    systemCF::Integer spare
      default: NIL;
    hr::Point origin
      default: [x: 0, y: 0];
    hr::Nowhere site
      default: ???;
    systemCF::Decimal[12,0] amount;
    Void 'new'();
    systemCF::Set<systemCF::Integer> pick(systemCF::Set<systemCF::Integer> 'end':=Set{ 1, 2 }, systemCF::Integer size)
      description: "picks some";
    systemCF::Iterator<systemCF::Integer> cursor();
  Bag<instance>:
    systemCF::Integer total();
  Iterator<instance>:
    systemCF::Integer walk();
};
)";

// A class whose only instance data item is "oid", and a class with no selectors at all.
constexpr const char *kFromText = R"(defineClass hr::'from'
  super: systemCF::Composite
{
  maxInstanceSize: 32;
  instance:
};
)";
constexpr const char *kIntegerText = "defineClass systemCF::Integer\n{\n  maxInstanceSize: 0;\n};\n";

std::string withoutLastNewline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

using ClassText = schematest::WithFixture;

TEST_F(ClassText, GoldenTextsOnAStreamInAFileAndAsAString) {
  struct Case {
    const char *label;
    ValueCell cls;
    bool inherit;
    bool tuple;
    const char *text;
  };
  const Case cases[] = {
      {"Person, own", cls(1025), false, false, kPersonText},
      {"Person, inherited", cls(1025), true, false, kPersonText},
      {"Manager, own", cls(1027), false, false, kManagerOwnText},
      {"Manager, inherited: Person's selectors first", cls(1027), true, false, kManagerText},
      {"Draft, not built, from its stored names", cls(1029), false, false, kDraftText},
      {"Point", cls(1032), false, true, kPointText},
      {"Gadget", cls(1036), false, false, kGadgetText},
      {"only oid", cls(1030), true, false, kFromText},
      {"no selectors", values().classObject(KYT_INTEGER), false, false, kIntegerText},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::string prefix = c.tuple ? "VQL_MTD_TUPLE_C_" : "VQL_MTD_COMPOSITE_C_";
    auto r = kyttest::call(prefix + "PRINT", {c.cls, flag(c.inherit)});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.output, c.text);
    printtest::TempFile file("w");
    // The file keeps what every rerun wrote: one run is enough here.
    r = kyttest::call(prefix + "PRINTTOFILE", {c.cls, *file.cell(), flag(c.inherit)}, {.sweepAllocations = false});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(file.contents(), c.text);
    r = kyttest::call(prefix + "CONVERTTOSTRING", {c.cls, flag(c.inherit)});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(text(r.result), withoutLastNewline(c.text));
  }
}

TEST_F(ClassText, EveryClassOfTheFixtureGivesOneTextInBothForms) {
  std::vector<ValueCell> classes;
  for (const auto &[key, c] : standin::model().classes)
    if (c.family >= 3 && !c.deleted) classes.push_back(values().classObject(c.family, c.number));
  ASSERT_GT(classes.size(), 10u);
  for (const ValueCell &c : classes)
    for (const bool inherit : {false, true}) {
      SCOPED_TRACE(kythost::render(c) + (inherit ? " inherited" : " own"));
      auto printed = kyttest::call("VQL_MTD_COMPOSITE_C_PRINT", {c, flag(inherit)});
      auto text = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {c, flag(inherit)});
      EXPECT_EQ(printed.status, text.status);
      if (printed.status) {
        // Draft: inherited properties of a class that is not built.
        EXPECT_EQ(kyttest::describedWithoutSites(printed).size(), 1u);
        EXPECT_TRUE(kythost::isUntouched(text.result));
        continue;
      }
      EXPECT_EQ(text.result.classNumber, KYT_STRING);
      EXPECT_EQ(this->text(text.result), withoutLastNewline(printed.output));
    }
}

TEST_F(ClassText, RefusalsAndWhatTheyLeave) {
  printtest::TempFile readOnly("r");
  const ValueCell person = cls(1025), draft = cls(1029), nil = values().nil();
  struct Case {
    const char *label;
    const char *method;
    std::vector<ValueCell> args;
    int status;
    std::vector<std::string> reports;
    const char *output;
  };
  const Case cases[] = {
      {"a NIL class prints NIL", "VQL_MTD_COMPOSITE_C_PRINT", {nil, flag(true)}, 0, {}, "NIL\n"},
      {"a NIL inheritProp", "VQL_MTD_COMPOSITE_C_PRINT", {person, nil}, 1204993,
       {"E 1204993 required argument is NIL [vql_RovINfClsPrint] {\"inheritProp\"}"}, ""},
      {"the file is checked first", "VQL_MTD_COMPOSITE_C_PRINTTOFILE", {nil, nil, nil}, 1204993,
       {"E 1204993 required argument is NIL [vql_RovINfClsPrint] {\"file\"}"}, ""},
      {"a file open for reading", "VQL_MTD_TUPLE_C_PRINTTOFILE", {person, *readOnly.cell(), flag(true)}, 1204507,
       {"E 1204507 (no text) [vql_RovINfClsPrint] {\"printToFile\", \"read\"}"}, ""},
      {"inherited properties of a class not built", "VQL_MTD_COMPOSITE_C_PRINT", {draft, flag(true)}, 1205030,
       {"E 1205030 the class is not built: its inherited properties cannot be shown [vql_RovINfClsPrint] {\"fam\", \"Draft\"}"},
       ""},
      {"the same as a String", "VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {draft, flag(true)}, 1205030,
       {"E 1205030 the class is not built: its inherited properties cannot be shown [vql_RovINfClsPrintToString] {\"fam\", \"Draft\"}"},
       ""},
      {"a NIL inheritProp before a NIL class, on a stream", "VQL_MTD_COMPOSITE_C_PRINT", {nil, nil}, 1204993,
       {"E 1204993 required argument is NIL [vql_RovINfClsPrint] {\"inheritProp\"}"}, ""},
      {"a NIL inheritProp before a NIL class", "VQL_MTD_TUPLE_C_CONVERTTOSTRING", {nil, nil}, 1204993,
       {"E 1204993 required argument is NIL [vql_RovINfClsPrintToString] {\"inheritProp\"}"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    auto r = kyttest::call(c.method, c.args);
    EXPECT_EQ(r.status, c.status);
    std::vector<std::string> reports = kyttest::describedWithoutSites(r);
    // The text of a file error is the server's.
    for (std::string &line : reports)
      if (line.rfind("E 1204507 ", 0) == 0) line = "E 1204507 (no text)" + line.substr(line.find(" ["));
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(r.output, c.output);
    EXPECT_TRUE(kythost::isUntouched(r.result) || c.status == 0);
  }
  auto r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {nil, flag(false)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

TEST_F(ClassText, ATypeThatCannotBeWrittenShowsItsMarkerAndNoDefault) {
  // Dept's address is of Addr, and its head of Person; the class information of each is asked in
  // turn: the class, its superclass, then budget (3), head (4) and address (5).
  const ValueCell dept = cls(1028);
  standin::editModel().cls(3, 1031)->deleted = true;
  auto r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {dept, flag(false)});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(text(r.result).find("\n    <<<deleted-type>>> address;\n"), std::string::npos) << text(r.result);
  standin::editModel().cls(3, 1031)->deleted = false;
  r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINT", {dept, flag(false)},
                    {.faults = {{"vql_OtlClGetClassInfo", 4, 1183999}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty()) << "a marker is no failure";
  EXPECT_NE(r.output.find("\n    3::1025(unknown class) head;\n"), std::string::npos) << r.output;
  // A data item with a default gets no default line behind a marker: Person's class, its
  // superclass, count (3), make (4), name (5), age (6).
  r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINT", {cls(1025), flag(false)},
                    {.faults = {{"vql_OtlClGetClassInfo", 6, 1183808}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("\n    <<<deleted-type>>> age\n      unique:;\n"), std::string::npos) << r.output;
}

// A class of the text's length: its description is as long as it takes.
// A class of the text's length: its description is as long as it takes.
class LongText : public ClassText {
 protected:
  // Point's text with a description of n characters, on a stream.
  std::string printedWith(size_t n) {
    standin::editModel().cls(3, 1032)->description = std::string(n, 'd');
    return kyttest::call("VQL_MTD_TUPLE_C_PRINT", {cls(1032), flag(false)}, {.sweepAllocations = false}).output;
  }
};

TEST_F(LongText, TheLimitKeepsTheLastWholePieceAndWarnsOnce) {
  const size_t base = printedWith(1).size() - 2;  // without the description's characters and the newline
  // 65,535 characters fit; at 65,536 the closing "};" does not, and the text ends before it.
  for (const size_t length : {size_t{65535}, size_t{65536}}) {
    SCOPED_TRACE(length);
    const std::string full = withoutLastNewline(printedWith(length - base));
    ASSERT_EQ(full.size(), length);
    auto r = kyttest::call("VQL_MTD_TUPLE_C_CONVERTTOSTRING", {cls(1032), flag(false)});
    EXPECT_EQ(r.status, 0);
    const bool cut = length > 65535;
    EXPECT_EQ(text(r.result), cut ? full.substr(0, full.size() - 2) : full);
    EXPECT_EQ(kyttest::describedWithoutSites(r),
              cut ? std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea]"}
                  : std::vector<std::string>{});
  }
}

TEST_F(ClassText, ACallersAreaTakesTheTextCutWithoutAWarning) {
  char buffer[16];
  ResultArea area{0, 0, sizeof buffer, buffer};
  // The reruns of the checked call would write their own texts there.
  auto r = kyttest::call("VQL_MTD_TUPLE_C_CONVERTTOSTRING", {cls(1032), flag(false)},
                         {.area = &area, .sweepAllocations = false});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(r.result.payload.p, buffer);
  EXPECT_STREQ(buffer, "defineTuple hr:");
}

// A failure at one object-table call of the way: the code, one report under the writer that met
// it, and what the text holds up to there; nothing is left open (the checked call).
TEST_F(ClassText, AFailureAtEachCallEndsTheTextWhereItStands) {
  constexpr int kCode = 1183999;
  struct Case {
    const char *function;
    int nth;
    const char *name;     // stream form
    const char *textName;  // String form
    const char *tail;     // the end of what the stream kept
    const char *textTail;  // the end of the String's text
    int number = 1025;     // the class of hr
    bool inherit = false;
  };
  const Case cases[] = {
      {"vql_OtlClGetClassInfo", 1, "vql_RovINfClsPrint", "vql_RovINfClsPrintToString", "", ""},
      {"vql_OtlClIsBld", 1, "vql_RovINfClsPrint", "vql_RovINfClsPrintToString", "", ""},
      {"vql_OtlCFGetName", 1, "printClass", "printToStringClass", "defineClass \n", "defineClass "},
      {"vql_OtlClGetDirectSupers", 1, "printSuperClasses", "printToStringSuperClasses", "hr::Person\n\n", "hr::Person\n"},
      {"vql_OtlClGetClassInfo", 2, "printSuperClasses", "printToStringSuperClasses", "  super: \n", "  super: "},
      {"vql_OtlClGetOwnSelectors", 1, "printProp", "printToStringProp", "maxInstanceSize: 64;\n\n", "maxInstanceSize: 64;\n"},
      {"vql_OtlClRefSlctrComment", 1, "printDataItem", "printToStringDataItem", "systemCF::Integer count", "systemCF::Integer count"},
      {"vql_OtlPcGetProcIns", 1, "printParameter", "printToStringParameter", "hr::Person make(", "hr::Person make("},
      {"vql_OtlClGetDefault", 1, "printDataItem", "printToStringDataItem", "age\n      default: \n", "age\n      default: "},
      {"vql_OtlClGetAllSelectors", 1, "printProp", "printToStringProp", "maxInstanceSize: 64;\n\n", "maxInstanceSize: 64;\n",
       1025, true},
      // The family of the superclass.
      {"vql_OtlCFGetName", 2, "printClass", "printToStringClass", "  super: \n", "  super: ", 1027},
  };
  char buffer[65536];
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.nth));
    const std::vector<kythost::InjectedFault> faults{{c.function, c.nth, kCode}};
    const ValueCell target = cls(c.number), inherit = flag(c.inherit);
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINT", {target, inherit}, {.faults = faults});
    EXPECT_EQ(r.status, kCode);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, c.name);
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, 5);
    EXPECT_TRUE(r.output.size() >= std::strlen(c.tail) && r.output.ends_with(c.tail)) << r.output;
    // To a file, standard output keeps no line of its own.
    printtest::TempFile file("w");
    r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINTTOFILE", {target, *file.cell(), inherit},
                      {.sweepAllocations = false, .faults = faults});
    EXPECT_EQ(r.status, kCode);
    EXPECT_EQ(r.output, "");
    // The String holds what was built, in a caller's area; without one no body is made.
    ResultArea area{0, 0, sizeof buffer, buffer};
    r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {target, inherit},
                      {.area = &area, .sweepAllocations = false, .faults = faults});
    EXPECT_EQ(r.status, kCode);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, c.textName);
    EXPECT_TRUE(std::string(buffer).ends_with(c.textTail)) << buffer;
    r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {target, inherit}, {.faults = faults});
    EXPECT_EQ(r.status, kCode);
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// A default whose printer fails ends the text with the printer's code and report, and the copy
// of the default goes back all the same (the checked call).
TEST_F(ClassText, AFailingDefaultPrinterEndsTheText) {
  const std::vector<kythost::InjectedFault> faults{{"vql_OtlStOpenScan", 1, 1183999}};
  auto r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINT", {cls(1025), flag(false)}, {.faults = faults});
  EXPECT_EQ(r.status, 1183999);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].name, "vql_RovINfPrintMulti");
  // The printer ends the line before its report, in both forms.
  EXPECT_TRUE(r.output.ends_with("    systemCF::Set<systemCF::Integer> lucky\n      default: Set\n")) << r.output;
  char buffer[65536];
  ResultArea area{0, 0, sizeof buffer, buffer};
  r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTTOSTRING", {cls(1025), flag(false)},
                    {.area = &area, .sweepAllocations = false, .faults = faults});
  EXPECT_EQ(r.status, 1183999);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].name, "vql_RovINfPrintToStringMulti");
  EXPECT_TRUE(std::string(buffer).ends_with("    systemCF::Set<systemCF::Integer> lucky\n      default: Set\n")) << buffer;
}

}  // namespace
