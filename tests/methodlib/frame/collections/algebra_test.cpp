// Membership and set algebra: each operation's paths on Integer, String, Decimal and Date
// collections, NIL and EMPTY operands, and the in-place operations.
#include "engine.h"

namespace {

using enginetest::Engine;
using Cells = std::vector<ValueCell>;
// Short forms for the case tables, where a kind is followed by a string with one letter per
// element: {B, "aab"} is a Bag of three.
constexpr int B = KYT_BAG, S = KYT_SET, A = KYT_ARRAY, L = KYT_LIST;

// One row of a table. Operands are built by a function because they depend on the element class of
// the current run and must be made after the reset.
struct Case {
  const char *label;
  std::function<Cells(Engine &)> operands;
  // Gets its own copy of the cells, so it may pass them to operations that write to them.
  std::function<int(MethodContext *, Cells &, ValueCell *)> call;
  const char *result;                // expected text of the result cell ("untouched" when not written)
  std::vector<std::string> reports;  // without location codes
  // Null means that the receiver counts as an ordinary operand and must come out unchanged.
  const char *receiverAfter = nullptr;  // the in-place operations: the receiver's text afterwards
};

class Algebra : public Engine {
 protected:
  void run(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.label);
      // Each case starts from a reset runtime. The engine is then set up again, and the operands
      // can only be made after that.
      standin::reset();
      Engine::SetUp();
      Cells cells = c.operands(*this);
      std::vector<std::string> before;
      // A digest is taken before the call, so a change to an operand is noticed even when the
      // result is right.
      for (const ValueCell &cell : cells) before.push_back(kythost::digest(cell));
      ValueCell out = kythost::untouched();
      bool first = true;
      auto r = kyttest::scope([&](MethodContext *ctx) {
        // A fresh copy of the cells on each entry. The copy still refers to the same collections,
        // which is how the work of an in-place operation can be seen through the original cell
        // afterwards.
        Cells mine = cells;
        ValueCell result = kythost::untouched();
        int st = c.call(ctx, mine, &result);
        // Only the result of the first run is kept. If the scope ran the function again, a later
        // result would not replace it.
        if (first) out = result, first = false;
        return st;
      });
      // The tables are written once with letters, while the tests run for several element classes;
      // the expected text goes through expect() before it is compared.
      EXPECT_EQ(kythost::isUntouched(out) ? "untouched" : show(out), expect(c.result));
      EXPECT_EQ(enginetest::reportsOf(r), c.reports);
      if (c.receiverAfter) {
        EXPECT_EQ(show(cells[0]), expect(c.receiverAfter));
      }
      // Skips the receiver only when the case says what it should look like. Every other operand
      // must have the digest it had before.
      for (size_t i = c.receiverAfter ? 1 : 0; i < cells.size(); ++i)
        EXPECT_EQ(kythost::digest(cells[i]), before[i]) << "operand " << i << " changed";
    }
  }
};

std::string err(const char *name, int code, const std::string &insert = "") {
  return enginetest::described(name, code, insert);
}

using enginetest::kNil;
using enginetest::kEmpty;
using enginetest::kValue;
using enginetest::kOther;

// Variadic because the preprocessor splits arguments at the commas inside braces; __VA_ARGS__ puts
// the list together again. The lambda delays building the operands until run() calls it.
#define OPS(...) [](Engine &e) { return e.operands({__VA_ARGS__}); }

// Add and append are one operation and differ in the last argument but one: with 1 the second
// operand is a single element, with 0 it is a collection whose elements are added.
auto add(int kind, int isUnique = 0) {
  // Captures by value, because the lambda is called long after this function's parameters are
  // gone.
  return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
    return KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[1], 0, out, isUnique, kind, 0, 1, 0);
  };
}
auto append(int kind, int isUnique = 0) {
  return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
    return KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[1], 0, out, isUnique, kind, 0, 0, 0);
  };
}

TEST_P(Algebra, AddAndAppend) {
  const char *N = "vql_RovINfSetAdd";
  // The result is built from the receiver first and takes the kind asked for, so a Bag "aab" with
  // c added as a Set gives a, b, c. NIL as the receiver gives NIL, but NIL as the element is
  // refused with a report. In the unique append of "cb" to "ab" the c is new and the b is not, and
  // the whole call fails: no partial result is written.
  run({
      {"ADD to a Bag keeps duplicates", OPS({B, "ab"}, {kValue, "a"}), add(B), "Bag{a, b, a}", {}},
      {"ADD to a List appends", OPS({L, "ba"}, {kValue, "c"}), add(L), "List{b, a, c}", {}},
      {"ADD to a Set skips a value it holds", OPS({S, "ab"}, {kValue, "b"}), add(S), "Set{a, b}", {}},
      {"unique ADD of a value the Set holds", OPS({S, "ab"}, {kOther, "b"}), add(S, 1), "untouched",
       {err(N, 1205006)}},
      {"unique ADD of a new value", OPS({S, "ab"}, {kValue, "d"}), add(S, 1), "Set{a, b, d}", {}},
      {"ADD of a value of another class", OPS({B, "a"}, {kNil, ""}), add(B), "untouched", {err(N, 1204652)}},
      {"ADD to EMPTY makes a collection of the target class", OPS({kEmpty, ""}, {kValue, "c"}), add(S),
       "Set{c}", {}},
      {"ADD to NIL", OPS({kNil, ""}, {kValue, "c"}), add(B), "NIL", {}},
      {"ADD copies the receiver into the kind asked", OPS({B, "aab"}, {kValue, "c"}), add(S), "Set{a, b, c}", {}},
      {"APPEND a collection", OPS({B, "a"}, {L, "bcb"}), append(B), "Bag{a, b, c, b}", {}},
      {"APPEND to a Set skips what it holds", OPS({S, "ab"}, {B, "bcc"}), append(S), "Set{a, b, c}", {}},
      {"unique APPEND of a value the Set holds", OPS({S, "ab"}, {B, "cb"}), append(S, 1), "untouched",
       {err(N, 1205006)}},
      {"APPEND of EMPTY copies the receiver", OPS({B, "ab"}, {kEmpty, ""}), append(L), "List{a, b}", {}},
      {"APPEND of EMPTY to EMPTY", OPS({kEmpty, ""}, {kEmpty, ""}), append(B), "EMPTY", {}},
      {"APPEND to EMPTY", OPS({kEmpty, ""}, {B, "db"}), append(B), "Bag{d, b}", {}},
      {"APPEND of NIL", OPS({B, "a"}, {kNil, ""}), append(B), "NIL", {}},
  });
}

TEST_P(Algebra, RemoveCountUniqueCopy) {
  auto remove = [](MethodContext *ctx, Cells &c, ValueCell *out) {
    return KYT_OP(vql_RovINfSetRemove)(ctx, &c[0], &c[1], 0, out);
  };
  auto count = [](MethodContext *ctx, Cells &c, ValueCell *out) { return KYT_OP(vql_RovINfSetCount)(ctx, &c[0], out); };
  auto unique = [](MethodContext *ctx, Cells &c, ValueCell *out) { return KYT_OP(vql_RovINfSetUnique)(ctx, &c[0], out); };
  auto copy = [](int kind) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) { return KYT_OP(vql_RovINfSetCopy)(ctx, &c[0], out, kind); };
  };
  // Removal takes the first match only: a, b, a, b without a is b, a, b. A result without elements
  // is given as the EMPTY cell and not as a collection of size zero, unlike the in-place removal
  // further down. COUNT gives 0 for EMPTY but NIL for NIL.
  run({
      {"REMOVE takes one occurrence", OPS({B, "abab"}, {kOther, "a"}), remove, "Bag{b, a, b}", {}},
      {"REMOVE of the only element gives EMPTY", OPS({S, "c"}, {kValue, "c"}), remove, "EMPTY", {}},
      {"REMOVE of an absent value", OPS({L, "ab"}, {kValue, "d"}), remove, "untouched",
       {err("vql_RovINfSetRemove", 1205007)}},
      {"REMOVE from a collection without elements", OPS({B, ""}, {kValue, "a"}), remove, "EMPTY", {}},
      {"REMOVE from EMPTY", OPS({kEmpty, ""}, {kValue, "a"}), remove, "EMPTY", {}},
      {"REMOVE from NIL", OPS({kNil, ""}, {kValue, "a"}), remove, "NIL", {}},
      {"COUNT counts duplicates", OPS({B, "abba"}), count, "4", {}},
      {"COUNT of a collection without elements", OPS({L, ""}), count, "0", {}},
      {"COUNT of EMPTY", OPS({kEmpty, ""}), count, "0", {}},
      {"COUNT of NIL", OPS({kNil, ""}), count, "NIL", {}},
      {"UNIQUE keeps first occurrences in order", OPS({L, "cacbc"}), unique, "List{c, a, b}", {}},
      {"UNIQUE of EMPTY", OPS({kEmpty, ""}), unique, "EMPTY", {}},
      {"UNIQUE of NIL", OPS({kNil, ""}), unique, "NIL", {}},
      {"COPY into a Set", OPS({B, "abab"}), copy(S), "Set{a, b}", {}},
      {"COPY into an Array", OPS({S, "ba"}), copy(A), "Array{b, a}", {}},
      {"COPY of EMPTY", OPS({kEmpty, ""}), copy(B), "EMPTY", {}},
      {"COPY of NIL", OPS({kNil, ""}), copy(B), "NIL", {}},
  });
}

TEST_P(Algebra, UnionIntersectionDifference) {
  auto onion = [](int kind) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) { return KYT_OP(vql_RovINfSetUnion)(ctx, &c[0], &c[1], out, kind); };
  };
  auto meet = [](MethodContext *ctx, Cells &c, ValueCell *out) {
    // No kind is passed here, unlike union and difference. In the cases below the result has the
    // kind of the first operand, also when a Set meets a Bag.
    return KYT_OP(vql_RovINfSetIntersection)(ctx, &c[0], &c[1], out);
  };
  auto differ = [](int kind) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
      return KYT_OP(vql_RovINfSetDifference)(ctx, &c[0], &c[1], out, kind);
    };
  };
  // Bags count occurrences. Intersecting a, b, b, c, b with d, b, c, b allows two b and one c, so
  // walking the first operand gives b, b, c and its third b finds no partner. For the difference
  // with b, d the first b is cancelled and a, b, c, b remain. NIL on either side gives NIL.
  run({
      {"Bag UNION adds the counts", OPS({B, "ab"}, {B, "bc"}), onion(B), "Bag{a, b, b, c}", {}},
      {"Set UNION holds each value once", OPS({S, "ab"}, {S, "cb"}), onion(S), "Set{a, b, c}", {}},
      {"UNION of EMPTY and a Bag as a Set", OPS({kEmpty, ""}, {B, "aca"}), onion(S), "Set{a, c}", {}},
      {"UNION of a Set and EMPTY", OPS({S, "ba"}, {kEmpty, ""}), onion(S), "Set{b, a}", {}},
      {"UNION of one without elements", OPS({B, ""}, {L, "dd"}), onion(L), "List{d, d}", {}},
      {"UNION of EMPTY and EMPTY", OPS({kEmpty, ""}, {kEmpty, ""}), onion(B), "EMPTY", {}},
      {"UNION with NIL", OPS({B, "a"}, {kNil, ""}), onion(B), "NIL", {}},
      {"Bag INTERSECT keeps common occurrences", OPS({B, "abbcb"}, {B, "dbcb"}), meet, "Bag{b, b, c}", {}},
      {"Set INTERSECT", OPS({S, "abc"}, {B, "cca"}), meet, "Set{a, c}", {}},
      {"INTERSECT with EMPTY", OPS({B, "ab"}, {kEmpty, ""}), meet, "EMPTY", {}},
      {"INTERSECT with one without elements", OPS({B, ""}, {B, "a"}), meet, "EMPTY", {}},
      {"INTERSECT with NIL", OPS({kNil, ""}, {B, "a"}), meet, "NIL", {}},
      {"Bag DIFFER cancels one for one", OPS({B, "abbcb"}, {B, "bd"}), differ(B), "Bag{a, b, c, b}", {}},
      {"Set DIFFER", OPS({S, "abc"}, {B, "b"}), differ(S), "Set{a, c}", {}},
      {"DIFFER of a Set minus EMPTY copies it", OPS({S, "ca"}, {kEmpty, ""}), differ(S), "Set{c, a}", {}},
      {"DIFFER of EMPTY", OPS({kEmpty, ""}, {B, "a"}), differ(B), "EMPTY", {}},
      {"DIFFER of one without elements", OPS({B, ""}, {B, "a"}), differ(B), "EMPTY", {}},
      {"DIFFER with NIL", OPS({B, "a"}, {kNil, ""}), differ(B), "NIL", {}},
  });
}

TEST_P(Algebra, MembershipAndSameness) {
  auto member = [](int partIsCollection, int receiverIsWhole, int keep) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
      // The operation wants the whole before the part. When the receiver is the part, as in
      // ISSUBSET, the two cells change places, and the flag tells the operation that they did.
      ValueCell *whole = receiverIsWhole ? &c[0] : &c[1], *part = receiverIsWhole ? &c[1] : &c[0];
      return KYT_OP(vql_RovINfSetMember)(ctx, whole, part, out, partIsCollection, receiverIsWhole, keep);
    };
  };
  auto hasElement = member(0, 1, 1), hasSubset = member(1, 1, 0), isSubset = member(1, 0, 0);
  auto same = [](int isList) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
      return KYT_OP(vql_RovINfSetHasSame)(ctx, &c[0], &c[1], isList, out);
    };
  };
  // Bags are the same when each value occurs equally often: a, b, b matches b, a, b but not a, a,
  // b. With a Set on one side the counts do not matter, so "ab" matches "bab". For Lists the order
  // decides as well. EMPTY equals a collection without elements and is a subset of anything but
  // NIL.
  run({
      {"HASELEMENT of a value there", OPS({B, "abc"}, {kOther, "c"}), hasElement, "TRUE", {}},
      {"HASELEMENT of a value not there", OPS({B, "abc"}, {kValue, "d"}), hasElement, "FALSE", {}},
      {"HASELEMENT on EMPTY", OPS({kEmpty, ""}, {kValue, "d"}), hasElement, "FALSE", {}},
      {"HASELEMENT on NIL", OPS({kNil, ""}, {kValue, "d"}), hasElement, "NIL", {}},
      {"HASSUBSET", OPS({B, "abc"}, {S, "ca"}), hasSubset, "TRUE", {}},
      {"HASSUBSET of a value the whole lacks", OPS({B, "abc"}, {B, "ad"}), hasSubset, "FALSE", {}},
      {"HASSUBSET of EMPTY", OPS({B, "a"}, {kEmpty, ""}), hasSubset, "TRUE", {}},
      {"HASSUBSET of NIL", OPS({B, "a"}, {kNil, ""}), hasSubset, "NIL", {}},
      {"ISSUBSET: the receiver is the part", OPS({L, "b"}, {B, "abc"}), isSubset, "TRUE", {}},
      {"ISSUBSET the other way", OPS({L, "bd"}, {B, "abc"}), isSubset, "FALSE", {}},
      {"ISSUBSET of EMPTY in EMPTY", OPS({kEmpty, ""}, {kEmpty, ""}), isSubset, "TRUE", {}},
      {"HASSAMEELEMENTS of Bags in another order", OPS({B, "abb"}, {B, "bab"}), same(0), "TRUE", {}},
      {"HASSAMEELEMENTS of Bags with other counts", OPS({B, "abb"}, {B, "aab"}), same(0), "FALSE", {}},
      {"HASSAMEELEMENTS of a Set and a Bag", OPS({S, "ab"}, {B, "bab"}), same(0), "TRUE", {}},
      {"HASSAMEELEMENTS of Lists in another order", OPS({L, "ab"}, {L, "ba"}), same(1), "FALSE", {}},
      {"HASSAMEELEMENTS of EMPTY and one without elements", OPS({kEmpty, ""}, {B, ""}), same(0), "TRUE", {}},
      {"HASSAMEELEMENTS of EMPTY and one with", OPS({B, "a"}, {kEmpty, ""}), same(0), "FALSE", {}},
      {"HASSAMEELEMENTS of EMPTY and EMPTY", OPS({kEmpty, ""}, {kEmpty, ""}), same(0), "TRUE", {}},
      {"HASSAMEELEMENTS with NIL", OPS({kNil, ""}, {B, "a"}), same(0), "NIL", {}},
  });
}

TEST_P(Algebra, InPlaceOperations) {
  auto directAdd = [](int kind, int unique) {
    return [=](MethodContext *ctx, Cells &c, ValueCell *out) {
      // Three states in one number: negative gives NIL for a missing isUnique, zero gives false
      // and any other value true.
      ValueCell flag = unique < 0 ? vql_NilOid : (unique ? vql_TrueOid : vql_FalseOid);
      // Only a Set gets the flag; the other kinds are given a null pointer. The flag lives on this
      // lambda's stack, which is enough for the length of the call.
      return KYT_OP(vql_RovINfSetDirectAdd)(ctx, &c[0], &c[1], 0, out, kind, 0, kind == S ? &flag : nullptr);
    };
  };
  auto directRemove = [](MethodContext *ctx, Cells &c, ValueCell *out) {
    return KYT_OP(vql_RovINfSetDirectRemove)(ctx, &c[0], &c[1], 0, out);
  };
  const char *N = "vql_RovINfSetDirectAdd";
  // The outcome is in the receiver, so the result cell stays untouched in every case, failed or
  // not. EMPTY has no collection to add to, so adding to it is reported, while removing from it is
  // silent. Taking out the last element leaves the collection in place as "List{}" and does not
  // turn the cell into EMPTY.
  run({
      {"DIRECTADD to a Bag", OPS({B, "ab"}, {kValue, "a"}), directAdd(B, 0), "untouched", {}, "Bag{a, b, a}"},
      {"DIRECTADD to a Set skips a value it holds", OPS({S, "ab"}, {kValue, "a"}), directAdd(S, 0), "untouched", {},
       "Set{a, b}"},
      {"unique DIRECTADD of a value the Set holds", OPS({S, "ab"}, {kOther, "a"}), directAdd(S, 1), "untouched",
       {err(N, 1205006)}, "Set{a, b}"},
      {"DIRECTADD to a Set without isUnique", OPS({S, "ab"}, {kValue, "c"}), directAdd(S, -1), "untouched",
       {err(N, 1204993, "isUnique")}, "Set{a, b}"},
      {"DIRECTADD to EMPTY", OPS({kEmpty, ""}, {kValue, "c"}), directAdd(B, 0), "untouched", {err(N, 1204989)}, "EMPTY"},
      {"DIRECTADD to NIL", OPS({kNil, ""}, {kValue, "c"}), directAdd(B, 0), "untouched", {}, "NIL"},
      {"DIRECTREMOVE", OPS({L, "abca"}, {kOther, "a"}), directRemove, "untouched", {}, "List{b, c, a}"},
      {"DIRECTREMOVE of the last element", OPS({L, "d"}, {kValue, "d"}), directRemove, "untouched", {}, "List{}"},
      {"DIRECTREMOVE of an absent value", OPS({B, "ab"}, {kValue, "c"}), directRemove, "untouched",
       {err("vql_RovINfSetDirectRemove", 1205007)}, "Bag{a, b}"},
      {"DIRECTREMOVE on EMPTY", OPS({kEmpty, ""}, {kValue, "c"}), directRemove, "untouched", {}, "EMPTY"},
  });
}

// Every table above runs once for each element class, and the class name becomes part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Classes, Algebra, ::testing::ValuesIn(enginetest::elementClasses()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- creation and deletion ------------------------------------------------------------------------

class Lifecycle : public Engine {};

TEST_P(Lifecycle, GenVoidSetMakesARegisteredCollectionOfTheTargetClass) {
  ValueCell out = kythost::untouched();
  // The collection is made in one scope and used again in a second one below, so it must outlive
  // the scope that made it.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return KYT_OP(vql_RovINfGenVoidSet)(ctx, 0, KYT_LIST, 0, nullptr, &out);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(out), "List{}");
  // Registration can only be seen in the recorded calls; the cell itself looks the same without
  // it.
  const auto &calls = standin::calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "vql_RvbStReg"), calls.end());
  ValueCell added = kythost::untouched();
  ValueCell elem = one('b');
  // Adding an element of the class under test shows that the new List took its element class from
  // the target and not a general one.
  kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_OtlStAddVal)(ctx, &out, &elem, 0); });
  EXPECT_EQ(show(out), expect("List{b}")) << "elements of the target class fit";
  (void)added;
}

TEST_P(Lifecycle, DeleteAndVoidSet2Empty) {
  // The third is a bare EMPTY cell with no collection behind it, so it does not count in the
  // number taken next.
  ValueCell full = of(KYT_BAG, "ab"), none = of(KYT_SET, ""), empty{0, KYT_EMPTY, 0, {}};
  // Taken after both collections exist, so the later numbers can be read as one and then two
  // collections fewer.
  const int before = standin::collectionCount();
  auto r = kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_RovINfVoidSet2Empty)(ctx, &full); });
  EXPECT_EQ(r.status, 0);
  // A collection that has elements is left alone, cell and contents.
  EXPECT_EQ(show(full), expect("Bag{a, b}"));
  r = kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_RovINfVoidSet2Empty)(ctx, &none); });
  EXPECT_EQ(show(none), "EMPTY");
  // The cell became EMPTY and its collection was deleted as well; turning only the cell would
  // leave the collection behind.
  EXPECT_EQ(standin::collectionCount(), before - 1);
  r = kyttest::scope([&](MethodContext *ctx) { return KYT_OP(vql_RovINfSetDelete)(ctx, &full, nullptr); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(standin::collectionCount(), before - 2);
  // Making this one raises the count to one below the start. Deleting it brings it back to two
  // below, and deleting EMPTY changes nothing, which is why the last check expects the same number
  // as before.
  ValueCell gone = of(KYT_BAG, "");
  r = kyttest::scope([&](MethodContext *ctx) {
    // The two statuses are added, so one expectation covers both calls.
    return KYT_OP(vql_RovINfSetDelete)(ctx, &gone, nullptr) + KYT_OP(vql_RovINfSetDelete)(ctx, &empty, nullptr);
  });
  EXPECT_EQ(r.status, 0) << "a collection without elements and EMPTY delete without a fault";
  EXPECT_EQ(standin::collectionCount(), before - 2);
}

INSTANTIATE_TEST_SUITE_P(Classes, Lifecycle, ::testing::ValuesIn(enginetest::elementClasses()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
