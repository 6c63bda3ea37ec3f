// Instances and links of the fixture hr, on a stream and as text: one table through both forms,
// where the two differ only by the access marker; the failures of every call the printers make;
// links of every kind; property values by their declared class.
#include <kytmethod/print.h>
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/standin.h>

#include <optional>
#include <regex>

#include "print_support.h"

namespace {

using printtest::shared;
using standin::Value;

using PrintInstanceFn = int(MethodContext *, const ValueCell *, const ValueCell *, const char *, int, FILE *,
                            const char *);
using ToStringInstanceFn = int(MethodContext *, const ValueCell *, const ValueCell *, const char *, ResultArea *,
                               ValueCell *, char *, int, int);
using LinkFn = int(MethodContext *, const ValueCell *, FILE *, const char *);
using LinkTextFn = int(MethodContext *, const ValueCell *, char *);

// The symbol is cast to the alias without a check, so the alias must match the library's
// signature. A missing symbol is recorded as a test failure and yields a null pointer.
PrintInstanceFn *printInstance() { return shared<PrintInstanceFn>("vql_RovINfPrintInstance"); }
ToStringInstanceFn *toStringInstance() { return shared<ToStringInstanceFn>("vql_RovINfPrintToStringInstance"); }

// Instance numbers in the tests are the printed ones: obj(1025, 1) carries 1025 as its third part
// and prints as hr::Person::1.
ValueCell obj(uint16_t classNumber, int32_t n) { return Value::object(3, classNumber, n + 1024).cell; }
ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }

// Describes the reports as lines and cuts out each " @" followed by digits, so that the expected
// texts do not depend on where in the library a report was raised.
std::vector<std::string> reportsOf(const kythost::CallResult &r) {
  static const std::regex location(" @[0-9]+");
  std::vector<std::string> out;
  for (const std::string &line : kyttest::described(r)) out.push_back(std::regex_replace(line, location, ""));
  return out;
}

// Calls that may report the Locale and File defaults' 1204580 and still answer 0.
kythost::CallResult printing(const std::function<int(MethodContext *)> &body) {
  return kyttest::departingScope(body, kythost::Departures{.defaultsReport = true});
}

// The results of one case run through the stream form and the text form, kept side by side for
// comparison.
struct Printed {
  kythost::CallResult print, text;
  std::string converted;  // the String result, "(none)" without one
};

// One instance to print and the conditions to print it under. Without a view the printers get a
// null pointer. With allSelectors 0 only the properties of the instance's own class are listed:
// Manager 5 then shows level and grades, but not name or age.
struct Case {
  const char *name;
  ValueCell instance;
  std::optional<ValueCell> view;
  int allSelectors = 1;
  // Calls made to fail: the nth call of the named function answers the given status.
  std::vector<kythost::InjectedFault> faults;
  const char *debug = nullptr;  // a debug option turned on
};

// Runs the case through both forms with the same view and the same faults. The faults are armed
// inside each body, so that every run of a body starts with them in place.
Printed printBoth(const Case &c) {
  // The option stays on when this function returns; a caller that loops over cases has to turn it
  // off again.
  if (c.debug) standin::setDebugOption(c.debug, true);
  const ValueCell *view = c.view ? &*c.view : nullptr;
  Printed p;
  p.print = printing([&](MethodContext *ctx) {
    for (const auto &f : c.faults) standin::failCall(f.function, f.nth, f.status);
    return printInstance()(ctx, &c.instance, view, "", c.allSelectors, stdout, "stdout");
  });
  // Starts from a marker cell, so a text form that fails without writing a result is seen as
  // "(none)" below.
  ValueCell result = kythost::untouched();
  p.text = printing([&](MethodContext *ctx) {
    for (const auto &f : c.faults) standin::failCall(f.function, f.nth, f.status);
    // With no caller's buffer and a 0 before allSelectors, the text comes back as a new String in
    // result. The failure tests pass a buffer and 1 instead, and the text is appended there.
    return toStringInstance()(ctx, &c.instance, view, "", nullptr, &result, nullptr, 0, c.allSelectors);
  });
  p.converted = "(none)";
  // The String is copied into converted before its area is freed, since the payload pointer is of
  // no use afterwards.
  if (result.classNumber == KYT_STRING) {
    p.converted = static_cast<const char *>(result.payload.p);
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
  }
  return p;
}

// Loads the hr fixture for each test. The base SetUp has to run first, and a failed load is fatal,
// so the test body is then skipped.
class Instances : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
};

// The full listing of Person 1. The collection test uses it again, indented one level deeper.
const char *const kAnn =
    "hr::Person::1 {\n"
    "    name = \"Ann\",\n"
    "    age = 41,\n"
    "    tags = Set{ \"a\", \"b\" },\n"
    "    scores = NIL,\n"
    "    lucky = NIL\n"
    "}";

// ---- both forms --------------------------------------------------------------------------------

struct Expected {
  // For the print form, text is compared with the captured output. For the text form it counts
  // only when status is 0, because a failed conversion must leave no String at all.
  int status;
  std::string text;
  std::vector<std::string> reports;
};

struct BothCase {
  Case c;
  Expected print;
  std::optional<Expected> text;  // as print, unless the text form differs
};

TEST_F(Instances, PrintAndTextAgree) {
  const std::string person = "hr::Person::1 {\n    name = \"Ann\"";
  // Ends just before the value of grade, whose read is refused. The print form puts the access
  // marker there, closes the brace and answers 0; the text form stops, reports 1224866 and returns
  // no String.
  const std::string bob =
      "hr::Student::2 {\n    name = \"Bob\",\n    age = 20,\n    tags = EMPTY,\n    scores = NIL,\n    lucky = NIL,\n"
      "    school = \"MIT\",\n    advisor = hr::Person::1,\n    grade = ";
  // The position of a fault shows how a listing ends. Status 1183942 on the second read stops it
  // right after name, with the deleted-instance marker and no closing brace. Status 1183808 on
  // reads 1 and 3 marks only name and tags, and the remaining properties still follow. The Room
  // row expects "locale = ," with nothing between, because the Locale default reports 1204580,
  // writes nothing and answers 0.
  const BothCase cases[] = {
      {{"NIL", vql_NilOid}, {0, "NIL", {}}},
      {{"a class without properties", obj(1030, 8)}, {0, "hr::'from'::8 {}", {}}},
      {{"the fixture's Person 1", obj(1025, 1)}, {0, kAnn, {}}},
      {{"an EMPTY property, a reference, a refused read", obj(1026, 2)},
       {0, bob + "<<<no-access>>>\n}", {}},
       Expected{1224866, bob,
                {"E 1224866 reading the value is refused [vql_RovINfPrintToStringInstance]"}}},
      {{"EMPTY with its debug mark", obj(1026, 2), cls(3, 1025), 1, {}, "boo/rovprint/isempty"},
       {0,
        "hr::Student::2 {\n"
        "    name = \"Bob\",\n"
        "    age = 20,\n"
        "    tags = EMPTY[VoidOid],\n"
        "    scores = NIL,\n"
        "    lucky = NIL\n"
        "}",
        {}},
       Expected{0,
                "hr::Student::2 {\n"
                "    name = \"Bob\",\n"
                "    age = 20,\n"
                "    tags = EMPTY,\n"
                "    scores = NIL,\n"
                "    lucky = NIL\n"
                "}",
                {}}},
      {{"a view: the Person properties of a Manager", obj(1027, 5), cls(3, 1025)},
       {0,
        "hr::Manager::5 {\n"
        "    name = \"Cy\",\n"
        "    age = 50,\n"
        "    tags = NIL,\n"
        "    scores = NIL,\n"
        "    lucky = NIL\n"
        "}",
        {}}},
      {{"own properties only", obj(1027, 5), std::nullopt, 0},
       {0, "hr::Manager::5 {\n    level = NIL,\n    grades = Set{ 1, 2 }\n}", {}}},
      {{"a tuple-typed property", obj(1028, 6)},
       {0, "hr::Dept::6 {\n    budget = 100,\n    head = hr::Person::1,\n    address = [no: 5, zip: 1234]\n}", {}}},
      {{"a reserved word, a Date, the Locale and File defaults", obj(1034, 7)},
       {0,
        "hr::Room::7 {\n"
        "    'where' = \"lab\",\n"
        "    opened = 2024/02/29,\n"
        "    locale = ,\n"
        "    log = NIL,\n"
        "    spot = [x: 1, y: 2]\n"
        "}",
        {"E 1204580 the value has no text [vql_RovINfPrintLocaleDefault]"}}},
      {{"a deleted instance", obj(1025, 3)}, {0, "<<<deleted-instance>>>", {}}},
      {{"the second read finds the instance deleted", obj(1025, 1), std::nullopt, 1,
        {{"vql_OtlIsRefInsProp", 2, 1183942}}},
       {0, person + "<<<deleted-instance>>>", {}}},
      {{"the class is gone when the properties are listed", obj(1025, 1), std::nullopt, 1,
        {{"vql_OtlClGetAllSelectors", 1, 1183808}}},
       {0, "<<<deleted-instance>>>", {}}},
      {{"a read finds the property's class gone", obj(1025, 1), std::nullopt, 1,
        {{"vql_OtlIsRefInsProp", 1, 1183808}, {"vql_OtlIsRefInsProp", 3, 1183808}}},
       {0,
        "hr::Person::1 {\n"
        "    name = <<<deleted-type>>>,\n"
        "    age = 41,\n"
        "    tags = <<<deleted-type>>>,\n"
        "    scores = NIL,\n"
        "    lucky = NIL\n"
        "}",
        {}}},
      {{"another access status", obj(1025, 1), std::nullopt, 1, {{"vql_OtlIsRefInsProp", 2, 1224865}}},
       {1224865, person + "\n", {"E 1224865 access refused [vql_RovINfPrintInstance]"}},
       Expected{1224865, "", {"E 1224865 access refused [vql_RovINfPrintToStringInstance]"}}},
  };
  for (const BothCase &bc : cases) {
    SCOPED_TRACE(bc.c.name);
    // Turned off before every row, because the row that enables it would otherwise change how
    // EMPTY prints in the rows after it.
    standin::setDebugOption("boo/rovprint/isempty", false);
    Printed p = printBoth(bc.c);
    EXPECT_EQ(p.print.status, bc.print.status);
    EXPECT_EQ(p.print.output, bc.print.text);
    EXPECT_EQ(reportsOf(p.print), bc.print.reports);
    // Most rows expect the same from both forms, so a row without a text entry is checked against
    // its print entry.
    const Expected &t = bc.text ? *bc.text : bc.print;
    EXPECT_EQ(p.text.status, t.status);
    // On a failing status the expected String is "(none)", whatever text the row holds.
    EXPECT_EQ(p.converted, t.status ? "(none)" : t.text);
    std::vector<std::string> textReports = t.reports;
    EXPECT_EQ(reportsOf(p.text), textReports);
  }
}

// ---- failures ------------------------------------------------------------------------------------

// A failure of any call the printers make ends the listing with its code, reported once, the
// text so far kept (in the caller's text for the text form) and nothing left held.
TEST_F(Instances, EveryFailureKeepsTheTextSoFar) {
  // These prefixes grow along the listing, so that each failure can name the exact point where the
  // output must stop.
  const std::string head = "hr::Person::1 {\n    name = ";
  const std::string name = head + "\"Ann\"";
  const std::string tags = name + ",\n    age = 41,\n    tags = ";
  // One injected failure, with the code and the text that both forms must give. The name is that
  // of the stream routine; the name for the text form is derived from it below.
  struct Failure {
    const char *function;
    int nth;
    int status;
    std::string text;  // what both forms wrote
    const char *name;  // the reporting routine, both forms
    std::optional<ValueCell> view = std::nullopt;
    bool leavesOpen = false;  // what the server refused to close or delete stays
  };
  // The nth call decides where the listing breaks off: the second vql_OtlFreeOid fails after age,
  // so the text ends with "age = 41". The row for the second vql_OtlClGetAllSelectors passes a
  // view and still expects no text, as both listings of selectors come before the header is
  // written. A failure to close the scan comes after the Set is complete, so its closing brace is
  // already there.
  const Failure failures[] = {
      {"vql_OtlClGetAllSelectors", 1, 1183745, "", "vql_RovINfPrintInstance"},
      {"vql_OtlClGetAllSelectors", 2, 1183745, "", "vql_RovINfPrintInstance", cls(3, 1025)},
      {"vql_OtlPinOidvalinfo", 2, 1183753, name, "vql_RovINfPrintInstance"},
      {"vql_OtlIsRefInsProp", 2, 1183745, name, "vql_RovINfPrintInstance"},
      {"vql_OtlClGetClassInfo", 2, 1183882, head, "vql_RovINfPrintInstance"},
      {"vql_OtlFreeOid", 2, 1183745, name + ",\n    age = 41", "vql_RovINfPrintInstance"},
      {"vql_OtlStOpenScan", 1, 1184078, tags + "Set\n", "vql_RovINfPrintMulti"},
      {"vql_OtlStGet", 1, 1183745, tags + "Set\n", "vql_RovINfPrintMulti"},
      {"vql_OtlStCloseScan", 1, 1183745, tags + "Set{ \"a\", \"b\" }\n", "vql_RovINfPrintMulti", std::nullopt, true},
      {"vql_OtlStDelSet", 1, 1184078, tags + "Set{ \"a\", \"b\" }", "vql_RovINfPrintInstance", std::nullopt, true},
  };
  const ValueCell ann = obj(1025, 1);
  for (const Failure &f : failures) {
    SCOPED_TRACE(std::string(f.function) + " " + std::to_string(f.nth));
    const ValueCell *view = f.view ? &*f.view : nullptr;
    // Only the rows whose injected failure hits the closing or deleting call may leave something
    // open; for the others the scope gets no such allowance.
    const kythost::Departures departures{.leavesOpen = f.leavesOpen};
    auto print = kyttest::departingScope([&](MethodContext *ctx) {
      standin::failCall(f.function, f.nth, f.status);
      return printInstance()(ctx, &ann, view, "", 1, stdout, "stdout");
    }, departures);
    EXPECT_EQ(print.status, f.status);
    EXPECT_EQ(print.output, f.text);
    ASSERT_EQ(print.reports.size(), 1u);
    EXPECT_EQ(print.reports[0].name, f.name);

    std::string appended;
    auto text = kyttest::departingScope([&](MethodContext *ctx) {
      // A new zeroed buffer for each run, so that appending starts from an empty string and not
      // behind the text of the run before.
      std::string dst(65536, '\0');
      standin::failCall(f.function, f.nth, f.status);
      // The result cell is null here: the text goes into dst, where the part written before the
      // failure can be read although the call fails.
      const int st = toStringInstance()(ctx, &ann, view, "", nullptr, nullptr, dst.data(), 1, 1);
      if (appended.empty()) appended = dst.c_str();  // the first run's, not those of the allocation sweep
      return st;
    }, departures);
    std::string textName = f.name;
    // Turns the stream routine's name into its counterpart, for example vql_RovINfPrintMulti into
    // vql_RovINfPrintToStringMulti.
    textName.replace(textName.find("Print"), 5, "PrintToString");
    EXPECT_EQ(text.status, f.status);
    EXPECT_EQ(appended, f.text);
    ASSERT_EQ(text.reports.size(), 1u);
    EXPECT_EQ(text.reports[0].name, textName);
  }
}

// A Date property whose printer fails ends the listing with the printer's code.
TEST_F(Instances, AFailingDatePrinterEndsTheListing) {
  const ValueCell room = obj(1034, 7);
  auto print = kyttest::scope([&](MethodContext *ctx) {
    // The locale lookup fails with 1183745, but the listing must return 1204497, the status the
    // Date printer makes of it. The text stops after "opened = ", before any part of the date.
    standin::failCall("vql_RvbGetLocale", 1, 1183745);
    return printInstance()(ctx, &room, nullptr, "", 1, stdout, "stdout");
  });
  EXPECT_EQ(print.status, 1204497);
  EXPECT_EQ(print.output, "hr::Room::7 {\n    'where' = \"lab\",\n    opened = ");
  std::string appended;
  auto text = kyttest::scope([&](MethodContext *ctx) {
    std::string dst(65536, '\0');
    standin::failCall("vql_RvbGetLocale", 1, 1183745);
    const int st = toStringInstance()(ctx, &room, nullptr, "", nullptr, nullptr, dst.data(), 1, 1);
    // The body may run again under other conditions, so only the first non-empty text is kept.
    if (appended.empty()) appended = dst.c_str();
    return st;
  });
  EXPECT_EQ(text.status, 1204497);
  EXPECT_EQ(appended, "hr::Room::7 {\n    'where' = \"lab\",\n    opened = ");
}

// ---- links ---------------------------------------------------------------------------------------

TEST_F(Instances, LinksNameTheClassAndTheSerial) {
  // A reference, the faults to arm for it and the text it must give. Each row expects status 0 and
  // no report, even where the class cannot be found or named.
  struct LinkCase {
    const char *name;
    ValueCell reference;
    std::vector<kythost::InjectedFault> faults;
    std::string text;
  };
  // Status 1183808 from the class lookup means the class is gone and gives a marker. Status
  // 1183882 means only the name is unavailable, so the numbers take its place: "3::1(unknown
  // class)" for a class object, and "3::2000(unknown class)::1" for an instance.
  const LinkCase cases[] = {
      {"NIL", vql_NilOid, {}, "NIL"},
      {"a class object", cls(3, 1025), {}, "hr::Person"},
      {"a system class object", cls(1, KYT_STRING), {}, "systemCF::String"},
      {"a class object whose class is gone", cls(3, 1025), {{"vql_OtlClGetClassInfo", 1, 1183808}}, "<<<deleted-class>>>"},
      {"a class object that cannot be named", cls(3, 1025), {{"vql_OtlClGetClassInfo", 1, 1183882}},
       "3::1(unknown class)"},
      {"an instance", obj(1025, 1), {}, "hr::Person::1"},
      {"an instance of a reserved-word class", obj(1030, 8), {}, "hr::'from'::8"},
      {"an instance of no class the model has", obj(2000, 1), {}, "<<<deleted-instance>>>"},
      {"an instance whose class cannot be named", obj(2000, 1), {{"vql_OtlClGetClassInfo", 1, 1183882}},
       "3::2000(unknown class)::1"},
  };
  auto *print = shared<LinkFn>("vql_RovINfPrintLink");
  auto *text = shared<LinkTextFn>("vql_RovINfPrintToStringLink");
  for (const LinkCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto printed = kyttest::scope([&](MethodContext *ctx) {
      for (const auto &f : c.faults) standin::failCall(f.function, f.nth, f.status);
      return print(ctx, &c.reference, stdout, "stdout");
    });
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, c.text);
    EXPECT_TRUE(printed.reports.empty());
    std::string appended;
    auto converted = kyttest::scope([&](MethodContext *ctx) {
      std::string dst(65536, '\0');
      // Overwrites the first two zero bytes and keeps the buffer's size. The prefix shows that the
      // link is added behind the existing text instead of replacing it.
      dst.replace(0, 2, "x=");
      for (const auto &f : c.faults) standin::failCall(f.function, f.nth, f.status);
      const int st = text(ctx, &c.reference, dst.data());
      appended = dst.c_str();
      return st;
    });
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(appended, "x=" + c.text);
  }
}

// A link that does not fit the caller's text adds nothing of its class without its serial.
TEST_F(Instances, ALinkThatDoesNotFitAddsNoClassWithoutItsSerial) {
  auto *text = shared<LinkTextFn>("vql_RovINfPrintToStringLink");
  const ValueCell ann = obj(1025, 1);
  // used is the number of characters already in the text, tail what the call may add behind them.
  // With 13 places left the whole link fits. With 12 or 10 left the class name alone would still
  // fit, but the call must answer -1 and add nothing.
  struct Room { size_t used; int status; std::string tail; };
  // "hr::Person" is 10 characters, "::1" 3 more.
  for (const Room &r : {Room{KYT_STRING_LIMIT - 13, 0, "hr::Person::1"}, Room{KYT_STRING_LIMIT - 12, -1, ""},
                        Room{KYT_STRING_LIMIT - 10, -1, ""}}) {
    SCOPED_TRACE(r.used);
    std::string appended;
    // The -1 comes back without a report, which this scope allows and the plain one is not meant
    // for.
    auto converted = printtest::appendingScope([&](MethodContext *ctx) {
      std::string dst(65536, '\0');
      dst.replace(0, r.used, std::string(r.used, '.'));
      const int st = text(ctx, &ann, dst.data());
      appended = dst.c_str();
      return st;
    });
    EXPECT_EQ(converted.status, r.status);
    // Cuts off the filler dots, leaving only what the call added; for a refused link that is the
    // empty string.
    EXPECT_EQ(appended.substr(r.used), r.tail);
  }
}

// ---- through the value printer and the entry points -------------------------------------------------

// An instance PRINT prints through the view of the call's target class; there must be one.
TEST_F(Instances, ThePrintOfAValueTakesTheTargetClassAsItsView) {
  const ValueCell bob = obj(1026, 2);
  // The target is class 1025, hr::Person, while the instance is a Student. The listing therefore
  // keeps the Student header but leaves out school, advisor and grade.
  standin::setTarget(3, 1025);
  auto r = kyttest::scope([&](MethodContext *ctx) { return printtest::printValue()(ctx, &bob, nullptr, 0, 0, 1); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "hr::Student::2 {\n    name = \"Bob\",\n    age = 20,\n    tags = EMPTY,\n    scores = NIL,\n"
            "    lucky = NIL\n}\n");
  // Without a target class there is no view to print through, so the same call must fail with
  // 1184078 before it writes anything.
  standin::clearTarget();
  r = kyttest::scope([&](MethodContext *ctx) { return printtest::printValue()(ctx, &bob, nullptr, 0, 0, 1); });
  EXPECT_EQ(r.status, 1184078);
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1184078 no collection behind the cell [vql_RovINfPrintValue]"});
  EXPECT_EQ(r.output, "");
}

TEST_F(Instances, CollectionsOfInstancesClassObjectsAndLocalesPrintAndConvert) {
  // A pair of entry points, one that prints and one that converts, with the collection given to
  // both and the text they share.
  struct EntryCase {
    const char *print, *convert;
    ValueCell collection;
    std::string text;
  };
  // The Bag is declared for class 1025 but also holds a Manager. Its elements are listed by their
  // own class, so level and grades appear for the Manager, unlike in a print through a Person
  // view.
  const ValueCell people = values().collection(KYT_BAG, 1025, {obj(1025, 1), obj(1027, 5)}, 3);
  const ValueCell classes = values().collection(KYT_BAG, KYT_CLASS_OBJECT, {cls(3, 1025), cls(1, KYT_STRING)}, 3);
  ValueCell locale{KYT_SYSTEM_FAMILY, KYT_LOCALE, 0, {}};
  // The default locale is identified by its serial in the payload alone; its other parts are those
  // of any Locale cell.
  locale.payload.i = standin::kDefaultLocaleSerial;
  const ValueCell locales = values().collection(KYT_SET, KYT_LOCALE, {locale});
  // The listing of Person 1 is fitted to its place in the Bag by adding four spaces after each
  // newline; its first line gets them from the literal in front.
  const EntryCase cases[] = {
      {"VQL_MTD_COMPOSITE_IB_PRINT", "VQL_MTD_COMPOSITE_IB_CONVERTTOSTRING", people,
       "Bag{\n    " + std::regex_replace(std::string(kAnn), std::regex("\n"), "\n    ") +
           ",\n    hr::Manager::5 {\n        name = \"Cy\",\n        age = 50,\n        tags = NIL,\n"
           "        scores = NIL,\n        lucky = NIL,\n        level = NIL,\n        grades = Set{ 1, 2 }\n    }\n}"},
      {"VQL_MTD_COMPOSITE_CB_PRINT", "VQL_MTD_COMPOSITE_CB_CONVERTTOSTRING", classes,
       "Bag{\n    hr::Person,\n    systemCF::String\n}"},
  };
  for (const EntryCase &c : cases) {
    SCOPED_TRACE(c.print);
    auto printed = kyttest::call(c.print, {c.collection});
    EXPECT_EQ(printed.status, 0);
    // The print entry point ends its output with a newline that the converted String does not
    // have.
    EXPECT_EQ(printed.output, c.text + "\n");
    auto converted = kyttest::call(c.convert, {c.collection});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(printtest::text(converted.result), c.text);
    // The String belongs to the pool area and is freed by the test, after the comparison has read
    // it.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, converted.result.payload.p);
  }
  // Locale values print their own properties: the default locale has its name and its mark.
  const std::string listing =
      "systemCF::Locale::0 {\n"
      "        vql_owner = NIL,\n        vql_createdTime = NIL,\n        vql_updatedTime = NIL,\n"
      "        vql_system = TRUE,\n        vql_number = NIL,\n        name = \"default\",\n"
      "        zoneHours = NIL,\n        zoneMinutes = NIL,\n        dateFormat = NIL,\n"
      "        timeFormat = NIL,\n        amText = NIL,\n        pmText = NIL,\n        calendar = NIL,\n"
      "        dayNames = NIL,\n        shortDayNames = NIL,\n        monthNames = NIL,\n"
      "        shortMonthNames = NIL,\n        decimalPoint = NIL,\n        thousandsSeparator = NIL,\n"
      "        currencySymbol = NIL,\n        language = NIL\n    }";
  auto printed = kyttest::call("VQL_MTD_LOCALE_IS_PRINT", {locales});
  EXPECT_EQ(printed.status, 0);
  // The two forms differ in one character here: the printed Set has a space between the opening
  // brace and the newline, the converted one has none.
  EXPECT_EQ(printed.output, "Set{ \n    " + listing + "\n}\n");
  auto converted = kyttest::call("VQL_MTD_LOCALE_IS_CONVERTTOSTRING", {locales});
  EXPECT_EQ(printtest::text(converted.result), "Set{\n    " + listing + "\n}");
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, converted.result.payload.p);
}

// A Bag of instances whose text passes the limit ends with the last whole piece that fitted and
// warns once; the entry point answers 0.
TEST_F(Instances, ATextOfInstancesPastTheLimitIsCut) {
  // The same Person a thousand times: each listing takes well over a hundred characters with its
  // indentation, and together they must pass the limit.
  const ValueCell bag = values().collection(KYT_BAG, 1025, std::vector<ValueCell>(1000, obj(1025, 1)), 3);
  kythost::CallOptions options;
  options.sweepAllocations = false;  // a thousand instances at every allocation take too long
  auto r = kyttest::call("VQL_MTD_COMPOSITE_IB_CONVERTTOSTRING", {bag}, options);
  EXPECT_EQ(r.status, 0);
  // The cut gives one warning for the whole conversion, not one for each element that was left
  // out.
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].code, 1205256);
  const std::string text = printtest::text(r.result);
  EXPECT_LE(text.size(), size_t{KYT_STRING_LIMIT});
  // The text may end at most 199 characters short of the limit, so a conversion that gave up early
  // would fail here.
  EXPECT_GT(text.size(), size_t{KYT_STRING_LIMIT} - 200);
  EXPECT_EQ(text.substr(0, 9), "Bag{\n    ");
  // The closing brace of the Bag is the only one at the start of a line, as those of the elements
  // are indented. Its absence shows that the text was cut and not closed afterwards.
  EXPECT_NE(text.substr(text.size() - 2), "\n}");
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, r.result.payload.p);
}

}  // namespace
