// How the stand-in stores a collection's elements: each comes back exactly as it went in,
// whatever its class and however the collection was made or changed, and sorting by the keys it
// takes once gives the class's order.
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "checked.h"

namespace {

using kyttest::StandIn;

// Runs collections through creation, copying, appending, positional changes and sorting, and
// compares what they hold with plain vectors or expected text. There are two ways to compare:
// expectHolds() checks cells and bodies byte by byte through same() and body(), while texts()
// checks the rendered values, which is enough for order but does not show a cell's reserved word.
// Positional calls act on the list's current position, so the tests set it with setListPosition()
// first.
class Storage : public StandIn {
 protected:
  MethodContext *ctx() { return standin::context(); }

  // Whether two cells hold the same value to the last bit: the whole cell for a class without a
  // body, the cell without its pointer and the body's bytes for the others.
  static bool same(const ValueCell &a, const ValueCell &b) {
    // Copies, because the body pointers are blanked below and the caller's cells must stay intact.
    ValueCell x = a, y = b;
    const uint16_t cls = a.classNumber;
    const bool bodied = cls == KYT_STRING || cls == KYT_BYTESEQUENCE || cls == KYT_DECIMAL || cls == KYT_REAL ||
                        cls == KYT_DATE || cls == KYT_TIME || cls == KYT_TIMESTAMP;
    if (!bodied) return std::memcmp(&x, &y, sizeof x) == 0;
    // Two equal values may have their bodies at different addresses, so the pointers are left out.
    // The cell comparison then runs first and covers the class number, so bodies are read only
    // when both cells are of the same class.
    x.payload.p = y.payload.p = nullptr;
    return std::memcmp(&x, &y, sizeof x) == 0 && body(a) == body(b);
  }
  // Valid only for the classes that same() lists as having a body: the default branch reads 32
  // bytes through the pointer and is meant for TimeStamps.
  static std::string body(const ValueCell &c) {
    const auto *p = static_cast<const char *>(c.payload.p);
    switch (c.classNumber) {
      case KYT_STRING: return p;
      case KYT_BYTESEQUENCE: {
        auto *v = static_cast<const ByteSequenceValue *>(c.payload.p);
        // Takes the length from the value, since a ByteSequence may contain zero bytes that would
        // end a C string early.
        return std::string(reinterpret_cast<const char *>(v->bytes), v->length);
      }
      case KYT_DECIMAL: {
        // Includes the type, so decimals of equal value but different precision or scale count as
        // different here.
        auto *v = static_cast<const DecimalValue *>(c.payload.p);
        return std::string(reinterpret_cast<const char *>(&v->type), sizeof v->type) +
               std::string(reinterpret_cast<const char *>(v->digits), v->type.length);
      }
      case KYT_REAL: return std::string(p, 8);
      case KYT_DATE: return std::string(p, sizeof(DateValue));
      case KYT_TIME: return std::string(p, 24);
      default: return std::string(p, 32);
    }
  }
  void expectHolds(const ValueCell &collection, const std::vector<ValueCell> &expected) {
    const std::vector<ValueCell> got = values().elementsOf(collection);
    // Must be fatal, as the loop indexes expected by got's size. It leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(same(got[i], expected[i])) << "element " << i << ": " << kythost::render(got[i]);
  }
  std::string texts(const ValueCell &c) {
    std::string out;
    for (const ValueCell &e : values().elementsOf(c)) out += (out.empty() ? "" : " ") + kythost::render(e);
    return out;
  }
};

TEST_F(Storage, ElementsComeBackAsTheyWentInWhateverTheirClass) {
  kythost::Values &v = values();
  ValueCell stray = v.integer(5);
  // The low half is the Integer's value 5 and the high half is bits that no Integer needs. A store
  // that kept 32 bits per element would return 5 but lose the rest, and same() would notice.
  const uint64_t strayBits = uint64_t{0xDEAD} << 32 | 5;
  std::memcpy(&stray.payload, &strayBits, sizeof strayBits);
  ValueCell reserved = v.integer(6);
  reserved.reserved = 9;
  ValueCell otherFamily = v.classObject(140);
  otherFamily.family = 7;
  const ValueCell instance{7, 300, 0, {.i = 11}};
  struct Case {
    const char *label;
    int cls;
    std::vector<ValueCell> elements;
    // Applies to every case that names no family; the instances give 7 to match their cells.
    uint16_t family = KYT_SYSTEM_FAMILY;
  };
  // The cases pair cells that fit a compact form with cells that do not, such as stray bits, a set
  // reserved word or a foreign class among Integers. Negative zero equals positive zero under ==,
  // so only the comparison of bits shows that its sign survived. The ByteSequence gives its length
  // explicitly because its first byte is zero.
  const std::vector<Case> cases = {
      {"Integers", KYT_INTEGER, {v.integer(5), v.integer(-7), v.integer(INT32_MIN)}},
      {"Shorts, sign-extended", KYT_SHORT, {v.shortValue(-3), v.shortValue(32767)}},
      {"Booleans", KYT_BOOLEAN, {v.boolean(true), v.boolean(false)}},
      {"Floats, zero of either sign", KYT_FLOAT, {v.floatValue(-0.0f), v.floatValue(1.5f)}},
      {"an Integer with stray payload bits among others", KYT_INTEGER, {v.integer(1), stray, v.integer(2)}},
      {"an Integer with its reserved word set", KYT_INTEGER, {reserved, v.integer(2)}},
      {"Reals", KYT_REAL, {v.real(2.5), v.real(-0.0)}},
      {"Dates", KYT_DATE, {v.date(2000, 2, 29), v.date(1, 1, 1)}},
      {"Times", KYT_TIME, {v.time(8, 15, 30, 250), v.time(23, 59, 59, 999999, KYT_ZONE_RELATIVE)}},
      {"TimeStamps", KYT_TIMESTAMP, {v.timestamp(2024, 2, 29, 13, 45, 0, 7)}},
      {"Decimals of several scales", KYT_DECIMAL, {v.decimal("1.50", 6, 2), v.decimal("-12", 3, 0)}},
      {"Strings, an empty one too", KYT_STRING, {v.string("abc"), v.string(""), v.string(std::string(300, 'x'))}},
      {"ByteSequences with zero bytes", KYT_BYTESEQUENCE, {v.bytes(std::string("\0a", 2)), v.bytes("")}},
      {"class objects of two families", KYT_CLASS_OBJECT, {v.classObject(133), otherFamily}},
      {"instances", 300, {instance}, 7},
      {"classes mixed by the instrument", KYT_INTEGER, {v.integer(1), v.string("two"), v.real(3.0), v.integer(4)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const ValueCell bag = values().collection(KYT_BAG, c.cls, c.elements, c.family);
    expectHolds(bag, c.elements);
    ValueCell list{};
    ASSERT_EQ(vql_OtlStCopySet(ctx(), 0, &bag, 0, 1, KYT_LIST, &list), 0);
    expectHolds(list, c.elements);
    // Appending a collection to itself reads the elements that it is adding to.
    ASSERT_EQ(vql_OtlStAppend(ctx(), 0, &list, &list, 0, 0, nullptr), 0);
    // The old elements come first and then the same ones again, so three Integers become six in
    // the order 1 2 3 1 2 3.
    std::vector<ValueCell> twice = c.elements;
    twice.insert(twice.end(), c.elements.begin(), c.elements.end());
    expectHolds(list, twice);
  }
}

TEST_F(Storage, InPlaceChangesOfALongListKeepItsElementsAndTheirLookup) {
  // Long texts from a small pool: replaced and removed bodies soon make most of the block, so
  // that the store and the index both take their unused bytes back many times.
  std::vector<std::string> pool;
  // The letters repeat after 26, so texts 0 and 26 share their first 200 characters and differ
  // only in the number at the end. Lookup must therefore compare whole texts.
  for (int i = 0; i < 30; ++i) pool.push_back(std::string(200, static_cast<char>('a' + i % 26)) + std::to_string(i));
  // The fixed seed gives the same sequence of steps on each run, so a failing step can be
  // reproduced.
  std::mt19937 random(11);
  std::vector<std::string> model;
  ValueCell list = values().collection(KYT_LIST, KYT_STRING, {});
  for (int step = 0; step < 4000; ++step) {
    const std::string &text = pool[random() % pool.size()];
    const ValueCell value = values().string(text);
    // The -1 for an empty list also avoids a remainder by zero. The cases below use it to skip
    // changes that need a current element.
    const int64_t at = model.empty() ? -1 : static_cast<int64_t>(random() % model.size());
    if (at >= 0) standin::setListPosition(list, at);
    // Stretches of list moves, which rebuild the list now and then, and stretches of adds and
    // removals alone, which leave the bytes of removed texts unused in the store and the index.
    const bool listMoves = step / 500 % 2 == 0;
    // List moves draw 0 to 4: two chances in five to insert, one each to replace, to remove at the
    // position and to remove by value. The other stretches draw 4 or 5, which is removal by value
    // or an add at the end.
    switch (listMoves ? random() % 5 : 4 + random() % 2) {
      case 0:
      case 1: {
        const bool before = random() % 2;
        ASSERT_EQ(vql_OtlStInsVal(ctx(), &list, &value, before), 0);
        // With the position at 2, inserting before puts the text at index 2 and inserting after at
        // index 3. In an empty list both mean index 0.
        model.insert(model.begin() + (at < 0 ? 0 : before ? at : at + 1), text);
        break;
      }
      case 2:
        if (at < 0) break;
        ASSERT_EQ(vql_OtlStRepVal(ctx(), &list, &value, 0), 0);
        model[static_cast<size_t>(at)] = text;
        break;
      case 3:
        if (at < 0) break;
        ASSERT_EQ(vql_OtlStRmvCrntVal(ctx(), &list), 0);
        model.erase(model.begin() + at);
        break;
      case 5:
        ASSERT_EQ(vql_OtlStAddVal(ctx(), &list, &value, 0), 0);
        model.push_back(text);
        break;
      default: {
        // The model drops the first equal text, so the list must do the same: with duplicates,
        // removing a later one would show up as a wrong order.
        auto found = std::find(model.begin(), model.end(), text);
        const int st = vql_OtlStDirectRmvVal(ctx(), &list, &value);
        if (found == model.end()) {
          ASSERT_EQ(st, KYT_ST_NOT_PRESENT);
        } else {
          // Both statuses count as a removal, so the model follows either way.
          ASSERT_TRUE(st == 0 || st == KYT_ST_NO_ELEMENTS);
          model.erase(found);
        }
      }
    }
    // The full comparison runs after every fiftieth step, starting with step 0, because it reads
    // the whole list and looks up all 30 texts.
    if (step % 50 != 0) continue;
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<ValueCell> expected;
    for (const std::string &t : model) expected.push_back(values().string(t));
    expectHolds(list, expected);
    for (const std::string &t : pool) {
      // Neither answer is -1, so an output left unwritten fails for a text that is present. Absent
      // texts are probed too, which catches an index that still finds removed ones.
      int contained = -1;
      const ValueCell probe = values().string(t);
      ASSERT_EQ(vql_OtlStSubset(ctx(), &list, &probe, &contained), 0);
      // The message shows the last two letters and the number, such as "aa26", instead of 200
      // repeated letters.
      EXPECT_EQ(contained == 1, std::count(model.begin(), model.end(), t) > 0) << t.substr(198);
    }
  }
}

TEST_F(Storage, ALongListInsertedIntoItselfAndReplacedByAnotherClass) {
  kythost::Values &v = values();
  ValueCell list = values().collection(KYT_LIST, KYT_INTEGER, {v.integer(1), v.integer(2)});
  standin::setListPosition(list, 0);
  // The last argument 0 inserts after position 0, so 1 2 goes in between the 1 and the 2. The call
  // must read the original two elements, not those it is adding.
  ASSERT_EQ(vql_OtlStInsVal(ctx(), &list, &list, 0), 0);
  EXPECT_EQ(texts(list), "1 1 2 2");
  // The instrument may put any cell in place: the store takes whole cells from then on.
  ValueCell stray = v.integer(7);
  stray.reserved = 1;
  standin::setListPosition(list, 3);
  ASSERT_EQ(vql_OtlStRepVal(ctx(), &list, &stray, 0), 0);
  // Compares cells rather than texts, because the reserved word does not show in the rendering.
  expectHolds(list, {v.integer(1), v.integer(1), v.integer(2), stray});
}

TEST_F(Storage, SortingByKeysTakenOnceFollowsTheClassOrder) {
  kythost::Values &v = values();
  ValueCell stray = v.integer(5);
  stray.reserved = 1;
  struct Case {
    const char *label;
    int cls;
    std::vector<ValueCell> elements;
    // 1 sorts ascending and 2 descending.
    int order;
    const char *sorted;
  };
  // The String cases put ties at the 8th and 16th byte, where a key of fixed length cannot decide.
  // "abcdefghijklmnoq" differs at byte 16 and so sorts after longer texts, and the byte 0xff must
  // compare as unsigned to come last. For ByteSequences, X"" and X"00" look the same once padded
  // with zeros, so the length has to decide. Decimals 1.5 and 1.50 are equal and keep their input
  // order, which reversing an ascending result would break.
  const std::vector<Case> cases = {
      {"Strings that share their first 8 bytes, or are the start of another", KYT_STRING,
       {v.string("key-12345678b"), v.string("key-12345678"), v.string("key-1234"), v.string("key-12345678a"),
        v.string("key-\xff"), v.string("k"), v.string("")},
       1, "\"\" \"k\" \"key-1234\" \"key-12345678\" \"key-12345678a\" \"key-12345678b\" \"key-\xff\""},
      {"Strings longer than 16 bytes that share their first 16", KYT_STRING,
       {v.string("abcdefghijklmnopq"), v.string("abcdefghijklmnop"), v.string("abcdefghijklmnopa"),
        v.string("abcdefghijklmnoq")},
       1, "\"abcdefghijklmnop\" \"abcdefghijklmnopa\" \"abcdefghijklmnopq\" \"abcdefghijklmnoq\""},
      {"the same, descending", KYT_STRING,
       {v.string("key-12345678b"), v.string("key-1234"), v.string("key-12345678")}, 2,
       "\"key-12345678b\" \"key-12345678\" \"key-1234\""},
      {"ByteSequences of zero bytes", KYT_BYTESEQUENCE,
       {v.bytes(std::string("\0\0", 2)), v.bytes(""), v.bytes(std::string("\0\1", 2)), v.bytes(std::string(1, '\0'))},
       1, "X\"\" X\"00\" X\"0000\" X\"0001\""},
      {"Integers at both ends of their range", KYT_INTEGER,
       {v.integer(INT32_MAX), v.integer(INT32_MIN), v.integer(0), v.integer(-1)}, 2,
       "2147483647 0 -1 -2147483648"},
      {"Shorts", KYT_SHORT, {v.shortValue(-3), v.shortValue(5), v.shortValue(-32768), v.shortValue(32767)}, 1,
       "-32768 -3 5 32767"},
      {"Booleans", KYT_BOOLEAN, {v.boolean(true), v.boolean(false), v.boolean(true)}, 1, "FALSE TRUE TRUE"},
      {"Integers stored as whole cells", KYT_INTEGER, {v.integer(9), stray, v.integer(-2)}, 1, "-2 5 9"},
      {"equal Decimals keep their order, descending too", KYT_DECIMAL,
       {v.decimal("1.5", 3, 1), v.decimal("2", 1, 0), v.decimal("1.50", 6, 2)}, 2,
       "decimal(1,0) 2c decimal(3,1) 015c decimal(6,2) 0000150c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const ValueCell bag = values().collection(KYT_BAG, c.cls, c.elements);
    ValueCell out{};
    // The class object of the elements' own class is passed as what to sort by, so the elements
    // are ordered by their own values.
    ASSERT_EQ(vql_OtlStSort(ctx(), 0, &bag, v.classObject(c.cls), 0, 1, c.order, 0, &out), 0);
    EXPECT_EQ(texts(out), c.sorted);
  }
}

}  // namespace
