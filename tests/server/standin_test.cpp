// The stand-in server's own functions, apart from the method library.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include "checked.h"

namespace {

using kyttest::StandIn;

class AreaPools : public StandIn {};

TEST_F(AreaPools, CountsBlocksPerPoolUntilFreed) {
  MethodContext *ctx = standin::context();
  int32_t site = 0;
  void *a = nullptr, *b = nullptr;
  ASSERT_EQ(vql_GetArea(ctx, KYT_RESULT_AREA_POOL, 10, &site, &a), 0);
  // A size of zero is a valid request and still yields a block of its own, which has to be freed
  // like the other.
  ASSERT_EQ(vql_GetArea(ctx, KYT_WORK_AREA_POOL, 0, &site, &b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(site, 0) << "the site word belongs to the caller";
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 1);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_WORK_AREA_POOL), 1);
  EXPECT_EQ(vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, a), 0);
  EXPECT_EQ(vql_FreeArea(ctx, KYT_WORK_AREA_POOL, b), 0);
  // The pool keeps its entry when its count falls to zero, so at() finds it and does not throw.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 0);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(AreaPools, RefusesBadFreesAsMisuseWithoutCrashing) {
  MethodContext *ctx = standin::context();
  int32_t site = 0;
  void *a = nullptr;
  ASSERT_EQ(vql_GetArea(ctx, KYT_WORK_AREA_POOL, 8, &site, &a), 0);
  // The address of a local variable stands for a pointer that no pool gave out.
  int local = 0;
  EXPECT_NE(vql_FreeArea(ctx, KYT_WORK_AREA_POOL, &local), 0);  // never handed out
  // The refused free leaves the block allocated, which is why the free from the right pool on the
  // next line succeeds.
  EXPECT_NE(vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, a), 0);     // wrong pool
  EXPECT_EQ(vql_FreeArea(ctx, KYT_WORK_AREA_POOL, a), 0);
  EXPECT_NE(vql_FreeArea(ctx, KYT_WORK_AREA_POOL, a), 0);       // twice
  EXPECT_EQ(standin::misuse().size(), 3u);
}

TEST_F(AreaPools, FailsTheNthAllocationOnlyAndWritesNothing) {
  MethodContext *ctx = standin::context();
  int32_t site = 0;
  // The count starts here, so the second request from now on fails. The fault is spent after that
  // and the third request succeeds.
  standin::failAllocation(2);
  void *blocks[3] = {};
  // A null start value could not show whether the failed call wrote null, so the slot holds a
  // known address instead.
  void *sentinel = &site;
  blocks[1] = sentinel;
  EXPECT_EQ(vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &blocks[0]), 0);
  EXPECT_NE(vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &blocks[1]), 0);
  EXPECT_EQ(blocks[1], sentinel);
  EXPECT_EQ(vql_GetArea(ctx, KYT_WORK_AREA_POOL, 4, &site, &blocks[2]), 0);
  // The middle slot still holds the sentinel, which is not a block, so just the first and third
  // are freed.
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, blocks[0]);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, blocks[2]);
}

TEST_F(AreaPools, RefusesUnknownPoolsAndNegativeSizes) {
  int32_t site = 0;
  void *p = nullptr;
  EXPECT_NE(vql_GetArea(standin::context(), 7, 4, &site, &p), 0);
  EXPECT_NE(vql_GetArea(standin::context(), KYT_WORK_AREA_POOL, -1, &site, &p), 0);
  EXPECT_EQ(p, nullptr);
}

class Runtime : public StandIn {};

TEST_F(Runtime, RecordsEachReportWithItsInserts) {
  MethodContext *ctx = standin::context();
  // The inserts are pairs of a tag and a value, closed by a 0. The tag tells the callee which type
  // to read next, so a wrong tag or a missing 0 would make it read the wrong arguments.
  vql_RvbError(ctx, 10170042, 1204993, "VQL_MTD_BOOLEAN_IS_ADD", KYT_INSERT_STRING, "isUnique", 0);
  vql_RvbError(ctx, 10440001, 1205256, "op", KYT_INSERT_INT, 65535, KYT_INSERT_STRING, "fam",
               KYT_INSERT_CLASS, "Person", 0);
  // The call files a report of its own, with the requested size as insert and site 0, and answers
  // the no-area status.
  EXPECT_EQ(vql_RvbErrArea(ctx, 100), KYTROV_NO_AREA);
  vql_RvbSecError(ctx, 10590001, 1224866, "VQL_MTD_X");
  // A reason goes into a list of its own, so these five calls leave four reports and one reason.
  vql_RvbSetReason(ctx, 10170001, 1205448, "vql_RovINfListOpe", 0);
  std::vector<std::string> got;
  for (const auto &r : standin::reports()) got.push_back(standin::describe(r));
  // The severity follows the message number: the same function gives E for 1204993 and W for
  // 1205256. Inserts show by type, with strings in quotes and classes marked as such, and a report
  // without inserts has no braces.
  const std::vector<std::string> want = {
      "E 1204993 required argument is NIL [VQL_MTD_BOOLEAN_IS_ADD] @10170042 {\"isUnique\"}",
      "W 1205256 text cut at 65,535 characters [op] @10440001 {65535, \"fam\", class \"Person\"}",
      "E 1193001 no area available in the pool [vql_RvbErrArea] @0 {100}",
      "S 1224866 reading the value is refused [VQL_MTD_X] @10590001",
  };
  EXPECT_EQ(got, want);
  ASSERT_EQ(standin::reasons().size(), 1u);
  EXPECT_EQ(standin::reasons()[0].reason, 1205448);
  EXPECT_TRUE(standin::misuse().empty());
}

TEST_F(Runtime, AnUnknownInsertTagIsMisuse) {
  // The tag 99 says nothing about the type of what follows, so the list cannot be read on.
  vql_RvbError(standin::context(), 1, 1204993, "x", 99, 0);
  EXPECT_EQ(standin::misuse().size(), 1u);
}

TEST_F(Runtime, CellsAndLocale) {
  EXPECT_EQ(vql_NilOid.classNumber, KYT_NIL);
  EXPECT_EQ(vql_NilOid.family, 0);
  EXPECT_EQ(vql_TrueOid.payload.b, 1);
  EXPECT_EQ(vql_FalseOid.payload.b, 0);
  standin::setFormats("DD.MM.YYYY", "HH24:MI");
  standin::setZone(-5, 30);
  LocaleRecord *rec = nullptr;
  // The call hands out a pointer to the record and the test frees nothing. The formats and zone
  // set above are seen through it.
  ASSERT_EQ(vql_RvbGetLocale(standin::context(), &rec, "me"), 0);
  EXPECT_STREQ(rec->dateFormat, "DD.MM.YYYY");
  EXPECT_STREQ(rec->timeFormat, "HH24:MI");
  EXPECT_EQ(rec->zoneHours, -5);
  EXPECT_EQ(rec->calendar, 'G');
}

TEST_F(Runtime, DebugOptionsByTheirWords) {
  MethodContext *ctx = standin::context();
  EXPECT_EQ(vql_RovwOptCheckDebug(ctx, "boo", "printset", "isempty", nullptr), 0);
  // The option name is the words of the call joined by slashes. All of them have to match: the
  // call with rovdate in the middle still finds its option off.
  standin::setDebugOption("boo/printset/isempty", true);
  EXPECT_NE(vql_RovwOptCheckDebug(ctx, "boo", "printset", "isempty", nullptr), 0);
  EXPECT_EQ(vql_RovwOptCheckDebug(ctx, "boo", "rovdate", "isempty", nullptr), 0);
}

class Instrument : public StandIn {};

TEST_F(Instrument, AnArmedFaultAnswersAtTheNthCallOnly) {
  // The arguments are the function, which of its coming calls is to fail, and the status it then
  // gives.
  standin::failCall("vql_RvbGetLocale", 2, 1183745);
  LocaleRecord *rec = nullptr;
  std::vector<int> answers;
  for (int i = 0; i < 3; ++i) answers.push_back(vql_RvbGetLocale(standin::context(), &rec, "me"));
  EXPECT_EQ(answers, (std::vector<int>{0, 1183745, 0}));
  // The failed call is in the journal too, so the journal counts calls made, not calls that
  // succeeded.
  EXPECT_EQ(standin::calls(), (std::vector<std::string>(3, "vql_RvbGetLocale")));
}

TEST_F(Instrument, TheJournalReadsAsItGrowsAndStartsAgainAfterAClear) {
  LocaleRecord *rec = nullptr;
  vql_RvbGetLocale(standin::context(), &rec, "me");
  // Reading the journal does not empty it: the next read shows this entry again, followed by the
  // new one.
  EXPECT_EQ(standin::calls(), (std::vector<std::string>{"vql_RvbGetLocale"}));
  vql_RvbStReg(standin::context(), nullptr);
  EXPECT_EQ(standin::calls(), (std::vector<std::string>{"vql_RvbGetLocale", "vql_RvbStReg"}));
  standin::clearCalls();
  EXPECT_TRUE(standin::calls().empty());
  vql_RvbStReg(standin::context(), nullptr);
  EXPECT_EQ(standin::calls(), (std::vector<std::string>{"vql_RvbStReg"}));
}

TEST_F(Instrument, RestoreBringsBackTheWorldWithItsLocale) {
  standin::setFormats("YYYY", "HH");
  standin::Snapshot s = standin::snapshot();
  standin::setFormats("MM", "MI");
  // The clock is moved after the snapshot, so a second of 0 at the end shows that more than the
  // locale was restored.
  standin::setClock(100, 5);
  standin::restore(s);
  EXPECT_STREQ(standin::locale().dateFormat, "YYYY");
  EXPECT_STREQ(standin::locale().timeFormat, "HH");
  // The start values of -1 keep an unwritten result from passing as the expected 0.
  int32_t sec = -1, us = -1;
  standin::clock(sec, us);
  EXPECT_EQ(sec, 0);
}

}  // namespace
