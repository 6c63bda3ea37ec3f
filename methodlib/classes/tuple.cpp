// The Tuple class's own methods: the texts of a tuple and of collections of tuples, their
// printers, the sorts of collections of tuples and the owner of a tuple class. The other
// collection-kind methods are the template's.
#define KYT_SITE_OFFSET 4000  // shares its file number with the tuple sorts and texts
#include <kytmethod/classinfo.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <string_view>

#include "entry.h"

namespace kyt {

namespace {

constexpr int kFile = file::TupleClass;

const char *kindWord(Kind k) {
  switch (k) {
    case Kind::IS: return "Set";
    case Kind::IA: return "Array";
    case Kind::IL: return "List";
    default: return "Bag";
  }
}

// The owner of the receiver's class: a String the object table hands over as it is, or NIL
// for none. A failure is the security report's, and the method answers 0 with a NIL result.
int ownerName(const EntryPoint &self, MethodContext *ctx, const ValueCell *cls, ValueCell *result) {
  setNil(result);
  if (isNil(cls)) return 0;
  ClassInfo *info = nullptr;
  if (int st = vql_OtlClGetClassInfo(ctx, cls, KYT_INFO_FAMILY | KYT_INFO_NAME, &info))
    return vql_RvbSecError(ctx, KYT_HERE(kFile), st, self.reportName), 0;
  char *owner = nullptr;
  const int st = vql_OtlScGetOwnerName(ctx, cls, info->familyName, info->className, &owner);
  vql_OtlClFreeClassInfo(ctx, info);
  if (st) return vql_RvbSecError(ctx, KYT_HERE(kFile), st, self.reportName), 0;
  if (owner && *owner) {
    *result = cellOf(KYT_STRING, owner);
  } else if (owner) {
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, owner);
  }
  return 0;
}

}  // namespace

int handleTUPLE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  const std::string_view method = self.method;
  ValueCell *receiver = argv[0];
  const bool one = self.kind == Kind::I;
  if (method == "PRINT" || method == "PRINTTOFILE") {
    const ValueCell *file = method == "PRINTTOFILE" ? argv[1] : nullptr;
    return one ? vql_RovINfPrintTuple(ctx, receiver, file, 1)
               : vql_RovINfTupleSetPrint(ctx, receiver, file, kindWord(self.kind));
  }
  if (method == "CONVERTTOSTRING" && one) {
    if (isNil(receiver)) return setNil(result), 0;
    return vql_RovINfPrintToStringTuple(ctx, receiver, area, result, nullptr, 0);
  }
  if (method == "CONVERTTOSTRING") {
    const int st = vql_RovINfPrintToStringSetTuple(ctx, receiver, area, result, kindWord(self.kind));
    return st == -1 ? 0 : st;
  }
  if (method == "SORT") return vql_RovINfTupleSetSort(ctx, receiver, argv[1], argv[2], result);
  if (method == "MULTISORT") return vql_RovINfTupleSetMultiSort(ctx, argv, result);
  if (method == "GETOWNERNAME") return ownerName(self, ctx, receiver, result);
  if (method == "GETPROPINFO") return vql_RovINfGetPropInfo(ctx, receiver, argv[1], argv[2], result);
  if (method == "GETMETHODINFO") return vql_RovINfGetMethodInfo(ctx, argv, result);
  if (method == "GETMETHODSOURCE") return vql_RovINfGetMethodSource(ctx, receiver, argv[1], argv[2], area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
