// The stand-in's collections on their own: element equality and order of every class, the
// bodies it hands back, scans as resources, frozen collections, and the world copied by value.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <cstring>
#include <map>
#include <random>

#include "checked.h"

namespace {

using kyttest::StandIn;

class Collections : public StandIn {
 protected:
  MethodContext *ctx() { return standin::context(); }
  // This passes no family, so it suits the system classes; a collection of instances has to be
  // built with values().collection and its family.
  ValueCell bag(int cls, std::vector<ValueCell> elements, int kind = KYT_BAG) {
    return values().collection(kind, cls, std::move(elements));
  }
  bool holds(const ValueCell &c, const ValueCell &v) {
    int contained = -1;
    EXPECT_EQ(vql_OtlStSubset(ctx(), &c, &v, &contained), 0);
    return contained == 1;
  }
  // Elements are joined by one blank. Strings are rendered in quotes, so an empty string is still
  // visible in the expected text.
  std::string texts(const ValueCell &c) {
    std::string out;
    for (const ValueCell &e : values().elementsOf(c)) out += (out.empty() ? "" : " ") + kythost::render(e);
    return out;
  }
};

TEST_F(Collections, ElementsAreEqualByValueInEveryClass) {
  kythost::Values &v = values();
  // The zone is read while the value is built, so it is set just before and put back just after.
  // 10:30 in zone +1 and 9:30 in zone 0 are the same instant, hence equal, though their clock
  // readings differ.
  auto timeAt = [&](int hour, int zoneHours) {
    standin::setZone(zoneHours, 0);
    ValueCell t = v.time(hour, 30, 0, 0);
    standin::setZone(0, 0);
    return t;
  };
  // 01:00 on day 2 in zone +2 is 23:00 on day 1 in zone 0, so equality has to carry the shift into
  // the date.
  auto stampAt = [&](int day, int hour, int zoneHours) {
    standin::setZone(zoneHours, 0);
    ValueCell t = v.timestamp(2000, 1, day, hour, 0, 0, 0);
    standin::setZone(0, 0);
    return t;
  };
  struct Case {
    const char *label;
    int cls;
    ValueCell stored, asked;
    bool equal;
  };
  // Two instances of one class that differ in the identity held in payload.i, 11 and 12, and in
  // nothing else.
  const ValueCell instanceA{7, 300, 0, {.i = 11}}, instanceB{7, 300, 0, {.i = 12}};
  const std::vector<Case> cases = {
      {"Short", KYT_SHORT, v.shortValue(-3), v.shortValue(-3), true},
      {"Integer", KYT_INTEGER, v.integer(5), v.integer(6), false},
      {"Float zero of either sign", KYT_FLOAT, v.floatValue(0.0f), v.floatValue(-0.0f), true},
      {"Real", KYT_REAL, v.real(2.5), v.real(2.5), true},
      {"Decimal whatever its scale", KYT_DECIMAL, v.decimal("1.50", 6, 2), v.decimal("1.5", 3, 1), true},
      {"Decimal zero of either sign", KYT_DECIMAL, v.decimal("-0", 4, 2), v.decimal("0", 2, 0), true},
      {"Decimal values apart", KYT_DECIMAL, v.decimal("1.05", 6, 2), v.decimal("1.5", 3, 1), false},
      {"String by its bytes", KYT_STRING, v.string("ab"), v.string("ab"), true},
      {"String with a trailing blank", KYT_STRING, v.string("ab"), v.string("ab "), false},
      {"String by case", KYT_STRING, v.string("ab"), v.string("AB"), false},
      {"ByteSequence with a zero byte", KYT_BYTESEQUENCE, v.bytes(std::string("\0a", 2)), v.bytes(std::string("\0a", 2)), true},
      {"ByteSequence apart", KYT_BYTESEQUENCE, v.bytes(std::string("\0a", 2)), v.bytes(std::string("\0b", 2)), false},
      {"Boolean", KYT_BOOLEAN, v.boolean(true), v.boolean(true), true},
      {"Date", KYT_DATE, v.date(2000, 2, 29), v.date(2000, 2, 29), true},
      {"Date a day apart", KYT_DATE, v.date(2000, 2, 29), v.date(2000, 3, 1), false},
      {"Time by instant", KYT_TIME, timeAt(10, 1), timeAt(9, 0), true},
      {"Time at one clock reading in two zones", KYT_TIME, timeAt(10, 1), timeAt(10, 0), false},
      {"TimeStamp across midnight", KYT_TIMESTAMP, stampAt(2, 1, 2), stampAt(1, 23, 0), true},
      {"class objects", KYT_CLASS_OBJECT, v.classObject(133), v.classObject(133), true},
      {"instances by identity", 300, instanceA, instanceB, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The instances belong to family 7, which bag() cannot pass on, so their collection is built
    // directly.
    ValueCell coll = c.cls == 300 ? values().collection(KYT_BAG, 300, {c.stored}, 7) : bag(c.cls, {c.stored});
    EXPECT_EQ(holds(coll, c.asked), c.equal);
  }
}

TEST_F(Collections, SortAndExtremesFollowTheClassOrder) {
  kythost::Values &v = values();
  auto sorted = [&](const ValueCell &c, int order) {
    ValueCell out{};
    EXPECT_EQ(vql_OtlStSort(ctx(), 0, &c, v.classObject(0), 0, 1, order, 0, &out), 0);
    return texts(out);
  };
  // The last letter is two bytes, C3 A9. Compared as signed chars they would be negative and sort
  // before "Z"; as unsigned they come after "z".
  ValueCell texts1 = bag(KYT_STRING, {v.string("z"), v.string("\xc3\xa9"), v.string("Z"), v.string("")});
  EXPECT_EQ(sorted(texts1, 1), "\"\" \"Z\" \"z\" \"\xc3\xa9\"") << "bytes as unsigned";
  ValueCell decimals = bag(KYT_DECIMAL, {v.decimal("2", 3, 0), v.decimal("-1.25", 6, 2), v.decimal("1.9", 4, 1)});
  ValueCell sortedDecimals{};
  ASSERT_EQ(vql_OtlStSort(ctx(), 0, &decimals, v.classObject(0), 0, 1, 2, 0, &sortedDecimals), 0);
  // Descending order is 2, 1.9, -1.25. The values are compared across different scales, yet each
  // element keeps its own precision and scale. In the packed digits a final c marks plus and d
  // marks minus.
  EXPECT_EQ(texts(sortedDecimals), "decimal(3,0) 002c decimal(4,1) 00019c decimal(6,2) 0000125d");
  // The value 3 is in the list twice and must come out twice, so sorting drops no duplicates.
  ValueCell ints = bag(KYT_INTEGER, {v.integer(3), v.integer(-7), v.integer(3), v.integer(10)}, KYT_LIST);
  EXPECT_EQ(sorted(ints, 2), "10 3 3 -7");
  ValueCell out{};
  ASSERT_EQ(vql_OtlStMin(ctx(), &ints, 1, nullptr, &out), 0);
  EXPECT_EQ(kythost::render(out), "-7");
  // Booleans have equality but no order, so even a single element has no maximum. The empty
  // collection below is refused with a different status.
  ValueCell flags = bag(KYT_BOOLEAN, {v.boolean(true)});
  EXPECT_EQ(vql_OtlStMax(ctx(), &flags, 1, nullptr, &out), KYT_ST_NOT_ORDERED);
  ValueCell none = bag(KYT_INTEGER, {});
  EXPECT_EQ(vql_OtlStMax(ctx(), &none, 1, nullptr, &out), KYT_ST_NO_ELEMENTS);
}

// Long enough that the numbers are read several at a time, with the extremes in the first, the
// middle and the last elements and more than once.
TEST_F(Collections, ExtremesOfManyNumbers) {
  kythost::Values &v = values();
  struct Case {
    int cls;
    std::vector<int> numbers;
    const char *max, *min;
  };
  // The lengths 11, 17, 10 and 9 are uneven, so a block-wise read has elements left over at the
  // end. In the second case the maximum is the very last of 17 and would be missed if those were
  // skipped. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an
  // int.
  const Case cases[] = {
      {KYT_INTEGER, {5, -3, 12, 7, 0, -20, 12, 4, 9, 1, -20}, "12", "-20"},
      {KYT_INTEGER, {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 2147483647}, "2147483647", "-8"},
      {KYT_INTEGER, {3, 3, 3, 3, 3, 3, 3, 3, -2147483647 - 1, 3}, "3", "-2147483648"},
      {KYT_SHORT, {-1, 5, -32768, 32767, 2, 3, 4, 5, 6}, "32767", "-32768"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    std::vector<ValueCell> cells;
    for (int n : c.numbers)
      cells.push_back(c.cls == KYT_SHORT ? v.shortValue(static_cast<int16_t>(n)) : v.integer(n));
    const ValueCell numbers = bag(c.cls, cells);
    ValueCell out{};
    ASSERT_EQ(vql_OtlStMax(ctx(), &numbers, 1, nullptr, &out), 0);
    EXPECT_EQ(kythost::render(out), c.max);
    ASSERT_EQ(vql_OtlStMin(ctx(), &numbers, 1, nullptr, &out), 0);
    EXPECT_EQ(kythost::render(out), c.min);
  }
}

TEST_F(Collections, ElementsComeBackAsCopiesInTheResultPoolOrTheCallersArea) {
  kythost::Values &v = values();
  ValueCell strings = bag(KYT_STRING, {v.string("abcdef")});
  ASSERT_EQ(vql_OtlStOpenScan(ctx(), &strings, 1), 0);
  // Counted after the scan is opened and before the element is fetched, so the difference of one
  // is the copy itself.
  const int blocks = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  ValueCell out{};
  ASSERT_EQ(vql_OtlStGet(ctx(), &strings, nullptr, &out, 1, 0), 0);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), blocks + 1);
  // The collection is deleted while its scan is still open and before the copy is read, which
  // tests both the release of the scan and the independence of the copy.
  ASSERT_EQ(vql_OtlStDelSet(ctx(), &strings), 0);
  EXPECT_STREQ(static_cast<const char *>(out.payload.p), "abcdef") << "the copy outlives the collection";
  EXPECT_EQ(standin::counts().held.count(standin::Resource::Scan), 0u) << "deleting gives back its scan";
  // The copied body belongs to the caller, who must free it from the result pool.
  EXPECT_EQ(vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, out.payload.p), 0);

  char buffer[8] = {};
  // A capacity of 4 leaves room for three characters and the terminating zero, so "abcdef" becomes
  // "abc".
  ResultArea area{0, 0, 4, buffer};
  ValueCell more = bag(KYT_STRING, {v.string("abcdef")});
  ASSERT_EQ(vql_OtlStMax(ctx(), &more, 1, &area, &out), 0);
  EXPECT_EQ(out.payload.p, buffer);
  EXPECT_STREQ(buffer, "abc") << "cut to capacity-1";

  // The same capacity of 4 keeps all four bytes here, because a byte sequence carries its length
  // and needs no terminator.
  ValueCell bytes = bag(KYT_BYTESEQUENCE, {v.bytes("wxyz")});
  ASSERT_EQ(vql_OtlStMin(ctx(), &bytes, 1, &area, &out), 0);
  auto *seq = static_cast<const ByteSequenceValue *>(out.payload.p);
  EXPECT_EQ(seq->length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(seq->bytes), seq->length), "wxyz");

  ValueCell decimals = bag(KYT_DECIMAL, {v.decimal("12.5", 5, 1)});
  // Five digits and a sign take 3 bytes packed, more than the capacity of 2. The area itself is
  // expected to change: it ends up pointing at the digits of the returned value, with state 1 and
  // capacity 10.
  ResultArea decimalArea{0, 0, 2, buffer};
  ASSERT_EQ(vql_OtlStMax(ctx(), &decimals, 1, &decimalArea, &out), 0);
  auto *d = static_cast<const DecimalValue *>(out.payload.p);
  EXPECT_EQ(decimalArea.state, 1);
  EXPECT_EQ(decimalArea.capacity, 10);
  EXPECT_EQ(decimalArea.buffer, reinterpret_cast<char *>(d->digits));

  ValueCell times = bag(KYT_TIME, {v.time(8, 15, 30, 250)});
  ASSERT_EQ(vql_OtlStMax(ctx(), &times, 1, nullptr, &out), 0);
  auto *t = static_cast<const TimeValue *>(out.payload.p);
  EXPECT_EQ(t->time.hour, 8);
  EXPECT_EQ(t->time.microsecond, 250u);
  uint32_t tail = 1;
  // The copy by memcpy reads the bytes at offset 24 whatever type the struct gives them.
  std::memcpy(&tail, reinterpret_cast<const char *>(t) + 24, sizeof tail);
  EXPECT_EQ(tail, 0u) << "the 4 bytes an element does not keep come back zero";
}

TEST_F(Collections, ScansAreResourcesAndStatesOfTheirCollection) {
  kythost::Values &v = values();
  ValueCell none = bag(KYT_INTEGER, {}), two = bag(KYT_INTEGER, {v.integer(1), v.integer(2)});
  // An empty collection refuses both the opening and the closing of a scan with
  // KYT_ST_NO_ELEMENTS; one with elements but no scan answers KYT_ST_NO_SCAN. None of these
  // refusals may count as a held scan.
  EXPECT_EQ(vql_OtlStOpenScan(ctx(), &none, 1), KYT_ST_NO_ELEMENTS);
  EXPECT_EQ(vql_OtlStCloseScanNoErrMsg(ctx(), &none), KYT_ST_NO_ELEMENTS);
  EXPECT_EQ(vql_OtlStCloseScanNoErrMsg(ctx(), &two), KYT_ST_NO_SCAN);
  EXPECT_TRUE(standin::counts().held.empty());
  ASSERT_EQ(vql_OtlStOpenScan(ctx(), &two, 0), 0);
  EXPECT_EQ(standin::counts().held.at(standin::Resource::Scan), 1);
  // A collection has at most one scan open, and a second opening is refused even when it asks for
  // the other direction.
  EXPECT_EQ(vql_OtlStOpenScan(ctx(), &two, 1), KYT_ST_SCAN_OPEN);
  // Taken with the scan open but before the first element is fetched, so restoring it must bring
  // back both the open scan and its starting position.
  const standin::Snapshot open = standin::snapshot();
  const std::string contents = standin::objectDigest(two);
  ValueCell out{};
  ASSERT_EQ(vql_OtlStGet(ctx(), &two, nullptr, &out, 1, 0), 0);
  EXPECT_EQ(out.payload.i, 2) << "from the bottom";
  EXPECT_EQ(standin::objectDigest(two), contents) << "a scan is no change of the contents";
  EXPECT_EQ(vql_OtlStCheckEoi(ctx(), &two, 1), 0);
  ASSERT_EQ(vql_OtlStCloseScan(ctx(), &two), 0);
  EXPECT_TRUE(standin::counts().held.empty() || standin::counts().held.count(standin::Resource::Scan) == 0);
  EXPECT_EQ(vql_OtlStGet(ctx(), &two, nullptr, &out, 1, 0), KYT_ST_NO_SCAN_OPEN);
  // The scan has been closed since the snapshot. After the restore it is open again at its start,
  // so the next fetch yields 2 once more and not 1.
  standin::restore(open);
  EXPECT_TRUE(standin::scanIsOpen(two));
  EXPECT_EQ(standin::counts().held.at(standin::Resource::Scan), 1) << "the count travels with the world";
  ASSERT_EQ(vql_OtlStGet(ctx(), &two, nullptr, &out, 1, 0), 0);
  EXPECT_EQ(out.payload.i, 2) << "the position travels too";
  ASSERT_EQ(vql_OtlStCloseScan(ctx(), &two), 0);
}

TEST_F(Collections, ChangesAndTheirRefusals) {
  kythost::Values &v = values();
  ValueCell set = bag(KYT_INTEGER, {v.integer(1)}, KYT_SET), other = bag(KYT_INTEGER, {v.integer(2), v.integer(1)});
  const ValueCell text = v.string("x"), nil = v.nil(), two = v.integer(2);
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &set, &text, 0), KYT_ST_NOT_ADDED);
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &set, &nil, 0), KYT_ST_NOT_ADDED);
  // With the flag at 1 a duplicate refuses the whole append: 2 comes first and would fit, but 1 is
  // already in the set, so neither is added. With 0, below, the duplicate is skipped and 2 goes
  // in.
  EXPECT_EQ(vql_OtlStAppend(ctx(), 0, &set, &other, 1, 0, nullptr), KYT_ST_DUPLICATE);
  EXPECT_EQ(texts(set), "1") << "a refused append adds nothing";
  EXPECT_EQ(vql_OtlStAppend(ctx(), 0, &set, &other, 0, 0, nullptr), 0);
  EXPECT_EQ(texts(set), "1 2");
  const std::string before = standin::objectDigest(set);
  // Freezing blocks adding and removing alike. The digest is compared afterwards because a refusal
  // must not leave a half-made change.
  standin::freezeCollection(set);
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &set, &two, 0), KYT_ST_REFUSED);
  EXPECT_EQ(vql_OtlStDirectRmvVal(ctx(), &set, &two), KYT_ST_REFUSED);
  EXPECT_EQ(standin::objectDigest(set), before);
  standin::freezeCollection(set, false);
  EXPECT_EQ(vql_OtlStDirectRmvVal(ctx(), &set, &two), 0);
  EXPECT_NE(standin::objectDigest(set), before) << "a change of the contents shows in the digest";
  ValueCell out{};
  const int collections = standin::collectionCount();
  const ValueCell one = v.integer(1);
  // The set is back to its single element 1, so a copy without 1 would be empty. The call answers
  // with a status and must not create that empty collection.
  EXPECT_EQ(vql_OtlStRmvVal(ctx(), 0, &set, &one, 0, &out), KYT_ST_NO_ELEMENTS);
  EXPECT_EQ(standin::collectionCount(), collections) << "no new collection when none would be left";
  ValueCell classes = values().collection(KYT_SET, KYT_CLASS_OBJECT, {});
  const ValueCell cls = v.classObject(133);
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &classes, &cls, 1), 0);
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &classes, &cls, 1), KYT_ST_DUPLICATE);
  ValueCell target{};
  EXPECT_EQ(vql_OtlGetTargetClass(ctx(), &target), KYT_ST_BAD_COLLECTION) << "no target set";
  const ValueCell bad{1, 0x7C00, 0, {.i = 999}};
  EXPECT_EQ(vql_OtlStCount(ctx(), &bad, &out), KYT_ST_BAD_COLLECTION);
  // The set holds integers and the other collection class objects. The status names the second
  // operand as the bad one.
  EXPECT_EQ(vql_OtlStUnion(ctx(), 0, &set, &classes, 0, &out), KYT_ST_BAD_SECOND) << "another element class";
}

TEST_F(Collections, TheWorldCopiesCollectionsByValue) {
  kythost::Values &v = values();
  ValueCell c = bag(KYT_STRING, {v.string("kept")});
  const standin::Snapshot before = standin::snapshot();
  const ValueCell added = v.string("added");
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &c, &added, 0), 0);
  EXPECT_EQ(texts(c), "\"kept\" \"added\"");
  standin::restore(before);
  // The element list and the lookup are checked separately: texts() goes through the elements,
  // while vql_OtlStSubset asks for the value itself.
  EXPECT_EQ(texts(c), "\"kept\"");
  int contained = 0;
  ASSERT_EQ(vql_OtlStSubset(ctx(), &c, &added, &contained), 0);
  EXPECT_EQ(contained, 0) << "the index came back with the elements";
}

TEST_F(Collections, MembershipKeepsUpWithManyAddsAndRemovals) {
  // A small range of values, so that removals often hit keys that collided with others.
  std::mt19937 random(7);
  // The number of occurrences per value, since a bag keeps duplicates and a removal takes out one
  // of them.
  std::map<int, int> model;
  ValueCell c = bag(KYT_INTEGER, {});
  for (int step = 0; step < 20000; ++step) {
    const ValueCell v = values().integer(static_cast<int>(random() % 300));
    // About two steps in three add, so the bag grows over the run while removals keep disturbing
    // it.
    const bool adding = random() % 3 != 0;
    if (adding) {
      ASSERT_EQ(vql_OtlStAddVal(ctx(), &c, &v, 0), 0);
      ++model[v.payload.i];
    } else {
      const int st = vql_OtlStDirectRmvVal(ctx(), &c, &v);
      // A value not seen before gets a count of 0 here, which is the right answer for it.
      if (model[v.payload.i] == 0) {
        ASSERT_EQ(st, KYT_ST_NOT_PRESENT);
      } else {
        --model[v.payload.i];
        // Either status means the value was taken out, so the model is reduced in both cases.
        ASSERT_TRUE(st == 0 || st == KYT_ST_NO_ELEMENTS);
      }
    }
    // Asking for all 300 values is costly, so it is done at step 0 and each 997th step after it,
    // the last being 19940: 21 full comparisons in 20000 steps.
    if (step % 997 != 0) continue;
    for (int x = 0; x < 300; ++x) ASSERT_EQ(holds(c, values().integer(x)), model[x] > 0) << "step " << step << ", value " << x;
  }
}

// The numeric classes are compared with keys of their own width: any other is noted as misuse.
TEST_F(Collections, SortNotesANumericKeyOfTheWrongWidth) {
  kythost::Values &v = values();
  ValueCell ints = bag(KYT_INTEGER, {v.integer(2), v.integer(1)});
  struct Key { int cls; int32_t width; bool misused; };
  // The width is judged by the key's class and not by the elements, which are integers throughout.
  // Float with 8 and Integer with 0 are wrong; Decimal goes with 0, and Date is not numeric, so
  // its 3 is not held against it.
  for (const Key &k : {Key{KYT_INTEGER, 4, false}, Key{KYT_SHORT, 2, false}, Key{KYT_REAL, 8, false},
                       Key{KYT_DECIMAL, 0, false}, Key{KYT_FLOAT, 8, true}, Key{KYT_INTEGER, 0, true},
                       Key{KYT_DATE, 3, false}}) {
    SCOPED_TRACE(testing::Message() << k.cls << " width " << k.width);
    // Notes of misuse pile up, so without this the row after a misused key would count that note
    // as its own.
    standin::clearMisuse();
    ValueCell out{};
    EXPECT_EQ(vql_OtlStSort(ctx(), 0, &ints, v.classObject(k.cls), k.width, 1, 1, 0, &out), 0);
    EXPECT_EQ(texts(out), "1 2") << "sorted all the same";
    EXPECT_EQ(standin::misuse().size(), k.misused ? 1u : 0u);
  }
  standin::clearMisuse();
}

}  // namespace
