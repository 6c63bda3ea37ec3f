// Class deletion and FamilyManager through the checked call on the fixture hr: a new class's
// life in a script, the rounding of its instance size against the limit, the refusals of each
// method in their order, and every row of every map by fault injection, with the schema-change
// word each call leaves.
#include <climits>
#include <regex>
#include <string>

#include <server/kytrov.h>

#include "edits_support.h"
#include "scripts.h"

namespace {

using edits::outcome;

// The receiver of a class method is the class itself, written as a class-object cell. The scripts
// below name this same receiver as CLASS(systemCF::FamilyManager).
constexpr ValueCell kManagerClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = 6}};  // FamilyManager

// SetUp is inherited, so the fixture hr is loaded anew before each test. The one-argument run
// below hides the table-driven run of EditTest: inside this class and its tests, the plain name
// run means a script.
class Families : public edits::EditTest {
 protected:
  // The checked call of a FamilyManager method, its arguments as literals.
  kythost::CallResult fm(const std::string &method, const std::string &args,
                         std::vector<kythost::InjectedFault> faults = {}) {
    // The receiver must come first and the literals after it, in the order the method takes them.
    // The edit helper of EditTest builds its list the same way for Composite.
    std::vector<ValueCell> all{kManagerClass};
    for (const ValueCell &c : cells(args)) all.push_back(c);
    // Callers pass the bare method name, such as NEWCLASS, and the FamilyManager prefix is put on
    // here. Deletion of a class lies under other prefixes, so those tests call kyttest::call
    // directly.
    return kyttest::call("VQL_MTD_FAMILYMANAGER_C_" + method, all, {.faults = std::move(faults)});
  }
  // A script's output without the report sites, which move with the source.
  static std::string run(const std::string &lines) {
    auto [out, err] = kyttest::runScript("@fixture hr\n" + lines);
    // An EXPECT is needed here, since the fatal ASSERT macros of GoogleTest do not compile in a
    // function that returns a value. After a failure the output is still returned and compared.
    EXPECT_EQ(err, "");
    // The pattern wants a blank, the sign and at least one digit, so it cuts a site number out of
    // the output wherever it stands and leaves a directive such as @fixture alone. Being static,
    // it is compiled once for all scripts.
    static const std::regex site(" @[0-9]+");
    return std::regex_replace(out, site, "");
  }
};

// Each call builds on the model the earlier ones left, so the order of the script matters. Cat is
// made under "fam" yet comes back as hr::Cat, since fam and hr name one family. Kitten, asked for
// with 4097, gets 8192. Cat cannot be deleted while Kitten derives from it and can be once Kitten
// is gone. The schema word is 1 after a creation and 2 after a deletion, the refused one included,
// while a DELETE on NIL leaves none.
TEST_F(Families, ANewClassesLife) {
  // The local fm is the receiver's text and hides the helper method fm within this test. Its
  // blanks on both sides separate it from the method name before it and the arguments after it.
  const std::string m = "VQL_MTD_FAMILYMANAGER_C_", fm = " CLASS(systemCF::FamilyManager) ";
  // The arguments are raw strings so that their quotes need no escaping. The line end has to be an
  // ordinary literal next to them, because a raw string would keep the backslash and the n as two
  // characters.
  EXPECT_EQ(run(m + "NEWCLASS" + fm + R"("hr" "Pet" NIL "Composite" "a pet" 0)" "\n" +
                m + "NEWCLASS" + fm + R"("fam" "Cat" "systemCF" "Composite" NIL 5)" "\n" +
                m + "NEWCLASS" + fm + R"("hr" "Kitten" NIL "Cat" NIL 4097)" "\n" +
                "VQL_MTD_COMPOSITE_C_GETSUPERCLASSES CLASS(hr::Kitten)\n"
                "VQL_MTD_COMPOSITE_C_GETMAXINSTANCESIZE CLASS(hr::Kitten)\n"
                "VQL_MTD_COMPOSITE_C_GETDESCRIPTION CLASS(hr::Pet)\n" +
                m + "GETALLCLASSES" + fm + R"("hr")" "\n" +
                m + "CONTAINS" + fm + R"("hr" "Kitten")" "\n" +
                "VQL_MTD_COMPOSITE_C_DELETE CLASS(hr::Cat)\n"
                "VQL_MTD_COMPOSITE_C_DELETE CLASS(hr::Kitten)\n"
                "VQL_MTD_COMPOSITE_C_DELETE CLASS(hr::Cat)\n" +
                m + "CONTAINS" + fm + R"("hr" "Kitten")" "\n" +
                "VQL_MTD_TUPLE_C_DELETE CLASS(hr::Addr)\n"
                "VQL_MTD_COMPOSITE_C_DELETE NIL\n"),
            "line 2: VQL_MTD_FAMILYMANAGER_C_NEWCLASS -> status 0\n"
            "  result: hr::Pet\n"
            "  schema: 1\n"
            "line 3: VQL_MTD_FAMILYMANAGER_C_NEWCLASS -> status 0\n"
            "  result: hr::Cat\n"
            "  schema: 1\n"
            "line 4: VQL_MTD_FAMILYMANAGER_C_NEWCLASS -> status 0\n"
            "  result: hr::Kitten\n"
            "  schema: 1\n"
            "line 5: VQL_MTD_COMPOSITE_C_GETSUPERCLASSES -> status 0\n"
            "  result: Bag{hr::Cat}\n"
            "line 6: VQL_MTD_COMPOSITE_C_GETMAXINSTANCESIZE -> status 0\n"
            "  result: 8192\n"
            "line 7: VQL_MTD_COMPOSITE_C_GETDESCRIPTION -> status 0\n"
            "  result: \"a pet\"\n"
            "line 8: VQL_MTD_FAMILYMANAGER_C_GETALLCLASSES -> status 0\n"
            "  result: Bag{hr::Person, hr::Student, hr::Manager, hr::Dept, hr::Draft, hr::'from', hr::Room, hr::Gadget, "
            "hr::Pet, hr::Cat, hr::Kitten}\n"
            "line 9: VQL_MTD_FAMILYMANAGER_C_CONTAINS -> status 0\n"
            "  result: \"B\"\n"
            "line 10: VQL_MTD_COMPOSITE_C_DELETE -> status 1204692\n"
            "  schema: 2\n"
            "  report: E 1204692 the schema cannot be changed now [VQL_MTD_COMPOSITE_C_DELETE] {\"delete\"}\n"
            "line 11: VQL_MTD_COMPOSITE_C_DELETE -> status 0\n"
            "  schema: 2\n"
            "line 12: VQL_MTD_COMPOSITE_C_DELETE -> status 0\n"
            "  schema: 2\n"
            "line 13: VQL_MTD_FAMILYMANAGER_C_CONTAINS -> status 0\n"
            "  result: \"U\"\n"
            "line 14: VQL_MTD_TUPLE_C_DELETE -> status 0\n"
            "  schema: 2\n"
            "line 15: VQL_MTD_COMPOSITE_C_DELETE -> status 0\n");
}

// The names differ by method: GETALLFAMILIES lists the alias "hr" where GETFAMILIES lists the name
// "fam" for the same family. With FALSE, GETALLFAMILIES leaves out systemCF and vql_workCF.
// GETOWNERNAME answers a bad name with status 0, a NIL result and a security report, but systemCF
// gives NIL with no report. LOAD and UNLOAD end in 1204433, UNLOAD even on a NIL receiver.
TEST_F(Families, ListsTextsAndOwners) {
  const std::string m = "VQL_MTD_FAMILYMANAGER_C_", fm = " CLASS(systemCF::FamilyManager) ";
  // The deletions stand near the end because earlier lines still read "fin". DELETECF gives its
  // number both as status and as result and reports nothing: 0 for the deletion, 1 when "fin" is
  // already gone, 2 for systemCF. The closing list shows that "fin" has really left the model and
  // that "hr" is still there.
  EXPECT_EQ(run(m + "GETALLFAMILIES" + fm + "TRUE\n" +
                m + "GETALLFAMILIES" + fm + "FALSE\n" +
                m + "GETFAMILIES" + fm + R"("main")" "\n" +
                m + "CONTAINS" + fm + R"("hr" "Draft")" "\n" +
                m + "CONTAINS" + fm + R"("hr" "Nobody")" "\n" +
                m + "CONTAINS" + fm + R"("nosuch" "Person")" "\n" +
                m + "PRINT" + fm + R"("hr")" "\n" +
                m + "PRINT" + fm + R"("vql_workCF")" "\n" +
                m + "CONVERTTOSTRING" + fm + R"("fin")" "\n" +
                m + "GETOWNERNAME" + fm + R"("hr")" "\n" +
                m + "GETOWNERNAME" + fm + R"("systemCF")" "\n" +
                m + "GETOWNERNAME" + fm + R"("end")" "\n" +
                m + "GETOWNERNAME" + fm + R"("nosuch")" "\n" +
                m + "LOAD" + fm + "\n" +
                m + "UNLOAD NIL\n" +
                m + "DELETECF" + fm + R"("fin")" "\n" +
                m + "DELETECF" + fm + R"("fin")" "\n" +
                m + "DELETECF" + fm + R"("systemCF")" "\n" +
                m + "GETALLFAMILIES" + fm + "FALSE\n"),
            "line 2: VQL_MTD_FAMILYMANAGER_C_GETALLFAMILIES -> status 0\n"
            "  result: Bag{\"systemCF\", \"vql_workCF\", \"hr\", \"fin\"}\n"
            "line 3: VQL_MTD_FAMILYMANAGER_C_GETALLFAMILIES -> status 0\n"
            "  result: Bag{\"hr\", \"fin\"}\n"
            "line 4: VQL_MTD_FAMILYMANAGER_C_GETFAMILIES -> status 0\n"
            "  result: Bag{\"fam\", \"fin\"}\n"
            "line 5: VQL_MTD_FAMILYMANAGER_C_CONTAINS -> status 0\n"
            "  result: \"I\"\n"
            "line 6: VQL_MTD_FAMILYMANAGER_C_CONTAINS -> status 0\n"
            "  result: \"U\"\n"
            "line 7: VQL_MTD_FAMILYMANAGER_C_CONTAINS -> status 0\n"
            "  result: \"N\"\n"
            "line 8: VQL_MTD_FAMILYMANAGER_C_PRINT -> status 0\n"
            "  output: Name            : fam\n"
            "  output: Alias           : hr\n"
            "  output: Store Name      : main\n"
            "  output: Method Directory: lib/hr\n"
            "line 9: VQL_MTD_FAMILYMANAGER_C_PRINT -> status 0\n"
            "  output: Name            : vql_workCF\n"
            "  output: Alias           : vql_workCF\n"
            "  output: Store Name      : \n"
            "  output: Method Directory: vql_workCF\n"
            "line 10: VQL_MTD_FAMILYMANAGER_C_CONVERTTOSTRING -> status 0\n"
            "  result: \"Name            : fin\\nAlias           : fin\\nStore Name      : main\\nMethod Directory: lib/fin\"\n"
            "line 11: VQL_MTD_FAMILYMANAGER_C_GETOWNERNAME -> status 0\n"
            "  result: \"ann\"\n"
            "line 12: VQL_MTD_FAMILYMANAGER_C_GETOWNERNAME -> status 0\n"
            "  result: NIL\n"
            "line 13: VQL_MTD_FAMILYMANAGER_C_GETOWNERNAME -> status 0\n"
            "  result: NIL\n"
            "  report: S 1205015 the family name is a reserved word [VQL_MTD_VQL_FAMILYMANAGER_C_GETOWNERNAME]\n"
            "line 14: VQL_MTD_FAMILYMANAGER_C_GETOWNERNAME -> status 0\n"
            "  result: NIL\n"
            "  report: S 1184335 no class family of that name [VQL_MTD_VQL_FAMILYMANAGER_C_GETOWNERNAME]\n"
            "line 15: VQL_MTD_FAMILYMANAGER_C_LOAD -> status 1204433\n"
            "  report: E 1204433 method not supported [VQL_MTD_FAMILYMANAGER_C_LOAD]\n"
            "line 16: VQL_MTD_FAMILYMANAGER_C_UNLOAD -> status 1204433\n"
            "  report: E 1204433 method not supported [VQL_MTD_FAMILYMANAGER_C_UNLOAD]\n"
            "line 17: VQL_MTD_FAMILYMANAGER_C_DELETECF -> status 0\n"
            "  result: 0\n"
            "line 18: VQL_MTD_FAMILYMANAGER_C_DELETECF -> status 1\n"
            "  result: 1\n"
            "line 19: VQL_MTD_FAMILYMANAGER_C_DELETECF -> status 2\n"
            "  result: 2\n"
            "line 20: VQL_MTD_FAMILYMANAGER_C_GETALLFAMILIES -> status 0\n"
            "  result: Bag{\"hr\"}\n");
}

// The instance size rounded up to a power of two from 4, against the limit.
TEST_F(Families, TheInstanceSizeAgainstTheLimit) {
  // A size of 0 marks a refused request. It also decides the expected schema word and whether the
  // new class is looked at.
  struct Case {
    int32_t limit, requested;
    std::string outcome;
    int32_t size;  // of the new class, when made
  };
  // Requests 0 and 4 both give 4, and 5 goes up to 8. A request of 4096 is already a power of two
  // and just fits the limit, while 4097 would become 8192 and is refused under 4096 but made under
  // 65536. The report names the limit, not the request. For 1073741825 the next power is
  // 2147483648, which is beyond even a limit of INT_MAX. A negative request has a refusal of its
  // own, with no insert.
  const Case cases[] = {
      {4096, 0, "0:", 4},
      {4096, 4, "0:", 4},
      {4096, 5, "0:", 8},
      {4096, 1000, "0:", 1024},
      {4096, 4096, "0:", 4096},
      {4096, 4097, "1204814: E1204814 4096", 0},
      {65536, 4097, "0:", 8192},
      {INT_MAX, (1 << 30) + 1, "1204814: E1204814 2147483647", 0},
      {4096, -1, "1205385: E1205385", 0},
  };
  // Taken once, before any case runs. Each successful case makes hr::Pet, so without going back to
  // this state the next one would ask for a name already in use.
  const standin::Snapshot fixture = standin::snapshot();
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.limit) + " " + std::to_string(k.requested));
    standin::restore(fixture);
    // Set after the restore, so that the limit of this case holds no matter what the restore puts
    // back.
    standin::setMaxVpsize(k.limit);
    // Only the last argument, maxInsSize, changes between the cases. The others are valid, so an
    // outcome other than "0:" comes from the size alone.
    const auto r = fm("NEWCLASS", R"("hr" "Pet" NIL "Composite" NIL )" + std::to_string(k.requested));
    EXPECT_EQ(outcome(r), k.outcome);
    // A size refused by the method itself leaves the schema word at 0. This differs from a failure
    // of the layer call, where EveryRowOfTheMaps expects 1 from NEWCLASS.
    EXPECT_EQ(r.schemaChangeFlags, k.size ? 1u : 0u);
    if (k.size) {
      // The record keeps the size in units of four: a class made with 1024 has 256 there. The
      // lookup is done for made classes only, because record dereferences what it finds and a
      // refused call gives no class to find.
      EXPECT_EQ(record(r.result).size * 4, k.size);
    }
  }
}

// Each method's refusals before any layer call, in the order the method makes its checks.
TEST_F(Families, RefusalsInTheirOrder) {
  // The two texts stand on either side of the longest description. With 257 characters the call
  // ends in 1205026. With 256 it gets past that check and fails on the size of -8 instead, which
  // also shows that the description is checked before the size.
  const std::string d256(256, 'd'), d257(257, 'd');
  struct Case {
    const char *method;
    std::string args, outcome;
  };
  // The first four NEWCLASS rows fill in one more argument each, so the name in the report shows
  // the order CFName, className, superClassName, maxInsSize. The fourth still has NIL for the
  // superclass's family and for the description, and neither is complained about. The same name
  // can fare differently by method: GETALLCLASSES refuses "vql_workCF" as reserved, though PRINT
  // accepts it in the test above. GETOWNERNAME treats a badly formed name as a security report
  // with status 0, but a NIL name as an error.
  const Case cases[] = {
      {"NEWCLASS", R"(NIL NIL NIL NIL NIL NIL)", R"(1204993: E1204993 "CFName")"},
      {"NEWCLASS", R"("hr" NIL NIL NIL NIL NIL)", R"(1204993: E1204993 "className")"},
      {"NEWCLASS", R"("hr" "X" NIL NIL NIL NIL)", R"(1204993: E1204993 "superClassName")"},
      {"NEWCLASS", R"("hr" "X" NIL "Composite" NIL NIL)", R"(1204993: E1204993 "maxInsSize")"},
      {"NEWCLASS", R"("1hr" "X" NIL "Composite" NIL 8)", R"(1205071: E1205071 "1hr")"},
      {"NEWCLASS", R"("end" "X" NIL "Composite" NIL 8)", R"(1205015: E1205015 "end")"},
      {"NEWCLASS", R"("systemCF" "X" NIL "Composite" NIL 8)", "1205040: E1205040"},
      {"NEWCLASS", R"("hr" "9X" NIL "Composite" NIL 8)", R"(1205073: E1205073 "9X")"},
      {"NEWCLASS", R"("hr" "Composite" NIL "Composite" NIL 8)", R"(1205252: E1205252 "Composite")"},
      {"NEWCLASS", R"("hr" "Tuple" NIL "Composite" NIL 8)", R"(1205252: E1205252 "Tuple")"},
      {"NEWCLASS", R"("hr" "X" NIL "select" NIL 8)", R"(1205017: E1205017 "select")"},
      {"NEWCLASS", R"("hr" "X" "2fam" "Person" NIL 8)", R"(1205071: E1205071 "2fam")"},
      {"NEWCLASS", R"("hr" "X" "systemCF" "Integer" NIL 8)", R"(1205037: E1205037 "systemCF" "Integer")"},
      {"NEWCLASS", R"("hr" "X" NIL "Procedure" NIL 8)", R"(1205252: E1205252 "Procedure")"},
      {"NEWCLASS", R"("hr" "X" "hr" "FamilyManager" NIL 8)", R"(1205252: E1205252 "FamilyManager")"},
      {"NEWCLASS", R"("hr" "X" NIL "Composite" ")" + d257 + R"(" 8)", "1205026: E1205026"},
      {"NEWCLASS", R"("hr" "X" NIL "Composite" ")" + d256 + R"(" -8)", "1205385: E1205385"},
      {"GETALLCLASSES", "NIL", R"(1204993: E1204993 "name")"},
      {"GETALLCLASSES", R"("vql_workCF")", R"(1205015: E1205015 "vql_workCF")"},
      {"GETALLCLASSES", R"("systemCF")", R"(1205061: E1205061 "systemCF")"},
      {"GETALLCLASSES", R"("vqlCF_any")", R"(1205061: E1205061 "vqlCF_any")"},
      {"GETALLCLASSES", R"("nosuch")", R"(1205032: E1205032 "nosuch")"},
      {"GETALLFAMILIES", "NIL", R"(1204993: E1204993 "type")"},
      {"GETFAMILIES", "NIL", R"(1204993: E1204993 "storename")"},
      {"GETFAMILIES", R"("nosuch")", R"(1205413: E1205413 "nosuch")"},
      {"CONTAINS", R"(NIL "Person")", R"(1204993: E1204993 "CFName")"},
      {"CONTAINS", R"("hr" NIL)", R"(1204993: E1204993 "className")"},
      {"CONTAINS", R"("hr?" "Person")", R"(1205071: E1205071 "hr?")"},
      {"CONTAINS", R"("hr" "end")", R"(1205017: E1205017 "end")"},
      {"PRINT", "NIL", R"(1204993: E1204993 "CFName")"},
      {"PRINT", R"("end")", R"(1205015: E1205015 "end")"},
      {"PRINT", R"("nosuch")", R"(1205032: E1205032 "nosuch")"},
      {"PRINTTOFILE", R"(NIL "hr")", R"(1204993: E1204993 "file")"},
      {"CONVERTTOSTRING", R"("vql_trCF")", R"(1205032: E1205032 "vql_trCF")"},
      {"CONVERTTOSTRING", R"("select")", R"(1205015: E1205015 "select")"},
      {"DELETECF", "NIL", R"(1204993: E1204993 "CFName")"},
      {"GETOWNERNAME", "NIL", R"(1204993: E1204993 "CFName")"},
      {"GETOWNERNAME", R"("a-b")", R"(0: S1205071)"},
  };
  // No restore is needed between these rows: each call is refused, so none makes or deletes
  // anything the next row could meet.
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + k.args);
    const auto r = fm(k.method, k.args);
    // The whole text is compared, so a second report or a missing insert fails the row just as a
    // wrong code does.
    EXPECT_EQ(outcome(r), k.outcome);
    EXPECT_EQ(r.schemaChangeFlags, 0u);
  }
}

// A NIL receiver: the methods with logic answer NIL, the printers and the deletes nothing.
TEST_F(Families, ANilReceiver) {
  // LOAD and UNLOAD are not in this list because they answer 1204433 whatever the receiver is, as
  // the script in ListsTextsAndOwners shows for UNLOAD on NIL.
  for (const char *method : {"DELETECF", "NEWCLASS", "GETALLCLASSES", "GETALLFAMILIES", "GETFAMILIES", "CONTAINS",
                             "GETOWNERNAME", "PRINT", "PRINTTOFILE", "CONVERTTOSTRING"}) {
    SCOPED_TRACE(method);
    const std::string m = method;
    // The prefix takes in both PRINT and PRINTTOFILE. CONVERTTOSTRING has to be named, as it
    // behaves like the printers here although its normal answer is a text in the result.
    const bool printer = m.starts_with("PRINT") || m == "CONVERTTOSTRING";
    // Only the receiver is passed. The expected "0:" therefore also shows that a NIL receiver ends
    // the call before the required arguments are checked, since a NIL CFName would otherwise bring
    // 1204993.
    const auto r = kyttest::call("VQL_MTD_FAMILYMANAGER_C_" + m, {values().nil()});
    EXPECT_EQ(outcome(r), "0:");
    // An untouched result and a written NIL are different outcomes: the printers must not write
    // the cell at all, while the other methods must put NIL into it.
    EXPECT_EQ(printer ? kythost::isUntouched(r.result) : r.result.classNumber == KYT_NIL, true);
    EXPECT_EQ(r.output, "");
  }
  // A DELETE with a real class leaves the schema word 2 even when it fails. With NIL it must stay
  // 0, so the method has to return before it marks a change.
  for (const char *method : {"VQL_MTD_COMPOSITE_C_DELETE", "VQL_MTD_TUPLE_C_DELETE"}) {
    const auto r = kyttest::call(method, {values().nil()});
    EXPECT_EQ(outcome(r), "0:");
    EXPECT_TRUE(kythost::isUntouched(r.result));
    EXPECT_EQ(r.schemaChangeFlags, 0u);
  }
}

// Every row of every map, by the status one stand-in function is made to answer; the
// schema-change word after it.
TEST_F(Families, EveryRowOfTheMaps) {
  // The default of 0 serves the methods that only read. The rows of NEWCLASS give 1 and those of
  // the deletes give 2.
  struct Row {
    int status;
    std::string outcome;
    uint32_t schema = 0;
  };
  // The status of a row is forced on call number nth of the named function, so a count above 1
  // lets the earlier calls succeed first. The receiver is used for the deletes alone, because fm
  // supplies kManagerClass itself, and args are used for the other methods alone.
  struct Target {
    std::string method;  // a FamilyManager method, or a class's DELETE
    ValueCell receiver;
    std::string args;
    const char *function;
    int nth;
    std::vector<Row> rows;
  };
  // One class for each kind of DELETE: 1028 is the Dept of the fixture, used with the Composite
  // method, and 1032 goes to the Tuple method.
  const ValueCell dept = standin::classId(3, 1028),
                  point = standin::classId(3, 1032);
  // These arguments pass all of NEWCLASS's own checks, so the call reaches the layer and only the
  // injected status can make it fail.
  const std::string kNew = R"("hr" "Pet" NIL "Composite" NIL 8)";
  // A status with no row in a method's map comes out unchanged as both status and code, as 1183999
  // does for NEWCLASS. The maps differ: 1183969 becomes 1204692 for a Composite but passes through
  // for a Tuple, and GETFAMILIES turns even 1183999 from the name lookup into 1205413. CONTAINS
  // takes three statuses as ordinary answers, hence their "0:". GETOWNERNAME keeps status 0 and
  // reports the layer's code to the security reporter.
  const Target targets[] = {
      {"NEWCLASS", kManagerClass, kNew, "vql_OtlClDefClass", 1, {
          {1183809, R"(1205038: E1205038 "hr" "Pet")", 1},
          {1183817, R"(1205038: E1205038 "hr" "Pet")", 1},
          {1183813, "1205039: E1205039", 1},
          {1183880, R"(1205065: E1205065 "hr")", 1},
          {1183887, R"(1205064: E1205064 "hr")", 1},
          {1183884, "1205040: E1205040", 1},
          {1183885, R"(1205041: E1205041 "Pet")", 1},
          {1183897, R"(1205148: E1205148 "newClass")", 1},
          {1183898, R"(1205149: E1205149 "newClass")", 1},
          {1184335, R"(1205032: E1205032 "hr")", 1},
          {1183999, "1183999: E1183999", 1}}},
      {"COMPOSITE_C_DELETE", dept, "", "vql_OtlClDelClass", 1, {
          {1183894, R"(1205191: E1205191 "delete")", 2},
          {1183897, R"(1205148: E1205148 "delete")", 2},
          {1183898, R"(1205149: E1205149 "delete")", 2},
          {1183969, R"(1204692: E1204692 "delete")", 2},
          {1183808, "1183808: E1183808", 2}}},
      {"TUPLE_C_DELETE", point, "", "vql_OtlClDelClass", 1, {
          {1183894, R"(1205191: E1205191 "delete")", 2},
          {1183897, R"(1205148: E1205148 "delete")", 2},
          {1183898, R"(1205149: E1205149 "delete")", 2},
          {1183969, "1183969: E1183969", 2}}},
      {"GETALLCLASSES", kManagerClass, R"("hr")", "vql_OtlCFInfoGet", 1, {
          {1184335, R"(1205032: E1205032 "hr")"}, {1183999, "1183999: E1183999"}}},
      {"GETALLCLASSES", kManagerClass, R"("hr")", "vql_OtlClGetSubClasses", 1, {{1183999, "1183999: E1183999"}}},
      {"GETALLCLASSES", kManagerClass, R"("hr")", "vql_OtlStGenSetFromClass", 1, {{1183999, "1183999: E1183999"}}},
      // The partly filled Bag is deleted (the checked call finds no temporary collection left).
      {"GETALLCLASSES", kManagerClass, R"("hr")", "vql_OtlClIsRealDef", 3, {{1183999, "1183999: E1183999"}}},
      {"GETALLCLASSES", kManagerClass, R"("hr")", "vql_OtlStAddVal", 2, {{1183999, "1183999: E1183999"}}},
      {"GETALLFAMILIES", kManagerClass, "TRUE", "vql_OtlCFGet", 1, {{1183999, "1183999: E1183999"}}},
      {"GETALLFAMILIES", kManagerClass, "FALSE", "vql_OtlCFGetWithoutSys", 1, {{1183999, "1183999: E1183999"}}},
      {"GETALLFAMILIES", kManagerClass, "TRUE", "vql_OtlStGenSetFromClass", 1, {{1183999, "1183999: E1183999"}}},
      {"GETALLFAMILIES", kManagerClass, "TRUE", "vql_OtlStAddVal", 3, {{1183999, "1183999: E1183999"}}},
      {"GETFAMILIES", kManagerClass, R"("main")", "vql_OtlCFGetNamesByStore", 1, {
          {1183999, R"(1205413: E1205413 "main")"}}},
      {"GETFAMILIES", kManagerClass, R"("main")", "vql_OtlStAddVal", 2, {{1183999, "1183999: E1183999"}}},
      {"CONTAINS", kManagerClass, R"("hr" "Person")", "vql_OtlClClassName2Oid", 1, {
          {1183846, "0:"}, {1183882, "0:"}, {1184335, "0:"}, {1183808, "1183808: E1183808"}}},
      {"CONTAINS", kManagerClass, R"("hr" "Person")", "vql_OtlClIsBld", 1, {{1183999, "1183999: E1183999"}}},
      {"PRINT", kManagerClass, R"("hr")", "vql_OtlCFInfoGet", 1, {
          {1184335, R"(1205032: E1205032 "hr")"}, {1183999, "1183999: E1183999"}}},
      {"CONVERTTOSTRING", kManagerClass, R"("hr")", "vql_OtlCFInfoGet", 1, {
          {1184335, R"(1205032: E1205032 "hr")"}, {1183999, "1183999: E1183999"}}},
      {"GETOWNERNAME", kManagerClass, R"("hr")", "vql_OtlScGetOwnerName", 1, {
          {1224866, "0: S1224866"}, {1183999, "0: S1183999"}}},
  };
  // Each row starts again from this state, so nothing that one call did before its fault can
  // affect the outcome of the next.
  const standin::Snapshot fixture = standin::snapshot();
  for (const Target &t : targets)
    for (const Row &row : t.rows) {
      SCOPED_TRACE(t.method + " " + t.function + " " + std::to_string(row.status));
      standin::restore(fixture);
      // One fault for each call: the function, which of its calls fails, and the status it then
      // answers.
      const std::vector<kythost::InjectedFault> faults{{t.function, t.nth, row.status}};
      kythost::CallResult r;
      // The deletes carry their class in the table, as in COMPOSITE_C_DELETE, and need only the
      // common prefix. The underscore in the test matters for reading the table: it picks out
      // these names and not a FamilyManager method such as DELETECF.
      if (t.method.ends_with("_DELETE")) {
        r = kyttest::call("VQL_MTD_" + t.method, {t.receiver}, {.faults = faults});
      } else {
        r = fm(t.method, t.args, faults);
      }
      EXPECT_EQ(outcome(r), row.outcome);
      // The schema word is expected even though the call failed: 1 for NEWCLASS and 2 for the
      // deletes, so it is set whether or not the layer accepts the change.
      EXPECT_EQ(r.schemaChangeFlags, row.schema);
      // A failed call must not hand out a value. The "0:" rows are left out because there CONTAINS
      // does answer with a text. The rows of GETOWNERNAME also have status 0, but their outcome
      // goes on with a report, so they are checked and must give NIL.
      if (row.outcome != "0:" && !t.method.ends_with("_DELETE") && t.method != "PRINT") {
        EXPECT_TRUE(r.result.classNumber == KYT_NIL || kythost::isUntouched(r.result));
      }
    }
  // CONTAINS answers "U" for a family without the class, "N" for one it cannot resolve.
  EXPECT_EQ(kythost::render(fm("CONTAINS", R"("hr" "Person")", {{"vql_OtlClClassName2Oid", 1, 1183846}}).result), "\"U\"");
  // The table cannot tell these two statuses apart, as the outcome of both is "0:", so the result
  // itself is compared here. The rendered text includes its own quotes.
  EXPECT_EQ(kythost::render(fm("CONTAINS", R"("hr" "Person")", {{"vql_OtlClClassName2Oid", 1, 1183882}}).result), "\"N\"");
}

// A family's privileges: the layer's answer as an Integer, the entries listed with the query's
// flag 0, and every refusal of a name or of the layer with the security reporter alone, the
// result NIL (GETPRIVINFO leaves it); the list builder's own failure is its report and status.
TEST_F(Families, AFamilysPrivileges) {
  // Adding the same privilege twice gives 1 and then 0, and removing it does likewise. The entry
  // added under "fam" with a NIL flag is listed with 0 and is removed under "hr" with 0. A NIL
  // role is an ordinary error with status 1204993, unlike a refused family name, which leaves
  // status 0. Directives count as lines but print nothing, so the expected numbers skip from 16 to
  // 18, 21 and 24. Each fault is cleared before the next is set, so that one call meets one
  // failure.
  EXPECT_EQ(run("VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDNEGATIVEPRIVILEGE CLASS(systemCF::FamilyManager) \"fam\" \"eve\" \"write\" NIL\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"hr\"\n"
                "VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_REMOVENEGATIVEPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"eve\" \"write\" 0\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"hr\"\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE CLASS(systemCF::FamilyManager) \"fin\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE CLASS(systemCF::FamilyManager) \"end\" \"bob\" \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" NIL \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE NIL \"hr\" NIL \"read\" 1\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"nosuch\"\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"a-b\"\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO NIL\n"
                "@fault vql_OtlStGenSetFromClass 1 1183999\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"hr\"\n"
                "@fault none\n"
                "@fault vql_OtlScGetPrivInfo 1 1183999\n"
                "VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO CLASS(systemCF::FamilyManager) \"hr\"\n"
                "@fault none\n"
                "@fault vql_OtlScRemovePrivilege 1 1183999\n"
                "VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE CLASS(systemCF::FamilyManager) \"hr\" \"bob\" \"read\" 1\n"),
            "line 2: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 3: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 0\n"
            "  result: 0\n"
            "line 4: VQL_MTD_FAMILYMANAGER_C_ADDNEGATIVEPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 5: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  result: Bag{tuple(224)[\"bob\", \"read\", TRUE, \"fam\", NIL, 1], tuple(224)[\"eve\", \"write\", FALSE, \"fam\", NIL, 0]}\n"
            "line 6: VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 7: VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE -> status 0\n"
            "  result: 0\n"
            "line 8: VQL_MTD_FAMILYMANAGER_C_REMOVENEGATIVEPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 9: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  result: Bag{}\n"
            "line 10: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 0\n"
            "  result: NIL\n"
            "  report: S 1224866 reading the value is refused [VQL_MTD_VQL_FAMILYMANAGER_C_ADDPRIVILEGE]\n"
            "line 11: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 0\n"
            "  result: NIL\n"
            "  report: S 1205015 the family name is a reserved word [VQL_MTD_VQL_FAMILYMANAGER_C_ADDPRIVILEGE]\n"
            "line 12: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_FAMILYMANAGER_C_ADDPRIVILEGE] {\"roleOrUser\"}\n"
            "line 13: VQL_MTD_FAMILYMANAGER_C_ADDPRIVILEGE -> status 0\n"
            "  result: NIL\n"
            "line 14: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  report: S 1184335 no class family of that name [VQL_MTD_VQL_FAMILYMANAGER_C_GETPRIVINFO]\n"
            "line 15: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  report: S 1205071 the family name has a bad form [VQL_MTD_VQL_FAMILYMANAGER_C_GETPRIVINFO]\n"
            "line 16: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  result: NIL\n"
            "line 18: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 1183999\n"
            "  report: E 1183999 (no text) [vql_RovINfGetPrivInfo]\n"
            "line 21: VQL_MTD_FAMILYMANAGER_C_GETPRIVINFO -> status 0\n"
            "  report: S 1183999 (no text) [VQL_MTD_VQL_FAMILYMANAGER_C_GETPRIVINFO]\n"
            "line 24: VQL_MTD_FAMILYMANAGER_C_REMOVEPRIVILEGE -> status 0\n"
            "  result: NIL\n"
            "  report: S 1183999 (no text) [VQL_MTD_VQL_FAMILYMANAGER_C_REMOVEPRIVILEGE]\n");
}

}  // namespace
