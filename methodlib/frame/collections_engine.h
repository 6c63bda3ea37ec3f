// What the collection engine's sources share: status tables, the leftover-scan rule, the
// sorts of instance collections.
#pragma once

#include <kytmethod/collection_messages.h>
#include <kytmethod/collections.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <span>

#include "frame.h"

namespace kyt {

// One row of a status mapping: the object table's status, the code reported for it at the row's
// own site, and its string insert or none.
struct StatusRow {
  // Every row names its site: a row without one does not compile.
  constexpr StatusRow(int32_t from_, int32_t to_, int32_t location_, const char *insert_ = nullptr)
      : from(from_), to(to_), location(location_), insert(insert_) {}
  int32_t from;
  int32_t to;
  int32_t location;
  const char *insert;
};

// 0 for 0; otherwise reports the row's code for status at the row's location, or status itself
// at the caller's location when no row has it.
int reportMapped(MethodContext *ctx, int32_t location, const char *name, int status,
                 std::span<const StatusRow> rows);

using CloseScan = int (*)(MethodContext *, const ValueCell *);

// Ends a scan left open on a collection before a whole-collection operation: 0 to go on (with
// noElements set when the collection has none), or the code reported through rows.
int closeLeftover(MethodContext *ctx, int32_t location, const char *name, const ValueCell *collection,
                  bool &noElements, std::span<const StatusRow> rows,
                  CloseScan close = vql_OtlStCloseScanNoErrMsg);

// The width of the key the object table compares, by element class; -1 for a class without one.
int32_t keyWidthOf(int elementClass);

inline ValueCell emptyCell() { return ValueCell{0, KYT_EMPTY, 0, {}}; }
inline bool isKind(uint32_t kindFlags, uint32_t kind) {
  return (kindFlags & KYT_COLLECTION_KIND_MASK) == kind;
}

// Sorting collections of instances by one property (dataItem, order) or by the argument
// vector's pairs (argv[1] to argv[60]): a new sorted collection in result, the receiver
// unchanged. 0 or the reported code. sortObject sorts by a property of the target class's family.
int vql_RovINfCompositeSort(MethodContext *ctx, ValueCell *collection, ValueCell *dataItem, ValueCell *order,
                            ValueCell *result);
int sortObject(MethodContext *ctx, ValueCell *collection, const ValueCell *targetClass,
               const char *propertyName, int order, ValueCell *result);
int vql_RovINfCompoisteSort(MethodContext *ctx, ValueCell **argv, ValueCell *result);

// A collection this call made and has not handed to its caller: deleted unless kept.
class NewCollection {
 public:
  explicit NewCollection(MethodContext *ctx) : ctx_(ctx) {}
  NewCollection(const NewCollection &) = delete;
  NewCollection &operator=(const NewCollection &) = delete;
  ~NewCollection() {
    if (isCollection(cell)) vql_OtlStDelSet(ctx_, &cell);
  }
  ValueCell keep() {
    ValueCell c = cell;
    cell = vql_NilOid;
    return c;
  }
  ValueCell cell = vql_NilOid;

 private:
  static bool isCollection(const ValueCell &c) { return !isNil(&c) && !isEmpty(&c); }
  MethodContext *ctx_;
};

}  // namespace kyt
