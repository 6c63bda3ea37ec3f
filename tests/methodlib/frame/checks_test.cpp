// The name and value checks, through the library's exports in the checked scope: the name split,
// the six verdicts over every answer of the runtime's checks, value fit against the fixture's
// properties, the empty sets of class references, the set conversion and the property read.
#include <kytmethod/checks.h>
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;
using standin::Value;

// A cell that stands for the class itself, in contrast to obj below, which makes an instance of a
// class.
ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }
// The object number is shifted by 1024, so obj(1025, 1) is object 1025 of class 1025. The family
// is fixed at 3, the one the tests here use for the fixture's classes.
ValueCell obj(uint16_t classNumber, int32_t n) { return Value::object(3, classNumber, n + 1024).cell; }

class Checks : public StandIn {
 protected:
  // The base set-up comes first and the fixture is loaded on top of it. The assertion ends the
  // set-up when loading fails, because the class numbers used below would then mean nothing.
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  // The selector of a property, kept for the test.
  const SelectorInfo *property(const ValueCell &c, const char *name) {
    SelectorInfo *s = nullptr;
    EXPECT_EQ(vql_OtlClGetSelector(standin::context(), &c, name, nullptr, 1, 2, 1, &s), 0) << name;
    // When the lookup failed, an empty selector is kept, so callers still get a pointer they can
    // read and the failure shows through the expectation above.
    kept_.push_back(s ? *s : SelectorInfo{});
    // The names it points to live in the handout: copies are kept before it goes back.
    SelectorInfo &k = kept_.back();
    // The pointer is redirected to a string owned by the test object. This has to happen before
    // the handout is freed two lines further down.
    if (k.declaredFamily) k.declaredFamily = texts_.emplace_back(k.declaredFamily).c_str();
    if (k.declaredClassName) k.declaredClassName = texts_.emplace_back(k.declaredClassName).c_str();
    if (s) vql_OtlClFreeInheritinfo(standin::context(), s);
    return &k;
  }
  // An answer that the operation does not report, taken from a checked scope that reports nothing.
  int quietly(const std::function<int(MethodContext *)> &op) {
    // Not a value the tests expect, so an operation that was never called cannot pass for one that
    // answered zero.
    int answer = -99;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      answer = op(ctx);
      // The scope itself ends with zero whatever the operation answered. The answer travels
      // through the captured variable, so a refusal counts as quiet as long as no report was made.
      return 0;
    });
    EXPECT_TRUE(r.reports.empty());
    return answer;
  }

 private:
  // Deques, because adding at the end leaves existing elements where they are. The selector
  // pointers already handed out, and the text pointers inside them, stay good through later
  // property() calls; a vector could move both when it grows.
  std::deque<SelectorInfo> kept_;
  std::deque<std::string> texts_;
};

// ---- names -----------------------------------------------------------------------------------------

TEST_F(Checks, QualifiedNamesSplitIntoTheirParts) {
  // The two sides of the length limit: a part of 32 characters is accepted and one of 33 is
  // refused, both alone and as the middle part of a full name.
  const std::string p32(32, 'p'), p33(33, 'p');
  struct Case { std::string name; int status; const char *family, *cls, *property; };
  // Parts are filled from the right: one part is the property, two are class and property, three
  // add the family, and those not given come back as empty strings. A fourth part or an empty one
  // is malformed.
  const Case cases[] = {
      {"age", 0, "", "", "age"},
      {"Person::age", 0, "", "Person", "age"},
      {"hr::Person::age", 0, "hr", "Person", "age"},
      {"a::b::c::d", KYT_ST_MALFORMED, "", "", ""},
      {"::age", KYT_ST_MALFORMED, "", "", ""},
      {"hr::::age", KYT_ST_MALFORMED, "", "", ""},
      {"Person::", KYT_ST_MALFORMED, "", "", ""},
      {"", KYT_ST_MALFORMED, "", "", ""},
      {p32, 0, "", "", p32.c_str()},
      {p33, KYT_ST_MALFORMED, "", "", ""},
      {"hr::" + p33 + "::age", KYT_ST_MALFORMED, "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Room for the longest accepted part, 32 characters, and its terminating zero.
    char family[33], klass[33], prop[33];
    EXPECT_EQ(quietly([&](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfAnaPropName)(ctx, c.name.c_str(), family, klass, prop); }),
              c.status);
    // After a refusal only the status counts. The buffers start without a value, so nothing may be
    // read from them.
    if (c.status) continue;
    EXPECT_STREQ(family, c.family);
    EXPECT_STREQ(klass, c.cls);
    EXPECT_STREQ(prop, c.property);
  }
}

TEST_F(Checks, VerdictsOverEveryAnswerOfTheRuntimesChecks) {
  using Check = int (*)(MethodContext *, const char *);
  struct Row {
    // Used only in the trace, to say which check failed.
    const char *check;
    Check fn;
    // The verdict for the form answers 0 to 7: without, then with a reserved-word answer.
    const char *plain, *reserved;
  };
  // Each digit is a verdict and its position is the form answer, so "01110022" gives 0 for form 5
  // and 2 for form 6. A reserved word turns verdict 0 into 3 and leaves 1 and 2 as they are. The
  // parameter check differs in one place: form 4 gives 2 where the others give 0, or 3 with a
  // reserved word.
  const Row rows[] = {
      {"class family", KYT_EXPORTED(vql_RovINfCheckClassFamilyName), "01110022", "31113322"},
      {"class", KYT_EXPORTED(vql_RovINfCheckClassName), "01110022", "31113322"},
      {"property", KYT_EXPORTED(vql_RovINfCheckPropName), "01110022", "31113322"},
      {"index", KYT_EXPORTED(vql_RovINfCheckIndexName), "01110022", "31113322"},
      {"method", KYT_EXPORTED(vql_RovINfCheckMethodName), "01110022", "31113322"},
      {"parameter", KYT_EXPORTED(vql_RovINfCheckParamName), "01112022", "31112322"},
  };
  for (const Row &row : rows)
    for (int reserved = 0; reserved < 2; ++reserved)
      for (int form = 0; form < 8; ++form) {
        SCOPED_TRACE(std::string(row.check) + " form " + std::to_string(form) + (reserved ? " reserved" : ""));
        const int verdict = quietly([&](MethodContext *ctx) {
          // For form 0 and for the unreserved round nothing is forced, and the runtime's own
          // answer for "xyz" is used. The forced answers are set inside the scope, directly before
          // the check that meets them.
          if (form) standin::failCall("vql_RovwCheckNameString", 1, form);
          if (reserved) standin::failCall("vql_RovwCheckBadNameWord", 1, KYT_RESERVED_WORD);
          return row.fn(ctx, "xyz");
        });
        // Picks the digit for this form and turns the character into its number.
        EXPECT_EQ(verdict, (reserved ? row.reserved : row.plain)[form] - '0');
      }
  // The words themselves: "end" is reserved, but a method may have it as its name.
  EXPECT_EQ(quietly([](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckMethodName)(ctx, "end"); }), 0);
  // The same word that passes as a method name gets verdict 3 as a property or parameter name.
  EXPECT_EQ(quietly([](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckPropName)(ctx, "end"); }), 3);
  EXPECT_EQ(quietly([](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckParamName)(ctx, "end"); }), 3);
  // Real names that reach verdicts 1 and 2 without a forced answer: one that starts with a digit,
  // and the empty one.
  EXPECT_EQ(quietly([](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckClassName)(ctx, "9lives"); }), 1);
  EXPECT_EQ(quietly([](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckClassName)(ctx, ""); }), 2);
}

// ---- value fit ------------------------------------------------------------------------------------

TEST_F(Checks, ValuesFitTheDeclaredTypesOfTheFixture) {
  // The fixture is extended before any property is looked up, since property() asks the model for
  // Holder by its class number. "anything" is declared as Composite and "kind" takes class objects
  // of class 1025, which gives the two declarations that the cases below need.
  standin::SchemaModel &m = standin::editModel();
  standin::Schema(m).cls(3, 1050, "Holder")
      .data("anything", standin::types::of(1, KYT_COMPOSITE))
      .data("kind", standin::types::classObjects(standin::types::of(3, 1025)));
  kythost::Values &v = values();
  const ValueCell person = cls(3, 1025), student = cls(3, 1026), dept = cls(3, 1028), holder = cls(3, 1050);
  auto tuple = [&](uint16_t cls) {
    // The tuples have no contents. The two cases that use them differ only in the class number:
    // 1031 fits the address property and 1032 does not.
    ValueCell t{3, cls, 0, {}};
    t.payload.p = nullptr;
    return t;
  };
  struct Case {
    const char *label;
    ValueCell value;
    const SelectorInfo *property;
    int answer;
  };
  // Three collections that separate the rules. A Bag may stand for a Set if the element class
  // agrees, a Set of another element class may not, and with no elements the other class does no
  // harm.
  const ValueCell integers = v.collection(KYT_BAG, KYT_INTEGER, {v.integer(3)});
  const ValueCell shorts = v.collection(KYT_SET, KYT_SHORT, {v.shortValue(3)});
  const ValueCell noShorts = v.collection(KYT_SET, KYT_SHORT, {});
  // Answer 0 means the value fits. NIL fits both a scalar and a Set, EMPTY only the Set. Numbers
  // are not widened, so a Short is refused for an Integer. Objects go by the class tree: Student
  // 1026 passes for Person 1025, Dept 1028 does not. A class object and an instance never stand in
  // for each other, as the two cases with Person in both roles show.
  const std::vector<Case> cases = {
      {"NIL, a Set", v.nil(), property(person, "lucky"), 0},
      {"NIL, a scalar", v.nil(), property(person, "age"), 0},
      {"EMPTY, a Set", v.empty(), property(person, "lucky"), 0},
      {"EMPTY, a scalar", v.empty(), property(person, "age"), KYT_ST_MALFORMED},
      {"a generic tuple", ValueCell{1, KYT_TUPLE, 0, {}}, property(person, "age"), KYT_ST_MALFORMED},
      {"Integer, Integer", v.integer(5), property(person, "age"), 0},
      {"Short, Integer", v.shortValue(5), property(person, "age"), KYT_ST_MALFORMED},
      {"Integer, a Set of Integer", v.integer(5), property(person, "lucky"), KYT_ST_MALFORMED},
      {"Bag of Integer, a Set of Integer", integers, property(person, "lucky"), 0},
      {"Set of Short, a Set of Integer", shorts, property(person, "lucky"), KYT_ST_MALFORMED},
      {"Set of no Shorts, a Set of Integer", noShorts, property(person, "lucky"), 0},
      {"Bag of Integer, an Integer", integers, property(person, "age"), KYT_ST_MALFORMED},
      {"Person, Person", obj(1025, 1), property(student, "advisor"), 0},
      {"Student, Person", obj(1026, 2), property(student, "advisor"), 0},
      {"Dept, Person", obj(1028, 6), property(student, "advisor"), KYT_ST_MALFORMED},
      {"Student, Composite", obj(1026, 2), property(holder, "anything"), 0},
      {"Dept, Composite", obj(1028, 6), property(holder, "anything"), 0},
      {"Integer, Composite", v.integer(1), property(holder, "anything"), KYT_ST_MALFORMED},
      {"class Student, Person class", student, property(holder, "kind"), 0},
      {"class Dept, Person class", dept, property(holder, "kind"), KYT_ST_MALFORMED},
      {"Person, Person class", obj(1025, 1), property(holder, "kind"), KYT_ST_MALFORMED},
      {"class Person, Person", person, property(student, "advisor"), KYT_ST_MALFORMED},
      {"String, by names systemCF::String", v.string("x"), property(cls(3, 1029), "note"), 0},
      {"Integer, by names systemCF::String", v.integer(1), property(cls(3, 1029), "note"), KYT_ST_MALFORMED},
      {"Addr, Addr", tuple(1031), property(dept, "address"), 0},
      {"Point, Addr", tuple(1032), property(dept, "address"), KYT_ST_MALFORMED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The misfits go through quietly() too, so the check must answer with a status and leave
    // reporting to its caller.
    EXPECT_EQ(quietly([&](MethodContext *ctx) { return KYT_EXPORTED(vql_RovINfCheckValueType)(ctx, &c.value, c.property); }),
              c.answer);
  }
}

TEST_F(Checks, ValueFitPassesOnTheObjectTablesAnswers) {
  // Both selectors are fetched before any answer is forced, so the forced one meets the check and
  // not this lookup. The type of "note" is declared by names, which is what makes the check ask
  // for the class by name.
  const SelectorInfo *note = property(cls(3, 1029), "note");
  const SelectorInfo *advisor = property(cls(3, 1026), "advisor");
  // A Student offered for a Person property is not an exact match, so the answer depends on the
  // superclasses.
  const ValueCell text = values().string("x"), student = obj(1026, 2);
  struct Case { const char *function; int status; const ValueCell *value; const SelectorInfo *property; int answer; };
  // Four ways of not finding the named class are turned into the plain misfit answer. Other
  // failures, here 1183999 and 5, come back unchanged, so a caller can tell a value that does not
  // fit from a check that could not be made.
  const Case cases[] = {
      {"vql_OtlClClassName2Oid", KYT_ST_CLASS_UNKNOWN, &text, note, KYT_ST_MALFORMED},
      {"vql_OtlClClassName2Oid", KYT_ST_NOT_IN_FAMILY, &text, note, KYT_ST_MALFORMED},
      {"vql_OtlClClassName2Oid", KYT_ST_CLASS_NOT_FOUND, &text, note, KYT_ST_MALFORMED},
      {"vql_OtlClClassName2Oid", KYT_ST_NO_FAMILY, &text, note, KYT_ST_MALFORMED},
      {"vql_OtlClClassName2Oid", 1183999, &text, note, 1183999},
      {"vql_OtlClIsSet", 5, &text, note, 5},
      {"vql_OtlClGetSuperClasses", 1183999, &student, advisor, 1183999},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " answering " + std::to_string(c.status));
    EXPECT_EQ(quietly([&](MethodContext *ctx) {
                standin::failCall(c.function, 1, c.status);
                return KYT_EXPORTED(vql_RovINfCheckValueType)(ctx, c.value, c.property);
              }),
              c.answer);
  }
}

// ---- empty sets of class references and the pinned information -----------------------------------

TEST_F(Checks, EmptySetsOfClassReferences) {
  MethodContext *ctx = standin::context();
  ValueCell set{};
  // The list of calls starts empty here, so the loop further down sees only what this set caused.
  standin::clearCalls();
  ASSERT_EQ(KYT_EXPORTED(vql_RovINfGenSetOid)(ctx, &set), 0);
  ValueCell element{};
  ASSERT_EQ(vql_OtlStGetClass(ctx, &set, &element), 0);
  // Without a target the element class is Composite in family 1, which is why a class object from
  // family 3 can be added below.
  EXPECT_EQ(element.family, 1);
  EXPECT_EQ(element.payload.i, KYT_COMPOSITE);
  const ValueCell person = cls(3, 1025);
  EXPECT_EQ(vql_OtlStAddVal(ctx, &set, &person, 0), 0);  // any class object goes in
  // The set must not have been registered. The converted set in a later test is the opposite case
  // and must be.
  for (const std::string &call : standin::calls()) EXPECT_NE(call, "vql_RvbStReg");

  // The second variant takes its element class from the target, so the target has to be set before
  // the call.
  standin::setTarget(3, 1025);
  ASSERT_EQ(KYT_EXPORTED(vql_RovINfGenSetOid2)(ctx, &set), 0);
  ASSERT_EQ(vql_OtlStGetClass(ctx, &set, &element), 0);
  EXPECT_EQ(element.family, 3);
  EXPECT_EQ(element.payload.i, 1025);
  // Clears the target again. Without one the second variant has no element class to use and
  // answers with a status, still without a report.
  standin::reset();
  EXPECT_EQ(quietly([&](MethodContext *c) { return KYT_EXPORTED(vql_RovINfGenSetOid2)(c, &set); }), KYT_ST_BAD_COLLECTION);
  // Forces the making of the set itself to fail; the status has to come through as it is.
  standin::failCall("vql_OtlStGenSetFromClass", 1, 1183999);
  EXPECT_EQ(KYT_EXPORTED(vql_RovINfGenSetOid)(ctx, &set), 1183999);
}

TEST_F(Checks, PinnedValueInformation) {
  OidValueInfo *info = nullptr;
  EXPECT_EQ(quietly([&](MethodContext *ctx) {
              int st = KYT_EXPORTED(vql_RovINfPinOidValInfo)(ctx, &info);
              if (!st) {
                // The item is copied and the count is read while the block is still held. Nothing
                // may be read through info after it has been given back below.
                const ValueInfoItem item = info->items[0];
                EXPECT_EQ(info->count, 1);
                EXPECT_EQ(item.position, 1);
                EXPECT_EQ(item.size, 8);
                EXPECT_EQ(item.flags, 0x1A000u);
                EXPECT_EQ(item.value.family, 1);
                EXPECT_EQ(item.value.classNumber, 193);
                // The block belongs to the caller on success and goes back to the pool it came
                // from. When the call failed there is nothing to free.
                vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
              }
              return st;
            }),
            0);
  EXPECT_EQ(quietly([&](MethodContext *ctx) {
              // The failure comes back as the bare status with no report. Reading a property,
              // tested at the end, does report when it has no value information.
              standin::failCall("vql_OtlGetOidvalinfo", 1, KYT_ST_NO_INFO);
              return KYT_EXPORTED(vql_RovINfPinOidValInfo)(ctx, &info);
            }),
            KYT_ST_NO_INFO);
}

// ---- set conversion ------------------------------------------------------------------------------

class Convert : public Checks {
 protected:
  // Converts source for Person's "lucky" (a Set of Integer) in the checked scope; the result's
  // elements as text, or "as it came".
  std::string convert(const ValueCell &source, std::vector<std::string> *reports,
                      const std::function<void()> &faults = {}) {
    // Looked up outside the scope, so the calls made for it do not use up the counted call that a
    // fault is waiting for.
    const SelectorInfo *lucky = property(cls(3, 1025), "lucky");
    ValueCell out = kythost::untouched();
    // The baseline for leaks. A conversion that fails halfway has already made its new collection
    // and must delete it again, so the count has to return to this number.
    const int collections = standin::collectionCount();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Faults are armed inside the scope, directly before the conversion, so that "first" and
      // "second" count the conversion's own calls.
      if (faults) faults();
      // Marked afresh on each entry, so a value from an earlier run of this function could not be
      // taken for the result of the latest.
      out = kythost::untouched();
      return KYT_EXPORTED(vql_RovINfNilSetConvert)(ctx, &source, &source, lucky, &out);
    });
    *reports = kyttest::describedWithoutSites(r);
    // Holds after success and after each failure: a scan left open on the source would get in the
    // way of whoever reads it next.
    EXPECT_FALSE(standin::scanIsOpen(source));
    if (r.status) {
      EXPECT_EQ(standin::collectionCount(), collections) << "a collection left behind";
      // A failed conversion must leave the result cell unwritten, so "written" never matches an
      // expected text.
      return kythost::isUntouched(out) ? "as it came" : "written";
    }
    uint32_t kind = 0;
    int32_t count = 0;
    // NIL and EMPTY have no collection behind them. The type query fails for them and the cell
    // itself is rendered.
    if (vql_OtlStGetCollectionType(standin::context(), &out, &kind, &count)) return kythost::render(out);
    // A result of another kind gets a question mark, which makes the comparison fail with a
    // readable text.
    std::string text = kind == KYT_SET ? "Set{" : "?{";
    bool first = true;
    for (const ValueCell &e : values().elementsOf(out)) text += (first ? "" : ", ") + kythost::render(e), first = false;
    return text + "}";
  }
};

TEST_F(Convert, ABagBecomesARegisteredSetOfThePropertysClass) {
  kythost::Values &v = values();
  std::vector<std::string> reports;
  const ValueCell bag = v.collection(KYT_BAG, KYT_INTEGER, {v.integer(3), v.integer(1), v.integer(2)});
  // Cleared after the Bag has been made, so a registration found below comes from the conversion.
  standin::clearCalls();
  // The elements arrive in the order in which the Bag gives them.
  EXPECT_EQ(convert(bag, &reports), "Set{3, 1, 2}");
  EXPECT_TRUE(reports.empty());
  bool registered = false;
  for (const std::string &call : standin::calls()) registered |= call == "vql_RvbStReg";
  EXPECT_TRUE(registered);
  EXPECT_EQ(convert(v.nil(), &reports), "NIL");
  EXPECT_EQ(convert(v.empty(), &reports), "EMPTY");
  // A Set refuses the second of two equal elements.
  EXPECT_EQ(convert(v.collection(KYT_BAG, KYT_INTEGER, {v.integer(1), v.integer(1)}), &reports), "as it came");
  EXPECT_EQ(reports, (std::vector<std::string>{"E 1205006 element not added: already there [vql_RovINfNilSetConvert]"}));
}

TEST_F(Convert, EveryMappingEndsCleanly) {
  kythost::Values &v = values();
  // The fault is the nth call of the named function; an empty report text means that no report is
  // expected.
  struct Case { const char *function; int nth, status; const char *result; const char *report; };
  // The same status can be treated differently by place: 1184078 keeps its number when the type
  // query gives it and becomes 1204990 when a scan is opened or closed. Status 1184065 on opening
  // is no failure and gives a Set without elements. The cases that fail on a second call stop
  // after one element has been handled, so they test that a partly filled Set is removed.
  const Case cases[] = {
      {"vql_OtlStGetCollectionType", 1, 1184078, "as it came", "E 1184078 no collection behind the cell"},
      {"vql_OtlStGenSetFromClass", 1, 1183999, "as it came", "E 1183999 (no text)"},
      {"vql_OtlStCloseScanNoErrMsg", 1, 1184078, "as it came", "E 1204990 collection object invalid"},
      {"vql_OtlStCloseScanNoErrMsg", 1, 1183999, "as it came", "E 1183999 (no text)"},
      {"vql_OtlStOpenScan", 1, 1184078, "as it came", "E 1204990 collection object invalid"},
      {"vql_OtlStOpenScan", 1, 1184086, "as it came", "E 1205010 a scan is open already"},
      {"vql_OtlStOpenScan", 1, 1184065, "Set{}", ""},
      {"vql_OtlStGet", 2, 1183999, "as it came", "E 1183999 (no text)"},
      {"vql_OtlStAddVal", 1, 1184115, "as it came", "E 1204662 element not added to the converted collection"},
      {"vql_OtlStAddVal", 2, 1184057, "as it came", "E 1205006 element not added: already there"},
      {"vql_OtlStAddVal", 1, 1183999, "as it came", "E 1183999 (no text)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.nth) + " answering " + std::to_string(c.status));
    // A fresh Bag for each case, with two different elements, so a Set would refuse neither of
    // them without the forced answer.
    const ValueCell bag = v.collection(KYT_BAG, KYT_INTEGER, {v.integer(1), v.integer(2)});
    std::vector<std::string> reports;
    EXPECT_EQ(convert(bag, &reports, [&] { standin::failCall(c.function, c.nth, c.status); }), c.result);
    const std::vector<std::string> want =
        *c.report ? std::vector<std::string>{std::string(c.report) + " [vql_RovINfNilSetConvert]"} : std::vector<std::string>{};
    EXPECT_EQ(reports, want);
  }
}

// ---- reading one property --------------------------------------------------------------------------

TEST_F(Checks, PropertiesReadByName) {
  // One full list of the class's properties serves all the cases that search a list. It is freed
  // after the loop, because the cases read from it.
  InheritInfo *lists = nullptr;
  const ValueCell person = cls(3, 1025);
  ASSERT_EQ(vql_OtlClGetAllSelectors(standin::context(), &person, 48, &lists), 0);
  struct Case {
    const char *label;
    ValueCell object;
    int classForm;
    bool list;
    const char *name;
    const char *value;
    std::vector<std::string> reports;
  };
  // The same name is tried with and without a list, and both ways must give the same value or the
  // same report. Data of the class, such as "count", is read through an instance like any other
  // property. Failures leave the expected value text empty.
  const std::vector<Case> cases = {
      {"a String", obj(1025, 1), 0, false, "name", "\"Ann\"", {}},
      {"from a list", obj(1025, 1), 0, true, "name", "\"Ann\"", {}},
      {"an Integer of a subclass", obj(1026, 2), 0, false, "age", "20", {}},
      {"class data", obj(1025, 1), 0, false, "count", "5", {}},
      {"no such name", obj(1025, 1), 0, false, "nope", "", {"E 1205042 no such property [vql_RovINfRefInsProp] {\"nope\"}"}},
      {"no such name in the list", obj(1025, 1), 0, true, "nope", "", {"E 1205042 no such property [vql_RovINfRefInsProp] {\"nope\"}"}},
      {"a deleted instance", obj(1025, 3), 0, false, "name", "", {"E 1205445 the instance was deleted [vql_RovINfRefInsProp]"}},
      {"a refused read", obj(1026, 2), 0, false, "grade", "", {"E 1224866 reading the value is refused [vql_RovINfRefInsProp]"}},
      {"the version manager", obj(1025, 1), 1, false, "vql_versions", "", {"E 1205042 no such property [vql_RovINfRefInsProp] {\"vql_versions\"}"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ValueCell out = kythost::untouched();
    std::string value;
    // Cleared for each case, so the search for vql_Error2 below cannot find a call made by an
    // earlier one.
    standin::clearCalls();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // A null list makes the operation find the property by itself.
      int st = KYT_EXPORTED(vql_RovINfRefInsProp)(ctx, &c.object, c.classForm, c.list ? lists->lists[KYT_LIST_INSTANCE_DATA] : nullptr,
                                         c.name, &out);
      if (!st) {
        // Rendered to text first, because the cell is given back on the next line and must not be
        // read after that.
        value = kythost::render(out);
        vql_OtlFreeOid(ctx, &out);
      }
      return st;
    });
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(kyttest::describedWithoutSites(r), c.reports);
    if (std::string(c.label) == "a deleted instance") {
      // The value library hears of it before the report.
      const auto &calls = standin::calls();
      EXPECT_NE(std::find(calls.begin(), calls.end(), "vql_Error2"), calls.end());
    }
  }
  vql_OtlClFreeInheritinfoList(standin::context(), lists);
  std::vector<std::string> reports;
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // Only the pinning of the value information fails here; the instance and the property are the
    // ones that were read without trouble above.
    standin::failCall("vql_OtlPinOidvalinfo", 1, KYT_ST_NO_INFO);
    ValueCell out{};
    const ValueCell ann = obj(1025, 1);
    return KYT_EXPORTED(vql_RovINfRefInsProp)(ctx, &ann, 0, nullptr, "name", &out);
  });
  EXPECT_EQ(kyttest::describedWithoutSites(r), (std::vector<std::string>{
                              "E 1183753 no value information or key description can be made [vql_RovINfRefInsProp]"}));
}

}  // namespace
