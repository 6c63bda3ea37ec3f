// The numeric statistics through their entry points: the values they give, beside references on
// random collections, the receivers they refuse, and every status the object table, the value
// library and the runtime may answer on their way, each reported once with nothing left behind.
#include <kytmethod/scalars.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/valuelib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "support.h"

namespace {

using classtest::Outcome;
using classtest::outcomeOf;

// Shared by the value tests and, through StatisticFaults, by the fault tests. The helpers build a
// collection of the given kind with its elements in the order of the vector, which matters for the
// mode among equally frequent values.
class Statistics : public kyttest::StandIn {
 protected:
  ValueCell integers(uint32_t kind, const std::vector<int> &v) {
    std::vector<ValueCell> cells;
    for (int i : v) cells.push_back(values().integer(i));
    return values().collection(kind, KYT_INTEGER, cells);
  }
  ValueCell reals(uint32_t kind, const std::vector<double> &v) {
    std::vector<ValueCell> cells;
    for (double d : v) cells.push_back(values().real(d));
    return values().collection(kind, KYT_REAL, cells);
  }
};

// A statistic of one receiver, through the shared table of cases.
struct Case {
  // The entry point's name carries the element class and the kind of collection, so it has to
  // match how the receiver below was built.
  const char *method;
  ValueCell receiver;
  classtest::Outcome expected;
};
// Wraps each receiver into the one-element argument list of the shared table and hands the
// checking to classtest::expectAll, which this overload hides by name inside the namespace; hence
// the qualified call.
void expectAll(const std::vector<Case> &cases, kythost::CallOptions options = {}) {
  std::vector<classtest::Case> calls;
  for (const Case &c : cases) calls.push_back({c.method, {c.receiver}, c.expected});
  classtest::expectAll(calls, options);
}

// The median is a Real for Integer elements too, whereas mode and deviation come back in the
// element class.
TEST_F(Statistics, TheValuesTheyGive) {
  auto &v = values();
  // The deviation divides by the number of values, not by one less: 2, 4, 4, 4, 5, 5, 7, 9 have
  // mean 5 and squares adding up to 32, so 32 / 8 = 4 and the root is 2. The mode is NIL when no
  // value occurs twice, and among equally frequent values the one that comes first in the
  // collection wins: 3, 3, 1, 1 gives 3 and 1, 1, 3, 3 gives 1. In the Array row 5 and 7 both
  // occur three times and 5 stands first.
  expectAll({
      {"VQL_MTD_INTEGER_IB_MEDIAN", integers(KYT_BAG, {3, 1, 2}), {0, "Real 2", {}}},
      {"VQL_MTD_INTEGER_IS_MEDIAN", integers(KYT_SET, {4, 1, 3, 2}), {0, "Real 2.5", {}}},
      {"VQL_MTD_INTEGER_IA_MEDIAN", integers(KYT_ARRAY, {5}), {0, "Real 5", {}}},
      {"VQL_MTD_REAL_IL_MEDIAN", reals(KYT_LIST, {-1.5, 7, 0.25, 1e300}), {0, "Real 3.625", {}}},
      {"VQL_MTD_REAL_IB_STDDEVIATION", reals(KYT_BAG, {2, 4, 4, 4, 5, 5, 7, 9}), {0, "Real 2", {}}},
      {"VQL_MTD_INTEGER_IL_STDDEVIATION", integers(KYT_LIST, {2, 4, 4, 4, 5, 5, 7, 9}), {0, "Integer 2", {}}},
      {"VQL_MTD_INTEGER_IA_STDDEVIATION", integers(KYT_ARRAY, {1, 2}), {0, "Integer 1", {}}},  // 0.5 rounds away
      {"VQL_MTD_REAL_IS_STDDEVIATION", reals(KYT_SET, {3.5}), {0, "Real 0", {}}},
      {"VQL_MTD_SHORT_IB_STDDEVIATION", v.collection(KYT_BAG, KYT_SHORT, {v.shortValue(-3), v.shortValue(3)}),
       {0, "Short 3", {}}},
      {"VQL_MTD_FLOAT_IB_STDDEVIATION", v.collection(KYT_BAG, KYT_FLOAT, {v.floatValue(1), v.floatValue(2)}),
       {0, "Float 0.5", {}}},
      {"VQL_MTD_INTEGER_IB_MODE", integers(KYT_BAG, {1, 2, 2, 3}), {0, "Integer 2", {}}},
      {"VQL_MTD_INTEGER_IL_MODE", integers(KYT_LIST, {1, 2, 3}), {0, "NIL", {}}},
      {"VQL_MTD_INTEGER_IB_MODE", integers(KYT_BAG, {3, 3, 1, 1}), {0, "Integer 3", {}}},
      {"VQL_MTD_INTEGER_IB_MODE", integers(KYT_BAG, {1, 1, 3, 3}), {0, "Integer 1", {}}},
      {"VQL_MTD_INTEGER_IA_MODE", integers(KYT_ARRAY, {5, 9, 9, 5, 7, 7, 7, 5}), {0, "Integer 5", {}}},
      {"VQL_MTD_REAL_IB_MODE", reals(KYT_BAG, {2.5, -1, 2.5, -1}), {0, "Real 2.5", {}}},
      {"VQL_MTD_SHORT_IS_MODE", v.collection(KYT_SET, KYT_SHORT, {v.shortValue(4), v.shortValue(5)}), {0, "NIL", {}}},
      {"VQL_MTD_FLOAT_IL_MODE", v.collection(KYT_LIST, KYT_FLOAT, {v.floatValue(0.5f), v.floatValue(0.5f)}),
       {0, "Float 0.5", {}}},
  });
}

// Three receivers without values are kept apart: a collection object with no elements is refused
// by the shared statistic with 1204542, an EMPTY value by the entry point itself with 1204989, and
// NIL is no error but gives NIL.
TEST_F(Statistics, ReceiversWithoutValues) {
  auto &v = values();
  // Cut off inside the function's name, so that each row adds the statistic that has to report:
  // Median, StdDev or Mode.
  const std::string none = "E 1204542 no values to work on [vql_RovINf";
  ValueCell noElements = integers(KYT_BAG, {});
  expectAll({
      {"VQL_MTD_INTEGER_IB_MEDIAN", noElements, {1204542, "untouched", {none + "Median] @43"}}},
      {"VQL_MTD_INTEGER_IB_STDDEVIATION", noElements, {1204542, "untouched", {none + "StdDev] @43"}}},
      {"VQL_MTD_INTEGER_IB_MODE", noElements, {1204542, "untouched", {none + "Mode] @43"}}},
      {"VQL_MTD_REAL_IS_MEDIAN", v.empty(),
       {1204989, "untouched", {"E 1204989 the collection is EMPTY [VQL_MTD_REAL_IS_MEDIAN] @15"}}},
      {"VQL_MTD_SHORT_IL_MODE", v.empty(),
       {1204989, "untouched", {"E 1204989 the collection is EMPTY [VQL_MTD_SHORT_IL_MODE] @51"}}},
      {"VQL_MTD_FLOAT_IA_STDDEVIATION", v.nil(), {0, "NIL", {}}},
  });
}

// The methods cover both ways to a Real result: a median computed from Integers and statistics of
// Reals. Each must put its double into the area instead of a body of its own.
TEST_F(Statistics, ARealResultInTheCallersBuffer) {
  double body = 0;
  ResultArea area{0, 0, sizeof body, reinterpret_cast<char *>(&body)};
  for (const char *m : {"VQL_MTD_INTEGER_IB_MEDIAN", "VQL_MTD_REAL_IB_STDDEVIATION", "VQL_MTD_REAL_IB_MODE"}) {
    SCOPED_TRACE(m);
    // The receiver follows the element class in the method's name. Neither bag gives 0: the
    // Integer median is 2.5, the Real deviation about 0.47 and the Real mode 1.5.
    ValueCell bag = std::string(m).find("INTEGER") != std::string::npos ? integers(KYT_BAG, {4, 1, 3, 2})
                                                                        : reals(KYT_BAG, {1.5, 2.5, 1.5});
    // A result left by the method before would pass the last check, so the body starts from 0 each
    // time.
    body = 0;
    auto r = kyttest::call(m, {bag}, {.area = &area});
    EXPECT_EQ(r.result.payload.p, &body);
    EXPECT_NE(body, 0.0);
  }
}

// The deviation of Decimals takes the call's target type, and without a target none is had.
TEST_F(Statistics, ADecimalDeviationTakesTheTargetType) {
  // The first call has to come before setTarget, since it checks the refusal without a target; the
  // second repeats it with the same bag once the target is set.
  auto &v = values();
  ValueCell bag = v.collection(KYT_BAG, KYT_DECIMAL, {v.decimal("1.5", 2, 1), v.decimal("2.5", 2, 1)});
  auto r = kyttest::call("VQL_MTD_DECIMAL_IB_STDDEVIATION", {bag});
  EXPECT_EQ(outcomeOf(r), (Outcome{1204922, "untouched", {"E 1204922 no such target class, or its type is out of range [vql_RovINfStdDev] @43"}}));
  // Five digits, three of them after the point, and a sign make six half-bytes, hence the length
  // of 3 bytes.
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_DECIMAL, DecimalTypeInfo{'A', 3, 5, 3});
  r = kyttest::call("VQL_MTD_DECIMAL_IB_STDDEVIATION", {bag});
  // The deviation of 1.5 and 2.5 is 0.5; with three decimals in five digits it is 00500, followed
  // by the sign c.
  EXPECT_EQ(outcomeOf(r), (Outcome{0, "Decimal (5,3) 00500c", {}}));
}

// Decimals: the median as a Real, the mode in the type of the collection's elements, a value of
// another type brought to it.
TEST_F(Statistics, DecimalsTakeTheirCollectionsType) {
  // The elements differ in type on purpose. The result type (4,2) holds them all: two digits
  // before the point for 12 and two after it for 2.25.
  auto &v = values();
  // Sorted, the values are 1.5, 1.5, 2.25 and 12, so the median is (1.5 + 2.25) / 2 = 1.875. The
  // mode 1.5 is brought from (2,1) to (4,2) and stored as 00150c, with a leading 0 filling up the
  // first byte.
  ValueCell mixed = v.collection(KYT_BAG, KYT_DECIMAL, {v.decimal("2.25", 3, 2), v.decimal("1.5", 2, 1),
                                                        v.decimal("1.5", 2, 1), v.decimal("12", 2, 0)});
  ValueCell noTwice = v.collection(KYT_SET, KYT_DECIMAL, {v.decimal("1", 1, 0), v.decimal("2", 1, 0)});
  expectAll({
      {"VQL_MTD_DECIMAL_IB_MEDIAN", mixed, {0, "Real 1.875", {}}},
      {"VQL_MTD_DECIMAL_IB_MODE", mixed, {0, "Decimal (4,2) 00150c", {}}},
      {"VQL_MTD_DECIMAL_IS_MODE", noTwice, {0, "NIL", {}}},
  });
  // Known text in the buffer makes any write to it visible.
  char buffer[16] = "untouched";
  ResultArea area{0, 0, sizeof buffer, buffer};
  auto r = kyttest::call("VQL_MTD_DECIMAL_IB_MODE", {mixed}, {.area = &area});
  // The Decimal is not copied into the caller's buffer. The area itself is changed instead: its
  // capacity goes from 16 to 10 and its buffer points to the digits of the returned value, while
  // the sixteen bytes keep their text.
  EXPECT_EQ(area.capacity, 10);
  EXPECT_EQ(area.buffer, reinterpret_cast<char *>(static_cast<const DecimalValue *>(r.result.payload.p)->digits));
  EXPECT_STREQ(buffer, "untouched");
  for (const char *m : {"VQL_MTD_DECIMAL_IB_MEDIAN", "VQL_MTD_DECIMAL_IB_MODE"}) {
    SCOPED_TRACE(m);
    const std::string name = std::string(m).find("MEDIAN") != std::string::npos ? "Median" : "Mode";
    // Both statistics ask for the collection's schema, so the first such request failing must end
    // each of them with 1204990, reported under the statistic's own function name.
    r = kyttest::call(m, {mixed}, {.faults = {{"vql_OtlStGetSchema", 1, KYT_ST_BAD_COLLECTION}}});
    EXPECT_EQ(outcomeOf(r), (Outcome{1204990, "untouched",
                                     {"E 1204990 collection object invalid [vql_RovINf" + name + "] @43"}}));
  }
}

// ---- beside references ----------------------------------------------------------------------------

double medianOf(std::vector<double> v) {
  // The vector is a copy, so the caller's order survives the sort; modeOf depends on that order
  // for the same data.
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  // For an even count this is the mean of the two middle values, taken as the upper one plus half
  // the difference: 1, 2, 3, 4 gives 3 + (2 - 3) / 2 = 2.5. At least one value is required.
  return n % 2 ? v[n / 2] : v[n / 2] + (v[n / 2 - 1] - v[n / 2]) / 2;
}
// Two passes, first the mean and then the squared distances from it, divided by the full count
// like the statistic under test. The vector must not be empty.
double deviationOf(const std::vector<double> &v) {
  double mean = 0, s = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(v.size());
  for (double x : v) s += (x - mean) * (x - mean);
  return std::sqrt(s / static_cast<double>(v.size()));
}
// The most frequent value, the first in the given order among equally frequent ones; NaN when
// no value occurs twice.
double modeOf(const std::vector<double> &v) {
  // Doubles can serve as exact keys here because the values passed in are whole numbers or
  // quarters, which binary represents without error.
  std::map<double, int> counts;
  for (double x : v) ++counts[x];
  // Starting from 1 means that a collection of all different values stays below 2 and is answered
  // with NaN, the counterpart of the method's NIL.
  int best = 1;
  for (const auto &[x, n] : counts) best = std::max(best, n);
  if (best < 2) return NAN;
  // Walks the values in their given order, not the map, which is sorted: for 3, 3, 1, 1 the map
  // would offer 1 first, but the answer must be 3.
  for (double x : v)
    if (counts[x] == best) return x;
  return NAN;
}

// Each round builds one set of numbers and sends it through Integer, Real and Decimal bags,
// comparing median, deviation and mode with the plain references above.
TEST_F(Statistics, RandomCollectionsAgreeWithTheReferences) {
  // The fixed seed gives the same collections on every run, so a failing round can be repeated.
  std::mt19937 random(15);
  for (int round = 0; round < 30; ++round) {
    // At least one value, because neither the references nor the statistics have an answer for
    // none.
    const int n = 1 + static_cast<int>(random() % 60);
    const int spread = 1 + static_cast<int>(random() % 20);  // small spreads make ties
    std::vector<double> xs;
    std::vector<int> ints;
    for (int i = 0; i < n; ++i) {
      // Shifts the range to lie around 0 so that negative values occur: a spread of 5 gives -2 to
      // 2, a spread of 4 gives -2 to 1. A spread of 1 gives only zeros.
      ints.push_back(static_cast<int>(random() % static_cast<unsigned>(spread)) - spread / 2);
      xs.push_back(ints.back());
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " values");
    const ValueCell bag = integers(KYT_BAG, ints);
    auto median = kyttest::call("VQL_MTD_INTEGER_IB_MEDIAN", {bag}, {.sweepAllocations = false});
    // A Real lies behind the payload's pointer, while an Integer, as in the next check, lies in
    // the payload itself.
    EXPECT_DOUBLE_EQ(*static_cast<const double *>(median.result.payload.p), medianOf(xs));
    auto deviation = kyttest::call("VQL_MTD_INTEGER_IB_STDDEVIATION", {bag}, {.sweepAllocations = false});
    // std::round takes halves away from zero, as the Integer deviation does when 0.5 becomes 1.
    EXPECT_EQ(deviation.result.payload.i, static_cast<int>(std::round(deviationOf(xs))));
    auto mode = kyttest::call("VQL_MTD_INTEGER_IB_MODE", {bag}, {.sweepAllocations = false});
    const double expected = modeOf(xs);
    // NaN compares unequal even to itself, so the case without a mode has to be asked for with
    // isnan before any comparison.
    if (std::isnan(expected)) EXPECT_EQ(mode.result.classNumber, KYT_NIL);
    else EXPECT_EQ(mode.result.payload.i, static_cast<int>(expected));

    std::vector<double> rs;
    // Quarters are exact in binary and need only two decimals, so equal Integers stay equal as
    // Reals and as Decimals and the three modes remain comparable.
    for (int i : ints) rs.push_back(i / 4.0);
    const ValueCell realBag = reals(KYT_BAG, rs);
    median = kyttest::call("VQL_MTD_REAL_IB_MEDIAN", {realBag}, {.sweepAllocations = false});
    EXPECT_DOUBLE_EQ(*static_cast<const double *>(median.result.payload.p), medianOf(rs));
    deviation = kyttest::call("VQL_MTD_REAL_IB_STDDEVIATION", {realBag}, {.sweepAllocations = false});
    // A tolerance is needed because the root is seldom exact and the order of the arithmetic steps
    // may change the last bits; median and mode are compared more tightly.
    EXPECT_NEAR(*static_cast<const double *>(deviation.result.payload.p), deviationOf(rs), 1e-12);
    mode = kyttest::call("VQL_MTD_REAL_IB_MODE", {realBag}, {.sweepAllocations = false});
    if (std::isnan(modeOf(rs))) EXPECT_EQ(mode.result.classNumber, KYT_NIL);
    else EXPECT_EQ(*static_cast<const double *>(mode.result.payload.p), modeOf(rs));

    // The same quarters as Decimal(6,2); the deviation in the target's Decimal(8,3).
    std::vector<ValueCell> decimals;
    // std::to_string writes six decimals, of which the last four are zeros for a quarter, so (6,2)
    // loses nothing: -0.25 arrives as -0.250000.
    for (double r : rs) decimals.push_back(values().decimal(std::to_string(r), 6, 2));
    const ValueCell decimalBag = values().collection(KYT_BAG, KYT_DECIMAL, decimals);
    // Reads a packed Decimal back into a double: two digits to a byte, except that the low half of
    // the last byte is the sign. 00150c with scale 2 yields 150, then 150 / 100 = 1.5.
    auto decimalOf = [](const ValueCell &c) {
      const auto *d = static_cast<const DecimalValue *>(c.payload.p);
      double x = 0;
      for (int i = 0; i < d->type.length; ++i) {
        x = x * 10 + (d->digits[i] >> 4);
        // In the last byte the low half is skipped here, since it would otherwise be taken as one
        // more digit.
        if (i + 1 < d->type.length) x = x * 10 + (d->digits[i] & 0xF);
      }
      if ((d->digits[d->type.length - 1] & 0xF) == KYT_DECIMAL_MINUS) x = -x;
      return x / std::pow(10.0, d->type.scale);
    };
    median = kyttest::call("VQL_MTD_DECIMAL_IB_MEDIAN", {decimalBag}, {.sweepAllocations = false});
    EXPECT_DOUBLE_EQ(*static_cast<const double *>(median.result.payload.p), medianOf(rs));
    mode = kyttest::call("VQL_MTD_DECIMAL_IB_MODE", {decimalBag}, {.sweepAllocations = false});
    if (std::isnan(modeOf(rs))) EXPECT_EQ(mode.result.classNumber, KYT_NIL);
    else EXPECT_EQ(decimalOf(mode.result), modeOf(rs));
    // Needed before the call below, as the deviation of Decimals takes its type from the target.
    // Eight digits and the sign are nine half-bytes, which fill 5 bytes.
    standin::setTarget(KYT_SYSTEM_FAMILY, KYT_DECIMAL, DecimalTypeInfo{'A', 5, 8, 3});
    deviation = kyttest::call("VQL_MTD_DECIMAL_IB_STDDEVIATION", {decimalBag}, {.sweepAllocations = false});
    // The reference is rounded to the target's three decimals first. The tolerance is far below
    // one thousandth, so a wrong last digit still fails.
    EXPECT_NEAR(decimalOf(deviation.result), std::round(deviationOf(rs) * 1000) / 1000, 1e-9);
  }
}

// ---- every status on the way ------------------------------------------------------------------

struct Fault {
  // Becomes part of the test's name through the function at the end of the instantiation, so it
  // must be unique and made of letters and digits.
  const char *name;
  const char *method;
  // The function to fail, which of its calls fails, counted from 1, and the status that call
  // answers.
  kythost::InjectedFault fault;
  Outcome expected;
};

// Statistics brings the collection helpers, WithParamInterface the fault that GetParam returns.
class StatisticFaults : public Statistics, public ::testing::WithParamInterface<Fault> {};

// Runs the method once with a single fault armed, then checks the outcome and that no collection
// and no open scan remain, whichever step was interrupted.
TEST_P(StatisticFaults, AreReportedOnceAndLeaveNothingBehind) {
  const Fault &c = GetParam();
  // Chosen so that every path is taken: 3 and 1 are equally frequent, which makes the mode go
  // through its tie-break. Undisturbed, the median is 2 and the mode 3.
  ValueCell bag = integers(KYT_BAG, {3, 3, 1, 1, 2});
  // Taken after the bag exists, so the later comparison finds only collections the method created
  // and did not give back.
  const int before = standin::collectionCount();
  auto r = kyttest::call(c.method, {bag}, {.faults = {c.fault}});
  EXPECT_EQ(outcomeOf(r), c.expected);
  EXPECT_EQ(standin::collectionCount(), before);
  EXPECT_FALSE(standin::scanIsOpen(bag));
}

// The opening parts of frequent reports; each row adds the function that must report, which shows
// at which step the fault was caught.
const std::string kBad = "E 1204990 collection object invalid [";
const std::string kNoScan = "E 1205011 no scan open [";
const std::string kStep = "E 1204927 precision above 18 or an arithmetic step failed [";

// The call numbers depend on the bag of five. A pass makes six fetches, the sixth finding the end:
// fetches 1 to 6 belong to the count, 7 to 12 to the second pass, and 13 begins the third. A bag
// of another size would shift them. Known statuses are translated, such as 1184078 to 1204990 and
// 1184087 to 1205011, while others, such as 1184094, pass unchanged. A close without a scan,
// 1184085, is accepted at the first close only. In the Conversion row the status stays
// KYTROV_OUT_OF_RANGE although the report carries 1204921.
INSTANTIATE_TEST_SUITE_P(
    Mapped, StatisticFaults,
    ::testing::Values(
        // The count's close in mode 1, its plain close, and the sort's close whose answer is unused.
        Fault{"FirstCloseNoScan", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStCloseScan", 1, 1184085}, {0, "Real 2", {}}},
        Fault{"FirstCloseBad", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStCloseScan", 1, 1184078},
              {1204990, "untouched", {kBad + "numericSetClose] @43"}}},
        Fault{"FirstCloseNoElements", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStCloseScan", 1, 1184065},
              {1204542, "untouched", {"E 1204542 no values to work on [vql_RovINfMode] @43"}}},
        Fault{"FirstCloseOther", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStCloseScan", 1, 1184094},
              {1184094, "untouched", {"E 1184094 the element class has no order or sum [numericSetClose] @43"}}},
        Fault{"CountCloseNoScan", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OtlStCloseScan", 2, 1184085},
              {1205011, "untouched", {kNoScan + "numericSetClose] @43"}}},
        Fault{"SortCloseIgnored", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStCloseScan", 3, 1184078}, {0, "Integer 3", {}}},
        Fault{"CopyCloseBad", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStCloseScan", 4, 1184078},
              {1204990, "untouched", {kBad + "numericSetClose] @43"}}},
        Fault{"TieBreakCloseBad", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStCloseScan", 5, 1184078},
              {1204990, "untouched", {kBad + "numericSetClose] @43"}}},
        Fault{"MeanCloseNoScan", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OtlStCloseScan", 4, 1184085},
              {1205011, "untouched", {kNoScan + "numericSetClose] @43"}}},
        // The sort, the opens, the fetches.
        Fault{"SortBad", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStSort", 1, 1184078},
              {1204990, "untouched", {kBad + "numericSetSort] @43"}}},
        Fault{"SortOther", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStSort", 1, 1184094},
              {1184094, "untouched", {"E 1184094 the element class has no order or sum [numericSetSort] @43"}}},
        Fault{"OpenTwice", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStOpenScan", 2, 1184086},
              {1205010, "untouched", {"E 1205010 a scan is open already [vql_RovINfSetOpen] @17"}}},
        Fault{"OpenBad", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OtlStOpenScan", 3, 1184078},
              {1204990, "untouched", {kBad + "vql_RovINfSetOpen] @17"}}},
        Fault{"CountFetchNoScan", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStGet", 2, 1184087},
              {1205011, "untouched", {kNoScan + "numericSetCountValues] @43"}}},
        Fault{"CountFetchWarned", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStGet", 3, 1183792},
              {1183792, "untouched", {"E 1183792 the element came with a warning [numericSetCountValues] @43"}}},
        Fault{"MedianFetchBad", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OtlStGet", 7, 1184078},
              {1204990, "untouched", {kBad + "vql_RovINfMedian] @43"}}},
        Fault{"MeanFetchBad", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OtlStGet", 8, 1184078},
              {1204990, "untouched", {kBad + "numericSetAverage] @43"}}},
        Fault{"DeviationFetch", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OtlStGet", 13, 1184087},
              {1205011, "untouched", {kNoScan + "vql_RovINfStdDev] @43"}}},
        Fault{"ModeFetch", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStGet", 9, 1184094},
              {1184094, "untouched", {"E 1184094 the element class has no order or sum [vql_RovINfMode] @43"}}},
        Fault{"TieBreakFetch", "VQL_MTD_INTEGER_IB_MODE", {"vql_OtlStGet", 13, 1184087},
              {1205011, "untouched", {kNoScan + "numericModeTieBreak] @43"}}},
        // The value library's steps and the runtime's conversion.
        Fault{"MedianStep", "VQL_MTD_INTEGER_IB_MEDIAN", {"vql_OperateExecAdd", 1, VALUELIB_OVERFLOW},
              {1204927, "untouched", {kStep + "vql_RovINfMedian] @43 {\"median\"}"}}},
        Fault{"MeanStep", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OperateExecAdd", 2, VALUELIB_OVERFLOW},
              {1204927, "untouched", {kStep + "numericSetAverage] @43 {\"stdDeviation\"}"}}},
        Fault{"MeanDivision", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OperateExecDiv", 1, VALUELIB_DIVIDE_BY_ZERO},
              {1204927, "untouched", {kStep + "numericSetAverage] @43 {\"stdDeviation\"}"}}},
        Fault{"DeviationStep", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OperateExecMul", 3, VALUELIB_OVERFLOW},
              {1204927, "untouched", {kStep + "vql_RovINfStdDev] @43 {\"stdDeviation\"}"}}},
        Fault{"Variance", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_OperateExecDiv", 2, VALUELIB_OVERFLOW},
              {1204927, "untouched", {kStep + "vql_RovINfStdDev] @43 {\"stdDeviation\"}"}}},
        Fault{"Conversion", "VQL_MTD_INTEGER_IB_STDDEVIATION", {"vql_RvbConvert3", 1, KYTROV_OUT_OF_RANGE},
              {KYTROV_OUT_OF_RANGE, "untouched", {"E 1204921 the value does not fit the target type [vql_RovINfStdDev] @43"}}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
