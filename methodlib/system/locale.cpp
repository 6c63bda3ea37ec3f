// The Locale class: the query of locales by name, creating a locale, deleting one, copying one
// into the work family, finding one and all of them, and its text.
//
// Two sites carry fixed location codes that no other report takes: the failure of C_NEW and
// that of CONVERTTOWORKLOCALE. Every other site lies above them.
#define KYT_SITE_OFFSET 1000
#include <kytmethod/checks.h>
#include <kytmethod/edit_messages.h>
#include <server/kyt.h>

#include <cstdio>
#include <vector>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::Locale;
constexpr int32_t kNewFailedAt = location(file::Locale, 228);
constexpr int32_t kConvertFailedAt = location(file::Locale, 540);
constexpr const char *kGetIns = "vql_RovINfGetIns";

constexpr ValueCell kSystemLocale{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_LOCALE}};
constexpr ValueCell kWorkLocale{KYT_WORK_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_LOCALE}};
constexpr ValueCell kStringClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
// The first item the session's settable properties start at, and the place of "name" there.
constexpr int32_t kFirstSettable = 7;
constexpr size_t kNameItem = 6;

// A collection the method made, deleted when the owner leaves scope unless kept.
class Made {
 public:
  explicit Made(MethodContext *ctx) : ctx_(ctx) {}
  Made(const Made &) = delete;
  Made &operator=(const Made &) = delete;
  ~Made() {
    if (made_) vql_OtlStDelSet(ctx_, &cell_);
  }
  ValueCell *cell() { return &cell_; }
  void made() { made_ = true; }
  ValueCell keep() {
    made_ = false;
    return cell_;
  }
  // The delete's status; the owner holds nothing afterwards.
  int drop() {
    made_ = false;
    return vql_OtlStDelSet(ctx_, &cell_);
  }

 private:
  MethodContext *ctx_;
  ValueCell cell_{0, KYT_NIL, 0, {}};
  bool made_ = false;
};

// A selector description, given back when the owner leaves scope.
struct SelectorOwner {
  MethodContext *ctx;
  SelectorInfo *s = nullptr;
  ~SelectorOwner() {
    if (s) vql_OtlClFreeInheritinfo(ctx, s);
  }
};

// The property block and the property list of one property of the classes: 0 or the reported code.
int propertyList(MethodContext *ctx, const ValueCell *cls, const char *property, RvBlock *classes,
                 RvBlock **list) {
  SelectorOwner selector{ctx};
  if (int st = vql_OtlClGetSelector(ctx, cls, property, nullptr, 1, 2, 1, &selector.s))
    return report(ctx, KYT_HERE(kFile), st, kGetIns);
  RvBlock *block = nullptr;
  if (int st = vql_OtlRvSetPROPINFO(ctx, selector.s, &block)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (int st = vql_OtlRvSetPILIST(ctx, block, classes, list)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  return 0;
}

// The query of vql_RovINfGetIns, into the collection made.
int query(MethodContext *ctx, const ValueCell *cls, const char *propertyName, const char *value,
          int withWorkFamily, Made &made) {
  RvBlock *classes = nullptr, *work = nullptr;
  if (int st = vql_OtlRvSetOIDLIST(ctx, cls, nullptr, &classes)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (withWorkFamily)
    if (int st = vql_OtlRvSetOIDLIST(ctx, &kWorkLocale, classes, &work)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  RvBlock *oid = nullptr, *conditions = nullptr;
  if (int st = propertyList(ctx, cls, "oid", classes, &oid)) return st;
  if (value) {
    RvBlock *property = nullptr, *valueBlock = nullptr, *comparison = nullptr;
    if (int st = propertyList(ctx, cls, propertyName, classes, &property)) return st;
    constexpr int kEqualBytes = 3;
    constexpr uint32_t kStringItem = 48;
    constexpr uint8_t kNoTypeParameters[4] = {};
    const ValueCell text = cellOf(KYT_STRING, const_cast<char *>(value));
    if (int st = vql_OtlRvSetVALB(ctx, &text, &kStringClass, kNoTypeParameters, kStringItem, &valueBlock))
      return report(ctx, KYT_HERE(kFile), st, kGetIns);
    if (int st = vql_OtlRvSetOROPB(ctx, kEqualBytes, property, valueBlock, &comparison))
      return report(ctx, KYT_HERE(kFile), st, kGetIns);
    if (int st = vql_OtlRvSetANDOPB(ctx, comparison, nullptr, &conditions)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  }
  RvBlock *projection = nullptr, *projected = nullptr, *output = nullptr;
  if (int st = vql_OtlRvGetPRJINFO(ctx, 1, &projection)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (int st = vql_OtlRvPinPRJINFO(ctx, projection, 0, oid)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (int st = vql_OtlRvSetPRJB(ctx, projection, &projected)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  constexpr uint8_t kNoTypeParameters[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, cls, 8, 0, kNoTypeParameters, 1, 0, KYT_SET, 0, made.cell()))
    return report(ctx, KYT_HERE(kFile), st, kGetIns);
  made.made();
  if (int st = vql_OtlRvGetOUTSETB(ctx, &output)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (int st = vql_OtlRvPinOUTSETB(ctx, output, made.cell())) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  if (int st = vql_OtlRvSelect(ctx, classes, projected, conditions, output)) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  return 0;
}

// The number of Locale objects of either family that bear the name, the query result deleted:
// 0 or the code reported under name.
int countNamed(MethodContext *ctx, const char *name, const char *locale, int32_t *count) {
  Made found(ctx);
  if (int st = vql_RovINfGetIns(ctx, &kSystemLocale, "name", locale, 1, found.cell())) return st;
  found.made();
  ValueCell n{};
  if (int st = vql_OtlStCount(ctx, found.cell(), &n)) return report(ctx, KYT_HERE(kFile), st, name);
  if (int st = found.drop()) return report(ctx, KYT_HERE(kFile), st, name);
  *count = n.payload.i;
  return 0;
}

// The property-name verdicts of a locale's name, reported at once: 0 or the code.
int checkName(MethodContext *ctx, const char *name, const char *locale) {
  switch (vql_RovINfCheckPropName(ctx, locale)) {
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::BadLocaleName, name, Str{locale});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::BadLocaleNameLength, name, Str{locale});
    case KYT_NAME_RESERVED: return report(ctx, KYT_HERE(kFile), msg::ReservedLocaleName, name, Str{locale});
    default: return 0;
  }
}

// The value information of a new locale: one item per instance data item of the class, in list
// order, each pinned from its selector. value(selector, item) sets each item's value; 0 or a
// status (unreported: the caller reports its failure as its own code).
template <class Fill>
int newLocaleInfo(MethodContext *ctx, const ValueCell *cls, sys::Lists &lists, Area &info, Fill fill) {
  if (int st = vql_OtlClGetAllSelectors(ctx, cls, KYT_SEL_INSTANCE_DATA, lists.slot())) return st;
  int32_t count = 0;
  for (const SelectorInfo *s = lists.instanceData(); s; s = s->next) ++count;
  OidValueInfo *values = nullptr;
  if (int st = vql_OtlGetOidvalinfo(ctx, count, &values)) return st;
  *info.slot() = values;
  size_t i = 0;
  for (const SelectorInfo *s = lists.instanceData(); s; s = s->next, ++i) {
    OidValueInfo one{1, &values->items[i]};
    if (int st = vql_OtlPinOidvalinfo(ctx, s, 0, &one)) return st;
    if (int st = fill(*s, values->items[i], i)) return st;
  }
  return 0;
}

int newLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  constexpr int kSystemArg = 17;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "name")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[kSystemArg], "systemCF")) return st;
  ValueCell cls = *argv[0];
  if (!boolArg(argv[kSystemArg])) cls.family = KYT_WORK_FAMILY;
  const char *locale = sys::textOf(argv[1]);
  auto failed = [&] { return report(ctx, kNewFailedAt, msg::LocaleFailed, ""); };

  SessionSettings settings;
  if (vql_OtlSsGet(ctx, &settings)) return failed();
  // Only a locale that goes to the system family needs the session's right to it.
  if (cls.family == KYT_SYSTEM_FAMILY && settings.word == 0) {
    vql_RvbSetReason(ctx, KYT_HERE(kFile), msg::NoSystemLocaleRight, "", 0);
    return failed();
  }
  if (int st = checkName(ctx, name, locale)) return st;
  int32_t bearing = 0;
  if (countNamed(ctx, name, locale, &bearing)) return failed();
  if (bearing > 0) {
    vql_RvbSetReason(ctx, KYT_HERE(kFile), msg::LocaleExists, name, 0);
    return failed();
  }
  sys::Lists lists(ctx);
  Area info(ctx, KYT_RESULT_AREA_POOL);
  int next = 1;
  const int st = newLocaleInfo(ctx, &cls, lists, info, [&](const SelectorInfo &, ValueInfoItem &item, size_t) {
    item.value = item.position < kFirstSettable || next >= kSystemArg ? vql_NilOid : *argv[next++];
    return 0;
  });
  if (st || vql_OtlIsNewIns(ctx, &cls, info.get<OidValueInfo>(), lists.get(), result, 0)) return failed();
  return 0;
}

int deleteLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const ValueCell *receiver = argv[0];
  if (isNil(receiver)) return 0;
  SessionSettings settings;
  if (int st = vql_OtlSsGet(ctx, &settings)) return report(ctx, KYT_HERE(kFile), st, "");
  if (receiver->family == KYT_SYSTEM_FAMILY && settings.word == 0)
    return report(ctx, KYT_HERE(kFile), msg::NoSystemLocaleRight, "");
  if (vql_OtlObIsLocaleDefault(ctx, receiver)) return report(ctx, KYT_HERE(kFile), msg::DefaultLocale, "");
  switch (int st = vql_OtlIsDelIns(ctx, receiver, 0)) {
    case 0: return 0;
    case KYT_ST_IN_USE: return report(ctx, KYT_HERE(kFile), msg::SchemaBusy, self.reportName, Str{"delete"});
    default: return report(ctx, KYT_HERE(kFile), st, self.reportName);
  }
}

// The first WORKLOCID_%08X that no locale of either family bears: 0 or the code reported.
int automaticName(MethodContext *ctx, const char *name, char *out, size_t size) {
  for (uint32_t counter = 1;; ++counter) {
    std::snprintf(out, size, "WORKLOCID_%08X", counter);
    int32_t bearing = 0;
    if (int st = countNamed(ctx, name, out, &bearing)) return st;
    if (bearing == 0) return 0;
  }
}

int convertToWorkLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                        ValueCell *result) {
  const char *name = self.reportName;
  const ValueCell *receiver = argv[0];
  if (isNil(receiver)) {
    setNil(result);
    return 0;
  }
  char automatic[32];
  const char *locale = automatic;
  if (isNil(argv[1])) {
    if (int st = automaticName(ctx, name, automatic, sizeof automatic)) return st;
  } else {
    locale = sys::textOf(argv[1]);
    if (int st = checkName(ctx, name, locale)) return st;
  }
  auto failed = [&] { return report(ctx, kConvertFailedAt, msg::LocaleFailed, ""); };

  sys::Lists lists(ctx);
  Area info(ctx, KYT_RESULT_AREA_POOL);
  sys::HandedOut read(ctx);
  int st = newLocaleInfo(ctx, &kSystemLocale, lists, info, [&](const SelectorInfo &s, ValueInfoItem &item, size_t) {
    if (item.position == 1) return 0;
    ValueCell *value = read.next();
    OidValueInfo one{1, &item};
    if (int rst = vql_OtlIsRefInsProp(ctx, receiver, &one, &s, 0, 0, value, 0)) return rst;
    item.value = *value;
    return 0;
  });
  if (st) return failed();
  int32_t bearing = 0;
  if (countNamed(ctx, name, locale, &bearing)) return failed();
  if (bearing > 0) {
    vql_RvbSetReason(ctx, KYT_HERE(kFile), msg::LocaleExists, name, 0);
    return failed();
  }
  OidValueInfo *values = info.get<OidValueInfo>();
  if (values->count <= static_cast<int32_t>(kNameItem)) return failed();
  const size_t length = std::strlen(locale);
  Area copy(ctx, KYT_RESULT_AREA_POOL);
  if ((st = KYT_TAKE_INTO(copy, static_cast<int32_t>(length + 1)))) return st;
  std::memcpy(copy.get(), locale, length + 1);
  values->items[kNameItem].value = cellOf(KYT_STRING, copy.get());
  if (vql_OtlIsNewIns(ctx, &kWorkLocale, values, lists.get(), result, 1)) return failed();
  return 0;
}

int getAllLocales(const EntryPoint &, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *result) {
  return vql_RovINfGetIns(ctx, &kSystemLocale, "name", nullptr, 1, result);
}

// The first failure is the method's; the query result goes on every path.
int getLocale(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "name")) return st;
  Made found(ctx);
  if (int st = vql_RovINfGetIns(ctx, &kSystemLocale, "name", sys::textOf(argv[1]), 1, found.cell())) return st;
  found.made();
  ValueCell count{};
  if (int st = vql_OtlStCount(ctx, found.cell(), &count)) return report(ctx, KYT_HERE(kFile), st, name);
  ValueCell single = vql_NilOid;
  if (count.payload.i > 0)
    if (int st = vql_OtlMultiToSingle(ctx, found.cell(), &single)) return report(ctx, KYT_HERE(kFile), st, name);
  if (int st = found.drop()) return report(ctx, KYT_HERE(kFile), st, name);
  *result = single;
  return 0;
}

int convertToString(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  const int st = vql_RovINfPrintToStringInstance(ctx, argv[0], nullptr, "", area, result, nullptr, 0, 0);
  return st == -1 ? 0 : st;
}

constexpr sys::Member kMembers[] = {
    {"NEW", newLocale},
    {"DELETE", deleteLocale},
    {"CONVERTTOWORKLOCALE", convertToWorkLocale},
    {"GETALLLOCALES", getAllLocales},
    {"GETLOCALE", getLocale},
    {"CONVERTTOSTRING", convertToString},
};

}  // namespace

int handleLOCALE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfGetIns(MethodContext *ctx, const ValueCell *cls, const char *propertyName, const char *value,
                                int withWorkFamily, ValueCell *out) {
  // The subpool ends with the method call; one open already serves this query too.
  const int st = vql_OtlRvOpenSubpool(ctx);
  if (st != 0 && st != KYT_ST_SUBPOOL_OPEN) return report(ctx, KYT_HERE(kFile), st, kGetIns);
  Made made(ctx);
  if (int qst = query(ctx, cls, propertyName, value, withWorkFamily, made)) return qst;
  *out = made.keep();
  return 0;
}
