// The iterator routines and the handler that binds the iterator entry points of every class to
// them.
#include <kytmethod/iterators.h>
#include <kytmethod/list_messages.h>
#include <server/kyt.h>

#include <span>
#include <string_view>

#include "entry.h"

using namespace kyt;

namespace {

// Carries out the iterator methods by turning them into object-table calls and the statuses of
// those calls into result cells. The handler finds the entry point's method in a route table and
// calls its routine with the receiver from argv[0] and, where the route has one, the argument from
// argv[1]. Apart from the copy, which is refused, the routines answer NIL for a NIL receiver and
// test their argument before they ask the object table. A fetched value reaches the result cell
// only after the call succeeded. Statuses that need a message of their own go through small row
// tables that choose both the report and the returned code.
constexpr int kFile = file::Iterators;

// A status the routine maps: the message reported for it, and whether the routine then returns
// that message (returnsReported) or, as iterators do, the object table's status.
struct IteratorRow {
  constexpr IteratorRow(int32_t from_, int32_t to_, int32_t location_, bool returnsReported_ = false)
      : from(from_), to(to_), location(location_), returnsReported(returnsReported_) {}
  int32_t from;
  int32_t to;
  int32_t location;  // the site of the row's report
  bool returnsReported;
};

// The default rows of answer: the report says BadIterator, while the caller gets the object
// table's own status, since returnsReported stays false.
constexpr IteratorRow kIteratorRows[] = {{KYT_ST_BAD_ITERATOR, msg::BadIterator, KYT_HERE(kFile)}};
// A missing current element returns the code of the reported message; a bad position or a bad
// iterator is reported as well but returns the raw status.
constexpr IteratorRow kRefValRows[] = {
    {KYT_ST_NO_SCAN_OPEN, msg::NoCurrentElement, KYT_HERE(kFile), true},
    {KYT_ST_NO_CURRENT, msg::NoCurrentElement, KYT_HERE(kFile), true},
    {KYT_ST_BAD_POSITION, msg::NoSuchPosition, KYT_HERE(kFile)},
    {KYT_ST_BAD_ITERATOR, msg::BadIterator, KYT_HERE(kFile)},
};

// 0 for 0; otherwise reports the row's message for status at the row's site (status itself, at
// the caller's location, without a row).
int answer(MethodContext *ctx, int32_t location, const char *name, int status,
           std::span<const IteratorRow> rows = kIteratorRows) {
  if (status == 0) return 0;
  // The first row whose from equals the status decides, so a second row for the same status would
  // have no effect.
  for (const IteratorRow &row : rows)
    if (row.from == status) {
      report(ctx, row.location, row.to, name);
      return row.returnsReported ? row.to : status;
    }
  return report(ctx, location, status, name);
}

ValueCell boolean(bool b) { return b ? vql_TrueOid : vql_FalseOid; }

}  // namespace

// For an EMPTY collection the answer is 0 and the result cell keeps what it held; only a NIL
// collection or a successful creation writes it.
KYT_EXPORT int vql_RovINfCreateIterator(MethodContext *ctx, ValueCell *collection, ValueCell *fromTop,
                                        ValueCell *result, const char *) {
  static constexpr const char *kName = "vql_RovINfCreateIterator";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kName, fromTop, "fromTop")) return st;
  ValueCell iterator{};
  if (int st = vql_OtlStCreateIterator(ctx, collection, boolArg(fromTop), &iterator))
    return report(ctx, KYT_HERE(kFile), st, kName);
  *result = iterator;
  return 0;
}

// Success is told by the status alone: apart from the NIL receiver, no path writes the result
// cell.
KYT_EXPORT int vql_RovINfDeleteIterator(MethodContext *ctx, ValueCell *collection, ValueCell *result,
                                        const char *) {
  static constexpr const char *kName = "vql_RovINfDeleteIterator";
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return 0;
  if (int st = vql_OtlStDeleteAllIterator(ctx, collection)) return report(ctx, KYT_HERE(kFile), st, kName);
  return 0;
}

KYT_EXPORT int vql_RovINfAdvance(MethodContext *ctx, ValueCell *iterator, ValueCell *step, ValueCell *result,
                                 const char *) {
  static constexpr const char *kName = "vql_RovINfAdvance";
  if (isNil(iterator)) return setNil(result), 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kName, step, "step")) return st;
  // A step of 0 is refused before the object table is asked, so the iterator stays where it was.
  if (intArg(step) == 0) {
    report(ctx, KYT_HERE(kFile), msg::ZeroStep, kName);
    return 1183745;
  }
  const int st = vql_OtlStAdvanceIteratorPos(ctx, iterator, intArg(step));
  // Reaching the end is an answer and no error: a completed move gives TRUE, the end gives FALSE,
  // both with status 0. The test has to stand before answer, which has no row for the end and
  // would report it.
  if (st == 0 || st == KYT_ST_ITERATOR_END) return *result = boolean(st == 0), 0;
  return answer(ctx, KYT_HERE(kFile), kName, st);
}

KYT_EXPORT int vql_RovINfDelete(MethodContext *ctx, ValueCell *iterator, ValueCell *result, const char *) {
  if (isNil(iterator)) return setNil(result), 0;
  return answer(ctx, KYT_HERE(kFile), "vql_RovINfDelete", vql_OtlStDeleteIterator(ctx, iterator));
}

KYT_EXPORT int vql_RovINfGet(MethodContext *ctx, ValueCell *iterator, ValueCell *result, const char *) {
  if (isNil(iterator)) return setNil(result), 0;
  ValueCell element{};
  const int st = vql_OtlStGetElementByIterator(ctx, iterator, 0, &element);
  // At the end there is no element, which reads as NIL with status 0. Tested after the general
  // check below, the end would be reported as an error.
  if (st == KYT_ST_ITERATOR_END) return setNil(result), 0;
  if (st) return answer(ctx, KYT_HERE(kFile), "vql_RovINfGet", st);
  *result = element;
  return 0;
}

KYT_EXPORT int vql_RovINfMoveFirst(MethodContext *ctx, ValueCell *iterator, ValueCell *result,
                                   const char *) {
  if (isNil(iterator)) return setNil(result), 0;
  // The last argument chooses the end to go to: 0 the first element, 1 the last.
  return answer(ctx, KYT_HERE(kFile), "vql_RovINfMoveFirst", vql_OtlStSetIteratorPos(ctx, iterator, 0));
}

KYT_EXPORT int vql_RovINfMoveLast(MethodContext *ctx, ValueCell *iterator, ValueCell *result,
                                  const char *) {
  if (isNil(iterator)) return setNil(result), 0;
  return answer(ctx, KYT_HERE(kFile), "vql_RovINfMoveLast", vql_OtlStSetIteratorPos(ctx, iterator, 1));
}

KYT_EXPORT int vql_RovINfRefVal(MethodContext *ctx, ValueCell *array, ValueCell *position, ValueCell *result,
                                const char *) {
  static constexpr const char *kName = "vql_RovINfRefVal";
  // No element can stand at any position of an EMPTY Array: the answer is NIL, not whatever the
  // result cell held.
  if (isNil(array) || isEmpty(array)) return setNil(result), 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kName, position, "position")) return st;
  ValueCell element{};
  if (int st = vql_OtlStRefVal(ctx, array, intArg(position), 0, &element))
    return answer(ctx, KYT_HERE(kFile), kName, st, kRefValRows);
  *result = element;
  return 0;
}

// Iterators cannot be copied.
KYT_EXPORT int vql_RovINfCopy(MethodContext *ctx, ValueCell *, ValueCell *, const char *) {
  return report(ctx, KYT_HERE(kFile), msg::NotSupported, "");
}

namespace kyt {

namespace {

using WithArgument = int (*)(MethodContext *, ValueCell *, ValueCell *, ValueCell *, const char *);
using WithoutArgument = int (*)(MethodContext *, ValueCell *, ValueCell *, const char *);

// Each row sets exactly one of the two pointers; the handler tests withArgument and otherwise
// calls withoutArgument without a check, so a row with neither would call a null pointer.
struct Route {
  std::string_view method;
  WithArgument withArgument;
  WithoutArgument withoutArgument;
};

// The names are compared exactly, upper case included.
constexpr Route kRoutes[] = {
    {"ADVANCE", vql_RovINfAdvance, nullptr},
    {"COPY", nullptr, vql_RovINfCopy},
    {"DELETE", nullptr, vql_RovINfDelete},
    {"GET", nullptr, vql_RovINfGet},
    {"MOVETOFIRST", nullptr, vql_RovINfMoveFirst},
    {"MOVETOLAST", nullptr, vql_RovINfMoveLast},
    {"CREATEITERATOR", vql_RovINfCreateIterator, nullptr},
    {"DELETEITERATOR", nullptr, vql_RovINfDeleteIterator},
    {"VQL_REFERELEMENT", vql_RovINfRefVal, nullptr},
};

}  // namespace

// Every iterator entry point calls its method's routine with its own self-name.
int handleITERATOR(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                   ValueCell *result) {
  for (const Route &r : kRoutes) {
    if (r.method != self.method) continue;
    // argv[1] is read only on this branch, so a method without an argument needs nothing behind
    // argv[0].
    if (r.withArgument) return r.withArgument(ctx, argv[0], argv[1], result, self.selfName);
    return r.withoutArgument(ctx, argv[0], result, self.selfName);
  }
  // A method without a route is passed on unchanged, with the result area that the routines here
  // do not take.
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
