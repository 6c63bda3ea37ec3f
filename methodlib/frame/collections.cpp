// The collection engine: creating empty collections, adding and removing elements, counting,
// duplicates, union, intersection, difference, copying, deleting, membership and equality.
#include "collections_engine.h"

namespace kyt {

// Rows are tried in order and the first match wins, so a second row with the same from would never
// be reached. With kAddRows, KYT_ST_DUPLICATE is reported as msg::NotAddedDuplicate at that row's
// site, and the caller's location goes unused. The code from report is passed back, so callers can
// return it directly.
int reportMapped(MethodContext *ctx, int32_t location, const char *name, int status,
                 std::span<const StatusRow> rows) {
  if (status == 0) return 0;
  for (const StatusRow &row : rows) {
    if (row.from != status) continue;
    if (row.insert) return report(ctx, row.location, row.to, name, Str{row.insert});
    return report(ctx, row.location, row.to, name);
  }
  return report(ctx, location, status, name);
}

// There are three outcomes to tell apart: 0 with noElements false, 0 with noElements true, and a
// reported code.
int closeLeftover(MethodContext *ctx, int32_t location, const char *name, const ValueCell *collection,
                  bool &noElements, std::span<const StatusRow> rows, CloseScan close) {
  const int st = close(ctx, collection);
  // Written on every call, before the error test, so a caller may reuse one flag for several
  // collections without resetting it.
  noElements = st == KYT_ST_NO_ELEMENTS;
  if (st == 0 || st == KYT_ST_NO_SCAN || noElements) return 0;
  return reportMapped(ctx, location, name, st, rows);
}

}  // namespace kyt

using namespace kyt;

namespace {

constexpr int kFile = file::Collections;

// Adds, appends and in-place adds share one mapping.
constexpr StatusRow kAddRows[] = {
    {KYT_ST_DUPLICATE, msg::NotAddedDuplicate, KYT_HERE(kFile)},
    {KYT_ST_NOT_ADDED, msg::NotAdded, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
    {KYT_ST_REFUSED, msg::ChangeRefused, KYT_HERE(kFile)},
};
// Holds no row for a bad collection: the removal entry points close leftover scans through
// kBadReceiver first, and a status missing here is reported unmapped.
constexpr StatusRow kRemoveRows[] = {
    {KYT_ST_NOT_PRESENT, msg::NotPresent, KYT_HERE(kFile)},
    {KYT_ST_REFUSED, msg::ChangeRefused, KYT_HERE(kFile)},
};
// The object table says which operand was bad by using two statuses; only the second operand's
// message carries an insert.
constexpr StatusRow kAlgebraRows[] = {
    {KYT_ST_BAD_FIRST, msg::InvalidCollection, KYT_HERE(kFile)},
    {KYT_ST_BAD_SECOND, msg::InvalidOperand, KYT_HERE(kFile), "element"},
};
// For a union whose result is just a copy of b. The copy knows one source and calls it a bad
// collection, but to the caller that source is the second operand.
constexpr StatusRow kCopyOfSecond[] = {
    {KYT_ST_BAD_COLLECTION, msg::InvalidOperand, KYT_HERE(kFile), "element"},
};
// Comparison messages name the operand "values", where the algebra operations say "element".
constexpr StatusRow kSameRows[] = {
    {KYT_ST_BAD_COLLECTION, msg::InvalidOperand, KYT_HERE(kFile), "values"},
};
// A bad receiver, or a bad second operand, as the whole-collection operations report them.
constexpr StatusRow kBadReceiver[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
// Same mapping as kCopyOfSecond, but for the scan closing on the second operand; separate rows
// keep the two failure sites apart.
constexpr StatusRow kBadOperand[] = {
    {KYT_ST_BAD_COLLECTION, msg::InvalidOperand, KYT_HERE(kFile), "element"},
};

// Width, size hint and whether the type parameters apply, of a new collection's elements.
struct ElementLayout {
  // 0 for strings and byte sequences, and for decimals until vql_RovINfGenVoidSet replaces it.
  int32_t width;
  int32_t sizeHint;
  // When true, the creator must fetch the type parameters from the context before it generates the
  // collection.
  bool typed;
};
// Class numbers are looked at only within the system family; a class of any other family gets
// width 8 and hint 4, whatever its number.
ElementLayout layoutOf(uint16_t family, int32_t cls) {
  if (family != KYT_SYSTEM_FAMILY) return {8, 4, false};
  switch (cls) {
    case KYT_LOCALE: return {248, 4, false};
    case KYT_FILE: return {264, 4, false};
    case KYT_SHORT: return {2, 4, false};
    case KYT_INTEGER: case KYT_FLOAT: return {4, 4, false};
    case KYT_BOOLEAN: return {1, 4, false};
    case KYT_DATE: case KYT_REAL: return {8, 4, false};
    case KYT_TIME: return {24, 4, true};
    case KYT_TIMESTAMP: return {32, 4, true};
    case KYT_DECIMAL: return {0, 4, true};
    case KYT_STRING: case KYT_BYTESEQUENCE: return {0, 128, false};
    default: return {8, 4, false};
  }
}

// A copy of source as kindFlags into cell; 1184078 reported through rows.
int copyAs(MethodContext *ctx, int32_t location, const char *name, const ValueCell *source,
           uint32_t kindFlags, ValueCell *cell, std::span<const StatusRow> rows) {
  // Callers pass a local cell or an owned one, not their own result, so a failed copy leaves the
  // result as it came.
  return reportMapped(ctx, location, name, vql_OtlStCopySet(ctx, 0, source, 0, 1, kindFlags, cell), rows);
}

}  // namespace

KYT_EXPORT int vql_RovINfGenVoidSet(MethodContext *ctx, uint32_t elementFlags, uint32_t kindFlags,
                                    int arraySize, const ValueCell *elementClass, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINGenVoidSet";
  ValueCell cls = elementClass ? *elementClass : vql_NilOid;
  // Without an explicit class, the element class is the context's target class, written over the
  // nil placeholder.
  if (!elementClass)
    if (int st = vql_OtlGetTargetClass(ctx, &cls)) return report(ctx, KYT_HERE(kFile), st, kName);
  const ElementLayout layout = layoutOf(cls.family, cls.payload.i);
  // Zeroed because its address is passed on even for untyped classes, which then present all-zero
  // parameters.
  DecimalTypeInfo type{};
  int32_t width = layout.width;
  if (layout.typed) {
    if (int st = vql_OtlGetTargetDecimal(ctx, &type)) return report(ctx, KYT_HERE(kFile), st, kName);
    // A Decimal's width is its type parameters read as one number.
    if (cls.payload.i == KYT_DECIMAL) std::memcpy(&width, &type, sizeof width);
  }
  // Width, type and hint must be settled by now. A string class, for instance, arrives with width
  // 0, hint 128 and a zeroed type.
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &cls, width, elementFlags, &type, layout.sizeHint, 0,
                                        kindFlags, arraySize, result))
    return report(ctx, KYT_HERE(kFile), st, kName);
  // Registration comes last because it needs the finished collection; the failure paths above
  // return without registering anything.
  vql_RvbStReg(ctx, result);
  return 0;
}

// Builds a new collection and adds to that, leaving the receiver's elements as they are. The start
// is either a fresh empty collection or a copy of the receiver made as kindFlags. With single set,
// element is one value to add; otherwise it is a collection whose elements are appended.
KYT_EXPORT int vql_RovINfSetAdd(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                                uint32_t elementFlags, ValueCell *result, int isUnique,
                                uint32_t kindFlags, int arraySize, int single, int tuple) {
  static constexpr const char *kName = "vql_RovINfSetAdd";
  if (isNil(receiver)) return setNil(result), 0;
  // Nil only spoils the result when element stands for a collection. A nil single value passes
  // this test and goes on to be added.
  if (!single && isNil(element)) return setNil(result), 0;
  if (!single && isEmpty(receiver) && isEmpty(element)) return *result = emptyCell(), 0;

  // From here on every early return deletes whatever was built, unless keep() has handed it over.
  NewCollection fresh(ctx);
  if (isEmpty(receiver)) {
    // An empty cell has no element class to copy, so one must be found: the context's target class
    // for plain elements, the element itself for a single tuple, or the class of the argument
    // collection for several tuples.
    if (!tuple) {
      if (int st = vql_RovINfGenVoidSet(ctx, elementFlags, kindFlags, arraySize, nullptr, &fresh.cell)) return st;
    } else if (single) {
      if (int st = vql_RovINfGenVoidTupleSet(ctx, element, kindFlags, arraySize, &fresh.cell)) return st;
    } else {
      ValueCell cls{};
      if (int st = vql_OtlStGetClass(ctx, element, &cls)) return report(ctx, KYT_HERE(kFile), st, kName);
      if (int st = vql_OtlStGenSetFromClass(ctx, 0, &cls, 0, 0, nullptr, 4, 0, kindFlags, arraySize, &fresh.cell))
        return report(ctx, KYT_HERE(kFile), st, kName);
      // Registered like every other collection made from a class.
      vql_RvbStReg(ctx, &fresh.cell);
    }
  } else {
    bool none = false;
    // The none flag is deliberately not consulted: a receiver that exists but has no elements is
    // still copied, and the addition goes into that copy.
    if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, receiver, none, kBadReceiver)) return st;
    if (int st = copyAs(ctx, KYT_HERE(kFile), kName, receiver, kindFlags, &fresh.cell, kBadReceiver)) return st;
  }

  // Nothing to append, so the copy of the receiver is the answer. The receiver cannot be the empty
  // cell here, as that pair returned at the top.
  if (!single && isEmpty(element)) return *result = fresh.keep(), 0;
  int st = 0;
  if (single) {
    st = vql_OtlStAddVal(ctx, &fresh.cell, element, isUnique);
  } else {
    ValueCell *argument = element;
    // Must outlive the append, because the check below may point argument at this cell; it is
    // deleted when the block ends.
    NewCollection converted(ctx);
    if (tuple)
      if (int failed = vql_RovINfNilTupleSetCheck(ctx, &fresh.cell, &argument, &converted.cell)) return failed;
    // The new collection is both source and target, so the elements are appended to it without
    // making a third collection.
    st = vql_OtlStAppend(ctx, 0, &fresh.cell, argument, isUnique, 0, &fresh.cell);
  }
  // On a failure the new collection goes with the owner, and result stays as it came.
  if (st) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kAddRows);
  *result = fresh.keep();
  return 0;
}

// Gives a new result and writes it only on success. Nil gives nil, and a collection left with
// nothing gives the empty cell.
KYT_EXPORT int vql_RovINfSetRemove(MethodContext *ctx, ValueCell *collection, ValueCell *element,
                                   uint32_t, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetRemove";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = emptyCell(), 0;
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  // A collection without elements gives what the removal of its last element gives.
  if (none) return *result = emptyCell(), 0;
  ValueCell out{};
  const int st = vql_OtlStRmvVal(ctx, 0, collection, element, 0, &out);
  // Separate from the none test above: the removal itself can also report that no elements are
  // left.
  if (st == KYT_ST_NO_ELEMENTS) return *result = emptyCell(), 0;
  if (st) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kRemoveRows);
  *result = out;
  return 0;
}

// The empty cell and a collection without elements both count as integer 0, while nil counts as
// nil, not 0.
KYT_EXPORT int vql_RovINfSetCount(MethodContext *ctx, ValueCell *collection, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetCount";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = cellOf(KYT_INTEGER, 0), 0;
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  if (none) return *result = cellOf(KYT_INTEGER, 0), 0;
  ValueCell out{};
  if (int st = vql_OtlStCount(ctx, collection, &out)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadReceiver);
  *result = out;
  return 0;
}

KYT_EXPORT int vql_RovINfSetUnique(MethodContext *ctx, ValueCell *collection, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetUnique";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = emptyCell(), 0;
  ValueCell out{};
  if (int st = vql_OtlStUnique(ctx, 0, collection, 0, &out)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadReceiver);
  *result = out;
  return 0;
}

namespace {

// Both operands have elements: the generic-tuple check on b, then the object table's operation.
using AlgebraCall = int (*)(MethodContext *, int, const ValueCell *, const ValueCell *, int, ValueCell *);
// The operand order matters for the difference and for the error rows: a is the first operand, b
// the second. The converted form of b, if one is made, lives until call has returned.
int combine(MethodContext *ctx, int32_t location, const char *name, AlgebraCall call, ValueCell *a,
            ValueCell *b, ValueCell *result) {
  ValueCell *argument = b;
  NewCollection converted(ctx);
  if (int st = vql_RovINfNilTupleSetCheck(ctx, a, &argument, &converted.cell)) return st;
  ValueCell out{};
  if (int st = call(ctx, 0, a, argument, 0, &out)) return reportMapped(ctx, location, name, st, kAlgebraRows);
  *result = out;
  return 0;
}

// The leftover scans of both operands; each operand without elements counts as empty. A status
// without a row is reported at the caller's location.
int closeBoth(MethodContext *ctx, int32_t location, const char *name, ValueCell *a, ValueCell *b,
              bool &aEmpty, bool &bEmpty) {
  // An empty cell has no collection behind it, so it is settled here and its scan is never
  // touched.
  aEmpty = isEmpty(a);
  bEmpty = isEmpty(b);
  bool none = false;
  if (!aEmpty) {
    // The first operand goes first; if it fails, the second one's scan stays as it was.
    if (int st = closeLeftover(ctx, location, name, a, none, kBadReceiver)) return st;
    aEmpty = none;
  }
  if (!bEmpty) {
    if (int st = closeLeftover(ctx, location, name, b, none, kBadOperand)) return st;
    bEmpty = none;
  }
  return 0;
}

}  // namespace

// With one side empty, the result is a copy of the other side. For example, a without elements and
// b with three gives a new collection of b's three. kindFlags matters only for that copy.
KYT_EXPORT int vql_RovINfSetUnion(MethodContext *ctx, ValueCell *a, ValueCell *b, ValueCell *result,
                                  uint32_t kindFlags) {
  static constexpr const char *kName = "vql_RovINfSetUnion";
  if (isNil(a) || isNil(b)) return setNil(result), 0;
  bool aEmpty = false, bEmpty = false;
  if (int st = closeBoth(ctx, KYT_HERE(kFile), kName, a, b, aEmpty, bEmpty)) return st;
  ValueCell out{};
  if (aEmpty && bEmpty) return *result = emptyCell(), 0;
  if (aEmpty || bEmpty) {
    if (int st = aEmpty ? copyAs(ctx, KYT_HERE(kFile), kName, b, kindFlags, &out, kCopyOfSecond)
                        : copyAs(ctx, KYT_HERE(kFile), kName, a, kindFlags, &out, kBadReceiver))
      return st;
    *result = out;
    return 0;
  }
  return combine(ctx, KYT_HERE(kFile), kName, vql_OtlStUnion, a, b, result);
}

KYT_EXPORT int vql_RovINfSetIntersection(MethodContext *ctx, ValueCell *a, ValueCell *b,
                                         ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetIntersection";
  if (isNil(a) || isNil(b)) return setNil(result), 0;
  bool aEmpty = false, bEmpty = false;
  if (int st = closeBoth(ctx, KYT_HERE(kFile), kName, a, b, aEmpty, bEmpty)) return st;
  // One empty side is enough to decide the answer, so no copy is made and no kind flags are
  // needed.
  if (aEmpty || bEmpty) return *result = emptyCell(), 0;
  return combine(ctx, KYT_HERE(kFile), kName, vql_OtlStIntersect, a, b, result);
}

// Does not use closeBoth, because an empty a settles the result before b's scan needs closing.
KYT_EXPORT int vql_RovINfSetDifference(MethodContext *ctx, ValueCell *a, ValueCell *b,
                                       ValueCell *result, uint32_t kindFlags) {
  static constexpr const char *kName = "vql_RovINfSetDifference";
  if (isNil(a) || isNil(b)) return setNil(result), 0;
  if (isEmpty(a)) return *result = emptyCell(), 0;
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, a, none, kBadReceiver)) return st;
  if (none) return *result = emptyCell(), 0;
  bool bEmpty = isEmpty(b);
  if (!bEmpty) {
    if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, b, none, kBadOperand)) return st;
    bEmpty = none;
  }
  // Taking nothing away still yields a copy rather than a's own cell, so the result is a
  // collection separate from the receiver.
  if (bEmpty) {
    ValueCell out{};
    if (int st = copyAs(ctx, KYT_HERE(kFile), kName, a, kindFlags, &out, kBadReceiver)) return st;
    *result = out;
    return 0;
  }
  return combine(ctx, KYT_HERE(kFile), kName, vql_OtlStDiff, a, b, result);
}

KYT_EXPORT int vql_RovINfSetCopy(MethodContext *ctx, ValueCell *collection, ValueCell *result,
                                 uint32_t kindFlags) {
  static constexpr const char *kName = "vql_RovINfSetCopy";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = emptyCell(), 0;
  ValueCell out{};
  if (int st = copyAs(ctx, KYT_HERE(kFile), kName, collection, kindFlags, &out, kBadReceiver)) return st;
  *result = out;
  return 0;
}

// Nil and the empty cell have nothing to delete and succeed, as does a collection the object table
// reports as having no elements.
KYT_EXPORT int vql_RovINfSetDelete(MethodContext *ctx, ValueCell *collection, ValueCell *) {
  static constexpr const char *kName = "vql_RovINfSetDelete";
  if (isNil(collection) || isEmpty(collection)) return 0;
  const int st = vql_OtlStDelNoEmptySet(ctx, collection);
  if (st == KYT_ST_NO_ELEMENTS) return 0;
  return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadReceiver);
}

// Replaces a collection with no elements by the empty cell, in place. Nil, the empty cell and
// class number 163 are left untouched, as is any collection whose count is not 0.
KYT_EXPORT int vql_RovINfVoidSet2Empty(MethodContext *ctx, ValueCell *cell) {
  static constexpr const char *kName = "vql_RovINfVoidSet2Empty";
  if (cell->classNumber == KYT_NIL || cell->classNumber == KYT_EMPTY || cell->classNumber == 163) return 0;
  ValueCell count{};
  if (int st = vql_OtlStCount(ctx, cell, &count)) return report(ctx, KYT_HERE(kFile), st, kName);
  if (count.payload.i != 0) return 0;
  // The delete must precede the overwrite, since the cell is what identifies the collection. If it
  // fails, the cell is not replaced.
  if (int st = vql_OtlStDelSet(ctx, cell)) return report(ctx, KYT_HERE(kFile), st, kName);
  *cell = emptyCell();
  return 0;
}

// Adds to the receiver's own collection instead of a copy. A nil receiver is quietly ignored, but
// the empty cell is an error, because there is no collection to add to.
KYT_EXPORT int vql_RovINfSetDirectAdd(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                                      uint32_t, ValueCell *, uint32_t kindFlags, int,
                                      ValueCell *isUniqueCell) {
  static constexpr const char *kName = "vql_RovINfSetDirectAdd";
  if (isNil(receiver)) return 0;
  if (isEmpty(receiver)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  int isUnique = 0;
  // Only sets need the isUnique argument, which must then be present and not nil; for other kinds
  // it is ignored and 0 is passed.
  if (isKind(kindFlags, KYT_SET)) {
    if (!isUniqueCell || isNil(isUniqueCell))
      return report(ctx, KYT_HERE(kFile), msg::NilArgument, kName, Str{"isUnique"});
    isUnique = boolArg(isUniqueCell) != 0;
  }
  // The calls below work on a copy of the cell, so the caller's receiver cell itself is not
  // rewritten.
  ValueCell target = *receiver;
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, &target, none, kBadReceiver)) return st;
  return reportMapped(ctx, KYT_HERE(kFile), kName, vql_OtlStAddVal(ctx, &target, element, isUnique), kAddRows);
}

// Removing from nil, from the empty cell or from a collection without elements is a successful
// no-op, unlike the in-place add.
KYT_EXPORT int vql_RovINfSetDirectRemove(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                                         uint32_t, ValueCell *) {
  static constexpr const char *kName = "vql_RovINfSetDirectRemove";
  if (isNil(receiver) || isEmpty(receiver)) return 0;
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, receiver, none, kBadReceiver)) return st;
  if (none) return 0;
  const int st = vql_OtlStDirectRmvVal(ctx, receiver, element);
  if (st == KYT_ST_NO_ELEMENTS) return 0;
  return reportMapped(ctx, KYT_HERE(kFile), kName, st, kRemoveRows);
}

KYT_EXPORT int vql_RovINfSetMember(MethodContext *ctx, ValueCell *whole, ValueCell *part,
                                   ValueCell *result, int partIsCollection, int receiverIsWhole,
                                   int keepArgumentScan) {
  static constexpr const char *kName = "vql_RovINfSetMember";
  if (isNil(whole) || (partIsCollection && isNil(part))) return setNil(result), 0;
  // The order of these three tests matters: an empty part is contained in anything, including an
  // empty whole, so both-empty must be answered before the empty whole gives false.
  if (isEmpty(whole) && isEmpty(part)) return *result = vql_TrueOid, 0;
  if (isEmpty(whole)) return *result = vql_FalseOid, 0;
  if (isEmpty(part)) return *result = vql_TrueOid, 0;
  ValueCell *argument = part;
  NewCollection converted(ctx);
  if (partIsCollection)
    if (int st = vql_RovINfNilTupleSetCheck(ctx, whole, &argument, &converted.cell)) return st;
  int contained = 0;
  int st = vql_OtlStSubset(ctx, whole, argument, &contained);
  // The bad operand is whole, but the wording depends on its role for the caller: the receiver is
  // an invalid collection, an argument is an invalid operand named "values".
  if (st == KYT_ST_BAD_FIRST)
    return receiverIsWhole ? report(ctx, KYT_HERE(kFile), msg::InvalidCollection, kName)
                           : report(ctx, KYT_HERE(kFile), msg::InvalidOperand, kName, Str{"values"});
  if (st) report(ctx, KYT_HERE(kFile), st, kName);
  else *result = contained ? vql_TrueOid : vql_FalseOid;
  // Closes the scan on whichever operand is not the receiver; the closing status is ignored, so
  // the subset test's outcome stands.
  if (!keepArgumentScan) vql_OtlStCloseScanNoErrMsg(ctx, receiverIsWhole ? part : whole);
  return st;
}

KYT_EXPORT int vql_RovINfSetHasSame(MethodContext *ctx, ValueCell *a, ValueCell *b, int isList,
                                    ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetHasSame";
  if (isNil(a) || isNil(b)) return setNil(result), 0;
  if (isEmpty(a) && isEmpty(b)) return *result = vql_TrueOid, 0;
  // An empty cell equals a collection that exists but has no elements, so the other side is
  // counted: 0 gives true, 2 gives false.
  if (isEmpty(a) || isEmpty(b)) {
    ValueCell count{};
    if (int st = vql_OtlStCount(ctx, isEmpty(a) ? b : a, &count)) return report(ctx, KYT_HERE(kFile), st, kName);
    *result = count.payload.i == 0 ? vql_TrueOid : vql_FalseOid;
    return 0;
  }
  ValueCell out{};
  if (int st = vql_OtlStIsSameSet(ctx, a, b, &out)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kSameRows);
  *result = out;
  // Runs after the result is stored, and its status is dropped, so closing b's scan cannot change
  // the answer.
  if (!isList) vql_OtlStCloseScanNoErrMsg(ctx, b);
  return 0;
}
