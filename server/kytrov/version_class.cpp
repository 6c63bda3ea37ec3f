// The version manager's calls of the Version class: a Version deleted, recalled into its object
// (also for a long transaction), and the values it stored (server/include/server/kytrov.h).
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <cstring>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Instance;
using standin::SchemaModel;
using standin::Value;

enum State { kOff = 0, kOn = 1, kSuspended = 2 };

Value &prop(SchemaModel &m, Instance &obj, const char *name) { return standin::propertyOf(m, obj, name); }

// The record of a live Version, and the class whose versioning its object follows; or the status.
int versionOf(const ValueCell *version, const standin::VersionRecord **record, const ClassRecord **cls) {
  const SchemaModel &m = standin::model();
  if (!version || version->family != KYT_SYSTEM_FAMILY || version->classNumber != KYT_VERSION)
    return KYTROV_NOT_A_VERSION;
  auto it = m.versions.find(version->payload.i);
  const Instance *obj = m.instance(version->payload.i);
  if (it == m.versions.end() || !obj || obj->deleted) return KYTROV_NOT_A_VERSION;
  *record = &it->second;
  const standin::VersionManager *vm = nullptr;
  for (const standin::VersionManager &each : m.versionManagers)
    if (each.serial == it->second.manager) vm = &each;
  if (!vm) return KYTROV_NOT_A_VERSION;
  const ValueCell &d = vm->dataObject;
  const ClassRecord *c = d.classNumber == KYT_CLASS_OBJECT ? m.cls(d) : m.cls(d.family, d.classNumber);
  if (!c || c->deleted) return KYT_ST_CLASS_UNKNOWN;
  if (c->versioning.state == kOff) return KYTROV_VERSIONING_OFF;
  if (c->versioning.state == kSuspended) return KYTROV_VERSIONING_SUSPENDED;
  *cls = c;
  return 0;
}

// The object a Version's manager keeps.
ValueCell dataObjectOf(const standin::VersionRecord &r) {
  for (const standin::VersionManager &vm : standin::model().versionManagers)
    if (vm.serial == r.manager) return vm.dataObject;
  return vql_NilOid;
}

int recall(const ValueCell *version) {
  const standin::VersionRecord *r = nullptr;
  const ClassRecord *c = nullptr;
  if (int st = versionOf(version, &r, &c)) return st;
  if (standin::session().insideQuery) return KYTROV_RECALL_IN_QUERY;
  const ValueCell object = dataObjectOf(*r);
  SchemaModel &m = standin::editModel();
  const standin::VersionRecord record = m.versions.at(version->payload.i);
  if (object.classNumber == KYT_CLASS_OBJECT) {
    ClassRecord &edited = *m.cls(object.family, object.payload.i);
    for (const standin::StoredProperty &p : record.values)
      for (standin::Selector &s : edited.selectors)
        if (s.name == p.name && s.kind() == KYT_SEL_CLASS_DATA) s.classValue = p.value;
  } else {
    Instance *obj = m.instance(object.payload.i);
    if (!obj || obj->deleted) return KYT_ST_INSTANCE_DELETED;
    for (const standin::StoredProperty &p : record.values) {
      if (p.position <= 0) continue;
      if (obj->values.size() < static_cast<size_t>(p.position)) obj->values.resize(static_cast<size_t>(p.position));
      obj->values[static_cast<size_t>(p.position - 1)] = p.value;
    }
  }
  prop(m, *m.instance(record.manager), "vql_currentVersion") = Value::object(KYT_SYSTEM_FAMILY, KYT_VERSION, record.serial);
  return 0;
}

// The bytes a value's body takes in the block of vql_OtlVMGetPropValues; 0 for none.
size_t bodySize(const Value &v) {
  if (v.kind != Value::Kind::Scalar) return 0;
  switch (v.cell.classNumber) {
    case KYT_STRING: return v.body.size() + 1;
    case KYT_DECIMAL: return sizeof(DecimalValue) + v.body.size();
    case KYT_BYTESEQUENCE: return sizeof(ByteSequenceValue) + v.body.size();
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP: return v.body.size();
    default: return 0;
  }
}

// The value's cell, its body written at at (bodySize(v) bytes).
ValueCell placeValue(const Value &v, char *at) {
  if (v.kind != Value::Kind::Scalar) return vql_NilOid;
  ValueCell c = v.cell;
  switch (c.classNumber) {
    case KYT_STRING:
      std::memcpy(at, v.body.data(), v.body.size());
      at[v.body.size()] = '\0';
      c.payload.p = at;
      break;
    case KYT_DECIMAL: {
      auto *d = reinterpret_cast<DecimalValue *>(at);
      std::memcpy(&d->type, v.body.data(), sizeof d->type);
      d->digits = reinterpret_cast<uint8_t *>(at + sizeof(DecimalValue));
      std::memcpy(d->digits, v.body.data() + sizeof d->type, v.body.size() - sizeof d->type);
      c.payload.p = d;
      break;
    }
    case KYT_BYTESEQUENCE: {
      auto *b = reinterpret_cast<ByteSequenceValue *>(at);
      b->length = static_cast<uint32_t>(v.body.size());
      b->bytes = reinterpret_cast<uint8_t *>(at + sizeof(ByteSequenceValue));
      std::memcpy(b->bytes, v.body.data(), v.body.size());
      c.payload.p = b;
      break;
    }
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      std::memcpy(at, v.body.data(), v.body.size());
      c.payload.p = at;
      break;
    default: break;
  }
  return c;
}

}  // namespace

extern "C" {

int vql_OtlVMDelete(MethodContext *, const ValueCell *version) {
  if (int st = standin::enter("vql_OtlVMDelete")) return st;
  const standin::VersionRecord *r = nullptr;
  const ClassRecord *c = nullptr;
  if (int st = versionOf(version, &r, &c)) return st;
  standin::editModel().dropVersion(version->payload.i);
  return 0;
}

int vql_OtlVMRecall(MethodContext *, const ValueCell *version, int) {
  if (int st = standin::enter("vql_OtlVMRecall")) return st;
  return recall(version);
}

int vql_OtlLTCheck(MethodContext *, int *inside) {
  if (int st = standin::enter("vql_OtlLTCheck")) return st;
  *inside = standin::model().currentLongTransaction.empty() ? 0 : 1;
  return 0;
}

int vql_OtlLTRecall(MethodContext *, const ValueCell *version, char overwrite) {
  if (int st = standin::enter("vql_OtlLTRecall")) return st;
  const standin::VersionRecord *r = nullptr;
  const ClassRecord *c = nullptr;
  if (int st = versionOf(version, &r, &c)) return st;
  const ValueCell object = dataObjectOf(*r);
  const SchemaModel &m = standin::model();
  if (object.classNumber != KYT_CLASS_OBJECT) {
    const Instance *obj = m.instance(object.payload.i);
    if (!obj || obj->deleted) return KYT_ST_INSTANCE_DELETED;
    if (!obj->lockedBy.empty() && obj->lockedBy != m.currentLongTransaction) return KYTROV_LOCKED_ELSEWHERE;
    if (obj->lockedBy.empty() && !overwrite) return KYTROV_NOT_CHECKED_OUT;
  }
  return recall(version);
}

int vql_OtlVMGetPropValues(MethodContext *, const ValueCell *version, VersionPropNode **list) {
  if (int st = standin::enter("vql_OtlVMGetPropValues")) return st;
  const standin::VersionRecord *r = nullptr;
  const ClassRecord *c = nullptr;
  if (int st = versionOf(version, &r, &c)) return st;
  *list = nullptr;
  if (r->values.empty()) return 0;
  size_t size = r->values.size() * sizeof(VersionPropNode);
  for (const standin::StoredProperty &p : r->values) size += (bodySize(p.value) + 7) / 8 * 8;
  char *block = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size)));
  auto *nodes = reinterpret_cast<VersionPropNode *>(block);
  char *bodies = block + r->values.size() * sizeof(VersionPropNode);
  for (size_t i = 0; i < r->values.size(); ++i) {
    const standin::StoredProperty &p = r->values[i];
    VersionPropNode &n = nodes[i];
    n.next = i + 1 < r->values.size() ? &nodes[i + 1] : nullptr;
    std::memset(n.name, 0, sizeof n.name);
    std::strncpy(n.name, p.name.c_str(), sizeof n.name - 1);
    const uint32_t nil = p.value.kind == Value::Kind::Scalar ? 0 : KYT_VI_NIL;
    n.item = ValueInfoItem{p.position, p.type.size, (p.type.flags & ~uint32_t{KYT_SEL_KIND_MASK}) | p.kind | nil,
                           placeValue(p.value, bodies)};
    bodies += (bodySize(p.value) + 7) / 8 * 8;
  }
  *list = nodes;
  return 0;
}

}  // extern "C"
