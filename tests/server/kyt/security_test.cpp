// The stand-in's privileges, lock mode and library loader on their own, on the fixture hr: who
// may change the entries, what the list holds and in which order, and that the loader only
// records what it was asked for.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <string>
#include <vector>

#include "checked.h"

namespace {

// Drives the calls that change and read privilege entries, set a class's lock mode and request a
// class's library, then compares their statuses with the entries, model fields and reports they
// leave behind. list() and add() wrap the privilege calls and check the side results, so the tests
// deal in statuses, change flags and lines of text. State builds up within a test: entries added
// early appear in later lists, and the session user set through editModel() decides which later
// changes are refused.
class Security : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a missing
    // fixture.
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // The list as one line per node: role, operation, positive, family, class, argument.
  std::vector<std::string> list(const ValueCell *cls, const char *family, const char *className, char flag) {
    PrivInfoNode *nodes = nullptr;
    EXPECT_EQ(vql_OtlScGetPrivInfo(ctx(), cls, family, className, flag, &nodes), 0);
    // The whole chain counts as one held resource, however many nodes it has, and an empty result
    // is a null pointer that holds nothing.
    EXPECT_EQ(standin::counts().held[standin::Resource::PrivInfo], nodes ? 1 : 0);
    std::vector<std::string> out;
    // The texts are copied into strings of their own because the nodes are freed before the
    // function returns. An entry of the family itself has a null className, which must not reach
    // std::string.
    for (const PrivInfoNode *n = nodes; n; n = n->next)
      out.push_back(std::string(n->roleOrUser) + " " + n->operation + " " + (n->positive ? "+" : "-") + " " +
                    n->family + " " + (n->className ? n->className : "(family)") + " " +
                    std::to_string(n->argument));
    // Also called with null when the list was empty, and must succeed then too.
    EXPECT_EQ(vql_OtlScFreePrivInfoList(ctx(), nodes), 0);
    EXPECT_EQ(standin::counts().held[standin::Resource::PrivInfo], 0);
    return out;
  }
  int add(const ValueCell *cls, const char *family, const char *className, const char *role, int32_t argument,
          int positive, int32_t *result) {
    // Starts at -1 so that the check for 0 below proves that a successful call wrote it.
    int32_t aux = -1;
    const int st = vql_OtlScAddPrivilege(ctx(), cls, family, className, role, "read", argument, result, &aux,
                                         positive);
    if (st == 0) {
      EXPECT_EQ(aux, 0);
    }
    return st;
  }
  // Both classes have the number 1025, so the family number alone tells them apart.
  const ValueCell person = standin::classId(3, 1025);
  const ValueCell ledger = standin::classId(4, 1025);
};

TEST_F(Security, PrivilegesChangeOnlyForTheOwnerAndListInOrder) {
  int32_t changed = -1;
  ASSERT_EQ(add(&person, "fam", "Person", "bob", 1, 1, &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(add(&person, "fam", "Person", "bob", 1, 1, &changed), 0);
  EXPECT_EQ(changed, 0);  // an equal entry is there
  ASSERT_EQ(add(&person, "fam", "Person", "bob", 1, 0, &changed), 0);
  EXPECT_EQ(changed, 1);  // the negative one is another entry
  // A null class with an empty class name addresses the family. The entry is added under "hr", but
  // the lists below show it under "fam".
  ASSERT_EQ(add(nullptr, "hr", "", "eve", 7, 1, &changed), 0);  // the family's, by its alias
  EXPECT_EQ(changed, 1);

  EXPECT_EQ(list(&person, "fam", "Person", 0),
            (std::vector<std::string>{"bob read + fam Person 1", "bob read - fam Person 1"}));
  // Flag 1 adds the family's entries after the class's own; flag 0 above left them out.
  EXPECT_EQ(list(&person, "fam", "Person", 1),
            (std::vector<std::string>{"bob read + fam Person 1", "bob read - fam Person 1",
                                      "eve read + fam (family) 7"}));
  EXPECT_EQ(list(nullptr, "fam", "", 0), (std::vector<std::string>{"eve read + fam (family) 7"}));
  // The family's entry exists by now, so the empty result shows that flag 0 does not let it
  // through for a class without entries.
  const ValueCell dept = standin::classId(3, 1028);
  EXPECT_TRUE(list(&dept, "fam", "Dept", 0).empty());

  int32_t aux = 0;
  // The last argument is the sign: 0 picks bob's negative entry, and the positive one with the
  // same role, operation and argument must stay.
  ASSERT_EQ(vql_OtlScRemovePrivilege(ctx(), &person, "fam", "Person", "bob", "read", 1, &changed, &aux, 0), 0);
  EXPECT_EQ(changed, 1);
  // Removing an absent entry is not an error: the status is still 0 and only the change flag
  // tells.
  ASSERT_EQ(vql_OtlScRemovePrivilege(ctx(), &person, "fam", "Person", "bob", "read", 1, &changed, &aux, 0), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(list(&person, "fam", "Person", 0), (std::vector<std::string>{"bob read + fam Person 1"}));

  // Refusals: another owner, a system family, a class the names do not agree with, no family.
  const ValueCell integer = standin::classId(1, KYT_INTEGER);
  EXPECT_EQ(add(&ledger, "fin", "Ledger", "bob", 1, 1, &changed), KYT_ST_NOT_OWNER);
  EXPECT_EQ(add(nullptr, "fin", "", "bob", 1, 1, &changed), KYT_ST_NOT_OWNER);
  EXPECT_EQ(add(&integer, "systemCF", "Integer", "bob", 1, 1, &changed), KYT_ST_NOT_OWNER);
  EXPECT_EQ(add(&person, "fam", "Dept", "bob", 1, 1, &changed), KYT_ST_CLASS_UNKNOWN);
  EXPECT_EQ(add(nullptr, "nofam", "", "bob", 1, 1, &changed), KYT_ST_NO_FAMILY);
  PrivInfoNode *nodes = nullptr;
  // Called directly because list() expects status 0.
  EXPECT_EQ(vql_OtlScGetPrivInfo(ctx(), nullptr, "nofam", "", 0, &nodes), KYT_ST_NO_FAMILY);
  // Switching the user turns both answers round: the Ledger change refused above now succeeds, and
  // Person, which bob's entries were added to, is refused.
  standin::editModel().sessionUser = "alice";
  EXPECT_EQ(add(&ledger, "fin", "Ledger", "bob", 1, 1, &changed), 0);
  EXPECT_EQ(add(&person, "fam", "Person", "bob", 2, 1, &changed), KYT_ST_NOT_OWNER);
}

TEST_F(Security, LockModeOfALiveClass) {
  ASSERT_EQ(vql_OtlClSetLockMode(ctx(), &person, 1), 0);
  EXPECT_EQ(standin::model().cls(3, 1025)->lockMode, 1);
  const ValueCell gone = standin::classId(3, 1999);
  EXPECT_EQ(vql_OtlClSetLockMode(ctx(), &gone, 1), KYT_ST_CLASS_UNKNOWN);
}

TEST_F(Security, TheLoaderRecordsRequestsAndLoadsNothing) {
  ASSERT_EQ(vql_OtlPcLoadLibrary(ctx(), &person), 0);
  EXPECT_TRUE(standin::reports().empty());
  EXPECT_EQ(vql_OtlPcLoadLibrary(ctx(), &ledger), KYT_ST_LIBRARY_NOT_FOUND);
  EXPECT_EQ(vql_OtlPcLoadLibrary(ctx(), &vql_NilOid), KYT_ST_CLASS_UNKNOWN);
  const ValueCell gone = standin::classId(3, 1999);
  EXPECT_EQ(vql_OtlPcLoadLibrary(ctx(), &gone), KYT_ST_CLASS_UNKNOWN);

  const std::vector<standin::LoadRequest> &requests = standin::model().loadRequests;
  // Four calls leave two requests: the library that was not found is recorded like the first,
  // while the nil and the unknown class are not. The assertion also guards the indexing below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "lib/hr/fam.so");
  EXPECT_EQ(requests[0].cls.payload.i, 1025);
  EXPECT_EQ(requests[1].path, "lib/fin/fin.so");
  std::vector<std::string> lines;
  for (const standin::Report &r : standin::reports()) lines.push_back(standin::describe(r));
  // Reports come in call order, and the successful first call adds none. The missing library's
  // report carries its path as an argument; the two for unknown classes carry none.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "E 1183777 library not found [vql_OtlPcLoadLibrary] @0 {\"lib/fin/fin.so\"}",
                       "E 1183808 no such class, or the class was deleted [vql_OtlPcLoadLibrary] @0",
                       "E 1183808 no such class, or the class was deleted [vql_OtlPcLoadLibrary] @0",
                   }));
}

}  // namespace
