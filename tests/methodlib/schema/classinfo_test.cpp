// The class introspection of Composite through the checked call: each method's answers for the
// fixture, its NIL receivers and refusals, the property information field by field at both
// levels, and failures of the object-table calls on the way.
#include <kytmethod/classinfo.h>
#include <server/kyt.h>
#include <server/schema.h>

#include <cstring>
#include <string>

#include "schema_support.h"
#include "scripts.h"

namespace {

class ClassInfoTest : public schematest::WithFixture {
 protected:
  // A result as kythost shows it: Strings quoted, collections element by element.
  std::string shown(const ValueCell &v) {
    if (v.classNumber == KYT_STRING) return "\"" + std::string(static_cast<const char *>(v.payload.p)) + "\"";
    // The condition is the element class, not the number of elements, so an empty collection still
    // shows as "{}" instead of falling through to render. elementsOf runs first for every cell
    // that is not a String, collection or not.
    if (auto elements = values().elementsOf(v); values().elementClassOf(v)) {
      std::string out = "{";
      // out starts as "{", so a size of 1 means that no element has been written and no comma is
      // due. Two subclasses grow it from "{" to "{3::1026" and then to "{3::1026, 3::1027". The
      // recursion is what quotes Strings inside a collection.
      for (const ValueCell &e : elements) out += (out.size() > 1 ? ", " : "") + shown(e);
      return out + "}";
    }
    // The family comes from the cell and the class number from its payload, so Person reads
    // 3::1025.
    if (v.classNumber == KYT_CLASS_OBJECT) return std::to_string(v.family) + "::" + std::to_string(v.payload.i);
    // NIL, Booleans and Integers end here: Manager's absent description gives NIL and its instance
    // size 128.
    return kythost::render(v);
  }
};

TEST_F(ClassInfoTest, AnswersForTheFixture) {
  const ValueCell yes = values().boolean(true), no = values().boolean(false);
  struct Case {
    const char *method;
    std::vector<ValueCell> args;
    // Written in the form the fixture's shown method produces, so an expected String carries its
    // own quotes.
    const char *shown;
  };
  // The Boolean widens an answer: with TRUE, Manager's ten names include the eight of Person, with
  // FALSE only a class's own are listed. Names come with class items before instance items, data
  // before methods in each, and Gadget's Bag method last. Draft, which is not built, still answers
  // for its own names.
  const Case cases[] = {
      {"GETFAMILYNAME", {cls(1025)}, "\"hr\""},
      {"GETFAMILYNAME", {values().classObject(KYT_INTEGER)}, "\"systemCF\""},
      {"GETCLASSNAME", {cls(1030)}, "\"from\""},
      {"GETDESCRIPTION", {cls(1025)}, "\"People\""},
      {"GETDESCRIPTION", {cls(1027)}, "NIL"},
      {"GETMAXINSTANCESIZE", {cls(1027)}, "128"},
      {"ISBUILT", {cls(1025)}, "TRUE"},
      {"ISBUILT", {cls(1029)}, "FALSE"},
      // The root class is no superclass to show.
      {"GETSUPERCLASSES", {cls(1025)}, "{}"},
      {"GETSUPERCLASSES", {cls(1027)}, "{3::1025}"},
      {"GETSUBCLASSES", {cls(1025), yes}, "{3::1026, 3::1027}"},
      {"GETSUBCLASSES", {cls(4), no}, "{3::1025, 3::1028, 3::1029, 3::1030, 3::1034, 3::1036}"},
      {"GETSUBCLASSES", {cls(1027), yes}, "{}"},
      // Neither "oid" nor an Iterator method; a name of a class and an instance method twice.
      {"GETPROPNAMES", {cls(1036), no},
       "{\"new\", \"when\", \"stamp\", \"blob\", \"slots\", \"kinds\", \"select\", \"spare\", \"origin\", \"site\", "
       "\"amount\", \"new\", \"pick\", \"cursor\", \"total\"}"},
      {"GETPROPNAMES", {cls(1027), yes},
       "{\"count\", \"make\", \"name\", \"age\", \"tags\", \"scores\", \"lucky\", \"level\", \"grades\", \"rename\"}"},
      {"GETPROPNAMES", {cls(1029), no}, "{\"note\"}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + kythost::render(c.args[0]));
    // GETSUBCLASSES makes a collection of the call's target class, the class of the receiver.
    standin::setTarget(c.args[0].family, static_cast<uint16_t>(c.args[0].payload.i));
    auto r = kyttest::call(std::string("VQL_MTD_COMPOSITE_C_") + c.method, c.args);
    // Cleared straight after the call, so no target is left over for the GETCLASS calls below,
    // which set none.
    standin::clearTarget();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(shown(r.result), c.shown);
  }
  // GETCLASS answers the receiver itself, NIL too.
  for (const ValueCell &receiver : {cls(1025), values().nil()}) {
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_GETCLASS", {receiver});
    // Compares the cell byte for byte, so family, class number and payload must all come back; a
    // cell that merely renders alike would fail.
    EXPECT_EQ(std::memcmp(&r.result, &receiver, sizeof receiver), 0);
  }
}

TEST_F(ClassInfoTest, NilReceiversAndRefusals) {
  const ValueCell nil = values().nil(), yes = values().boolean(true);
  // Every method but GETCLASS answers a NIL receiver with NIL before it looks at its arguments.
  for (const char *method : {"GETFAMILYNAME", "GETCLASSNAME", "GETSUPERCLASSES", "GETSUBCLASSES", "GETDESCRIPTION",
                             "GETMAXINSTANCESIZE", "GETPROPNAMES", "GETPROPINFO", "ISBUILT"}) {
    SCOPED_TRACE(method);
    // One list of three NILs serves methods of one, two and three arguments. For a receiver that
    // is not NIL, the second NIL would be refused with 1204993, so status 0 here shows that the
    // receiver is looked at first.
    auto r = kyttest::call(std::string("VQL_MTD_COMPOSITE_C_") + method, {nil, nil, nil});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result.classNumber, KYT_NIL);
  }
  struct Case {
    const char *method;
    std::vector<ValueCell> args;
    std::string report;
  };
  // GETPROPINFO reports under vql_RovINfGetPropInfo, the others under their own method name. Level
  // 2 is the first value above the accepted 0 and 1. Draft is refused only with TRUE: the same
  // class with FALSE is answered in the tests of names and of property fields.
  const Case cases[] = {
      {"GETSUBCLASSES", {cls(1025), nil}, "E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_C_GETSUBCLASSES] {\"all\"}"},
      {"GETPROPNAMES", {cls(1025), nil}, "E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_C_GETPROPNAMES] {\"inherit\"}"},
      {"GETPROPNAMES", {cls(1029), yes}, "E 1205031 the class is not built [VQL_MTD_COMPOSITE_C_GETPROPNAMES]"},
      {"GETPROPINFO", {cls(1025), nil, values().integer(0)},
       "E 1204993 required argument is NIL [vql_RovINfGetPropInfo] {\"inheritProp\"}"},
      {"GETPROPINFO", {cls(1025), yes, nil}, "E 1204993 required argument is NIL [vql_RovINfGetPropInfo] {\"level\"}"},
      {"GETPROPINFO", {cls(1025), yes, values().integer(2)},
       "E 1204567 the information level is neither 0 nor 1 [vql_RovINfGetPropInfo]"},
      {"GETPROPINFO", {cls(1029), yes, values().integer(0)}, "E 1205031 the class is not built [vql_RovINfGetPropInfo]"},
      {"ISBUILT", {values().classObject(3, 1999)}, "E 1183808 no such class, or the class was deleted [VQL_MTD_COMPOSITE_C_ISBUILT]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.report);
    auto r = kyttest::call(std::string("VQL_MTD_COMPOSITE_C_") + c.method, c.args);
    // Only a nonzero status is asked for, because the exact code is part of the report text
    // compared next.
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(kyttest::describedWithoutSites(r), std::vector<std::string>{c.report});
    // ASSERT, not EXPECT: the next line indexes the first report and must not run on an empty
    // list.
    ASSERT_EQ(r.reports.size(), 1u);
    // Drops the last four decimal digits of the location and keeps the three before them as the
    // file number: 120060345 gives 12006, then 6.
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, 6);
  }
}

// A failure of each object-table call the methods make: the code, one report under the
// self-name in file 6, and a result untouched, or the collection with what was added before.
TEST_F(ClassInfoTest, AFailureOfEachObjectTableCallIsReportedOnce) {
  // GETSUPERCLASSES needs Manager: Person's answer is an empty collection, so no vql_OtlStAddVal
  // would be reached to fail.
  const ValueCell person = cls(1025), manager = cls(1027), yes = values().boolean(true), no = values().boolean(false);
  // Negative, to stay apart from 0, which stands for a collection that was made but is still
  // empty.
  constexpr int kNone = -1;  // no collection was made
  struct Case {
    const char *method;
    std::vector<ValueCell> args;
    const char *function;
    // Counts the calls of that function from one. When the third vql_OtlStAddVal fails, two names
    // are already in, so kept is 2.
    int nth;
    int kept;
  };
  // The Boolean in a row is chosen to reach the call named: TRUE leads to vql_OtlClGetSubClasses
  // and vql_OtlClGetAllSelectors, FALSE to vql_OtlClGetDirectSubs and vql_OtlClGetOwnSelectors.
  const Case cases[] = {
      {"GETFAMILYNAME", {person}, "vql_OtlClGetClassInfo", 1, kNone},
      {"GETFAMILYNAME", {person}, "vql_OtlCFGetName", 1, kNone},
      {"GETCLASSNAME", {person}, "vql_OtlClGetClassInfo", 1, kNone},
      {"GETDESCRIPTION", {person}, "vql_OtlClGetClassInfo", 1, kNone},
      {"GETMAXINSTANCESIZE", {person}, "vql_OtlClGetClassInfo", 1, kNone},
      {"ISBUILT", {person}, "vql_OtlClIsBld", 1, kNone},
      {"GETSUPERCLASSES", {manager}, "vql_OtlClGetDirectSupers", 1, kNone},
      {"GETSUPERCLASSES", {manager}, "vql_OtlStGenSetFromClass", 1, kNone},
      {"GETSUPERCLASSES", {manager}, "vql_OtlStAddVal", 1, 0},
      {"GETSUBCLASSES", {person, yes}, "vql_OtlClGetSubClasses", 1, kNone},
      {"GETSUBCLASSES", {person, no}, "vql_OtlClGetDirectSubs", 1, kNone},
      {"GETSUBCLASSES", {person, yes}, "vql_OtlGetTargetClass", 1, kNone},
      {"GETSUBCLASSES", {person, no}, "vql_OtlStAddVal", 2, 1},
      {"GETPROPNAMES", {person, yes}, "vql_OtlClIsBld", 1, kNone},
      {"GETPROPNAMES", {person, yes}, "vql_OtlClGetAllSelectors", 1, kNone},
      {"GETPROPNAMES", {person, no}, "vql_OtlClGetOwnSelectors", 1, kNone},
      {"GETPROPNAMES", {person, no}, "vql_OtlStGenSetFromClass", 1, kNone},
      {"GETPROPNAMES", {person, no}, "vql_OtlStAddVal", 3, 2},
  };
  for (const Case &c : cases) {
    const std::string method = std::string("VQL_MTD_COMPOSITE_C_") + c.method;
    SCOPED_TRACE(method + " " + c.function + " " + std::to_string(c.nth));
    standin::setTarget(c.args[0].family, static_cast<uint16_t>(c.args[0].payload.i));
    auto r = kyttest::call(method, c.args, {.faults = {{c.function, c.nth, 1183999}}});
    standin::clearTarget();
    // The injected code must come back unchanged, not replaced by one of the method's own.
    EXPECT_EQ(r.status, 1183999);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, method);
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, 6);
    // kNone is tested first because -1 cast to size_t would become a huge count.
    if (c.kept == kNone) EXPECT_TRUE(kythost::isUntouched(r.result)) << shown(r.result);
    else EXPECT_EQ(values().elementsOf(r.result).size(), static_cast<size_t>(c.kept));
  }
}

// The property information as kythost shows it, tuple by tuple.
std::string propInfo(const std::string &call) {
  auto [out, err] = kyttest::runScript("@fixture hr\n" + call + "\n");
  // EXPECT is needed here: the ASSERT forms return without a value, which does not compile in a
  // function that returns a string.
  EXPECT_EQ(err, "");
  std::string shown;
  // Searching on from at + 1 finds the next tuple, and text between tuples is left out. Output
  // without a tuple gives an empty string.
  for (size_t at = out.find("tuple("); at != std::string::npos; at = out.find("tuple(", at + 1)) {
    // A tuple ends at the first closing bracket, so a field value containing one would cut it
    // short. With no bracket at all, end is npos, end + 1 wraps to 0 and substr takes the rest of
    // the output.
    const size_t end = out.find(']', at);
    shown += out.substr(at, end + 1 - at) + "\n";
  }
  // Looks at the whole output, since the cut tuples would hide such a line.
  EXPECT_EQ(out.find("invariant"), std::string::npos) << out;
  return shown;
}

TEST_F(ClassInfoTest, PropertyInformationFieldByField) {
  // Level 0 gives tuple(214) with 11 fields, level 1 gives tuple(215) with the same 11 and six
  // more. Among those six are the collection class, such as "systemCF" and "Set" for grades, and
  // at the end the family and name of the class shown.
  struct Case { const char *call; const char *tuples; };
  // The first field follows the kind of item: 48 for instance data such as name, 32 for the class
  // item count, 80 for the instance method rename, 64 for the class method make, 96 for Gadget's
  // Bag method total. The tenth field is TRUE for name, which is mandatory, the eleventh for age,
  // which is unique. Unlike GETPROPNAMES, instance items come before class items.
  const Case cases[] = {
      {"VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(hr::Person) TRUE 0",
       "tuple(214)[48, \"name\", \"systemCF\", \"String\", FALSE, FALSE, \"full name\", 40, NIL, TRUE, FALSE]\n"
       "tuple(214)[48, \"age\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, TRUE]\n"
       "tuple(214)[48, \"tags\", \"systemCF\", \"String\", FALSE, TRUE, NIL, NIL, NIL, FALSE, FALSE]\n"
       "tuple(214)[48, \"scores\", \"systemCF\", \"Integer\", FALSE, TRUE, NIL, NIL, NIL, FALSE, FALSE]\n"
       "tuple(214)[48, \"lucky\", \"systemCF\", \"Integer\", FALSE, TRUE, NIL, NIL, NIL, FALSE, FALSE]\n"
       "tuple(214)[32, \"count\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE]\n"
       "tuple(214)[80, \"rename\", NIL, \"Void\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE]\n"
       "tuple(214)[64, \"make\", \"hr\", \"Person\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE]\n"},
      {"VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(hr::Manager) FALSE 1",
       "tuple(215)[48, \"level\", \"systemCF\", \"Decimal\", FALSE, FALSE, NIL, 10, 2, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Manager\"]\n"
       "tuple(215)[48, \"grades\", \"systemCF\", \"Short\", FALSE, TRUE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, \"systemCF\", \"Set\", \"hr\", \"Manager\"]\n"},
      // Time of precision 0 and TimeStamp of 9, a ByteSequence without length, an Array without a
      // size, class objects, a tuple, a class not found, Decimal(12,0), an iterator result.
      {"VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(hr::Gadget) FALSE 1",
       "tuple(215)[48, \"when\", \"systemCF\", \"Time\", FALSE, FALSE, NIL, 0, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"stamp\", \"systemCF\", \"TimeStamp\", FALSE, FALSE, NIL, 6, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"blob\", \"systemCF\", \"ByteSequence\", FALSE, FALSE, NIL, 65536, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"slots\", \"systemCF\", \"Integer\", FALSE, TRUE, NIL, NIL, NIL, FALSE, FALSE, 0, FALSE, \"systemCF\", \"Array\", \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"kinds\", \"hr\", \"Person\", TRUE, TRUE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, \"systemCF\", \"Set\", \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"select\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"spare\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"origin\", \"hr\", \"Point\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, TRUE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"site\", NIL, NIL, FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[48, \"amount\", \"systemCF\", \"Decimal\", FALSE, FALSE, NIL, 12, 0, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[80, \"new\", NIL, \"Void\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[80, \"pick\", \"systemCF\", \"Integer\", FALSE, TRUE, \"picks some\", NIL, NIL, FALSE, FALSE, NIL, FALSE, \"systemCF\", \"Set\", \"hr\", \"Gadget\"]\n"
       "tuple(215)[80, \"cursor\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, \"systemCF\", \"Iterator\", \"hr\", \"Gadget\"]\n"
       "tuple(215)[64, \"new\", \"hr\", \"Gadget\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"
       "tuple(215)[96, \"total\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, NIL, NIL, \"hr\", \"Gadget\"]\n"},
      // Not built: the stored names.
      {"VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(hr::Draft) FALSE 0",
       "tuple(214)[48, \"note\", \"systemCF\", \"String\", FALSE, FALSE, NIL, 65536, NIL, FALSE, FALSE]\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    // One comparison of the joined text, so a missing, extra or reordered tuple fails as well as a
    // wrong field.
    EXPECT_EQ(propInfo(c.call), c.tuples);
  }
}

TEST_F(ClassInfoTest, TheHiddenCompanionIsShownAsComposite) {
  // Adds the item to class 5 of the system family without giving a class name; the expected tuple
  // nevertheless ends in "Composite".
  standin::ClassBuilder(standin::editModel(), KYT_SYSTEM_FAMILY, 5).data("lockMode", standin::types::integer());
  EXPECT_EQ(propInfo("VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(1, 5) FALSE 1"),
            "tuple(215)[48, \"lockMode\", \"systemCF\", \"Integer\", FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE, NIL, FALSE, "
            "NIL, NIL, \"systemCF\", \"Composite\"]\n");
}

TEST_F(ClassInfoTest, AnItemOfADeletedClassHasNoTypeFields) {
  // Class 1031 is the type of Dept's address. Only the type is marked deleted; Dept and its item
  // stay, so the tuple must still appear, with NIL for the type's family and name.
  standin::editModel().cls(3, 1031)->deleted = true;
  const std::string tuples = propInfo("VQL_MTD_COMPOSITE_C_GETPROPINFO CLASS(hr::Dept) FALSE 0");
  // Searches for the one tuple, as Dept's other items do not matter here. propInfo has already
  // checked that nothing went to the error output.
  EXPECT_NE(tuples.find("tuple(214)[48, \"address\", NIL, NIL, FALSE, FALSE, NIL, NIL, NIL, FALSE, FALSE]\n"),
            std::string::npos) << tuples;
}

TEST_F(ClassInfoTest, AFailureOnTheWayKeepsTheTuplesAdded) {
  const ValueCell person = cls(1025), yes = values().boolean(true), one = values().integer(1);
  struct Case { const char *function; int nth; const char *name; size_t kept; };
  // A failure before the first item is reported by vql_RovINfGetPropInfo, one while an item is
  // being described or added by vql_propSet. The second vql_OtlClRefSlctrComment fails with one
  // tuple in the collection, the third vql_OtlStAddVal with two.
  const Case cases[] = {
      {"vql_OtlClIsBld", 1, "vql_RovINfGetPropInfo", 0},
      {"vql_OtlClGetAllSelectors", 1, "vql_RovINfGetPropInfo", 0},
      {"vql_OtlStGenSetFromClass", 1, "vql_RovINfGetPropInfo", 0},
      {"vql_OtlGetOidvalinfo", 1, "vql_propSet", 0},
      {"vql_OtlClGetClassInfo", 1, "vql_propSet", 0},
      {"vql_OtlCFGetName", 1, "vql_propSet", 0},
      {"vql_OtlClRefSlctrComment", 2, "vql_propSet", 1},
      {"vql_OtlStAddVal", 3, "vql_propSet", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.nth));
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_GETPROPINFO", {person, yes, one}, {.faults = {{c.function, c.nth, 1183999}}});
    EXPECT_EQ(r.status, 1183999);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].name, c.name);
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, 6);
    // A row that fails before the collection exists has no elements to count, so its kept of 0 is
    // not compared.
    if (values().elementClassOf(r.result)) {
      EXPECT_EQ(values().elementsOf(r.result).size(), c.kept);
    }
  }
}

}  // namespace
