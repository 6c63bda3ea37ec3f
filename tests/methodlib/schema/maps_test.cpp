// Every row of every map of the schema edits, by fault injection: each edit with arguments that
// pass, one stand-in function told to answer a status, the outcome and the schema-change word
// (set after the schema call whatever it answered, untouched by a refusal before it).
#include "edits_support.h"

namespace {

using edits::outcome;

struct Row {
  // The injected status, not the one expected from the method. For example, 1183819 from
  // vql_OtlClAddProp must come out as 1205045.
  int status;
  // The method's status, a colon, then the reports with their arguments. "0:" means success
  // without a report, and "0: W..." success with a warning.
  std::string outcome;
  // Tells apart failures that read the same. In REPLACEPROPDEFAULT, 1183815 gives 1205042 "age"
  // both from vql_OtlClSetDefault and from vql_OtlClGetSelector, but the word is 1 for the first
  // and 0 for the second.
  uint32_t schema;
};

// One map: a call that would succeed undisturbed, and the single function call in it that is made
// to fail. A method has one entry for each function whose answers it translates, since the same
// status can mean different things by origin.
struct Target {
  const char *method;
  ValueCell receiver;
  // Must lead the edit as far as the function under test. That is why REPLACEPROPDEFAULT has three
  // argument texts: a plain 5, a BAG to reach vql_RvbConvert3 and a SET to reach
  // vql_OtlStGetClass.
  const char *args;
  const char *function;  // the stand-in function that answers each row's status
  // Counts calls of the function within one edit, from 1. ADDMETHOD looks up a class for each
  // tuple, so 2 strikes the second tuple and the reports name "Integer", not "String".
  int nth;
  std::vector<Row> rows;
};

// The table below is initialised at namespace scope, where no fixture object exists, so its
// receivers are constants here. The payload is the class number that the record is found by.
constexpr ValueCell kPerson{3, KYT_CLASS_OBJECT, 0, {.i = 1025}};
constexpr ValueCell kStudent{3, KYT_CLASS_OBJECT, 0, {.i = 1026}};
constexpr ValueCell kManager{3, KYT_CLASS_OBJECT, 0, {.i = 1027}};
constexpr ValueCell kDept{3, KYT_CLASS_OBJECT, 0, {.i = 1028}};

// The property name and the type's family and class names come back in the expected reports, so
// changing them here means changing the rows too.
const char *const kAddProperty = R"(48 "nick" "systemCF" "String" FALSE FALSE NIL NIL NIL FALSE FALSE NIL NIL NIL)";
// The two tuples have different types on purpose, so that a report shows which tuple it speaks of.
// The collection has to stay last in the text: the scan test cuts it out from the word TUPLES to
// the end.
const char *const kAddMethod =
    R"(80 "greet" NIL TUPLES(hr::MethodSpec){{0, "systemCF", "String", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL}, )"
    R"({1, "systemCF", "Integer", "n", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL}})";

// To add a row, find the function first: a failure of the edit's own schema call expects the word
// 1, a refusal before it 0. Statuses are translated per method and function: 1183839 becomes
// 1205047 from vql_OtlClAddProp but 1205241 from vql_OtlClRmvProp. 1183999 stands in these rows
// for a status without a translation and must come through unchanged. Some statuses do not stop
// the edit; 1183818 from vql_OtlClIsTupleCls still expects "0:" and the word 1. The CREATEINDEX
// rows use Manager with an inherited property, so their class reports name Person, where the
// property is defined.
const Target kTargets[] = {
    {"ADDPROPERTY", kPerson, kAddProperty, "vql_OtlClAddProp", 1, {
        {1183819, R"(1205045: E1205045 "nick")", 1},
        {1183822, R"(1205044: E1205044 "nick")", 1},
        {1183839, R"(1205047: E1205047 "nick")", 1},
        {1183882, R"(1205036: E1205036 "systemCF" ^"String")", 1},
        {1183889, R"(1205081: E1205081 "nick")", 1},
        {1183894, R"(1205191: E1205191 "addProperty")", 1},
        {1183896, R"(1205156: E1205156 "nick")", 1},
        {1183897, R"(1205148: E1205148 "addProperty")", 1},
        {1183898, R"(1205149: E1205149 "addProperty")", 1},
        {1183903, R"(1205158: E1205158 "nick")", 1},
        {1183969, R"(1204692: E1204692 "addProperty")", 1},
        {1184335, R"(1205033: E1205033 "systemCF")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"ADDPROPERTY", kPerson, kAddProperty, "vql_OtlClClassName2Oid", 1, {
        {1183882, R"(1205036: E1205036 "systemCF" ^"String")", 0},
        {1183846, R"(1205036: E1205036 "systemCF" ^"String")", 0},
        {1184335, R"(1205033: E1205033 "systemCF")", 0},
        {1183808, "1183808: E1183808", 0}}},
    {"ADDPROPERTY", kPerson, kAddProperty, "vql_OtlClIsTupleCls", 1, {
        {1183818, "0:", 1},
        {1183999, "1183999: E1183999", 0}}},
    {"REMOVEPROPERTY", kPerson, R"(48 "tags")", "vql_OtlClRmvProp", 1, {
        {1183815, R"(1205042: E1205042 "tags")", 1},
        {1183839, R"(1205241: E1205241 "tags")", 1},
        {1183889, R"(1205082: E1205082 "tags")", 1},
        {1183894, R"(1205191: E1205191 "removeProperty")", 1},
        {1183897, R"(1205148: E1205148 "removeProperty")", 1},
        {1183898, R"(1205149: E1205149 "removeProperty")", 1},
        {1183903, R"(1205158: E1205158 "tags")", 1},
        {1183969, R"(1204692: E1204692 "removeProperty")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("age" 5)", "vql_OtlClSetDefault", 1, {
        {1183815, R"(1205042: E1205042 "age")", 1},
        {1183833, R"(1205150: E1205150 "age")", 1},
        {1183897, R"(1205148: E1205148 "replacePropDefault")", 1},
        {1183898, R"(1205149: E1205149 "replacePropDefault")", 1},
        {1184116, "1204662: E1204662", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("age" 5)", "vql_OtlClGetSelector", 1, {
        {1183815, R"(1205042: E1205042 "age")", 0},
        {1183836, R"(1205042: E1205042 "age")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("age" 5)", "vql_OtlClGetClassInfo", 1, {
        {1183808, R"(1204439: E1204439 "age")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("age" 5)", "vql_RvbConvert", 1, {
        {1204920, R"(1205046: E1205046 "age")", 0},
        {1204922, R"(1205046: E1205046 "age")", 0},
        {1204921, R"(1204997: E1204997 "defaultValue")", 0},
        {1204955, R"(1204996: E1204996 "defaultValue")", 0}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("lucky" BAG{1})", "vql_RvbConvert3", 1, {
        {1204921, R"(1204997: E1204997 "defaultValue")", 0}}},
    {"REPLACEPROPDEFAULT", kPerson, R"("tags" SET{"x"})", "vql_OtlStGetClass", 1, {
        {1184078, "1205316: E1205316", 0},
        {1184092, "1205260: E1205260", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"REPLACEMANDATORY", kPerson, R"("name" TRUE)", "vql_OtlClSetMandatory", 1, {
        {1183815, R"(1205042: E1205042 "name")", 1},
        {1183839, R"(1205047: E1205047 "name")", 1},
        {1183897, R"(1205148: E1205148 "replaceMandatory")", 1},
        {1183898, R"(1205149: E1205149 "replaceMandatory")", 1},
        {1183903, R"(1205158: E1205158 "name")", 1},
        {1183969, R"(1204692: E1204692 "replaceMandatory")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEUNIQUE", kPerson, R"("age" TRUE)", "vql_OtlClSetUnique", 1, {
        {1183815, R"(1205042: E1205042 "age")", 1},
        {1183894, R"(1205191: E1205191 "replaceUnique")", 1},
        {1183896, R"(1205156: E1205156 "age")", 1},
        {1183897, R"(1205148: E1205148 "replaceUnique")", 1},
        {1183898, R"(1205149: E1205149 "replaceUnique")", 1},
        {1183903, R"(1205158: E1205158 "age")", 1},
        {1183969, R"(1204692: E1204692 "replaceUnique")", 1},
        {1184056, R"(1205156: E1205156 "age")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEUNIQUE", kPerson, R"("age" TRUE)", "vql_OtlClGetSelector", 1, {
        {1183836, R"(1205042: E1205042 "age")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlClAddMethod", 1, {
        {1183819, R"(1205045: E1205045 "greet")", 1},
        {1183822, R"(1205044: E1205044 "greet")", 1},
        {1183833, R"(1205150: E1205150 "greet")", 1},
        // The family and class names of the last tuple read.
        {1183882, R"(1205036: E1205036 "systemCF" ^"Integer")", 1},
        {1184335, R"(1205033: E1205033 "systemCF")", 1},
        {1183897, R"(1205148: E1205148 "addMethod")", 1},
        {1183898, R"(1205149: E1205149 "addMethod")", 1},
        {1184022, "1184022: H1184022", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlStGetSchema", 1, {{1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlStCount", 1, {
        {1184078, "1204990: E1204990", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlStOpenScan", 1, {
        {1184065, R"(1204995: E1204995 "methodInfo")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlStGetScanOidvalinfo", 1, {
        {1183753, "1204908: E1204908", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlStGet", 2, {{1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlClClassName2Oid", 2, {
        {1183808, R"(1205035: E1205035 "systemCF" ^"Integer")", 0},
        {1183846, R"(1205035: E1205035 "systemCF" ^"Integer")", 0},
        {1183882, R"(1205035: E1205035 "systemCF" ^"Integer")", 0},
        {1184335, R"(1205032: E1205032 "systemCF")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_RovwParaOvinfo", 1, {{1183999, "1183999: E1183999", 0}}},
    {"ADDMETHOD", kPerson, kAddMethod, "vql_OtlClGetClassInfo", 1, {{1183999, "1183999: E1183999", 0}}},
    {"REMOVEMETHOD", kPerson, R"(80 "rename")", "vql_OtlClRmvMethod", 1, {
        {1183815, R"(1205043: E1205043 "rename")", 1},
        {1183889, R"(1205187: E1205187 "rename")", 1},
        {1183897, R"(1205148: E1205148 "removeMethod")", 1},
        {1183898, R"(1205149: E1205149 "removeMethod")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEMETHODSOURCE", kPerson, R"(80 "rename" "x" "merl")", "vql_OtlPcDefProc", 1, {
        {1183897, R"(1205148: E1205148 "replaceMethodSource")", 1},
        {1183898, R"(1205149: E1205149 "replaceMethodSource")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REPLACEMETHODSOURCE", kPerson, R"(80 "rename" "x" "merl")", "vql_OtlClGetSelector", 1, {
        {1183815, R"(1205043: E1205043 "replaceMethodSource")", 0},
        {1183836, R"(1205043: E1205043 "replaceMethodSource")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"REMOVETRIGGER", kPerson, R"("t")", "vql_OtlClRmvTrigger", 1, {
        {1183815, R"(1204584: E1204584 "t")", 1},
        {1183912, R"(1204584: E1204584 "t")", 1},
        {1183889, R"(1204585: E1204585 "t")", 1},
        {1183897, R"(1205148: E1205148 "removeTrigger")", 1},
        {1183898, R"(1205149: E1205149 "removeTrigger")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"CREATEINDEX", kManager, R"("byName" "name")", "vql_OtlClCreateIndex", 1, {
        {1183882, R"(1205035: E1205035 "fam" ^"Person")", 1},
        {1183894, R"(1205191: E1205191 "createIndex")", 1},
        {1183897, R"(1205148: E1205148 "createIndex")", 1},
        {1183898, R"(1205149: E1205149 "createIndex")", 1},
        {1183955, R"(1204439: E1204439 "name")", 1},
        {1183969, R"(1204692: E1204692 "createIndex")", 1},
        {1184042, R"(1205049: E1205049 "name")", 1},
        {1184045, R"(1205050: E1205050 "byName")", 1},
        {1184046, R"(1205048: E1205048 "name")", 1},
        {1184055, R"(1204706: E1204706 "name")", 1},
        {1184335, R"(1205032: E1205032 "fam")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"CREATEINDEX", kManager, R"("byName" "name")", "vql_OtlClGetSelector", 1, {
        {1183836, R"(1205042: E1205042 "name")", 0},
        {1183999, "1183999: E1183999", 0}}},
    {"CREATEINDEX", kManager, R"("byName" "name")", "vql_OtlClGetClassInfo", 1, {{1183999, "1183999: E1183999", 0}}},
    {"DROPINDEX", kPerson, R"("idx1")", "vql_OtlClDropIndex", 1, {
        {1184044, R"(1205051: E1205051 "idx1")", 1},
        {1183894, R"(1205191: E1205191 "dropIndex")", 1},
        {1183897, R"(1205148: E1205148 "dropIndex")", 1},
        {1183898, R"(1205149: E1205149 "dropIndex")", 1},
        {1183969, R"(1204692: E1204692 "dropIndex")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"ADDSUPER", kDept, R"(NIL "Person")", "vql_OtlClAddSuper", 1, {
        {1183809, "1205039: E1205039", 1},
        {1183813, "1205039: E1205039", 1},
        {1183817, R"(1204430: E1204430 "fam" "Dept")", 1},
        {1183840, R"(0: W1205068 "fam" "Person")", 1},
        {1183897, R"(1205148: E1205148 "addSuper")", 1},
        {1183898, R"(1205149: E1205149 "addSuper")", 1},
        {1183999, "1183999: E1183999", 1}}},
    // A class not found is a warning, and the edit goes on (here, to succeed).
    {"ADDSUPER", kDept, R"(NIL "Person")", "vql_OtlClClassName2Oid", 1, {
        {1183808, R"(0: W1204807 "fam" "Person")", 1},
        {1183882, R"(0: W1204807 "fam" "Person")", 1},
        {1183846, "0:", 1},
        {1183999, "1183999: E1183999", 0}}},
    {"ADDSUPER", kDept, R"(NIL "Person")", "vql_OtlClGetClassInfo", 1, {{1183999, "1183999: E1183999", 0}}},
    {"ADDSUPER", kDept, R"(NIL "Person")", "vql_OtlCFGetName", 1, {{1184335, "1184335: E1184335", 0}}},
    {"REMOVESUPER", kStudent, R"(NIL "Person")", "vql_OtlClRmvSuper", 1, {
        {1183817, R"(1204430: E1204430 "fam" "Student")", 1},
        {1183881, R"(0: W1205069 "fam" "Person")", 1},
        {1183897, R"(1205148: E1205148 "removeSuper")", 1},
        {1183898, R"(1205149: E1205149 "removeSuper")", 1},
        {1183999, "1183999: E1183999", 1}}},
    {"REMOVESUPER", kStudent, R"(NIL "Person")", "vql_OtlClClassName2Oid", 1, {
        {1183808, R"(0: W1205069 "fam" "Person")", 0},
        {1183882, R"(0: W1205069 "fam" "Person")", 0},
        {1184335, R"(0: W1205069 "fam" "Person")", 0},
        {1183846, R"(0: W1205069 "fam" "Person")", 1},  // no class: none of its superclasses
        {1183999, "1183999: E1183999", 0}}},
    {"REMOVESUPER", kStudent, R"(NIL "Person")", "vql_OtlClGetClassInfo", 1, {{1183999, "1183999: E1183999", 0}}},
};

// Adds nothing to the base; it gives these tests a suite name of their own and access to the edit
// helpers.
class Maps : public edits::EditTest {};

// Restore, call with one fault, compare: the rows do not depend on each other or on their order in
// the table.
TEST_F(Maps, EveryRowByFaultInjection) {
  // Has to be taken before the first edit, as each later restore returns to exactly this state.
  const standin::Snapshot fixture = standin::snapshot();
  for (const Target &t : kTargets)
    for (const Row &row : t.rows) {
      // All rows fail at the same two lines below, so the trace has to say which method, function
      // and injected status was running.
      SCOPED_TRACE(std::string(t.method) + " " + t.function + " " + std::to_string(row.status));
      // Some rows succeed and change the model. After the ADDSUPER row for 1183808, Dept would
      // already have Person as a superclass, and the next row would get the warning W1205068 as
      // well.
      standin::restore(fixture);  // each row on the fixture as it was built
      // The fault is given as function, call number and status, and it goes with this one call
      // only.
      const auto r = edit(t.method, t.receiver, t.args, {{t.function, t.nth, row.status}});
      EXPECT_EQ(outcome(r), row.outcome);
      // Checked apart from the outcome, because two rows can agree in status and reports and
      // differ only in this word.
      EXPECT_EQ(r.schemaChangeFlags, row.schema);
    }
}

// ADDMETHOD reads its tuples through a scan on the collection passed in. A caller may hand over a
// collection that already has a scan open, and the method must then read it from the start and
// leave no scan behind.
TEST_F(Maps, AScanLeftOpenIsClosedAndOpenedAgain) {
  // Takes the collection literal out of the shared argument text, so both tests use the same two
  // tuples.
  const ValueCell info = cell(std::string(kAddMethod).substr(std::string(kAddMethod).find("TUPLES")));
  // The test itself plays the caller with the open scan. If this open failed, the rest would prove
  // nothing, hence the ASSERT.
  ASSERT_EQ(vql_OtlStOpenScan(standin::context(), &info, 1), 0);
  // The list is put together by hand because the call must receive this very cell, the one with
  // the open scan; parsing the whole text again would make another collection.
  std::vector<ValueCell> args = cells(R"(80 "greet" NIL)");
  // The receiver goes in front, which gives the order receiver, 80, name, NIL, collection, at
  // indexes 0 to 4.
  args.insert(args.begin(), kPerson);
  args.push_back(info);
  const auto r = kyttest::call("VQL_MTD_COMPOSITE_C_ADDMETHOD", args);
  EXPECT_EQ(outcome(r), "0:");
  // Neither the scan opened by the test nor the one the method opened for its own reading may
  // remain.
  EXPECT_FALSE(standin::scanIsOpen(info));
  // Confirms that the method really entered the class; 0x50 is the 80 passed as the first
  // argument.
  ASSERT_NE(own(kPerson, "greet", 0x50), nullptr);
  // A close that fails is the method's failure.
  ASSERT_EQ(vql_OtlStOpenScan(standin::context(), &info, 1), 0);
  // Index 2 is the method name. A new one is needed because the first call has already put "greet"
  // on Person.
  args[2] = cell(R"("hail")");
  // The first close is the one for the scan opened just above. Its status is passed on as it is,
  // whereas the same 1184078 from vql_OtlStCount is turned into 1204990.
  EXPECT_EQ(outcome(kyttest::call("VQL_MTD_COMPOSITE_C_ADDMETHOD", args, {.faults = {{"vql_OtlStCloseScan", 1, 1184078}}})),
            "1184078: E1184078");
  // The close told to fail may have left the scan open, so the test ends it here, outside the call
  // that carried the fault.
  vql_OtlStCloseScan(standin::context(), &info);
}

}  // namespace
