// LongTransaction and Workspace: the information texts, the information tuple, the collections
// of names with every block of the runtime freed, the concurrency mode, and the runtime's
// refusals passed on.
#include <server/arealib.h>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using systest::call;
using systest::classOf;
using systest::elementsOf;
using systest::faulted;
using systest::Outcome;
using systest::outcomeOf;
using systest::textOf;

// Calls the methods of the two classes by their external names and compares status, result and
// error reports with the expected ones, using a model that SetUp reloads from the "hr" fixture
// before each test. Tests needing another long transaction add it through lt(), which also makes
// it the current one, so a NIL name then stands for it. Result blocks and collections are counted
// around the calls, to show that success and failure alike give back what the method took. In an
// Outcome, "untouched" means the method did not write its result cell, while "NIL" means it wrote
// NIL.
class LongTransactions : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    standin::loadFixture("hr");
  }
  // A long transaction of the model, current in workspace "ws1".
  standin::LongTransaction &lt(const char *name, int32_t status, int32_t mode, std::vector<std::string> savepoints) {
    // The change goes straight into the model that later calls read, so it lasts until the entry
    // is removed, the model is reset or the next test loads the fixture.
    standin::SchemaModel &m = standin::editModel();
    standin::LongTransaction &t = standin::Schema(m).longTransaction(name, "team");
    t.status = status;
    t.mode = mode;
    t.savepoints = std::move(savepoints);
    t.workspace = "ws1";
    // With this name set, a call with a NIL name must give the same answer as one that names the
    // new transaction.
    m.currentLongTransaction = name;
    return t;
  }
  // Counts the blocks still held in the result pool. Zero after a call means that all the method
  // or the runtime took from this pool was returned; a String result leaves its body here until
  // the caller frees it.
  int resultBlocks() { return standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL); }
  ValueCell longTransaction() { return classOf(systest::LongTransaction); }
  ValueCell workspace() { return classOf(systest::Workspace); }
  ValueCell text(const char *t) { return values().string(t); }
};

TEST_F(LongTransactions, InformationPrintedAndAsText) {
  struct Case { int32_t status, mode; std::vector<std::string> savepoints; const char *text; };
  // Status 7 and 1 both read Running, and mode 3 and 1 both Read and Write, so the texts depend on
  // zero or not zero rather than on the exact number.
  const Case cases[] = {
      {0, 0, {}, "Status           : Suspending\nConcurrency Mode : Read Only\nSave Point Info  : No save point.\n"},
      {7, 3, {"a"}, "Status           : Running\nConcurrency Mode : Read and Write\nSave Point Info  : a\n"},
      {1, 1, {"a", "b"}, "Status           : Running\nConcurrency Mode : Read and Write\nSave Point Info  : a, b\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    lt("t", c.status, c.mode, c.savepoints);
    const std::string expected = std::string("Name             : t\nGroup Name       : team\n") + c.text;
    // Both names must give the same text, since lt() has just made "t" the current long
    // transaction.
    for (const ValueCell &name : {values().nil(), text("t")}) {
      auto r = call("VQL_MTD_LONGTRANSACTION_C_PRINT", {longTransaction(), name});
      EXPECT_EQ(outcomeOf(r), (Outcome{0, "untouched", {}}));
      EXPECT_EQ(r.output, expected);
      EXPECT_EQ(resultBlocks(), 0) << "the record and its save points go back";
      r = call("VQL_MTD_LONGTRANSACTION_C_CONVERTTOSTRING", {longTransaction(), name});
      // The String is the printed text without its last line feed: "Save Point Info  : a\n" ends
      // as "Save Point Info  : a".
      EXPECT_EQ(textOf(r.result), expected.substr(0, expected.size() - 1));
      EXPECT_EQ(resultBlocks(), 1) << "the String's body alone";
      // The caller owns the String's body. If it stayed, the next round would find one block after
      // PRINT where it expects none.
      vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, r.result.payload.p);
    }
    // Removes the "t" just added, so the next case adds it afresh and the model does not end up
    // with several of that name.
    standin::editModel().longTransactions.pop_back();
  }
  // "t" is out of the model by now, yet the call gives NIL without an error: a NIL receiver is
  // answered before the name is looked up.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_LONGTRANSACTION_C_CONVERTTOSTRING", {values().nil(), text("t")})),
            (Outcome{0, "NIL", {}}));
}

TEST_F(LongTransactions, UnknownOrNoneCurrent) {
  // The shared information function reports under its own name, whichever method called it, so one
  // text serves for PRINT and GETINFO.
  const std::string unknown = "E 1204684 long transaction or workspace unknown [vql_RovINfGetLTInfo] @53";
  EXPECT_EQ(outcomeOf(call("VQL_MTD_LONGTRANSACTION_C_PRINT", {longTransaction(), text("nope")})),
            (Outcome{1204684, "untouched", {unknown}}));
  // With no current long transaction a NIL name has nothing to stand for, and ends in the same
  // error as a name that does not exist.
  standin::editModel().currentLongTransaction.clear();
  EXPECT_EQ(outcomeOf(call("VQL_MTD_LONGTRANSACTION_C_GETINFO", {longTransaction(), values().nil()})),
            (Outcome{1204684, "untouched", {unknown}}));
  // A runtime status other than "unknown" keeps its own number in both the returned status and the
  // report.
  EXPECT_EQ(outcomeOf(faulted("VQL_MTD_LONGTRANSACTION_C_CONVERTTOSTRING", {longTransaction(), text("lt1")},
                              "vql_OtlLTGetInfo", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text) [vql_RovINfGetLTInfo] @53"}}));
  // A NIL name asks the runtime first; its refusal is passed on as it came.
  for (const char *m : {"VQL_MTD_LONGTRANSACTION_C_PRINT", "VQL_MTD_LONGTRANSACTION_C_CONVERTTOSTRING",
                        "VQL_MTD_LONGTRANSACTION_C_GETINFO", "VQL_MTD_LONGTRANSACTION_C_GETALLTRANSACTIONS",
                        "VQL_MTD_WORKSPACE_C_PRINT", "VQL_MTD_WORKSPACE_C_CONVERTTOSTRING"}) {
    SCOPED_TRACE(m);
    // The list of reports is empty: status 99 comes back, and the methods add no report of their
    // own to the refusal.
    EXPECT_EQ(outcomeOf(faulted(m, {longTransaction(), values().nil()}, "vql_RvbLTIOCheck", 99)),
              (Outcome{99, "untouched", {}}));
  }
  // The file comes before the name in the arguments. A NIL name may stand for the current
  // transaction, but a NIL file has no such default and is refused.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_LONGTRANSACTION_C_PRINTTOFILE", {longTransaction(), values().nil(), text("lt1")})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [vql_RovINfPrintLongTran] @53 {\"file\"}"}}));
}

TEST_F(LongTransactions, InformationTuple) {
  struct Case { int32_t status, mode; std::vector<std::string> savepoints; int32_t shownStatus, shownMode; };
  // Status 7 and mode 3 are both shown as 1, so the tuple carries the same yes-or-no reading as
  // the printed text, not the runtime's raw numbers.
  for (const Case &c : {Case{7, 3, {"a", "b"}, 1, 1}, Case{0, 0, {}, 0, 0}}) {
    SCOPED_TRACE(c.status);
    lt("t", c.status, c.mode, c.savepoints);
    auto r = call("VQL_MTD_LONGTRANSACTION_C_GETINFO", {longTransaction(), text("t")});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.result.family, KYT_SYSTEM_FAMILY);
    EXPECT_EQ(r.result.classNumber, KYT_LONG_TRANSACTION_INFO);
    const auto *info = static_cast<const OidValueInfo *>(r.result.payload.p);
    // Stops the test here if the count differs, because the loop below reads five items.
    ASSERT_EQ(info->count, 5);
    const ValueInfoItem *item = info->items;
    // The items are name, group, status, mode and save points. Status and mode have 0x2000 in
    // addition to the common 0x30, and a size of 4; the List has 0x100 in addition, and size 0.
    const uint32_t flags[] = {0x30, 0x30, 0x2030, 0x2030, 0x130};
    const int32_t sizes[] = {0, 0, 4, 4, 0};
    for (int i = 0; i < 5; ++i) {
      // Positions count from 1, while the array counts from 0.
      EXPECT_EQ(item[i].position, i + 1);
      EXPECT_EQ(item[i].flags, flags[i]) << i;
      EXPECT_EQ(item[i].size, sizes[i]) << i;
    }
    EXPECT_EQ(textOf(item[0].value), "t");
    EXPECT_EQ(textOf(item[1].value), "team");
    EXPECT_EQ(textOf(item[2].value), std::to_string(c.shownStatus));
    EXPECT_EQ(textOf(item[3].value), std::to_string(c.shownMode));
    // The second case has no save points, and must still give a List, with no elements in it.
    ASSERT_TRUE(values().elementClassOf(item[4].value)) << "a List, never NIL";
    EXPECT_EQ(elementsOf(item[4].value), c.savepoints);
    // The List does not count here, as collections are counted separately. The three blocks belong
    // to the result and stay with the caller.
    EXPECT_EQ(resultBlocks(), 3) << "the tuple's information and its two names, nothing of the runtime's";
    // The tuple's blocks are not freed one by one; the reset drops them, so the second case also
    // counts 3 and not 6. The fixture has to be loaded again after it.
    standin::reset();
    standin::loadFixture("hr");
  }
}

// A failing step of the tuple is reported once, where it failed, and nothing made is kept.
TEST_F(LongTransactions, TupleBuilderFailures) {
  const std::string builder = " [vql_LTGetInfoPropSet] @53";
  // nth says which call of the function fails, counted from 1.
  struct Case { const char *function; int nth; Outcome expected; };
  const Case cases[] = {
      {"vql_OtlGetOidvalinfo", 1, {1184300, "untouched", {"E 1184300 (no text)" + builder}}},
      {"vql_OtlStGenSetFromClass", 1, {1184300, "untouched", {"E 1184300 (no text)" + builder}}},
      {"vql_OtlStAddVal", 2, {1184115, "untouched", {"E 1184115 the value cannot be an element of the collection" + builder}}},
  };
  // Taken once before the loop, so a List left behind by one case would also show in the cases
  // after it.
  const int collections = standin::collectionCount();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.function);
    // "lt9" has the save points a and b, so failing the second vql_OtlStAddVal stops the builder
    // when its List already holds a. The injected status is also the expected one, as it is passed
    // on unchanged.
    auto r = call("VQL_MTD_LONGTRANSACTION_C_GETINFO", {longTransaction(), text("lt9")},
                  {.faults = {{c.function, c.nth, c.expected.status}}});
    EXPECT_EQ(outcomeOf(r), c.expected);
    EXPECT_EQ(resultBlocks(), 0);
    EXPECT_EQ(standin::collectionCount(), collections) << "the List goes too";
  }
}

TEST_F(LongTransactions, AllTransactionsOfAWorkspace) {
  const char *m = "VQL_MTD_LONGTRANSACTION_C_GETALLTRANSACTIONS";
  // A workspace that exists but has no long transactions gives an empty Set, unlike the unknown
  // name further down, which is an error.
  standin::Schema(standin::editModel()).workspace("empty");
  auto r = call(m, {longTransaction(), text("empty")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(values().elementsOf(r.result).size(), 0u);
  EXPECT_EQ(r.result.classNumber, 0x7C01) << "an empty Set";
  // Adds a third transaction to "ws1" and makes it current, so the NIL name below must find all
  // three, in the order of the model.
  lt("lt5", 1, 1, {"s"});
  r = call(m, {longTransaction(), values().nil()});
  EXPECT_EQ(elementsOf(r.result), (std::vector<std::string>{"lt1", "lt9", "lt5"}));
  EXPECT_EQ(resultBlocks(), 0) << "every record and its save points go back";
  EXPECT_EQ(outcomeOf(call(m, {longTransaction(), text("nope")})),
            (Outcome{1204684, "untouched", {"E 1204684 long transaction or workspace unknown [vql_RovINfGetLTInfo] @53"}}));
  // Counted only now, because the successful calls above have left their Sets in the world.
  const int collections = standin::collectionCount();
  // The second add fails when the Set already holds one name, so the method has to delete a Set
  // that is partly filled.
  EXPECT_EQ(outcomeOf(faulted(m, {longTransaction(), text("ws1")}, "vql_OtlStAddVal", 1184057, 2)),
            (Outcome{1184057, "untouched", {"E 1184057 the element is in the Set already [" + std::string(m) + "] @53"}}));
  // Here no Set was made, but the records already fetched must still go back, which the last check
  // of this test confirms.
  EXPECT_EQ(outcomeOf(faulted(m, {longTransaction(), text("ws1")}, "vql_OtlStGenSetFromClass", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text) [" + std::string(m) + "] @53"}}));
  EXPECT_EQ(standin::collectionCount(), collections) << "the Set of a failed add goes";
  EXPECT_EQ(resultBlocks(), 0);
}

TEST_F(LongTransactions, ChangeMode) {
  const char *m = "VQL_MTD_LONGTRANSACTION_C_CHANGEMODE";
  const std::string name = std::string(" [") + m + "] @53";
  EXPECT_EQ(outcomeOf(call(m, {longTransaction(), values().nil()})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL" + name + " {\"mode\"}"}}));
  // The values on either side of the allowed range; 0 and 1 are accepted further down.
  for (int mode : {2, -1}) {
    // Empties the record of calls, so that the count below covers this one call. A refused value
    // must not reach the runtime.
    standin::clearCalls();
    EXPECT_EQ(outcomeOf(call(m, {longTransaction(), values().integer(mode)})),
              (Outcome{1204653, "untouched", {"E 1204653 argument value not allowed" + name + " {\"mode\"}"}}));
    EXPECT_EQ(systest::callsOf("vql_OtlLTChangeMode"), 0);
  }
  EXPECT_EQ(outcomeOf(call(m, {longTransaction(), values().integer(0)})), (Outcome{0, "untouched", {}}));
  // The method takes no name: it changes the current long transaction, which is "lt1" after the
  // fixture is loaded.
  EXPECT_EQ(standin::model().longTransaction("lt1")->mode, 0);
  // The refusal of the first check passes without a report, while a failure of the change itself,
  // just below, is reported under the method's name.
  EXPECT_EQ(outcomeOf(faulted(m, {longTransaction(), values().integer(1)}, "vql_RvbLTIOCheck", 99)),
            (Outcome{99, "untouched", {}}));
  EXPECT_EQ(outcomeOf(faulted(m, {longTransaction(), values().integer(1)}, "vql_OtlLTChangeMode", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text)" + name}}));
  // The change needs a current transaction, and without one fails with 1183961, not with the
  // 1204684 that the information methods give.
  standin::editModel().currentLongTransaction.clear();
  EXPECT_EQ(outcomeOf(call(m, {longTransaction(), values().integer(1)})),
            (Outcome{1183961, "untouched", {"E 1183961 no current long transaction or workspace" + name}}));
}

TEST_F(LongTransactions, ControlsDoNothing) {
  for (const char *method : {"START", "END", "ROLLBACK", "SUSPEND", "RESUME", "SAVEPOINT", "REVERTTOSAVEPOINT"}) {
    SCOPED_TRACE(method);
    standin::clearCalls();
    auto r = call(std::string("VQL_MTD_LONGTRANSACTION_C_") + method, {longTransaction(), text("lt1")});
    EXPECT_EQ(outcomeOf(r), (Outcome{0, "untouched", {}}));
    // No call at all is recorded, so these methods succeed without looking up the name they were
    // given.
    EXPECT_TRUE(standin::calls().empty());
  }
}

TEST_F(LongTransactions, WorkspaceInformation) {
  // The labels are padded to 16 characters here and to 17 for a long transaction. The count of 2
  // is the fixture's own lt1 and lt9.
  const std::string expected =
      "WS Name         : ws1\n"
      "OB Name         : hrbase\n"
      "OB Directory    : /srv/kyt/ob/hr\n"
      "OB Size         : 4096\n"
      "OB Free Size    : 1024\n"
      "Number of LTs   : 2\n";
  for (const ValueCell &name : {values().nil(), text("ws1")}) {
    auto r = call("VQL_MTD_WORKSPACE_C_PRINT", {workspace(), name});
    EXPECT_EQ(outcomeOf(r), (Outcome{0, "untouched", {}}));
    EXPECT_EQ(r.output, expected);
    r = call("VQL_MTD_WORKSPACE_C_CONVERTTOSTRING", {workspace(), name});
    EXPECT_EQ(textOf(r.result), expected.substr(0, expected.size() - 1));
  }
  // As with LongTransaction, a NIL receiver gives NIL and no error.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_WORKSPACE_C_CONVERTTOSTRING", {values().nil(), text("ws1")})), (Outcome{0, "NIL", {}}));
  // An unknown workspace has its own code here, 1204694, where GETALLTRANSACTIONS answers an
  // unknown workspace with 1204684.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_WORKSPACE_C_PRINT", {workspace(), text("nope")})),
            (Outcome{1204694, "untouched", {"E 1204694 workspace unknown [vql_RovINfPrintWorkSpace] @54"}}));
  // The text method reports under its own name, whereas PRINT and PRINTTOFILE report under the
  // print function they share.
  EXPECT_EQ(outcomeOf(faulted("VQL_MTD_WORKSPACE_C_CONVERTTOSTRING", {workspace(), text("ws1")}, "vql_OtlWSInfoGet", 1183961)),
            (Outcome{1183961, "untouched",
                     {"E 1183961 no current long transaction or workspace [VQL_MTD_WORKSPACE_C_CONVERTTOSTRING] @54"}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_WORKSPACE_C_PRINTTOFILE", {workspace(), values().nil(), text("ws1")})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [vql_RovINfPrintWorkSpace] @54 {\"file\"}"}}));
}

TEST_F(LongTransactions, PrintedIntoAFile) {
  systest::Folder folder;
  const std::string path = folder / "info.txt";
  // The file is opened through the language's own File method, since PRINTTOFILE takes the open
  // file's cell and not a path.
  auto opened = call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), text(path.c_str()), text("w")});
  ASSERT_EQ(opened.status, 0);
  EXPECT_EQ(call("VQL_MTD_LONGTRANSACTION_C_PRINTTOFILE", {longTransaction(), opened.result, text("lt9")}).status, 0);
  // Writes to the same open file, so the workspace's text must follow the transaction's without
  // replacing it.
  EXPECT_EQ(call("VQL_MTD_WORKSPACE_C_PRINTTOFILE", {workspace(), opened.result, values().nil()}).status, 0);
  // Closed before the contents are read, so that text still held in a buffer is in the file by
  // then.
  call("VQL_MTD_FILE_I_CLOSE", {opened.result});
  EXPECT_EQ(systest::contents(path),
            "Name             : lt9\nGroup Name       : grp\nStatus           : Suspending\n"
            "Concurrency Mode : Read Only\nSave Point Info  : a, b\n"
            "WS Name         : ws1\nOB Name         : hrbase\nOB Directory    : /srv/kyt/ob/hr\n"
            "OB Size         : 4096\nOB Free Size    : 1024\nNumber of LTs   : 2\n");
}

TEST_F(LongTransactions, AllWorkspaces) {
  const char *m = "VQL_MTD_WORKSPACE_C_GETALLWORKSPACES";
  standin::Schema(standin::editModel()).workspace("ws2");
  auto r = call(m, {workspace()});
  EXPECT_EQ(r.result.classNumber, 0x7C03) << "a List";
  EXPECT_EQ(elementsOf(r.result), (std::vector<std::string>{"ws1", "ws2"}));
  EXPECT_EQ(resultBlocks(), 0) << "the names' block goes back";
  const int collections = standin::collectionCount();
  // With two workspaces, failing the second add leaves a List that already holds "ws1" and has to
  // be deleted.
  EXPECT_EQ(outcomeOf(faulted(m, {workspace()}, "vql_OtlStAddVal", 1184300, 2)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text) [" + std::string(m) + "] @54"}}));
  // This failure comes when the names are fetched, before there is any name to add.
  EXPECT_EQ(outcomeOf(faulted(m, {workspace()}, "vql_OtlWSGet", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text) [" + std::string(m) + "] @54"}}));
  EXPECT_EQ(standin::collectionCount(), collections) << "the List of a failed add goes";
  EXPECT_EQ(resultBlocks(), 0);
  // Having no workspaces is no error: the names come back as an empty list.
  standin::editModel().workspaces.clear();
  EXPECT_EQ(elementsOf(call(m, {workspace()}).result), std::vector<std::string>{});
}

}  // namespace
