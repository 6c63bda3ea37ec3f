// Instances of the schema model copied or changed in one collection value: the copy, and the
// in-place add and removal of one element (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Instance;
using standin::SchemaModel;
using standin::Value;

// The live instance a cell names, or the status: 1183942 when it is gone, 1183808 when its
// class is.
int liveInstance(const ValueCell *cell, const Instance **out) {
  // Leaves out untouched unless the result is 0. A class object cell is turned away before its
  // payload is used as an instance serial.
  const SchemaModel &m = standin::model();
  const Instance *obj = cell && cell->classNumber != KYT_CLASS_OBJECT ? m.instance(cell->payload.i) : nullptr;
  // The serial alone is not enough: the family and class number in the cell must also be those of
  // the stored instance.
  if (!obj || obj->deleted || obj->family != cell->family || obj->classNumber != cell->classNumber)
    return KYT_ST_INSTANCE_DELETED;
  const ClassRecord *c = m.cls(obj->family, obj->classNumber);
  if (!c || c->deleted) return KYT_ST_CLASS_UNKNOWN;
  *out = obj;
  return 0;
}

// Elements are equal when they are stored the same: class, inline payload and body.
bool storedAlike(const Value &a, const Value &b) {
  // Kind and class have to agree before any content is compared.
  if (a.kind != b.kind || a.cell.family != b.cell.family || a.cell.classNumber != b.cell.classNumber) return false;
  if (a.kind == Value::Kind::Tuple || a.kind == Value::Kind::Collection) return a == b;
  // With no body on either side the inline payload decides; otherwise the bodies do, so a value
  // with a body never equals one without.
  return a.body.empty() && b.body.empty() ? a.cell.payload.i == b.cell.payload.i : a.body == b.body;
}

// The collection value at the position pinned in info, for a change.
Value *valueAt(const ValueCell *instance, const OidValueInfo *info) {
  // Positions count from one. Position 3 in an instance that holds one value grows the list to
  // three and gives the entry at index 2. The pointer leads into that vector, so it must not be
  // used after another resize.
  Instance *obj = standin::editModel().instance(instance->payload.i);
  const int32_t p = info && info->count > 0 && info->items ? info->items[0].position : 0;
  if (!obj || p <= 0) return nullptr;
  if (obj->values.size() < static_cast<size_t>(p)) obj->values.resize(static_cast<size_t>(p));
  return &obj->values[static_cast<size_t>(p - 1)];
}

}  // namespace

extern "C" {

int vql_OtlIsCopyIns(MethodContext *, const ValueCell *instance, ValueCell *copy) {
  if (int st = standin::enter("vql_OtlIsCopyIns")) return st;
  const Instance *obj = nullptr;
  if (int st = liveInstance(instance, &obj)) return st;
  SchemaModel &m = standin::editModel();
  // A full copy of the record, values included, which then gets its own serial and starts without
  // the locks of its source.
  Instance made = *m.instance(instance->payload.i);
  made.serial = m.nextSerial++;
  made.lockedBy.clear();
  // Read before the move, since made must not be relied on afterwards.
  const int32_t serial = made.serial;
  m.instances[serial] = std::move(made);
  *copy = m.instances[serial].cell();
  return 0;
}

int vql_OtlIsAddMltInsProp(MethodContext *, const ValueCell *instance, OidValueInfo *info, int, int, int,
                           const SelectorInfo *selector, int) {
  if (int st = standin::enter("vql_OtlIsAddMltInsProp")) return st;
  const Instance *obj = nullptr;
  if (int st = liveInstance(instance, &obj)) return st;
  if (!selector || !info || info->count < 1 || !info->items) return KYT_ST_NO_INFO;
  const ValueCell &element = info->items[0].value;
  // NIL and the empty value are no elements; they are refused before the instance is touched.
  if (element.classNumber == KYT_NIL || element.classNumber == KYT_EMPTY) return KYT_ST_NOT_ADDED;
  const Value added = Value::of(element);
  ValueCell elementClass = selector->declaredClass;
  // Unless the declared class is the class object, a class found by the declared names takes
  // precedence over the declared identifier. When either lookup fails, the identifier stays as it
  // was.
  if (elementClass.classNumber != KYT_CLASS_OBJECT && selector->declaredFamily && selector->declaredClassName) {
    const standin::Family *f = standin::model().familyNamed(selector->declaredFamily);
    const ClassRecord *c = f ? standin::model().classNamed(f->number, selector->declaredClassName) : nullptr;
    if (c) elementClass = c->id();
  }
  const uint32_t kind = selector->flags & KYT_COLLECTION_KIND_MASK;
  // The present value is read through the model without editing it, so a refused duplicate neither
  // asks for the editable model nor lengthens the value list as valueAt may.
  const Value *current = nullptr;
  {
    const SchemaModel &m = standin::model();
    const int32_t p = info->items[0].position;
    const Instance &o = *m.instance(instance->payload.i);
    if (p > 0 && o.values.size() >= static_cast<size_t>(p)) current = &o.values[static_cast<size_t>(p - 1)];
  }
  // Only a set refuses a duplicate; for the other kinds the same value is appended again. The kind
  // comes from the selector, not from the stored collection.
  if (current && current->kind == Value::Kind::Collection && kind == KYT_SET &&
      std::any_of(current->items.begin(), current->items.end(), [&](const Value &e) { return storedAlike(e, added); }))
    return KYT_ST_ALREADY_THERE;
  Value *v = valueAt(instance, info);
  if (!v) return KYT_ST_NO_INFO;
  // A position that holds no collection yet, such as one valueAt has just added, first becomes an
  // empty collection of the selector's kind and element class.
  if (v->kind != Value::Kind::Collection)
    *v = Value::collection(kind, elementClass, {}, selector->flags & KYT_SEL_CLASS_OBJECT);
  v->items.push_back(added);
  return 0;
}

int vql_OtlIsRmvMltInsProp(MethodContext *, const ValueCell *instance, OidValueInfo *info, int, int,
                           const SelectorInfo *selector, int) {
  if (int st = standin::enter("vql_OtlIsRmvMltInsProp")) return st;
  const Instance *obj = nullptr;
  if (int st = liveInstance(instance, &obj)) return st;
  if (!selector || !info || info->count < 1 || !info->items) return KYT_ST_NO_INFO;
  const Value removed = Value::of(info->items[0].value);
  const int32_t p = info->items[0].position;
  const Value *current = p > 0 && obj->values.size() >= static_cast<size_t>(p) ? &obj->values[static_cast<size_t>(p - 1)] : nullptr;
  // A missing value, or one that is not a collection, gets the same status as an element that is
  // not found.
  if (!current || current->kind != Value::Kind::Collection) return KYT_ST_NOT_THERE;
  // Only the first match goes: removing a from a, b, a leaves b, a.
  auto at = std::find_if(current->items.begin(), current->items.end(), [&](const Value &e) { return storedAlike(e, removed); });
  if (at == current->items.end()) return KYT_ST_NOT_THERE;
  // An offset is carried over instead of the iterator, because the erase works on the items
  // reached through the editable model, not on the ones searched here.
  const auto offset = at - current->items.begin();
  Value *v = valueAt(instance, info);
  v->items.erase(v->items.begin() + offset);
  return 0;
}

}  // extern "C"
