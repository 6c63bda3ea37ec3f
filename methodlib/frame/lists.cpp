// Arrays and Lists: new and resized Arrays, and the List operations that move its current
// element, insert, replace and remove there, read and search.
#define KYT_SITE_OFFSET 2000  // shares its file number with other sources
#include <kytmethod/list_messages.h>
#include <kytmethod/lists.h>
#include <kytmethod/print.h>

#include "collections_engine.h"

using namespace kyt;

namespace {

// Builds and resizes Arrays and moves through, changes, reads and searches Lists by calls to the
// object table. Each status goes through a table of rows that says whether the operation goes on,
// ends quietly, warns or fails, so most routines are a chain of calls, each followed by a look at
// its Outcome. The changing List routines work on a copy of the receiver's cell: they position,
// change, write the copy back to receiver and result, and then move onto the element the change
// left behind. Arrays are instead built fresh and handed to the result once complete.
constexpr int kFile = file::Collections;

// ---- status tables ------------------------------------------------------------------------------

// What an operation does with a status of the object table: go on, end with 0 having done
// nothing more, warn and end with 0, or fail with code.
enum class Then { Go, Stop, Warn, Fail };
// The short form leaves code and location at 0, so it suits only Go and Stop; a Warn or Fail row
// built with it would report code 0.
struct StepRow {
  // Go and Stop report nothing; Warn and Fail name the site of their report.
  constexpr StepRow(int32_t from_, Then then_) : from(from_), then(then_) {}
  constexpr StepRow(int32_t from_, Then then_, int32_t code_, int32_t location_,
                    const char *insert_ = nullptr)
      : from(from_), then(then_), code(code_), location(location_), insert(insert_) {}
  int32_t from;
  Then then;
  int32_t code = 0;
  int32_t location = 0;
  const char *insert = nullptr;
};

// When go is true, status is 0. When go is false the routine returns status at once, and that may
// be 0: a Stop or Warn row ends the operation early without failing it.
struct Outcome {
  bool go;
  int status;
};

// A row reports at its own site; a status without a row is reported as it came, at the caller's.
Outcome outcome(MethodContext *ctx, int32_t location, const char *name, int status,
                std::span<const StepRow> rows) {
  if (status == 0) return {true, 0};
  for (const StepRow &row : rows) {
    if (row.from != status) continue;
    switch (row.then) {
      case Then::Go: return {true, 0};
      case Then::Stop: return {false, 0};
      case Then::Warn: warn(ctx, row.location, row.code, name); return {false, 0};
      case Then::Fail:
        // Only a Fail row uses its insert; a Warn row reports without one.
        if (row.insert) return {false, report(ctx, row.location, row.code, name, Str{row.insert})};
        return {false, report(ctx, row.location, row.code, name)};
    }
  }
  return {false, report(ctx, location, status, name)};
}

// Moving onto the element a change left behind.
constexpr StepRow kMoveBack[] = {
    {KYT_ST_END_OF_SCAN, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};
// After a removal: a list left without elements has nothing to be positioned on.
constexpr StepRow kMoveBackAfterRemoval[] = {
    {KYT_ST_LIST_NO_ELEMENTS, Then::Stop},
    {KYT_ST_END_OF_SCAN, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};
// Insertion needs no element to stand on, so a list without elements and a position past the end
// let it go on, where the replacing rows warn for the same statuses.
constexpr StepRow kInsertAt[] = {
    {KYT_ST_LIST_NO_ELEMENTS, Then::Go},
    {KYT_ST_END_OF_SCAN, Then::Go},
    {KYT_ST_OUTSIDE_LIST, Then::Fail, msg::OutsideList, KYT_HERE(kFile), "position"},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};
// The refusal that needs a reason set beforehand, KYT_ST_INSERT_REFUSED, has no row here, because
// vql_RovINfSetInsert handles it before it uses this table.
constexpr StepRow kInsert[] = {
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_REFUSED, Then::Fail, msg::ChangeRefused, KYT_HERE(kFile)},
};
// Moving to the element to replace or remove: past either end nothing changes, and a list
// without elements has every position past its end.
constexpr StepRow kReplaceAt[] = {
    {KYT_ST_LIST_NO_ELEMENTS, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_END_OF_SCAN, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_OUTSIDE_LIST, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};
// Removing from a list without elements ends silently, unlike the replacing rows, which warn; past
// either end both warn.
constexpr StepRow kRemoveAt[] = {
    {KYT_ST_LIST_NO_ELEMENTS, Then::Stop},
    {KYT_ST_END_OF_SCAN, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_OUTSIDE_LIST, Then::Warn, msg::PastTheEnd, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};
// Replacing or removing the current element when there is none changes nothing.
constexpr StepRow kChangeCurrent[] = {
    {KYT_ST_NO_SCAN_OPEN, Then::Stop},
    {KYT_ST_NO_CURRENT, Then::Stop},
    {KYT_ST_REFUSED, Then::Fail, msg::ChangeRefused, KYT_HERE(kFile)},
};
constexpr StepRow kAppendRows[] = {
    {KYT_ST_REFUSED, Then::Fail, msg::ChangeRefused, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, Then::Fail, msg::InvalidCollection, KYT_HERE(kFile)},
};
// A value the collection already holds, where that is not allowed, comes back as a duplicate and
// fails the whole resize.
constexpr StepRow kAddRows[] = {
    {KYT_ST_DUPLICATE, Then::Fail, msg::NotAddedDuplicate, KYT_HERE(kFile)},
    {KYT_ST_REFUSED, Then::Fail, msg::ChangeRefused, KYT_HERE(kFile)},
};
// Having no scan to close, or no elements to scan, is as good as having closed one.
constexpr StepRow kCloseRows[] = {
    {KYT_ST_NO_SCAN, Then::Go},
    {KYT_ST_NO_ELEMENTS, Then::Go},
    {KYT_ST_BAD_COLLECTION, Then::Fail, msg::InvalidCollection, KYT_HERE(kFile)},
};
constexpr StepRow kCountRows[] = {
    {KYT_ST_BAD_COLLECTION, Then::Fail, msg::InvalidCollection, KYT_HERE(kFile)},
};

// ---- helpers --------------------------------------------------------------------------------------

int move(MethodContext *ctx, ValueCell *list, int origin, int32_t offset, int32_t *word = nullptr) {
  int32_t scratch = 0;
  return vql_OtlStPostByOffsetForList(ctx, list, origin, offset, word ? word : &scratch);
}

// A list changed in place: its cell, which the object table may have rewritten, goes back to the
// caller's receiver and to the result.
void writeBack(const ValueCell &copy, ValueCell *list, ValueCell *result) {
  *list = copy;
  *result = copy;
}

// 0 with the value of a non-negative Integer argument, or 1204503 reported with its name. Its
// callers test it for NIL first, each check at a site of its own.
int nonNegative(MethodContext *ctx, int32_t location, const char *name, const ValueCell *arg,
                const char *argName, int32_t &value) {
  value = intArg(arg);
  if (value < 0) return report(ctx, location, msg::OutOfRange, name, Str{argName});
  return 0;
}

// Callers must test the returned status before they use n, which is filled from the cell on
// failure too.
int countOf(MethodContext *ctx, int32_t location, const char *name, ValueCell *list, int32_t &n) {
  ValueCell cell{};
  const Outcome o = outcome(ctx, location, name, vql_OtlStCount(ctx, list, &cell), kCountRows);
  n = intArg(&cell);
  return o.status;
}

// An element fetched from a collection, its body given back to the result pool on leaving.
class Fetched {
 public:
  explicit Fetched(MethodContext *ctx) : ctx_(ctx) {}
  Fetched(const Fetched &) = delete;
  Fetched &operator=(const Fetched &) = delete;
  ~Fetched() { release(); }
  ValueCell cell{};
  // The cell is NIL afterwards, so the destructor frees nothing a second time after an explicit
  // release.
  void release() { freeHandedOut(ctx_, cell); }

 private:
  MethodContext *ctx_;
};

// Width and size hint of an Array's elements by element class.
struct ArrayLayout {
  int32_t width;
  int32_t sizeHint;
};
// Strings and ByteSequences have no fixed width and give 0 with a larger size hint. A class
// outside the system family takes 8, as do the system classes not named here; Decimal falls there
// too, but its caller replaces the width.
ArrayLayout arrayLayoutOf(uint16_t family, int32_t cls) {
  if (family != KYT_SYSTEM_FAMILY) return {8, 4};
  switch (cls) {
    case KYT_SHORT: return {2, 4};
    case KYT_INTEGER: case KYT_FLOAT: return {4, 4};
    case KYT_BOOLEAN: return {1, 4};
    case KYT_TIME: return {24, 4};
    case KYT_TIMESTAMP: return {32, 4};
    case KYT_STRING: case KYT_BYTESEQUENCE: return {0, 128};
    default: return {8, 4};
  }
}

// The conversion of a NEWARRAY fill value to its Decimal type.
constexpr StepRow kConvertRows[] = {
    {KYTROV_NOT_A_NUMBER, Then::Fail, msg::ValueNotAllowed, KYT_HERE(kFile), "value"},
    {KYTROV_NOT_CONVERTIBLE, Then::Fail, msg::ValueNotAllowed, KYT_HERE(kFile), "value"},
    {KYTROV_OUT_OF_RANGE, Then::Fail, msg::FillOutOfRange, KYT_HERE(kFile), "value"},
    {KYTROV_INVALID_VALUE, Then::Fail, msg::InvalidOperand, KYT_HERE(kFile), "value"},
};

// A Decimal made for the call only: its header and digits go back to the result pool.
struct TemporaryDecimal {
  MethodContext *ctx;
  ValueCell cell = vql_NilOid;
  // The cell starts as NIL, so a call that never converted a value frees nothing. The digits go
  // first because their address is read from the header.
  ~TemporaryDecimal() {
    if (cell.classNumber != KYT_DECIMAL || !cell.payload.p) return;
    auto *value = static_cast<DecimalValue *>(cell.payload.p);
    if (value->digits) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, value->digits);
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, value);
  }
};

}  // namespace

// ---- Arrays ---------------------------------------------------------------------------------------

KYT_EXPORT int vql_RovINfSetNewArray(MethodContext *ctx, ValueCell *classObject, ValueCell *elementNumber,
                                     ValueCell *fill, ValueCell *precision, ValueCell *scale,
                                     uint32_t elementFlags, ValueCell *result) {
  // For a system class other than Decimal, Time and Timestamp the layout and the fill value go to
  // the object table as they are. The Decimal branch converts the fill value and replaces the
  // width; the time branch only adds type parameters.
  static constexpr const char *kName = "vql_RovINfSetNewArray";
  if (isNil(classObject)) return setNil(result), 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kName, elementNumber, "elementNumber")) return st;
  const int32_t n = intArg(elementNumber);
  // An Array has at least one element, so 0 is refused like a negative number.
  if (n <= 0) return report(ctx, KYT_HERE(kFile), msg::BadArraySize, kName);
  const int32_t cls = classObject->payload.i;
  const ArrayLayout layout = arrayLayoutOf(classObject->family, cls);
  int32_t width = layout.width;
  // Declared outside the branches because typeParameters points at it until the Array has been
  // made; the converted Decimal below has to live as long, since fill may point into it.
  DecimalTypeInfo type{};
  const void *typeParameters = nullptr;
  TemporaryDecimal converted{ctx};
  if (classObject->family == KYT_SYSTEM_FAMILY && cls == KYT_DECIMAL) {
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, precision, "precision")) return st;
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, scale, "scale")) return st;
    const int32_t p = intArg(precision), s = intArg(scale);
    // The scale may use up all the digits but no more: precision 5 with scale 5 passes, precision
    // 5 with scale 6 is refused.
    if (p < 1 || p > 18 || s < 0 || s > 18 || s > p)
      return report(ctx, KYT_HERE(kFile), msg::BadDecimalType, kName, Num{p}, Num{s});
    const Outcome o = outcome(ctx, KYT_HERE(kFile), kName,
                              vql_RvbConvert3(ctx, fill, "systemCF", "Decimal", p, s, 0, &converted.cell, 0, 0, 1),
                              kConvertRows);
    // The converted cell must not be used after a failed conversion, so the routine leaves before
    // fill is pointed at it.
    if (!o.go) return o.status;
    // The second value, p / 2 + 1, is the number of bytes that p packed digits and a sign
    // half-byte need: 5 digits give 3, 18 give 10.
    type = DecimalTypeInfo{'A', static_cast<uint8_t>(p / 2 + 1), static_cast<uint8_t>(p), static_cast<uint8_t>(s)};
    // For a Decimal, width carries the leading bytes of the type description instead of a byte
    // count, so the 8 from the layout is overwritten. Copying the bytes avoids reading the
    // structure through an int32_t pointer.
    std::memcpy(&width, &type, sizeof width);
    typeParameters = &type;
    elementFlags = 0;
    // From here on fill is the value in the Array's own precision and scale; the caller's cell is
    // left alone.
    fill = &converted.cell;
  } else if (classObject->family == KYT_SYSTEM_FAMILY && (cls == KYT_TIME || cls == KYT_TIMESTAMP)) {
    // Times keep the target's type-parameter word, as every other new collection of them does.
    if (int st = vql_OtlGetTargetDecimal(ctx, &type)) return report(ctx, KYT_HERE(kFile), st, kName);
    typeParameters = &type;
  }
  if (int st = vql_OtlStGenArrayFromClass(ctx, 0, classObject, width, elementFlags, typeParameters,
                                          layout.sizeHint, 0, n, fill, result))
    return report(ctx, KYT_HERE(kFile), st, kName);
  return 0;
}

// The elements are put into a new Array and the old one's cell is not rewritten. An EMPTY receiver
// counts as having 0 elements, so the new Array then consists of n fill values.
KYT_EXPORT int vql_RovINfSetResize(MethodContext *ctx, ValueCell *array, ValueCell *elementNumber,
                                   ValueCell *fill, ValueCell *result, uint32_t elementFlags, int tuple) {
  static constexpr const char *kName = "vql_RovINfSetResize";
  if (isNil(array)) return setNil(result), 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kName, elementNumber, "elementNumber")) return st;
  const int32_t n = intArg(elementNumber);
  if (n <= 0) return report(ctx, KYT_HERE(kFile), msg::BadResizeSize, kName);
  int32_t old = 0;
  if (!isEmpty(array)) {
    uint32_t kind = 0;
    if (int st = vql_OtlStGetCollectionType(ctx, array, &kind, &old)) return report(ctx, KYT_HERE(kFile), st, kName);
  }
  // Until keep hands it to the result, the new collection belongs to this call, so every early
  // return below leaves the result cell unwritten.
  NewCollection fresh(ctx);
  // A tuple Array takes its shape from the fill value, any other from the element flags.
  const int made = tuple ? vql_RovINfGenVoidTupleSet(ctx, fill, KYT_ARRAY, n, &fresh.cell)
                         : vql_RovINfGenVoidSet(ctx, elementFlags, KYT_ARRAY, n, nullptr, &fresh.cell);
  if (made) return made;
  if (!isEmpty(array)) {
    // A scan left open on the old Array is closed before its elements are read; that none was open
    // is accepted.
    const Outcome closed = outcome(ctx, KYT_HERE(kFile), kName, vql_OtlStCloseScanNoErrMsg(ctx, array), kCloseRows);
    if (!closed.go) return closed.status;
    // When nothing is cut, all old elements go over in one append. With 3 elements and n = 5 the
    // append brings 3 and the last loop adds fill values for 3 and 4; with n = 3 the loop does not
    // run.
    if (n >= old) {
      const Outcome o = outcome(ctx, KYT_HERE(kFile), kName,
                                vql_OtlStAppend(ctx, 0, &fresh.cell, array, 0, 0, &fresh.cell), kAppendRows);
      if (!o.go) return o.status;
    } else {
      print::Scan scan(ctx, array);
      const Outcome opened = outcome(ctx, KYT_HERE(kFile), kName, scan.open(), kCountRows);
      if (!opened.go) return opened.status;
      // Shrinking copies the first n elements one by one. With 5 elements and n = 2 two are
      // copied, and the last loop, which starts at 5, adds nothing.
      for (int32_t i = 0; i < n; ++i) {
        // Declared inside the loop so that each element's body goes back to the pool before the
        // next fetch, and also when a return leaves the loop.
        Fetched element(ctx);
        if (int st = vql_OtlStGet(ctx, array, nullptr, &element.cell, 1, 1)) return report(ctx, KYT_HERE(kFile), st, kName);
        const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, vql_OtlStAddVal(ctx, &fresh.cell, &element.cell, 0), kAddRows);
        if (!o.go) return o.status;
      }
    }
  }
  // Starts at the old count, which is 0 for an EMPTY receiver, so fill values only ever follow the
  // old elements.
  for (int32_t i = old; i < n; ++i) {
    const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, vql_OtlStAddVal(ctx, &fresh.cell, fill, 0), kAddRows);
    if (!o.go) return o.status;
  }
  *result = fresh.keep();
  return 0;
}

// ---- Lists ----------------------------------------------------------------------------------------

KYT_EXPORT int vql_RovINfSetInsert(MethodContext *ctx, ValueCell *list, ValueCell *element,
                                   ValueCell *insertDir, ValueCell *result, uint32_t, int isList,
                                   int tuple, int mode, ValueCell *position) {
  // Mode 0 inserts beside the current element, 1 at the head, 2 behind the tail and 3 at a given
  // position. With isList set, element is a whole collection, and the steps that move the current
  // element before and after the insertion are skipped.
  static constexpr const char *kName = "vql_RovINfSetInsert";
  if (isNil(list)) return setNil(result), 0;
  if (isList) {
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, element, "values")) return st;
    if (isEmpty(element)) return *result = emptyCell(), 0;
  }
  if (isEmpty(list)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  // The object table works on the copy, so a failure up to and including the insertion leaves the
  // caller's cell as it was.
  ValueCell copy = *list;
  // The count from before the insertion is needed again afterwards, to find where the new element
  // lies.
  int32_t count = 0;
  if (int st = countOf(ctx, KYT_HERE(kFile), kName, &copy, count)) return st;

  // Whether the new element goes before the one stood on. Mode 0 takes it from the argument, head
  // and position insert before unless the list has no elements, and the tail keeps 0 so that the
  // element lands behind the last.
  int before = 0;
  if (mode == 0) {
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, insertDir, "insertDir")) return st;
    before = boolArg(insertDir) != 0;
  } else if (mode == 1 || mode == 3) {
    before = count > 0;
  }

  // A converted argument is this call's own and goes when it returns.
  NewCollection scratch(ctx);
  // The check receives the address of element and can point it at the converted collection in
  // scratch, which must therefore outlive the insertion.
  if (tuple && isList)
    if (int st = vql_RovINfNilTupleSetCheck(ctx, list, &element, &scratch.cell)) return st;

  int32_t at = 0;
  // A list without elements has no current element to move to, so mode 0 then goes straight to the
  // insertion.
  if (!isList && !(mode == 0 && count == 0)) {
    int origin = 2;
    int32_t offset = 0;
    if (mode == 1) origin = 0;
    if (mode == 2) origin = 1;
    if (mode == 3) {
      if (int st = requireArg(ctx, KYT_HERE(kFile), kName, position, "position")) return st;
      if (int st = nonNegative(ctx, KYT_HERE(kFile), kName, position, "position", at)) return st;
      // Needed because kInsertAt lets a list without elements go on: without this test, position 4
      // would be accepted there like position 0.
      if (count == 0 && at != 0) return report(ctx, KYT_HERE(kFile), msg::OutsideList, kName, Str{"position"});
      origin = 0;
      offset = at;
      // A position equal to the count means appending, but no element stands there to insert
      // before. With 3 elements and position 3 the move goes to offset 2 and the insertion happens
      // after it, so the new element does end up at position 3.
      if (count > 0 && at == count) offset = count - 1, before = 0;
    }
    const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, origin, offset), kInsertAt);
    if (!o.go) return o.status;
  }

  const int inserted = vql_OtlStInsVal(ctx, &copy, element, before);
  if (inserted == KYT_ST_INSERT_REFUSED) {
    // The reason is set ahead of the report. A table row can only report, which is why this status
    // is tested apart from the others.
    vql_RvbSetReason(ctx, KYT_HERE(kFile), msg::InsertRefusedReason, kName, 0);
    return report(ctx, KYT_HERE(kFile), msg::InsertRefused, kName);
  }
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, inserted, kInsert);
  if (!o.go) return o.status;
  // Written back before the move below, because the list has changed by now and the caller needs
  // the new cell even if that move fails.
  writeBack(copy, list, result);
  if (isList) return 0;

  // Onto the inserted element. The only element of a list that had none lies at the head.
  int origin = 0;
  // For mode 3 this is the position asked for, not the offset adjusted for appending; for mode 1
  // it is still 0, the head.
  int32_t offset = at;
  if (mode == 2) origin = 1, offset = 0;
  if (mode == 0) {
    if (count == 0) offset = 0;
    else origin = 2, offset = before ? -1 : 1;
  }
  const Outcome placed = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, origin, offset), kMoveBack);
  writeBack(copy, list, result);
  return placed.status;
}

// Replaces the current element or, with atPosition, the one at the position. Where a table row
// stops or warns, the answer is 0 and neither the receiver's cell nor the result is written.
KYT_EXPORT int vql_RovINfSetReplaceCurrent(MethodContext *ctx, ValueCell *list, ValueCell *value,
                                           ValueCell *result, int atPosition, ValueCell *position) {
  static constexpr const char *kName = "vql_RovINfSetReplaceCurrent";
  if (isNil(list)) return setNil(result), 0;
  if (isEmpty(list)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  ValueCell copy = *list;
  // Handed to the object table by the first move and read as the offset from the head for the move
  // after the replacement.
  int32_t word = 0;
  if (atPosition) {
    int32_t at = 0;
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, position, "position")) return st;
    if (int st = nonNegative(ctx, KYT_HERE(kFile), kName, position, "position", at)) return st;
    // Positions count from the head, as for insertion and reading.
    const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, 0, at, &word), kReplaceAt);
    if (!o.go) return o.status;
  }
  const Outcome replaced = outcome(ctx, KYT_HERE(kFile), kName, vql_OtlStRepVal(ctx, &copy, value, 0), kChangeCurrent);
  if (!replaced.go) return replaced.status;
  // As for insertion, the changed cell goes back before the second move, whose failure must not
  // hide the replacement from the caller.
  writeBack(copy, list, result);
  if (!atPosition) return 0;
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, 0, word), kMoveBack);
  writeBack(copy, list, result);
  return o.status;
}

// Mode 1 removes at the head, 2 at the tail and 3 at a position; any other mode removes the
// current element and makes no move before or after.
KYT_EXPORT int vql_RovINfSetRemoveElement(MethodContext *ctx, ValueCell *list, ValueCell *result, uint32_t,
                                          int mode, ValueCell *position) {
  static constexpr const char *kName = "vql_RovINfSetRemoveElement";
  if (isNil(list)) return setNil(result), 0;
  if (isEmpty(list)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  ValueCell copy = *list;
  int32_t word = 0;
  if (mode >= 1 && mode <= 3) {
    int origin = mode == 2 ? 1 : 0;
    int32_t offset = 0;
    if (mode == 3) {
      int32_t count = 0;
      if (int st = countOf(ctx, KYT_HERE(kFile), kName, &copy, count)) return st;
      // Only mode 3 treats a list without elements as an error; for head and tail the rows of
      // kRemoveAt end quietly with 0. The test stands before those of the position, so it wins
      // over a NIL position.
      if (count == 0) return report(ctx, KYT_HERE(kFile), msg::NothingToRemove, kName, Str{"removeElementAt"});
      if (int st = requireArg(ctx, KYT_HERE(kFile), kName, position, "pos")) return st;
      if (int st = nonNegative(ctx, KYT_HERE(kFile), kName, position, "position", offset)) return st;
    }
    // Positions count from the head, as for insertion and reading.
    const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, origin, offset, &word), kRemoveAt);
    if (!o.go) return o.status;
  }
  const Outcome removed = outcome(ctx, KYT_HERE(kFile), kName, vql_OtlStRmvCrntVal(ctx, &copy), kChangeCurrent);
  if (!removed.go) return removed.status;
  // The element is gone from here on, so receiver and result get the changed cell whatever the
  // move below answers.
  writeBack(copy, list, result);
  if (mode < 1 || mode > 3) return 0;
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, move(ctx, &copy, 0, mode == 1 ? word : word - 1),
                            kMoveBackAfterRemoval);
  writeBack(copy, list, result);
  return o.status;
}

namespace {

// Each list move: its origin, its offset's sign (0: no argument), and the name of its argument.
struct ListMove {
  int origin;
  int sign;
  int32_t fixedOffset;
  const char *argument;
};
// The operation number is the index into this table, so the order of the rows is fixed by the
// callers' numbers.
constexpr ListMove kListMoves[] = {
    {0, 0, 0, nullptr},      // head
    {1, 0, 0, nullptr},      // tail
    {2, 0, 1, nullptr},      // next
    {2, 0, -1, nullptr},     // previous
    {0, 1, 0, "position"},   // position
    {2, 1, 0, "step"},       // skip forward
    {2, -1, 0, "step"},      // skip backward
};

// A move off the list answers FALSE; the list cell not being a List at all is an error.
constexpr StepRow kListOpeRows[] = {
    {KYT_ST_LIST_NO_ELEMENTS, Then::Stop},
    {KYT_ST_END_OF_SCAN, Then::Stop},
    {KYT_ST_BAD_COLLECTION, Then::Fail, msg::InvalidCollection, KYT_HERE(kFile)},
    {KYT_ST_OUTSIDE_LIST, Then::Fail, msg::OutsideList, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
};

}  // namespace

KYT_EXPORT int vql_RovINfListOpe(MethodContext *ctx, ValueCell *list, ValueCell *argument, int op,
                                 ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfListOpe";
  if (isNil(list)) return setNil(result), 0;
  // Keeps the index inside the seven rows of kListMoves.
  if (op < 0 || op > 6) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, kName);
  const ListMove &m = kListMoves[op];
  if (isEmpty(list)) {
    // An EMPTY list has no elements to move over, which answers FALSE; asking for a position in it
    // is an error. The argument is not looked at in either case.
    if (op == 4) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
    return *result = vql_FalseOid, 0;
  }
  int32_t offset = m.fixedOffset;
  if (m.argument) {
    int32_t n = 0;
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, argument, m.argument)) return st;
    if (int st = nonNegative(ctx, KYT_HERE(kFile), kName, argument, m.argument, n)) return st;
    // The argument itself must not be negative; the direction comes from the row. Skipping
    // backward by 3 gives sign -1 and offset -3, the position row gives +3.
    offset = m.sign * n;
  }
  // The move works on the caller's own cell, since nothing in the list changes that would call for
  // a copy.
  const int st = move(ctx, list, m.origin, offset);
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, st, kListOpeRows);
  // Stop rows leave the status at 0 too, so go is not enough to tell the answer: the raw st
  // decides between TRUE and FALSE.
  if (o.status) return o.status;
  *result = st == 0 ? vql_TrueOid : vql_FalseOid;
  return 0;
}

KYT_EXPORT int vql_RovINfListGet(MethodContext *ctx, ValueCell *list, ResultArea *area, ValueCell *out,
                                 int atPosition, ValueCell *position) {
  static constexpr const char *kName = "vql_RovINfListGet";
  // An EMPTY List has no element to give, as one without elements has none.
  if (isNil(list) || isEmpty(list)) return setNil(out), 0;
  // Direction 6 reads the current element; direction 5, set below, reads the element at the number
  // in at.
  int direction = 6;
  int32_t at = 0;
  if (atPosition) {
    if (int st = requireArg(ctx, KYT_HERE(kFile), kName, position, "position")) return st;
    if (int st = nonNegative(ctx, KYT_HERE(kFile), kName, position, "position", at)) return st;
    direction = 5;
    // Position 0, the first element for the callers, is asked for as 1.
    ++at;  // the object table counts from 1
  }
  constexpr StepRow kGetRows[] = {
      {KYT_ST_NO_ELEMENTS, Then::Stop},
      {KYT_ST_END_OF_SCAN, Then::Stop},
      {KYT_ST_NO_SCAN_OPEN, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
      {KYT_ST_NO_CURRENT, Then::Fail, msg::NoCurrentElement, KYT_HERE(kFile)},
  };
  // Fetched into a local cell so that out is written only once the status is known; no element
  // there gives NIL and status 0.
  ValueCell element{};
  const int st = vql_OtlStGet(ctx, list, area, &element, direction, at);
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, st, kGetRows);
  if (o.status) return o.status;
  *out = st == 0 ? element : vql_NilOid;
  return 0;
}

// A list that is NIL or EMPTY answers NIL, whereas a list that was searched without a match, or
// has no elements, answers FALSE.
KYT_EXPORT int vql_RovINfListSearch(MethodContext *ctx, ValueCell *list, ValueCell *value, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfListSearch";
  if (isNil(list) || isEmpty(list)) return setNil(result), 0;
  constexpr StepRow kSearchRows[] = {
      {KYT_ST_NO_ELEMENTS, Then::Stop},
      {KYT_ST_NOT_IN_LIST, Then::Stop},
  };
  const int st = vql_OtlStSearchList(ctx, list, value);
  // Both rows are Stop, so a search without a match comes back with status 0, and any other status
  // is reported at this site and returned.
  const Outcome o = outcome(ctx, KYT_HERE(kFile), kName, st, kSearchRows);
  if (o.status) return o.status;
  *result = st == 0 ? vql_TrueOid : vql_FalseOid;
  return 0;
}
