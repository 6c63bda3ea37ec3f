// The Session class: its gates, the settings printed and as text, the message level, clearing, the
// session locale, login, logout, the user name and the password changes.
#include <server/kyt.h>
#include <server/portkit.h>

#include <algorithm>

#include "sysframe.h"

namespace kyt {

namespace {

// Carries out the Session methods by passing each call to the server or runtime and turning a
// failing status into a report under the method's name. A call enters at handleSESSION, which
// hands the member table to sys::dispatch, and the chosen handler reads its arguments from argv[1]
// on, with the receiver in argv[0]. The handlers share no state here; what they change lives in
// the session behind ctx. Printing and text conversion both read the settings through one routine
// and write them through another, so their texts agree. Some handlers report a failure and still
// answer 0, so a zero status alone does not prove success.
constexpr int kFile = file::Session;
constexpr int kMessageLevelItem = 20;

// The session's settings; 1184296 becomes 1205052, any other failure is reported as it came.
int settings(MethodContext *ctx, const char *name, SessionSettings *out) {
  const int st = vql_OtlSsGet(ctx, out);
  if (st == 0) return 0;
  if (st == KYT_ST_NO_SETTING) return report(ctx, KYT_HERE(kFile), msg::NoSessionSettings, name);
  return report(ctx, KYT_HERE(kFile), st, name);
}

// Indexed by the low three bits of the monitor setting: 1 adds DISK, 2 adds CLASS and 4 adds COM,
// so 5 gives DISK+COM. The order of the entries must follow those bits. Entry 0 is null, which
// makes writeSettings leave the monitor line out.
constexpr const char *kMonitorTexts[8] = {
    nullptr, "DISK", "CLASS", "DISK+CLASS", "COM", "DISK+COM", "CLASS+COM", "DISK+CLASS+COM",
};

void versionLine(sys::Text &text, const char *label, const VersionStamp &v) {
  // The precision stops the read at the end of the stamp field, so a stamp that fills it without a
  // terminator is still printed within bounds. The character fields in writeSettings are printed
  // the same way.
  text.add("%s: %d.%d.%d.%d %.*s\n", label, v.major, v.minor, static_cast<int>(v.zero),
           static_cast<int>(v.build), static_cast<int>(sizeof v.stamp), v.stamp);
}

// The settings text; the version lines when VQL_PRINTVERSION has a value, even an empty one.
void writeSettings(MethodContext *ctx, sys::Text &text, const SessionSettings &s) {
  text.add("bufferSize      : %d\n", s.bufferSize);
  for (const ClassFamilyRecord *f = s.families; f; f = f->next) {
    text.add("CF              : %.*s\n", static_cast<int>(sizeof f->name), f->name);
    text.add("alias           : %.*s\n", static_cast<int>(sizeof f->alias), f->alias);
  }
  text.add("workDir         : %.*s\n", static_cast<int>(sizeof s.workDir), s.workDir);
  text.add("workSize        : %d\n", s.workSize);
  // The mask keeps the index within 0 to 7 whatever other bits the setting carries; 13, for
  // example, selects entry 5.
  if (const char *monitor = kMonitorTexts[s.monitor & 7]) text.add("monitor         : %s\n", monitor);
  if (s.language[0]) text.add("language        : %.*s\n", static_cast<int>(sizeof s.language), s.language);
  char *printVersion = nullptr;
  NMgtAt("VQL_PRINTVERSION", &printVersion);
  if (!printVersion) return;
  // Both stamps start zeroed because the statuses of the two calls are not looked at: a field that
  // a call leaves alone prints as 0 or as empty text.
  VersionStamp runtime{}, library{};
  vql_RovwGetRovLibVersion(ctx, &runtime);
  vql_RovfGetMethodVersion(ctx, &library);
  versionLine(text, "MERL version    ", runtime);
  versionLine(text, "method version  ", library);
}

// PRINT and PRINTTOFILE: one routine, reported under PRINTTOFILE's name for both.
int printSettings(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                  ValueCell *) {
  const char *name = "VQL_MTD_SESSION_C_PRINTTOFILE";
  print::Output out{stdout, "stdout", nullptr};
  // The file is opened before the settings are read, so a missing or unusable file name ends the
  // call first. PRINT skips this step and keeps stdout.
  if (self.method == std::string_view("PRINTTOFILE"))
    if (int st = sys::fileOutput(ctx, KYT_HERE(kFile), name, argv[1], &out)) return st;
  SessionSettings s;
  if (int st = settings(ctx, name, &s)) return st;
  return sys::printText(out.stream, [&](sys::Text &text) { writeSettings(ctx, text, s); });
}

int convertSettings(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *area,
                    ValueCell *result) {
  SessionSettings s;
  if (int st = settings(ctx, self.reportName, &s)) return st;
  return sys::textResult(ctx, area, result, [&](sys::Text &text) { writeSettings(ctx, text, s); });
}

// The gates hand the runtime's status back as it came, unreported.
int start(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  // A NIL argument is passed on as 0, so intArg is never asked to read a NIL cell.
  return vql_RvbSsStart(ctx, isNil(argv[1]) ? 0 : intArg(argv[1]));
}

int end(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  return vql_RvbSsEnd(ctx);
}

int setMessageLevel(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                    ValueCell *) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "level")) return st;
  const int32_t level = intArg(argv[1]);
  // Only 0 and 1 reach the server; a level of 2 is reported here with its number, and the session
  // keeps its setting.
  if (level != 0 && level != 1) return report(ctx, KYT_HERE(kFile), msg::BadMessageLevel, name, Num{level});
  const int st = vql_OtlSsSet(ctx, kMessageLevelItem, level);
  if (st == 0) return 0;
  if (st == KYT_ST_NO_SETTING) return report(ctx, KYT_HERE(kFile), msg::NoSessionSettings, name);
  return report(ctx, KYT_HERE(kFile), st, name);
}

int clear(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  const char *name = self.reportName;
  // Asked before anything is cleared, so a call made from within a query leaves the session as it
  // was. A refusal by vql_OtlStClear itself gets a message of its own below.
  if (vql_RvbCheckInsideQuery(ctx) == KYTROV_INSIDE_QUERY)
    return report(ctx, KYT_HERE(kFile), msg::ClearInQuery, name);
  const int st = vql_OtlStClear(ctx);
  if (st == 0) return 0;
  if (st == KYT_ST_REFUSED) return report(ctx, KYT_HERE(kFile), msg::ChangeRefused, name);
  return report(ctx, KYT_HERE(kFile), st, name);
}

int setLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
              ValueCell *) {
  const char *name = self.reportName;
  const ValueCell *locale = argv[1];
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, locale, "locale")) return st;
  // The cell alone is tested: its class number must be that of a Locale, and its family may be the
  // system or the work one. The object it refers to is not read here.
  const bool reference = (locale->family == KYT_SYSTEM_FAMILY || locale->family == KYT_WORK_FAMILY) &&
                         locale->classNumber == KYT_LOCALE;
  if (!reference) return report(ctx, KYT_HERE(kFile), msg::NotALocale, name);
  if (int st = vql_OtlSsSetLocale(ctx, locale)) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// The record block is the method's own: the result is a copy of the Locale cell at its head.
int getLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *,
              ValueCell *result) {
  Area block(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(block, sizeof(LocaleRecord))) return st;
  // The call gets the block's slot, not just its address, and the record is read through the block
  // afterwards. The cell must be copied out before the return, because the block is not kept and
  // goes with this scope.
  if (int st = vql_OtlSsGetLocale(ctx, block.slot())) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  *result = block.get<LocaleRecord>()->locale;
  return 0;
}

// The user and the password pass through as they came (null for NIL); a password is never kept,
// shown or put in a report.
int login(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
          ValueCell *) {
  const char *user = isNil(argv[1]) ? nullptr : sys::textOf(argv[1]);
  const char *password = isNil(argv[2]) ? nullptr : sys::textOf(argv[2]);
  if (int st = vql_OtlScLogin(ctx, user, password)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return 0;
}

int logout(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
           ValueCell *result) {
  // A NIL receiver gives a NIL result and leaves the session logged in. After a real logout the
  // result is not touched.
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  if (int st = vql_OtlScLogout(ctx)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return 0;
}

// A refusal of the server is reported, and the method answers 0 with a NIL result.
int getUserName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  // Set first, so that a NIL receiver, a refusal and a missing name can all return 0 with the
  // result already NIL.
  setNil(result);
  if (isNil(argv[0])) return 0;
  char *user = nullptr;
  if (int st = vql_OtlScGetUserName(ctx, &user)) {
    report(ctx, KYT_HERE(kFile), st, self.reportName);
    return 0;
  }
  if (!user) return 0;
  size_t length = std::strlen(user);
  char *body = nullptr;
  if (area) {
    // The capacity counts the terminator, so a name as long as the area is already too long: with
    // a capacity of 8, a name of 7 characters fits and one of 10 is cut to 7 with a warning.
    // Taking at least 1 for the comparison makes an area without room warn for a non-empty name
    // but not for an empty one.
    if (length >= static_cast<size_t>(std::max(area->capacity, 1))) {
      length = area->capacity > 0 ? static_cast<size_t>(area->capacity) - 1 : 0;
      warn(ctx, KYT_HERE(kFile), msg::StringCutToArea, self.reportName);
    }
    // An area without room gets nothing written into it: the result is an empty text of our own.
    static constexpr char kNoRoom[1] = "";
    body = area->capacity > 0 ? area->buffer : const_cast<char *>(kNoRoom);
    // This return must stay ahead of the copy below, since kNoRoom is constant and must not be
    // written to.
    if (area->capacity <= 0) {
      *result = cellOf(KYT_STRING, static_cast<void *>(body));
      return 0;
    }
  } else if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(length + 1), &body)) {
    return st;
  }
  // Both ways here leave room for length + 1 bytes: the area after the cut, or a pool block taken
  // at that size. The pool block is not released here, because the result points into it.
  std::memcpy(body, user, length);
  body[length] = '\0';
  *result = cellOf(KYT_STRING, static_cast<void *>(body));
  return 0;
}

int setQueryMode(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  // The report is the whole effect: the arguments are not read, and the caller still gets 0.
  report(ctx, KYT_HERE(kFile), msg::NotSupported, "");
  return 0;
}

// Stricter than a NIL test, because a cell can be other than NIL and still hold a null pointer,
// which must not be handed on as a password.
bool carriesText(const ValueCell *c) { return !isNil(c) && c->payload.p; }

// Both passwords given: the plain change; either missing: the server asks for them itself. A
// refusal is reported, and the method answers 0.
int changePassword(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                   ValueCell *) {
  // One password alone is dropped: with an old one given and a NIL new one, the prompting call
  // runs and receives neither.
  const int st = carriesText(argv[1]) && carriesText(argv[2])
                     ? vql_OtlScChangePassword(ctx, sys::textOf(argv[1]), sys::textOf(argv[2]))
                     : vql_OtlScChangePasswordWithPrompt(ctx);
  if (st) report(ctx, KYT_HERE(kFile), st, self.reportName);
  return 0;
}

// The strict counterpart of changePassword: both passwords are required, there is no prompt, and a
// refusal comes back as the method's status.
int setPassword(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                ValueCell *) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "oldPassword")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "newPassword")) return st;
  if (int st = vql_OtlScChangePassword(ctx, sys::textOf(argv[1]), sys::textOf(argv[2])))
    return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// Each name is paired with a handler of the one common signature. PRINT and PRINTTOFILE share a
// routine that tells them apart by self.method, so renaming PRINTTOFILE here means changing that
// comparison too. The last three handlers work on the session's locale record and are defined with
// the format copies they manage.
constexpr sys::Member kMembers[] = {
    {"PRINT", printSettings},
    {"PRINTTOFILE", printSettings},
    {"CONVERTTOSTRING", convertSettings},
    {"START", start},
    {"END", end},
    {"SETMESSAGELEVEL", setMessageLevel},
    {"CLEAR", clear},
    {"SETLOCALE", setLocale},
    {"GETLOCALE", getLocale},
    {"LOGIN", login},
    {"LOGOUT", logout},
    {"GETUSERNAME", getUserName},
    {"SETQUERYMODE", setQueryMode},
    {"CHANGEPASSWORD", changePassword},
    {"SETPASSWORD", setPassword},
    {"SETDATEFORMAT", sys::setDateFormat},
    {"SETTIMEFORMAT", sys::setTimeFormat},
    {"SETTIMEZONE", sys::setTimeZone},
};

}  // namespace

int handleSESSION(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                  ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt
