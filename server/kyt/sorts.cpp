// Object sorts of the schema model: collections of instances sorted by data items that may lie at
// another position in each class of the sorted family (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>

#include "../standin/model.h"
#include "sorting.h"

namespace {

using standin::OwnedElement;
using standin::StoredCollection;
using standin::StoredElement;
using standin::Value;

// A caller gets a zeroed key block, pins the classes and keys into it, and then passes it to a
// sort together with a collection. The sort finds each element's class among the pinned entries,
// reads the stored value at the position given for that class, and builds one row of keys per
// element. sortByKeys turns the rows into a new collection. Since the rows are complete before
// that starts, an element without a usable key ends the call with no result written.
constexpr int32_t kMaxKeys = 30;

// A class id carries its class number in the payload, so family and payload together identify the
// class.
bool sameClass(const ValueCell &a, const ValueCell &b) {
  return a.family == b.family && a.payload.i == b.payload.i;
}

// The place of an element's class among the entries; -1 outside them.
int classIndex(const SortKeyInfo &keys, const ValueCell &element) {
  // An element names its class by family and class number while the entries hold class ids, so it
  // is converted before comparing. Entries not yet pinned are skipped, and the first match wins if
  // a class was pinned twice.
  const ValueCell id = standin::classId(element.family, element.classNumber);
  for (int32_t i = 0; i < keys.classCount; ++i)
    if (keys.entries[i].pinned && sameClass(keys.entries[i].classId, id)) return i;
  return -1;
}

bool singleValued(uint32_t flags) {
  return (flags & KYT_SEL_KIND_MASK) == KYT_SEL_INSTANCE_DATA && !(flags & KYT_SEL_COLLECTION);
}

// The key value of one element: its stored value at the position of its class.
int keyOf(const SortKeyInfo &keys, const ValueCell &element, OwnedElement *out) {
  const int i = classIndex(keys, element);
  // One element of a class without a pinned entry stops the whole sort; it is not skipped.
  if (i < 0) return KYT_ST_OUTSIDE_FAMILY;
  if (!singleValued(keys.entries[i].flags)) return KYT_ST_BAD_SORT_KEY;
  const standin::Instance *obj = standin::model().instance(element.payload.i);
  if (!obj) return KYT_ST_OUTSIDE_FAMILY;
  const int32_t p = keys.entries[i].position;
  // Positions count from 1: with three stored values, position 3 reads values[2], while 0 and 4
  // give NIL, which sorts first.
  const Value v = p > 0 && static_cast<size_t>(p) <= obj->values.size() ? obj->values[static_cast<size_t>(p - 1)] : Value::nil();
  // The flags tested above describe the declared item; this tests what is really stored, as
  // compareKeys can only take single values.
  if (v.kind == Value::Kind::Collection || v.kind == Value::Kind::Tuple) return KYT_ST_BAD_SORT_KEY;
  *out = OwnedElement{v.cell, v.body};
  return 0;
}

// NIL first, then by the order of the values' class.
int compareKeys(const StoredElement &a, const StoredElement &b) {
  const bool nilA = a.cell.classNumber == KYT_NIL, nilB = b.cell.classNumber == KYT_NIL;
  // Two NIL keys count as equal, so the next key or the original order decides. compareElements is
  // reached only with two real values.
  if (nilA || nilB) return nilA == nilB ? 0 : (nilA ? -1 : 1);
  return standin::compareElements(a, b);
}

void *resultBlock(size_t size) {
  void *p = standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size));
  // Clears one byte more than was asked for, so giveBlock has to supply that extra byte. The zeros
  // are what make fresh entries and keys count as not pinned.
  std::memset(p, 0, size + 1);
  return p;
}

}  // namespace

namespace standin {

int sortByKeys(const StoredCollection &c, const std::vector<std::vector<OwnedElement>> &keys,
               const std::vector<int32_t> &orders, ValueCell *result) {
  // Indices are sorted instead of elements, so that keys[x] keeps belonging to c.elements[x].
  std::vector<uint32_t> order(c.elements.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  // The first key that differs decides. With orders 1 and 2 and the rows (5, 1), (5, 3), (NIL, 2),
  // the third comes first for its NIL, then the second before the first because 3 precedes 1 in
  // descending order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    for (size_t k = 0; k < orders.size(); ++k) {
      const StoredElement a = keys[x][k].view(), b = keys[y][k].view();
      const bool nil = a.cell.classNumber == KYT_NIL || b.cell.classNumber == KYT_NIL;
      int cmp = compareKeys(a, b);
      // Only a comparison of two real values is turned round; turning a NIL comparison too would
      // put NIL keys last in descending order.
      if (orders[k] == 2 && !nil) cmp = -cmp;
      if (cmp) return cmp < 0;
    }
    // Equal rows must answer false in both directions, as the sort needs a strict order;
    // stable_sort then keeps their original sequence.
    return false;
  });
  ValueCell cell{};
  // The new collection takes over the kind, element class and element layout of the source, which
  // itself stays unchanged.
  StoredCollection &r = standin::newCollection(c.kind, c.elementClass, &cell);
  r.width = c.width;
  r.elementFlags = c.elementFlags;
  r.typeParameters = c.typeParameters;
  r.arraySize = c.arraySize;
  for (uint32_t i : order) standin::appendElement(r, c.elements[i]);
  *result = cell;
  return 0;
}

}  // namespace standin

extern "C" {

int vql_OtlStGetSokeyinfo(MethodContext *, int32_t classCount, SortKeyInfo **keys) {
  if (int st = standin::enter("vql_OtlStGetSokeyinfo")) return st;
  if (classCount < 1) return KYT_ST_NO_INFO;
  // The header and its entries share one block, with the entries directly behind the header, so
  // they are released together.
  auto *block = static_cast<char *>(resultBlock(sizeof(SortKeyInfo) + static_cast<size_t>(classCount) * sizeof(SortKeyEntry)));
  auto *head = reinterpret_cast<SortKeyInfo *>(block);
  head->classCount = classCount;
  head->entries = reinterpret_cast<SortKeyEntry *>(block + sizeof(SortKeyInfo));
  *keys = head;
  return 0;
}

int vql_OtlStPinSokeyinfo(MethodContext *, SortKeyInfo *keys, const ValueCell *classId, int32_t position, int,
                          uint32_t flags, const uint8_t *typeParams, int32_t classIndex) {
  if (int st = standin::enter("vql_OtlStPinSokeyinfo")) return st;
  // The index counts from 0: for three classes 0 to 2 are accepted.
  if (!keys || !classId || classIndex < 0 || classIndex >= keys->classCount) return KYT_ST_NO_INFO;
  SortKeyEntry &e = keys->entries[classIndex];
  e.classId = *classId;
  e.position = position;
  e.flags = flags;
  // Without type parameters the entry keeps the bytes it has, zeros in a fresh block.
  if (typeParams) std::memcpy(e.typeParams, typeParams, sizeof e.typeParams);
  e.pinned = 1;
  return 0;
}

int vql_OtlStOidSort(MethodContext *, int, const ValueCell *collection, ValueCell, int32_t,
                     SortKeyInfo *keys, int32_t order, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStOidSort")) return st;
  const StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (!keys) return KYT_ST_NO_INFO;
  // Rows of a single key let this sort share sortByKeys with the sort by several keys.
  std::vector<std::vector<OwnedElement>> rows(c->elements.size(), std::vector<OwnedElement>(1));
  for (size_t i = 0; i < c->elements.size(); ++i)
    if (int st = keyOf(*keys, c->elements[i].cell, &rows[i][0])) return st;
  return standin::sortByKeys(*c, rows, {order}, result);
}

int vql_OtlStGetMuSokeyinfo(MethodContext *, int32_t keyCount, int32_t classCount, MultiSortKeyInfo **keys) {
  if (int st = standin::enter("vql_OtlStGetMuSokeyinfo")) return st;
  // No classes at all is allowed: a sort of tuples by fields reads only the position, declared
  // class and order of a key, not its class entries.
  if (keyCount < 1 || keyCount > kMaxKeys || classCount < 0) return KYT_ST_NO_INFO;
  const size_t perKey = static_cast<size_t>(classCount) * sizeof(SortKeyEntry);
  const size_t size = sizeof(MultiSortKeyInfo) + static_cast<size_t>(keyCount) * (sizeof(MultiSortKey) + perKey);
  auto *block = static_cast<char *>(resultBlock(size));
  auto *head = reinterpret_cast<MultiSortKeyInfo *>(block);
  head->keyCount = keyCount;
  head->classCount = classCount;
  head->keys = reinterpret_cast<MultiSortKey *>(block + sizeof(MultiSortKeyInfo));
  // The block holds the header, then all keys, then one run of entries per key. With two keys and
  // three classes there are six entries, and the run of key 1 starts at the fourth.
  char *entries = block + sizeof(MultiSortKeyInfo) + static_cast<size_t>(keyCount) * sizeof(MultiSortKey);
  for (int32_t k = 0; k < keyCount; ++k) {
    head->keys[k].classes.classCount = classCount;
    head->keys[k].classes.entries = classCount ? reinterpret_cast<SortKeyEntry *>(entries + static_cast<size_t>(k) * perKey) : nullptr;
  }
  *keys = head;
  return 0;
}

int vql_OtlStPinMuSokeyinfo(MethodContext *, MultiSortKeyInfo *keys, ValueCell keyClass, int32_t keySize,
                            int32_t order, int32_t position, int32_t keyIndex) {
  if (int st = standin::enter("vql_OtlStPinMuSokeyinfo")) return st;
  if (!keys || keyIndex < 0 || keyIndex >= keys->keyCount) return KYT_ST_NO_INFO;
  MultiSortKey &k = keys->keys[keyIndex];
  k.declaredClass = keyClass;
  k.size = keySize;
  k.order = order;
  k.position = position;
  k.pinned = 1;
  return 0;
}

int vql_OtlStMultiOidSort(MethodContext *, int, const ValueCell *collection, MultiSortKeyInfo *keys, int,
                          ValueCell *result) {
  if (int st = standin::enter("vql_OtlStMultiOidSort")) return st;
  const StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (!keys) return KYT_ST_NO_INFO;
  std::vector<int32_t> orders;
  for (int32_t k = 0; k < keys->keyCount; ++k) {
    // A key that was never pinned is refused before any instance is read.
    if (!keys->keys[k].pinned) return KYT_ST_NO_INFO;
    orders.push_back(keys->keys[k].order);
  }
  std::vector<std::vector<OwnedElement>> rows(c->elements.size(), std::vector<OwnedElement>(orders.size()));
  for (size_t i = 0; i < c->elements.size(); ++i)
    for (int32_t k = 0; k < keys->keyCount; ++k)
      if (int st = keyOf(keys->keys[k].classes, c->elements[i].cell, &rows[i][static_cast<size_t>(k)])) return st;
  return standin::sortByKeys(*c, rows, orders, result);
}

}  // extern "C"
