// Scans, sorting and the aggregates: walks through a collection's scan step by step, SORT in both
// orders, MAX and MIN, SUM and AVERAGE with their typed zeros, and the helpers of the printers.
#include "engine.h"

#include <cstring>

namespace {

using namespace enginetest;
using Entry = int (*)(MethodContext *, ValueCell **, ResultArea *, ValueCell *);

// The trailing 1 starts the scan at the top, and the 0 in openBottom starts it at the bottom.
// These wrappers share the Entry signature so that a Step can hold one as a plain function
// pointer; the area parameter goes unused.
int openTop(MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return KYT_OP(vql_RovINfSetOpen)(ctx, argv[0], result, 1);
}
int openBottom(MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return KYT_OP(vql_RovINfSetOpen)(ctx, argv[0], result, 0);
}
// Opens through the printers' helper, which takes a caller's name where the other two pass a
// result cell and a direction.
int openForPrinting(MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return KYT_OP(vql_RovINfOpenSet)(ctx, argv[0], "VQL_MTD_DATE_IS_PRINT");
}

// A step sets either open or call: walk looks at open first and uses call when open is null. An
// empty reports list means that the step must report nothing, because the list is compared as a
// whole.
struct Step {
  const char *label;
  std::function<int(MethodContext *, ValueCell *, ValueCell *)> call;  // null: the open entry below
  const char *result;
  std::vector<std::string> reports = {};
  Entry open = nullptr;
};

// The "untouched" merely fills the field, since walk leaves an open step before it compares
// results.
Step open(Entry how, std::vector<std::string> reports = {}) { return {"OPEN", nullptr, "untouched", reports, how}; }

// A cell with class number 0 stands for an argument left out and is passed as a null pointer. NIL
// has a class number of its own, so get(nil) in the List script still hands over a direction. The
// lambda is mutable because the entry takes the captured copies by non-const pointer.
auto get(ValueCell direction = {0, 0, 0, {}}, ValueCell value = {0, 0, 0, {}}) {
  return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) mutable {
    const bool isList = direction.classNumber != 0;
    // The last argument is true exactly when a direction is passed: get() uses the form without
    // directions, get(integer(1)) the form with them.
    return KYT_OP(vql_RovINfSetGet)(ctx, c, nullptr, out, isList ? &direction : nullptr,
                                    value.classNumber ? &value : nullptr, isList);
  };
}
// The step says how far ahead to look. Asking does not move the scan: the Bag script asks after
// "b" and the next GET still yields "c".
auto eoi(int step = 0) {
  return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) { return KYT_OP(vql_RovINfSetEoi)(ctx, c, out, step); };
}
auto closeScan() {
  return [](MethodContext *ctx, ValueCell *c, ValueCell *out) { return KYT_OP(vql_RovINfSetClose)(ctx, c, out); };
}

const char *kGet = "vql_RovINfSetGet";
const char *kEoi = "vql_RovINfSetEoi";
const char *kClose = "vql_RovINfSetClose";

// Runs scripts of steps against one collection, once per element class. The open scan and its
// position carry over from step to step, so moving or adding a step changes what the later ones
// must expect.
class Scans : public Engine {
 protected:
  void walk(ValueCell c, const std::vector<Step> &steps) {
    for (const Step &s : steps) {
      SCOPED_TRACE(s.label);
      if (s.open) {
        // The scan has to outlive this call for the steps that follow, so it goes through
        // leavingOpen and not through the plain scope used below.
        auto r = leavingOpen(s.open, c);
        EXPECT_EQ(reportsOf(r), s.reports);
        continue;
      }
      // Starting from the marker tells a step that writes no result apart from one that writes
      // NIL.
      ValueCell out = kythost::untouched();
      bool first = true;
      auto r = kyttest::scope([&](MethodContext *ctx) {
        ValueCell mine = kythost::untouched();
        int st = s.call(ctx, &c, &mine);
        // Keeps the cell of the body's first run, so that a further run by scope could not replace
        // it. The comma puts both assignments under the one if.
        if (first) out = mine, first = false;
        return st;
      });
      // The marker is tested first, so show gets a cell that the step has written. The expected
      // text goes through expect because one script serves several element classes.
      EXPECT_EQ(kythost::isUntouched(out) ? "untouched" : show(out), expect(s.result));
      EXPECT_EQ(reportsOf(r), s.reports);
    }
  }
  ValueCell integer(int v) { return values().integer(v); }
};

// From the top, "bca" yields b, c, a in stored order. A second open is reported with 1205010 and
// the next GET still gives the first element. Running past the end is no error: GET answers NIL
// and EOI stays TRUE. After CLOSE, all three entries report 1205011 and write nothing.
TEST_P(Scans, BagScanFromOpenToClose) {
  walk(of(kBag, "bca"), {
      open(openTop),
      open(openTop, {described("vql_RovINfSetOpen", 1205010)}),
      {"GET the first", get(), "b"},
      {"EOI with elements left", eoi(), "FALSE"},
      {"GET the second", get(), "c"},
      {"GET the last", get(), "a"},
      {"EOI at the end", eoi(), "TRUE"},
      {"GET past the end", get(), "NIL"},
      {"EOI past the end", eoi(), "TRUE"},
      {"CLOSE", closeScan(), "untouched"},
      {"CLOSE again", closeScan(), "untouched", {described(kClose, 1205011)}},
      {"GET without a scan", get(), "untouched", {described(kGet, 1205011)}},
      {"EOI without a scan", eoi(), "untouched", {described(kEoi, 1205011)}},
  });
}

// Directions 1 to 4 are next, previous, first and last as seen by the scan; 5 takes a position and
// 6 an offset from the current element. From the bottom of "abcd", 1 gives d. Position 2 gives b,
// so positions count from the top whatever the scan's direction. Offset 0 stays on b, and previous
// then goes back towards the start of the scan, to c. A direction outside 1 to 6, a missing value
// or a superfluous one is reported and leaves the result alone.
TEST_P(Scans, ListScanWithDirections) {
  ValueCell nil = vql_NilOid;
  walk(of(kList, "abcd"), {
      open(openBottom),
      {"next from the bottom", get(integer(1)), "d"},
      {"the element at position 2", get(integer(5), integer(2)), "b"},
      {"the current one", get(integer(6), integer(0)), "b"},
      {"previous, against the scan", get(integer(2)), "c"},
      {"first in the scan's direction", get(integer(3)), "d"},
      {"last in the scan's direction", get(integer(4)), "a"},
      {"EOI three steps ahead", eoi(3), "TRUE"},
      {"position past the end", get(integer(5), integer(9)), "NIL"},
      {"direction 7", get(integer(7)), "untouched", {described(kGet, 1204575)}},
      {"direction 0", get(integer(0)), "untouched", {described(kGet, 1204575)}},
      {"a value where none is taken", get(integer(2), integer(1)), "untouched", {described(kGet, 1204994, "value")}},
      {"no value where one is needed", get(integer(5), nil), "untouched", {described(kGet, 1204993, "value")}},
      {"no direction", get(nil), "untouched", {described(kGet, 1204993, "direction")}},
      {"CLOSE", closeScan(), "untouched"},
  });
  // No GET comes before these questions, so the look-ahead counts from the start: three steps stay
  // within the four elements, five run past them.
  walk(of(kList, "abcd"), {
      open(openTop),
      {"EOI three steps ahead from the top", eoi(3), "FALSE"},
      {"EOI five steps ahead", eoi(5), "TRUE"},
      {"CLOSE", closeScan(), "untouched"},
  });
}

// NIL, EMPTY and a real Set with no elements can all be opened, read and closed without a report.
// They differ in EOI alone: NIL is passed through as NIL, while the other two answer TRUE.
TEST_P(Scans, NilEmptyAndCollectionsWithoutElements) {
  for (ValueCell c : {vql_NilOid, ValueCell{0, KYT_EMPTY, 0, {}}, of(kSet, "")}) {
    const bool nil = c.classNumber == KYT_NIL;
    walk(c, {
        open(openTop),
        {"GET", get(), "NIL"},
        {"EOI", eoi(), nil ? "NIL" : "TRUE"},
        {"CLOSE", closeScan(), "untouched"},
    });
  }
}

// The printers' open succeeds where a second openTop would report 1205010. It also rewinds: the
// scan had already delivered "a", and the GET after reopening gives "a" again, not "b".
TEST_P(Scans, PrintersReopenAScanLeftOpen) {
  ValueCell c = of(kBag, "ab");
  leavingOpen(openTop, c);
  walk(c, {{"GET", get(), "a"}});
  auto r = leavingOpen(openForPrinting, c);
  EXPECT_EQ(r.status, 0);
  walk(c, {{"GET after reopening", get(), "a"}, {"CLOSE", closeScan(), "untouched"}});
}

// ---- sorting, maximum and minimum ------------------------------------------------------------------

class Ordered : public Engine {
 protected:
  // The collection is held as a finished cell, so the table has to be built inside a running test,
  // where of() and values() can be used.
  struct Case {
    const char *label;
    ValueCell collection;
    std::function<int(MethodContext *, ValueCell *, ValueCell *)> call;
    const char *result;
    std::vector<std::string> reports = {};
  };
  // Unlike the steps of a walk, the cases are independent: each has its own collection and starts
  // from an untouched result.
  void run(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.label);
      ValueCell cell = c.collection, out = kythost::untouched();
      // Taken before the call so that the comparison at the end can show that the entry left its
      // receiver alone, whether it succeeded or reported an error.
      const std::string before = kythost::digest(cell);
      bool first = true;
      auto r = kyttest::scope([&](MethodContext *ctx) {
        ValueCell mine = kythost::untouched();
        int st = c.call(ctx, &cell, &mine);
        if (first) out = mine, first = false;
        return st;
      });
      EXPECT_EQ(kythost::isUntouched(out) ? "untouched" : show(out), expect(c.result));
      EXPECT_EQ(reportsOf(r), c.reports);
      EXPECT_EQ(kythost::digest(cell), before) << "the receiver changed";
    }
  }
  // An elementClass of 0 means the class the suite is running with; another value lets a case
  // claim a class that the elements do not have. The order is a cell passed by pointer, which is
  // why the lambda is mutable and why NIL can be tried as an order.
  auto sort(ValueCell order, int elementClass = 0) {
    const int cls = elementClass ? elementClass : element().cls;
    return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) mutable {
      return KYT_OP(vql_RovINfSetSort)(ctx, c, &order, cls, out);
    };
  }
  static auto maxMin(int isMax) {
    return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) {
      return KYT_OP(vql_RovINfSetMaxMin)(ctx, c, nullptr, isMax, out);
    };
  }
};

// Order 1 sorts ascending and 2 descending; other numbers report 1205009 and NIL reports 1204993.
// Sorting keeps the kind of collection and its duplicates: "cAdBa" comes back with a twice.
TEST_P(Ordered, SortMaxAndMin) {
  const char *S = "vql_RovINfSetSort", *M = "vql_RovINfSetMaxMin";
  ValueCell empty{0, KYT_EMPTY, 0, {}};
  // Having no elements is treated differently by the two entries. SORT answers EMPTY, even for a
  // real Bag, while MAX and MIN have nothing to return and report 1204989. NIL passes through both
  // as NIL.
  run({
      {"ascending", of(kBag, "cAdBa"), sort(values().integer(1)), "Bag{a, a, b, c, d}"},
      {"descending", of(kList, "cAdBa"), sort(values().integer(2)), "List{d, c, b, a, a}"},
      {"a Set keeps its kind", of(kSet, "dbc"), sort(values().integer(1)), "Set{b, c, d}"},
      {"order 0", of(kBag, "ab"), sort(values().integer(0)), "untouched", {described(S, 1205009)}},
      {"order 3", of(kBag, "ab"), sort(values().integer(3)), "untouched", {described(S, 1205009)}},
      {"no order", of(kBag, "ab"), sort(vql_NilOid), "untouched", {described(S, 1204993, "order")}},
      {"a class without a sort key", of(kBag, "ab"), sort(values().integer(1), KYT_COMPOSITE), "untouched",
       {described(S, 1204663, "sort")}},
      {"SORT of EMPTY", empty, sort(values().integer(1)), "EMPTY"},
      {"SORT without elements", of(kBag, ""), sort(values().integer(1)), "EMPTY"},
      {"SORT of NIL", vql_NilOid, sort(values().integer(1)), "NIL"},
      {"MAX", of(kBag, "bDa"), maxMin(1), "d"},
      {"MIN", of(kBag, "bDAc"), maxMin(0), "a"},
      {"MAX of EMPTY", empty, maxMin(1), "untouched", {described(M, 1204989)}},
      {"MIN without elements", of(kList, ""), maxMin(0), "untouched", {described(M, 1204989)}},
      {"MAX of NIL", vql_NilOid, maxMin(1), "NIL"},
  });
}

// The helpers behind the printers take the caller's name as an argument, and their errors must
// carry that name and not the helper's own.
TEST_P(Ordered, HelpersReportUnderTheCallersName) {
  const char *N = "VQL_MTD_DATE_IS_PRINT";
  auto sortSet = [](int order) {
    return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) {
      // The helper gets the address of the lambda's own pointer. Changing just that pointer would
      // not reach run, so the sorted collection has to be written into the cell itself. The order
      // is a plain int here, which leaves no NIL case to test.
      return KYT_OP(vql_RovINfSortSet)(ctx, c, order, KYT_INTEGER, 4, "VQL_MTD_DATE_IS_PRINT", &out);
    };
  };
  auto extreme = [](bool isMax) {
    return [=](MethodContext *ctx, ValueCell *c, ValueCell *out) {
      return isMax ? KYT_OP(vql_RovINfMaxSet)(ctx, c, nullptr, "VQL_MTD_DATE_IS_PRINT", &out)
                   : KYT_OP(vql_RovINfMinSet)(ctx, c, nullptr, "VQL_MTD_DATE_IS_PRINT", &out);
    };
  };
  run({
      {"sort descending", of(kBag, "acb"), sortSet(2), "Bag{c, b, a}"},
      {"sort order 3", of(kBag, "acb"), sortSet(3), "untouched", {described(N, 1205009)}},
      {"sort without elements", of(kBag, ""), sortSet(1), "EMPTY"},
      {"max", of(kBag, "acb"), extreme(true), "c"},
      {"min", of(kBag, "acb"), extreme(false), "a"},
      {"min without elements", of(kBag, ""), extreme(false), "untouched", {described(N, 1204989)}},
  });
}

// The class name becomes part of the test name, so the names have to be unique and made of
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Classes, Scans, ::testing::ValuesIn(elementClasses()),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Classes, Ordered, ::testing::ValuesIn(elementClasses()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- SUM and AVERAGE -------------------------------------------------------------------------------

class Sums : public kyttest::StandIn {
 protected:
  // The base fixture is set up first, then the target is made a Decimal. Its last number, the
  // scale 3, is what the Decimal sums without elements must take over: they expect 0 (18,3).
  void SetUp() override {
    StandIn::SetUp();
    standin::setTarget(KYT_SYSTEM_FAMILY, KYT_DECIMAL, DecimalTypeInfo{'A', 4, 7, 3});
  }
  // The collection is a function, called by run with the fixture's values when the case's turn
  // comes. Average cases leave elementClass at 0 because that entry takes no class.
  struct Case {
    const char *label;
    std::function<ValueCell(kythost::Values &)> collection;
    int elementClass;
    bool average;
    const char *result;
    std::vector<std::string> reports = {};
  };
  void run(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.label);
      ValueCell cell = c.collection(values()), out = kythost::untouched();
      bool first = true;
      auto r = kyttest::scope([&](MethodContext *ctx) {
        ValueCell mine = kythost::untouched();
        int st = c.average ? KYT_OP(vql_RovINfSetAverage)(ctx, &cell, nullptr, &mine)
                           : KYT_OP(vql_RovINfSetSum)(ctx, &cell, nullptr, c.elementClass, &mine);
        if (first) out = mine, first = false;
        return st;
      });
      std::string text = kythost::isUntouched(out) ? "untouched" : show(values(), out);
      // The payload may be read as a DecimalValue for this class alone. Precision and scale are
      // added to the text because show leaves them out, and the cases have to check them.
      if (out.classNumber == KYT_DECIMAL) {
        auto *d = static_cast<const DecimalValue *>(out.payload.p);
        text += " (" + std::to_string(d->type.precision) + "," + std::to_string(d->type.scale) + ")";
      }
      EXPECT_EQ(text, c.result);
      EXPECT_EQ(reportsOf(r), c.reports);
    }
  }
};

// Variadic because the braced element lists contain commas, which the preprocessor would otherwise
// take as separators between macro arguments.
#define COLLECTION(...) [](kythost::Values &v) { return __VA_ARGS__; }

TEST_F(Sums, SumAndAverageByClass) {
  const char *S = "vql_RovINfSetSum", *A = "vql_RovINfSetAverage";
  // EMPTY has no element class, so the class argument decides the type of the zero. String has no
  // zero, and EMPTY then reports 1204663. An average has no such fallback: without elements it
  // reports 1204989.
  run({
      {"Short sum is an Integer", COLLECTION(v.collection(kBag, KYT_SHORT, {v.shortValue(30000), v.shortValue(30000)})),
       KYT_SHORT, false, "60000"},
      {"Integer sum", COLLECTION(v.collection(kSet, KYT_INTEGER, {v.integer(-4), v.integer(9)})), KYT_INTEGER, false, "5"},
      {"Integer overflow", COLLECTION(v.collection(kBag, KYT_INTEGER, {v.integer(INT32_MAX), v.integer(1)})),
       KYT_INTEGER, false, "untouched", {described(S, 1204998)}},
      {"Float sum", COLLECTION(v.collection(kBag, KYT_FLOAT, {v.floatValue(1.5f), v.floatValue(2.25f)})), KYT_FLOAT,
       false, "3.75"},
      {"Real sum", COLLECTION(v.collection(kList, KYT_REAL, {v.real(0.5), v.real(0.25)})), KYT_REAL, false, "0.75"},
      {"Real overflow", COLLECTION(v.collection(kList, KYT_REAL, {v.real(1e308), v.real(1e308)})), KYT_REAL, false,
       "untouched", {described(S, 1204998)}},
      {"Decimal sum at the largest scale",
       COLLECTION(v.collection(kBag, KYT_DECIMAL, {v.decimal("1.5", 4, 1), v.decimal("2.25", 6, 2), v.decimal("-1", 3, 0)})),
       KYT_DECIMAL, false, "2.75 (18,2)"},
      {"Decimal overflow",
       COLLECTION(v.collection(kBag, KYT_DECIMAL, {v.decimal("999999999999999999", 18, 0), v.decimal("1", 18, 0)})),
       KYT_DECIMAL, false, "untouched", {described(S, 1204998)}},
      {"String sum passes the object table's status on", COLLECTION(v.collection(kBag, KYT_STRING, {v.string("x")})),
       KYT_STRING, false, "untouched", {described(S, 1184094)}},
      {"EMPTY Short sum", COLLECTION(v.empty()), KYT_SHORT, false, "0"},
      {"EMPTY Float sum", COLLECTION(v.empty()), KYT_FLOAT, false, "0"},
      {"EMPTY Real sum", COLLECTION(v.empty()), KYT_REAL, false, "0"},
      {"EMPTY Decimal sum has the target's scale", COLLECTION(v.empty()), KYT_DECIMAL, false, "0 (18,3)"},
      {"EMPTY String sum", COLLECTION(v.empty()), KYT_STRING, false, "untouched", {described(S, 1204663, "sum")}},
      {"sum without elements is the typed zero", COLLECTION(v.collection(kBag, KYT_INTEGER, {})), KYT_INTEGER, false, "0"},
      {"Decimal sum without elements", COLLECTION(v.collection(kBag, KYT_DECIMAL, {})), KYT_DECIMAL, false, "0 (18,3)"},
      {"NIL sum", COLLECTION(v.nil()), KYT_INTEGER, false, "NIL"},
      {"Integer average is a Real", COLLECTION(v.collection(kBag, KYT_INTEGER, {v.integer(1), v.integer(2)})), 0, true,
       "1.5"},
      {"Decimal average", COLLECTION(v.collection(kBag, KYT_DECIMAL, {v.decimal("1.00", 4, 2), v.decimal("2.5", 4, 1)})),
       0, true, "1.75 (18,2)"},
      {"Date average", COLLECTION(v.collection(kBag, KYT_DATE, {v.date(2000, 1, 1)})), 0, true, "untouched",
       {described(A, 1205012)}},
      {"EMPTY average", COLLECTION(v.empty()), 0, true, "untouched", {described(A, 1204989)}},
      {"average without elements", COLLECTION(v.collection(kSet, KYT_REAL, {})), 0, true, "untouched",
       {described(A, 1204989)}},
      {"NIL average", COLLECTION(v.nil()), 0, true, "NIL"},
  });
}

// The 0x55 fill makes a stray write into the caller's buffer visible.
TEST_F(Sums, ZeroOfEmptyInACallersArea) {
  char buffer[16];
  std::memset(buffer, 0x55, sizeof buffer);
  ValueCell empty = values().empty(), out{};
  // The small capacity has to come first: the run with 8 puts its zero into the buffer, after
  // which the 0x55 check for 4 would fail.
  for (int capacity : {4, 8}) {
    SCOPED_TRACE(capacity);
    ResultArea area{7, 7, capacity, buffer};
    auto r = kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_RovINfSetSum)(ctx, &empty, &area, KYT_REAL, &out); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(*static_cast<const double *>(out.payload.p), 0.0);
    EXPECT_EQ(out.payload.p == buffer, capacity == 8) << "the buffer only when the 8 bytes fit";
    if (capacity == 4) {
      EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0x55) << "nothing written into a small area";
    }
  }
  // The run with capacity 8 has overwritten the pattern, so it is laid down again for the Decimal.
  std::memset(buffer, 0x55, sizeof buffer);
  // The two 7s are markers: the checks below expect 1 and 0 in their place, which shows that the
  // entry filled in the descriptor itself.
  ResultArea area{7, 7, 4, buffer};
  auto r = kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_RovINfSetSum)(ctx, &empty, &area, KYT_DECIMAL, &out); });
  EXPECT_EQ(r.status, 0);
  auto *d = static_cast<const DecimalValue *>(out.payload.p);
  EXPECT_EQ(show(values(), out), "0");
  EXPECT_EQ(area.state, 1);
  EXPECT_EQ(area.reserved, 0);
  // A Decimal zero has 18 digits; with the sign that makes 19 half-bytes, rounded up to 10 bytes.
  EXPECT_EQ(area.capacity, 10);
  EXPECT_EQ(area.buffer, reinterpret_cast<char *>(d->digits)) << "a new digit block, the descriptor filled";
  EXPECT_NE(area.buffer, buffer);
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0x55);
}

}  // namespace
