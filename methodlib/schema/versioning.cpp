// Object versioning of vql_Composite2: the switches of a class's versioning, its information
// tuple, the version fetches of a class or an object, and a new version (kytmethod/versions.h).
#include <kytmethod/checks.h>
#include <kytmethod/manage_messages.h>
#include <kytmethod/print.h>
#include <kytmethod/versions.h>
#include <server/kytrov.h>
#include <server/valuelib.h>

#include <cstring>
#include <string_view>

#include "edits.h"

namespace kyt::versioning {

namespace {

// Switches versioning on and off for a class, describes its state, finds versions and makes new
// ones. handleVERSIONING matches the method name against a table of bodies and otherwise hands the
// call to fetch, which works from a second table. The bodies check their arguments, call the
// version manager and turn its statuses into messages. Fetches go through the exported
// vql_RovINfGetVersion, which reads one property, or vql_RovINfGetVersionBy, which gets all
// versions from it and searches them for a key. In both, a nil object gives a nil result and no
// error.
constexpr int kFile = file::Versioning;
// The exported functions receive no EntryPoint, so they report under these fixed names.
constexpr const char *kGetVersion = "vql_RovINfGetVersion";
constexpr const char *kGetVersionBy = "vql_RovINfGetVersionBy";
constexpr const char *kVersionUp = "vql_RovINfVersionUp";

using schema::Insert;
using schema::MapRow;

// The cell names the class itself, as the element class of a collection or the class of a selector
// lookup, and not an instance of it.
constexpr ValueCell kVersionClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_VERSION}};
constexpr ValueCell kStringClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
constexpr uint8_t kNoTypeParameters[4] = {};
constexpr int kNoVersions = 1184064;  // the object table's "no elements to scan"

// The version manager's answers that every switch shares.
constexpr MapRow kCommon[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::VersionedClassGone, Insert::None, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_OFF, msg::VersioningOff, Insert::None, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_SUSPENDED, msg::VersioningSuspended, Insert::Word, KYT_HERE(kFile)},
};

// The word is the operation's name as the suspended message shows it; the other two rows insert
// nothing.
int common(MethodContext *ctx, const char *name, int32_t location, int status, const char *word) {
  return schema::mapStatus(ctx, name, location, status, kCommon, {.word = word});
}

// ---- the switches --------------------------------------------------------------------------------

int startVersioning(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  // A nil class ends the call with 0 before the other arguments are looked at, so a nil mode is
  // not refused in that case. The other switches begin the same way.
  if (isNil(argv[0])) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "mode")) return st;
  const int32_t mode = intArg(argv[1]);
  if (mode != 0 && mode != 1) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, self.reportName, Str{"mode"});
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[2], "delta")) return st;
  const uint32_t modeBits = mode == 1 ? KYT_VM_MODE1 : 0;
  // The argument is turned round: delta true sends no bit and delta false sends KYT_VM_NO_DELTA.
  // Mode 1 with delta false therefore sets both bits.
  const uint32_t deltaBits = boolArg(argv[2]) ? 0 : KYT_VM_NO_DELTA;
  const int st = vql_OtlVMStart(ctx, argv[0], modeBits, deltaBits);
  // A class that cannot be versioned answers as the unsupported entry points do.
  if (st == KYTROV_NOT_VERSIONABLE) return report(ctx, KYT_HERE(kFile), msg::NotSupported, "");
  // Starting has its own table because its answers differ from the shared ones: versioning that is
  // already on needs a message, and the suspended status has no row.
  static constexpr MapRow kRows[] = {
      {KYT_ST_CLASS_UNKNOWN, msg::VersionedClassGone, Insert::None, KYT_HERE(kFile)},
      {KYTROV_VERSIONING_OFF, msg::VersioningOff, Insert::None, KYT_HERE(kFile)},
      {KYTROV_VERSIONING_ON, msg::VersioningOn, Insert::None, KYT_HERE(kFile)},
  };
  return schema::mapStatus(ctx, self.reportName, KYT_HERE(kFile), st, kRows, {});
}

int suspendVersioning(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  return common(ctx, self.reportName, KYT_HERE(kFile), vql_OtlVMSuspend(ctx, argv[0]), "suspendVersioning");
}
int resumeVersioning(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  return common(ctx, self.reportName, KYT_HERE(kFile), vql_OtlVMResume(ctx, argv[0]), "resumeVersioning");
}
int endVersioning(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  return common(ctx, self.reportName, KYT_HERE(kFile), vql_OtlVMEnd(ctx, argv[0]), "endVersioning");
}

int getVersioningInfo(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                      ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // The area owns the tuple until keep() is called, so an error return in between gives it back.
  Area tuple(ctx, KYT_RESULT_AREA_POOL);
  if (int st = vql_OtlGetOidvalinfo(ctx, 5, reinterpret_cast<OidValueInfo **>(tuple.slot())))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  // Start values for what the manager fills in: no flags, nil names and no maximum.
  uint32_t flags = 0;
  ValueCell names = vql_NilOid;
  int32_t maxCount = 0;
  if (int st = vql_OtlVMGetVersionInfo(ctx, argv[0], &flags, &names, &maxCount))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  // 0 is off, 1 is on and 2 is suspended. The suspended bit counts only together with the on bit,
  // so a class with versioning off shows 0 even if that bit is set.
  const int32_t state = !(flags & KYT_VM_ON) ? 0 : (flags & KYT_VM_SUSPENDED) ? 2 : 1;
  const bool automatic = flags & KYT_VM_AUTOMATIC;
  // With versioning off, mode and the automatic switch say nothing, so items 2 and 3 are marked
  // nil and carry the nil cell as well. The mark and the cell must agree.
  const uint32_t offNil = state == 0 ? uint32_t{KYT_VI_NIL} : 0;
  auto *info = tuple.get<OidValueInfo>();
  ValueInfoItem *items = info->items;
  items[0] = ValueInfoItem{1, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, state)};
  items[1] = ValueInfoItem{2, 4, KYT_VI_FIXED | offNil,
                           state == 0 ? vql_NilOid : cellOf(KYT_INTEGER, int32_t{(flags & KYT_VM_MODE1) != 0})};
  ValueCell autoCell = cellOf(KYT_BOOLEAN, 0);
  autoCell.payload.b = automatic ? 1 : 0;
  items[2] = ValueInfoItem{3, 1, KYT_VI_FIXED | offNil, state == 0 ? vql_NilOid : autoCell};
  // Automatic versioning without named properties is shown as an empty Set of String, so a reader
  // can tell it from versioning that is not automatic, where the names stay nil. A failure to make
  // the set is reported as an invalid operand, whatever its status.
  if (isNil(&names) && state != 0 && automatic &&
      vql_OtlStGenSetFromClass(ctx, 0, &kStringClass, 0, 0, kNoTypeParameters, 128, 0, KYT_SET, 0, &names))
    return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, self.reportName, Str{"props"});
  items[3] = ValueInfoItem{4, 0, uint32_t{KYT_VI_STRING} | KYT_SEL_COLLECTION | (isNil(&names) ? uint32_t{KYT_VI_NIL} : 0),
                           names};
  // A maximum of 0 means that none is set and is shown as nil. This mirrors setMaxVersionCount,
  // which sends 0 for a nil argument.
  items[4] = ValueInfoItem{5, 4, KYT_VI_FIXED | (maxCount == 0 ? uint32_t{KYT_VI_NIL} : 0),
                           maxCount == 0 ? vql_NilOid : cellOf(KYT_INTEGER, maxCount)};
  *result = cellOf(KYT_VERSIONING_INFO, static_cast<void *>(tuple.keep()));
  return 0;
}

// The names of automatically versioned properties: each must be a property name of the class.
int checkPropNames(const EntryPoint &self, MethodContext *ctx, const ValueCell *cls, ValueCell *names) {
  // Counting comes first for two reasons: it finds out whether the operand is a usable collection,
  // and it lets an empty one pass without opening a scan.
  ValueCell count{};
  switch (int st = vql_OtlStCount(ctx, names, &count)) {
    case 0: break;
    case KYT_ST_BAD_COLLECTION: return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, self.reportName, Str{"propNames"});
    default: return report(ctx, KYT_HERE(kFile), st, self.reportName);
  }
  if (count.payload.i == 0) return 0;
  print::Scan scan(ctx, names);
  if (int st = scan.open()) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  print::Element element(ctx);
  // Kept outside the loop, so that what fetch notes in it lasts for the whole scan and not for one
  // element.
  bool warned = false;
  for (;;) {
    const int st = element.fetch(names, KYT_STRING, &warned, KYT_HERE(kFile), self.reportName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, self.reportName);
    const char *name = static_cast<const char *>(element.cell()->payload.p);
    // The form of the name is tested before the class is asked, so that a malformed name gets its
    // own message and not the one for a missing property.
    switch (vql_RovINfCheckParamName(ctx, name)) {
      case KYT_NAME_VALID: break;
      case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::PropNameForm, self.reportName, Str{name});
      case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::PropNameLength, self.reportName, Str{name});
      default: return report(ctx, KYT_HERE(kFile), msg::PropNameReserved, self.reportName, Str{name});
    }
    // Declared inside the loop, so each property's selector is let go before the next name is
    // fetched.
    schema::HeldSelector selector{ctx};
    // Only whether the property exists matters here; the selector itself is not used.
    switch (int found = vql_OtlClGetSelector(ctx, cls, name, nullptr, 1, 2, 1, &selector.info)) {
      case 0: break;
      case KYT_ST_NO_SELECTOR: case KYT_ST_NO_SELECTOR_HERE:
        return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, self.reportName, Str{name});
      default: return report(ctx, KYT_HERE(kFile), found, self.reportName);
    }
  }
  // Closed by hand on the good path so that a failure to close is reported.
  if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return 0;
}

int autoVersioning(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "start")) return st;
  const char start = static_cast<char>(boolArg(argv[1]));
  // Stopping names no properties, whatever was given; the server's argument stays as it came.
  ValueCell names = start ? *argv[2] : vql_NilOid;
  if (!isNil(&names) && !isEmpty(&names))
    if (int st = checkPropNames(self, ctx, argv[0], &names)) return st;
  return common(ctx, self.reportName, KYT_HERE(kFile), vql_OtlVMAutoVersioning(ctx, argv[0], start, &names),
                "autoVersioning");
}

int setMaxVersionCount(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // Nil stands for no maximum and is sent as 0. A number must be 2 or more: 1 is refused, and so
  // is a plain 0, which would otherwise look the same as nil to the manager.
  const int32_t count = isNil(argv[1]) ? 0 : intArg(argv[1]);
  if (!isNil(argv[1]) && count <= 1)
    return report(ctx, KYT_HERE(kFile), msg::MaxCountTooSmall, self.reportName, Str{"maxCount"});
  return common(ctx, self.reportName, KYT_HERE(kFile), vql_OtlVMSetMaxVersionCount(ctx, argv[0], count),
                "setMaxVersionCount");
}

// ---- the fetches and the new version -------------------------------------------------------------

struct Fetch {
  // One row for each fetch method: the property that is read or matched, and the word for the
  // suspended message.
  std::string_view method;
  const char *property;
  bool byKey;          // by the argument (vql_RovINfGetVersionBy), else one of the manager's
  const char *word;    // the C form's; the I form's where it differs
  // Null where both forms share one word. Only GETLASTVERSION sets it.
  const char *instanceWord = nullptr;
};
constexpr Fetch kFetches[] = {
    {"GETVERSION", "id", true, "getVersion"},
    {"GETVERSIONBYNAME", "name", true, "getVersionByName"},
    {"GETVERSIONBYTIME", "createdTime", true, "getVersionByTime"},
    {"GETCURRENTVERSION", "vql_currentVersion", false, "getCurrentVersion"},
    {"GETALLVERSIONS", "vql_versions", false, "getAllVersions"},
    {"GETLASTVERSIONS", "vql_lastVersion", false, "getLastVersions"},
    {"GETLASTVERSION", "vql_lastVersion", false, "getLastVersions", "getLastVersion"},
    {"GETFIRSTVERSION", "vql_firstVersion", false, "getFirstVersion"},
};

int fetch(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  for (const Fetch &f : kFetches) {
    if (f.method != self.method) continue;
    const char *word = self.kind == Kind::I && f.instanceWord ? f.instanceWord : f.word;
    if (!f.byKey) return vql_RovINfGetVersion(ctx, argv[0], 1, f.property, result, word);
    // A nil time is refused here under the method's own name and the argument name "time". This
    // comes before the nil object test, so a nil time is an error even for a nil object. A nil id
    // or name is left to vql_RovINfGetVersionBy, which tests the object first.
    if (std::string_view(f.property) == "createdTime")
      if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "time")) return st;
    return vql_RovINfGetVersionBy(ctx, argv[0], argv[1], area, f.property, result, word);
  }
  // Neither table knows the method, so the pending handler answers.
  return handlePENDING(self, ctx, argv, area, result);
}

int versionUp(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  // The kind tells the manager whether the call is on a class, 2, or on an instance, 1.
  return vql_RovINfVersionUp(ctx, argv[0], self.kind == Kind::C ? 2 : 1, argv[1], argv[2], argv[3], result);
}

struct Member {
  std::string_view method;
  schema::Body body;
};
constexpr Member kMembers[] = {
    {"STARTVERSIONING", startVersioning}, {"SUSPENDVERSIONING", suspendVersioning},
    {"RESUMEVERSIONING", resumeVersioning}, {"ENDVERSIONING", endVersioning},
    {"GETVERSIONINGINFO", getVersioningInfo}, {"AUTOVERSIONING", autoVersioning},
    {"SETMAXVERSIONCOUNT", setMaxVersionCount}, {"VERSIONUP", versionUp},
};

// The key's class a property is matched with.
int keyClassOf(std::string_view property) {
  // Any property other than id and name is taken to be a time, so a new key property of another
  // class needs a line here.
  if (property == "id") return KYT_INTEGER;
  if (property == "name") return KYT_STRING;
  return KYT_TIMESTAMP;
}

// A collection that this call made or was handed, deleted when the owner goes.
struct HeldCollection {
  MethodContext *ctx;
  ValueCell cell = vql_NilOid;
  ~HeldCollection() {
    // A nil or empty cell has no collection behind it to delete.
    if (!isNil(&cell) && !isEmpty(&cell)) vql_OtlStDelSet(ctx, &cell);
  }
};

// A value read from a Version, its bodies given back when the owner goes or takes another.
struct ReadValue {
  MethodContext *ctx;
  ValueCell cell = vql_NilOid;
  // Copying this struct would free the same bodies twice; ownership moves only through take.
  ~ReadValue() { freeHandedOut(ctx, cell); }
  void take(ValueCell &from) {
    freeHandedOut(ctx, cell);
    cell = from;
    // The source is set to nil so that its own destructor does not free what now belongs here.
    from = vql_NilOid;
  }
};

}  // namespace

}  // namespace kyt::versioning

namespace kyt {

int handleVERSIONING(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                     ValueCell *result) {
  // The switches and versionUp are matched first; what is left is tried as a fetch.
  for (const versioning::Member &m : versioning::kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return versioning::fetch(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;
using namespace kyt::versioning;

KYT_EXPORT int vql_RovINfGetVersion(MethodContext *ctx, const ValueCell *object, int viaManager, const char *property,
                                    ValueCell *result, const char *word) {
  if (isNil(object)) {
    setNil(result);
    return 0;
  }
  // Without the manager the property is read from the object itself, as for a Version already in
  // hand. With it, target is replaced by the manager's instance for the object.
  ValueCell target = *object;
  if (viaManager) {
    static constexpr MapRow kRows[] = {
        {KYTROV_NO_MANAGER, msg::NoVersionedObject, Insert::None, KYT_HERE(kFile)},
        {KYT_ST_INSTANCE_DELETED, msg::NoVersionedObject, Insert::None, KYT_HERE(kFile)},
        {KYTROV_HELD_HERE, msg::NoVersionedObject, Insert::None, KYT_HERE(kFile)},
        {KYTROV_VERSIONING_OFF, msg::VersioningOff, Insert::None, KYT_HERE(kFile)},
        {KYTROV_VERSIONING_SUSPENDED, msg::VersioningSuspended, Insert::Word, KYT_HERE(kFile)},
    };
    const int st = vql_OtlVMGetVMIns(ctx, object, &target);
    // Only statuses with a row are mapped. Any other failure gets one general message, so the
    // manager's own status is not shown to the caller.
    if (st) {
      for (const MapRow &row : kRows)
        if (row.status == st) return schema::mapStatus(ctx, kGetVersion, KYT_HERE(kFile), st, kRows, {.word = word});
      return report(ctx, KYT_HERE(kFile), msg::VersionLookupFailed, kGetVersion);
    }
  }
  ValueCell value = vql_NilOid;
  // Returned without a report from here, unlike the failures around it.
  if (int st = vql_RovINfRefInsProp(ctx, &target, viaManager, nullptr, property, &value)) return st;
  const std::string_view p(property);
  // These three properties are collections, so nil is replaced by an empty Bag of Version that
  // callers can count or scan. Other properties may come back nil.
  if (isNil(&value) && (p == "vql_versions" || p == "parents" || p == "children")) {
    if (int st = vql_OtlStGenSetFromClass(ctx, 0, &kVersionClass, 8, 0, kNoTypeParameters, 4, 0, KYT_BAG, 0, &value))
      return report(ctx, KYT_HERE(kFile), st, kGetVersion);
  }
  *result = value;
  return 0;
}

KYT_EXPORT int vql_RovINfGetVersionBy(MethodContext *ctx, const ValueCell *object, const ValueCell *key, ResultArea *,
                                      const char *property, ValueCell *result, const char *word) {
  if (isNil(object)) {
    setNil(result);
    return 0;
  }
  if (isNil(key)) return report(ctx, KYT_HERE(kFile), msg::NilArgument, kGetVersionBy, Str{property});
  // The property decides how the key is compared: an id as a number, a name as text, and anything
  // else as a time.
  const int keyClass = keyClassOf(property);
  // A key of another class would be read as that class: an id as a text's pointer, say.
  if (key->classNumber != keyClass) return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, kGetVersionBy, Str{property});
  // The latest version not created after the key is searched upward from before any stored time.
  TimeStampValue lowest{};
  ValueCell lowerBound = cellOf(KYT_TIMESTAMP, static_cast<void *>(&lowest));
  if (keyClass == KYT_TIMESTAMP) {
    LocaleRecord *locale = nullptr;
    if (int st = vql_RvbGetLocale(ctx, &locale, kGetVersionBy)) return report(ctx, KYT_HERE(kFile), st, kGetVersionBy);
    lowest.precision = 6;
    lowest.date = DateValue{'G', 0, 4713, 1, 1, 0};
    lowest.time.zoneKind = KYT_ZONE_FIXED;
    // The bound takes its zone from the session's locale, so it is a complete time value for the
    // comparison below.
    lowest.time.zoneHours = static_cast<int16_t>(locale->zoneHours);
    lowest.time.zoneMinutes = static_cast<int8_t>(locale->zoneMinutes);
  }
  // Owns the collection of versions from here on, so every later return, good or bad, deletes it.
  HeldCollection all{ctx};
  if (int st = vql_RovINfGetVersion(ctx, object, 1, "vql_versions", &all.cell, word)) return st;
  // The property is resolved once and the selector reused for every Version, instead of being
  // looked up by name each time round the loop.
  schema::HeldSelector selector{ctx};
  switch (int st = vql_OtlClGetSelector(ctx, &kVersionClass, property, nullptr, 1, 2, 1, &selector.info)) {
    case 0: break;
    case KYT_ST_NO_SELECTOR: case KYT_ST_NO_SELECTOR_HERE:
      return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, kGetVersionBy, Str{property});
    default: return report(ctx, KYT_HERE(kFile), st, kGetVersionBy);
  }
  print::Scan scan(ctx, &all.cell);
  switch (int st = scan.open()) {
    case 0: break;
    // No versions to scan is a normal outcome: the result is nil and the status 0.
    case kNoVersions: case KYT_ST_BAD_COLLECTION: case KYT_ST_NO_ELEMENTS:
      setNil(result);
      return 0;
    default: return report(ctx, KYT_HERE(kFile), st, kGetVersionBy);
  }
  ValueCell found = vql_NilOid;
  ReadValue latest{ctx};  // the createdTime of the latest Version taken so far
  // Points at the time to beat: the lower bound at first, then the cell inside latest once a
  // Version has been taken.
  const ValueCell *best = &lowerBound;
  for (;;) {
    ValueCell version = vql_NilOid;
    const int st = vql_OtlStGet(ctx, &all.cell, nullptr, &version, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, kGetVersionBy);
    // Made anew for each Version, so the value read is freed at the end of the round unless latest
    // has taken it over.
    ReadValue read{ctx};
    if (int failed = vql_RovINfRefInsProp(ctx, &version, 0, selector.info, property, &read.cell)) return failed;
    const ValueCell &v = read.cell;
    if (keyClass != KYT_TIMESTAMP) {
      // The class is tested before the payload because nil or another class would make the payload
      // something else: for a name, a pointer that strcmp must not follow. The first Version that
      // matches ends the search.
      const bool equal = keyClass == KYT_INTEGER
                             ? v.classNumber == KYT_INTEGER && v.payload.i == key->payload.i
                             : v.classNumber == KYT_STRING && std::strcmp(static_cast<const char *>(v.payload.p),
                                                                          static_cast<const char *>(key->payload.p)) == 0;
      if (!equal) continue;
      found = version;
      break;
    }
    // A Version without a creation time cannot be placed before or after the key, so it is passed
    // over.
    if (isNil(&v)) continue;
    // The comparison answers 1 for equal, 3 when the first value is greater and 5 when it is less;
    // anything else is a status to report. An exact match ends the search, and a Version created
    // after the key is skipped.
    const int order = vql_OtlDataCmp(ctx, &v, key);
    if (order == 1) {
      found = version;
      break;
    }
    if (order == 3) continue;
    if (order != 5) return report(ctx, KYT_HERE(kFile), order, kGetVersionBy);
    // Versions may come in any order, so each candidate is measured against the best so far. With
    // a key of 12:00 and versions of 09:00, 11:00, 10:00 and 13:00, the first two are taken in
    // turn, 10:00 loses to 11:00, 13:00 is skipped, and 11:00 is the answer. Of two equal times
    // the first one found stays.
    const int later = vql_OtlDataCmp(ctx, best, &v);
    if (later == 5) {
      // Done after the comparison, because it frees the old value best may point at. It also
      // empties read.cell, and with it v, so v must not be used afterwards.
      latest.take(read.cell);
      best = &latest.cell;
      found = version;
    } else if (later != 1 && later != 3) {
      return report(ctx, KYT_HERE(kFile), later, kGetVersionBy);
    }
  }
  *result = found;
  return 0;
}

KYT_EXPORT int vql_RovINfVersionUp(MethodContext *ctx, const ValueCell *object, int kind, const ValueCell *first,
                                   const ValueCell *name, const ValueCell *integer, ValueCell *result) {
  if (isNil(object)) {
    setNil(result);
    return 0;
  }
  // A nil name is allowed and reaches the manager as a null pointer, without any check of its
  // form.
  const char *text = isNil(name) ? nullptr : static_cast<const char *>(name->payload.p);
  if (text) {
    // Answers 2 and 3 are refused for their form and those above 5 for their length; the rest are
    // let through.
    const int form = vql_RovwCheckNameString(ctx, text);
    if (form == 2 || form == 3) return report(ctx, KYT_HERE(kFile), msg::VersionNameForm, kVersionUp, Str{text});
    if (form > 5) return report(ctx, KYT_HERE(kFile), msg::VersionNameLength, kVersionUp, Str{text});
  }
  // A nil number is sent as 0, so the manager cannot tell it from a 0 that was given.
  const int32_t number = isNil(integer) ? 0 : intArg(integer);
  static constexpr MapRow kRows[] = {
      {KYT_ST_CLASS_UNKNOWN, msg::VersionedClassGone, Insert::None, KYT_HERE(kFile)},
      {KYTROV_VERSIONING_OFF, msg::VersioningOff, Insert::None, KYT_HERE(kFile)},
      {KYTROV_VERSIONING_SUSPENDED, msg::VersioningSuspended, Insert::Word, KYT_HERE(kFile)},
  };
  const int st = vql_OtlVMVersionUp(ctx, object, kind, first, text, number, result);
  if (st == 0) return 0;
  // As in vql_RovINfGetVersion, only the listed statuses get a message of their own, and the rest
  // are reported as a failed version-up.
  for (const MapRow &row : kRows)
    if (row.status == st) return schema::mapStatus(ctx, kVersionUp, KYT_HERE(kFile), st, kRows, {.word = "newVersion"});
  return report(ctx, KYT_HERE(kFile), msg::VersionUpFailed, kVersionUp);
}
