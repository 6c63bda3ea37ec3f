// The stand-in's own rules for list positions, arrays, iterators and the Decimal conversion.
#include <server/kyt.h>
#include <server/kytrov.h>

#include <cmath>

#include "checked.h"

namespace {

// Each test builds cells through values(), passes them to the vql_ calls under one context, and
// checks the returned status together with what the call left behind: the elements, the position,
// the iterators held or the output cell. List positions count from 0, and -1 means that no element
// is current. Many refusals are checked twice over, once by status and once by showing that the
// list, the position or the output cell kept its earlier state. The two conversion tests use
// tables of values, each row naming the target and either the rendered result or the refusal.
class StandInLists : public kyttest::StandIn {
 protected:
  MethodContext *ctx = standin::context();
  // The position is set after the collection is built, so a test can start on a chosen element.
  // The default of -1 leaves the list without a current element, which is also what the bags here
  // are given.
  ValueCell ints(std::vector<int> elements, int current = -1, int kind = KYT_LIST) {
    std::vector<ValueCell> cells;
    for (int v : elements) cells.push_back(values().integer(v));
    ValueCell c = values().collection(kind, KYT_INTEGER, cells);
    standin::setListPosition(c, current);
    return c;
  }
  // Reads the integer payload without looking at the class, so it fits collections of Integer
  // only. The order of the elements is kept, which lets the tests compare positions as well as
  // contents.
  std::vector<int> elementsOf(const ValueCell &c) {
    std::vector<int> out;
    for (const ValueCell &e : values().elementsOf(c)) out.push_back(e.payload.i);
    return out;
  }
};

TEST_F(StandInLists, MovesAnswerByOriginAndRange) {
  // Origin 0 counts from the first element, 1 from the last and 2 from the current one. In a list
  // of three, origin 1 with offset -2 gives 2 - 2 = 0. Stepping off either end from the current
  // element is the end of a scan, and so is offset -1 from the first; 0 + 3 from the first and 2 -
  // 3 from the last are outside the list.
  const struct {
    std::vector<int> elements;
    int current, origin, offset, status;
    int64_t after;
    int32_t word;  // -1: not written
  } cases[] = {
      {{1, 2, 3}, -1, 0, 0, 0, 0, 0},
      {{1, 2, 3}, -1, 0, 2, 0, 2, 2},
      {{1, 2, 3}, -1, 1, 0, 0, 2, 2},
      {{1, 2, 3}, -1, 1, -2, 0, 0, 0},
      {{1, 2, 3}, 1, 2, 1, 0, 2, 2},
      {{1, 2, 3}, 1, 2, -1, 0, 0, 0},
      {{1, 2, 3}, -1, 2, 1, KYT_ST_NO_CURRENT, -1, -1},
      {{1, 2, 3}, 1, 0, 3, KYT_ST_OUTSIDE_LIST, 1, -1},
      {{1, 2, 3}, 1, 1, -3, KYT_ST_OUTSIDE_LIST, 1, -1},
      {{1, 2, 3}, 1, 0, -1, KYT_ST_END_OF_SCAN, 1, -1},
      {{1, 2, 3}, 2, 2, 1, KYT_ST_END_OF_SCAN, 2, -1},
      {{1, 2, 3}, 0, 2, -1, KYT_ST_END_OF_SCAN, 0, -1},
      {{}, -1, 0, 0, KYT_ST_LIST_NO_ELEMENTS, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.origin) + " " + std::to_string(c.offset));
    ValueCell l = ints(c.elements, c.current);
    // Starts at a value no successful move can give, so a refused move that wrote the word would
    // show.
    int32_t word = -1;
    EXPECT_EQ(vql_OtlStPostByOffsetForList(ctx, &l, c.origin, c.offset, &word), c.status);
    // After a refusal this is the position the list started with: a failed move does not clear the
    // current element.
    EXPECT_EQ(standin::listPosition(l), c.after);
    EXPECT_EQ(word, c.word);
  }
}

TEST_F(StandInLists, OnlyListsHavePositions) {
  ValueCell bag = ints({1, 2}, -1, KYT_BAG), nil = values().nil();
  int32_t word = 0;
  EXPECT_EQ(vql_OtlStPostByOffsetForList(ctx, &bag, 0, 0, &word), KYT_ST_BAD_COLLECTION);
  EXPECT_EQ(vql_OtlStPostByOffsetForList(ctx, &nil, 0, 0, &word), KYT_ST_BAD_COLLECTION);
  // The bag has no current element and the value is NIL, yet the status names the collection: its
  // kind decides first.
  EXPECT_EQ(vql_OtlStInsVal(ctx, &bag, &nil, 1), KYT_ST_BAD_COLLECTION);
}

TEST_F(StandInLists, InsertionKeepsTheCurrentElement) {
  // The current element is 2 at index 1. Putting 9 before it shifts it to index 2, and putting the
  // two elements 7 and 8 before it shifts it to 3. Insertion behind it leaves the index at 1.
  const struct {
    int before;
    bool listArgument;
    std::vector<int> after;
    int64_t current;
  } cases[] = {
      {1, false, {1, 9, 2, 3}, 2},
      {0, false, {1, 2, 9, 3}, 1},
      {1, true, {1, 7, 8, 2, 3}, 3},
      {0, true, {1, 2, 7, 8, 3}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.listArgument ? " list" : ""));
    ValueCell l = ints({1, 2, 3}, 1);
    // A list given as the value is spliced in element by element; it does not become a single
    // nested element.
    ValueCell value = c.listArgument ? ints({7, 8}) : values().integer(9);
    EXPECT_EQ(vql_OtlStInsVal(ctx, &l, &value, c.before), 0);
    EXPECT_EQ(elementsOf(l), c.after);
    EXPECT_EQ(standin::listPosition(l), c.current);
  }
}

TEST_F(StandInLists, InsertionRefusals) {
  ValueCell unpositioned = ints({1, 2}), none = ints({}), text = values().string("x"), nine = values().integer(9);
  EXPECT_EQ(vql_OtlStInsVal(ctx, &unpositioned, &nine, 1), KYT_ST_NO_CURRENT);
  ValueCell positioned = ints({1, 2}, 0);
  // The list has a current element here, so the refusal can only come from the class of the value.
  EXPECT_EQ(vql_OtlStInsVal(ctx, &positioned, &text, 1), KYT_ST_INSERT_REFUSED);
  ValueCell strings = values().collection(KYT_LIST, KYT_STRING, {text});
  // A list argument is held to the same rule through its element class: strings do not go into a
  // list of Integer.
  EXPECT_EQ(vql_OtlStInsVal(ctx, &positioned, &strings, 1), KYT_ST_INSERT_REFUSED);
  // Freezing comes after the class checks, and the next call offers an Integer that would
  // otherwise fit, so each status has one cause.
  standin::freezeCollection(positioned);
  EXPECT_EQ(vql_OtlStInsVal(ctx, &positioned, &nine, 1), KYT_ST_REFUSED);
  // None of the three refused insertions left a partial change.
  EXPECT_EQ(elementsOf(positioned), (std::vector<int>{1, 2}));
  // A list without elements takes the value and stays without a current element.
  EXPECT_EQ(vql_OtlStInsVal(ctx, &none, &nine, 1), 0);
  EXPECT_EQ(elementsOf(none), std::vector<int>{9});
  EXPECT_EQ(standin::listPosition(none), -1);
}

TEST_F(StandInLists, ReplaceAndRemoveWorkOnTheCurrentElement) {
  ValueCell l = ints({1, 2, 3}, 1), nine = values().integer(9), text = values().string("x");
  EXPECT_EQ(vql_OtlStRepVal(ctx, &l, &nine, 0), 0);
  // The same mismatch of classes that insertion answers with KYT_ST_INSERT_REFUSED has a status of
  // its own in a replacement.
  EXPECT_EQ(vql_OtlStRepVal(ctx, &l, &text, 0), KYT_ST_NOT_ADDED);
  EXPECT_EQ(elementsOf(l), (std::vector<int>{1, 9, 3}));
  EXPECT_EQ(vql_OtlStRmvCrntVal(ctx, &l), 0);
  EXPECT_EQ(elementsOf(l), (std::vector<int>{1, 3}));
  // Removal does not move on to the element 3 that slides into the gap. The list has no current
  // element until it is positioned again, so the next removal and replacement are refused.
  EXPECT_EQ(standin::listPosition(l), -1);
  EXPECT_EQ(vql_OtlStRmvCrntVal(ctx, &l), KYT_ST_NO_CURRENT);
  EXPECT_EQ(vql_OtlStRepVal(ctx, &l, &nine, 0), KYT_ST_NO_CURRENT);
  // The index follows the changes: the removed value is no longer found.
  ValueCell removed = values().integer(9);
  // The list still holds 1 and 3, so the answer is that the value is missing, not that there are
  // no elements.
  EXPECT_EQ(vql_OtlStSearchList(ctx, &l, &removed), KYT_ST_NOT_IN_LIST);
}

TEST_F(StandInLists, SearchFindsTheFirstEqualElement) {
  // Elements 0 and 2 are the same number with different precision and scale, so 1.500 equals both
  // and the search has to settle on index 0.
  ValueCell l = values().collection(KYT_LIST, KYT_DECIMAL,
                                    {values().decimal("1.5", 3, 1), values().decimal("2", 3, 0),
                                     values().decimal("1.50", 4, 2)});
  ValueCell same = values().decimal("1.500", 5, 3), other = values().decimal("7", 3, 0);
  EXPECT_EQ(vql_OtlStSearchList(ctx, &l, &same), 0);
  EXPECT_EQ(standin::listPosition(l), 0);
  EXPECT_EQ(vql_OtlStSearchList(ctx, &l, &other), KYT_ST_NOT_IN_LIST);
  // A search without a match leaves the position of the last successful one.
  EXPECT_EQ(standin::listPosition(l), 0);
  ValueCell none = ints({});
  EXPECT_EQ(vql_OtlStSearchList(ctx, &none, &other), KYT_ST_NO_ELEMENTS);
}

TEST_F(StandInLists, ArraysAreFilled) {
  ValueCell cls = values().classObject(KYT_INTEGER), seven = values().integer(7), nil = values().nil();
  ValueCell text = values().string("x"), array{};
  // The 3 is the number of elements and the cell after it the value that fills them, which gives
  // 7, 7, 7.
  EXPECT_EQ(vql_OtlStGenArrayFromClass(ctx, 0, &cls, 4, 0, nullptr, 4, 0, 3, &seven, &array), 0);
  EXPECT_EQ(elementsOf(array), (std::vector<int>{7, 7, 7}));
  uint32_t kind = 0;
  int32_t n = 0;
  EXPECT_EQ(vql_OtlStGetCollectionType(ctx, &array, &kind, &n), 0);
  EXPECT_EQ(kind, static_cast<uint32_t>(KYT_ARRAY));
  EXPECT_EQ(n, 3);
  ValueCell untouched = kythost::untouched();
  // An Integer array takes neither NIL nor a string as its filling value, and the output cell is
  // not written in either case.
  EXPECT_EQ(vql_OtlStGenArrayFromClass(ctx, 0, &cls, 4, 0, nullptr, 4, 0, 3, &nil, &untouched), KYT_ST_NOT_ADDED);
  EXPECT_EQ(vql_OtlStGenArrayFromClass(ctx, 0, &cls, 4, 0, nullptr, 4, 0, 3, &text, &untouched), KYT_ST_NOT_ADDED);
  EXPECT_TRUE(kythost::isUntouched(untouched));
}

TEST_F(StandInLists, IteratorsOfADeletedCollection) {
  ValueCell bag = ints({1, 2}, -1, KYT_BAG), it{}, element{};
  ASSERT_EQ(vql_OtlStCreateIterator(ctx, &bag, 1, &it), 0);
  // The iterator is a resource of its own: deleting the bag makes it unusable but does not give it
  // back, so it must still be deleted.
  EXPECT_EQ(standin::counts().held[standin::Resource::Iterator], 1);
  ASSERT_EQ(vql_OtlStDelSet(ctx, &bag), 0);
  EXPECT_EQ(vql_OtlStGetElementByIterator(ctx, &it, 0, &element), KYT_ST_BAD_ITERATOR);
  EXPECT_EQ(vql_OtlStAdvanceIteratorPos(ctx, &it, 1), KYT_ST_BAD_ITERATOR);
  // The refused creation must leave the cell alone, because the next call deletes the first
  // iterator through it.
  EXPECT_EQ(vql_OtlStCreateIterator(ctx, &bag, 1, &it), KYT_ST_BAD_COLLECTION);
  EXPECT_EQ(vql_OtlStDeleteIterator(ctx, &it), 0);
  // A resource that is no longer held has no entry at all, so the key is looked for instead of
  // comparing a number with 0.
  EXPECT_EQ(standin::counts().held.count(standin::Resource::Iterator), 0u);
  EXPECT_EQ(vql_OtlStDeleteIterator(ctx, &it), KYT_ST_BAD_ITERATOR);
  ValueCell nil = values().nil();
  EXPECT_EQ(vql_OtlStDeleteIterator(ctx, &nil), KYT_ST_BAD_ITERATOR);
}

TEST_F(StandInLists, IteratorsWithoutElementsStandOnNone) {
  ValueCell bag = ints({}, -1, KYT_BAG), it{}, element{};
  ASSERT_EQ(vql_OtlStCreateIterator(ctx, &bag, 1, &it), 0);
  EXPECT_EQ(vql_OtlStGetElementByIterator(ctx, &it, 0, &element), KYT_ST_ITERATOR_END);
  // Setting the position succeeds even with nothing to stand on; only reading an element reports
  // the end.
  EXPECT_EQ(vql_OtlStSetIteratorPos(ctx, &it, 1), 0);
  EXPECT_EQ(vql_OtlStGetElementByIterator(ctx, &it, 0, &element), KYT_ST_ITERATOR_END);
  // Takes the collection, not an iterator, and gives back the iterators made on it.
  EXPECT_EQ(vql_OtlStDeleteAllIterator(ctx, &bag), 0);
  EXPECT_EQ(standin::iteratorCount(), 0);
}

TEST_F(StandInLists, RefValReadsArraysOnly) {
  ValueCell list = ints({1, 2}), result{};
  EXPECT_EQ(vql_OtlStRefVal(ctx, &list, 1, 0, &result), KYT_ST_BAD_COLLECTION);
}

TEST_F(StandInLists, SnapshotsCarryPositionsAndIterators) {
  ValueCell l = ints({1, 2, 3}, 0), it{};
  ASSERT_EQ(vql_OtlStCreateIterator(ctx, &l, 1, &it), 0);
  // Taken with the position at 0 and one iterator alive. The calls below move to index 2 and
  // delete the iterator, so both have to come back.
  const standin::Snapshot before = standin::snapshot();
  int32_t word = 0;
  ASSERT_EQ(vql_OtlStPostByOffsetForList(ctx, &l, 1, 0, &word), 0);
  ASSERT_EQ(vql_OtlStDeleteIterator(ctx, &it), 0);
  standin::restore(before);
  EXPECT_EQ(standin::listPosition(l), 0);
  EXPECT_EQ(standin::iteratorCount(), 1);
  // The cell from before the snapshot works again, so the restored iterator keeps its identity.
  EXPECT_EQ(vql_OtlStAdvanceIteratorPos(ctx, &it, 1), 0);
}

TEST_F(StandInLists, DecimalConversion) {
  // The last half byte is the sign, c for plus and d for minus, and a leading zero fills up whole
  // bytes. So 12 with precision 5 and scale 2 is 12.00, digits 01200 and then c. Rounding 1.449 in
  // steps would go 1.45, 1.5, 2; a single step gives 1. A scale larger than the precision is not
  // convertible.
  const struct {
    ValueCell value;
    int precision, scale, status;
    std::string digits;  // the packed digits in hex
  } cases[] = {
      {values().integer(12), 5, 2, 0, "01200c"},
      {values().decimal("1.25", 3, 2), 3, 1, 0, "013c"},
      {values().decimal("-1.25", 3, 2), 3, 1, 0, "013d"},
      {values().decimal("1.449", 4, 3), 2, 0, 0, "001c"},  // rounded once, not digit by digit
      {values().real(2.5), 2, 0, 0, "003c"},
      {values().integer(1000), 3, 0, KYTROV_OUT_OF_RANGE, ""},
      {values().string("1"), 3, 0, KYTROV_NOT_A_NUMBER, ""},
      {values().nil(), 3, 0, KYTROV_INVALID_VALUE, ""},
      {values().integer(1), 3, 4, KYTROV_NOT_CONVERTIBLE, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(kythost::render(c.value));
    ValueCell out = kythost::untouched();
    EXPECT_EQ(vql_RvbConvert3(ctx, &c.value, "systemCF", "Decimal", c.precision, c.scale, 0, &out, 0, 0, 1), c.status);
    if (c.status) {
      EXPECT_TRUE(kythost::isUntouched(out));
      continue;
    }
    const std::string shown = kythost::render(out);
    EXPECT_EQ(shown, "decimal(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ") " + c.digits);
  }
}

// Into Short, Integer and Float the nearest value, halves away from zero; precision and scale
// are not read.
TEST_F(StandInLists, ConversionIntoTheOtherNumbers) {
  // The range is checked after rounding: 32767.5 becomes 32768, one more than a Short holds. For
  // Float, 1e39 exceeds the largest finite value and NaN has no place in the range, so both get
  // the same status.
  const struct {
    ValueCell value;
    const char *cls;
    int status;
    std::string shown;
  } cases[] = {
      {values().real(0.5), "Integer", 0, "133 1"},
      {values().real(-2.5), "Short", 0, "131 -3"},
      {values().decimal("-1.49", 3, 2), "Integer", 0, "133 -1"},
      {values().real(32767.5), "Short", KYTROV_OUT_OF_RANGE, ""},
      {values().real(2147483647.0), "Integer", 0, "133 2147483647"},
      {values().real(1e300), "Integer", KYTROV_OUT_OF_RANGE, ""},
      {values().real(0.1), "Float", 0, "135 0.1"},
      {values().real(1e39), "Float", KYTROV_OUT_OF_RANGE, ""},
      {values().real(NAN), "Float", KYTROV_OUT_OF_RANGE, ""},
      {values().integer(7), "Boolean", KYTROV_NOT_CONVERTIBLE, ""},
      {values().nil(), "Short", KYTROV_INVALID_VALUE, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(kythost::render(c.value) + " into " + c.cls);
    ValueCell out = kythost::untouched();
    EXPECT_EQ(vql_RvbConvert3(ctx, &c.value, "systemCF", c.cls, 0, 0, 0, &out, 0, 0, 1), c.status);
    if (c.status) {
      EXPECT_TRUE(kythost::isUntouched(out));
      continue;
    }
    // The class number stands before the value, so a right number delivered in the wrong class
    // fails too.
    EXPECT_EQ(std::to_string(out.classNumber) + " " + kythost::render(out), c.shown);
  }
}

}  // namespace
