// The Workspace class: the names of all workspaces, and a workspace's information printed and as
// text.
#include <server/kyt.h>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::Workspace;
constexpr const char *kPrintName = "vql_RovINfPrintWorkSpace";
constexpr ValueCell kStringClass = {KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};

// The workspace named by name (NIL: the current one, once the runtime allows it); 1183958
// becomes 1204694, any other failure is reported under name as it came.
int workspaceInfo(MethodContext *ctx, const char *name, const ValueCell *workspace, WorkspaceInfo *out) {
  if (isNil(workspace))
    if (int st = vql_RvbLTIOCheck(ctx, 0, 0)) return st;  // the runtime's refusal, passed on
  const int st = vql_OtlWSInfoGet(ctx, sys::nameOrCurrent(workspace), out);
  if (st == 0) return 0;
  if (st == KYTROV_NO_SUCH_LT) return report(ctx, KYT_HERE(kFile), msg::UnknownWorkspace, name);
  return report(ctx, KYT_HERE(kFile), st, name);
}

void writeInfo(sys::Text &text, const WorkspaceInfo &w) {
  text.add("WS Name         : %.*s\n", static_cast<int>(sizeof w.name), w.name);
  text.add("OB Name         : %.*s\n", static_cast<int>(sizeof w.obName), w.obName);
  text.add("OB Directory    : %.*s\n", static_cast<int>(sizeof w.obDirectory), w.obDirectory);
  text.add("OB Size         : %d\n", w.obSize);
  text.add("OB Free Size    : %d\n", w.freeSize);
  text.add("Number of LTs   : %d\n", w.longTransactions);
}

// PRINT (no File) and PRINTTOFILE: one routine with a name of its own.
int printWorkSpace(MethodContext *ctx, const ValueCell *file, const ValueCell *workspace) {
  print::Output out{stdout, "stdout", nullptr};
  if (file)
    if (int st = sys::fileOutput(ctx, KYT_HERE(kFile), kPrintName, file, &out)) return st;
  WorkspaceInfo info;
  if (int st = workspaceInfo(ctx, kPrintName, workspace, &info)) return st;
  return sys::printText(out.stream, [&](sys::Text &text) { writeInfo(text, info); });
}

int print(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printWorkSpace(ctx, nullptr, argv[1]);
}

int printToFile(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printWorkSpace(ctx, argv[1], argv[2]);
}

int convert(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
            ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  WorkspaceInfo info;
  if (int st = workspaceInfo(ctx, self.reportName, argv[1], &info)) return st;
  return sys::textResult(ctx, area, result, [&](sys::Text &text) { writeInfo(text, info); });
}

// The name chain is one block, freed whatever happens; a List that cannot take every name goes.
int getAllWorkspaces(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *,
                     ValueCell *result) {
  const char *name = self.reportName;
  NameNode *chain = nullptr;
  const int got = vql_OtlWSGet(ctx, &chain);
  Area names(ctx, KYT_RESULT_AREA_POOL);
  *names.slot() = chain;
  if (got) return report(ctx, KYT_HERE(kFile), got, name);
  ValueCell list{};
  const uint8_t noTypeParameters[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &kStringClass, 0, 0, noTypeParameters, 128, 0,
                                        KYT_LIST, 0, &list))
    return report(ctx, KYT_HERE(kFile), st, name);
  for (const NameNode *p = chain; p; p = p->next) {
    char text[KYT_WORKSPACE_NAME + 1];
    const size_t n = strnlen(p->name, sizeof p->name);
    std::memcpy(text, p->name, n);
    text[n] = '\0';
    const ValueCell element = cellOf(KYT_STRING, static_cast<void *>(text));
    if (int st = vql_OtlStAddVal(ctx, &list, &element, 1)) {
      vql_OtlStDelSet(ctx, &list);
      return report(ctx, KYT_HERE(kFile), st, name);
    }
  }
  *result = list;
  return 0;
}

constexpr sys::Member kMembers[] = {
    {"GETALLWORKSPACES", getAllWorkspaces},
    {"PRINT", print},
    {"PRINTTOFILE", printToFile},
    {"CONVERTTOSTRING", convert},
};

}  // namespace

int handleWORKSPACE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                    ResultArea *area, ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt
