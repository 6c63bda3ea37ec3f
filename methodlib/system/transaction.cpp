// The Transaction class: its gates, the transaction state printed and as text, and the
// constraint mode.
#include <server/kyt.h>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::Transaction;
constexpr const char *kPrintName = "vql_RovINfPrintTran";

// Whether the session is inside a transaction, and the settings that describe it; 1184296
// becomes 1205052, any other failure is reported as it came.
struct State {
  int inside = 0;
  SessionSettings settings;
};
int state(MethodContext *ctx, const char *name, State *out) {
  vql_OtlTrCheck(ctx, &out->inside);
  const int st = vql_OtlSsGet(ctx, &out->settings);
  if (st == 0) return 0;
  if (st == KYT_ST_NO_SETTING) return report(ctx, KYT_HERE(kFile), msg::NoSessionSettings, name);
  return report(ctx, KYT_HERE(kFile), st, name);
}

void writeState(sys::Text &text, const State &st) {
  const SessionSettings &s = st.settings;
  text.add("transaction  : %s\n", st.inside == 1 ? "in" : "out");
  text.add("trDir        : %.*s\n", static_cast<int>(sizeof s.trDir), s.trDir);
  text.add("trSize       : %d\n", s.trSize);
  text.add("trLogFile    : %.*s\n", static_cast<int>(sizeof s.trLogFile), s.trLogFile);
  text.add("trTime       : %d\n", s.trTime);
  text.add("trSystemTime : %d\n", s.trSystemTime);
  text.add("trUserTime   : %d\n", s.trUserTime);
}

// PRINT and PRINTTOFILE: one routine with a name of its own.
int printState(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
               ValueCell *) {
  print::Output out{stdout, "stdout", nullptr};
  if (self.method == std::string_view("PRINTTOFILE"))
    if (int st = sys::fileOutput(ctx, KYT_HERE(kFile), kPrintName, argv[1], &out)) return st;
  State s;
  if (int st = state(ctx, kPrintName, &s)) return st;
  return sys::printText(out.stream, [&](sys::Text &text) { writeState(text, s); });
}

int convertState(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *area,
                 ValueCell *result) {
  State s;
  if (int st = state(ctx, self.reportName, &s)) return st;
  return sys::textResult(ctx, area, result, [&](sys::Text &text) { writeState(text, s); });
}

// The gates hand the runtime's status back as it came, unreported.
int start(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  return vql_RvbTrBegin(ctx, 1);
}

int end(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  return vql_RvbTrEnd(ctx);
}

int rollback(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  return vql_RvbTrRestore(ctx);
}

// NIL asks for the mode in force; a Boolean sets it. The result is the mode in force after.
int setConstraintMode(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                      ValueCell *result) {
  const char *name = self.reportName;
  bool on = false;
  if (isNil(argv[1])) {
    char mode = 0;
    if (int st = vql_OtlClGetConstraintMode(ctx, &mode)) return report(ctx, KYT_HERE(kFile), st, name);
    on = mode != 0;
  } else {
    on = boolArg(argv[1]) != 0;
    const int st = vql_OtlClSetConstraintMode(ctx, on ? 1 : 0);
    if (st == KYT_ST_MODE_IN_TRANSACTION) return report(ctx, KYT_HERE(kFile), msg::ModeInTransaction, name);
    if (st == KYT_ST_MODE_IN_QUERY) return report(ctx, KYT_HERE(kFile), msg::ModeRefused, name);
    if (st) return report(ctx, KYT_HERE(kFile), st, name);
  }
  *result = on ? vql_TrueOid : vql_FalseOid;
  return 0;
}

constexpr sys::Member kMembers[] = {
    {"PRINT", printState},
    {"PRINTTOFILE", printState},
    {"CONVERTTOSTRING", convertState},
    {"START", start},
    {"END", end},
    {"ROLLBACK", rollback},
    {"SETCONSTRAINTMODE", setConstraintMode},
};

}  // namespace

int handleTRANSACTION(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                      ResultArea *area, ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt
