// The index listing of a class, on a stream, in a file and as a String, and the instance texts
// of Composite: through the checked call, with the 65,535-character limit and the failures of the
// object-table calls on the way.
#include <server/kyt.h>
#include <server/schema.h>

#include <string>

#include "../frame/print/print_support.h"
#include "schema_support.h"

namespace {

constexpr const char *kPersonIndexes =
    "indexName       :idx1\n"
    "    propName    :name,age\n"
    "indexName       :idx2\n"
    "    propName    :age\n";

using Indexes = schematest::WithFixture;

TEST_F(Indexes, ListingsInEveryForm) {
  struct Case { const char *label; int cls; const char *text; };
  const Case cases[] = {
      {"two indexes", 1025, kPersonIndexes},
      {"one on three properties", 1036, "indexName       :trio\n    propName    :when,stamp,blob\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINTINDEX", {cls(c.cls)});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.output, c.text);
    printtest::TempFile file("w");
    r = kyttest::call("VQL_MTD_COMPOSITE_C_PRINTINDEXTOFILE", {cls(c.cls), *file.cell()}, {.sweepAllocations = false});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(file.contents(), c.text);
    EXPECT_EQ(r.output, "");
    // The String has no newline after the last property line.
    r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING", {cls(c.cls)});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    std::string expected = c.text;
    expected.pop_back();
    EXPECT_EQ(text(r.result), expected);
  }
}

TEST_F(Indexes, NoIndexNilClassAndNilFile) {
  const ValueCell manager = cls(1027), nil = values().nil();
  struct Case {
    const char *label;
    const char *method;
    std::vector<ValueCell> args;
    int status;
    std::vector<std::string> reports;
    bool nilResult;  // else the result stays as it came
  };
  const Case cases[] = {
      {"no index", "VQL_MTD_COMPOSITE_C_PRINTINDEX", {manager}, 0,
       {"W 1205070 the class has no index [vql_RovINfPrintIndex]"}, false},
      {"no index, as a String", "VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING", {manager}, 0,
       {"W 1205070 the class has no index [VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING]"}, false},
      {"a NIL class, whatever the file", "VQL_MTD_COMPOSITE_C_PRINTINDEXTOFILE", {nil, nil}, 0, {}, true},
      {"a NIL class as a String", "VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING", {nil}, 0, {}, true},
      {"a NIL class on standard output", "VQL_MTD_COMPOSITE_C_PRINTINDEX", {nil}, 0, {}, true},
      {"a NIL file", "VQL_MTD_COMPOSITE_C_PRINTINDEXTOFILE", {manager, nil}, 1204993,
       {"E 1204993 required argument is NIL [vql_RovINfPrintIndex] {\"file\"}"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    auto r = kyttest::call(c.method, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(kyttest::describedWithoutSites(r), c.reports);
    EXPECT_EQ(r.output, "");
    if (c.nilResult) EXPECT_EQ(r.result.classNumber, KYT_NIL);
    else EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// An index on as many properties as it takes to bring the String listing to a length.
class LongListing : public schematest::WithFixture {
 protected:
  // "indexName       :big\n    propName    :" and names of ten characters joined by ",", the
  // last of them as long as it takes.
  std::string listingOf(size_t length) {
    const std::string head = "indexName       :big\n    propName    :";
    std::vector<std::string> names;
    size_t used = head.size();
    while (used + 11 + 10 < length) {
      names.push_back(std::string(9, 'p') + static_cast<char>('a' + names.size() % 26));
      used += 11;
    }
    names.push_back(std::string(length - used, 'z'));
    standin::Index big;
    big.name = "big";
    big.properties = names;
    standin::editModel().cls(3, 1027)->indexes = {big};
    std::string text = head;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "," : "") + names[i];
    return text;
  }
};

TEST_F(LongListing, TheLimitKeepsTheLastWholeNameAndWarnsOnce) {
  for (const size_t length : {size_t{65535}, size_t{65536}}) {
    SCOPED_TRACE(length);
    const std::string full = listingOf(length);
    ASSERT_EQ(full.size(), length);
    auto r = kyttest::call("VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING", {cls(1027)});
    EXPECT_EQ(r.status, 0);
    const bool cut = length > 65535;
    // Cut, the text ends after the comma that followed the last name that fitted.
    EXPECT_EQ(text(r.result), cut ? full.substr(0, full.rfind(',') + 1) : full);
    EXPECT_EQ(kyttest::describedWithoutSites(r),
              cut ? std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea]"}
                  : std::vector<std::string>{});
  }
}

TEST_F(Indexes, AFailureOfAnIndexReadIsReportedOnceInFileFive) {
  struct Case { const char *function; int nth; const char *output; };
  const Case cases[] = {
      {"vql_OtlClGetAllIndexName", 1, ""},
      {"vql_OtlClGetSlctrFromIndex", 1, "indexName       :idx1\n"},
      {"vql_OtlClGetSlctrFromIndex", 2, "indexName       :idx1\n    propName    :name,age\nindexName       :idx2\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.nth));
    const std::vector<kythost::InjectedFault> faults{{c.function, c.nth, 1183999}};
    for (const char *method : {"VQL_MTD_COMPOSITE_C_PRINTINDEX", "VQL_MTD_COMPOSITE_C_CONVERTINDEXTOSTRING"}) {
      SCOPED_TRACE(method);
      auto r = kyttest::call(method, {cls(1025)}, {.faults = faults});
      EXPECT_EQ(r.status, 1183999);
      ASSERT_EQ(r.reports.size(), 1u);
      EXPECT_EQ(r.reports[0].location / 10000 % 1000, 5);
      const bool stream = std::string(method).find("TOSTRING") == std::string::npos;
      EXPECT_EQ(r.reports[0].name, stream ? "vql_RovINfPrintIndex" : method);
      EXPECT_EQ(r.output, stream ? c.output : "");
      EXPECT_TRUE(kythost::isUntouched(r.result));
    }
  }
}

// ---- the instance texts of Composite ----------------------------------------------------------------

using CompositePrint = Indexes;

TEST_F(CompositePrint, InstanceTextsThroughTheirEntryPointsAndTheForwarders) {
  const ValueCell ann = values().object(3, 1025, 1025), cy = values().object(3, 1027, 1029);
  const ValueCell nil = values().nil();
  constexpr const char *kAnn = "hr::Person::1 {\n    name = \"Ann\",\n    age = 41,\n    tags = Set{ \"a\", \"b\" },\n"
                               "    scores = NIL,\n    lucky = NIL\n}";
  // targetClass TRUE shows all of the instance; FALSE shows it through the view of the call's
  // target class, which must be there.
  auto r = kyttest::call("VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", {ann, values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(text(r.result), kAnn);
  r = kyttest::call("VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", {ann, values().boolean(false)});
  EXPECT_EQ(r.status, KYT_ST_BAD_COLLECTION);
  EXPECT_EQ(kyttest::describedWithoutSites(r).size(), 1u);
  standin::setTarget(3, 1025);
  r = kyttest::call("VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", {ann, values().boolean(false)});
  EXPECT_EQ(text(r.result), kAnn);
  standin::clearTarget();
  printtest::TempFile file("w");
  r = kyttest::call("VQL_MTD_COMPOSITE_I_PRINTTOFILE", {cy, *file.cell(), values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file.contents().substr(0, 22), "hr::Manager::5 {\n    n");
  // NIL targetClass first, even with a NIL receiver; a NIL receiver as a String is NIL.
  for (const char *method : {"VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", "VQL_MTD_COMPOSITE_I_PRINTTOFILE"}) {
    SCOPED_TRACE(method);
    const bool toFile = std::string(method).find("FILE") != std::string::npos;
    r = kyttest::call(method, toFile ? std::vector<ValueCell>{nil, *file.cell(), nil} : std::vector<ValueCell>{nil, nil});
    EXPECT_EQ(r.status, 1204993);
    EXPECT_EQ(kyttest::describedWithoutSites(r),
              (std::vector<std::string>{"E 1204993 required argument is NIL [" + std::string(method) + "] {\"targetClass\"}"}));
    EXPECT_EQ(r.reports[0].location / 10000 % 1000, 8);
  }
  r = kyttest::call("VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", {nil, values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
  // The forwarders of the collections of class objects and of instances.
  const ValueCell classes = values().collection(KYT_SET, KYT_CLASS_OBJECT, {cls(1025), cls(1030)});
  r = kyttest::call("VQL_MTD_COMPOSITE_CS_CONVERTTOSTRING", {classes});
  EXPECT_EQ(text(r.result), "Set{\n    hr::Person,\n    hr::'from'\n}");
  r = kyttest::call("VQL_MTD_COMPOSITE_CS_PRINTTOFILE", {classes, *file.cell()});
  EXPECT_EQ(r.status, 0);
  const ValueCell people = values().collection(KYT_BAG, 1025, {ann}, 3);
  r = kyttest::call("VQL_MTD_COMPOSITE_IB_CONVERTTOSTRING", {people});
  EXPECT_EQ(text(r.result), "Bag{\n    hr::Person::1 {\n        name = \"Ann\",\n        age = 41,\n"
                            "        tags = Set{ \"a\", \"b\" },\n        scores = NIL,\n        lucky = NIL\n    }\n}");
}

// The sixteen collection forwarders: each kind of collection of class objects (C) and of
// instances (I), as a String and in a file.
TEST_F(CompositePrint, EachCollectionForwarderWritesItsKindsText) {
  const ValueCell from = values().object(3, 1030, 1032);  // hr::'from'::8, which has no properties
  struct Kind { const char *letter; uint32_t kind; std::string word; };
  const Kind kinds[] = {{"B", KYT_BAG, "Bag"}, {"S", KYT_SET, "Set"}, {"A", KYT_ARRAY, "Array"}, {"L", KYT_LIST, "List"}};
  for (const Kind &k : kinds) {
    struct Case { const char *of; ValueCell receiver; std::string text; };
    const Case cases[] = {
        {"C", values().collection(k.kind, KYT_CLASS_OBJECT, {cls(1025), cls(1030)}),
         k.word + "{\n    hr::Person,\n    hr::'from'\n}"},
        {"I", values().collection(k.kind, 1030, {from}, 3), k.word + "{\n    hr::'from'::8 {}\n}"},
    };
    for (const Case &c : cases) {
      const std::string prefix = std::string("VQL_MTD_COMPOSITE_") + c.of + k.letter + "_";
      SCOPED_TRACE(prefix);
      auto r = kyttest::call(prefix + "CONVERTTOSTRING", {c.receiver});
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.reports.empty());
      EXPECT_EQ(text(r.result), c.text);
      printtest::TempFile file("w");
      r = kyttest::call(prefix + "PRINTTOFILE", {c.receiver, *file.cell()}, {.sweepAllocations = false});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(file.contents(), c.text + "\n");
      EXPECT_EQ(r.output, "");
    }
  }
  // The view of the target class is asked for first; its failure is the instance text's own.
  standin::setTarget(3, 1025);
  auto r = kyttest::call("VQL_MTD_COMPOSITE_I_CONVERTTOSTRING", {values().object(3, 1025, 1025), values().boolean(false)},
                         {.faults = {{"vql_OtlGetTargetClass", 1, 1183999}}});
  standin::clearTarget();
  EXPECT_EQ(r.status, 1183999);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].name, "VQL_MTD_COMPOSITE_I_CONVERTTOSTRING");
  EXPECT_EQ(r.reports[0].location / 10000 % 1000, 8);
  EXPECT_TRUE(kythost::isUntouched(r.result));
}

}  // namespace
