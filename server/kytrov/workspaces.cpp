// Long transactions and workspaces of the runtime (server/include/server/kytrov.h); they are the
// schema model's.
#include <server/kyt.h>
#include <server/kytrov.h>

#include <algorithm>
#include <cstring>

#include "../standin/internal.h"

namespace {

using standin::LongTransaction;
using standin::SchemaModel;
using standin::Workspace;

// Cuts text to what the array holds and terminates it: a text of 40 bytes in a 32-byte field keeps
// its first 31. Bytes after the terminator are left alone, so callers clear the whole record
// beforehand.
template <size_t N>
void put(char (&field)[N], const std::string &text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// A chain of names in one result-pool block; null for none.
NameNode *nameChain(const std::vector<std::string> &names) {
  if (names.empty()) return nullptr;
  auto *nodes = static_cast<NameNode *>(
      standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(names.size() * sizeof(NameNode))));
  for (size_t i = 0; i < names.size(); ++i) {
    nodes[i] = NameNode{};
    put(nodes[i].name, names[i]);
    // All nodes sit in the one block, so each link is the address of its neighbour and the last
    // link is null.
    nodes[i].next = i + 1 < names.size() ? &nodes[i + 1] : nullptr;
  }
  return nodes;
}

// The record and its chain of savepoints are two separate blocks of the result pool. The record's
// link to a next one stays clear here; vql_OtlWSGetInfo sets it when it strings several together.
LongTransactionInfo *infoOf(const LongTransaction &lt) {
  auto *info = static_cast<LongTransactionInfo *>(
      standin::giveBlock(KYT_RESULT_AREA_POOL, sizeof(LongTransactionInfo)));
  *info = LongTransactionInfo{};
  put(info->name, lt.name);
  put(info->group, lt.group);
  info->mode = lt.mode;
  info->status = lt.status;
  info->savePoints = nameChain(lt.savepoints);
  return info;
}

// The record a name (or the current one, for null) names, or the status of its absence.
template <class Record>
int find(const char *name, const std::string &current, Record *(*lookup)(const char *), Record **out) {
  // Only a null name falls back on the current one; an empty string is looked up as it stands.
  // Here *out is left untouched, while a failed lookup sets it to null.
  if (!name && current.empty()) return KYTROV_NONE_CURRENT;
  *out = lookup(name ? name : current.c_str());
  return *out ? 0 : KYTROV_NO_SUCH_LT;
}

// Plain functions, because find takes its lookup as a function pointer and deduces Record from it.
// A missing workspace is therefore reported with the same KYTROV_NO_SUCH_LT as a missing long
// transaction.
const LongTransaction *longTransactionNamed(const char *name) { return standin::model().longTransaction(name); }
const Workspace *workspaceNamed(const char *name) { return standin::model().workspace(name); }

}  // namespace

extern "C" {

int vql_OtlLTChangeMode(MethodContext *, int32_t mode) {
  if (int st = standin::enter("vql_OtlLTChangeMode")) return st;
  const LongTransaction *lt = nullptr;
  if (int st = find(nullptr, standin::model().currentLongTransaction, longTransactionNamed, &lt)) return st;
  // The name is copied and looked up again in the editable model, so nothing relies on lt once
  // editModel() has been called.
  const std::string current = lt->name;
  standin::editModel().longTransaction(current)->mode = mode;
  return 0;
}

int vql_OtlLTGetInfo(MethodContext *, const char *name, LongTransactionInfo **out) {
  if (int st = standin::enter("vql_OtlLTGetInfo")) return st;
  const LongTransaction *lt = nullptr;
  // On failure the caller's *out is left as it was.
  if (int st = find(name, standin::model().currentLongTransaction, longTransactionNamed, &lt)) return st;
  *out = infoOf(*lt);
  return 0;
}

int vql_OtlLTGetLockInfo(MethodContext *, const ValueCell *object, LongTransactionInfo **out) {
  if (int st = standin::enter("vql_OtlLTGetLockInfo")) return st;
  // A null cell, or one whose class is KYT_CLASS_OBJECT, is not looked up and ends in the same
  // status as a deleted instance.
  const standin::Instance *obj =
      object && object->classNumber != KYT_CLASS_OBJECT ? standin::model().instance(object->payload.i) : nullptr;
  // The number in the payload is not enough: family and class must agree with the instance found
  // under it. The test of obj comes first, which also keeps a null object from being read.
  if (!obj || obj->deleted || obj->family != object->family || obj->classNumber != object->classNumber)
    return KYT_ST_INSTANCE_DELETED;
  // An instance without a lock, or one whose holder's name finds no long transaction, gives a null
  // record with status 0.
  const LongTransaction *holder = obj->lockedBy.empty() ? nullptr : standin::model().longTransaction(obj->lockedBy);
  *out = holder ? infoOf(*holder) : nullptr;
  return 0;
}

int vql_OtlWSGetInfo(MethodContext *, const char *name, LongTransactionInfo **out) {
  if (int st = standin::enter("vql_OtlWSGetInfo")) return st;
  const Workspace *ws = nullptr;
  if (int st = find(name, standin::model().currentWorkspace, workspaceNamed, &ws)) return st;
  // tail points at the link to be filled next: first head, then the next field of the record just
  // added. Records thus keep the model's order, and a workspace without long transactions yields
  // null with status 0.
  LongTransactionInfo *head = nullptr, **tail = &head;
  for (const LongTransaction &lt : standin::model().longTransactions)
    if (lt.workspace == ws->name) {
      *tail = infoOf(lt);
      tail = &(*tail)->next;
    }
  *out = head;
  return 0;
}

int vql_OtlWSGet(MethodContext *, NameNode **list) {
  if (int st = standin::enter("vql_OtlWSGet")) return st;
  // The names are gathered first because nameChain needs their number to size its single block.
  std::vector<std::string> names;
  for (const Workspace &ws : standin::model().workspaces) names.push_back(ws.name);
  *list = nameChain(names);
  return 0;
}

int vql_OtlWSInfoGet(MethodContext *, const char *name, WorkspaceInfo *info) {
  if (int st = standin::enter("vql_OtlWSInfoGet")) return st;
  const Workspace *ws = nullptr;
  if (int st = find(name, standin::model().currentWorkspace, workspaceNamed, &ws)) return st;
  *info = WorkspaceInfo{};
  put(info->name, ws->name);
  put(info->obDirectory, ws->obDirectory);
  put(info->obName, ws->obName);
  info->obSize = ws->obSize;
  info->freeSize = ws->freeSize;
  const auto &lts = standin::model().longTransactions;
  // Counted by workspace name at the time of the call; the workspace record supplies no count of
  // its own here.
  info->longTransactions = static_cast<int32_t>(
      std::count_if(lts.begin(), lts.end(), [&](const LongTransaction &lt) { return lt.workspace == ws->name; }));
  return 0;
}

}  // extern "C"
