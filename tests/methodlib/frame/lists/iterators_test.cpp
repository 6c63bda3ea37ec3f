// The iterator entry points of every class and the routines behind them.
#include <cstdio>

#include "lists_support.h"

namespace liststest {
namespace {

// Gives the four-digit upper-case hexadecimal form by which entry points are looked up: 0x013B +
// IB_CREATE is 0x0141 and becomes "0141". Every identifier used here fits four digits, so the
// eight bytes hold the text and its terminator.
std::string id(int identifier) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", identifier);
  return buf;
}

// The identifiers of one block, by method.
enum Offset { ADVANCE, COPY, DELETE, GET, MOVETOFIRST, MOVETOLAST, IB_CREATE, IB_DELETE, IS_CREATE,
              // Each value is the distance from the first identifier of a block, so the order is
              // fixed: IB_CREATE is 6 and IA_REFER is 14, which for Integer gives 0141 and 0149.
              // kBlock keeps its rows in this same order.
              IS_DELETE, IA_CREATE, IA_DELETE, IL_CREATE, IL_DELETE, IA_REFER };
constexpr int kInteger = 0x013B;

// Fixture whose calls go through the Integer block, so that a test names a method by its offset
// alone.
class Iterators : public Lists {
 protected:
  // An iterator over an Integer Bag, made by the Integer CREATEITERATOR.
  ValueCell iterator(std::vector<int> elements, bool fromTop = true) {
    // The bag has no current element. The iterator keeps a position of its own, which starts on
    // the first element, or on the last when fromTop is false.
    ValueCell bag = list(std::move(elements), -1, KYT_BAG);
    auto r = kyttest::call(id(kInteger + IB_CREATE), {bag, values().boolean(fromTop)});
    EXPECT_EQ(r.status, 0);
    return r.result;
  }
  // The receiver must be the first of args; the method's own arguments follow it.
  kythost::CallResult on(int offset, std::vector<ValueCell> args) {
    return kyttest::call(id(kInteger + offset), std::move(args));
  }
};

// One iterator passes through all rows, so each row depends on the position left by those above it
// and the rows cannot be reordered. Advancing by 5 from element 1 answers FALSE and leaves nothing
// to read, yet the status stays 0 and MOVETOLAST brings the iterator back onto 3. After DELETE the
// same cell is refused by each method tried on it.
TEST_F(Iterators, WalkACollection) {
  ValueCell it = iterator({1, 2, 3});
  const struct {
    Offset method;
    int step;  // ADVANCE only
    int status;
    std::string result;
    std::vector<std::string> reports;
  } steps[] = {
      {GET, 0, 0, "1", {}},
      {ADVANCE, 1, 0, "TRUE", {}},
      {GET, 0, 0, "2", {}},
      {ADVANCE, -1, 0, "TRUE", {}},
      {GET, 0, 0, "1", {}},
      {ADVANCE, 5, 0, "FALSE", {}},
      {GET, 0, 0, "NIL", {}},
      {MOVETOLAST, 0, 0, "<untouched>", {}},
      {GET, 0, 0, "3", {}},
      {MOVETOFIRST, 0, 0, "<untouched>", {}},
      {GET, 0, 0, "1", {}},
      {ADVANCE, 0, 1183745, "<untouched>", {"E 1204739 an iterator cannot advance by 0 [vql_RovINfAdvance]"}},
      {COPY, 0, 1204433, "<untouched>", {"E 1204433 method not supported []"}},
      {DELETE, 0, 0, "<untouched>", {}},
      {GET, 0, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfGet]"}},
      {ADVANCE, 1, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfAdvance]"}},
      {MOVETOFIRST, 0, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfMoveFirst]"}},
      {MOVETOLAST, 0, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfMoveLast]"}},
      {DELETE, 0, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfDelete]"}},
  };
  // The row number goes into the trace because several rows share a method and would look alike in
  // a failure.
  int n = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    auto r = s.method == ADVANCE ? on(s.method, {it, integer(s.step)}) : on(s.method, {it});
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(show(r.result), s.result);
    EXPECT_EQ(reportsOf(r), s.reports);
  }
  // DELETE has to release the iterator itself, not just make its cell invalid.
  EXPECT_EQ(standin::counts().held.count(standin::Resource::Iterator), 0u);
}

// A positive step follows the direction chosen at creation: from 3, an advance by 2 passes over 2
// and ends on 1.
TEST_F(Iterators, FromTheOtherEndAdvancesTowardTheHead) {
  ValueCell it = iterator({1, 2, 3}, false);
  EXPECT_EQ(show(on(GET, {it}).result), "3");
  EXPECT_EQ(show(on(ADVANCE, {it, integer(2)}).result), "TRUE");
  EXPECT_EQ(show(on(GET, {it}).result), "1");
}

TEST_F(Iterators, ElementsWithBodiesComeFromTheResultPool) {
  ValueCell bag = values().collection(KYT_BAG, KYT_STRING, {values().string("ab")});
  // 0x03CA is the first identifier of the String block, so creation is 03D0 and the read below is
  // 03CD.
  ValueCell it = kyttest::call(id(0x03CA + IB_CREATE), {bag, values().boolean(true)}).result;
  auto r = kyttest::call(id(0x03CA + GET), {it});
  EXPECT_EQ(show(r.result), "\"ab\"");
}

// All eight methods get the same two arguments, including those that WalkACollection calls with
// the iterator alone. The result has to be set to NIL; leaving it untouched would fail the test.
TEST_F(Iterators, NilReceiversGiveNil) {
  for (Offset m : {ADVANCE, DELETE, GET, MOVETOFIRST, MOVETOLAST, IB_CREATE, IS_DELETE, IA_REFER}) {
    SCOPED_TRACE(m);
    auto r = on(m, {values().nil(), integer(1)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(r.result), "NIL");
    EXPECT_TRUE(r.reports.empty());
  }
}

// No iterator is made on EMPTY, and no element read from it: REFERELEMENT answers NIL rather
// than leaving the result as it was, since a caller reads the result as the element.
TEST_F(Iterators, EmptyCollections) {
  const struct {
    Offset method;
    std::string result;
  } cases[] = {{IB_CREATE, "<untouched>"}, {IL_DELETE, "<untouched>"}, {IA_REFER, "NIL"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    // Calls are recorded across the whole test, so they are cleared for each case; otherwise the
    // check below would also see those of earlier cases.
    standin::clearCalls();
    auto r = on(c.method, {values().empty(), integer(1)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_TRUE(r.reports.empty());
    // rfind with position 0 matches only at the start of the name, so this demands that no
    // object-table function was called at all.
    for (const std::string &called : standin::calls()) EXPECT_NE(called.rfind("vql_OtlSt", 0), 0u) << called;
  }
}

// The report has to name the missing parameter as well as the routine, and it must be the only
// report of the call.
TEST_F(Iterators, RequiredArgumentsAreRefused) {
  ValueCell bag = list({1}, -1, KYT_BAG), array = list({1}, -1, KYT_ARRAY), it = iterator({1});
  const struct {
    Offset method;
    ValueCell receiver;
    std::string report;
  } cases[] = {
      {IB_CREATE, bag, "E 1204993 required argument is NIL [vql_RovINfCreateIterator] {\"fromTop\"}"},
      {ADVANCE, it, "E 1204993 required argument is NIL [vql_RovINfAdvance] {\"step\"}"},
      {IA_REFER, array, "E 1204993 required argument is NIL [vql_RovINfRefVal] {\"position\"}"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    auto r = on(c.method, {c.receiver, values().nil()});
    EXPECT_EQ(r.status, 1204993);
    EXPECT_EQ(reportsOf(r), std::vector<std::string>{c.report});
  }
}

// Positions run from 1 to the count: in [4, 5, 6], position 1 reads 4 and position 3 reads 6,
// while 0 and 4 are refused. The rows with a fault use a valid position and make the read itself
// fail: two answers become 1204698, the other two are returned unchanged.
TEST_F(Iterators, ReferElementReadsByPositionFromOne) {
  ValueCell array = list({4, 5, 6}, -1, KYT_ARRAY);
  const struct {
    int position;
    int fault;
    int status;
    std::string result;
    std::vector<std::string> reports;
  } cases[] = {
      {1, 0, 0, "4", {}},
      {3, 0, 0, "6", {}},
      {4, 0, KYT_ST_BAD_POSITION, "<untouched>", {"E 1204617 no element at that position of the Array [vql_RovINfRefVal]"}},
      {0, 0, KYT_ST_BAD_POSITION, "<untouched>", {"E 1204617 no element at that position of the Array [vql_RovINfRefVal]"}},
      {1, KYT_ST_NO_SCAN_OPEN, 1204698, "<untouched>", {"E 1204698 the list has no current element [vql_RovINfRefVal]"}},
      {1, KYT_ST_NO_CURRENT, 1204698, "<untouched>", {"E 1204698 the list has no current element [vql_RovINfRefVal]"}},
      {1, KYT_ST_BAD_ITERATOR, KYT_ST_BAD_ITERATOR, "<untouched>", {"E 1204735 not a valid iterator [vql_RovINfRefVal]"}},
      {1, KYT_ST_BAD_COLLECTION, KYT_ST_BAD_COLLECTION, "<untouched>", {"E 1184078 no collection behind the cell [vql_RovINfRefVal]"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.fault));
    // A fault of 0 means an ordinary call; any other value becomes the answer of the first
    // vql_OtlStRefVal within the call.
    auto r = c.fault ? callFailing(id(kInteger + IA_REFER), "vql_OtlStRefVal", c.fault, {array, integer(c.position)})
                     : on(IA_REFER, {array, integer(c.position)});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_EQ(reportsOf(r), c.reports);
  }
}

// Two iterators stand on bag and one on other. Deleting through bag must remove both of its own,
// whatever their direction, and leave the third readable.
TEST_F(Iterators, DeleteIteratorDeletesEveryIteratorOfTheCollection) {
  ValueCell bag = list({1, 2}, -1, KYT_BAG), other = list({3}, -1, KYT_BAG);
  ValueCell first = on(IB_CREATE, {bag, values().boolean(true)}).result;
  // This cell is dropped, so the iterator is checked only by the count below: three made, two
  // deleted, one left. Another iterator made in this test would change that number.
  on(IB_CREATE, {bag, values().boolean(false)});
  ValueCell kept = on(IB_CREATE, {other, values().boolean(true)}).result;
  auto r = on(IB_DELETE, {bag});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(kythost::isUntouched(r.result));
  EXPECT_EQ(standin::iteratorCount(), 1);
  EXPECT_EQ(on(GET, {first}).status, KYT_ST_BAD_ITERATOR);
  EXPECT_EQ(show(on(GET, {kept}).result), "3");
}

// Object-table failures that the routines do not map are reported and returned as they came.
TEST_F(Iterators, UnmappedAnswersPassOnReported) {
  // Receivers are made before any failure is armed, so that only the call under test meets it.
  ValueCell bag = list({1}, -1, KYT_BAG), it = iterator({1});
  const struct {
    Offset method;
    const char *function;
    ValueCell receiver;
    std::string report;
  } cases[] = {
      {IB_CREATE, "vql_OtlStCreateIterator", bag, "E 1184078 no collection behind the cell [vql_RovINfCreateIterator]"},
      {IB_DELETE, "vql_OtlStDeleteAllIterator", bag, "E 1184078 no collection behind the cell [vql_RovINfDeleteIterator]"},
      {GET, "vql_OtlStGetElementByIterator", it, "E 1184078 no collection behind the cell [vql_RovINfGet]"},
      {ADVANCE, "vql_OtlStAdvanceIteratorPos", it, "E 1184078 no collection behind the cell [vql_RovINfAdvance]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.function);
    // The boolean serves as fromTop for IB_CREATE and stands in the step's place for ADVANCE; the
    // same argument list is used for all four methods.
    auto r = callFailing(id(kInteger + c.method), c.function, KYT_ST_BAD_COLLECTION, {c.receiver, values().boolean(true)});
    EXPECT_EQ(r.status, KYT_ST_BAD_COLLECTION);
    EXPECT_EQ(reportsOf(r), std::vector<std::string>{c.report});
  }
}

// ---- every block -----------------------------------------------------------------------------------

constexpr int kIterator = -1;

// One row describes a method of a block and what a call of it must reach, without the class or the
// identifier.
struct BlockMethod {
  const char *kind;
  const char *method;
  const char *calls;  // the object-table function the routine calls; null for COPY
  int receiver;       // kIterator, else the kind of the collection
};

// A row's index is its offset in the block. everyIteratorEntry also relies on the grouping: rows 0
// to 5 take an iterator, rows 6 to 13 create or delete iterators of a collection, and row 14 reads
// an element.
constexpr BlockMethod kBlock[] = {
    {"II", "ADVANCE", "vql_OtlStAdvanceIteratorPos", kIterator},
    {"II", "COPY", nullptr, kIterator},
    {"II", "DELETE", "vql_OtlStDeleteIterator", kIterator},
    {"II", "GET", "vql_OtlStGetElementByIterator", kIterator},
    {"II", "MOVETOFIRST", "vql_OtlStSetIteratorPos", kIterator},
    {"II", "MOVETOLAST", "vql_OtlStSetIteratorPos", kIterator},
    {"IB", "CREATEITERATOR", "vql_OtlStCreateIterator", KYT_BAG},
    {"IB", "DELETEITERATOR", "vql_OtlStDeleteAllIterator", KYT_BAG},
    {"IS", "CREATEITERATOR", "vql_OtlStCreateIterator", KYT_SET},
    {"IS", "DELETEITERATOR", "vql_OtlStDeleteAllIterator", KYT_SET},
    {"IA", "CREATEITERATOR", "vql_OtlStCreateIterator", KYT_ARRAY},
    {"IA", "DELETEITERATOR", "vql_OtlStDeleteAllIterator", KYT_ARRAY},
    {"IL", "CREATEITERATOR", "vql_OtlStCreateIterator", KYT_LIST},
    {"IL", "DELETEITERATOR", "vql_OtlStDeleteAllIterator", KYT_LIST},
    {"IA", "VQL_REFERELEMENT", "vql_OtlStRefVal", KYT_ARRAY},
};

// A kBlock row joined to its class and identifier. kind is stored apart from method.kind because
// the VQL_COMPOSITE2 entries change it, for example from IB to CB.
struct Entry {
  int id;
  std::string classWord;
  std::string kind;
  BlockMethod method;
};
// GoogleTest finds this by argument-dependent lookup and prints the identifier for a failed
// parameter instead of its raw bytes.
void PrintTo(const Entry &e, std::ostream *os) { *os << id(e.id); }

// Thirteen classes with 15 methods each and 30 methods of VQL_COMPOSITE2 give 225 entries.
std::vector<Entry> everyIteratorEntry() {
  const struct {
    const char *word;
    int base;
  } blocks[] = {{"SHORT", 0x0096},   {"INTEGER", 0x013B},      {"FLOAT", 0x01E6},  {"REAL", 0x0293},
                {"DECIMAL", 0x0334}, {"STRING", 0x03CA},       {"BYTESEQUENCE", 0x0445},
                {"BOOLEAN", 0x04BE}, {"DATE", 0x054C},         {"TIME", 0x05DA},   {"TIMESTAMP", 0x066B},
                {"TUPLE", 0x06EF},   {"LOCALE", 0x0888}};
  std::vector<Entry> out;
  for (const auto &b : blocks)
    for (int i = 0; i < 15; ++i) out.push_back({b.base + i, b.word, kBlock[i].kind, kBlock[i]});
  // VQL_COMPOSITE2: the iterator methods of instances, then of class objects; the collection
  // methods of instances, then of class objects; the two REFERELEMENTs.
  int next = 0x0730;
  // next runs on through all the loops, so their order decides the identifiers: II takes 0730 to
  // 0735 and CI takes 0736 to 073B.
  for (const char *kind : {"II", "CI"})
    for (int i = 0; i < 6; ++i) out.push_back({next++, "VQL_COMPOSITE2", kind, kBlock[i]});
  for (const char *prefix : {"I", "C"})
    for (int i = 6; i < 14; ++i)
      out.push_back({next++, "VQL_COMPOSITE2", std::string(prefix) + (kBlock[i].kind + 1), kBlock[i]});
  out.push_back({next++, "VQL_COMPOSITE2", "IA", kBlock[14]});
  out.push_back({next++, "VQL_COMPOSITE2", "CA", kBlock[14]});
  return out;
}

class EveryEntry : public Lists, public ::testing::WithParamInterface<Entry> {};

// Checks that an identifier leads to the expected catalogue row and that calling it reaches the
// expected object-table function first. For 0141 the name is put together as
// VQL_MTD_INTEGER_IB_CREATEITERATOR.
TEST_P(EveryEntry, IsBoundToItsOwnMethod) {
  const Entry &e = GetParam();
  const kythost::CatalogueRow *row = kythost::findRow(id(e.id));
  // This has to end the test on failure, since row is dereferenced next.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->selfName, "VQL_MTD_" + e.classWord + "_" + e.kind + "_" + e.method.method);
  EXPECT_EQ(row->handler, "ITERATOR");

  ValueCell receiver;
  if (e.method.receiver != kIterator) {
    receiver = list({1, 2}, -1, e.method.receiver);
  } else {
    ValueCell bag = list({1, 2}, -1, KYT_BAG);
    // The iterator comes straight from the object table, so this test does not depend on a
    // CREATEITERATOR entry point.
    ASSERT_EQ(vql_OtlStCreateIterator(standin::context(), &bag, 1, &receiver), 0);
  }
  // Setting up the receiver calls the object table too; without clearing, front() below could name
  // one of those calls.
  standin::clearCalls();
  // The integer 1 does for every method: a step of 1, a true fromTop or the first position.
  auto r = kyttest::call(id(e.id), {receiver, integer(1)});
  if (!e.method.calls) {
    EXPECT_EQ(r.status, 1204433);
    EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1204433 method not supported []"});
    return;
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  // Calling front() on an empty list is undefined, so the test must stop here if nothing was
  // called.
  ASSERT_FALSE(standin::calls().empty());
  EXPECT_EQ(standin::calls().front(), e.method.calls);
}

// Test names must be unique within a suite; the identifiers are, because the blocks do not
// overlap.
INSTANTIATE_TEST_SUITE_P(All, EveryEntry, ::testing::ValuesIn(everyIteratorEntry()),
                         [](const auto &info) { return id(info.param.id); });

}  // namespace
}  // namespace liststest
