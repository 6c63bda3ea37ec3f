// Locale: creating, copying into the work family, deleting, finding and listing locales through
// the server's retrieval; and the session's format and zone setters, read back by the printers.
#include <kytmethod/system.h>

#if KYT_SANITIZED
// The sanitizer's runtime counts what the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using standin::Value;
using systest::call;
using systest::faulted;
using systest::Outcome;
using systest::outcomeOf;

constexpr int kSessionClass = 8;
const char *const kNew = "VQL_MTD_LOCALE_C_NEW";
const char *const kConvert = "VQL_MTD_LOCALE_I_CONVERTTOWORKLOCALE";
const char *const kDelete = "VQL_MTD_LOCALE_I_DELETE";
const char *const kGet = "VQL_MTD_LOCALE_C_GETLOCALE";
const char *const kGetAll = "VQL_MTD_LOCALE_C_GETALLLOCALES";

// Builds the cell of a locale from its serial, which is also the key under which the tests look
// the instance up in the model.
ValueCell localeOf(uint16_t family, int32_t serial) { return ValueCell{family, KYT_LOCALE, 0, {.i = serial}}; }
const ValueCell kDefault = localeOf(KYT_SYSTEM_FAMILY, standin::kDefaultLocaleSerial);

class Locales : public StandIn {
 protected:
  // The family of the class object matters to C_NEW: a work receiver makes work locales whatever
  // systemCF says.
  ValueCell localeClass(uint16_t family = KYT_SYSTEM_FAMILY) { return values().classObject(family, KYT_LOCALE); }
  ValueCell text(const std::string &t) { return values().string(t); }
  // A locale of the model with a name, and a zone for the copies to carry.
  ValueCell named(uint16_t family, const std::string &name) {
    // Edits the model directly, so no name check or right stands in the way; a test can give a
    // system locale any name it needs.
    standin::Schema s(standin::editModel());
    return s.instance(family, KYT_LOCALE).set("name", Value::string(name)).set("zoneHours", Value::integer(3)).cell();
  }
  // C_NEW's arguments: the name, then fifteen values, then systemCF.
  std::vector<ValueCell> newArgs(const ValueCell &receiver, const ValueCell &name, const ValueCell &systemCF) {
    std::vector<ValueCell> args{receiver, name};
    // The values are 102 to 116, each different, so that two arguments stored in each other's
    // place would show. With receiver, name and systemCF the list has 18 cells.
    for (int i = 2; i <= 16; ++i) args.push_back(values().integer(100 + i));
    args.push_back(systemCF);
    return args;
  }
  // The values a locale object holds, by position.
  std::vector<std::string> valuesOf(const ValueCell &locale) {
    std::vector<std::string> out;
    // Strings come out as their text and everything else as the integer in the payload, which is
    // enough for the values these tests put in.
    for (const Value &v : standin::model().instance(locale.payload.i)->values)
      out.push_back(v.isNil() ? "NIL" : v.cell.classNumber == KYT_STRING ? v.body : std::to_string(v.cell.payload.i));
    return out;
  }
  // The name is the seventh item, index 6, after six that C_NEW leaves NIL.
  std::string nameOf(const ValueCell &locale) { return valuesOf(locale)[6]; }
  // Reasons are kept apart from reports: a failed creation reports just 1204937, and why it failed
  // can be seen only here, as in "1205146 [VQL_MTD_LOCALE_C_NEW]".
  std::vector<std::string> reasons(const kythost::CallResult &r) {
    std::vector<std::string> out;
    for (const auto &reason : r.reasons) out.push_back(std::to_string(reason.reason) + " [" + reason.name + "]");
    return out;
  }
};

// A failed creation reports 1204937 at its own fixed location, with an empty name.
const std::string kNewFailed = "E 1204937 the locale cannot be created [] @36";
const std::string kConvertFailed = kNewFailed;
// Both methods report a failed creation in the same words, so the location is what tells C_NEW's
// failure from that of the conversion.
constexpr int32_t kNewFailedAt = 10360228, kConvertFailedAt = 10360540;

TEST_F(Locales, NewChecksItsArgumentsTheRightAndTheName) {
  // Serves the case of a name already borne. That case asks for a system locale, so its refusal
  // shows that a name must be free in both families.
  named(KYT_WORK_FAMILY, "taken");
  const ValueCell no = values().boolean(false), yes = values().boolean(true), nil = values().nil();
  struct Case {
    const char *label;
    // The session's word while the case runs: 1 gives the right to create system locales, 0
    // withholds it.
    uint32_t word;
    ValueCell receiver, name, systemCF;
    int status;
    uint16_t family;  // of the new locale
    std::vector<std::string> reports, reasons;
  };
  const std::string self = " [VQL_MTD_LOCALE_C_NEW] @36";
  // Failures come in two kinds. A bad name or a NIL argument gives a status of its own and a
  // report that quotes it, with no reasons. A missing right or a name already borne gives 1204937,
  // with the cause among the reasons. The right is asked for only when the locale would go into
  // the system family, so the work receiver passes with word 0 although systemCF is true.
  const Case cases[] = {
      {"work family, no right needed", 0, localeClass(), text("fr"), no, 0, KYT_WORK_FAMILY, {}, {}},
      {"system family with the right", 1, localeClass(), text("de"), yes, 0, KYT_SYSTEM_FAMILY, {}, {}},
      {"system family without it", 0, localeClass(), text("de"), yes, 1204937, 0, {kNewFailed},
       {"1204586 []"}},
      {"a work receiver stays in the work family", 0, localeClass(KYT_WORK_FAMILY), text("it"), yes, 0,
       KYT_WORK_FAMILY, {}, {}},
      {"a name a work locale bears", 1, localeClass(), text("taken"), yes, 1204937, 0, {kNewFailed},
       {"1205146 [VQL_MTD_LOCALE_C_NEW]"}},
      {"bad characters", 1, localeClass(), text("a-b"), yes, 1205442, 0,
       {"E 1205442 locale name: bad characters or form" + self + " {\"a-b\"}"}, {}},
      {"too long", 1, localeClass(), text(std::string(33, 'x')), yes, 1205443, 0,
       {"E 1205443 locale name: empty or too long" + self + " {\"" + std::string(33, 'x') + "\"}"}, {}},
      {"a reserved word", 1, localeClass(), text("select"), yes, 1205444, 0,
       {"E 1205444 locale name: a reserved word" + self + " {\"select\"}"}, {}},
      {"NIL name", 1, localeClass(), nil, yes, 1204993, 0, {"E 1204993 required argument is NIL" + self + " {\"name\"}"}, {}},
      {"NIL systemCF", 1, localeClass(), text("x"), nil, 1204993, 0,
       {"E 1204993 required argument is NIL" + self + " {\"systemCF\"}"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    standin::session().word = c.word;
    // Taken anew for each case, because the count must be level after refusals as well as after
    // successes.
    const int before = standin::collectionCount();
    auto r = call(kNew, newArgs(c.receiver, c.name, c.systemCF));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(systest::reported(r), c.reports);
    if (c.status == 1204937) {
      EXPECT_EQ(r.reports.back().location, kNewFailedAt);
    }
    EXPECT_EQ(reasons(r), c.reasons);
    EXPECT_EQ(standin::collectionCount(), before) << "the query results are deleted";
    // A refused case has no new locale to look at.
    if (c.status) continue;
    EXPECT_EQ(r.result.family, c.family);
    EXPECT_EQ(r.result.classNumber, KYT_LOCALE);
    // The new locale holds 22 values: six NIL, the name, and 102 to 116. The systemCF argument is
    // not among them; it only helps to choose the family.
    std::vector<std::string> expected(6, "NIL");
    expected.push_back(systest::textOf(c.name));
    for (int i = 2; i <= 16; ++i) expected.push_back(std::to_string(100 + i));
    EXPECT_EQ(valuesOf(r.result), expected) << "items 1 to 6 NIL, the arguments from item 7";
  }
}

TEST_F(Locales, NewReportsEveryLaterFailureAsItsOwn) {
  // With the right given and a free, well-formed name, the fault set below is the only cause for
  // the creation to fail.
  standin::session().word = 1;
  for (const char *function : {"vql_OtlSsGet", "vql_OtlRvSelect", "vql_OtlStCount", "vql_OtlClGetAllSelectors",
                               "vql_OtlGetOidvalinfo", "vql_OtlPinOidvalinfo", "vql_OtlIsNewIns"}) {
    SCOPED_TRACE(function);
    const int before = standin::collectionCount();
    auto r = faulted(kNew, newArgs(localeClass(), text("fr"), values().boolean(true)), function, 1184300);
    EXPECT_EQ(r.status, 1204937);
    // Only the last report is compared, since the failing call may have left one of its own before
    // it.
    EXPECT_EQ(systest::reported(r).back(), kNewFailed);
    EXPECT_EQ(r.reports.back().location, kNewFailedAt);
    // The query's collections and the blocks must go back on the failing paths too, whichever call
    // broke off the work.
    EXPECT_EQ(standin::collectionCount(), before);
    EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 0);
  }
}

// Without a name argument the method makes one: WORKLOCID_ and eight digits, with the first number
// that no locale in either family bears.
TEST_F(Locales, ConvertToWorkLocaleNamesCopiesAndCleansUp) {
  struct Case {
    const char *label;
    std::vector<std::pair<uint16_t, std::string>> existing;
    std::string expected;
  };
  std::vector<std::pair<uint16_t, std::string>> nine;
  // Nine names are needed to show the base of the number: after 00000009 comes 0000000A, so it is
  // hexadecimal. A single digit behind seven zeros keeps each name at eight.
  for (int i = 1; i <= 9; ++i) nine.emplace_back(KYT_WORK_FAMILY, "WORKLOCID_0000000" + std::to_string(i));
  const Case cases[] = {
      {"none taken", {}, "WORKLOCID_00000001"},
      {"1 and 2 taken", {{KYT_WORK_FAMILY, "WORKLOCID_00000001"}, {KYT_WORK_FAMILY, "WORKLOCID_00000002"}},
       "WORKLOCID_00000003"},
      {"1 to 9 taken", nine, "WORKLOCID_0000000A"},
      {"a system locale bears 1", {{KYT_SYSTEM_FAMILY, "WORKLOCID_00000001"}}, "WORKLOCID_00000002"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a model of its own: the copy made by the first case bears WORKLOCID_00000001
    // and would shift the numbers of those that follow.
    standin::reset();
    for (const auto &[family, name] : c.existing) named(family, name);
    const ValueCell source = named(KYT_SYSTEM_FAMILY, "source");
    auto r = call(kConvert, {source});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.result.family, KYT_WORK_FAMILY);
    EXPECT_EQ(nameOf(r.result), c.expected);
    std::vector<std::string> copied = valuesOf(source), made = valuesOf(r.result);
    // Only the name is exchanged before the comparison, so the rest, including the zone of 3 hours
    // that named() sets, must have been carried over.
    copied[6] = c.expected;
    EXPECT_EQ(made, copied) << "every property copied but the name";
    EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 0) << "the values read and the name copy go back";
  }
  standin::reset();
  const ValueCell source = named(KYT_SYSTEM_FAMILY, "source");
  auto r = call(kConvert, {source, text("mine")});
  EXPECT_EQ(nameOf(r.result), "mine");
  // The name is borne by the source itself, a system locale, and a work copy still may not take
  // it. The report does not say so; the reason 1205146 does.
  r = call(kConvert, {source, text("source")});
  EXPECT_EQ(outcomeOf(r), (Outcome{1204937, "untouched", {kConvertFailed}}));
  EXPECT_EQ(r.reports.back().location, kConvertFailedAt);
  ASSERT_EQ(r.reasons.size(), 1u);
  EXPECT_EQ(r.reasons[0].reason, 1205146);
  // A name that begins with a digit is refused for its form, with the status of the name check and
  // not the 1204937 of a failed creation.
  EXPECT_EQ(outcomeOf(call(kConvert, {source, text("9x")})).status, 1205442);
  EXPECT_EQ(outcomeOf(call(kConvert, {values().nil(), text("x")})), (Outcome{0, "NIL", {}}));
}

TEST_F(Locales, ConvertLeavesNothingBehindWhateverFails) {
  const ValueCell source = named(KYT_SYSTEM_FAMILY, "source");
  struct Fault {
    const char *function;
    // Which call of the function is to fail, counted from 1. The method queries twice, first for a
    // free automatic name and then to check that name before the creation, so vql_OtlRvSelect
    // stands in the list with 1 and with 2.
    int nth;
    int status;
  };
  // The faults are spread over the whole course of the method. A late one, such as the seventh
  // call of vql_OtlIsRefInsProp, strikes when there is already work to undo.
  const Fault faults[] = {
      {"vql_OtlRvOpenSubpool", 1, 1184300}, {"vql_OtlRvSetOIDLIST", 2, 1184300}, {"vql_OtlClGetSelector", 1, 1184300},
      {"vql_OtlRvSetVALB", 1, 1184300},     {"vql_OtlRvSelect", 1, 1184300},     {"vql_OtlStCount", 1, 1184300},
      {"vql_OtlStDelSet", 1, 1184300},      {"vql_OtlClGetAllSelectors", 1, 1184300},
      {"vql_OtlIsRefInsProp", 7, 1184300},  {"vql_OtlRvSelect", 2, 1184300},     {"vql_OtlIsNewIns", 1, 1184300},
  };
  for (const Fault &f : faults) {
    SCOPED_TRACE(std::string(f.function) + " #" + std::to_string(f.nth));
    // Counted again for each fault, because the row in which the delete fails leaves a collection
    // behind that later rows must not be charged with.
    const int before = standin::collectionCount();
    auto r = faulted(kConvert, {source}, f.function, f.status, f.nth);
    // The status is left open: a fault in the first query comes back as itself, while one during
    // the creation may come back as the creation's failure.
    EXPECT_NE(r.status, 0);
    // A query result whose delete failed stays; nothing else does.
    EXPECT_EQ(standin::collectionCount(), before + (std::string(f.function) == "vql_OtlStDelSet"));
    EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 0);
    // The subpool opened for the query must not stay open after the call, even when the call
    // fails.
    EXPECT_FALSE(standin::subpoolOpen());
  }
  // A failure of the automatic name's query is the method's own; one of the later name check,
  // the creation's failure besides.
  auto r = faulted(kConvert, {source}, "vql_OtlStCount", 1184300);
  EXPECT_EQ(systest::reported(r), std::vector<std::string>{"E 1184300 (no text) [VQL_MTD_LOCALE_I_CONVERTTOWORKLOCALE] @36"});
  r = faulted(kConvert, {source}, "vql_OtlStCount", 1184300, 2);
  EXPECT_EQ(systest::reported(r), (std::vector<std::string>{
                                      "E 1184300 (no text) [VQL_MTD_LOCALE_I_CONVERTTOWORKLOCALE] @36", kConvertFailed}));
}

TEST_F(Locales, DeleteRefusesTheDefaultASystemLocaleWithoutTheRightAndOneInUse) {
  const std::string none = " [] @36";
  const ValueCell work = named(KYT_WORK_FAMILY, "w"), system = named(KYT_SYSTEM_FAMILY, "s");
  // The right is given, so the refusal of the default locale cannot be for the want of it.
  standin::session().word = 1;
  EXPECT_EQ(outcomeOf(call(kDelete, {kDefault})),
            (Outcome{1205417, "untouched", {"E 1205417 the default locale cannot be deleted" + none}}));
  EXPECT_FALSE(standin::model().instance(standin::kDefaultLocaleSerial)->deleted);
  // Makes the work locale the session's current one, which is what blocks its deletion; once the
  // default is back in its place, the same call succeeds.
  standin::locale().locale = work;
  EXPECT_EQ(outcomeOf(call(kDelete, {work})),
            (Outcome{1205191, "untouched",
                     {"E 1205191 the schema cannot be changed now [VQL_MTD_LOCALE_I_DELETE] @36 {\"delete\"}"}}));
  standin::locale().locale = kDefault;
  EXPECT_EQ(outcomeOf(call(kDelete, {work})), (Outcome{0, "untouched", {}}));
  // Deleting marks the instance and leaves it in the model, so the cell can still be looked up and
  // a second delete gets a report of its own.
  EXPECT_TRUE(standin::model().instance(work.payload.i)->deleted);
  EXPECT_EQ(outcomeOf(call(kDelete, {work})).reports,
            std::vector<std::string>{"E 1183942 the instance was deleted [VQL_MTD_LOCALE_I_DELETE] @36"});
  // From here the right is missing. The work locale above was deleted with the right given, so
  // this test does not show whether a work locale needs it.
  standin::session().word = 0;
  EXPECT_EQ(outcomeOf(call(kDelete, {system})),
            (Outcome{1204586, "untouched", {"E 1204586 the session may not create or delete system locales" + none}}));
  // When the session cannot be asked at all, the failure comes back with its own status and is not
  // turned into the 1204586 of a missing right.
  EXPECT_EQ(outcomeOf(faulted(kDelete, {system}, "vql_OtlSsGet", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text)" + none}}));
  // A NIL receiver leaves the result untouched here, whereas CONVERTTOWORKLOCALE sets it to NIL.
  EXPECT_EQ(outcomeOf(call(kDelete, {values().nil()})), (Outcome{0, "untouched", {}}));
}

TEST_F(Locales, GetLocaleAndAllLocalesAskBothFamilies) {
  const ValueCell work = named(KYT_WORK_FAMILY, "w"), system = named(KYT_SYSTEM_FAMILY, "s");
  auto r = call(kGetAll, {localeClass()});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> all;
  for (const ValueCell &e : values().elementsOf(r.result)) all.push_back(kythost::render(e));
  // The system family comes first, the default locale at its head, and the work family after it,
  // although the work locale was made before the system one.
  EXPECT_EQ(all, (std::vector<std::string>{kythost::render(kDefault), kythost::render(system), kythost::render(work)}));
  // The receiver is the system family's class object each time, and the work locale is found
  // through it all the same.
  for (const auto &[name, expected] : {std::pair{"w", work}, std::pair{"s", system}, std::pair{"default", kDefault}}) {
    SCOPED_TRACE(name);
    r = call(kGet, {localeClass(), text(name)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(kythost::render(r.result), kythost::render(expected));
  }
  // Taken after the listing, whose result is a collection that stays. GETLOCALE returns a single
  // locale, so its calls should add none.
  const int before = standin::collectionCount();
  // A name that nobody bears is an answer, NIL with status 0; a NIL name is an error.
  EXPECT_EQ(outcomeOf(call(kGet, {localeClass(), text("nobody")})), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(call(kGet, {localeClass(), values().nil()})).status, 1204993);
  // The first failure is the method's, and the query result goes on every path.
  for (const char *function : {"vql_OtlStCount", "vql_OtlMultiToSingle", "vql_OtlStDelSet"}) {
    SCOPED_TRACE(function);
    EXPECT_EQ(outcomeOf(faulted(kGet, {localeClass(), text("w")}, function, 1184300)),
              (Outcome{1184300, "untouched", {"E 1184300 (no text) [VQL_MTD_LOCALE_C_GETLOCALE] @36"}}));
  }
  // A failure inside the shared query is reported under the name of vql_RovINfGetIns, not that of
  // the method that called it.
  EXPECT_EQ(outcomeOf(faulted(kGet, {localeClass(), text("w")}, "vql_OtlRvSelect", 1184300)),
            (Outcome{1184300, "untouched", {"E 1184300 (no text) [vql_RovINfGetIns] @36"}}));
  EXPECT_EQ(standin::collectionCount() - before, 1) << "only the one that a failed delete kept";
}

TEST_F(Locales, TheQueryCallsTheRetrievalInOrderAndSharesAnOpenSubpool) {
  // Empties the list of recorded calls, so that what the fixture did before does not mix with the
  // calls of the query.
  standin::clearCalls();
  call(kGet, {localeClass(), text("w")}, {.sweepAllocations = false});
  std::vector<std::string> retrieval;
  for (const std::string &c : standin::calls())
    if (c.rfind("vql_OtlRv", 0) == 0 || c == "vql_OtlStGenSetFromClass" || c == "vql_OtlClGetSelector") retrieval.push_back(c);
  // The exact order is part of the test: the subpool is opened before anything is set up, and the
  // selection comes last. A change that only swaps two steps fails here even if it finds the same
  // locales.
  EXPECT_EQ(retrieval, (std::vector<std::string>{
                           "vql_OtlRvOpenSubpool", "vql_OtlRvSetOIDLIST", "vql_OtlRvSetOIDLIST", "vql_OtlClGetSelector",
                           "vql_OtlRvSetPROPINFO", "vql_OtlRvSetPILIST", "vql_OtlClGetSelector", "vql_OtlRvSetPROPINFO",
                           "vql_OtlRvSetPILIST", "vql_OtlRvSetVALB", "vql_OtlRvSetOROPB", "vql_OtlRvSetANDOPB",
                           "vql_OtlRvGetPRJINFO", "vql_OtlRvPinPRJINFO", "vql_OtlRvSetPRJB", "vql_OtlStGenSetFromClass",
                           "vql_OtlRvGetOUTSETB", "vql_OtlRvPinOUTSETB", "vql_OtlRvSelect"}));
  auto getIns = KYT_EXPORTED(vql_RovINfGetIns);
  const ValueCell cls{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_LOCALE}};
  // Both queries run in one scope, because the subpool stays open until the scope ends and only
  // then can the second query meet it open.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    ValueCell first{}, second{};
    // A failed first query ends the body at once; there is no collection to delete yet.
    if (int st = getIns(ctx, &cls, "name", "default", 0, &first)) return st;
    EXPECT_TRUE(standin::subpoolOpen()) << "the subpool lasts as long as the call";
    const int st = getIns(ctx, &cls, "name", nullptr, 1, &second);
    EXPECT_EQ(st, 0) << "a second query finds the subpool open and goes on";
    // The collections belong to the caller of the query, so both are deleted here. The second
    // status is kept aside until that is done.
    vql_OtlStDelSet(ctx, &first);
    vql_OtlStDelSet(ctx, &second);
    return st;
  });
  EXPECT_EQ(r.status, 0);
  // Nothing in the body closes the subpool; the end of the scope does.
  EXPECT_FALSE(standin::subpoolOpen());
  r = kyttest::scope([&](MethodContext *ctx) {
    ValueCell out{};
    return getIns(ctx, &cls, "name", nullptr, 0, &out);
  }, {.faults = {{"vql_OtlRvOpenSubpool", 1, 1184300}}});
  EXPECT_EQ(systest::reported(r), std::vector<std::string>{"E 1184300 (no text) [vql_RovINfGetIns] @36"});
}

// ---- the session's formats and zone --------------------------------------------------------------

class SessionFormats : public StandIn {
 protected:
  ValueCell session() { return values().classObject(kSessionClass); }
  Outcome set(const char *which, std::vector<ValueCell> args, kythost::CallOptions options = {}) {
    // The setters are class methods, so the session's class object goes in front of the arguments
    // named by the test.
    args.insert(args.begin(), session());
    return outcomeOf(call(std::string("VQL_MTD_SESSION_C_") + which, std::move(args), options));
  }
  // A Time of 12:00 Greenwich time, printed in the session's zone and time format.
  std::string noonGreenwich() {
    // The time is stored relative to Greenwich, so the printer adds the session's zone: 12:00 in a
    // zone of 5:30 prints as 17:30:00.
    return call("VQL_MTD_TIME_I_PRINT", {values().time(12, 0, 0, 0, KYT_ZONE_RELATIVE)}).output;
  }
};

TEST_F(SessionFormats, ZonesReadBackThroughATimePrint) {
  const std::string self = " [VQL_MTD_SESSION_C_SETTIMEZONE] @59";
  struct Case {
    int hour, minute;
    Outcome outcome;
    std::string printed;  // after it, from a zone of 0:00
  };
  // The hour's sign decides and the minute's is dropped: 5 and -30 mean +5:30, printed 17:30, and
  // -5 and 30 mean -5:30, printed 06:30. Only with hour 0 does the minute's sign count, so 0 and
  // -30 print 11:30. A zone of 23:59 passes midnight: 35:59 less 24 hours is 11:59. Hours of 24
  // either way and 60 minutes are refused.
  const Case cases[] = {
      {5, -30, {0, "untouched", {}}, "17:30:00\n"},
      {0, -30, {0, "untouched", {}}, "11:30:00\n"},
      {-5, 30, {0, "untouched", {}}, "06:30:00\n"},
      {23, 59, {0, "untouched", {}}, "11:59:00\n"},
      {24, 0, {1204653, "untouched", {"E 1204653 argument value not allowed" + self + " {\"hour\"}"}}, "12:00:00\n"},
      {5, 60, {1204653, "untouched", {"E 1204653 argument value not allowed" + self + " {\"minute\"}"}}, "12:00:00\n"},
      {-24, 0, {1204653, "untouched", {"E 1204653 argument value not allowed" + self + " {\"hour\"}"}}, "12:00:00\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ", " + std::to_string(c.minute));
    // Without this a refused case would print in the zone of the case before it. From 0:00, an
    // output of 12:00:00 proves that the refusal changed nothing.
    standin::setZone(0, 0);
    EXPECT_EQ(set("SETTIMEZONE", {values().integer(c.hour), values().integer(c.minute)}), c.outcome);
    EXPECT_EQ(noonGreenwich(), c.printed);
  }
  EXPECT_EQ(set("SETTIMEZONE", {values().nil(), values().integer(0)}).reports,
            std::vector<std::string>{"E 1204993 required argument is NIL" + self + " {\"hour\"}"});
  EXPECT_EQ(set("SETTIMEZONE", {values().integer(0), values().nil()}).reports,
            std::vector<std::string>{"E 1204993 required argument is NIL" + self + " {\"minute\"}"});
  EXPECT_EQ(set("SETTIMEZONE", {values().integer(1), values().integer(0)}, {.faults = {{"vql_RvbGetLocale", 1, 1184300}}}),
            (Outcome{1184300, "untouched", {}})) << "the runtime's refusal passes on unreported";
}

TEST_F(SessionFormats, FormatsTakeEffectAtOnceAndStayTheLibrarysOwnCopies) {
  // Minutes before hours, so that the output cannot be mistaken for the default order: noon prints
  // as 00:12.
  EXPECT_EQ(set("SETTIMEFORMAT", {values().string("II:GG")}), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(noonGreenwich(), "00:12\n");
  EXPECT_EQ(set("SETDATEFORMAT", {values().string("DD.MM.YYYY")}), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(call("VQL_MTD_DATE_I_PRINT", {values().date(2024, 2, 29)}).output, "29.02.2024\n");

  // A caller's area of 4 bytes: the format whole, the area untouched and never pointed into.
  char buffer[4] = {'q', 'q', 'q', 'q'};
  ResultArea area{0, 0, 4, buffer};
  EXPECT_EQ(set("SETDATEFORMAT", {values().string("YYYY-MM-DD")}, {.area = &area}), (Outcome{0, "untouched", {}}));
  EXPECT_STREQ(standin::locale().dateFormat, "YYYY-MM-DD");
  EXPECT_NE(standin::locale().dateFormat, buffer);
  EXPECT_EQ(std::string(buffer, 4), "qqqq");

  // An overlong format is cut, not refused: status 0 with a warning, and 65,535 of the 70,000
  // characters are kept.
  EXPECT_EQ(set("SETDATEFORMAT", {values().string(std::string(70000, 'Y'))}),
            (Outcome{0, "untouched", {"W 1205003 String result cut at 65,535 characters [VQL_MTD_SESSION_C_SETDATEFORMAT] @59"}}));
  EXPECT_EQ(std::strlen(standin::locale().dateFormat), 65535u);
  EXPECT_EQ(set("SETDATEFORMAT", {values().nil()}).reports,
            std::vector<std::string>{"E 1204993 required argument is NIL [VQL_MTD_SESSION_C_SETDATEFORMAT] @59 {\"format\"}"});
}

// The heap in use, as the allocator counts it.
size_t heapInUse() {
#if KYT_SANITIZED
  // The sanitizer puts its own allocator in place of the C library's, whose counters would then
  // not show the program's blocks.
  return __sanitizer_get_current_allocated_bytes();
#else
  // The bytes in blocks now in use, for the whole program and not just the library, so a caller
  // has to leave room for other allocations.
  return mallinfo2().uordblks;
#endif
}

TEST_F(SessionFormats, EachSetReleasesTheCopyItReplacesButNotTheRuntimesText) {
  // Only the pointer is kept, not a copy. The first set replaces this text, and if it also
  // released it, the comparison at the end would read freed memory.
  const char *runtimeText = standin::locale().timeFormat;
  const std::string big(50000, 'G');
  const ValueCell format = values().string(big);
  set("SETTIMEFORMAT", {format}, {.sweepAllocations = false});
  // Measured after the first set, so the one copy that rightly stays is already counted.
  const size_t before = heapInUse();
  for (int i = 0; i < 100; ++i) set("SETTIMEFORMAT", {format}, {.sweepAllocations = false});
  // A hundred kept copies would add 5,000,000 bytes; the limit of 500,000 is far below that, yet
  // leaves room for small changes elsewhere in the heap.
  EXPECT_LT(heapInUse(), before + big.size() * 10) << "a hundred sets keep one copy, not a hundred";
  EXPECT_STREQ(runtimeText, "GG:II:SS") << "the runtime's first text stays as it was";
}

}  // namespace
