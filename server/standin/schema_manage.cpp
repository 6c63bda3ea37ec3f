// The schema model's changes for class families and versions: whole families dropped, Versions
// dropped from their managers, and the lookups these need.
#include <server/schema.h>

#include <algorithm>
#include <cstring>

#include "model.h"

namespace standin {

namespace {

// All three parts must agree, because objects of different classes may share a payload number.
bool sameObject(const ValueCell &a, const ValueCell &b) {
  return a.family == b.family && a.classNumber == b.classNumber && a.payload.i == b.payload.i;
}

// The references to Version serial a collection value holds, taken out; NIL when none is left.
void dropReference(Value &v, int32_t serial) {
  // Anything but a collection, NIL included, is left as it is.
  if (v.kind != Value::Kind::Collection) return;
  std::erase_if(v.items, [&](const Value &e) { return e.cell.payload.i == serial; });
  if (v.items.empty()) v = Value::nil();
}

}  // namespace

// The pointer leads into versionManagers, so it doesn't outlive a change to that list, such as the
// one dropFamily makes.
const VersionManager *SchemaModel::managerOf(const ValueCell &dataObject) const {
  for (const VersionManager &m : versionManagers)
    if (sameObject(m.dataObject, dataObject)) return &m;
  return nullptr;
}

int32_t SchemaModel::highestClass(uint16_t f) const {
  // This is also the floor: a family with no classes, or only lower numbers, answers 1024, and one
  // reaching 1030 answers 1030.
  int32_t highest = 1024;
  for (const auto &[key, c] : classes)
    if (c.family == f) highest = std::max(highest, c.number);
  return highest;
}

void SchemaModel::dropFamily(uint16_t number) {
  const Family &f = families.at(number);
  familyNames.erase(f.name);
  familyNames.erase(f.alias);
  std::erase_if(classes, [&](const auto &entry) { return entry.second.family == number; });
  std::erase_if(instances, [&](const auto &entry) { return entry.second.family == number; });
  // Serials are gathered first because dropVersion erases from versions, which would break a loop
  // running over it.
  std::vector<int32_t> doomed;
  for (const VersionManager &m : versionManagers)
    if (m.dataObject.family == number)
      for (const auto &[serial, v] : versions)
        if (v.manager == m.serial) doomed.push_back(serial);
  for (int32_t serial : doomed) dropVersion(serial);
  // Managers go only after their Versions, since dropVersion still updates the manager's instance.
  std::erase_if(versionManagers, [&](const VersionManager &m) {
    if (m.dataObject.family != number) return false;
    instances.erase(m.serial);
    return true;
  });
  // This comes last because f refers into the map until here.
  families.erase(number);
}

// An unknown serial changes nothing.
void SchemaModel::dropVersion(int32_t serial) {
  auto record = versions.find(serial);
  if (record == versions.end()) return;
  if (Instance *manager = instance(record->second.manager)) {
    const ClassRecord &mc = *cls(manager->family, manager->classNumber);
    // Positions count from 1; a 0 would wrap to a huge index and make at throw.
    Value &all = manager->values.at(static_cast<size_t>(position(mc, "vql_versions") - 1));
    dropReference(all, serial);
    // The marks that named it move to the neighbours that are left.
    const Value first = all.isNil() ? Value::nil() : all.items.front();
    const Value last = all.isNil() ? Value::nil() : all.items.back();
    // With Versions 5, 7 and 9, dropping 9 moves a current or last mark on it to 7, and dropping 5
    // moves the first mark to 7. When none is left the marks become NIL.
    for (const char *mark : {"vql_currentVersion", "vql_lastVersion", "vql_firstVersion"}) {
      Value &v = manager->values.at(static_cast<size_t>(position(mc, mark) - 1));
      if (v.kind == Value::Kind::Scalar && v.cell.payload.i == serial)
        v = std::strcmp(mark, "vql_firstVersion") == 0 ? first : last;
    }
  }
  for (auto &[other, v] : versions) {
    Instance *obj = instance(other);
    // The dropped Version's own lists need no cleaning, as its instance is erased below.
    if (!obj || other == serial) continue;
    const ClassRecord &vc = *cls(obj->family, obj->classNumber);
    for (const char *related : {"parents", "children"})
      dropReference(obj->values.at(static_cast<size_t>(position(vc, related) - 1)), serial);
  }
  instances.erase(serial);
  // The iterator is still valid here because nothing above adds to or erases from versions.
  versions.erase(record);
}

}  // namespace standin
