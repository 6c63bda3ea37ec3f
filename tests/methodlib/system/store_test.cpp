// Store, Journal and SystemStats: every check of the store methods in its order, the store name
// check, the data manager's trace switch, the journal's reply and the buffer hit ratio.
#include <server/storemgr.h>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using systest::call;
using systest::classOf;
using systest::faulted;
using systest::Outcome;
using systest::outcomeOf;

// Loads the hr fixture before each test. The expectations lean on its single store, main, with id
// 1, 100 pages of 8 KB and the families fam and fin: 105 pages after EXTEND, "1" as the result of
// DROP, one store left after the refused registrations. A change to the fixture moves these
// numbers.
class Stores : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    standin::loadFixture("hr");
  }
  ValueCell store() { return classOf(systest::Store); }
  ValueCell s(const char *t) { return values().string(t); }
  ValueCell i(int32_t v) { return values().integer(v); }
  ValueCell b(bool v) { return values().boolean(v); }
  ValueCell nil() { return values().nil(); }
  // Takes the short method name, the same one that run() completes with VQL_MTD_STORE_C_, so one
  // constant serves both the call and its expected report.
  static std::string nilArg(const char *method, const char *arg) {
    return "E 1204993 required argument is NIL [VQL_MTD_STORE_C_" + std::string(method) + "] @64 {\"" + arg + "\"}";
  }
  // The last argument is the report's insert as the caller wrote it: "system" stays in lower case
  // although it is refused like "SYSTEM". The refused page size passes an argument's name here
  // instead of a store's.
  static std::string named(int code, const char *text, const char *method, const char *name) {
    return "E " + std::to_string(code) + " " + text + " [VQL_MTD_STORE_C_" + method + "] @64 {\"" + name + "\"}";
  }
  // This report carries no insert, so a taken name, an unknown store and zero pages all look
  // alike. Telling causes apart takes the call's reasons, as the DROP test does.
  static std::string failed(const char *method) {
    return "E 1205413 store operation failed [VQL_MTD_STORE_C_" + std::string(method) + "] @64";
  }
  // args begins with the receiver, and arguments left off the end arrive as NIL. In expected,
  // "NIL" means the method wrote NIL into the result, while "untouched" means it left the cell
  // alone.
  struct Case {
    const char *what;
    std::vector<ValueCell> args;
    Outcome expected;
  };
  // The cases share one model and run in the order listed, so a row that succeeds changes what
  // later rows and the checks after run() see. A mismatch doesn't stop the rest, and the trace
  // names the row.
  void run(const char *method, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(outcomeOf(call(std::string("VQL_MTD_STORE_C_") + method, c.args)), c.expected);
    }
  }
};

// Letters only, so the name passes the character check and is refused for its length.
const std::string k33(33, 's');

TEST_F(Stores, RegisterChecksInOrder) {
  const char *m = "REGISTER";
  // A row proves the order by leaving later arguments bad as well: SYSTEM comes with a NIL
  // description and NIL pages, yet the name is what gets reported. To add a check, keep the
  // earlier arguments valid and the later ones wrong. A NIL or EMPTY description is no error: it
  // becomes the result with status 0, even before NIL pages are noticed.
  run(m, {
      {"NIL receiver", {nil(), nil()}, {0, "NIL", {}}},
      {"NIL storename", {store(), nil(), nil()}, {1204993, "untouched", {nilArg(m, "storename")}}},
      {"SYSTEM before anything else", {store(), s("SYSTEM"), nil(), nil()},
       {1205412, "untouched", {named(1205412, "store name reserved", m, "SYSTEM")}}},
      {"system", {store(), s("system"), s("d"), i(1)}, {1205412, "untouched", {named(1205412, "store name reserved", m, "system")}}},
      {"characters", {store(), s("a-b"), s("d"), i(1)}, {1205418, "untouched", {named(1205418, "store name malformed", m, "a-b")}}},
      {"a digit first", {store(), s("9a"), s("d"), i(1)}, {1205418, "untouched", {named(1205418, "store name malformed", m, "9a")}}},
      {"33 characters", {store(), s(k33.c_str()), s("d"), i(1)},
       {1205419, "untouched", {named(1205419, "store name too long", m, k33.c_str())}}},
      {"reserved word", {store(), s("select"), s("d"), i(1)}, {1205412, "untouched", {named(1205412, "store name reserved", m, "select")}}},
      {"NIL description", {store(), s("x"), nil(), nil()}, {0, "NIL", {}}},
      {"EMPTY description", {store(), s("x"), values().empty(), nil()}, {0, "EMPTY", {}}},
      {"NIL pages", {store(), s("x"), s("d"), nil()}, {1204993, "untouched", {nilArg(m, "numberOfPages")}}},
      {"page size refused", {store(), s("x"), s("d"), i(5), i(3)},
       {1204653, "untouched", {named(1204653, "argument value not allowed", m, "pageSize")}}},
      {"pages refused", {store(), s("x"), s("d"), i(0), i(8)}, {1205413, "untouched", {failed(m)}}},
      {"a name taken", {store(), s("main"), s("d"), i(5)}, {1205413, "untouched", {failed(m)}}},
  });
  // Has to stand before the successful call below, which adds a second store. The one counted here
  // is main.
  EXPECT_EQ(standin::model().stores.size(), 1u) << "nothing registered";
  EXPECT_EQ(outcomeOf(call("VQL_MTD_STORE_C_REGISTER", {store(), s("x"), s("d"), i(5), nil()})),
            (Outcome{0, "untouched", {}}));
  const standin::Store *x = standin::model().store("x");
  // Stops the test here if the store is missing, since the next lines read through the pointer.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->pageSize, 8) << "a NIL page size is 8";
  EXPECT_EQ(x->pages, 5);
}

TEST_F(Stores, DropChecksInOrder) {
  const char *m = "DROP";
  // No row may succeed, because main and its families are needed further down. Form and length of
  // the name are checked before force, but the reserved name is refused only after force, waitflag
  // and storeid are known not to be NIL. That differs from REGISTER, where SYSTEM is refused
  // before the later arguments are looked at.
  run(m, {
      {"NIL receiver", {nil(), nil()}, {0, "NIL", {}}},
      {"NIL storename", {store(), nil(), nil(), nil(), nil()}, {1204993, "untouched", {nilArg(m, "storename")}}},
      {"name check first", {store(), s("a-b"), nil(), nil(), nil()},
       {1205418, "untouched", {named(1205418, "store name malformed", m, "a-b")}}},
      {"system, NIL force", {store(), s("system"), nil(), nil(), nil()}, {1204993, "untouched", {nilArg(m, "force")}}},
      {"NIL waitflag", {store(), s("main"), b(false), nil(), nil()}, {1204993, "untouched", {nilArg(m, "waitflag")}}},
      {"NIL storeid", {store(), s("main"), b(false), b(false), nil()}, {1204993, "untouched", {nilArg(m, "storeid")}}},
      {"system", {store(), s("SYSTEM"), b(false), b(false), i(0)},
       {1205412, "untouched", {named(1205412, "store name reserved", m, "SYSTEM")}}},
      {"unknown", {store(), s("nope"), b(false), b(false), i(0)}, {1205413, "untouched", {failed(m)}}},
      {"families, an id given: the server refuses", {store(), s("main"), b(false), b(false), i(1)},
       {1205413, "untouched", {failed(m)}}},
  });
  // Without force the store keeps its families: the failure's reason names the first.
  auto r = call("VQL_MTD_STORE_C_DROP", {store(), s("main"), b(false), b(false), i(0)});
  // The outcome equals that of an unknown store, so the lines below look into the reasons to see
  // that the families caused it.
  EXPECT_EQ(outcomeOf(r), (Outcome{1205413, "untouched", {failed(m)}}));
  ASSERT_EQ(r.reasons.size(), 1u);
  // The first 41 characters end just after "in the ", so the wording beyond them is left open. The
  // family's name is compared as an insert instead.
  EXPECT_EQ(standin::describe(r.reasons[0]).substr(0, 41), "1205416 a class family still lies in the ");
  EXPECT_EQ(r.reasons[0].name, "VQL_MTD_STORE_C_DROP");
  EXPECT_EQ(r.reasons[0].inserts, (std::vector<standin::Insert>{{KYT_INSERT_STRING, "fam", 0}}));
  ASSERT_NE(standin::model().familyNamed("fam"), nullptr);

  // The first family deletion is made to fail, which must fail the whole drop and leave the store
  // in place: the next call drops the same main and still gets its id.
  EXPECT_EQ(outcomeOf(faulted("VQL_MTD_STORE_C_DROP", {store(), s("main"), b(true), b(false), i(0)}, "vql_OtlDeleteCF", 1184300)),
            (Outcome{1205413, "untouched", {failed(m)}}));
  // With force, its families go first, then the store, whose id is the result.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_STORE_C_DROP", {store(), s("main"), b(true), b(false), i(0)})), (Outcome{0, "1", {}}));
  EXPECT_EQ(standin::model().familyNamed("fam"), nullptr);
  EXPECT_EQ(standin::model().familyNamed("fin"), nullptr);
  EXPECT_TRUE(standin::model().stores.empty());
}

TEST_F(Stores, ExtendChecksInOrder) {
  const char *m = "EXTEND";
  // The fixture has only main. Without this store the last row would fail as unknown and couldn't
  // show that EXTEND accepts the name system.
  standin::Schema(standin::editModel()).store("system", 4);
  // Here waitflag is the last argument checked for NIL, and the row for main really extends it,
  // which the page count after the table relies on.
  run(m, {
      {"NIL receiver", {nil(), nil()}, {0, "NIL", {}}},
      {"NIL storename", {store(), nil(), nil()}, {1204993, "untouched", {nilArg(m, "storename")}}},
      {"name check", {store(), s(k33.c_str()), nil()}, {1205419, "untouched", {named(1205419, "store name too long", m, k33.c_str())}}},
      {"NIL description", {store(), s("main"), nil()}, {0, "NIL", {}}},
      {"EMPTY description", {store(), s("main"), values().empty()}, {0, "EMPTY", {}}},
      {"NIL pages", {store(), s("main"), s("d"), nil()}, {1204993, "untouched", {nilArg(m, "numberOfPages")}}},
      {"NIL waitflag", {store(), s("main"), s("d"), i(5), nil()}, {1204993, "untouched", {nilArg(m, "waitflag")}}},
      {"unknown", {store(), s("nope"), s("d"), i(5), b(true)}, {1205413, "untouched", {failed(m)}}},
      {"main", {store(), s("main"), s("more"), i(5), b(true)}, {0, "untouched", {}}},
      {"system is no refusal here", {store(), s("system"), s("d"), i(1), b(true)}, {0, "untouched", {}}},
  });
  // The argument is added to the size and doesn't replace it: 100 pages and 5 more. The refused
  // rows that also passed 5 added nothing.
  EXPECT_EQ(standin::model().store("main")->pages, 105);
}

TEST_F(Stores, GetInfoAndTheStoreCheck) {
  const char *m = "GETINFO";
  // A NIL storename asks for all stores here, where the other store methods refuse it. "one" and
  // "all" give the same text only because the fixture holds a single store.
  run(m, {
      {"NIL receiver", {nil(), nil()}, {0, "NIL", {}}},
      {"one", {store(), s("main")}, {0, "main: 100 pages of 8 KB, id 1, families fam, fin", {}}},
      {"all", {store(), nil()}, {0, "main: 100 pages of 8 KB, id 1, families fam, fin", {}}},
      {"name check", {store(), s("a b")}, {1205418, "untouched", {named(1205418, "store name malformed", m, "a b")}}},
      {"unknown", {store(), s("nope")}, {1205413, "untouched", {failed(m)}}},
  });
  // The store check runs only when the table is present, the switch is on and the trace answer
  // isn't 0. Each of the first three rows breaks exactly one of these conditions, so each is shown
  // to matter by itself.
  struct Trace { const char *what; bool present, on; int answer; int checks; };
  for (const Trace &t : {Trace{"no table", false, true, 1, 0}, Trace{"switch off", true, false, 1, 0},
                         Trace{"ntrace 0", true, true, 0, 0}, Trace{"all on", true, true, 1, 1}}) {
    SCOPED_TRACE(t.what);
    standin::setTrace(t.present, t.on, t.answer);
    // Calls add up until cleared, so without this a round would also count the checks of earlier
    // ones.
    standin::clearCalls();
    EXPECT_EQ(call("VQL_MTD_STORE_C_GETINFO", {store(), s("main")}).status, 0);
    EXPECT_EQ(systest::callsOf("dm1p_check_store"), t.checks);
  }
}

// The runtime's form answers 1 to 3 are the form, 6 and 7 the length; then the reserved words.
TEST_F(Stores, NameCheck) {
  using Check = int(MethodContext *, const char *);
  // Looked up by name, so the compiler can't compare Check with the real function. The alias has
  // to follow any change of its signature.
  auto *check = classtest::shared<Check>("vql_RovINfCheckStoreName");
  struct Case { int form; int reserved; int verdict; };
  // Form answers 4 and 5 count as acceptable, and the pair 4 with 1183745 shows that the reserved
  // words are still consulted after such an answer.
  for (const Case &c : {Case{1, 0, 1}, Case{2, 0, 1}, Case{3, 0, 1}, Case{4, 0, 0}, Case{5, 0, 0},
                        Case{6, 0, 2}, Case{7, 0, 2}, Case{0, 1183745, 3}, Case{4, 1183745, 3}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.form) + " " + std::to_string(c.reserved));
    kythost::CallOptions options;
    if (c.form) options.faults.push_back({"vql_RovwCheckNameString", 1, c.form});
    if (c.reserved) options.faults.push_back({"vql_RovwCheckBadNameWord", 1, c.reserved});
    // Not one of the verdicts 0 to 3, so a check that didn't run can't pass for one.
    int verdict = -1;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      verdict = check(ctx, "main");
      return 0;
    }, options);
    EXPECT_EQ(verdict, c.verdict);
    // The function only returns its verdict, and reporting is left to its caller.
    EXPECT_TRUE(r.reports.empty());
  }
}

TEST_F(Stores, JournalReply) {
  const char *m = "VQL_MTD_JOURNAL_C_EXECUTEJOURNALFUNCTION";
  const ValueCell journal = classOf(systest::Journal);
  EXPECT_EQ(outcomeOf(call(m, {journal, s("abc")})), (Outcome{0, "abc", {}}));
  standin::clearCalls();
  call(m, {journal, s("abc")}, {.sweepAllocations = false});
  EXPECT_EQ(systest::callsOf("MEfree"), 1) << "the reply goes back once";
  // Longer than the 65,535 characters at which a Version's text is cut, so a reply held to that
  // limit would show.
  const std::string big(70000, 'j');
  standin::setJournalReply(standin::JournalReply::Text, big);
  // Offers the method 8 bytes for its result, far too few for 70,000 characters. The reply must
  // therefore land elsewhere, which the pointer comparison below confirms.
  std::vector<char> buffer(8);
  ResultArea area{0, 0, 8, buffer.data()};
  auto r = call(m, {journal, s("abc")}, {.area = &area});
  EXPECT_EQ(systest::textOf(r.result), big) << "copied whole, into a block of its own";
  EXPECT_NE(r.result.payload.p, buffer.data());
  // Stays in force for the calls below. Their NIL argument and NIL receiver are answered first, so
  // the missing reply doesn't show there.
  standin::setJournalReply(standin::JournalReply::None);
  EXPECT_EQ(outcomeOf(call(m, {journal, s("abc")})),
            (Outcome{1205415, "NIL", {"E 1205415 no journal reply [" + std::string(m) + "] @65"}}));
  EXPECT_EQ(outcomeOf(call(m, {journal, nil()})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [" + std::string(m) + "] @65 {\"InputString\"}"}}));
  EXPECT_EQ(outcomeOf(call(m, {nil(), s("abc")})), (Outcome{0, "NIL", {}}));
  // Covers the whole test, the failed calls included: each path has to give back the memory it
  // took.
  EXPECT_EQ(standin::counts().held.count(standin::Resource::Memory), 0u) << "no reply left";
}

TEST_F(Stores, BufferHitRatio) {
  const char *m = "VQL_MTD_SYSTEMSTATS_C_GETBUFFERHITRATIO";
  const ValueCell stats = classOf(systest::SystemStats);
  standin::session().bufferHitRatio = 93;
  // NIL and 5 lead to the same ratio, while -1 further down is refused.
  EXPECT_EQ(outcomeOf(call(m, {stats, nil()})), (Outcome{0, "93", {}}));
  EXPECT_EQ(outcomeOf(call(m, {stats, i(5)})), (Outcome{0, "93", {}}));
  // One outcome for two causes: a negative argument and a failing statistics call. The status
  // 1184300 of the latter doesn't appear in the report.
  const Outcome unavailable{1224904, "untouched", {"E 1224904 buffer statistics unavailable [" + std::string(m) + "] @66"}};
  EXPECT_EQ(outcomeOf(call(m, {stats, i(-1)})), unavailable);
  EXPECT_EQ(outcomeOf(faulted(m, {stats, nil()}, "vql_OtlBufferHitRatio", 1184300)), unavailable);
  EXPECT_EQ(outcomeOf(call(m, {nil()})), (Outcome{0, "NIL", {}}));
}

}  // namespace
