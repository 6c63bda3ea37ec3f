// Set helpers that report under their caller's name: opening a set's scan for the chronological
// printers, sorting, minimum and maximum.
#include "collections_engine.h"

using namespace kyt;

namespace {

// Two file numbers serve one source: a failed scan opening is reported under kOpenFile, while
// closing, sorting and the extremes report under kFile. That is why kCloseRows and kOpenRows map
// the same status to the same message and differ only in location.
constexpr int kOpenFile = file::DateScan;
constexpr int kFile = file::SortHelpers;

constexpr StatusRow kCloseRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kOpenRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kOpenFile)}};

// The helpers' scan rule: CloseScan, a collection without elements answered by the caller.
int closeFirst(MethodContext *ctx, int32_t location, const char *name, ValueCell *collection, bool &none) {
  return closeLeftover(ctx, location, name, collection, none, kCloseRows, vql_OtlStCloseScan);
}

// Any scan still open on the collection is closed before the object table is asked. The answer
// lands in a local cell first, so the caller's cell, reached through two pointers, keeps its old
// content whenever an error is returned.
int extreme(MethodContext *ctx, ValueCell *collection, ResultArea *area, const char *name,
            ValueCell **result, bool isMax) {
  bool none = false;
  if (int st = closeFirst(ctx, KYT_HERE(kFile), name, collection, none)) return st;
  if (none) return report(ctx, KYT_HERE(kFile), msg::EmptyCollection, name);
  ValueCell out{};
  const int st = isMax ? vql_OtlStMax(ctx, collection, 1, area, &out) : vql_OtlStMin(ctx, collection, 1, area, &out);
  if (st) return reportMapped(ctx, KYT_HERE(kFile), name, st, kCloseRows);
  **result = out;
  return 0;
}

}  // namespace

KYT_EXPORT int vql_RovINfOpenSet(MethodContext *ctx, ValueCell *collection, const char *name) {
  int st = vql_OtlStOpenScan(ctx, collection, 1);
  if (st == KYT_ST_SCAN_OPEN) {
    // A scan left open by an earlier user is closed and the opening tried once more, so the
    // printer gets a scan of its own. If the close fails, its status replaces st and is the one
    // reported below.
    st = vql_OtlStCloseScan(ctx, collection);
    if (st == 0) st = vql_OtlStOpenScan(ctx, collection, 1);
  }
  // A collection without elements has nothing to scan: the printer finds the end at once.
  if (st == KYT_ST_NO_ELEMENTS) return 0;
  return reportMapped(ctx, KYT_HERE(kOpenFile), name, st, kOpenRows);
}

KYT_EXPORT int vql_RovINfSortSet(MethodContext *ctx, ValueCell *collection, int order, int elementClass,
                                 int keyWidth, const char *name, ValueCell **result) {
  bool none = false;
  if (int st = closeFirst(ctx, KYT_HERE(kFile), name, collection, none)) return st;
  // An empty collection is answered before the order is looked at, so order 7 gives EMPTY here but
  // BadOrder for a collection with elements.
  if (none) return **result = emptyCell(), 0;
  if (order < 1 || order > 2) return report(ctx, KYT_HERE(kFile), msg::BadOrder, name);
  ValueCell out{};
  if (int st = vql_OtlStSort(ctx, 0, collection, cellOf(KYT_CLASS_OBJECT, elementClass), keyWidth, 1,
                             order, 0, &out))
    return reportMapped(ctx, KYT_HERE(kFile), name, st, kCloseRows);
  **result = out;
  return 0;
}

KYT_EXPORT int vql_RovINfMinSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                const char *name, ValueCell **result) {
  return extreme(ctx, collection, area, name, result, false);
}

KYT_EXPORT int vql_RovINfMaxSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                const char *name, ValueCell **result) {
  return extreme(ctx, collection, area, name, result, true);
}
