// The status mappings of every operation, by faults injected into the object table; the
// leftover-scan rule; and the faults of the engine that were mended.
#include "engine.h"

#include <algorithm>

namespace {

using namespace enginetest;
using Cells = std::vector<ValueCell>;
using Call = std::function<int(MethodContext *, Cells &, ValueCell *)>;

std::string err(const char *name, int code, const std::string &insert = "") { return described(name, code, insert); }

// One row of a fault table: build the operands, let the nth call of function return status, run
// the operation, then compare the result cell and the reports. The result is a pattern for
// expect(), so a lone a to d becomes the text of that element, while "untouched" means that the
// operation wrote nothing into the cell.
struct Fault {
  const char *label;
  std::function<Cells(Engine &)> operands;
  Call call;
  const char *function;  // the object-table function that fails
  // Counted from 1, and from the moment the fault is set, which is after the operands are built.
  int nth;               // at its nth call
  int status;
  const char *result;    // the result cell afterwards
  std::vector<std::string> reports;
};

// Variadic because braces do not shield commas from the preprocessor: {S, "a"} alone would count
// as two arguments. The lambda delays building, so the cells are made inside run(), after its
// reset.
#define OPS(...) [](Engine &e) { return e.operands({__VA_ARGS__}); }
// Wraps a single expression as a Call. It captures nothing; the expression works on ctx, the
// operand cells c and the result cell out, and its value is the status of the operation.
#define CALL(...) [](MethodContext *ctx, [[maybe_unused]] Cells &c, [[maybe_unused]] ValueCell *out) { return __VA_ARGS__; }

class Faults : public Engine {
 protected:
  // Runs the rows one after another in a single test. Each row starts from a reset object table
  // and calls the set-up again, so that no row depends on what an earlier one left behind;
  // SCOPED_TRACE names the row in a failure.
  void run(const std::vector<Fault> &faults) {
    for (const Fault &f : faults) {
      SCOPED_TRACE(f.label);
      standin::reset();
      Engine::SetUp();
      Cells cells = f.operands(*this);
      // Counted after the operands exist, so that a difference later can only come from the
      // operation.
      const int collections = standin::collectionCount();
      ValueCell out = kythost::untouched();
      bool first = true;
      // The body is written to be run more than once: each run takes its own copy of the operand
      // cells and a fresh result cell, and only the first run's result is kept for the comparison.
      auto r = kyttest::scope([&](MethodContext *ctx) {
        Cells mine = cells;
        ValueCell result = kythost::untouched();
        // Set directly before the call, so that table calls made while building operands do not
        // use up the count, and set again on each run of the body.
        standin::failCall(f.function, f.nth, f.status);
        int st = f.call(ctx, mine, &result);
        if (first) out = result, first = false;
        return st;
      });
      // An untouched cell is not passed to show() but named by a word, which expect() leaves as it
      // is because its letters have neighbours.
      EXPECT_EQ(kythost::isUntouched(out) ? "untouched" : show(out), expect(f.result));
      EXPECT_EQ(reportsOf(r), f.reports);
      // Checked for failures only, since an operation that succeeds may well return a new
      // collection.
      if (r.status != 0) {
        EXPECT_EQ(standin::collectionCount(), collections) << "a failed operation leaves no new collection behind";
      }
    }
  }
};

constexpr int B = kBag, S = kSet, L = kList;
const char *kAdd = "vql_RovINfSetAdd";

TEST_P(Faults, MembershipAndAlgebraMappings) {
  // Names expected in the reports. Usually it is the operation called, but a fault met in a shared
  // helper is reported under the helper's name: a missing target during an add to EMPTY names
  // vql_RovINGenVoidSet, and an unknown class of the second operand of a union names
  // vql_RovINfNilTupleSetCheck.
  const char *Rm = "vql_RovINfSetRemove", *U = "vql_RovINfSetUnion", *I = "vql_RovINfSetIntersection",
             *D = "vql_RovINfSetDifference", *M = "vql_RovINfSetMember", *H = "vql_RovINfSetHasSame";
  // The ninth argument is 1 where the second operand is a single value and 0 where it is a
  // collection. The add rows therefore fail vql_OtlStAddVal and the append row fails
  // vql_OtlStAppend.
  Call add = CALL(KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[1], 0, out, 1, KYT_SET, 0, 1, 0));
  Call append = CALL(KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[1], 0, out, 0, KYT_BAG, 0, 0, 0));
  Call remove = CALL(KYT_OP(vql_RovINfSetRemove)(ctx, &c[0], &c[1], 0, out));
  Call count = CALL(KYT_OP(vql_RovINfSetCount)(ctx, &c[0], out));
  Call unique = CALL(KYT_OP(vql_RovINfSetUnique)(ctx, &c[0], out));
  // Union ends a leftover scan on its first operand and then on its second, so a fault at the
  // second vql_OtlStCloseScanNoErrMsg concerns the second operand. Difference is tested with the
  // same order.
  Call onion = CALL(KYT_OP(vql_RovINfSetUnion)(ctx, &c[0], &c[1], out, KYT_BAG));
  Call meet = CALL(KYT_OP(vql_RovINfSetIntersection)(ctx, &c[0], &c[1], out));
  Call differ = CALL(KYT_OP(vql_RovINfSetDifference)(ctx, &c[0], &c[1], out, KYT_BAG));
  Call copy = CALL(KYT_OP(vql_RovINfSetCopy)(ctx, &c[0], out, KYT_SET));
  Call remove2 = CALL(KYT_OP(vql_RovINfSetDelete)(ctx, &c[0], out));
  // Gets no result cell, so out stays untouched in these rows whatever the operation does to c[0].
  Call voidToEmpty = CALL(KYT_OP(vql_RovINfVoidSet2Empty)(ctx, &c[0]));
  Call directAdd = CALL(KYT_OP(vql_RovINfSetDirectAdd)(ctx, &c[0], &c[1], 0, out, KYT_BAG, 0, nullptr));
  Call directRemove = CALL(KYT_OP(vql_RovINfSetDirectRemove)(ctx, &c[0], &c[1], 0, out));
  // The two subset calls pass their operands in opposite order. The same status 1184107 for a bad
  // whole is thus reported as a bad receiver (1204990) by the first and as a bad argument "values"
  // (1204996) by the second.
  Call hasSubset = CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[0], &c[1], out, 1, 1, 0));
  Call isSubset = CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[1], &c[0], out, 1, 0, 0));
  Call same = CALL(KYT_OP(vql_RovINfSetHasSame)(ctx, &c[0], &c[1], 0, out));
  Call gen = CALL(KYT_OP(vql_RovINfGenVoidSet)(ctx, 0, KYT_BAG, 0, nullptr, out));
  // The same table status can be reported differently. 1184078 becomes 1204990 when the receiver
  // is bad and 1204996 with an insert when the second operand is, while remove passes it on
  // unchanged, as add does with 1184999. Status 1184065, no elements, is no error here: count
  // gives 0, remove and intersection give EMPTY, and a difference whose second operand has no
  // elements returns a copy of the first. Rows that fail expect an untouched result cell.
  run({
      {"add: in the Set already", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, 1184057, "untouched", {err(kAdd, 1205006)}},
      {"add: not added", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, 1184115, "untouched", {err(kAdd, 1204652)}},
      {"add: bad collection", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, 1184078, "untouched", {err(kAdd, 1204990)}},
      {"add: refused", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, -1, "untouched", {err(kAdd, 1204675)}},
      {"add: another status", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, 1184999, "untouched", {err(kAdd, 1184999)}},
      {"add to EMPTY: refused", OPS({kEmpty, ""}, {kValue, "b"}), add, "vql_OtlStAddVal", 1, -1, "untouched", {err(kAdd, 1204675)}},
      {"add: copy of a bad receiver", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStCopySet", 1, 1184078, "untouched", {err(kAdd, 1204990)}},
      {"add: leftover scan of a bad receiver", OPS({S, "a"}, {kValue, "b"}), add, "vql_OtlStCloseScanNoErrMsg", 1, 1184078,
       "untouched", {err(kAdd, 1204990)}},
      {"add to EMPTY: no target", OPS({kEmpty, ""}, {kValue, "b"}), add, "vql_OtlGetTargetClass", 1, 1184078, "untouched",
       {err("vql_RovINGenVoidSet", 1184078)}},
      {"append: refused", OPS({B, "a"}, {B, "b"}), append, "vql_OtlStAppend", 1, -1, "untouched", {err(kAdd, 1204675)}},
      {"remove: absent", OPS({B, "ab"}, {kValue, "a"}), remove, "vql_OtlStRmvVal", 1, 1184066, "untouched", {err(Rm, 1205007)}},
      {"remove: refused", OPS({B, "ab"}, {kValue, "a"}), remove, "vql_OtlStRmvVal", 1, -1, "untouched", {err(Rm, 1204675)}},
      {"remove: the last went", OPS({B, "ab"}, {kValue, "a"}), remove, "vql_OtlStRmvVal", 1, 1184065, "EMPTY", {}},
      {"remove: bad collection passes on", OPS({B, "ab"}, {kValue, "a"}), remove, "vql_OtlStRmvVal", 1, 1184078, "untouched",
       {err(Rm, 1184078)}},
      {"count: bad collection", OPS({B, "ab"}), count, "vql_OtlStCount", 1, 1184078, "untouched",
       {err("vql_RovINfSetCount", 1204990)}},
      {"count: leftover scan says no elements", OPS({B, "ab"}), count, "vql_OtlStCloseScanNoErrMsg", 1, 1184065, "0", {}},
      {"unique: bad collection", OPS({B, "ab"}), unique, "vql_OtlStUnique", 1, 1184078, "untouched",
       {err("vql_RovINfSetUnique", 1204990)}},
      {"union: bad first", OPS({B, "a"}, {B, "b"}), onion, "vql_OtlStUnion", 1, 1184107, "untouched", {err(U, 1204990)}},
      {"union: bad second", OPS({B, "a"}, {B, "b"}), onion, "vql_OtlStUnion", 1, 1184108, "untouched", {err(U, 1204996, "element")}},
      {"union: leftover scan of a bad second", OPS({B, "a"}, {B, "b"}), onion, "vql_OtlStCloseScanNoErrMsg", 2, 1184078,
       "untouched", {err(U, 1204996, "element")}},
      {"union: copy of a bad second", OPS({kEmpty, ""}, {B, "b"}), onion, "vql_OtlStCopySet", 1, 1184078, "untouched",
       {err(U, 1204996, "element")}},
      {"union: copy of a bad first", OPS({B, "a"}, {kEmpty, ""}), onion, "vql_OtlStCopySet", 1, 1184078, "untouched",
       {err(U, 1204990)}},
      {"union: the second's class unknown", OPS({B, "a"}, {B, "b"}), onion, "vql_OtlStGetClass", 1, 1184078, "untouched",
       {err("vql_RovINfNilTupleSetCheck", 1204996, "values")}},
      {"intersect: bad second", OPS({B, "a"}, {B, "b"}), meet, "vql_OtlStIntersect", 1, 1184108, "untouched",
       {err(I, 1204996, "element")}},
      {"intersect: first without elements", OPS({B, "a"}, {B, "b"}), meet, "vql_OtlStCloseScanNoErrMsg", 1, 1184065, "EMPTY", {}},
      {"differ: bad first", OPS({B, "a"}, {B, "b"}), differ, "vql_OtlStDiff", 1, 1184107, "untouched", {err(D, 1204990)}},
      {"differ: second without elements copies the first", OPS({B, "a"}, {B, "b"}), differ, "vql_OtlStCloseScanNoErrMsg", 2,
       1184065, "Bag{a}", {}},
      {"copy: bad collection", OPS({B, "a"}), copy, "vql_OtlStCopySet", 1, 1184078, "untouched",
       {err("vql_RovINfSetCopy", 1204990)}},
      {"delete: bad collection", OPS({B, "a"}), remove2, "vql_OtlStDelNoEmptySet", 1, 1184078, "untouched",
       {err("vql_RovINfSetDelete", 1204990)}},
      {"void to EMPTY: count fails", OPS({B, ""}), voidToEmpty, "vql_OtlStCount", 1, 1184078, "untouched",
       {err("vql_RovINfVoidSet2Empty", 1184078)}},
      {"void to EMPTY: delete fails", OPS({B, ""}), voidToEmpty, "vql_OtlStDelSet", 1, 1184078, "untouched",
       {err("vql_RovINfVoidSet2Empty", 1184078)}},
      {"direct add: refused", OPS({B, "a"}, {kValue, "b"}), directAdd, "vql_OtlStAddVal", 1, -1, "untouched",
       {err("vql_RovINfSetDirectAdd", 1204675)}},
      {"direct remove: refused", OPS({B, "a"}, {kValue, "a"}), directRemove, "vql_OtlStDirectRmvVal", 1, -1, "untouched",
       {err("vql_RovINfSetDirectRemove", 1204675)}},
      {"direct remove: leftover scan says no elements", OPS({B, "a"}, {kValue, "a"}), directRemove,
       "vql_OtlStCloseScanNoErrMsg", 1, 1184065, "untouched", {}},
      {"has subset: bad whole", OPS({B, "a"}, {B, "a"}), hasSubset, "vql_OtlStSubset", 1, 1184107, "untouched", {err(M, 1204990)}},
      {"is subset: bad whole", OPS({B, "a"}, {B, "a"}), isSubset, "vql_OtlStSubset", 1, 1184107, "untouched",
       {err(M, 1204996, "values")}},
      {"has subset: another status", OPS({B, "a"}, {B, "a"}), hasSubset, "vql_OtlStSubset", 1, 1184999, "untouched",
       {err(M, 1184999)}},
      {"same: bad collection", OPS({B, "a"}, {B, "a"}), same, "vql_OtlStIsSameSet", 1, 1184078, "untouched",
       {err(H, 1204996, "values")}},
      {"new empty collection: refused", OPS(), gen, "vql_OtlStGenSetFromClass", 1, 1184078, "untouched",
       {err("vql_RovINGenVoidSet", 1184078)}},
  });
}

TEST_P(Faults, ScanAndAggregateMappings) {
  const char *O = "vql_RovINfSetOpen", *C = "vql_RovINfSetClose", *G = "vql_RovINfSetGet", *E = "vql_RovINfSetEoi",
             *So = "vql_RovINfSetSort", *X = "vql_RovINfSetMaxMin", *Su = "vql_RovINfSetSum", *A = "vql_RovINfSetAverage",
             *P = "VQL_MTD_DATE_IS_PRINT";
  Call open = CALL(KYT_OP(vql_RovINfSetOpen)(ctx, &c[0], out, 1));
  Call close = CALL(KYT_OP(vql_RovINfSetClose)(ctx, &c[0], out));
  Call get = CALL(KYT_OP(vql_RovINfSetGet)(ctx, &c[0], nullptr, out, nullptr, nullptr, 0));
  Call eoi = CALL(KYT_OP(vql_RovINfSetEoi)(ctx, &c[0], out, 0));
  // CALL takes one expression, but the sort needs the address of an order cell. A lambda called on
  // the spot holds that cell for the length of the call and hands back the status.
  Call sort = CALL([&] {
    ValueCell order = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = 1}};
    return KYT_OP(vql_RovINfSetSort)(ctx, &c[0], &order, KYT_INTEGER, out);
  }());
  Call max = CALL(KYT_OP(vql_RovINfSetMaxMin)(ctx, &c[0], nullptr, 1, out));
  Call sum = CALL(KYT_OP(vql_RovINfSetSum)(ctx, &c[0], nullptr, KYT_INTEGER, out));
  Call average = CALL(KYT_OP(vql_RovINfSetAverage)(ctx, &c[0], nullptr, out));
  // This helper and the two below get the name to report as an argument, so their rows expect that
  // name in the report and not the helper's own.
  Call openSet = CALL(KYT_OP(vql_RovINfOpenSet)(ctx, &c[0], "VQL_MTD_DATE_IS_PRINT"));
  // The helper receives the address of the lambda's own pointer. If it points that elsewhere, the
  // cell that run() compares stays untouched.
  Call sortSet = CALL(KYT_OP(vql_RovINfSortSet)(ctx, &c[0], 1, KYT_INTEGER, 4, "VQL_MTD_DATE_IS_PRINT", &out));
  Call minSet = CALL(KYT_OP(vql_RovINfMinSet)(ctx, &c[0], nullptr, "VQL_MTD_DATE_IS_PRINT", &out));
  // End of scan, 1184081, is a normal outcome: get gives NIL and eoi gives TRUE, both without a
  // report. A read with a warning also gives NIL but does leave a report. A missing scan arrives
  // as 1184085 from close and as 1184087 from get and eoi, and is reported as 1205011 either way.
  // No elements (1184065) makes max and average fail with 1204661, while sum gives 0 when the
  // leftover scan says so. The sort helper ends its leftover scan through vql_OtlStCloseScan,
  // hence the other function name in its row.
  run({
      {"open: bad collection", OPS({B, "a"}), open, "vql_OtlStOpenScan", 1, 1184078, "untouched", {err(O, 1204990)}},
      {"open: open already", OPS({B, "a"}), open, "vql_OtlStOpenScan", 1, 1184086, "untouched", {err(O, 1205010)}},
      {"open: another status", OPS({B, "a"}), open, "vql_OtlStOpenScan", 1, 1184999, "untouched", {err(O, 1184999)}},
      {"close: no scan", OPS({B, "a"}), close, "vql_OtlStCloseScan", 1, 1184085, "untouched", {err(C, 1205011)}},
      {"close: bad collection", OPS({B, "a"}), close, "vql_OtlStCloseScan", 1, 1184078, "untouched", {err(C, 1204990)}},
      {"get: read with a warning", OPS({B, "a"}), get, "vql_OtlStGet", 1, 1183792, "NIL",
       {"W 1205163 an element was read with a warning [vql_RovINfSetGet]"}},
      {"get: end of the scan", OPS({B, "a"}), get, "vql_OtlStGet", 1, 1184081, "NIL", {}},
      {"get: no scan", OPS({B, "a"}), get, "vql_OtlStGet", 1, 1184087, "untouched", {err(G, 1205011)}},
      {"get: bad collection", OPS({B, "a"}), get, "vql_OtlStGet", 1, 1184078, "untouched", {err(G, 1204990)}},
      {"eoi: end", OPS({B, "a"}), eoi, "vql_OtlStCheckEoi", 1, 1184081, "TRUE", {}},
      {"eoi: no scan", OPS({B, "a"}), eoi, "vql_OtlStCheckEoi", 1, 1184087, "untouched", {err(E, 1205011)}},
      {"eoi: bad collection", OPS({B, "a"}), eoi, "vql_OtlStCheckEoi", 1, 1184078, "untouched", {err(E, 1204990)}},
      {"sort: bad collection", OPS({B, "a"}), sort, "vql_OtlStSort", 1, 1184078, "untouched", {err(So, 1204990)}},
      {"sort: leftover scan of a bad collection", OPS({B, "a"}), sort, "vql_OtlStCloseScanNoErrMsg", 1, 1184078, "untouched",
       {err(So, 1204990)}},
      {"max: no value", OPS({B, "a"}), max, "vql_OtlStMax", 1, 1184093, "untouched", {err(X, 1204661)}},
      {"max: no elements", OPS({B, "a"}), max, "vql_OtlStMax", 1, 1184065, "untouched", {err(X, 1204661)}},
      {"max: no order", OPS({B, "a"}), max, "vql_OtlStMax", 1, 1184094, "untouched", {err(X, 1205012)}},
      {"max: bad collection", OPS({B, "a"}), max, "vql_OtlStMax", 1, 1184078, "untouched", {err(X, 1204990)}},
      {"sum: overflow", OPS({B, "a"}), sum, "vql_OtlStSum", 1, 8, "untouched", {err(Su, 1204998)}},
      {"sum: bad collection", OPS({B, "a"}), sum, "vql_OtlStSum", 1, 1184078, "untouched", {err(Su, 1204990)}},
      {"sum: leftover scan says no elements", OPS({B, "a"}), sum, "vql_OtlStCloseScanNoErrMsg", 1, 1184065, "0", {}},
      {"sum: leftover scan, another status", OPS({B, "a"}), sum, "vql_OtlStCloseScanNoErrMsg", 1, 1184999, "untouched",
       {err(Su, 1184999)}},
      {"average: overflow", OPS({B, "a"}), average, "vql_OtlStAverage", 1, 8, "untouched", {err(A, 1204998)}},
      {"average: no elements", OPS({B, "a"}), average, "vql_OtlStAverage", 1, 1184065, "untouched", {err(A, 1204661)}},
      {"average: no value", OPS({B, "a"}), average, "vql_OtlStAverage", 1, 1184093, "untouched", {err(A, 1205013)}},
      {"average: no sum", OPS({B, "a"}), average, "vql_OtlStAverage", 1, 1184094, "untouched", {err(A, 1205012)}},
      {"average: bad collection", OPS({B, "a"}), average, "vql_OtlStAverage", 1, 1184078, "untouched", {err(A, 1204990)}},
      {"open for printing: bad collection", OPS({B, "a"}), openSet, "vql_OtlStOpenScan", 1, 1184078, "untouched",
       {err(P, 1204990)}},
      {"sort helper: leftover scan of a bad collection", OPS({B, "a"}), sortSet, "vql_OtlStCloseScan", 1, 1184078,
       "untouched", {err(P, 1204990)}},
      {"sort helper: bad collection", OPS({B, "a"}), sortSet, "vql_OtlStSort", 1, 1184078, "untouched", {err(P, 1204990)}},
      {"min helper: bad collection", OPS({B, "a"}), minSet, "vql_OtlStMin", 1, 1184078, "untouched", {err(P, 1204990)}},
  });
}

// ---- leftover scans ----------------------------------------------------------------------------------

struct Leftover {
  const char *label;
  Call call;
  bool closesFirst;   // the scan of the first operand is closed
  bool closesSecond;  // the scan of the second
};

// Opens a scan on both collections, runs one operation and checks which scans are still open.
// UNIQUE, COPY, HASELEMENT and the List forms of HASSUBSET and HASSAMEELEMENTS leave both open.
// The other subset and same-elements calls end only the scan of c[1], even for ISSUBSET, which
// passes c[1] first.
TEST_P(Faults, WholeCollectionOperationsEndALeftoverScan) {
  const std::vector<Leftover> rows = {
      {"ADD", CALL(KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[2], 0, out, 0, KYT_BAG, 0, 1, 0)), true, false},
      {"APPEND", CALL(KYT_OP(vql_RovINfSetAdd)(ctx, &c[0], &c[1], 0, out, 0, KYT_BAG, 0, 0, 0)), true, false},
      {"REMOVE", CALL(KYT_OP(vql_RovINfSetRemove)(ctx, &c[0], &c[2], 0, out)), true, false},
      {"COUNT", CALL(KYT_OP(vql_RovINfSetCount)(ctx, &c[0], out)), true, false},
      {"UNIQUE", CALL(KYT_OP(vql_RovINfSetUnique)(ctx, &c[0], out)), false, false},
      {"UNION", CALL(KYT_OP(vql_RovINfSetUnion)(ctx, &c[0], &c[1], out, KYT_BAG)), true, true},
      {"INTERSECT", CALL(KYT_OP(vql_RovINfSetIntersection)(ctx, &c[0], &c[1], out)), true, true},
      {"DIFFER", CALL(KYT_OP(vql_RovINfSetDifference)(ctx, &c[0], &c[1], out, KYT_BAG)), true, true},
      {"COPY", CALL(KYT_OP(vql_RovINfSetCopy)(ctx, &c[0], out, KYT_BAG)), false, false},
      {"SORT", CALL([&] {
         ValueCell order = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = 2}};
         return KYT_OP(vql_RovINfSetSort)(ctx, &c[0], &order, KYT_INTEGER, out);
       }()), true, false},
      {"MAX", CALL(KYT_OP(vql_RovINfSetMaxMin)(ctx, &c[0], nullptr, 1, out)), true, false},
      {"SUM", CALL(KYT_OP(vql_RovINfSetSum)(ctx, &c[0], nullptr, KYT_INTEGER, out)), true, false},
      {"AVERAGE", CALL(KYT_OP(vql_RovINfSetAverage)(ctx, &c[0], nullptr, out)), true, false},
      {"DIRECTADD", CALL(KYT_OP(vql_RovINfSetDirectAdd)(ctx, &c[0], &c[2], 0, out, KYT_BAG, 0, nullptr)), true, false},
      {"DIRECTREMOVE", CALL(KYT_OP(vql_RovINfSetDirectRemove)(ctx, &c[0], &c[2], 0, out)), true, false},
      {"HASELEMENT", CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[0], &c[2], out, 0, 1, 1)), false, false},
      {"HASSUBSET", CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[0], &c[1], out, 1, 1, 0)), false, true},
      {"List HASSUBSET", CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[0], &c[1], out, 1, 1, 1)), false, false},
      {"ISSUBSET", CALL(KYT_OP(vql_RovINfSetMember)(ctx, &c[1], &c[0], out, 1, 0, 0)), false, true},
      {"HASSAMEELEMENTS", CALL(KYT_OP(vql_RovINfSetHasSame)(ctx, &c[0], &c[1], 0, out)), false, true},
      {"List HASSAMEELEMENTS", CALL(KYT_OP(vql_RovINfSetHasSame)(ctx, &c[0], &c[1], 1, out)), false, false},
  };
  for (const Leftover &row : rows) {
    SCOPED_TRACE(row.label);
    standin::reset();
    Engine::SetUp();
    // Chosen so that each operation can succeed: c occurs in the first List, so REMOVE finds it
    // and still leaves a and b. The single value is c[2], which is why ADD uses that cell and
    // APPEND uses c[1].
    Cells cells = operands({{L, "abc"}, {L, "ba"}, {kValue, "c"}});
    // The scans are opened straight through the object table, outside the checked scope, so they
    // already exist when the operation starts. A failure here ends the whole test, not just the
    // row.
    for (int i : {0, 1}) ASSERT_EQ(vql_OtlStOpenScan(standin::context(), &cells[i], 1), 0);
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // The operation works on a copy; the checks below use the original cells, which still name
      // the two collections that were scanned.
      Cells mine = cells;
      ValueCell out = kythost::untouched();
      return row.call(ctx, mine, &out);
    });
    EXPECT_EQ(r.status, 0);
    // The flags say closed and the query says open, hence the negation.
    EXPECT_EQ(standin::scanIsOpen(cells[0]), !row.closesFirst);
    EXPECT_EQ(standin::scanIsOpen(cells[1]), !row.closesSecond);
  }
}

// ---- faults mended -------------------------------------------------------------------------------

TEST_P(Faults, AFailedAddDeletesTheCopyAndLeavesTheResult) {
  // Covers both ways in which an add obtains the collection it fills: a new one for an EMPTY
  // receiver and a copy for an existing Set. When adding the value then fails, that collection
  // must be gone again and the result cell unwritten.
  for (bool emptyReceiver : {false, true}) {
    SCOPED_TRACE(emptyReceiver ? "EMPTY receiver" : "copied receiver");
    Cells cells = emptyReceiver ? operands({{kEmpty, ""}, {kValue, "b"}}) : operands({{S, "ab"}, {kValue, "b"}});
    // Taken once the operands exist, so the Set built for the second round is already in the
    // count.
    const int before = standin::collectionCount();
    ValueCell out = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      standin::failCall("vql_OtlStAddVal", 1, -1);
      return KYT_OP(vql_RovINfSetAdd)(ctx, &cells[0], &cells[1], 0, &out, 1, KYT_SET, 0, 1, 0);
    });
    // The refusal -1 from the table comes back as 1204675, as in the mapping rows for add.
    EXPECT_EQ(r.status, 1204675);
    EXPECT_TRUE(kythost::isUntouched(out));
    EXPECT_EQ(standin::collectionCount(), before);
  }
}

TEST_P(Faults, ATupleAppendOntoEmptyIsRegistered) {
  // A cell of family 5 and class 300, outside the system family that the element classes use; the
  // List below is therefore given the family as well.
  const ValueCell tuple{5, 300, 0, {.i = 77}};
  ValueCell tuples = values().collection(KYT_LIST, 300, {tuple}, 5), empty = values().empty(), out{};
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The last argument is 1 here and 0 in the other calls of this operation. The ninth is 0
    // because the second operand is a collection.
    return KYT_OP(vql_RovINfSetAdd)(ctx, &empty, &tuples, 0, &out, 0, KYT_BAG, 0, 0, 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(values().elementsOf(out).size(), 1u);
  const auto &calls = standin::calls();
  // The log of table calls is in order of time. Searching for the registration from the creation
  // onwards means that one made earlier, for another collection, cannot satisfy the check.
  auto made = std::find(calls.begin(), calls.end(), "vql_OtlStGenSetFromClass");
  ASSERT_NE(made, calls.end());
  EXPECT_NE(std::find(made, calls.end(), "vql_RvbStReg"), calls.end()) << "registered like every new collection";
}

// Runs the suite with Integer alone, so a to d read -5, 0, 7 and 12, and "Bag{a}" in a row means
// "Bag{-5}". The sum calls name KYT_INTEGER outright, which fits this class; adding another
// element class would mean looking at those rows first.
INSTANTIATE_TEST_SUITE_P(Integer, Faults, ::testing::Values(elementClasses()[0]),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
