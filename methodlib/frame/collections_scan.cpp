// The collection engine: element scans, sorting, and the aggregates MAX, MIN, SUM and AVERAGE.
#define KYT_SITE_OFFSET 1000  // shares its file number with other sources
#include <kytmethod/list_messages.h>

#include "collections_engine.h"

using namespace kyt;

namespace {

constexpr int kFile = file::Collections;

constexpr StatusRow kOpenRows[] = {
    {KYT_ST_SCAN_OPEN, msg::ScanAlreadyOpen, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};
constexpr StatusRow kCloseRows[] = {
    {KYT_ST_NO_SCAN, msg::NoScanOpen, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};
// Reading signals a missing scan with KYT_ST_NO_SCAN_OPEN, closing with KYT_ST_NO_SCAN. Both
// statuses end in the same message, but each table must list its own.
constexpr StatusRow kReadRows[] = {
    {KYT_ST_NO_SCAN_OPEN, msg::NoScanOpen, KYT_HERE(kFile)},
    // The current element of a List (direction 6), when it has none: as GETELEMENT answers.
    {KYT_ST_NO_CURRENT, msg::NoCurrentElement, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};
constexpr StatusRow kBadReceiver[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kMaxMinRows[] = {
    {KYT_ST_NO_ELEMENTS, msg::NoValue, KYT_HERE(kFile)},
    {KYT_ST_NO_VALUE, msg::NoValue, KYT_HERE(kFile)},
    {KYT_ST_NOT_ORDERED, msg::NotAggregable, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};
constexpr StatusRow kSumRows[] = {
    {KYT_ST_OVERFLOW, msg::Overflow, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};
// KYT_ST_NO_VALUE becomes NoAverage here, whereas kMaxMinRows turns it into NoValue, so the two
// tables cannot be merged.
constexpr StatusRow kAverageRows[] = {
    {KYT_ST_OVERFLOW, msg::Overflow, KYT_HERE(kFile)},
    {KYT_ST_NO_ELEMENTS, msg::NoValue, KYT_HERE(kFile)},
    {KYT_ST_NO_VALUE, msg::NoAverage, KYT_HERE(kFile)},
    {KYT_ST_NOT_ORDERED, msg::NotAggregable, KYT_HERE(kFile)},
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
};

// The zero that SUM gives for a collection without elements, in the class of the sum.
int typedZero(MethodContext *ctx, const char *name, ResultArea *area, int elementClass,
              const DecimalTypeInfo &target, ValueCell *result) {
  // The class of the zero need not be the element class: Short elements sum to an Integer, so both
  // share one branch.
  switch (elementClass) {
    case KYT_SHORT:
    case KYT_INTEGER:
      *result = cellOf(KYT_INTEGER, 0);
      return 0;
    case KYT_FLOAT: {
      ValueCell c = cellOf(KYT_FLOAT, 0);
      // cellOf was given an integer zero, so the float member of the payload is set explicitly
      // before the cell is handed out.
      c.payload.f = 0.0f;
      *result = c;
      return 0;
    }
    case KYT_REAL: {
      constexpr double kZero = 0.0;
      // The caller's buffer only when the 8 bytes fit in it.
      if (area && area->capacity >= static_cast<int32_t>(sizeof kZero)) {
        std::memcpy(area->buffer, &kZero, sizeof kZero);
        *result = cellOf(KYT_REAL, static_cast<void *>(area->buffer));
        return 0;
      }
      // Reached without an area or with one under 8 bytes, for example capacity 4. The zero then
      // lives in a new result-pool block, which keep() hands over to the result cell.
      Area body(ctx, KYT_RESULT_AREA_POOL);
      if (int st = KYT_TAKE_INTO(body, sizeof kZero)) return st;
      std::memcpy(body.get(), &kZero, sizeof kZero);
      *result = cellOf(KYT_REAL, static_cast<void *>(body.keep()));
      return 0;
    }
    case KYT_DECIMAL: {
      // A new digit block with or without an area; the caller's descriptor is filled to match.
      constexpr uint8_t kDigits[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, KYT_DECIMAL_PLUS};
      Area header(ctx, KYT_RESULT_AREA_POOL);
      Area digits(ctx, KYT_RESULT_AREA_POOL);
      // Both blocks are obtained before either keep() is called, so a failure of the second leaves
      // the first still with its owner rather than half built into a result.
      if (int st = KYT_TAKE_INTO(header, sizeof(DecimalValue))) return st;
      if (int st = KYT_TAKE_INTO(digits, sizeof kDigits)) return st;
      std::memcpy(digits.get(), kDigits, sizeof kDigits);
      auto *value = header.keep<DecimalValue>();
      // Only the scale comes from the target type; the other fields describe the fixed digit block
      // above.
      value->type = DecimalTypeInfo{'A', 10, 18, target.scale};
      value->digits = digits.keep<uint8_t>();
      if (area) {
        area->state = 1;
        area->reserved = 0;
        area->capacity = sizeof kDigits;
        // Unlike the Real branch, which writes into the caller's buffer, this one redirects the
        // descriptor to the new digits. The area and the result cell then refer to the same block,
        // so it must not be released through both.
        area->buffer = reinterpret_cast<char *>(value->digits);
      }
      *result = cellOf(KYT_DECIMAL, static_cast<void *>(value));
      return 0;
    }
    default:
      return report(ctx, KYT_HERE(kFile), msg::NotSortable, name, Str{"sum"});
  }
}

}  // namespace

// The width of the key the object table compares, by element class; -1 for a class without one.
int32_t kyt::keyWidthOf(int elementClass) {
  switch (elementClass) {
    case KYT_SHORT: return 2;
    case KYT_INTEGER: case KYT_FLOAT: return 4;
    case KYT_BOOLEAN: return 1;
    case KYT_DATE: case KYT_REAL: return 8;
    case KYT_TIME: return 24;
    case KYT_TIMESTAMP: return 32;
    // Zero is a valid width and goes on to vql_OtlStSort as it is. Callers must test for a
    // negative value, not for zero, to detect a class that cannot be sorted.
    case KYT_DECIMAL: case KYT_STRING: case KYT_BYTESEQUENCE: return 0;
    default: return -1;
  }
}

// A scan that is already open is an error here, whereas vql_RovINfOpenSet closes and reopens it.
// NIL, EMPTY and a collection without elements succeed without a scan; the get and close functions
// accept the same three cases, so a caller can run its whole loop over them without a special
// case.
KYT_EXPORT int vql_RovINfSetOpen(MethodContext *ctx, ValueCell *collection, ValueCell *, int fromTop) {
  static constexpr const char *kName = "vql_RovINfSetOpen";
  if (isNil(collection) || isEmpty(collection)) return 0;
  const int st = vql_OtlStOpenScan(ctx, collection, fromTop);
  if (st == KYT_ST_NO_ELEMENTS) return 0;
  return reportMapped(ctx, KYT_HERE(kFile), kName, st, kOpenRows);
}

KYT_EXPORT int vql_RovINfSetClose(MethodContext *ctx, ValueCell *collection, ValueCell *) {
  static constexpr const char *kName = "vql_RovINfSetClose";
  if (isNil(collection) || isEmpty(collection)) return 0;
  const int st = vql_OtlStCloseScan(ctx, collection);
  if (st == KYT_ST_NO_ELEMENTS) return 0;
  return reportMapped(ctx, KYT_HERE(kFile), kName, st, kCloseRows);
}

// Without isList the direction and value arguments are ignored and the read uses direction 1 with
// position 0. The output cell is written only when 0 is returned.
KYT_EXPORT int vql_RovINfSetGet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                ValueCell *out, ValueCell *direction, ValueCell *value, int isList) {
  static constexpr const char *kName = "vql_RovINfSetGet";
  if (isNil(collection) || isEmpty(collection)) return setNil(out), 0;
  int how = 1, at = 0;
  if (isList) {
    if (!direction || isNil(direction))
      return report(ctx, KYT_HERE(kFile), msg::NilArgument, kName, Str{"direction"});
    how = intArg(direction);
    if (how < 1 || how > 6) return report(ctx, KYT_HERE(kFile), msg::BadDirection, kName);
    const bool hasValue = value && !isNil(value);
    // Directions 5 and 6 require a value and 1 to 4 refuse one. Direction 5 with value 2 reads
    // with at = 2, direction 3 with value 2 is reported as ValueRefused, and direction 3 alone
    // reads with at = 0.
    if (how >= 5 && !hasValue) return report(ctx, KYT_HERE(kFile), msg::NilArgument, kName, Str{"value"});
    if (how <= 4 && hasValue) return report(ctx, KYT_HERE(kFile), msg::ValueRefused, kName, Str{"value"});
    if (hasValue) at = intArg(value);
  }
  ValueCell element = vql_NilOid;
  const int st = vql_OtlStGet(ctx, collection, area, &element, how, at);
  switch (st) {
    case 0:
      *out = element;
      return 0;
    // A warning does not spoil the read: it is issued, and the element is still delivered with
    // status 0.
    case KYT_ST_ELEMENT_WARNING:
      warn(ctx, KYT_HERE(kFile), msg::ScanElementWarning, kName);
      *out = element;
      return 0;
    case KYT_ST_NO_ELEMENTS:
    // The end of the scan is no error: the caller gets NIL and status 0, so a loop cannot detect
    // the end from the return code.
    case KYT_ST_END_OF_SCAN:
      return setNil(out), 0;
    default:
      return reportMapped(ctx, KYT_HERE(kFile), kName, st, kReadRows);
  }
}

// The answer is true at the end of the scan and false while the check returns 0. EMPTY and a
// collection without elements count as being at the end, but a NIL collection gives NIL rather
// than a truth value.
KYT_EXPORT int vql_RovINfSetEoi(MethodContext *ctx, ValueCell *collection, ValueCell *result, int step) {
  static constexpr const char *kName = "vql_RovINfSetEoi";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = vql_TrueOid, 0;
  const int st = vql_OtlStCheckEoi(ctx, collection, step);
  if (st == 0) return *result = vql_FalseOid, 0;
  if (st == KYT_ST_NO_ELEMENTS || st == KYT_ST_END_OF_SCAN) return *result = vql_TrueOid, 0;
  return reportMapped(ctx, KYT_HERE(kFile), kName, st, kReadRows);
}

KYT_EXPORT int vql_RovINfSetSort(MethodContext *ctx, ValueCell *collection, ValueCell *order,
                                 int elementClass, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetSort";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return *result = emptyCell(), 0;
  bool none = false;
  // A scan still open is closed before sorting. This and the emptiness test precede the check of
  // order, so a NIL or invalid order goes unnoticed when there is nothing to sort.
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  if (none) return *result = emptyCell(), 0;
  if (!order || isNil(order)) return report(ctx, KYT_HERE(kFile), msg::NilArgument, kName, Str{"order"});
  const int32_t how = intArg(order);
  if (how < 1 || how > 2) return report(ctx, KYT_HERE(kFile), msg::BadOrder, kName);
  const int32_t width = keyWidthOf(elementClass);
  if (width < 0) return report(ctx, KYT_HERE(kFile), msg::NotSortable, kName, Str{"sort"});
  // The sort key is a class object whose payload names the element class, paired with that class's
  // width: an Integer collection sorts with width 4, a Time collection with width 24.
  ValueCell key = cellOf(KYT_CLASS_OBJECT, elementClass);
  ValueCell out{};
  if (int st = vql_OtlStSort(ctx, 0, collection, key, width, 1, how, 0, &out))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadReceiver);
  *result = out;
  return 0;
}

// Any nonzero isMax selects the maximum. NIL yields NIL, but EMPTY and a collection without
// elements are reported, since neither has an extreme to return.
KYT_EXPORT int vql_RovINfSetMaxMin(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                   int isMax, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetMaxMin";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  if (none) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  ValueCell out{};
  const int st = isMax ? vql_OtlStMax(ctx, collection, 1, area, &out) : vql_OtlStMin(ctx, collection, 1, area, &out);
  if (st) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kMaxMinRows);
  *result = out;
  return 0;
}

KYT_EXPORT int vql_RovINfSetSum(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                int elementClass, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetSum";
  if (isNil(collection)) return setNil(result), 0;
  DecimalTypeInfo target{};
  // The target type is fetched before the EMPTY test because typedZero needs its scale. A failure
  // to fetch it is therefore reported even for an EMPTY collection. For other classes target stays
  // zeroed and typedZero does not read it.
  if (elementClass == KYT_DECIMAL)
    if (int st = vql_OtlGetTargetDecimal(ctx, &target)) return report(ctx, KYT_HERE(kFile), st, kName);
  if (isEmpty(collection)) return typedZero(ctx, kName, area, elementClass, target, result);
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  // A collection object without elements sums to the same zero as EMPTY.
  if (none) return typedZero(ctx, kName, area, elementClass, target, result);
  ValueCell out{};
  if (int st = vql_OtlStSum(ctx, collection, 1, area, &out)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kSumRows);
  *result = out;
  return 0;
}

// A collection without elements is an error here, where vql_RovINfSetSum answers with a zero. No
// element class is passed in, so a class that cannot be averaged shows up only as a status of
// vql_OtlStAverage, mapped by kAverageRows.
KYT_EXPORT int vql_RovINfSetAverage(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                    ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfSetAverage";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, collection, none, kBadReceiver)) return st;
  if (none) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, kName);
  ValueCell out{};
  if (int st = vql_OtlStAverage(ctx, collection, area, &out)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kAverageRows);
  *result = out;
  return 0;
}
