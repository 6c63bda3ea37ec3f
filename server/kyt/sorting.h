// The sorts of the object table that order elements by keys of their own (instances by data
// items, tuples by fields), shared by the sources that make the keys.
#pragma once

#include <vector>

#include "../standin/world.h"

namespace standin {

// Sorts the collection's elements by their keys (one row of keys per element, one order per key:
// 1 ascending, 2 descending, NIL keys first in both) into a new collection of the same kind,
// stable. 0.
int sortByKeys(const StoredCollection &c, const std::vector<std::vector<OwnedElement>> &keys,
               const std::vector<int32_t> &orders, ValueCell *result);

// A key of a tuple sort: the field's 1-based position, its class and the order.
struct FieldKey {
  int32_t position;
  ValueCell keyClass;
  int32_t order;
};
// Sorts a collection of tuples by its fields (kyt.h): 0, 1184061 or 1184071.
int sortTuplesByFields(const StoredCollection &c, const std::vector<FieldKey> &keys, ValueCell *result);

}  // namespace standin
