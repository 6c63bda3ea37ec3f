// Collections of tuples sorted by their fields, by one key or several (server/include/server/kyt.h).
#include <server/kyt.h>

#include "../standin/model.h"
#include "sorting.h"

namespace standin {

namespace {

// The key value of one element at the key's field: 0, 1184061 or 1184071.
int fieldKeyOf(const StoredElement &element, const FieldKey &key, const std::vector<const Selector *> &fields,
               OwnedElement *out) {
  // Positions count from 1, so three fields allow 1 to 3. An element class the model does not know
  // has no fields, and every position is then refused.
  if (key.position < 1 || static_cast<size_t>(key.position) > fields.size()) return KYT_ST_BAD_SORT_KEY;
  // The declared type is tested before the element, so a multi-valued field is refused as a key
  // even when all elements are NIL.
  if (fields[static_cast<size_t>(key.position - 1)]->type.flags & (KYT_SEL_COLLECTION | KYT_SEL_TUPLE))
    return KYT_ST_BAD_SORT_KEY;
  *out = OwnedElement{ValueCell{0, KYT_NIL, 0, {}}, {}};
  if (!isTupleElement(element)) return 0;  // a NIL element: a NIL key
  const Value tuple = decode(element.body);
  const size_t at = static_cast<size_t>(key.position - 1);
  // A tuple that stores fewer items than its class declares keeps the NIL key set above.
  if (at >= tuple.items.size()) return 0;
  const Value &v = tuple.items[at];
  if (v.kind == Value::Kind::Collection || v.kind == Value::Kind::Tuple) return KYT_ST_BAD_SORT_KEY;
  if (v.kind != Value::Kind::Scalar) return 0;
  // The value has its class number in the cell, the key class in its payload. Only when they
  // differ is the model asked whether the value still fits.
  const bool sameClass = v.cell.family == key.keyClass.family && v.cell.classNumber == key.keyClass.payload.i;
  if (!sameClass && !fitsByModel(key.keyClass, v.cell)) return KYT_ST_OUTSIDE_FAMILY;
  *out = OwnedElement{v.cell, v.body};
  return 0;
}

}  // namespace

int sortTuplesByFields(const StoredCollection &c, const std::vector<FieldKey> &keys, ValueCell *result) {
  const ClassRecord *cls = model().cls(c.elementClass);
  const std::vector<const Selector *> fields = cls ? model().fields(*cls) : std::vector<const Selector *>{};
  // All rows are filled before sorting starts, so a bad key or value leaves the result unwritten.
  std::vector<std::vector<OwnedElement>> rows(c.elements.size(), std::vector<OwnedElement>(keys.size()));
  std::vector<int32_t> orders;
  for (const FieldKey &k : keys) orders.push_back(k.order);
  for (size_t i = 0; i < c.elements.size(); ++i)
    for (size_t k = 0; k < keys.size(); ++k)
      if (int st = fieldKeyOf(c.elements[i], keys[k], fields, &rows[i][k])) return st;
  return sortByKeys(c, rows, orders, result);
}

}  // namespace standin

extern "C" {

int vql_OtlStMultiSort(MethodContext *, int, const ValueCell *collection, MultiSortKeyInfo *keys, int,
                       ValueCell *result) {
  if (int st = standin::enter("vql_OtlStMultiSort")) return st;
  const standin::StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  // Unlike the sort of instances, this one needs at least one key.
  if (!keys || keys->keyCount < 1) return KYT_ST_NO_INFO;
  std::vector<standin::FieldKey> fields;
  for (int32_t k = 0; k < keys->keyCount; ++k) {
    const MultiSortKey &key = keys->keys[k];
    if (!key.pinned) return KYT_ST_NO_INFO;
    // Only these three members of a key are used; its class entries play no part for tuples.
    fields.push_back({key.position, key.declaredClass, key.order});
  }
  return standin::sortTuplesByFields(*c, fields, result);
}

}  // extern "C"
