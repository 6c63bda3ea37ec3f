// The stand-in's session, long transactions, workspaces, stores, settings, files and data manager,
// apart from the method library.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/portkit.h>
#include <server/schema.h>
#include <server/storemgr.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;

// The tests work on the hr fixture: the workspace ws1 with the long transactions lt1 and lt9, and
// the store main holding the family fam, alias hr. They watch the result pool to tell which
// answers the caller has to free.
class SystemStandIn : public StandIn {
 protected:
  void SetUp() override {
    // The base set-up runs first, so that the fixture is loaded into a world that is ready for it.
    StandIn::SetUp();
    standin::loadFixture("hr");
  }
  MethodContext *ctx() { return standin::context(); }
  // Blocks of the result pool still out. Zero after a call means that it gave the caller nothing
  // to free.
  int resultBlocks() { return standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL); }
  // Returns a block as a caller of the layer would. A refused free fails the test, so a wrong idea
  // of who owns a block shows here.
  void give(void *block) { EXPECT_EQ(vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, block), 0); }
};

TEST_F(SystemStandIn, SessionSettingsListTheFamiliesByNumber) {
  standin::session().language = "fr";
  standin::session().word = 9;
  SessionSettings s;
  ASSERT_EQ(vql_OtlSsGet(ctx(), &s), 0);
  EXPECT_EQ(s.bufferSize, 256);
  EXPECT_STREQ(s.workDir, "/srv/kyt/work");
  EXPECT_STREQ(s.language, "fr");
  EXPECT_EQ(s.word, 9u);
  std::vector<std::string> families;
  // The list is linked through the records themselves. Name and alias are joined because they can
  // differ, as in fam/hr.
  for (const ClassFamilyRecord *f = s.families; f; f = f->next) families.push_back(std::string(f->name) + "/" + f->alias);
  EXPECT_EQ(families, (std::vector<std::string>{"systemCF/systemCF", "vql_workCF/vql_workCF", "fam/hr", "fin/fin"}));
  EXPECT_EQ(resultBlocks(), 0) << "the records are the layer's";
  EXPECT_EQ(vql_OtlSsSet(ctx(), 20, 1), 0);
  EXPECT_EQ(standin::session().messageLevel, 1);
  // Setting 20 reached the message level above, while 21 is not known and is refused with a
  // status.
  EXPECT_EQ(vql_OtlSsSet(ctx(), 21, 1), KYT_ST_NO_SETTING);
}

TEST_F(SystemStandIn, LongTransactionsComeInBlocksOfTheirOwn) {
  LongTransactionInfo *info = nullptr;
  // On success info points to a record in the result pool, which the caller has to free.
  ASSERT_EQ(vql_OtlLTGetInfo(ctx(), "lt9", &info), 0);
  EXPECT_STREQ(info->name, "lt9");
  EXPECT_STREQ(info->group, "grp");
  EXPECT_EQ(info->mode, 0);
  EXPECT_EQ(info->status, 0);
  ASSERT_NE(info->savePoints, nullptr);
  EXPECT_STREQ(info->savePoints->name, "a");
  ASSERT_NE(info->savePoints->next, nullptr);
  EXPECT_STREQ(info->savePoints->next->name, "b");
  EXPECT_EQ(resultBlocks(), 2) << "the record and one block for its save points";
  // Both save points lie in one block, so freeing the first node frees the chain. It goes before
  // the record, because the pointer to it is read from there.
  give(info->savePoints);
  give(info);
  // A null name asks for the current long transaction.
  ASSERT_EQ(vql_OtlLTGetInfo(ctx(), nullptr, &info), 0);
  EXPECT_STREQ(info->name, "lt1") << "the current one";
  EXPECT_EQ(info->savePoints, nullptr);
  give(info);
  EXPECT_EQ(vql_OtlLTGetInfo(ctx(), "nope", &info), KYTROV_NO_SUCH_LT);
  // With no current one, a null name gets a status of its own, different from the one for an
  // unknown name.
  standin::editModel().currentLongTransaction.clear();
  EXPECT_EQ(vql_OtlLTGetInfo(ctx(), nullptr, &info), KYTROV_NONE_CURRENT);
  EXPECT_EQ(vql_OtlLTChangeMode(ctx(), 0), KYTROV_NONE_CURRENT);

  ASSERT_EQ(vql_OtlWSGetInfo(ctx(), "ws1", &info), 0);
  std::vector<std::string> names;
  while (info) {
    names.push_back(info->name);
    // Unlike save points, each long transaction in the chain has its own block, so next has to be
    // read before the record is freed.
    LongTransactionInfo *next = info->next;
    if (info->savePoints) give(info->savePoints);
    give(info);
    info = next;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"lt1", "lt9"}));
  EXPECT_EQ(resultBlocks(), 0);
  standin::Schema(standin::editModel()).workspace("bare");
  // The odd start value shows that the call itself writes the null; a pointer left alone would
  // still be 1.
  info = reinterpret_cast<LongTransactionInfo *>(1);
  EXPECT_EQ(vql_OtlWSGetInfo(ctx(), "bare", &info), 0);
  EXPECT_EQ(info, nullptr) << "no long transactions: no chain";
}

TEST_F(SystemStandIn, Workspaces) {
  standin::Schema(standin::editModel()).workspace("ws2");
  NameNode *list = nullptr;
  ASSERT_EQ(vql_OtlWSGet(ctx(), &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "ws1");
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->name, "ws2");
  // Two workspaces share one block, so the head is all there is to free; the nodes after it go
  // with it.
  EXPECT_EQ(resultBlocks(), 1) << "one block for the chain";
  give(list);
  // The caller supplies this record, so the call leaves no block to return.
  WorkspaceInfo info;
  ASSERT_EQ(vql_OtlWSInfoGet(ctx(), nullptr, &info), 0);
  EXPECT_STREQ(info.name, "ws1");
  EXPECT_STREQ(info.obName, "hrbase");
  // The two are lt1 and lt9.
  EXPECT_EQ(info.longTransactions, 2);
  EXPECT_EQ(vql_OtlWSInfoGet(ctx(), "nope", &info), KYTROV_NO_SUCH_LT);
  standin::editModel().currentWorkspace.clear();
  EXPECT_EQ(vql_OtlWSInfoGet(ctx(), nullptr, &info), KYTROV_NONE_CURRENT);
}

TEST_F(SystemStandIn, Stores) {
  const ValueCell description = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = 3}};
  // Each of these three calls is refused with its own status: a name in use, no pages, a page size
  // of 12. The registration of s2 that follows succeeds, so the refused calls left no store of
  // that name behind.
  EXPECT_EQ(vql_OtlStoreRegister(ctx(), "main", &description, 1, 8), KYT_ST_STORE_EXISTS);
  EXPECT_EQ(vql_OtlStoreRegister(ctx(), "s2", &description, 0, 8), KYT_ST_BAD_PAGES);
  EXPECT_EQ(vql_OtlStoreRegister(ctx(), "s2", &description, 1, 12), KYT_ST_BAD_PAGE_SIZE);
  ASSERT_EQ(vql_OtlStoreRegister(ctx(), "s2", &description, 4, 16), 0);
  // Extending adds to the pages there are: 4 and 6 give the 10 in the text below.
  EXPECT_EQ(vql_OtlStoreExtend(ctx(), "s2", &description, 6, 0), 0);
  EXPECT_EQ(vql_OtlStoreExtend(ctx(), "s3", &description, 6, 0), KYT_ST_NO_STORE);
  // The description comes as a string in the result pool behind the cell's pointer, so it has to
  // be freed after use.
  ValueCell text{};
  ASSERT_EQ(vql_OtlStoreGetInfo(ctx(), "s2", 0, &text), 0);
  EXPECT_STREQ(static_cast<const char *>(text.payload.p), "s2: 10 pages of 16 KB, id 2, families none");
  give(text.payload.p);
  char family[KYT_NAME_FIELD] = {};
  // The answer is 1 or 0 for found or not, not a status where 0 means success.
  EXPECT_EQ(vql_OtlCFExist(ctx(), "main", family), 1);
  EXPECT_STREQ(family, "fam");
  EXPECT_EQ(vql_OtlCFExist(ctx(), "s2", family), 0);
  // The id goes both ways. On the way in, 0 accepts the named store and another value has to match
  // its id, so 7 is refused for s2. On success the dropped store's id, 2, comes back.
  int32_t id = 0;
  EXPECT_EQ(vql_OtlStoreDrop(ctx(), "main", 0, &id), KYT_ST_STORE_HOLDS_FAMILY);
  id = 7;
  EXPECT_EQ(vql_OtlStoreDrop(ctx(), "s2", 0, &id), KYT_ST_NO_STORE) << "another store's id";
  id = 0;
  EXPECT_EQ(vql_OtlStoreDrop(ctx(), "s2", 0, &id), 0);
  EXPECT_EQ(id, 2);
  // The family is deleted through the name of its store, and afterwards neither its alias nor its
  // classes can be found.
  EXPECT_EQ(vql_OtlDeleteCF(ctx(), "main"), 0);
  EXPECT_EQ(standin::model().familyNamed("hr"), nullptr) << "by alias too";
  ValueCell person{};
  EXPECT_NE(vql_OtlClClassName2Oid(ctx(), "fam", "Person", &person), 0) << "its classes went with it";
  ValueCell ratio{};
  // The same -1 is refused when the next argument is 0 and accepted when it is 1, since that flag
  // says that no interval was given and the value does not count.
  EXPECT_EQ(vql_OtlBufferHitRatio(ctx(), -1, 0, &ratio), KYT_ST_MALFORMED);
  EXPECT_EQ(vql_OtlBufferHitRatio(ctx(), -1, 1, &ratio), 0) << "no interval given";
  EXPECT_EQ(ratio.payload.i, 100);
}

TEST_F(SystemStandIn, LoginKeepsTheUserAlone) {
  // A missing password is refused, and the same user gets in once one is given.
  EXPECT_EQ(vql_OtlScLogin(ctx(), "bob", nullptr), KYT_ST_LOGIN_REFUSED);
  EXPECT_EQ(vql_OtlScLogin(ctx(), "bob", "pw"), 0);
  char *name = nullptr;
  ASSERT_EQ(vql_OtlScGetUserName(ctx(), &name), 0);
  EXPECT_STREQ(name, "bob");
  EXPECT_EQ(vql_OtlScChangePassword(ctx(), "pw", nullptr), KYT_ST_LOGIN_REFUSED);
  EXPECT_EQ(vql_OtlScLogout(ctx()), 0);
  // Asking for the user after logout is not an error: the call succeeds and gives null, so a
  // caller has to test the pointer as well as the status.
  EXPECT_EQ(vql_OtlScGetUserName(ctx(), &name), 0);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(vql_OtlScLogout(ctx()), KYT_ST_NOT_LOGGED_IN);
  // The same passwords with nobody logged in get another status than a missing new password does.
  EXPECT_EQ(vql_OtlScChangePassword(ctx(), "pw", "new"), KYT_ST_NOT_LOGGED_IN);
}

TEST_F(SystemStandIn, SettingsSetEmptyAndUnset) {
  // The start value is not null, so the null below is known to have been written for a setting
  // that is not there.
  char *value = reinterpret_cast<char *>(1);
  NMgtAt("VQL_PRINTVERSION", &value);
  EXPECT_EQ(value, nullptr);
  standin::setSetting("VQL_PRINTVERSION", "");
  NMgtAt("VQL_PRINTVERSION", &value);
  ASSERT_NE(value, nullptr) << "set but empty is not null";
  EXPECT_STREQ(value, "");
  // An empty optional removes the setting, where an empty string above kept it with no text.
  standin::setSetting("VQL_PRINTVERSION", std::nullopt);
  NMgtAt("VQL_PRINTVERSION", &value);
  EXPECT_EQ(value, nullptr);
}

TEST_F(SystemStandIn, FilesOpenAndReadARecordAtATime) {
  char path[] = "/tmp/kytsiread-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  FILE *w = std::fopen(path, "w");
  std::fputs("abcdef\ng", w);
  std::fclose(w);
  LOCATION location{};
  ASSERT_EQ(LOfroms(1, path, &location), 0);
  FILE *stream = nullptr;
  ASSERT_EQ(SIfopen(&location, "r", 3, 1, &stream), 0);
  // Eight bytes hold the 7 characters asked for at most, and the closing zero that the string
  // comparisons below rely on.
  char buffer[8];
  int count = 0;
  // A record longer than the limit is cut, and the next read goes on where this one stopped, with
  // ef.
  EXPECT_EQ(SIread(stream, 4, &count, buffer), 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "abcd") << "at most maxLength";
  // The read ends at the newline although 7 characters are allowed, and the newline is kept.
  EXPECT_EQ(SIread(stream, 7, &count, buffer), 0);
  EXPECT_STREQ(buffer, "ef\n");
  // The last record has no newline and is still a normal read; the end of the file is told by the
  // read after it, with a count of 0.
  EXPECT_EQ(SIread(stream, 7, &count, buffer), 0);
  EXPECT_STREQ(buffer, "g");
  EXPECT_EQ(SIread(stream, 7, &count, buffer), SI_END_OF_FILE);
  EXPECT_EQ(count, 0);
  std::fclose(stream);
  std::remove(path);
  LOCATION missing{"/nonexistent/file"};
  EXPECT_NE(SIfopen(&missing, "r", 3, 1, &stream), 0);
  // The cause of a failed open is left in errno, so it has to be read before another library call
  // can change it.
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(SystemStandIn, TheJournalRepliesUntilMEfree) {
  JournalRequest request{3, 10, 0, "abc", nullptr};
  // The reply repeats the request's text in memory of its own, which the caller has to return with
  // MEfree.
  ASSERT_EQ(xstoremgr_call(34, &request), 0);
  ASSERT_NE(request.reply, nullptr);
  EXPECT_STREQ(request.reply, "abc");
  EXPECT_EQ(standin::counts().held.at(standin::Resource::Memory), 1);
  EXPECT_EQ(MEfree(request.reply), 0);
  // Here the entry disappears when nothing is held, so the test asks count(); at() would throw.
  EXPECT_EQ(standin::counts().held.count(standin::Resource::Memory), 0u);
  EXPECT_NE(MEfree(request.reply), 0) << "twice";
  EXPECT_EQ(standin::misuse().size(), 1u);
  standin::clearMisuse();
  standin::setJournalReply(standin::JournalReply::None);
  // The pointer still holds the freed address, so it is cleared first; otherwise a call that
  // writes nothing could not be told from one that replies.
  request.reply = nullptr;
  EXPECT_EQ(xstoremgr_call(34, &request), 0);
  EXPECT_EQ(request.reply, nullptr);
  // The call number decides: 34 is served and 35 is refused with the same request.
  EXPECT_NE(xstoremgr_call(35, &request), 0);
}

TEST_F(SystemStandIn, TheTraceTableIsAbsentInANewServer) {
  // The table is a null pointer until tracing is set up, so code has to test Dtrc before it
  // indexes it.
  EXPECT_EQ(Dtrc, nullptr);
  standin::setTrace(true, true, 0);
  ASSERT_NE(Dtrc, nullptr);
  EXPECT_EQ(Dtrc[263], 1);
  // The answer is 0 although the table's word 263 is 1, so a set word alone does not make ntrace
  // say yes.
  EXPECT_EQ(ntrace(263, 0), 0);
  standin::reset();
  EXPECT_EQ(Dtrc, nullptr);
}

TEST_F(SystemStandIn, GatesAndChecks) {
  EXPECT_EQ(vql_RvbSsStart(ctx(), 5), 0);
  EXPECT_TRUE(standin::session().started);
  // The word passed to the start call is kept in a list, where a test can read it back.
  EXPECT_EQ(standin::session().startWords, std::vector<int32_t>{5});
  EXPECT_EQ(vql_RvbTrBegin(ctx(), 1), 0);
  int state = 0;
  vql_OtlTrCheck(ctx(), &state);
  EXPECT_EQ(state, 1);
  // An open transaction blocks both calls, each with its own status.
  EXPECT_EQ(vql_OtlStClear(ctx()), KYT_ST_REFUSED);
  EXPECT_EQ(vql_OtlClSetConstraintMode(ctx(), 0), KYT_ST_MODE_IN_TRANSACTION);
  // The transaction ends before the query begins, so the second refusal of the constraint mode is
  // due to the query alone.
  EXPECT_EQ(vql_RvbTrEnd(ctx()), 0);
  standin::session().insideQuery = true;
  EXPECT_EQ(vql_RvbCheckInsideQuery(ctx()), KYTROV_INSIDE_QUERY);
  EXPECT_EQ(vql_OtlClSetConstraintMode(ctx(), 0), KYT_ST_MODE_IN_QUERY);
  EXPECT_EQ(vql_RvbLTIOCheck(ctx(), 0, 1), 0);
  EXPECT_EQ(vql_RovwCheckBadNameWord(ctx(), "system"), 0) << "refused by the store methods themselves";
  VersionStamp v{};
  EXPECT_EQ(vql_RovwGetRovLibVersion(ctx(), &v), 0);
  EXPECT_EQ(v.major, 3);
  EXPECT_STREQ(v.stamp, "[stand-in]");
}

}  // namespace
