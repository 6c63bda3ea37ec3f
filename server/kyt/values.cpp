// Values of instances in the schema model: value information, the read of one property, and the
// release of what a read handed out (server/include/server/kyt.h).
#include <server/kyt.h>

#include <cstring>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Instance;
using standin::Resource;
using standin::Value;

// One property is read in steps: a caller gets an information block, pins a selector into its
// first item, and reads the value, which is handed out as a cell. readValue finds the value and
// decides which status a failed read gives. What was handed out must come back through the two
// release functions, and for a tuple either of them may come first.
void giveBack(void *block) {
  if (block) standin::takeBackBlock(KYT_RESULT_AREA_POOL, block);
}

// The value a read of an instance or of a class data item finds, or a status.
int readValue(const ValueCell *object, const OidValueInfo *info, const SelectorInfo *selector, Value *out) {
  const standin::SchemaModel &m = standin::model();
  // A selector whose declared class has been deleted is refused before anything is read. A class
  // the model does not know passes this test.
  if (selector->declaredClass.classNumber == KYT_CLASS_OBJECT) {
    const ClassRecord *declared = m.cls(selector->declaredClass);
    if (declared && declared->deleted) return KYT_ST_CLASS_UNKNOWN;
  }
  // A class data item has one value, kept with the selector of its defining class, so the object
  // is not looked at and may be null.
  if ((selector->flags & KYT_SEL_KIND_MASK) == KYT_SEL_CLASS_DATA) {
    const ClassRecord *definer = m.cls(selector->definingClass);
    if (!definer || definer->deleted) return KYT_ST_CLASS_UNKNOWN;
    const standin::Selector *s = m.selector(*definer, selector->name, standin::SelectorScope::Kind,
                                            KYT_SEL_CLASS_DATA, nullptr);
    if (!s) return KYT_ST_NO_SELECTOR;
    *out = s->classValue;
    return 0;
  }
  const Instance *obj = object ? m.instance(object->payload.i) : nullptr;
  // The number alone is not enough: family and class must match too. A mismatch is reported just
  // like a missing or deleted instance.
  if (!obj || obj->family != object->family || obj->classNumber != object->classNumber || obj->deleted)
    return KYT_ST_INSTANCE_DELETED;
  const ClassRecord *c = m.cls(obj->family, obj->classNumber);
  if (!c || c->deleted) return KYT_ST_CLASS_UNKNOWN;
  // A pinned item overrides the selector: with position 4 in the item and 2 in the selector, 4 is
  // read. Without items the selector's own position is used.
  const int32_t position = info && info->count > 0 && info->items ? info->items[0].position : selector->position;
  // A position can be set to refuse reads; its status is returned before the value is looked at.
  if (auto refused = obj->refusedReads.find(position); refused != obj->refusedReads.end()) return refused->second;
  *out = position > 0 && static_cast<size_t>(position) <= obj->values.size() ? obj->values[static_cast<size_t>(position - 1)]
                                                                            : Value::nil();
  return 0;
}

}  // namespace

extern "C" {

int vql_OtlGetOidvalinfo(MethodContext *, int32_t count, OidValueInfo **info) {
  if (int st = standin::enter("vql_OtlGetOidvalinfo")) return st;
  if (count < 0) return KYT_ST_NO_INFO;
  const size_t size = sizeof(OidValueInfo) + static_cast<size_t>(count) * sizeof(ValueInfoItem);
  auto *block = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size)));
  auto *head = reinterpret_cast<OidValueInfo *>(block);
  auto *items = reinterpret_cast<ValueInfoItem *>(block + sizeof(OidValueInfo));
  // The block is not cleared here, so each item is set in full. Until one is pinned, items stand
  // for positions 1, 2, 3 and so on, with NIL values.
  for (int32_t i = 0; i < count; ++i) items[i] = ValueInfoItem{i + 1, 0, 0, ValueCell{0, KYT_NIL, 0, {}}};
  head->count = count;
  // With a count of 0 the items are null, which makes a read fall back on the selector.
  head->items = count ? items : nullptr;
  *info = head;
  return 0;
}

int vql_OtlPinOidvalinfo(MethodContext *, const SelectorInfo *selector, int, OidValueInfo *info) {
  if (int st = standin::enter("vql_OtlPinOidvalinfo")) return st;
  if (!selector || !info || info->count < 1 || !info->items) return KYT_ST_NO_INFO;
  // Only the first item is rewritten, and it is the only one a read consults.
  info->items[0] = ValueInfoItem{selector->position, selector->size, selector->flags, ValueCell{0, KYT_NIL, 0, {}}};
  return 0;
}

int vql_OtlIsRefInsProp(MethodContext *, const ValueCell *object, OidValueInfo *info,
                        const SelectorInfo *selector, int, int, ValueCell *value, int) {
  if (int st = standin::enter("vql_OtlIsRefInsProp")) return st;
  if (!selector) return KYT_ST_NO_SELECTOR;
  // Read into a local value first, so a failed read leaves the caller's cell untouched.
  Value v;
  if (int st = readValue(object, info, selector, &v)) return st;
  *value = standin::handOutValue(v);
  return 0;
}

int vql_OtlIsSecurityError(MethodContext *, int32_t status) {
  if (int st = standin::enter("vql_OtlIsSecurityError")) return st;
  // Both ends belong to the range, which makes six codes: 1224869 gives 1 and 1224870 gives 0.
  return status >= 1224864 && status <= 1224869 ? 1 : 0;
}

int vql_OtlFreeOid(MethodContext *, ValueCell *value) {
  if (int st = standin::enter("vql_OtlFreeOid")) return st;
  if (!value || !value->payload.p) return 0;
  void *body = value->payload.p;
  // The class number tells what the payload points to, and so which blocks have to go back.
  switch (value->classNumber) {
    // The inner block goes first, because its address is stored in the body and could not be read
    // once the body is given back. A null inner pointer is skipped.
    case KYT_BYTESEQUENCE: giveBack(static_cast<ByteSequenceValue *>(body)->bytes); giveBack(body); break;
    case KYT_DECIMAL: giveBack(static_cast<DecimalValue *>(body)->digits); giveBack(body); break;
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP: case KYT_STRING: giveBack(body); break;
    default:
      // A tuple's information goes back once, whichever of the two calls comes first.
      if (standin::model().isTupleClass(value->family, value->classNumber))
        standin::takeBack(body, Resource::ValueInfo);
      break;
  }
  return 0;
}

int vql_OtlFreeOidvalinfo(MethodContext *, OidValueInfo *info) {
  if (int st = standin::enter("vql_OtlFreeOidvalinfo")) return st;
  // The same call releases both kinds of resource, so the second is tried only when the first does
  // not match. If neither does, the misuse is noted, yet the caller still gets 0.
  if (!standin::takeBack(info, Resource::ValueInfo) && !standin::takeBack(info, Resource::ProcObject))
    standin::noteMisuse("vql_OtlFreeOidvalinfo: no value information handed out there");
  return 0;
}

}  // extern "C"
