// The checked call catches each broken rule: fake entry points that break one rule each.
#include <server/arealib.h>
#include <server/kytrov.h>

#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;

// Both reports carry the status that is returned, so the number of reports is the one thing wrong.
int reportsTwice(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  vql_RvbError(ctx, 1, 1204990, "fake", 0);
  vql_RvbError(ctx, 2, 1204990, "fake", 0);
  return 1204990;
}
int reportsNothing(MethodContext *, ValueCell **, ResultArea *, ValueCell *) { return 1204990; }
// There is one report, as there should be, so what gives this away is comparing its code, 1204993,
// with the returned 1204990.
int reportsOtherCode(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  vql_RvbError(ctx, 1, 1204993, "fake", 0);
  return 1204990;
}
int failsButAnswersZero(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  vql_RvbError(ctx, 1, 1204990, "fake", 0);
  return 0;
}
// The failing allocation is reported properly, so the fault lies in the normal run, which ends
// without freeing its 16 bytes.
int leaksWorkBlock(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  static int32_t site = 0;
  void *p = nullptr;
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 16, &site, &p)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  return 0;
}
int leavesScanOpen(MethodContext *, ValueCell **, ResultArea *, ValueCell *) {
  standin::take(standin::Resource::Scan);
  return 0;
}
// The write goes through the payload pointer: "abc" becomes "Xbc" while the receiver's cell stays
// the same, so comparing cells would not show it. It needs a receiver whose payload points at
// bytes.
int changesReceiver(MethodContext *, ValueCell **argv, ResultArea *, ValueCell *) {
  static_cast<char *>(argv[0]->payload.p)[0] = 'X';
  return 0;
}
// Takes two blocks; when the second fails it forgets the first.
int leaksOnAllocationFailure(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *result) {
  static int32_t s1 = 0, s2 = 0;
  void *a = nullptr, *b = nullptr;
  if (vql_GetArea(ctx, KYT_RESULT_AREA_POOL, 4, &s1, &a)) return vql_RvbErrArea(ctx, KYT_RESULT_AREA_POOL);
  // This is allocation 2. When it fails, the return leaves the block in a with no owner, since
  // result has not been set yet.
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &s2, &b)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  // With both allocations granted, b is given back and a becomes the result, so the normal run
  // breaks no rule and the leak shows in the sweep alone.
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, b);
  *result = ValueCell{1, KYT_STRING, 0, {.p = a}};
  static_cast<char *>(a)[0] = 0;
  return 0;
}
// Ignores a failed allocation and answers success.
int ignoresAllocationFailure(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  static int32_t site = 0;
  void *p = nullptr;
  // When the allocation fails there is neither a report nor a status, and the caller would take
  // the answer for a success.
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &p) == 0) vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  return 0;
}
int freesTwice(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  static int32_t site = 0;
  void *p = nullptr;
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &p)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  return 0;
}
// The control case: it allocates, reports a failed allocation and frees its block, so a violation
// here would be a false alarm of the checker.
int behaves(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *result) {
  static int32_t site = 0;
  void *p = nullptr;
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &p)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  *result = vql_TrueOid;
  return 0;
}

struct Case {
  const char *name;
  MethodEntry fn;
  const char *expected;  // the start of the first violation, or "" for none
};

class CheckedCall : public StandIn, public ::testing::WithParamInterface<Case> {};

TEST_P(CheckedCall, CatchesTheBrokenRule) {
  const Case &c = GetParam();
  ValueCell receiver = values().string("abc");
  auto r = kyttest::host().call(c.fn, c.name, {receiver}, kythost::Departures{});
  if (std::string(c.expected).empty()) {
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  } else {
    // An ASSERT, because front() below needs at least one violation.
    ASSERT_FALSE(r.violations.empty());
    EXPECT_EQ(r.violations.front().substr(0, std::strlen(c.expected)), c.expected)
        << r.violations.front();
  }
  // The count is taken after the sweep. For leaksWorkBlock it is 1, the block of the normal run,
  // since the run with the failing allocation got none.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_WORK_AREA_POOL), c.fn == leaksWorkBlock ? 1 : 0);
}

// The last argument turns each name into part of the test's name, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Host, CheckedCall,
    ::testing::Values(
        Case{"behaves", behaves, ""},
        Case{"reportsTwice", reportsTwice, "status 1204990 with 2 error reports"},
        Case{"reportsNothing", reportsNothing, "status 1204990 with 0 error reports"},
        Case{"reportsOtherCode", reportsOtherCode, "status 1204990 but the report says 1204993"},
        Case{"failsButAnswersZero", failsButAnswersZero, "status 0 with 1 error reports"},
        Case{"leaksWorkBlock", leaksWorkBlock, "work pool blocks left: 1"},
        Case{"leavesScanOpen", leavesScanOpen, "object-table resources left open"},
        Case{"changesReceiver", changesReceiver, "the receiver changed"},
        Case{"leaksOnAllocationFailure", leaksOnAllocationFailure, "with allocation 2 failing: a block leaked"},
        Case{"ignoresAllocationFailure", ignoresAllocationFailure, "with allocation 1 failing: status 0"},
        Case{"freesTwice", freesTwice, "server interface misused"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StandIn, DeparturesWidenOnlyTheirOwnRule) {
  kythost::Departures d;
  d.leavesOpen = true;
  auto r = kyttest::host().call(leavesScanOpen, "open", {values().nil()}, d);
  EXPECT_TRUE(r.violations.empty());
  // Resetting drops leavesOpen, so the next calls run with unreportedStatus as their one
  // departure.
  d = {};
  d.unreportedStatus = true;
  r = kyttest::host().call(reportsNothing, "gate", {values().nil()}, d);
  EXPECT_TRUE(r.violations.empty());
  // The departure accepts a status with no report, but two reports for one status are still a
  // violation.
  r = kyttest::host().call(reportsTwice, "gate", {values().nil()}, d);
  EXPECT_FALSE(r.violations.empty());
}

// The run with allocation 2 failing returns an error, makes a report and leaks a block. None of
// that may show in the status fields and counts checked here, which must be those of the normal
// run.
TEST_F(StandIn, TheSweepRestoresTheResultOfTheNormalRun) {
  auto r = kyttest::host().call(leaksOnAllocationFailure, "x", {values().nil()}, kythost::Departures{});
  EXPECT_EQ(r.allocations, 2);
  EXPECT_EQ(r.result.classNumber, KYT_STRING);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 1) << "only the normal run's result";
}

TEST_F(StandIn, StandardOutputOfTheCallIsCaught) {
  // The lambda captures nothing, so it converts to the plain function pointer that a method entry
  // is.
  auto prints = [](MethodContext *, ValueCell **, ResultArea *, ValueCell *) -> int {
    std::printf("hello\n");
    return 0;
  };
  auto r = kyttest::host().call(prints, "p", {values().nil()}, kythost::Departures{});
  EXPECT_EQ(r.output, "hello\n");
}

}  // namespace

namespace {

int closesAScanTakenBefore(MethodContext *, ValueCell **, ResultArea *, ValueCell *) {
  standin::release(standin::Resource::Scan);
  return 0;
}

// The call ends with fewer scans held than it began with. A leak is an increase over the start of
// the call, so this is accepted.
TEST_F(StandIn, GivingBackWhatAnEarlierCallTookIsNoLeak) {
  standin::take(standin::Resource::Scan);
  auto r = kyttest::host().call(closesAScanTakenBefore, "close", {values().nil()}, kythost::Departures{});
  EXPECT_TRUE(r.violations.empty());
}

}  // namespace

namespace {

// The cells a method finds after the receiver and the two arguments given.
int countsItsCells(MethodContext *, ValueCell **argv, ResultArea *, ValueCell *result) {
  int nil = 0;
  size_t n = 0;
  // The loop has no bound of its own and relies on the null pointer that ends argv. On leaving it,
  // n is the number of cells set.
  for (; argv[n]; ++n)
    if (n >= 3 && argv[n]->classNumber == KYT_NIL) ++nil;
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = static_cast<int32_t>(n * 1000 + nil)}};
  return 0;
}

TEST_F(StandIn, ArgumentsLeftOutAreNilThroughArgv60ThenNull) {
  auto r = kyttest::host().call(countsItsCells, "count",
                                {values().integer(1), values().integer(2), values().integer(3)},
                                kythost::Departures{});
  EXPECT_TRUE(r.violations.empty());
  // The receiver, two arguments and 58 NIL cells make 61 cells, which the method packs as 61 *
  // 1000 + 58 = 61058.
  EXPECT_EQ(r.result.payload.i, 61 * 1000 + 58) << "argv[0..60] set, argv[3..60] NIL, argv[61] null";
}

// The faults of the call are armed for its normal run and for every run of the sweep.
int countsAfterAnArea(MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *result) {
  static int32_t site = 0;
  void *p = nullptr;
  // The allocation comes first so that the sweep has a run to make; in that run the method returns
  // before it reaches the fault below.
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &p)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  if (int st = standin::enter("vql_OtlStCount")) {
    // The report carries the same status as the return, so an injected fault is handled by the
    // rules and gives no violation.
    vql_RvbError(ctx, 10170001, st, "faulty", 0);
    return st;
  }
  *result = vql_TrueOid;
  return 0;
}

TEST_F(StandIn, AnInjectedFaultHoldsForEveryRunOfTheCall) {
  kythost::CallOptions options;
  options.faults = {{"vql_OtlStCount", 1, 1184078}};
  auto r = kyttest::host().call(countsAfterAnArea, "faulty", {values().nil()}, kythost::Departures{}, options);
  EXPECT_EQ(r.status, 1184078);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  r = kyttest::host().call(countsAfterAnArea, "faulty", {values().nil()}, kythost::Departures{});
  EXPECT_EQ(r.status, 0) << "armed for that call only";
}

}  // namespace
