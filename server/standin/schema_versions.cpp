// Versions made by the instrument (schema.h: makeVersion), as the version manager keeps them.
#include <server/schema.h>

#include "model.h"

namespace standin {

// Positions count from 1, so position p sits at values[p - 1]; the class must exist and know the
// name. Values grow on demand: with 2 stored and p = 5 the vector becomes 5 long. Growth can move
// them, so a reference got earlier for the same object must not be used after another call.
Value &propertyOf(SchemaModel &m, Instance &obj, const char *name) {
  const int32_t p = m.position(*m.cls(obj.family, obj.classNumber), name);
  if (obj.values.size() < static_cast<size_t>(p)) obj.values.resize(static_cast<size_t>(p));
  return obj.values[static_cast<size_t>(p - 1)];
}

// Only the identity is filled in here; propertyOf makes room for a value when it is first asked
// for.
Instance &newSystemInstance(SchemaModel &m, int32_t classNumber) {
  const int32_t serial = m.nextSerial++;
  Instance &obj = m.instances[serial];
  obj.serial = serial;
  obj.family = KYT_SYSTEM_FAMILY;
  obj.classNumber = static_cast<uint16_t>(classNumber);
  return obj;
}

namespace {

Value &prop(SchemaModel &m, Instance &obj, const char *name) { return propertyOf(m, obj, name); }

bool same(const ValueCell &a, const ValueCell &b) {
  // reserved is not compared, so cells that differ only there name the same object.
  return a.family == b.family && a.classNumber == b.classNumber && a.payload.i == b.payload.i;
}

Value versionValue(int32_t serial) { return Value::object(KYT_SYSTEM_FAMILY, KYT_VERSION, serial); }
Value setOf(std::vector<Value> versions) {
  return Value::collection(KYT_SET, classId(KYT_SYSTEM_FAMILY, KYT_VERSION), std::move(versions));
}

// The object's values now: an instance's instance data items, a class object's class data items.
std::vector<StoredProperty> valuesOf(const SchemaModel &m, const ValueCell &object) {
  std::vector<StoredProperty> out;
  const bool classObject = object.classNumber == KYT_CLASS_OBJECT;
  const ClassRecord *c = classObject ? m.cls(object) : m.cls(object.family, object.classNumber);
  const Instance *obj = classObject ? nullptr : m.instance(object.payload.i);
  if (!c) return out;
  for (const SchemaModel::Visible &v : m.visibleSelectors(*c, true)) {
    const uint32_t kind = v.selector->kind();
    if (kind != (classObject ? KYT_SEL_CLASS_DATA : KYT_SEL_INSTANCE_DATA) || v.selector->name == "oid") continue;
    // A class object keeps the selector's classValue as its value; for an instance it is replaced
    // below.
    StoredProperty p{v.selector->name, kind, 0, v.selector->type, v.selector->classValue};
    if (!classObject) {
      p.position = m.position(*c, p.name);
      const size_t at = static_cast<size_t>(p.position);
      // An instance's values may be shorter than its class allows, since they grow on demand:
      // position 4 with 2 stored values reads as nil, and so does position 0.
      p.value = at > 0 && obj && obj->values.size() >= at ? obj->values[at - 1] : Value::nil();
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

// Works in order: the object's manager, missing parents, the version itself, then the links. An id
// this manager already has returns the existing version and ignores the rest of spec. For an
// object without versions, id 3 with parents 1 and 2 makes 1, 2 and 3 in turn: 1 is the first
// version, 3 the current and last.
ValueCell makeVersion(SchemaModel &m, const ValueCell &object, const VersionSpec &spec) {
  // The class's versioning is on from its first Version.
  ClassRecord *c = object.classNumber == KYT_CLASS_OBJECT ? m.cls(object.family, object.payload.i)
                                                          : m.cls(object.family, object.classNumber);
  if (c && c->versioning.state == 0) c->versioning.state = 1;
  VersionManager *vm = nullptr;
  for (VersionManager &each : m.versionManagers)
    if (same(each.dataObject, object)) vm = &each;
  if (!vm) {
    Instance &manager = newSystemInstance(m, KYT_VERSION_MANAGER);
    prop(m, manager, "vql_dataObject") = Value::of(object);
    vm = &m.versionManagers.emplace_back();
    vm->serial = manager.serial;
    vm->dataObject = object;
    vm->dataObject.reserved = 0;
  }
  const int32_t managerSerial = vm->serial;
  auto byId = [&](int32_t id) -> int32_t {
    // Different managers may use the same id, so both are tested. A version is found only once its
    // record is in m.versions, which is the last step of making it.
    for (const auto &[serial, record] : m.versions)
      if (record.manager == managerSerial && prop(m, *m.instance(serial), "id") == Value::integer(id)) return serial;
    return 0;
  };
  if (int32_t existing = byId(spec.id)) return m.instance(existing)->cell();
  std::vector<Value> parents;
  for (int32_t id : spec.parents) {
    // A parent made here gets only its id and no parents of its own, so the recursion goes one
    // level deep.
    const int32_t serial = byId(id) ? byId(id) : makeVersion(m, object, VersionSpec{id, {}, {}, {}, {}}).payload.i;
    parents.push_back(versionValue(serial));
  }
  Instance &version = newSystemInstance(m, KYT_VERSION);
  const int32_t serial = version.serial;
  prop(m, version, "id") = Value::integer(spec.id);
  prop(m, version, "name") = spec.name ? Value::string(*spec.name) : Value::nil();
  prop(m, version, "comment") = spec.comment ? Value::string(*spec.comment) : Value::nil();
  prop(m, version, "createdTime") = spec.created;
  prop(m, version, "parents") = parents.empty() ? Value::nil() : setOf(parents);
  prop(m, version, "manager") = Value::object(KYT_SYSTEM_FAMILY, KYT_VERSION_MANAGER, managerSerial);
  prop(m, version, "vql_dataObject") = Value::of(object);
  for (const Value &parent : parents) {
    Value &children = prop(m, *m.instance(parent.cell.payload.i), "children");
    if (children.isNil()) children = setOf({});
    children.items.push_back(versionValue(serial));
  }
  Instance &manager = *m.instance(managerSerial);
  // This reference has to be finished with before the next prop call on manager, which may move
  // the values.
  Value &all = prop(m, manager, "vql_versions");
  if (all.isNil()) all = Value::collection(KYT_BAG, classId(KYT_SYSTEM_FAMILY, KYT_VERSION), {});
  all.items.push_back(versionValue(serial));
  prop(m, manager, "vql_currentVersion") = versionValue(serial);
  prop(m, manager, "vql_lastVersion") = versionValue(serial);
  if (prop(m, manager, "vql_firstVersion").isNil()) prop(m, manager, "vql_firstVersion") = versionValue(serial);
  // made holds the highest id, not a count: after 5, making 2 leaves it at 5.
  for (VersionManager &each : m.versionManagers)
    if (each.serial == managerSerial) each.made = std::max(each.made, spec.id);
  m.versions[serial] = VersionRecord{serial, managerSerial, valuesOf(m, object)};
  return m.instance(serial)->cell();
}

}  // namespace standin
