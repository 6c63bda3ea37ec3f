// Session and Transaction: the settings and transaction texts on a stream, in a File and as a
// String, the gates, the message level, clearing, the locale, the constraint mode, login and the
// passwords, which nothing keeps.
#include <server/portkit.h>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using systest::call;
using systest::classOf;
using systest::faulted;
using systest::Outcome;
using systest::outcomeOf;
using systest::textOf;

// Inside the fixture an unqualified session() is the class object passed as the receiver, while
// standin::session() is the state that the methods read and change. Tests set that state directly,
// then run a method through call, or through faulted to make one runtime routine answer a chosen
// status.
class Sessions : public StandIn {
 protected:
  // The settings of the tables: two families, a work folder of 5 pages.
  void settings() {
    // These values are what kSettings spells out, so the two must change together.
    standin::SchemaModel &m = standin::editModel();
    m.families.clear();
    auto family = [&](uint16_t number, const char *name, const char *alias) {
      standin::Family &f = m.families[number];
      f.number = number;
      f.name = name;
      f.alias = alias;
    };
    // Family 5 is entered before family 1 on purpose of order: the expected text lists systemCF
    // first, so the output follows the family number and not the order of entry.
    family(5, "myCF", "my");
    family(1, "systemCF", "sys");
    standin::Session &s = standin::session();
    s.bufferSize = 100;
    s.workDir = "/w";
    s.workSize = 5;
  }
  ValueCell session() { return classOf(systest::Session); }
  ValueCell transaction() { return classOf(systest::Transaction); }
  ValueCell text(const char *t) { return values().string(t); }
};

constexpr const char *kSettings =
    "bufferSize      : 100\n"
    "CF              : systemCF\n"
    "alias           : sys\n"
    "CF              : myCF\n"
    "alias           : my\n"
    "workDir         : /w\n"
    "workSize        : 5\n";
// The index is a bit mask: 1 for DISK, 2 for CLASS, 4 for COM. So 5 = 4 + 1 gives DISK+COM, and 0
// prints no line at all.
constexpr const char *kMonitorLines[8] = {
    "",
    "monitor         : DISK\n",
    "monitor         : CLASS\n",
    "monitor         : DISK+CLASS\n",
    "monitor         : COM\n",
    "monitor         : DISK+COM\n",
    "monitor         : CLASS+COM\n",
    "monitor         : DISK+CLASS+COM\n",
};
constexpr const char *kVersionLines =
    "MERL version    : 3.1.0.12 [stand-in]\n"
    "method version  : 2.0.0.237 [1996.07.15 19:04]\n";

TEST_F(Sessions, SettingsPrintedAndAsText) {
  struct Version { const char *name; std::optional<std::string> value; };
  // Unset and empty are separate cases because the presence of the setting decides, not its
  // content: an empty value still prints the version lines.
  const Version versions[] = {{"unset", std::nullopt}, {"set", "1"}, {"empty", ""}};
  for (uint32_t monitor = 0; monitor < 8; ++monitor)
    for (const char *language : {"", "fr"})
      for (const Version &version : versions) {
        SCOPED_TRACE("monitor " + std::to_string(monitor) + ", language \"" + language +
                     "\", VQL_PRINTVERSION " + version.name);
        // Resetting first and then applying settings() keeps the monitor, language and version of
        // one combination out of the next. The changes below have to come after both.
        standin::reset();
        settings();
        standin::session().monitor = monitor;
        standin::session().language = language;
        standin::setSetting("VQL_PRINTVERSION", version.value);
        // The optional lines follow the fixed ones in this order: monitor, language, versions.
        std::string expected = std::string(kSettings) + kMonitorLines[monitor];
        if (*language) expected += std::string("language        : ") + language + "\n";
        // Tests whether the optional holds a value, so the empty string counts as set.
        if (version.value) expected += kVersionLines;

        auto r = call("VQL_MTD_SESSION_C_PRINT", {session()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, expected);
        EXPECT_TRUE(r.reports.empty());
        r = call("VQL_MTD_SESSION_C_CONVERTTOSTRING", {session()});
        EXPECT_EQ(r.status, 0);
        // The String form is the printed text without its last newline, hence one character less.
        EXPECT_EQ(textOf(r.result), expected.substr(0, expected.size() - 1));
      }
}

TEST_F(Sessions, TransactionStateInAndOut) {
  // The three times get different numbers, so that two swapped lines would show.
  standin::Session &s = standin::session();
  s.trDir = "/t";
  s.trSize = 9;
  s.trLogFile = "/t/log";
  s.trTime = 1;
  s.trSystemTime = 2;
  s.trUserTime = 3;
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "in" : "out");
    // The flag is the one thing that differs between the two rounds; it changes the first line and
    // leaves the others alone.
    s.inTransaction = inside;
    const std::string expected = std::string("transaction  : ") + (inside ? "in" : "out") + "\n" +
                                 "trDir        : /t\n"
                                 "trSize       : 9\n"
                                 "trLogFile    : /t/log\n"
                                 "trTime       : 1\n"
                                 "trSystemTime : 2\n"
                                 "trUserTime   : 3\n";
    auto r = call("VQL_MTD_TRANSACTION_C_PRINT", {transaction()});
    EXPECT_EQ(r.output, expected);
    r = call("VQL_MTD_TRANSACTION_C_CONVERTTOSTRING", {transaction()});
    EXPECT_EQ(textOf(r.result), expected.substr(0, expected.size() - 1));
  }
}

TEST_F(Sessions, PrintedIntoAFile) {
  // Fixes the session part of the file. The transaction part isn't touched by settings(), so its
  // lines below show the values the model starts with.
  settings();
  systest::Folder folder;
  const std::string path = folder / "settings.txt";
  auto opened = call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), text(path.c_str()), text("w")});
  ASSERT_EQ(opened.status, 0);
  const ValueCell file = opened.result;
  EXPECT_EQ(outcomeOf(call("VQL_MTD_SESSION_C_PRINTTOFILE", {session(), file})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_TRANSACTION_C_PRINTTOFILE", {transaction(), file})), (Outcome{0, "untouched", {}}));
  // The file is closed before its contents are read back, so that text still buffered has reached
  // it. The closed cell is used again at the end of the test.
  call("VQL_MTD_FILE_I_CLOSE", {file});
  EXPECT_EQ(systest::contents(path),
            std::string(kSettings) +
                "transaction  : out\ntrDir        : /srv/kyt/tr\ntrSize       : 512\n"
                "trLogFile    : /srv/kyt/tr/log\ntrTime       : 0\ntrSystemTime : 0\ntrUserTime   : 0\n")
      << "each printed once, whatever the reruns of the checked call";

  const ValueCell nil = values().nil();
  // The two methods refuse a NIL file under different names: Session under its own, Transaction
  // under vql_RovINfPrintTran, the routine that also reports for its PRINT.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_SESSION_C_PRINTTOFILE", {session(), nil})),
            (Outcome{1204993, "untouched",
                     {"E 1204993 required argument is NIL [VQL_MTD_SESSION_C_PRINTTOFILE] @16 {\"file\"}"}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_TRANSACTION_C_PRINTTOFILE", {transaction(), nil})),
            (Outcome{1204993, "untouched",
                     {"E 1204993 required argument is NIL [vql_RovINfPrintTran] @19 {\"file\"}"}}));
  // Still the cell of the file closed above: a File value that is no longer open is refused with
  // its own code, not as a missing argument.
  EXPECT_EQ(call("VQL_MTD_SESSION_C_PRINTTOFILE", {session(), file}).reports.at(0).code, 1204512)
      << "a closed File";
}

// The settings' failures, under the name of the routine that asked.
TEST_F(Sessions, SettingsRefused) {
  struct Case { const char *method; int status; Outcome expected; };
  // Status 1184296 from vql_OtlSsGet is turned into 1205052, while 1184300 is passed on unchanged.
  // The name in the report shows who asked: Session's PRINT goes through PRINTTOFILE, whereas the
  // CONVERTTOSTRING methods ask for themselves.
  const Case cases[] = {
      {"VQL_MTD_SESSION_C_PRINT", 1184296,
       {1205052, "untouched", {"E 1205052 no session settings [VQL_MTD_SESSION_C_PRINTTOFILE] @16"}}},
      {"VQL_MTD_SESSION_C_CONVERTTOSTRING", 1184296,
       {1205052, "untouched", {"E 1205052 no session settings [VQL_MTD_SESSION_C_CONVERTTOSTRING] @16"}}},
      {"VQL_MTD_SESSION_C_CONVERTTOSTRING", 1184300,
       {1184300, "untouched", {"E 1184300 (no text) [VQL_MTD_SESSION_C_CONVERTTOSTRING] @16"}}},
      {"VQL_MTD_TRANSACTION_C_PRINT", 1184296,
       {1205052, "untouched", {"E 1205052 no session settings [vql_RovINfPrintTran] @19"}}},
      {"VQL_MTD_TRANSACTION_C_CONVERTTOSTRING", 1184300,
       {1184300, "untouched", {"E 1184300 (no text) [VQL_MTD_TRANSACTION_C_CONVERTTOSTRING] @19"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    auto r = faulted(c.method, {session()}, "vql_OtlSsGet", c.status);
    EXPECT_EQ(outcomeOf(r), c.expected);
    // The settings are fetched before anything is written, so a refusal leaves no partial output.
    EXPECT_EQ(r.output, "");
  }
}

// Families enough for a text beyond a String's 65,535 characters: the text is cut there.
TEST_F(Sessions, ALongSettingsTextIsCut) {
  standin::SchemaModel &m = standin::editModel();
  // Adds 690 families with two lines each. A line is an 18-character label, a name of 34 or 35
  // characters and a newline, so the families alone need 90 * 106 + 600 * 108 = 74,340 characters,
  // well past the limit.
  for (uint16_t n = 10; n < 700; ++n) {
    standin::Family &f = m.families[n];
    f.number = n;
    f.name = f.alias = "family" + std::string(26, 'x') + std::to_string(n);
  }
  auto r = call("VQL_MTD_SESSION_C_CONVERTTOSTRING", {session()});
  EXPECT_EQ(r.status, 0);
  // The 65,535 characters don't include the terminator. The cut costs a warning, while the status
  // stays 0.
  EXPECT_EQ(std::strlen(static_cast<const char *>(r.result.payload.p)), 65535u);
  EXPECT_EQ(systest::reported(r),
            std::vector<std::string>{"W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea] @47"});
}

// The gates hand back what the runtime answered, unreported.
TEST_F(Sessions, GatesPassTheRuntimesStatusOn) {
  struct Gate { const char *method; std::vector<ValueCell> args; const char *runtime; };
  // Pairs each method with the runtime routine that does its work, so that the routine can be made
  // to fail and its calls counted.
  const Gate gates[] = {
      {"VQL_MTD_SESSION_C_START", {session(), values().integer(7)}, "vql_RvbSsStart"},
      {"VQL_MTD_SESSION_C_END", {session()}, "vql_RvbSsEnd"},
      {"VQL_MTD_TRANSACTION_C_START", {transaction()}, "vql_RvbTrBegin"},
      {"VQL_MTD_TRANSACTION_C_END", {transaction()}, "vql_RvbTrEnd"},
      {"VQL_MTD_TRANSACTION_C_ROLLBACK", {transaction()}, "vql_RvbTrRestore"},
  };
  for (const Gate &g : gates)
    for (int status : {0, 1234567}) {
      // Besides success, an arbitrary status is used to show that the gate hands back the number
      // itself and doesn't translate or report it.
      SCOPED_TRACE(std::string(g.method) + " answered " + std::to_string(status));
      // Without clearing the journal the count below would include calls from earlier rounds.
      standin::clearCalls();
      auto r = status ? faulted(g.method, g.args, g.runtime, status) : call(g.method, g.args);
      EXPECT_EQ(outcomeOf(r), (Outcome{status, "untouched", {}}));
      EXPECT_EQ(systest::callsOf(g.runtime), 1);
    }
  // Drops the words recorded by the loop above, so that the list holds just the next two starts.
  standin::session().startWords.clear();
  call("VQL_MTD_SESSION_C_START", {session(), values().integer(7)});
  call("VQL_MTD_SESSION_C_START", {session(), values().nil()});
  // A NIL argument to START is not refused; it reaches the runtime as 0.
  EXPECT_EQ(standin::session().startWords, (std::vector<int32_t>{7, 0}));
  call("VQL_MTD_TRANSACTION_C_START", {transaction()});
  EXPECT_TRUE(standin::session().inTransaction);
  call("VQL_MTD_TRANSACTION_C_ROLLBACK", {transaction()});
  EXPECT_FALSE(standin::session().inTransaction);
}

TEST_F(Sessions, MessageLevel) {
  const char *m = "VQL_MTD_SESSION_C_SETMESSAGELEVEL";
  EXPECT_EQ(outcomeOf(call(m, {session(), values().nil()})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [" + std::string(m) + "] @16 {\"level\"}"}}));
  // The nearest values outside the permitted 0 and 1, one on either side.
  for (int level : {2, -1})
    EXPECT_EQ(outcomeOf(call(m, {session(), values().integer(level)})),
              (Outcome{1205053, "untouched",
                       {"E 1205053 message level neither 0 nor 1 [" + std::string(m) + "] @16 {" + std::to_string(level) + "}"}}));
  // Setting 1 before 0 makes the second step a real change, so a level that stuck would be
  // noticed.
  for (int level : {1, 0}) {
    EXPECT_EQ(outcomeOf(call(m, {session(), values().integer(level)})), (Outcome{0, "untouched", {}}));
    EXPECT_EQ(standin::session().messageLevel, level);
  }
  // As with reading the settings, 1184296 becomes 1205052 and the status in the next check is
  // passed on as it is.
  EXPECT_EQ(outcomeOf(faulted(m, {session(), values().integer(1)}, "vql_OtlSsSet", 1184296)),
            (Outcome{1205052, "untouched", {"E 1205052 no session settings [" + std::string(m) + "] @16"}}));
  EXPECT_EQ(faulted(m, {session(), values().integer(1)}, "vql_OtlSsSet", 1184300).status, 1184300);
}

TEST_F(Sessions, Clear) {
  const char *m = "VQL_MTD_SESSION_C_CLEAR";
  const std::string name = std::string(" [") + m + "] @16";
  EXPECT_EQ(outcomeOf(call(m, {session()})), (Outcome{0, "untouched", {}}));
  standin::session().insideQuery = true;
  EXPECT_EQ(outcomeOf(call(m, {session()})), (Outcome{1205447, "untouched", {"E 1205447 CLEAR is refused inside a query" + name}}));
  // Has to be switched off again before the transaction case, or the inside-query refusal would
  // answer first.
  standin::session().insideQuery = false;
  standin::session().inTransaction = true;
  // The transaction opened here stays on to the end of the test, and the last check depends on it.
  EXPECT_EQ(outcomeOf(call(m, {session()})),
            (Outcome{1204675, "untouched", {"E 1204675 the object table refused the change" + name}}));
  EXPECT_EQ(faulted(m, {session()}, "vql_OtlStClear", 1184300).status, 1184300);
  // The query check itself fails with a status that doesn't mean "inside a query". CLEAR goes on
  // regardless and is then refused because of the transaction still open, so 1204675 in place of
  // 1184300 shows that it got that far.
  EXPECT_EQ(faulted(m, {session()}, "vql_RvbCheckInsideQuery", 1184300).status, 1204675)
      << "only the inside-query answer stops CLEAR";
}

TEST_F(Sessions, Locale) {
  const char *set = "VQL_MTD_SESSION_C_SETLOCALE";
  const std::string name = std::string(" [") + set + "] @16";
  // Builds a reference by hand so that the family can be chosen freely, including one that must be
  // refused.
  auto locale = [](uint16_t family, int32_t serial) { return ValueCell{family, KYT_LOCALE, 0, {.i = serial}}; };
  // Families 1 and 2 are accepted. The serial differs with the family (41, then 42), so the second
  // round can't pass on the value left by the first.
  for (uint16_t family : {1, 2}) {
    SCOPED_TRACE(family);
    EXPECT_EQ(outcomeOf(call(set, {session(), locale(family, 40 + family)})), (Outcome{0, "untouched", {}}));
    EXPECT_EQ(standin::locale().locale.family, family);
    EXPECT_EQ(standin::locale().locale.payload.i, 40 + family);
  }
  // One value has the right class but family 3, the other is no Locale at all. Both get the same
  // refusal.
  for (const ValueCell &other : {locale(3, 9), values().string("fr")})
    EXPECT_EQ(outcomeOf(call(set, {session(), other})),
              (Outcome{1204651, "untouched", {"E 1204651 the value is not a Locale reference" + name}}));
  EXPECT_EQ(outcomeOf(call(set, {session(), values().nil()})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL" + name + " {\"locale\"}"}}));
  EXPECT_EQ(faulted(set, {session(), locale(1, 5)}, "vql_OtlSsSetLocale", 1184300).status, 1184300);

  const char *get = "VQL_MTD_SESSION_C_GETLOCALE";
  auto r = call(get, {session()});
  EXPECT_EQ(r.status, 0);
  // Compares the whole cell byte for byte, so the result must be a full copy of the stored one and
  // not just agree in family and payload.
  EXPECT_EQ(std::memcmp(&r.result, &standin::locale().locale, sizeof r.result), 0);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 0) << "the record block goes back";
  // GETLOCALE reports the runtime's failure under its own name.
  r = faulted(get, {session()}, "vql_OtlSsGetLocale", 1184300);
  EXPECT_EQ(systest::reported(r), std::vector<std::string>{"E 1184300 (no text) [" + std::string(get) + "] @16"});
}

TEST_F(Sessions, ConstraintMode) {
  const char *m = "VQL_MTD_TRANSACTION_C_SETCONSTRAINTMODE";
  const std::string name = std::string(" [") + m + "] @19";
  const ValueCell nil = values().nil(), off = values().boolean(false), on = values().boolean(true);
  // The result is the mode in force after the call. NIL asks without changing, and the starting
  // mode is TRUE.
  EXPECT_EQ(outcomeOf(call(m, {transaction(), nil})), (Outcome{0, "TRUE", {}}));
  EXPECT_EQ(outcomeOf(call(m, {transaction(), off})), (Outcome{0, "FALSE", {}}));
  EXPECT_EQ(outcomeOf(call(m, {transaction(), nil})), (Outcome{0, "FALSE", {}})) << "asking changes nothing";
  standin::session().inTransaction = true;
  EXPECT_EQ(outcomeOf(call(m, {transaction(), on})),
            (Outcome{1205145, "untouched", {"E 1205145 the change is refused inside a transaction" + name}}));
  // Cleared so that the next refusal comes from the query flag: the two states have different
  // codes, 1205145 and 1205146.
  standin::session().inTransaction = false;
  standin::session().insideQuery = true;
  EXPECT_EQ(outcomeOf(call(m, {transaction(), on})),
            (Outcome{1205146, "untouched", {"E 1205146 the session refused the change" + name}}));
  EXPECT_EQ(faulted(m, {transaction(), on}, "vql_OtlClSetConstraintMode", 1184300).status, 1184300);
  // Asking can fail too. The status is then passed on and reported, and no mode is returned.
  EXPECT_EQ(outcomeOf(faulted(m, {transaction(), nil}, "vql_OtlClGetConstraintMode", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text)" + name}}));
}

TEST_F(Sessions, UserName) {
  const char *m = "VQL_MTD_SESSION_C_GETUSERNAME";
  EXPECT_EQ(outcomeOf(call(m, {session()})), (Outcome{0, "NIL", {}})) << "nobody logged in";
  standin::editModel().sessionUser = "scott";
  EXPECT_EQ(outcomeOf(call(m, {session()})), (Outcome{0, "scott", {}}));
  // Four bytes hold three characters and the terminator, so "scott" comes back as "sco" with a
  // warning and status 0.
  std::vector<char> buffer(4, 'x');
  ResultArea area{0, 0, 4, buffer.data()};
  auto r = call(m, {session()}, {.area = &area});
  EXPECT_EQ(outcomeOf(r), (Outcome{0, "sco", {"W 1205169 String result cut to the area's capacity [" + std::string(m) + "] @16"}}));
  // The text lies in the caller's buffer, which therefore has to outlive the result.
  EXPECT_EQ(r.result.payload.p, buffer.data());
  // A failing lookup is reported, yet the call itself succeeds with NIL. A caller who looks at the
  // status alone can't tell this from nobody being logged in.
  EXPECT_EQ(outcomeOf(faulted(m, {session()}, "vql_OtlScGetUserName", 1184300)),
            (Outcome{0, "NIL", {"E 1184300 (no text) [" + std::string(m) + "] @16"}}));
  // A NIL receiver gives NIL without a report, even though a user is logged in at this point.
  EXPECT_EQ(outcomeOf(call(m, {values().nil()})), (Outcome{0, "NIL", {}}));
}

TEST_F(Sessions, LoginAndLogout) {
  const char *in = "VQL_MTD_SESSION_C_LOGIN", *out = "VQL_MTD_SESSION_C_LOGOUT";
  EXPECT_EQ(outcomeOf(call(in, {session(), text("u"), text("pw")})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(standin::model().sessionUser, "u");
  // Missing user and missing password share one code, so the report doesn't tell which it was. The
  // earlier login survives both refusals, as the logout below still succeeds.
  for (auto args : {std::vector<ValueCell>{session(), values().nil(), text("pw")},
                    std::vector<ValueCell>{session(), text("u"), values().nil()}})
    EXPECT_EQ(outcomeOf(call(in, args)),
              (Outcome{1184302, "untouched", {"E 1184302 login refused: a user or a password is missing [" + std::string(in) + "] @16"}}));
  // On a NIL receiver nothing is logged out: the next call still finds the user and succeeds.
  EXPECT_EQ(outcomeOf(call(out, {values().nil()})), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(call(out, {session()})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(standin::model().sessionUser, "");
  // Logging out twice is an error, since the first logout emptied the user.
  EXPECT_EQ(outcomeOf(call(out, {session()})),
            (Outcome{1184301, "untouched", {"E 1184301 no user is logged in [" + std::string(out) + "] @16"}}));
}

TEST_F(Sessions, QueryModeIsNotSupported) {
  // The report is an error with an empty routine name, but the status stays 0, so a caller sees
  // the refusal in the reports alone.
  EXPECT_EQ(outcomeOf(call("VQL_MTD_SESSION_C_SETQUERYMODE", {session()})),
            (Outcome{0, "untouched", {"E 1204433 method not supported [] @16"}}));
}

TEST_F(Sessions, Passwords) {
  const char *change = "VQL_MTD_SESSION_C_CHANGEPASSWORD", *set = "VQL_MTD_SESSION_C_SETPASSWORD";
  const ValueCell nil = values().nil(), old = text("old"), fresh = text("new");
  // A password change needs a logged-in user; without one the server answers 1184301, as the end
  // of this test shows.
  standin::editModel().sessionUser = "ann";
  struct Case { std::vector<ValueCell> args; const char *server; };
  // With both passwords given the change goes straight to the server. If either is NIL,
  // CHANGEPASSWORD takes the prompting routine instead.
  for (const Case &c : {Case{{session(), old, fresh}, "vql_OtlScChangePassword"},
                        Case{{session(), old, nil}, "vql_OtlScChangePasswordWithPrompt"},
                        Case{{session(), nil, fresh}, "vql_OtlScChangePasswordWithPrompt"}}) {
    SCOPED_TRACE(c.server);
    standin::clearCalls();
    EXPECT_EQ(outcomeOf(call(change, c.args)), (Outcome{0, "untouched", {}}));
    EXPECT_EQ(systest::callsOf(c.server), 1);
  }
  EXPECT_EQ(outcomeOf(call(set, {session(), old, fresh})), (Outcome{0, "untouched", {}}));
  // SETPASSWORD doesn't prompt: a NIL password is refused, and the insert names which of the two
  // was missing.
  EXPECT_EQ(outcomeOf(call(set, {session(), nil, fresh})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [" + std::string(set) + "] @16 {\"oldPassword\"}"}}));
  EXPECT_EQ(outcomeOf(call(set, {session(), old, nil})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [" + std::string(set) + "] @16 {\"newPassword\"}"}}));

  // A refused change is reported by both; only SETPASSWORD fails with it.
  standin::editModel().sessionUser.clear();
  // CHANGEPASSWORD reports the refusal but returns status 0, so its callers have to look at the
  // reports. SETPASSWORD, checked next, returns the server's status as well.
  EXPECT_EQ(outcomeOf(call(change, {session(), old, fresh})),
            (Outcome{0, "untouched", {"E 1184301 no user is logged in [" + std::string(change) + "] @16"}}));
  EXPECT_EQ(outcomeOf(call(set, {session(), old, fresh})),
            (Outcome{1184301, "untouched", {"E 1184301 no user is logged in [" + std::string(set) + "] @16"}}));
  // The prompting path behaves the same way: reported, with status 0.
  EXPECT_EQ(outcomeOf(faulted(change, {session(), old, nil}, "vql_OtlScChangePasswordWithPrompt", 1184300)),
            (Outcome{0, "untouched", {"E 1184300 (no text) [" + std::string(change) + "] @16"}}));
}

// Nothing the server or the instrument records holds a password: not the reports, their inserts
// or reasons, the journal of calls, standard output, the world, nor a text of it.
TEST_F(Sessions, NoPasswordIsKeptAnywhere) {
  standin::loadFixture("hr");
  const std::string secret = "s3cret";
  // The second password begins with the first, so one search for "s3cret" finds either of them.
  const ValueCell user = text("u"), password = text(secret.c_str()), other = text("s3cret2");
  auto holds = [&](const std::string &what) { return what.find(secret) != std::string::npos; };
  // Takes the result of a call that has already run. The journal is read before the settings text
  // is requested, because that request is itself a call.
  auto check = [&](const kythost::CallResult &r) {
    for (const std::string &line : kyttest::described(r)) EXPECT_FALSE(holds(line)) << line;
    for (const auto &reason : r.reasons) EXPECT_FALSE(holds(standin::describe(reason)));
    for (const std::string &c : standin::calls()) EXPECT_FALSE(holds(c)) << c;
    EXPECT_FALSE(holds(r.output));
    EXPECT_FALSE(holds(standin::model().sessionUser));
    auto text = call("VQL_MTD_SESSION_C_CONVERTTOSTRING", {session()});
    EXPECT_FALSE(holds(textOf(text.result)));
  };
  // A refused login is checked before a successful one, since error reports are a likely place for
  // arguments to turn up. The successful login then provides the user that the password changes
  // need.
  check(faulted("VQL_MTD_SESSION_C_LOGIN", {session(), user, password}, "vql_OtlScLogin", 1184302));
  check(call("VQL_MTD_SESSION_C_LOGIN", {session(), user, password}));
  check(call("VQL_MTD_SESSION_C_CHANGEPASSWORD", {session(), password, other}));
  // Also a failure path. SETPASSWORD uses the same server routine as CHANGEPASSWORD with two
  // passwords, so that is where the fault is placed.
  check(faulted("VQL_MTD_SESSION_C_SETPASSWORD", {session(), password, other}, "vql_OtlScChangePassword", 1184302));
}

}  // namespace
