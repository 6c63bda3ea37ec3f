// The runtime's version manager and the locks on objects, on the schema model
// (server/include/server/kytrov.h, schema.h: Versioning, VersionManager, VersionRecord).
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <algorithm>
#include <cstring>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Instance;
using standin::SchemaModel;
using standin::Value;
using standin::VersionManager;

enum State { kOff = 0, kOn = 1, kSuspended = 2 };

// The class whose versioning an object follows: an instance's class, or the class a class
// object names. Null for an unknown or deleted class.
const ClassRecord *classOf(const ValueCell &object) {
  const SchemaModel &m = standin::model();
  const ClassRecord *c = object.classNumber == KYT_CLASS_OBJECT ? m.cls(object) : m.cls(object.family, object.classNumber);
  return c && !c->deleted ? c : nullptr;
}

// The class a class identifier names, live, for an edit of its versioning; or the status.
int liveClassOf(const ValueCell *classId, const ClassRecord **out) {
  *out = classId ? standin::liveClass(classId) : nullptr;
  return *out ? 0 : KYT_ST_CLASS_UNKNOWN;
}

// The switches that need versioning on: 1183818 while off, 1183936 while suspended.
int needOn(const ClassRecord &c) {
  if (c.versioning.state == kOff) return KYTROV_VERSIONING_OFF;
  if (c.versioning.state == kSuspended) return KYTROV_VERSIONING_SUSPENDED;
  return 0;
}

bool sameObject(const ValueCell &a, const ValueCell &b) {
  return a.family == b.family && a.classNumber == b.classNumber && a.payload.i == b.payload.i;
}

// Whether a manager keeps the versions of an object of class c (its instances, or c's own).
bool keepsVersionsOf(const VersionManager &vm, const ClassRecord &c) {
  const ValueCell &d = vm.dataObject;
  if (d.family != c.family) return false;
  return d.classNumber == KYT_CLASS_OBJECT ? d.payload.i == c.number : d.classNumber == c.number;
}

Value &prop(SchemaModel &m, Instance &obj, const char *name) { return standin::propertyOf(m, obj, name); }

// The Versions a manager holds, oldest first.
std::vector<int32_t> versionsOf(const SchemaModel &m, const VersionManager &vm) {
  std::vector<int32_t> out;
  const Instance *manager = m.instance(vm.serial);
  if (!manager) return out;
  const ClassRecord &mc = *m.cls(manager->family, manager->classNumber);
  const size_t p = static_cast<size_t>(m.position(mc, "vql_versions"));
  if (p == 0 || manager->values.size() < p) return out;
  for (const Value &v : manager->values[p - 1].items) out.push_back(v.cell.payload.i);
  return out;
}

// Drops the oldest Versions of every manager of c until each keeps at most limit (0: no limit).
void keepAtMost(SchemaModel &m, const ClassRecord &c, int32_t limit, int32_t room = 0) {
  if (limit <= 0) return;
  for (const VersionManager &vm : std::vector<VersionManager>(m.versionManagers)) {
    if (!keepsVersionsOf(vm, c)) continue;
    std::vector<int32_t> all = versionsOf(m, vm);
    for (size_t i = 0; i + static_cast<size_t>(limit) < all.size() + static_cast<size_t>(room); ++i) m.dropVersion(all[i]);
  }
}

// The clock's instant as a TimeStamp of precision 6, Greenwich time, zone kind RELATIVE.
Value now() {
  int32_t seconds = 0, microseconds = 0;
  standin::clock(seconds, microseconds);
  const int64_t s = seconds;
  int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  const int64_t rest = s - days * 86400;
  // Days since 1970-01-01 to the civil date (proleptic Gregorian).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  TimeStampValue ts{};
  ts.precision = 6;
  ts.date = DateValue{standin::locale().calendar, 1, static_cast<int16_t>(year), static_cast<uint8_t>(month),
                      static_cast<uint8_t>(day), 0};
  ts.time.hour = static_cast<int16_t>(rest / 3600);
  ts.time.minute = static_cast<int8_t>(rest / 60 % 60);
  ts.time.second = static_cast<uint8_t>(rest % 60);
  ts.time.microsecond = static_cast<uint32_t>(microseconds);
  ts.time.zoneKind = KYT_ZONE_RELATIVE;
  ValueCell cell{KYT_SYSTEM_FAMILY, KYT_TIMESTAMP, 0, {}};
  cell.payload.p = &ts;
  return Value::of(cell);
}

// The manager of an object, made now when it has none.
VersionManager &managerFor(SchemaModel &m, const ValueCell &object) {
  for (VersionManager &vm : m.versionManagers)
    if (sameObject(vm.dataObject, object)) return vm;
  Instance &manager = standin::newSystemInstance(m, KYT_VERSION_MANAGER);
  prop(m, manager, "vql_dataObject") = Value::of(object);
  VersionManager &vm = m.versionManagers.emplace_back();
  vm.serial = manager.serial;
  vm.dataObject = object;
  vm.dataObject.reserved = 0;
  return vm;
}

// What a Version keeps of its object: an instance's instance data items, a class's class data.
std::vector<standin::StoredProperty> storedValues(const SchemaModel &m, const ValueCell &object, const ClassRecord &c) {
  std::vector<standin::StoredProperty> out;
  const bool classObject = object.classNumber == KYT_CLASS_OBJECT;
  const Instance *obj = classObject ? nullptr : m.instance(object.payload.i);
  for (const SchemaModel::Visible &v : m.visibleSelectors(c, true)) {
    const uint32_t kind = v.selector->kind();
    if (kind != (classObject ? KYT_SEL_CLASS_DATA : KYT_SEL_INSTANCE_DATA) || v.selector->name == "oid") continue;
    standin::StoredProperty p{v.selector->name, kind, 0, v.selector->type, v.selector->classValue};
    if (!classObject) {
      p.position = m.position(c, p.name);
      const size_t at = static_cast<size_t>(p.position);
      p.value = at > 0 && obj && obj->values.size() >= at ? obj->values[at - 1] : Value::nil();
    }
    out.push_back(std::move(p));
  }
  return out;
}

Value setOfVersions(std::vector<Value> versions) {
  return Value::collection(KYT_SET, standin::classId(KYT_SYSTEM_FAMILY, KYT_VERSION), std::move(versions));
}

// The object a versioning call names: an instance that is there, or a class object; 1183942
// for an instance that is gone, 1183808 when its class is.
int versionedObject(const ValueCell *object, const ClassRecord **c) {
  if (!object || object->classNumber == KYT_NIL) return KYT_ST_INSTANCE_DELETED;
  if (object->classNumber != KYT_CLASS_OBJECT) {
    const Instance *obj = standin::model().instance(object->payload.i);
    if (!obj || obj->deleted || obj->family != object->family || obj->classNumber != object->classNumber)
      return KYT_ST_INSTANCE_DELETED;
  }
  *c = classOf(*object);
  return *c ? 0 : KYT_ST_CLASS_UNKNOWN;
}

}  // namespace

extern "C" {

int vql_OtlVMStart(MethodContext *, const ValueCell *classId, uint32_t modeBits, uint32_t deltaBits) {
  if (int st = standin::enter("vql_OtlVMStart")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (c->tuple || c->family == KYT_SYSTEM_FAMILY || c->family == KYT_WORK_FAMILY) return KYTROV_NOT_VERSIONABLE;
  if (c->versioning.state != kOff) return KYTROV_VERSIONING_ON;
  standin::Versioning &v = standin::editModel().cls(c->family, c->number)->versioning;
  v.state = kOn;
  v.modeBits = modeBits;
  v.deltaBits = deltaBits;
  return 0;
}

int vql_OtlVMSuspend(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlVMSuspend")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (int st = needOn(*c)) return st;
  standin::editModel().cls(c->family, c->number)->versioning.state = kSuspended;
  return 0;
}

int vql_OtlVMResume(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlVMResume")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (c->versioning.state == kOff) return KYTROV_VERSIONING_OFF;
  if (c->versioning.state == kSuspended) standin::editModel().cls(c->family, c->number)->versioning.state = kOn;
  return 0;
}

int vql_OtlVMEnd(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlVMEnd")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (int st = needOn(*c)) return st;
  SchemaModel &m = standin::editModel();
  ClassRecord &edited = *m.cls(c->family, c->number);
  for (const VersionManager &vm : std::vector<VersionManager>(m.versionManagers))
    if (keepsVersionsOf(vm, edited))
      for (int32_t serial : versionsOf(m, vm)) m.dropVersion(serial);
  std::erase_if(m.versionManagers, [&](const VersionManager &vm) {
    if (!keepsVersionsOf(vm, edited)) return false;
    m.instances.erase(vm.serial);
    return true;
  });
  const int32_t keep = edited.versioning.maxCount;
  edited.versioning = standin::Versioning{};
  edited.versioning.maxCount = keep;
  return 0;
}

int vql_OtlVMGetVersionInfo(MethodContext *, const ValueCell *classId, uint32_t *flags, ValueCell *names,
                            int32_t *maxCount) {
  if (int st = standin::enter("vql_OtlVMGetVersionInfo")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  const standin::Versioning &v = c->versioning;
  uint32_t f = 0;
  if (v.state != kOff) f |= KYT_VM_ON | v.modeBits | v.deltaBits;
  if (v.state == kSuspended) f |= KYT_VM_SUSPENDED;
  if (v.automatic) f |= KYT_VM_AUTOMATIC;
  *flags = f;
  *maxCount = v.maxCount;
  *names = vql_NilOid;
  if (v.properties) {
    std::vector<Value> texts;
    for (const std::string &name : *v.properties) texts.push_back(Value::string(name));
    standin::materialize(Value::collection(KYT_SET, standin::classId(KYT_SYSTEM_FAMILY, KYT_STRING), std::move(texts)),
                         names);
  }
  return 0;
}

int vql_OtlVMAutoVersioning(MethodContext *, const ValueCell *classId, char start, const ValueCell *names) {
  if (int st = standin::enter("vql_OtlVMAutoVersioning")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (int st = needOn(*c)) return st;
  std::optional<std::vector<std::string>> properties;
  if (start && names && standin::findCollection(*names)) {
    properties.emplace();
    for (const Value &e : Value::of(*names).items)
      if (e.kind == Value::Kind::Scalar && e.cell.classNumber == KYT_STRING) properties->push_back(e.body.c_str());
  }
  standin::Versioning &v = standin::editModel().cls(c->family, c->number)->versioning;
  v.automatic = start != 0;
  v.properties = std::move(properties);
  return 0;
}

int vql_OtlVMSetMaxVersionCount(MethodContext *, const ValueCell *classId, int32_t count) {
  if (int st = standin::enter("vql_OtlVMSetMaxVersionCount")) return st;
  const ClassRecord *c = nullptr;
  if (int st = liveClassOf(classId, &c)) return st;
  if (int st = needOn(*c)) return st;
  SchemaModel &m = standin::editModel();
  ClassRecord &edited = *m.cls(c->family, c->number);
  edited.versioning.maxCount = count;
  keepAtMost(m, edited, count);
  return 0;
}

int vql_OtlVMGetVMIns(MethodContext *, const ValueCell *object, ValueCell *manager) {
  if (int st = standin::enter("vql_OtlVMGetVMIns")) return st;
  const ClassRecord *c = nullptr;
  if (int st = versionedObject(object, &c)) return st;
  if (const VersionManager *vm = standin::model().managerOf(*object)) {
    *manager = standin::model().instance(vm->serial)->cell();
    return 0;
  }
  if (c->versioning.state == kOff) return KYTROV_VERSIONING_OFF;
  SchemaModel &m = standin::editModel();
  *manager = m.instance(managerFor(m, *object).serial)->cell();
  return 0;
}

int vql_OtlVMVersionUp(MethodContext *, const ValueCell *object, int kind, const ValueCell *first, const char *name,
                       int32_t, ValueCell *result) {
  if (int st = standin::enter("vql_OtlVMVersionUp")) return st;
  const ClassRecord *c = nullptr;
  if (int st = versionedObject(object, &c)) return st;
  const bool classObject = object->classNumber == KYT_CLASS_OBJECT;
  if ((kind == 1 && classObject) || (kind == 2 && !classObject) || (kind != 1 && kind != 2)) return KYT_ST_MALFORMED;
  if (int st = needOn(*c)) return st;
  SchemaModel &m = standin::editModel();
  const ClassRecord &cls = *m.cls(c->family, c->number);
  std::vector<standin::StoredProperty> kept = storedValues(m, *object, cls);
  keepAtMost(m, cls, cls.versioning.maxCount, 1);
  VersionManager &vm = managerFor(m, *object);
  const int32_t managerSerial = vm.serial;
  const int32_t id = ++vm.made;

  Instance &version = standin::newSystemInstance(m, KYT_VERSION);
  const Value versionValue = Value::object(KYT_SYSTEM_FAMILY, KYT_VERSION, version.serial);
  Instance &manager = *m.instance(managerSerial);
  const Value current = prop(m, manager, "vql_currentVersion");
  prop(m, version, "id") = Value::integer(id);
  prop(m, version, "name") = name ? Value::string(name) : Value::nil();
  prop(m, version, "comment") = first && first->classNumber == KYT_STRING ? Value::of(*first) : Value::nil();
  prop(m, version, "createdTime") = now();
  prop(m, version, "parents") = current.isNil() ? Value::nil() : setOfVersions({current});
  prop(m, version, "manager") = Value::object(KYT_SYSTEM_FAMILY, KYT_VERSION_MANAGER, managerSerial);
  prop(m, version, "vql_dataObject") = Value::of(*object);
  if (!current.isNil()) {
    Value &children = prop(m, *m.instance(current.cell.payload.i), "children");
    if (children.isNil()) children = setOfVersions({});
    children.items.push_back(versionValue);
  }
  Instance &mgr = *m.instance(managerSerial);
  Value &all = prop(m, mgr, "vql_versions");
  if (all.isNil()) all = Value::collection(KYT_BAG, standin::classId(KYT_SYSTEM_FAMILY, KYT_VERSION), {});
  all.items.push_back(versionValue);
  prop(m, mgr, "vql_currentVersion") = versionValue;
  prop(m, mgr, "vql_lastVersion") = versionValue;
  if (prop(m, mgr, "vql_firstVersion").isNil()) prop(m, mgr, "vql_firstVersion") = versionValue;
  m.versions[version.serial] = standin::VersionRecord{version.serial, managerSerial, std::move(kept)};
  *result = m.instance(version.serial)->cell();
  return 0;
}

// ---- locks -----------------------------------------------------------------------------------------

int vql_OtlLTCheckOut(MethodContext *, const ValueCell *object, char) {
  if (int st = standin::enter("vql_OtlLTCheckOut")) return st;
  const SchemaModel &m = standin::model();
  const Instance *obj = object && object->classNumber != KYT_CLASS_OBJECT ? m.instance(object->payload.i) : nullptr;
  if (!obj || obj->deleted || obj->family != object->family || obj->classNumber != object->classNumber)
    return KYT_ST_INSTANCE_DELETED;
  if (m.currentLongTransaction.empty()) return KYTROV_NONE_CURRENT;
  if (obj->lockedBy == m.currentLongTransaction) return KYTROV_HELD_HERE;
  if (!obj->lockedBy.empty()) return KYTROV_LOCKED_ELSEWHERE;
  SchemaModel &edited = standin::editModel();
  edited.instance(object->payload.i)->lockedBy = edited.currentLongTransaction;
  return 0;
}

}  // extern "C"
