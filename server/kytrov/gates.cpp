// The runtime's session and transaction gates, its checks and its version record
// (server/include/server/kytrov.h).
#include <server/kytrov.h>

#include <cstring>

#include "../standin/internal.h"

namespace {
constexpr VersionStamp kRuntimeVersion = {3, 1, 0, 12, "[stand-in]"};
}

extern "C" {

int vql_RvbSsStart(MethodContext *, int32_t word) {
  if (int st = standin::enter("vql_RvbSsStart")) return st;
  standin::session().startWords.push_back(word);
  standin::session().started = true;
  return 0;
}

int vql_RvbSsEnd(MethodContext *) {
  if (int st = standin::enter("vql_RvbSsEnd")) return st;
  standin::session().started = false;
  return 0;
}

int vql_RvbTrBegin(MethodContext *, int) {
  if (int st = standin::enter("vql_RvbTrBegin")) return st;
  standin::session().inTransaction = true;
  return 0;
}

int vql_RvbTrEnd(MethodContext *) {
  if (int st = standin::enter("vql_RvbTrEnd")) return st;
  standin::session().inTransaction = false;
  return 0;
}

int vql_RvbTrRestore(MethodContext *) {
  if (int st = standin::enter("vql_RvbTrRestore")) return st;
  standin::session().inTransaction = false;
  return 0;
}

int vql_RvbCheckInsideQuery(MethodContext *) {
  if (int st = standin::enter("vql_RvbCheckInsideQuery")) return st;
  return standin::session().insideQuery ? KYTROV_INSIDE_QUERY : 0;
}

int vql_RvbLTIOCheck(MethodContext *, int, int) { return standin::enter("vql_RvbLTIOCheck"); }

int vql_RovwGetRovLibVersion(MethodContext *, VersionStamp *out) {
  if (int st = standin::enter("vql_RovwGetRovLibVersion")) return st;
  std::memcpy(out, &kRuntimeVersion, sizeof kRuntimeVersion);
  return 0;
}

}  // extern "C"
