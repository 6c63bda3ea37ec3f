// The List operations: insertion, replacement, removal, moves, reading and search, with the
// current element they leave behind.
#include "lists_support.h"

namespace liststest {
namespace {

// Both markers lie well away from -1, which the cases need as a real, out-of-range position.
constexpr int kNone = -100;  // the argument is not passed
constexpr int kNil = -101;   // the argument is NIL
// check compares elements with this value. An empty vector could not serve, because it stands for
// a List that exists but has no elements, and the operations answer differently there: inserting
// first gives [*9], while on EMPTY it is refused.
const std::vector<int> kEmptyCell = {kNil};  // the List is EMPTY

// One row type serves insertion, replacement, removal and moves, so a field a suite does not use
// holds a filler: Replace ignores mode, while Remove and Move ignore flag.
struct ListCase {
  const char *what;
  std::vector<int> elements;
  int current;
  int mode;      // the operation's mode or op
  int flag;      // insertDir (kNone, kNil, 0, 1) or atPosition
  int position;  // kNone, kNil or a number
  int status;
  std::vector<std::string> reports;
  std::string after;  // the List afterwards, its current element marked
  // Insertion, replacement and removal answer with the changed List, moves with TRUE or FALSE.
  // "<untouched>" means the operation wrote no result.
  std::string result;
};
// Makes GoogleTest print a failed parameter as its description.
void PrintTo(const ListCase &c, std::ostream *os) { *os << c.what; }

// Base of the four parameterized suites. A suite supplies only the library call as body; the cells
// it works on and all comparisons come from check, so each case is also tested for what it must
// leave unchanged.
class ListOperation : public Lists, public ::testing::WithParamInterface<ListCase> {
 protected:
  using Body = std::function<int(MethodContext *, ValueCell *list, ValueCell *position, ValueCell *result)>;
  // Runs body on the case's List; checks status, reports, the List and the result.
  void check(const Body &body) {
    const ListCase &c = GetParam();
    // The cells are locals that body receives by pointer, and the List is shown again after the
    // call to see the change and the current element.
    ValueCell cell = c.elements == kEmptyCell ? values().empty() : list(c.elements, c.current);
    // For kNone a cell is built as well but never passed: body gets a null pointer, which is
    // different from a pointer to a NIL cell.
    ValueCell position = c.position == kNil ? values().nil() : integer(c.position);
    // Starting from the untouched mark makes it visible when an operation returns without writing
    // a result.
    ValueCell result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      return body(ctx, &cell, c.position == kNone ? nullptr : &position, &result);
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(reportsOf(r), c.reports);
    EXPECT_EQ(show(cell), c.after);
    EXPECT_EQ(show(result), c.result);
  }
  // Only 1 gives TRUE. kNone gives FALSE too, which does no harm because Insert then passes a null
  // pointer instead of the cell.
  ValueCell flagCell(int flag) { return flag == kNil ? values().nil() : values().boolean(flag == 1); }
};

// ---- insertion -----------------------------------------------------------------------------------

class Insert : public ListOperation {};

// The inserted 9 occurs in none of the lists, so it can be told apart in the expected text. After
// each successful insertion it is also the current element.
TEST_P(Insert, PutsTheElementAndMovesOntoIt) {
  const ListCase &c = GetParam();
  ValueCell dir = flagCell(c.flag), element = integer(9);
  check([&](MethodContext *ctx, ValueCell *l, ValueCell *position, ValueCell *result) {
    // The mode selects the place: 0 beside the current element, 1 first, 2 last, 3 at position.
    // The direction counts only in mode 0, where TRUE puts the element before the current one and
    // FALSE after it.
    return LIST_OP(vql_RovINfSetInsert)(ctx, l, &element, c.flag == kNone ? nullptr : &dir, result, 0, 0, 0,
                                        c.mode, position);
  });
}

const std::string kInsert = " [vql_RovINfSetInsert]";
// Positions count from 0 up to and including the count, so in [1, 2, 3] position 2 gives [1, 2, 9,
// 3] and position 3 appends. Position 4 is outside the list and -1 is out of range, each with a
// code of its own. Mode 0 needs a current element unless the List has no elements; then the new
// one simply becomes the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Insert,
    ::testing::Values(
        ListCase{"before current", {1, 2, 3}, 1, 0, 1, kNone, 0, {}, "[1, *9, 2, 3]", "[1, *9, 2, 3]"},
        ListCase{"after current", {1, 2, 3}, 1, 0, 0, kNone, 0, {}, "[1, 2, *9, 3]", "[1, 2, *9, 3]"},
        ListCase{"after the only element", {1}, 0, 0, 0, kNone, 0, {}, "[1, *9]", "[1, *9]"},
        ListCase{"before the head", {1, 2}, 0, 0, 1, kNone, 0, {}, "[*9, 1, 2]", "[*9, 1, 2]"},
        ListCase{"into no elements", {}, -1, 0, 1, kNone, 0, {}, "[*9]", "[*9]"},
        ListCase{"without a current element", {1, 2}, -1, 0, 1, kNone, 1204698,
                 {"E 1204698 the list has no current element" + kInsert}, "[1, 2]", "<untouched>"},
        ListCase{"direction NIL", {1, 2}, 0, 0, kNil, kNone, 1204993,
                 {"E 1204993 required argument is NIL" + kInsert + " {\"insertDir\"}"}, "[*1, 2]", "<untouched>"},
        ListCase{"first", {1, 2, 3}, 2, 1, kNone, kNone, 0, {}, "[*9, 1, 2, 3]", "[*9, 1, 2, 3]"},
        ListCase{"first into no elements", {}, -1, 1, kNone, kNone, 0, {}, "[*9]", "[*9]"},
        ListCase{"last", {1, 2, 3}, 0, 2, kNone, kNone, 0, {}, "[1, 2, 3, *9]", "[1, 2, 3, *9]"},
        ListCase{"last into no elements", {}, -1, 2, kNone, kNone, 0, {}, "[*9]", "[*9]"},
        ListCase{"at 0", {1, 2, 3}, -1, 3, kNone, 0, 0, {}, "[*9, 1, 2, 3]", "[*9, 1, 2, 3]"},
        ListCase{"at 2", {1, 2, 3}, -1, 3, kNone, 2, 0, {}, "[1, 2, *9, 3]", "[1, 2, *9, 3]"},
        ListCase{"at the count", {1, 2, 3}, 0, 3, kNone, 3, 0, {}, "[1, 2, 3, *9]", "[1, 2, 3, *9]"},
        ListCase{"at 1 of one", {1}, -1, 3, kNone, 1, 0, {}, "[1, *9]", "[1, *9]"},
        ListCase{"at 0 of none", {}, -1, 3, kNone, 0, 0, {}, "[*9]", "[*9]"},
        ListCase{"at 2 of none", {}, -1, 3, kNone, 2, 1204700,
                 {"E 1204700 position outside the list" + kInsert + " {\"position\"}"}, "[]", "<untouched>"},
        ListCase{"past the count", {1, 2, 3}, 1, 3, kNone, 4, 1204700,
                 {"E 1204700 position outside the list" + kInsert + " {\"position\"}"}, "[1, *2, 3]", "<untouched>"},
        ListCase{"at -1", {1, 2}, -1, 3, kNone, -1, 1204503,
                 {"E 1204503 count, position, step or length out of range" + kInsert + " {\"position\"}"}, "[1, 2]",
                 "<untouched>"},
        ListCase{"at NIL", {1, 2}, -1, 3, kNone, kNil, 1204993,
                 {"E 1204993 required argument is NIL" + kInsert + " {\"position\"}"}, "[1, 2]", "<untouched>"},
        ListCase{"into EMPTY", kEmptyCell, -1, 1, kNone, kNone, 1204989,
                 {"E 1204989 the collection is EMPTY" + kInsert}, "EMPTY", "<untouched>"}),
    [](const auto &info) { return nameOf(info.param.what); });

// Unlike the insertion of one element, this leaves the current element where it was: 1 stays
// marked on either side. The inserted values keep their order, 7 before 8, in both directions.
TEST_F(Lists, InsertListPutsEveryElementBeforeOrAfterTheCurrentOne) {
  const struct {
    int before;
    std::string after;
  } cases[] = {{1, "[7, 8, *1, 2]"}, {0, "[*1, 7, 8, 2]"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    ValueCell l = list({1, 2}, 0), values2 = list({7, 8}), dir = values().boolean(c.before == 1);
    ValueCell result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The 1 among the three flags makes the call take its second cell as a List of values; the
      // single insertions pass 0 there.
      return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &values2, &dir, &result, 0, 1, 0, 0, nullptr);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(l), c.after);
    EXPECT_EQ(show(result), c.after);
  }
}

// EMPTY as the values is accepted: the List stays as it is and the result is EMPTY, not the List.
// NIL is refused as a missing argument.
TEST_F(Lists, InsertListOfEmptyOrNil) {
  ValueCell l = list({1, 2}, 0), dir = values().boolean(true);
  ValueCell empty = values().empty(), nil = values().nil(), result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &empty, &dir, &result, 0, 1, 0, 0, nullptr);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(result), "EMPTY");
  EXPECT_EQ(show(l), "[*1, 2]");
  // The second call can use the same List because the first one left it unchanged.
  result = kythost::untouched();
  r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &nil, &dir, &result, 0, 1, 0, 0, nullptr);
  });
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1204993 required argument is NIL" + kInsert + " {\"values\"}"});
}

// A value the list refuses: the reason is recorded and the code reported is the one returned.
TEST_F(Lists, InsertRefusedReportsWhatItReturns) {
  // The List holds Integers, so the string is what it refuses. Mode 1 inserts first and needs
  // neither direction nor position, hence the two null pointers.
  ValueCell l = list({1, 2}, 0), text = values().string("x"), result = kythost::untouched();
  standin::clearReports();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &text, nullptr, &result, 0, 0, 0, 1, nullptr);
  });
  // Two codes are involved: 1205449 is returned and reported, while 1205448 appears only as the
  // recorded reason.
  EXPECT_EQ(r.status, 1205449);
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1205449 value not inserted into the list" + kInsert});
  // The count must hold before the first reason is read by index.
  ASSERT_EQ(standin::reasons().size(), 1u);
  EXPECT_EQ(standin::reasons()[0].reason, 1205448);
  EXPECT_EQ(show(l), "[*1, 2]");
}

// Mode 2 inserts last, so neither a missing direction nor a missing current element can be the
// cause of the refusal.
TEST_F(Lists, InsertIntoAFrozenListIsRefused) {
  ValueCell l = list({1, 2}, 0), element = integer(9), result = kythost::untouched();
  standin::freezeCollection(l);
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &element, nullptr, &result, 0, 0, 0, 2, nullptr);
  });
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1204675 the object table refused the change" + kInsert});
}

// ---- replacement and removal ---------------------------------------------------------------------

class Replace : public ListOperation {};

// The replaced element becomes the current one. A flag of 0 replaces the current element and 1 the
// element at position; mode is not passed.
TEST_P(Replace, ChangesTheElementInPlace) {
  const ListCase &c = GetParam();
  ValueCell value = integer(9);
  check([&](MethodContext *ctx, ValueCell *l, ValueCell *position, ValueCell *result) {
    return LIST_OP(vql_RovINfSetReplaceCurrent)(ctx, l, &value, result, c.flag, position);
  });
}

const std::string kReplace = " [vql_RovINfSetReplaceCurrent]";
// Positions are absolute and start at 0: with the current element at index 1, position 2 still
// changes the third element, where a relative count would run off the end. Running past the end is
// a warning with status 0, and the current element stays. Without a current element the call does
// nothing and reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    ::testing::Values(
        ListCase{"current", {1, 2, 3}, 1, 0, 0, kNone, 0, {}, "[1, *9, 3]", "[1, *9, 3]"},
        ListCase{"no current element", {1, 2, 3}, -1, 0, 0, kNone, 0, {}, "[1, 2, 3]", "<untouched>"},
        ListCase{"at 0", {1, 2, 3}, 2, 0, 1, 0, 0, {}, "[*9, 2, 3]", "[*9, 2, 3]"},
        ListCase{"at 2 counted from the head", {1, 2, 3}, 1, 0, 1, 2, 0, {}, "[1, 2, *9]", "[1, 2, *9]"},
        ListCase{"past the end", {1, 2, 3}, 1, 0, 1, 3, 0,
                 {"W 1204686 the position moved past the end of the list" + kReplace}, "[1, *2, 3]", "<untouched>"},
        ListCase{"at -1", {1, 2, 3}, 1, 0, 1, -1, 1204503,
                 {"E 1204503 count, position, step or length out of range" + kReplace + " {\"position\"}"},
                 "[1, *2, 3]", "<untouched>"},
        ListCase{"at NIL", {1, 2, 3}, 1, 0, 1, kNil, 1204993,
                 {"E 1204993 required argument is NIL" + kReplace + " {\"position\"}"}, "[1, *2, 3]", "<untouched>"},
        ListCase{"EMPTY", kEmptyCell, -1, 0, 0, kNone, 1204989, {"E 1204989 the collection is EMPTY" + kReplace},
                 "EMPTY", "<untouched>"}),
    [](const auto &info) { return nameOf(info.param.what); });

class Remove : public ListOperation {};

// The mode selects the element: 0 the current one, 1 the first, 2 the last, 3 the one at position.
TEST_P(Remove, TakesTheElementOut) {
  const ListCase &c = GetParam();
  check([&](MethodContext *ctx, ValueCell *l, ValueCell *position, ValueCell *result) {
    return LIST_OP(vql_RovINfSetRemoveElement)(ctx, l, result, 0, c.mode, position);
  });
}

const std::string kRemove = " [vql_RovINfSetRemoveElement]";
// What is current afterwards depends on the mode. Removing the current element leaves none,
// removing the first moves onto the new head, and removing the last onto the new tail. Removal at
// a position moves onto the element before it: at 1 in [1, 2, 3] the 2 goes and 1 becomes current.
// At 0 there is none before, so the element is removed but a warning follows and nothing is
// current.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remove,
    ::testing::Values(
        ListCase{"current", {1, 2, 3}, 1, 0, 0, kNone, 0, {}, "[1, 3]", "[1, 3]"},
        ListCase{"no current element", {1, 2, 3}, -1, 0, 0, kNone, 0, {}, "[1, 2, 3]", "<untouched>"},
        ListCase{"first", {1, 2, 3}, 2, 1, 0, kNone, 0, {}, "[*2, 3]", "[*2, 3]"},
        ListCase{"last", {1, 2, 3}, 0, 2, 0, kNone, 0, {}, "[1, *2]", "[1, *2]"},
        ListCase{"the only one", {1}, 0, 1, 0, kNone, 0, {}, "[]", "[]"},
        ListCase{"first of none", {}, -1, 1, 0, kNone, 0, {}, "[]", "<untouched>"},
        ListCase{"at 1 counted from the head", {1, 2, 3}, 2, 3, 0, 1, 0, {}, "[*1, 3]", "[*1, 3]"},
        ListCase{"at 0", {1, 2, 3}, 2, 3, 0, 0, 0,
                 {"W 1204686 the position moved past the end of the list" + kRemove}, "[2, 3]", "[2, 3]"},
        ListCase{"past the end", {1, 2, 3}, 0, 3, 0, 3, 0,
                 {"W 1204686 the position moved past the end of the list" + kRemove}, "[*1, 2, 3]", "<untouched>"},
        ListCase{"at of none", {}, -1, 3, 0, 0, 1205414,
                 {"E 1205414 the list has no element to remove" + kRemove + " {\"removeElementAt\"}"}, "[]",
                 "<untouched>"},
        ListCase{"at NIL", {1, 2}, -1, 3, 0, kNil, 1204993,
                 {"E 1204993 required argument is NIL" + kRemove + " {\"pos\"}"}, "[1, 2]", "<untouched>"},
        ListCase{"at -1", {1, 2}, -1, 3, 0, -1, 1204503,
                 {"E 1204503 count, position, step or length out of range" + kRemove + " {\"position\"}"}, "[1, 2]",
                 "<untouched>"},
        ListCase{"EMPTY", kEmptyCell, -1, 1, 0, kNone, 1204989, {"E 1204989 the collection is EMPTY" + kRemove},
                 "EMPTY", "<untouched>"}),
    [](const auto &info) { return nameOf(info.param.what); });

// Both changes are tried on one frozen List; the last line shows that neither altered the elements
// or the current element.
TEST_F(Lists, ChangesOfAFrozenListAreRefused) {
  ValueCell l = list({1, 2}, 0), value = integer(9), result = kythost::untouched();
  standin::freezeCollection(l);
  auto replaced = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetReplaceCurrent)(ctx, &l, &value, &result, 0, nullptr);
  });
  EXPECT_EQ(reportsOf(replaced),
            std::vector<std::string>{"E 1204675 the object table refused the change" + kReplace});
  auto removed = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetRemoveElement)(ctx, &l, &result, 0, 0, nullptr);
  });
  EXPECT_EQ(reportsOf(removed), std::vector<std::string>{"E 1204675 the object table refused the change" + kRemove});
  EXPECT_EQ(show(l), "[*1, 2]");
}

// ---- moves ------------------------------------------------------------------------------------------

class Move : public ListOperation {};

// A move that finds no element answers FALSE with status 0 and leaves the current element alone.
// Only bad arguments, an unusable List or a missing current element count as errors.
TEST_P(Move, AnswersWhetherItLandedOnAnElement) {
  const ListCase &c = GetParam();
  check([&](MethodContext *ctx, ValueCell *l, ValueCell *position, ValueCell *result) {
    return LIST_OP(vql_RovINfListOpe)(ctx, l, position, c.mode, result);
  });
}

const std::string kMove = " [vql_RovINfListOpe]";
// The values are passed to vql_RovINfListOpe as its operation, so their order must not change;
// NEXT, for instance, is 2.
enum { HEAD, TAIL, NEXT, PREVIOUS, POSITION, SKIPFORWARD, SKIPBACKWARD };
// Skipping and positioning treat the end differently: from index 0 of three elements, skipping
// forward 3 answers FALSE, while position 3 is the error 1204700. EMPTY differs in the same way,
// as NEXT answers FALSE there but POSITION is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Move,
    ::testing::Values(
        ListCase{"head", {1, 2, 3}, -1, HEAD, 0, kNone, 0, {}, "[*1, 2, 3]", "TRUE"},
        ListCase{"tail", {1, 2, 3}, -1, TAIL, 0, kNone, 0, {}, "[1, 2, *3]", "TRUE"},
        ListCase{"next", {1, 2, 3}, 0, NEXT, 0, kNone, 0, {}, "[1, *2, 3]", "TRUE"},
        ListCase{"next at the tail", {1, 2, 3}, 2, NEXT, 0, kNone, 0, {}, "[1, 2, *3]", "FALSE"},
        ListCase{"previous", {1, 2, 3}, 2, PREVIOUS, 0, kNone, 0, {}, "[1, *2, 3]", "TRUE"},
        ListCase{"previous at the head", {1, 2, 3}, 0, PREVIOUS, 0, kNone, 0, {}, "[*1, 2, 3]", "FALSE"},
        ListCase{"next without a current element", {1, 2}, -1, NEXT, 0, kNone, 1204698,
                 {"E 1204698 the list has no current element" + kMove}, "[1, 2]", "<untouched>"},
        ListCase{"head of none", {}, -1, HEAD, 0, kNone, 0, {}, "[]", "FALSE"},
        ListCase{"position 2", {1, 2, 3}, 0, POSITION, 0, 2, 0, {}, "[1, 2, *3]", "TRUE"},
        ListCase{"position past the end", {1, 2, 3}, 0, POSITION, 0, 3, 1204700,
                 {"E 1204700 position outside the list" + kMove}, "[*1, 2, 3]", "<untouched>"},
        ListCase{"position -1", {1, 2, 3}, 0, POSITION, 0, -1, 1204503,
                 {"E 1204503 count, position, step or length out of range" + kMove + " {\"position\"}"},
                 "[*1, 2, 3]", "<untouched>"},
        ListCase{"position NIL", {1, 2, 3}, 0, POSITION, 0, kNil, 1204993,
                 {"E 1204993 required argument is NIL" + kMove + " {\"position\"}"}, "[*1, 2, 3]", "<untouched>"},
        ListCase{"skip forward 2", {1, 2, 3}, 0, SKIPFORWARD, 0, 2, 0, {}, "[1, 2, *3]", "TRUE"},
        ListCase{"skip forward off the end", {1, 2, 3}, 0, SKIPFORWARD, 0, 3, 0, {}, "[*1, 2, 3]", "FALSE"},
        ListCase{"skip backward 1", {1, 2, 3}, 2, SKIPBACKWARD, 0, 1, 0, {}, "[1, *2, 3]", "TRUE"},
        ListCase{"skip backward -1", {1, 2, 3}, 2, SKIPBACKWARD, 0, -1, 1204503,
                 {"E 1204503 count, position, step or length out of range" + kMove + " {\"step\"}"}, "[1, 2, *3]",
                 "<untouched>"},
        ListCase{"skip forward NIL", {1, 2, 3}, 2, SKIPFORWARD, 0, kNil, 1204993,
                 {"E 1204993 required argument is NIL" + kMove + " {\"step\"}"}, "[1, 2, *3]", "<untouched>"},
        ListCase{"position of EMPTY", kEmptyCell, -1, POSITION, 0, 0, 1204989,
                 {"E 1204989 the collection is EMPTY" + kMove}, "EMPTY", "<untouched>"},
        ListCase{"next of EMPTY", kEmptyCell, -1, NEXT, 0, kNone, 0, {}, "EMPTY", "FALSE"}),
    [](const auto &info) { return nameOf(info.param.what); });

// A cell that is no List is an error, not a move off the list.
TEST_F(Lists, MoveOnAnInvalidListIsReported) {
  ValueCell l = list({1, 2}), result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The failure is armed after the List has been built, so that it strikes the move and not the
    // preparation.
    standin::failCall("vql_OtlStPostByOffsetForList", 1, KYT_ST_BAD_COLLECTION);
    return LIST_OP(vql_RovINfListOpe)(ctx, &l, nullptr, HEAD, &result);
  });
  // The object table answers 1184078, which this operation turns into 1204990. A FALSE in the
  // result would wrongly look like an ordinary move off the list.
  EXPECT_EQ(r.status, 1204990);
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1204990 collection object invalid" + kMove});
  EXPECT_TRUE(kythost::isUntouched(result));
}

// ---- reading and search ------------------------------------------------------------------------------

TEST_F(Lists, GetElementAtCountsFromZero) {
  ValueCell l = list({4, 5, 6}), position = integer(0), out = kythost::untouched();
  // The scan must be open before the read, and without it the rest of the test means nothing, so a
  // failure ends it here.
  ASSERT_EQ(vql_OtlStOpenScan(standin::context(), &l, 1), 0);  // the object table reads through the scan
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfListGet)(ctx, &l, nullptr, &out, 1, &position);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(out), "4");
  // The read has to be the last recorded call, so nothing may follow it in the operation.
  EXPECT_EQ(standin::calls().back(), "vql_OtlStGet");
}

// The end of the scan is no error for a read: the result is NIL and nothing is reported. An
// unopened scan and a missing current element share one report, and the result stays untouched.
TEST_F(Lists, GetMapsTheObjectTableAnswers) {
  const struct {
    // With 0 no failure is armed; those rows are refused because of their position, -1 or NIL.
    int answer;
    int atPosition;
    int position;
    std::string out;
    std::vector<std::string> reports;
  } cases[] = {
      {KYT_ST_END_OF_SCAN, 1, 5, "NIL", {}},
      {KYT_ST_END_OF_SCAN, 0, 0, "NIL", {}},
      {KYT_ST_NO_SCAN_OPEN, 0, 0, "<untouched>", {"E 1204698 the list has no current element [vql_RovINfListGet]"}},
      {KYT_ST_NO_CURRENT, 1, 1, "<untouched>", {"E 1204698 the list has no current element [vql_RovINfListGet]"}},
      {0, 1, -1, "<untouched>",
       {"E 1204503 count, position, step or length out of range [vql_RovINfListGet] {\"position\"}"}},
      {0, 1, kNil, "<untouched>", {"E 1204993 required argument is NIL [vql_RovINfListGet] {\"position\"}"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + " " + std::to_string(c.position));
    ValueCell l = list({4, 5}), position = c.position == kNil ? values().nil() : integer(c.position);
    ValueCell out = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      if (c.answer) standin::failCall("vql_OtlStGet", 1, c.answer);
      // position is passed in every case, including those where atPosition is 0.
      return LIST_OP(vql_RovINfListGet)(ctx, &l, nullptr, &out, c.atPosition, &position);
    });
    EXPECT_EQ(reportsOf(r), c.reports);
    EXPECT_EQ(show(out), c.out);
  }
}

// Each non-empty List starts on its last element. In [1, 2, 3, 2] that element already equals 2,
// so landing on index 1 shows that the search begins at the head and not at the current element. A
// miss leaves the last element current. A List without elements answers FALSE, EMPTY answers NIL.
TEST_F(Lists, SearchMovesOntoTheFirstEqualElement) {
  const struct {
    std::vector<int> elements;
    bool empty;
    int value;
    std::string after, result;
  } cases[] = {
      {{1, 2, 3, 2}, false, 2, "[1, *2, 3, 2]", "TRUE"},
      {{1, 2, 3}, false, 9, "[1, 2, *3]", "FALSE"},
      {{}, false, 9, "[]", "FALSE"},
      {{}, true, 9, "EMPTY", "NIL"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.after);
    ValueCell l = c.empty ? values().empty() : list(c.elements, c.elements.empty() ? -1 : int(c.elements.size()) - 1);
    ValueCell value = integer(c.value), result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      return LIST_OP(vql_RovINfListSearch)(ctx, &l, &value, &result);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(show(l), c.after);
    EXPECT_EQ(show(result), c.result);
  }
}

}  // namespace
}  // namespace liststest

namespace liststest {
namespace {

// Each answer of a list move as the operation around it maps it: the nth move of the call
// answers status.
TEST_F(Lists, MoveAnswersAsEachOperationMapsThem) {
  // The names stand for the calls in the switch below: insertion at 1, insertion after the current
  // element, replacement at 0, removal of the first element and a move to the next.
  enum Op { INSERT_AT, INSERT_CURRENT, REPLACE_AT, REMOVE_FIRST, MOVE_NEXT };
  // A failure in the first move stops the operation before anything changes, except that INSERT_AT
  // still inserts when that move meets the end of the scan. A failure in the second move comes
  // after the change, so the List keeps it even when an error is returned: INSERT_CURRENT gives
  // [1, *2, 9, 3] with status 1204698. At that stage the end of the scan is only a warning with
  // status 0.
  const struct {
    Op op;
    int nth;
    int status;
    int expected;
    std::vector<std::string> reports;
    std::string after;
  } cases[] = {
      {INSERT_AT, 1, KYT_ST_END_OF_SCAN, 0, {}, "[1, *9, 2, 3]"},
      {INSERT_AT, 1, KYT_ST_NO_SCAN_OPEN, 1204698, {"E 1204698 the list has no current element [vql_RovINfSetInsert]"}, "[1, *2, 3]"},
      {INSERT_AT, 2, KYT_ST_END_OF_SCAN, 0,
       {"W 1204686 the position moved past the end of the list [vql_RovINfSetInsert]"}, "[1, 9, *2, 3]"},
      {INSERT_CURRENT, 2, KYT_ST_NO_CURRENT, 1204698, {"E 1204698 the list has no current element [vql_RovINfSetInsert]"}, "[1, *2, 9, 3]"},
      {INSERT_CURRENT, 2, KYT_ST_BAD_COLLECTION, KYT_ST_BAD_COLLECTION, {"E 1184078 no collection behind the cell [vql_RovINfSetInsert]"}, "[1, *2, 9, 3]"},
      {REPLACE_AT, 1, KYT_ST_NO_SCAN_OPEN, 1204698, {"E 1204698 the list has no current element [vql_RovINfSetReplaceCurrent]"}, "[1, *2, 3]"},
      {REPLACE_AT, 2, KYT_ST_END_OF_SCAN, 0,
       {"W 1204686 the position moved past the end of the list [vql_RovINfSetReplaceCurrent]"}, "[*9, 2, 3]"},
      {REMOVE_FIRST, 1, KYT_ST_LIST_NO_ELEMENTS, 0, {}, "[1, *2, 3]"},
      {REMOVE_FIRST, 2, KYT_ST_NO_CURRENT, 1204698, {"E 1204698 the list has no current element [vql_RovINfSetRemoveElement]"}, "[2, 3]"},
      {REMOVE_FIRST, 2, KYT_ST_END_OF_SCAN, 0,
       {"W 1204686 the position moved past the end of the list [vql_RovINfSetRemoveElement]"}, "[2, 3]"},
      {MOVE_NEXT, 1, KYT_ST_NO_SCAN_OPEN, 1204698, {"E 1204698 the list has no current element [vql_RovINfListOpe]"}, "[1, *2, 3]"},
      {MOVE_NEXT, 1, KYT_ST_LIST_NO_ELEMENTS, 0, {}, "[1, *2, 3]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.nth) + " " + std::to_string(c.status));
    // Every case starts from [1, *2, 3], so the expected text shows both whether the List changed
    // and whether the current element moved.
    ValueCell l = list({1, 2, 3}, 1), nine = integer(9), zero = integer(0), one = integer(1);
    // The cell holds FALSE, so INSERT_CURRENT puts the 9 after the current element.
    ValueCell before = values().boolean(false), result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The count of moves starts here, after the List has been positioned, so nth refers to the
      // moves of the operation alone.
      standin::failCall("vql_OtlStPostByOffsetForList", c.nth, c.status);
      switch (c.op) {
        case INSERT_AT: return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &nine, nullptr, &result, 0, 0, 0, 3, &one);
        case INSERT_CURRENT: return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &nine, &before, &result, 0, 0, 0, 0, nullptr);
        case REPLACE_AT: return LIST_OP(vql_RovINfSetReplaceCurrent)(ctx, &l, &nine, &result, 1, &zero);
        case REMOVE_FIRST: return LIST_OP(vql_RovINfSetRemoveElement)(ctx, &l, &result, 0, 1, nullptr);
        case MOVE_NEXT: return LIST_OP(vql_RovINfListOpe)(ctx, &l, nullptr, 2, &result);
      }
      // Each Op returns from the switch, so this is never reached; -1 matches no expected status.
      return -1;
    });
    EXPECT_EQ(r.status, c.expected);
    EXPECT_EQ(reportsOf(r), c.reports);
    EXPECT_EQ(show(l), c.after);
  }
}

// A List whose count cannot be read is reported as an invalid collection.
TEST_F(Lists, InsertIntoAnInvalidList) {
  // Inserting last with an otherwise valid List leaves the count as the only thing that fails. The
  // object table's 1184078 becomes 1204990, and neither the elements nor the current element
  // change.
  ValueCell l = list({1, 2}, 0), nine = integer(9), result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall("vql_OtlStCount", 1, KYT_ST_BAD_COLLECTION);
    return LIST_OP(vql_RovINfSetInsert)(ctx, &l, &nine, nullptr, &result, 0, 0, 0, 2, nullptr);
  });
  EXPECT_EQ(reportsOf(r), std::vector<std::string>{"E 1204990 collection object invalid [vql_RovINfSetInsert]"});
  EXPECT_EQ(show(l), "[*1, 2]");
}

// Reads of an EMPTY List, of a List without elements and of one without a current element answer
// as their sibling reads do: NIL and 0, the "past the end" warning, or no current element.
TEST_F(Lists, ReadsWhereThereIsNoElementAnswerAsTheirSiblingsDo) {
  // These cases call the entry points by catalogue name, where the tests above mostly call the
  // library's operations directly.
  struct Case {
    const char *what;
    const char *method;
    int receiver;  // 0 EMPTY, 1 a List without elements, 2 the List [4, 5] without a current element
    // These follow the receiver in the given order; for REPLACEELEMENTAT that is the new value 9
    // and then the position 0.
    std::vector<int> arguments;
    int status;
    std::vector<std::string> reports;
    std::string result;
  };
  const Case cases[] = {
      {"element of EMPTY", "VQL_MTD_INTEGER_IL_GETELEMENT", 0, {}, 0, {}, "NIL"},
      {"element at of EMPTY", "VQL_MTD_INTEGER_IL_GETELEMENTAT", 0, {0}, 0, {}, "NIL"},
      {"element of none", "VQL_MTD_INTEGER_IL_GETELEMENT", 1, {}, 0, {}, "NIL"},
      {"element at of none", "VQL_MTD_INTEGER_IL_GETELEMENTAT", 1, {0}, 0, {}, "NIL"},
      {"replace at in none", "VQL_MTD_INTEGER_IL_REPLACEELEMENTAT", 1, {9, 0}, 0,
       {"W 1204686 the position moved past the end of the list [vql_RovINfSetReplaceCurrent]"}, "<untouched>"},
      {"current by GET", "VQL_MTD_INTEGER_IL_GET", 2, {6, 0}, 1204698,
       {"E 1204698 the list has no current element [vql_RovINfSetGet]"}, "<untouched>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // list gets no position here and so uses its default of -1, which leaves [4, 5] without a
    // current element.
    std::vector<ValueCell> args = {c.receiver == 0 ? values().empty() : list(c.receiver == 1 ? std::vector<int>{} : std::vector<int>{4, 5})};
    for (int a : c.arguments) args.push_back(integer(a));
    auto r = kyttest::call(c.method, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(reportsOf(r), c.reports);
    EXPECT_EQ(show(r.result), c.result);
  }
}

// Every status of the object table that the stand-in answers has a text of its own.
TEST(ObjectTableStatuses, EachHasAText) {
  // The list is written out, so a status added to the object table is checked only once it is
  // entered here.
  const int statuses[] = {
      KYT_ST_ELEMENT_WARNING, KYT_ST_DUPLICATE, KYT_ST_NO_ELEMENTS, KYT_ST_NOT_PRESENT,
      KYT_ST_BAD_COLLECTION, KYT_ST_END_OF_SCAN, KYT_ST_NO_SCAN, KYT_ST_SCAN_OPEN,
      KYT_ST_NO_SCAN_OPEN, KYT_ST_NO_VALUE, KYT_ST_NOT_ORDERED, KYT_ST_BAD_FIRST,
      KYT_ST_BAD_SECOND, KYT_ST_NOT_ADDED, KYT_ST_REFUSED, KYT_ST_OVERFLOW,
      KYT_ST_INSERT_REFUSED, KYT_ST_LIST_NO_ELEMENTS, KYT_ST_OUTSIDE_LIST, KYT_ST_NO_CURRENT,
      KYT_ST_BAD_POSITION, KYT_ST_BAD_ITERATOR, KYT_ST_ITERATOR_END, KYT_ST_NOT_IN_LIST,
  };
  for (int st : statuses) {
    SCOPED_TRACE(st);
    EXPECT_NE(standin::messageText(st), "(no text)");
    // None of them counts as a warning, not even KYT_ST_ELEMENT_WARNING. The warnings seen in the
    // tests above carry the separate code 1204686.
    EXPECT_FALSE(standin::isWarning(st));
  }
}

}  // namespace
}  // namespace liststest
