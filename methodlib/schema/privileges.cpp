// The class methods of vql_Composite2 that treat a class as a protected, lockable unit (its
// owner, its privileges and their list, its lock mode, its method library) and the lock methods
// of a Composite instance (check out, lock status).
#define KYT_SITE_OFFSET 3000  // shares its file number with the Composite sort
#include <kytmethod/manage_messages.h>
#include <kytmethod/privileges.h>
#include <kytmethod/system.h>
#include <server/kytrov.h>

#include <cstring>
#include <string_view>

#include "edits.h"
#include "owners.h"

namespace kyt::privileges {

namespace {

constexpr int kFile = file::CompositeSort;
constexpr const char *kGetPrivInfo = "vql_RovINfGetPrivInfo";
constexpr const char *kLockPropSet = "vql_LTGetLockPropSet";

using schema::HeldClassInfo;
using schema::Insert;
using schema::MapRow;
using schema::Then;

// The layer's answer to an owner or privilege call goes to the security reporter; the method
// answers 0 all the same.
int secured(MethodContext *ctx, int32_t location, int status, const char *name) {
  // The status goes no further than this call, so a caller must have stored NIL in its result
  // beforehand; that NIL is then the only sign of the refusal in the method's own answer.
  vql_RvbSecError(ctx, location, status, name);
  return 0;
}

// Asks for the family name and the class name alone, the two texts that the owner and privilege
// calls take beside the class cell. The status comes back unreported, so that each caller can pass
// it to secured under its own method name.
int takeClassInfo(MethodContext *ctx, const ValueCell *cls, HeldClassInfo &info) {
  return vql_OtlClGetClassInfo(ctx, cls, KYT_INFO_FAMILY | KYT_INFO_NAME, &info.info);
}

// The owner as a String of the library's own (the layer's text is given back), or NIL for none.
int getOwnerName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  setNil(result);
  if (isNil(argv[0])) return 0;
  HeldClassInfo info{ctx};
  if (int st = takeClassInfo(ctx, argv[0], info)) return secured(ctx, KYT_HERE(kFile), st, name);
  Area owner(ctx, KYT_RESULT_AREA_POOL);
  // The layer writes its pointer straight into the slot of owner, which gives the text back on
  // every return below. The result therefore cannot point at it and gets a copy.
  const int st = vql_OtlScGetOwnerName(ctx, argv[0], info.info->familyName, info.info->className,
                                       reinterpret_cast<char **>(owner.slot()));
  if (st) return secured(ctx, KYT_HERE(kFile), st, name);
  const char *text = owner.get();
  // A missing owner and an empty owner text are treated alike: the result keeps the NIL stored at
  // the top.
  if (!text || !*text) return 0;
  // The terminator is counted in, so an owner text of 5 characters takes a block of 6 bytes and
  // the memcpy carries the zero byte along.
  const size_t size = std::strlen(text) + 1;
  char *copy = nullptr;
  // Unlike a refusal by the layer, a failed allocation becomes the status of the method.
  if (int failed = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(size), &copy)) return failed;
  std::memcpy(copy, text, size);
  *result = cellOf(KYT_STRING, static_cast<void *>(copy));
  return 0;
}

// ADDPRIVILEGE, ADDNEGATIVEPRIVILEGE, REMOVEPRIVILEGE and REMOVENEGATIVEPRIVILEGE: the layer's
// out result as an Integer, NIL after any refusal.
int privilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ValueCell *result, bool add,
              bool positive) {
  const char *name = self.reportName;
  setNil(result);
  if (isNil(argv[0])) return 0;
  // A missing role or operation stops the method with the status of requireArg; only failures of
  // the layer's own calls are turned into 0 by secured.
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "roleOrUser")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "operation")) return st;
  // This argument has no requireArg, so no complaint about it is raised here; whatever intArg
  // makes of the cell is handed to the layer.
  const int32_t argument = intArg(argv[3]);
  HeldClassInfo info{ctx};
  if (int st = takeClassInfo(ctx, argv[0], info)) return secured(ctx, KYT_HERE(kFile), st, name);
  int32_t changed = 0, aux = 0;
  const char *family = info.info->familyName, *className = info.info->className;
  const char *role = schema::textOf(argv[1]), *operation = schema::textOf(argv[2]);
  // The flag add picks the call and positive becomes its last argument. ADDNEGATIVEPRIVILEGE, for
  // example, arrives with add true and positive false, which means vql_OtlScAddPrivilege with a
  // final 0. Only changed is used for the result.
  const int st = add ? vql_OtlScAddPrivilege(ctx, argv[0], family, className, role, operation, argument, &changed,
                                             &aux, positive ? 1 : 0)
                     : vql_OtlScRemovePrivilege(ctx, argv[0], family, className, role, operation, argument,
                                                &changed, &aux, positive ? 1 : 0);
  if (st) return secured(ctx, KYT_HERE(kFile), st, name);
  *result = cellOf(KYT_INTEGER, changed);
  return 0;
}

// This and the next three functions exist because the bodies in kMembers share one signature,
// which has no room for the two flags. Each passes its own pair in the order add, positive;
// swapping them would turn a negative grant into the removal of a positive one.
int addPrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return privilege(self, ctx, argv, result, true, true);
}
int addNegativePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                         ValueCell *result) {
  return privilege(self, ctx, argv, result, true, false);
}
int removePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return privilege(self, ctx, argv, result, false, true);
}
int removeNegativePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                            ValueCell *result) {
  return privilege(self, ctx, argv, result, false, false);
}

// The privilege list; the builder's own failures are its reports and the method's status, the
// query's go to the security reporter.
int getPrivInfoMethod(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                      ValueCell *result) {
  const char *name = self.reportName;
  setNil(result);
  if (isNil(argv[0])) return 0;
  // The flag may be left out: NIL counts as 0, and otherwise the byte of the Boolean is passed on.
  const char flag = isNil(argv[1]) ? 0 : static_cast<char>(argv[1]->payload.b);
  HeldClassInfo info{ctx};
  if (int st = takeClassInfo(ctx, argv[0], info)) return secured(ctx, KYT_HERE(kFile), st, name);
  // Set by getPrivInfo only when the query itself fails. It is what tells a status still to be
  // reported from one that the builder has reported already.
  bool queryFailed = false;
  const int st = getPrivInfo(ctx, argv[0], info.info->familyName, info.info->className, flag, result, &queryFailed);
  if (st && queryFailed) return secured(ctx, KYT_HERE(kFile), st, name);
  // Either 0 or a failure that already has its report, so it is passed on without a second one.
  return st;
}

int setLockMode(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  setNil(result);
  if (isNil(argv[0])) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "mode")) return st;
  const int32_t mode = intArg(argv[1]);
  // Only 0 and 1 are modes. A value such as 2 is refused here, before the class is tested or
  // changed.
  if (mode != 0 && mode != 1) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, name, Str{"mode"});
  // Only a clear "not built" stops the call; any other answer of the test lets it go on.
  if (vql_OtlClIsBld(ctx, argv[0]) == 0) return report(ctx, KYT_HERE(kFile), msg::LockModeClassNotBuilt, name);
  if (int st = vql_OtlClSetLockMode(ctx, argv[0], mode)) return report(ctx, KYT_HERE(kFile), st, name);
  // The method has no value to give: the result stays NIL after a successful change too.
  return 0;
}

// The loader reports its own failures.
int loadLibrary(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return vql_OtlPcLoadLibrary(ctx, argv[0]);
}

int checkOut(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  // This check runs before the NIL test, so its failure is returned even when the object is NIL.
  if (int st = vql_RvbLTIOCheck(ctx, 0, 1)) return st;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "overwrite")) return st;
  // The first two statuses share one message, which takes the word "checkout" given to mapStatus
  // as its insert. The third, for an object already held here, has a message without an insert and
  // is marked as a warning.
  static constexpr MapRow kRows[] = {
      {KYTROV_LOCKED_ELSEWHERE, msg::ObjectLocked, Insert::Word, KYT_HERE(kFile)},
      {KYTROV_LOCK_REFUSED, msg::ObjectLocked, Insert::Word, KYT_HERE(kFile)},
      {KYTROV_HELD_HERE, msg::CheckedOutAlready, Insert::None, KYT_HERE(kFile), Then::Warn},
  };
  // The status is not tested here: success goes through mapStatus as well, and its answer is the
  // method's.
  const int st = vql_OtlLTCheckOut(ctx, argv[0], static_cast<char>(argv[1]->payload.b));
  return schema::mapStatus(ctx, name, KYT_HERE(kFile), st, kRows, {.word = "checkout"});
}

// The record of the lock holder, given back with its save points.
struct HeldLockInfo {
  MethodContext *ctx;
  LongTransactionInfo *info = nullptr;
  ~HeldLockInfo() {
    // The pointer stays null when the lock call handed out no record, and then there is nothing to
    // give back.
    if (!info) return;
    // The save points go first, because the pointer to them lives in the record freed on the next
    // line.
    if (info->savePoints) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info->savePoints);
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
  }
};

// The lock-status tuple's value information: the holder's name and group name, each copied into
// a block of its own. Failures are reported here, under the builder's name.
int ltGetLockPropSet(MethodContext *ctx, const LongTransactionInfo &holder, OidValueInfo **out) {
  // The three blocks stay with their owners while a step can still fail, so an early return gives
  // back those already taken. They are released with keep only when the tuple is filled, after the
  // last call that can fail.
  Area nameBlock(ctx, KYT_RESULT_AREA_POOL), groupBlock(ctx, KYT_RESULT_AREA_POOL);
  Area info(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(nameBlock, KYT_NAME_FIELD)) return st;
  if (int st = KYT_TAKE_INTO(groupBlock, KYT_NAME_FIELD)) return st;
  // Two items: the holder's name and the group name.
  if (int st = vql_OtlGetOidvalinfo(ctx, 2, reinterpret_cast<OidValueInfo **>(info.slot())))
    return report(ctx, KYT_HERE(kFile), st, kLockPropSet);
  auto copyField = [](Area &block, const char (&field)[KYT_NAME_FIELD]) {
    // The field may fill its array without a terminator. With a field of N bytes at most N - 1 are
    // copied, so the zero byte lands at index N - 1 at the latest and stays inside the block.
    const size_t n = strnlen(field, KYT_NAME_FIELD - 1);
    std::memcpy(block.get(), field, n);
    block.get()[n] = '\0';
    return cellOf(KYT_STRING, static_cast<void *>(block.keep()));
  };
  auto *items = info.get<OidValueInfo>()->items;
  // Positions count from 1 while the array counts from 0, so items[0] carries position 1.
  items[0] = ValueInfoItem{1, 0, KYT_VI_STRING, copyField(nameBlock, holder.name)};
  items[1] = ValueInfoItem{2, 0, KYT_VI_STRING, copyField(groupBlock, holder.group)};
  *out = info.keep<OidValueInfo>();
  return 0;
}

int getLockStatus(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  setNil(result);
  if (isNil(argv[0])) return 0;
  static constexpr MapRow kRows[] = {
      {KYTROV_LOCKED_ELSEWHERE, msg::ObjectLocked, Insert::Word, KYT_HERE(kFile)},
      {KYTROV_LOCK_REFUSED, msg::ObjectLocked, Insert::Word, KYT_HERE(kFile)},
  };
  // Declared before the call so that the record is freed on every way out, including a failure
  // while the tuple is built. This is possible because ltGetLockPropSet copies both names out of
  // it.
  HeldLockInfo holder{ctx};
  if (int st = vql_OtlLTGetLockInfo(ctx, argv[0], &holder.info))
    return schema::mapStatus(ctx, name, KYT_HERE(kFile), st, kRows, {.word = "getLockStatus"});
  // A successful call without a record is no error: the method answers 0 and the result stays NIL.
  if (!holder.info) return 0;
  OidValueInfo *tuple = nullptr;
  if (int st = ltGetLockPropSet(ctx, *holder.info, &tuple)) return st;
  *result = cellOf(KYT_LOCK_STATUS_INFO, static_cast<void *>(tuple));
  return 0;
}

// Ties a method name to its body. Because the name is a string_view, handlePRIVILEGES compares
// characters and not addresses.
struct Member {
  std::string_view method;
  schema::Body body;
};
constexpr Member kMembers[] = {
    {"GETOWNERNAME", getOwnerName},
    {"ADDPRIVILEGE", addPrivilege},
    {"ADDNEGATIVEPRIVILEGE", addNegativePrivilege},
    {"REMOVEPRIVILEGE", removePrivilege},
    {"REMOVENEGATIVEPRIVILEGE", removeNegativePrivilege},
    {"GETPRIVINFO", getPrivInfoMethod},
    {"SETLOCKMODE", setLockMode},
    {"LOADLIBRARY", loadLibrary},
    {"CHECKOUT", checkOut},
    {"GETLOCKSTATUS", getLockStatus},
};

// What the privilege list holds until it is handed over: the layer's nodes, the value
// information reused for every tuple, and the Bag, deleted unless it became the result.
struct PrivInfoParts {
  MethodContext *ctx;
  PrivInfoNode *nodes = nullptr;
  OidValueInfo *info = nullptr;
  // NIL means that no Bag is owned, so the destructor leaves it alone both before the Bag is made
  // and after it has been handed over.
  ValueCell bag = vql_NilOid;
  ~PrivInfoParts() {
    if (nodes) vql_OtlScFreePrivInfoList(ctx, nodes);
    if (info) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
    if (!isNil(&bag)) vql_OtlStDelSet(ctx, &bag);
  }
};

}  // namespace

}  // namespace kyt::privileges

namespace kyt {

// Fetches the layer's privilege nodes, makes an empty Bag and adds one tuple of six fields for
// each node. *result is written only after the last row, so a failure leaves it as the caller set
// it. *queryFailed is only ever set to true here, so the caller must start it at false.
int getPrivInfo(MethodContext *ctx, const ValueCell *cls, const char *family, const char *className, char flag,
                ValueCell *result, bool *queryFailed) {
  privileges::PrivInfoParts parts{ctx};
  if (int st = vql_OtlScGetPrivInfo(ctx, cls, family, className, flag, &parts.nodes)) {
    *queryFailed = true;
    return st;
  }
  // The constant of the same name in the privileges namespace is not visible from here, and
  // KYT_HERE needs one.
  constexpr int kFile = file::CompositeSort;
  const ValueCell tupleClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_PRIVILEGE_INFO}};
  const uint8_t noType[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &tupleClass, 8, 0, noType, 4, 0, KYT_BAG, 0, &parts.bag))
    return report(ctx, KYT_HERE(kFile), st, privileges::kGetPrivInfo);
  // Six items, matching the positions 1 to 6 filled in the loop.
  if (int st = vql_OtlGetOidvalinfo(ctx, 6, &parts.info))
    return report(ctx, KYT_HERE(kFile), st, privileges::kGetPrivInfo);
  // Must follow the creation of the Bag, since the class number of the tuple is taken from the
  // Bag's cell. The tuple points at parts.info, so refilling the fields changes what the next add
  // sees.
  const ValueCell tuple = infoTuple(&parts.bag, parts.info);
  Fields fields(parts.info);
  for (const PrivInfoNode *n = parts.nodes; n; n = n->next) {
    // All six positions are written for every node, a null text as NIL, so nothing of the previous
    // row can remain and no clear is needed. The texts are pointers into the node, which parts
    // keeps until the function ends.
    fields.string(1, n->roleOrUser);
    fields.string(2, n->operation);
    fields.boolean(3, n->positive != 0);
    fields.string(4, n->family);
    fields.string(5, n->className);
    fields.integer(6, n->argument);
    if (int st = vql_OtlStAddVal(ctx, &parts.bag, &tuple, 0))
      return report(ctx, KYT_HERE(kFile), st, privileges::kGetPrivInfo);
  }
  *result = parts.bag;
  // Without this the destructor of parts would delete the Bag that *result now refers to.
  parts.bag = vql_NilOid;
  return 0;
}

// Finds the body by the exact method name; a name that is not in the table goes on to
// handlePENDING.
int handlePRIVILEGES(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                     ValueCell *result) {
  for (const privileges::Member &m : privileges::kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

// The same builder for callers outside the method table. The queryFailed answer is dropped, so
// they cannot tell a failed query, whose status is not reported here, from a failure in building
// the Bag, which is.
KYT_EXPORT int vql_RovINfGetPrivInfo(MethodContext *ctx, const ValueCell *cls, const char *family,
                                     const char *className, char flag, ValueCell *result) {
  bool queryFailed = false;
  return kyt::getPrivInfo(ctx, cls, family, className, flag, result, &queryFailed);
}
