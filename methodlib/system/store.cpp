// The Store class: registering, extending, dropping and describing the stores of class families,
// and the store name check.
#include <server/kyt.h>
#include <server/storemgr.h>

#include "sysframe.h"

namespace kyt {

namespace {

// Checks the arguments of the Store methods and passes them to the server's store calls, replacing
// most failure codes with a general store message. A call enters at handleSTORE, is dispatched
// through the member table, and passes orNil, which answers for a NIL receiver before the handler
// runs. Names go through checkName, which turns the verdict of the exported
// vql_RovINfCheckStoreName into a report. No state is kept between calls, so the order of the
// checks within a handler decides which error a caller sees first.
constexpr int kFile = file::Store;
constexpr int32_t kDefaultPageSize = 8;
constexpr int kCheckSwitch = 263;

// Matches just these two spellings; a mixed one such as System is left to checkName.
bool isSystemName(const char *name) {
  return std::strcmp(name, "system") == 0 || std::strcmp(name, "SYSTEM") == 0;
}

// The verdict of the name check, reported with the name.
int checkName(MethodContext *ctx, const char *method, const char *name) {
  // The numbers are those vql_RovINfCheckStoreName returns: 1 for form, 2 for length, 3 for a
  // reserved word. A new verdict needs a case here, or it would pass as a good name.
  switch (vql_RovINfCheckStoreName(ctx, name)) {
    case 1: return report(ctx, KYT_HERE(kFile), msg::StoreNameForm, method, Str{name});
    case 2: return report(ctx, KYT_HERE(kFile), msg::StoreNameLength, method, Str{name});
    case 3: return report(ctx, KYT_HERE(kFile), msg::StoreNameReserved, method, Str{name});
    default: return 0;
  }
}

// A NIL or EMPTY description registers nothing and comes back as the result.
bool noDescription(const ValueCell *description, ValueCell *result) {
  // True tells the caller to stop with status 0. The cell is copied as it is, so a NIL argument
  // gives NIL and an EMPTY one gives EMPTY.
  if (!isNil(description) && !isEmpty(description)) return false;
  *result = *description;
  return true;
}

int registerStore(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                  ValueCell *result) {
  const char *method = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[1], "storename")) return st;
  const char *name = sys::textOf(argv[1]);
  if (isSystemName(name)) return report(ctx, KYT_HERE(kFile), msg::StoreNameReserved, method, Str{name});
  if (int st = checkName(ctx, method, name)) return st;
  // Comes before the page count is required, so a call with a NIL description succeeds even when
  // numberOfPages is missing. The name has been checked by then and can still fail.
  if (noDescription(argv[2], result)) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[3], "numberOfPages")) return st;
  // Only a NIL page size takes the default of 8; an explicit 0 goes to the server, whose complaint
  // about it is reported below as a pageSize error.
  const int32_t pageSize = isNil(argv[4]) ? kDefaultPageSize : intArg(argv[4]);
  const int st = vql_OtlStoreRegister(ctx, name, argv[2], intArg(argv[3]), pageSize);
  if (st == 0) return 0;
  if (st == KYT_ST_BAD_PAGE_SIZE) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, method, Str{"pageSize"});
  return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
}

// Without a store id, the families in the store go first (force), or keep the store (no force):
// the family is named in the reason of the failure.
int drop(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
         ValueCell *result) {
  const char *method = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[1], "storename")) return st;
  const char *name = sys::textOf(argv[1]);
  if (int st = checkName(ctx, method, name)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[2], "force")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[3], "waitflag")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[4], "storeid")) return st;
  if (isSystemName(name)) return report(ctx, KYT_HERE(kFile), msg::StoreNameReserved, method, Str{name});
  int32_t storeid = intArg(argv[4]);
  // Any other id skips both family steps and goes straight to the drop.
  if (storeid == 0) {
    if (boolArg(argv[2])) {
      if (vql_OtlDeleteCF(ctx, name)) return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
    } else {
      // One byte longer than the name field and zeroed, so a name that fills the field still ends
      // in a terminator when it is used as an insert.
      char family[KYT_NAME_FIELD + 1] = {};
      if (vql_OtlCFExist(ctx, name, family) == 1) {
        // The reason is set before the failure is reported; the general message does not name the
        // family, so this is where the caller can learn it.
        vql_RvbSetReason(ctx, KYT_HERE(kFile), msg::FamilyInStore, method, KYT_INSERT_STRING, family,
                         KYT_INSERT_END);
        return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
      }
    }
  }
  // The id goes in by address and is read back afterwards, so the result is whatever the server
  // left there, not necessarily the caller's argument.
  if (vql_OtlStoreDrop(ctx, name, static_cast<char>(boolArg(argv[3])), &storeid))
    return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
  *result = cellOf(KYT_INTEGER, storeid);
  return 0;
}

int extend(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
           ValueCell *result) {
  const char *method = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[1], "storename")) return st;
  const char *name = sys::textOf(argv[1]);
  if (int st = checkName(ctx, method, name)) return st;
  // As in registerStore, a missing description ends the call before the page count and the wait
  // flag are required.
  if (noDescription(argv[2], result)) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[3], "numberOfPages")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), method, argv[4], "waitflag")) return st;
  if (vql_OtlStoreExtend(ctx, name, argv[2], intArg(argv[3]), static_cast<char>(boolArg(argv[4]))))
    return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
  return 0;
}

// The server writes the result. With the data manager's store-check trace switch on, the stores
// are checked after.
int getInfo(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
            ValueCell *result) {
  const char *method = self.reportName;
  const char *name = nullptr;
  if (!isNil(argv[1])) {
    name = sys::textOf(argv[1]);
    if (int st = checkName(ctx, method, name)) return st;
  }
  // A null name goes with a flag of 1 and a given name with 0, so the two arguments must change
  // together.
  if (vql_OtlStoreGetInfo(ctx, name, name ? 0 : 1, result))
    return report(ctx, KYT_HERE(kFile), msg::StoreFailed, method);
  // The order matters: the switch table may be absent, so its pointer is tested before the entry
  // is read, and ntrace is asked only when the entry is set. The check does not affect the status
  // returned.
  if (Dtrc && Dtrc[kCheckSwitch] && ntrace(kCheckSwitch, 0)) dm1p_check_store();
  return 0;
}

// A NIL receiver gives a NIL result before anything else.
template <Handler Body>
int orNil(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
          ValueCell *result) {
  // Body is a template argument, so each wrapped handler becomes a plain function that fits the
  // member table. Handlers placed there without this wrapper would have to test argv[0]
  // themselves.
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  return Body(self, ctx, argv, area, result);
}

constexpr sys::Member kMembers[] = {
    {"REGISTER", orNil<registerStore>},
    {"DROP", orNil<drop>},
    {"EXTEND", orNil<extend>},
    {"GETINFO", orNil<getInfo>},
};

}  // namespace

int handleSTORE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfCheckStoreName(MethodContext *ctx, const char *name) {
  // Codes 1 to 3 become verdict 1, and 6 and 7 become 2; a 7 thus ends as the length message in
  // checkName. Every other code goes on to the word check, which decides between 3 and 0, so a
  // name faulted for form or length is never looked up as a word.
  switch (vql_RovwCheckNameString(ctx, name)) {
    case 1: case 2: case 3: return 1;
    case 6: case 7: return 2;
    default: return vql_RovwCheckBadNameWord(ctx, name) ? 3 : 0;
  }
}
