// The ODBC aggregates of every class that has them: NIL and EMPTY collections, NIL elements,
// DISTINCT, the uniqueFlag, the Decimals prepared for SUM and AVERAGE, the Tuple COUNT, and each
// status the object table may answer.
#include "odbc_support.h"

namespace {

using odbctest::literal;
using odbctest::Outcome;
using odbctest::outcomeOf;

// Calls the aggregates by their external names with a collection and a uniqueFlag, and compares
// status, result text and reports. The first test crosses the table of classCases() with a fixed
// set of receivers, and reporter() gives the name and file number that an error must carry. The
// later tests bring their own tables, for the precision of Decimals, for tuples and for injected
// statuses. Most calls go through run(), which also checks that the number of collections is the
// same afterwards; calls that need the result cell itself or an overflow go to kyttest::call
// directly.
class OdbcAggregates : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a world
    // without its fixture.
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  // The call's outcome; the collections in the world are as many afterwards as before, so the
  // DISTINCT copy is gone whatever the outcome.
  Outcome run(const std::string &method, std::vector<ValueCell> args, kythost::CallOptions options = {}) {
    // The arguments are already built at this point, so the receiver's own collection is part of
    // the count and does not look like a leftover.
    const int collections = standin::collectionCount();
    // When the injected fault is the deletion itself, the DISTINCT copy cannot go, and exactly one
    // collection more is expected. Only the first fault is looked at, which is enough while a call
    // injects at most one.
    const bool deletionFails = !options.faults.empty() && options.faults[0].function == "vql_OtlStDelSet";
    const auto r = kyttest::call(method, std::move(args), options);
    EXPECT_EQ(standin::collectionCount(), collections + (deletionFails ? 1 : 0)) << method;
    return outcomeOf(r);
  }
};

// One member of a class and what it gives for a Bag of 3, NIL and 3, with uniqueFlag FALSE and
// TRUE.
struct Member {
  const char *method;
  // Expected with uniqueFlag FALSE. The NIL is left out and both 3s are used, so COUNT gives 2 and
  // SUM gives 6.
  const char *all;
  // Expected with uniqueFlag TRUE. The two 3s become one, so COUNT gives 1 and SUM gives 3.
  const char *distinct;
};
struct ClassCase {
  // The class's part of the method name, as in VQL_MTD_ + SHORT + _IB_ODBC_SUM; reporter() also
  // uses it as the key to the file number.
  const char *word;
  int cls;
  uint16_t family;
  // Made when called, inside the running test. Classes without numbers give some value of their
  // own instead, such as TRUE or "c".
  std::function<ValueCell()> three;  // the class's value 3
  std::vector<Member> members;
};

const char *kCount = "ODBC_COUNT", *kMax = "ODBC_MAX", *kMin = "ODBC_MIN", *kSum = "ODBC_SUM", *kAverage = "ODBC_AVERAGE";

std::vector<ClassCase> classCases() {
  // For the five numeric classes. The average is the same with and without DISTINCT, as 6 / 2 and
  // 3 / 1 are both 3, so one text serves for both.
  auto numbers = [](const char *three, const char *sum, const char *sum3, const char *average) {
    return std::vector<Member>{{kCount, "Integer 2", "Integer 1"}, {kMax, three, three}, {kMin, three, three},
                               {kSum, sum, sum3},                  {kAverage, average, average}};
  };
  // For a class that has an order but no sum: COUNT, MAX and MIN.
  auto ordered = [](const char *three) {
    return std::vector<Member>{{kCount, "Integer 2", "Integer 1"}, {kMax, three, three}, {kMin, three, three}};
  };
  const std::vector<Member> countOnly = {{kCount, "Integer 2", "Integer 1"}};
  // The result's class is not always that of the elements. A Short sum is an Integer, and Short,
  // Integer and Float averages are Decimal(12,2), while a Real average stays Real. For
  // Decimal(5,2) the sum is Decimal(12,2) and the average Decimal(7,4).
  return {
      {"SHORT", KYT_SHORT, 1, [] { return literal("3s"); },
       numbers("Short 3", "Integer 6", "Integer 3", "Decimal(12,2) 3.00")},
      {"INTEGER", KYT_INTEGER, 1, [] { return literal("3"); },
       numbers("Integer 3", "Integer 6", "Integer 3", "Decimal(12,2) 3.00")},
      {"FLOAT", KYT_FLOAT, 1, [] { return literal("3.0f"); },
       numbers("Float 3", "Float 6", "Float 3", "Decimal(12,2) 3.00")},
      {"REAL", KYT_REAL, 1, [] { return literal("3.0"); }, numbers("Real 3", "Real 6", "Real 3", "Real 3")},
      {"DECIMAL", KYT_DECIMAL, 1, [] { return literal("3.00d(5,2)"); },
       numbers("Decimal(5,2) 3.00", "Decimal(12,2) 6.00", "Decimal(12,2) 3.00", "Decimal(7,4) 3.0000")},
      {"STRING", KYT_STRING, 1, [] { return literal("\"c\""); }, ordered("String \"c\"")},
      {"BYTESEQUENCE", KYT_BYTESEQUENCE, 1, [] { return literal("X\"03\""); }, countOnly},
      {"BOOLEAN", KYT_BOOLEAN, 1, [] { return literal("TRUE"); }, countOnly},
      {"COMPOSITE", 1025, 3, [] { return ValueCell{3, 1025, 0, {.i = 1025}}; }, countOnly},
  };
}

// The shared operations report under their own names; SUM and AVERAGE under the method's, at
// the class's file.
std::string reporter(const ClassCase &c, const Member &m) {
  // Made a std::string so that the comparisons below look at the text and not at the addresses of
  // the constants.
  const std::string method = m.method;
  if (method == kCount) return "vql_RovINfSetCountByODBC] @26";
  if (method == kMax) return "vql_RovINfSetMaxByODBC] @26";
  if (method == kMin) return "vql_RovINfSetMinByODBC] @26";
  // Reached for SUM and AVERAGE alone, which the five numeric classes have. A further class with
  // these members needs an entry here, or at() throws.
  const std::map<std::string, int> files = {{"SHORT", 24}, {"INTEGER", 25}, {"FLOAT", 27}, {"REAL", 28}, {"DECIMAL", 29}};
  return std::string("VQL_MTD_") + c.word + "_IB_" + m.method + "] @" + std::to_string(files.at(c.word));
}

// The table has 31 methods, five for each of five numeric classes, three for String and one for
// each of the last three classes. With eight receivers each, that makes 248 calls.
TEST_F(OdbcAggregates, EveryClassByItsMembers) {
  for (const ClassCase &c : classCases()) {
    kythost::Values &v = values();
    const ValueCell three = c.three(), nil = v.nil();
    // The same cell goes in twice, so the Bag holds a true duplicate for DISTINCT to remove, with
    // a NIL between.
    const ValueCell full = v.collection(KYT_BAG, c.cls, {three, nil, three}, c.family);
    const ValueCell nils = v.collection(KYT_BAG, c.cls, {nil, nil}, c.family);
    const ValueCell none = v.collection(KYT_BAG, c.cls, {}, c.family);
    for (const Member &m : c.members) {
      const std::string method = std::string("VQL_MTD_") + c.word + "_IB_" + m.method;
      SCOPED_TRACE(method);
      const bool isCount = std::string(m.method) == kCount;
      // Without a value to work on, COUNT gives 0 and the others NIL. A NIL receiver differs: it
      // gives NIL for COUNT too.
      const char *nothing = isCount ? "Integer 0" : "NIL";
      struct Shape {
        const char *label;
        ValueCell receiver, flag;
        Outcome expected;
      };
      // The last two shapes fix the order of the checks. A NIL uniqueFlag is an error with a real
      // collection, but on EMPTY the answer comes before the flag is looked at.
      const std::vector<Shape> shapes = {
          {"NIL", nil, v.boolean(false), {0, "NIL", {}}},
          {"EMPTY", v.empty(), v.boolean(false), {0, nothing, {}}},
          {"a Bag without elements", none, v.boolean(true), {0, nothing, {}}},
          {"3, NIL, 3", full, v.boolean(false), {0, m.all, {}}},
          {"3, NIL, 3 DISTINCT", full, v.boolean(true), {0, m.distinct, {}}},
          {"only NIL", nils, v.boolean(true), {0, nothing, {}}},
          {"a NIL uniqueFlag", full, nil,
           {1204993, "untouched", {"E 1204993 required argument is NIL [" + reporter(c, m) + " {\"uniqueFlag\"}"}}},
          {"a NIL uniqueFlag on EMPTY", v.empty(), nil, {0, nothing, {}}},
      };
      for (const Shape &s : shapes) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(run(method, {s.receiver, s.flag}), s.expected);
      }
    }
  }
}

TEST_F(OdbcAggregates, SumAndAverageFillADecimalPreparedAtTheirPrecisionAndScale) {
  struct Case {
    const char *method;
    const char *receiver;
    const char *result;
    // The length byte expected in the result's type. The cases fit precision / 2 + 1 in whole
    // numbers: 18 gives 10, 12 gives 7 and 9 gives 5.
    int lengthByte;
  };
  // SUM adds 7 to the precision, up to 18, and keeps the scale: (2,1) becomes (9,1), and (16,2)
  // becomes (18,2). AVERAGE adds 2 to both as long as the precision stays within 18: (10,4)
  // becomes (12,6), (17,3) has room for one more and becomes (18,4), and (18,5) stays. Digits
  // beyond the scale are cut, not rounded: 5 / 3 gives 1.66, -5 / 3 gives -1.66 and 0.375 gives
  // 0.37. NIL does not count in the divisor: (1 - 2 - 2) / 3 is -1, where 4 would give -0.75.
  const Case cases[] = {
      {"VQL_MTD_DECIMAL_IB_ODBC_SUM", "BAG{1.25d(16,2), 2.50d(16,2)}", "Decimal(18,2) 3.75", 10},
      {"VQL_MTD_DECIMAL_IB_ODBC_SUM", "BAG{9.5d(2,1), 9.5d(2,1)}", "Decimal(9,1) 19.0", 5},
      {"VQL_MTD_DECIMAL_IB_ODBC_AVERAGE", "BAG{1.0000d(10,4), 2.0000d(10,4), 2.0000d(10,4)}", "Decimal(12,6) 1.666666", 7},
      {"VQL_MTD_DECIMAL_IB_ODBC_AVERAGE", "BAG{1.000d(17,3), 2.000d(17,3), 2.000d(17,3)}", "Decimal(18,4) 1.6666", 10},
      {"VQL_MTD_DECIMAL_IB_ODBC_AVERAGE", "BAG{1.00000d(18,5), -2.00000d(18,5), NIL, -2.00000d(18,5)}",
       "Decimal(18,5) -1.00000", 10},
      {"VQL_MTD_INTEGER_IB_ODBC_AVERAGE", "BAG{1, 2, 2}", "Decimal(12,2) 1.66", 7},
      {"VQL_MTD_SHORT_IB_ODBC_AVERAGE", "BAG{-1s, -2s, -2s}", "Decimal(12,2) -1.66", 7},
      {"VQL_MTD_FLOAT_IB_ODBC_AVERAGE", "BAG{0.5f, 0.25f}", "Decimal(12,2) 0.37", 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.receiver);
    // Called directly and not through run(), because the checks below need the result cell and
    // run() returns the outcome alone.
    const auto r = kyttest::call(c.method, {literal(c.receiver), values().boolean(false)});
    // Must stop the case on a mismatch, as the payload is read as a DecimalValue right after.
    ASSERT_EQ(outcomeOf(r), (Outcome{0, c.result, {}}));
    const auto *d = static_cast<const DecimalValue *>(r.result.payload.p);
    EXPECT_EQ(d->type.tag, 'A');
    EXPECT_EQ(d->type.length, c.lengthByte);
  }
  // An average of 10^10 or more does not fit Decimal(12,2); a sum that leaves 18 digits neither.
  const std::vector<std::string> overflow = {"E 1204998 numeric overflow [VQL_MTD_FLOAT_IB_ODBC_AVERAGE] @27"};
  // Decimal(12,2) has ten digits before the point, so 9999999999.99 is its largest value and 1e10
  // is just past it. The result cell stays unwritten.
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_FLOAT_IB_ODBC_AVERAGE", {literal("BAG{1e10f}"), values().boolean(false)})),
            (Outcome{1204998, "untouched", overflow}));
  // The precision is already at its limit of 18 and cannot grow, and 999999999999999999 + 1 needs
  // 19 digits.
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_DECIMAL_IB_ODBC_SUM",
                                    {literal("BAG{999999999999999999d(18,0), 1d(18,0)}"), values().boolean(false)})),
            (Outcome{1204998, "untouched", {"E 1204998 numeric overflow [VQL_MTD_DECIMAL_IB_ODBC_SUM] @29"}}));
}

TEST_F(OdbcAggregates, TupleCountScansIntoItsValueInformation) {
  kythost::Values &v = values();
  // A tuple of two Integers at positions 1 and 2. The cell below points to these local variables,
  // so it can be used only while this test runs.
  ValueInfoItem items[2] = {{1, 4, KYT_VI_FIXED, v.integer(1)}, {2, 4, KYT_VI_FIXED, v.integer(2)}};
  OidValueInfo info{2, items};
  ValueCell point{3, 1032, 0, {}};
  point.payload.p = &info;
  // Two equal tuples and two NILs: the plain count leaves out the NILs and gives 2, and DISTINCT
  // also merges the tuples and gives 1.
  const ValueCell bag = v.collection(KYT_BAG, 1032, {point, v.nil(), point, v.nil()}, 3);
  const char *kTuple = "VQL_MTD_TUPLE_IB_ODBC_COUNT";
  EXPECT_EQ(run(kTuple, {bag, v.boolean(false)}), (Outcome{0, "Integer 2", {}}));
  EXPECT_EQ(run(kTuple, {bag, v.boolean(true)}), (Outcome{0, "Integer 1", {}}));
  // EMPTY is answered before the flag is checked here as well, so a NIL flag is no error.
  EXPECT_EQ(run(kTuple, {v.empty(), v.nil()}), (Outcome{0, "Integer 0", {}}));
  // Missing value information gets the aggregate's own code and text, while another status of the
  // same function, as in the next call, is passed on with its number.
  EXPECT_EQ(run(kTuple, {bag, v.boolean(false)}, {.faults = {{"vql_OtlStGetScanOidvalinfo", 1, KYT_ST_NO_INFO}}}),
            (Outcome{1204908, "untouched",
                     {"E 1204908 value information of a tuple element not available [VQL_MTD_TUPLE_IB_ODBC_COUNT] @33"}}));
  EXPECT_EQ(run(kTuple, {bag, v.boolean(false)}, {.faults = {{"vql_OtlStGetScanOidvalinfo", 1, KYT_ST_BAD_COLLECTION}}}),
            (Outcome{1184078, "untouched", {"E 1184078 no collection behind the cell [VQL_MTD_TUPLE_IB_ODBC_COUNT] @33"}}));
  // A Bag of scalars has no value information to scan into.
  EXPECT_EQ(run(kTuple, {literal("BAG{1}"), v.boolean(false)}).status, 1204908);
}

// Each status the object table may answer, and what the aggregate makes of it.
TEST_F(OdbcAggregates, EachStatusOfTheObjectTableIsMapped) {
  struct Case {
    const char *label;
    const char *method;
    // Names the function of the object table, which of its calls fails, counted from 1, and the
    // status it answers.
    kythost::InjectedFault fault;
    Outcome expected;
  };
  // Builds one report line. The opening bracket is added here, but the closing one and the file
  // number come with the text passed as where.
  auto err = [](int code, const char *text, const char *where) {
    return "E " + std::to_string(code) + " " + text + " [" + where;
  };
  const char *kCountName = "vql_RovINfSetCountByODBC] @26";
  const char *kIntSum = "VQL_MTD_INTEGER_IB_ODBC_SUM] @25";
  const char *kIntAverage = "VQL_MTD_INTEGER_IB_ODBC_AVERAGE] @25";
  const char *kRealAverage = "VQL_MTD_REAL_IB_ODBC_AVERAGE] @28";
  const std::string invalid = "collection object invalid", refused = "the elements have no order or sum";
  // The same status can end differently by method and step. A bad collection becomes 1204990 at
  // the start and in MAX and SUM, but stays 1184078 from the DISTINCT copy, its deletion and the
  // schema. "Not ordered" becomes 1205012 for MIN and the Integer AVERAGE, and stays 1184094 for
  // the Decimal SUM and the Real AVERAGE. An overflow is 1204998 from SUM, but passes through MIN
  // as 8. No elements gives 0 for COUNT and NIL for SUM. An element read with a warning leaves two
  // reports, the warning first and then the error.
  const std::vector<Case> cases = {
      // The common start.
      {"a bad collection", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStCloseScanNoErrMsg", 1, KYT_ST_BAD_COLLECTION},
       {1204990, "untouched", {err(1204990, invalid.c_str(), kCountName)}}},
      {"no elements", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStCloseScanNoErrMsg", 1, KYT_ST_NO_ELEMENTS},
       {0, "Integer 0", {}}},
      {"no elements for SUM", "VQL_MTD_INTEGER_IB_ODBC_SUM", {"vql_OtlStCloseScanNoErrMsg", 1, KYT_ST_NO_ELEMENTS},
       {0, "NIL", {}}},
      {"another close status", "VQL_MTD_INTEGER_IB_ODBC_SUM", {"vql_OtlStCloseScanNoErrMsg", 1, KYT_ST_CLASS_UNKNOWN},
       {1183808, "untouched", {err(1183808, "no such class, or the class was deleted", kIntSum)}}},
      {"the DISTINCT copy", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStUnique", 1, KYT_ST_BAD_COLLECTION},
       {1184078, "untouched", {err(1184078, "no collection behind the cell", kCountName)}}},
      {"deleting the DISTINCT copy", "VQL_MTD_INTEGER_IB_ODBC_SUM", {"vql_OtlStDelSet", 1, KYT_ST_BAD_COLLECTION},
       {1184078, "untouched", {err(1184078, "no collection behind the cell", kIntSum)}}},
      // COUNT's scan.
      {"opening the scan", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStOpenScan", 1, KYT_ST_SCAN_OPEN},
       {1184086, "untouched", {err(1184086, "a scan is open already", kCountName)}}},
      {"an element with a warning", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStGet", 2, KYT_ST_ELEMENT_WARNING},
       {1183792, "untouched",
        {"W 1205163 an element was read with a warning [vql_RovINfSetCountByODBC] @26",
         err(1183792, "the element came with a warning", kCountName)}}},
      {"a failing fetch", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStGet", 1, KYT_ST_NO_SCAN_OPEN},
       {1184087, "untouched", {err(1184087, "no scan open", kCountName)}}},
      {"closing the scan", "VQL_MTD_INTEGER_IB_ODBC_COUNT", {"vql_OtlStCloseScan", 1, KYT_ST_NO_SCAN},
       {1184085, "untouched", {err(1184085, "no scan open to close", kCountName)}}},
      // MAX and MIN.
      {"MAX of no value", "VQL_MTD_INTEGER_IB_ODBC_MAX", {"vql_OtlStMax", 1, KYT_ST_NO_VALUE}, {0, "NIL", {}}},
      {"MAX of a bad collection", "VQL_MTD_INTEGER_IB_ODBC_MAX", {"vql_OtlStMax", 1, KYT_ST_BAD_COLLECTION},
       {1204990, "untouched", {err(1204990, invalid.c_str(), "vql_RovINfSetMaxByODBC] @26")}}},
      {"MIN without order", "VQL_MTD_STRING_IB_ODBC_MIN", {"vql_OtlStMin", 1, KYT_ST_NOT_ORDERED},
       {1205012, "untouched", {err(1205012, refused.c_str(), "vql_RovINfSetMinByODBC] @26")}}},
      {"MIN and another status", "VQL_MTD_INTEGER_IB_ODBC_MIN", {"vql_OtlStMin", 1, KYT_ST_OVERFLOW},
       {8, "untouched", {err(8, "a sum or average overflowed", "vql_RovINfSetMinByODBC] @26")}}},
      // SUM and AVERAGE.
      {"SUM overflows", "VQL_MTD_INTEGER_IB_ODBC_SUM", {"vql_OtlStSum", 1, KYT_ST_OVERFLOW},
       {1204998, "untouched", {err(1204998, "numeric overflow", kIntSum)}}},
      {"SUM of a bad collection", "VQL_MTD_INTEGER_IB_ODBC_SUM", {"vql_OtlStSum", 1, KYT_ST_BAD_COLLECTION},
       {1204990, "untouched", {err(1204990, invalid.c_str(), kIntSum)}}},
      {"SUM of no value", "VQL_MTD_DECIMAL_IB_ODBC_SUM", {"vql_OtlStSum", 1, KYT_ST_NO_VALUE}, {0, "NIL", {}}},
      {"SUM refuses the class", "VQL_MTD_DECIMAL_IB_ODBC_SUM", {"vql_OtlStSum", 1, KYT_ST_NOT_ORDERED},
       {1184094, "untouched", {err(1184094, "the element class has no order or sum", "VQL_MTD_DECIMAL_IB_ODBC_SUM] @29")}}},
      {"the Integer AVERAGE refuses the class", "VQL_MTD_INTEGER_IB_ODBC_AVERAGE",
       {"vql_OtlStAverage", 1, KYT_ST_NOT_ORDERED}, {1205012, "untouched", {err(1205012, refused.c_str(), kIntAverage)}}},
      {"the Real AVERAGE refuses the class", "VQL_MTD_REAL_IB_ODBC_AVERAGE", {"vql_OtlStAverage", 1, KYT_ST_NOT_ORDERED},
       {1184094, "untouched", {err(1184094, "the element class has no order or sum", kRealAverage)}}},
      {"AVERAGE of no value", "VQL_MTD_INTEGER_IB_ODBC_AVERAGE", {"vql_OtlStAverage", 1, KYT_ST_NO_VALUE},
       {0, "NIL", {}}},
      {"AVERAGE and another status", "VQL_MTD_INTEGER_IB_ODBC_AVERAGE", {"vql_OtlStAverage", 1, KYT_ST_SCAN_OPEN},
       {1184086, "untouched", {err(1184086, "a scan is open already", kIntAverage)}}},
      {"the Decimal schema", "VQL_MTD_DECIMAL_IB_ODBC_AVERAGE", {"vql_OtlStGetSchema", 1, KYT_ST_BAD_COLLECTION},
       {1184078, "untouched", {err(1184078, "no collection behind the cell", "VQL_MTD_DECIMAL_IB_ODBC_AVERAGE] @29")}}},
  };
  // One receiver for each class word that occurs in the cases above. A case for another class
  // needs an entry here, or at() throws.
  const std::map<std::string, std::string> receivers = {
      {"INTEGER", "BAG{3, NIL, 3}"}, {"REAL", "BAG{3.0, NIL}"}, {"DECIMAL", "BAG{1.5d(4,1), NIL}"}, {"STRING", "BAG{\"a\"}"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::string method = c.method;
    // "VQL_MTD_" has 8 characters, so the class word starts at 8 and runs up to "_IB_". In
    // VQL_MTD_INTEGER_IB_ODBC_SUM that is found at 15, and 15 - 8 = 7 characters give INTEGER.
    const std::string word = method.substr(8, method.find("_IB_") - 8);
    // The flag is TRUE throughout, so a DISTINCT copy is in play when a later step fails, and
    // run() checks that the error paths delete it too.
    EXPECT_EQ(run(method, {literal(receivers.at(word)), values().boolean(true)}, {.faults = {c.fault}}), c.expected);
  }
}

}  // namespace
