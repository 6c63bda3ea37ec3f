// Arrays made with a fill value, and the List's current element: moves, insertion, replacement,
// removal and search (server/include/server/kyt.h gives the rules).
#include <server/kyt.h>

#include <cstring>

#include "../standin/internal.h"

namespace {

using standin::OwnedElement;
using standin::StoredCollection;
using standin::StoredElement;

// Null for a missing cell, an unknown collection or one of another kind, so callers answer all
// three with the same status.
StoredCollection *listAt(const ValueCell *cell) {
  StoredCollection *c = cell ? standin::findCollection(*cell) : nullptr;
  return c && c->kind == KYT_LIST ? c : nullptr;
}

int64_t count(const StoredCollection &c) { return static_cast<int64_t>(c.elements.size()); }

// The current element's index, or -1; one that lies outside the list counts as none.
int64_t currentOf(const ValueCell &list, const StoredCollection &c) {
  // The current element is kept apart from the collection, as an index under its serial. No entry
  // means no current element, and an index that has fallen outside the list is treated the same
  // way on reading.
  const auto &all = standin::world().lists.current;
  auto it = all.find(list.payload.i);
  if (it == all.end() || it->second < 0 || it->second >= count(c)) return -1;
  return it->second;
}

// A negative index removes the entry. The upper end is not checked here; currentOf does that when
// it reads.
void setCurrent(const ValueCell &list, int64_t index) {
  auto &all = standin::world().lists.current;
  if (index < 0) all.erase(list.payload.i);
  else all[list.payload.i] = index;
}

// The values an insertion brings: one value (kept in one), or the elements of a collection cell.
bool valuesToInsert(const StoredCollection &into, const ValueCell &value, OwnedElement &one,
                    std::vector<StoredElement> &out) {
  if (!standin::isCollectionCell(value)) {
    if (!standin::fitsCollection(into, value)) return false;
    // The element in out is a view of one, so the caller has to keep one alive until the insertion
    // is done.
    one = standin::ownElement(value);
    out.push_back(one.view());
    return true;
  }
  const StoredCollection *from = standin::findCollection(value);
  if (!from) return false;
  // The first element that does not fit ends the collecting with false. Nothing has been inserted
  // by then, so a collection goes in as a whole or not at all.
  for (const StoredElement e : from->elements) {
    if (!standin::fitsCollection(into, e)) return false;
    out.push_back(e);
  }
  return true;
}

}  // namespace

int vql_OtlStGenArrayFromClass(MethodContext *, int, const ValueCell *classObject, int32_t width,
                               uint32_t elementFlags, const void *typeParameters, int32_t, int,
                               int32_t elementNumber, const ValueCell *fill, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStGenArrayFromClass")) return st;
  if (!classObject || classObject->classNumber != KYT_CLASS_OBJECT) return KYT_ST_BAD_COLLECTION;
  // A temporary collection with just the element class and flags, which lets the fill value be
  // tested before a real collection is created.
  StoredCollection probe;
  probe.elementClass = *classObject;
  probe.elementFlags = elementFlags;
  // Zero elements are allowed and give an empty array, but the fill value must be present and fit
  // even then.
  if (elementNumber < 0 || !fill || !standin::fitsCollection(probe, *fill)) return KYT_ST_NOT_ADDED;
  ValueCell cell{};
  StoredCollection &c = standin::newCollection(KYT_ARRAY, *classObject, &cell);
  c.width = width;
  c.elementFlags = elementFlags;
  if (typeParameters) std::memcpy(&c.typeParameters, typeParameters, sizeof c.typeParameters);
  c.arraySize = elementNumber;
  // The fill value is taken over once and its view appended each time, so a count of 3 gives three
  // equal elements.
  const OwnedElement e = standin::ownElement(*fill);
  c.elements.reserve(static_cast<size_t>(elementNumber));
  for (int32_t i = 0; i < elementNumber; ++i) standin::appendElement(c, e.view());
  *result = cell;
  return 0;
}

int vql_OtlStGetCollectionType(MethodContext *, const ValueCell *collection, uint32_t *kind,
                               int32_t *n) {
  if (int st = standin::enter("vql_OtlStGetCollectionType")) return st;
  const StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  *kind = c->kind;
  *n = static_cast<int32_t>(c->elements.size());
  return 0;
}

// Origin 0 counts from the first element, 1 from the last and 2 from the current one. In a list of
// five, origin 1 with offset -1 makes index 3 current. A failed move leaves the current element
// and positionWord as they were.
int vql_OtlStPostByOffsetForList(MethodContext *, const ValueCell *list, int origin, int32_t offset,
                                 int32_t *positionWord) {
  if (int st = standin::enter("vql_OtlStPostByOffsetForList")) return st;
  StoredCollection *c = listAt(list);
  if (!c) return KYT_ST_BAD_COLLECTION;
  const int64_t n = count(*c);
  if (n == 0) return KYT_ST_LIST_NO_ELEMENTS;
  int64_t from = 0;
  switch (origin) {
    case 0: from = 0; break;
    case 1: from = n - 1; break;
    case 2:
      from = currentOf(*list, *c);
      if (from < 0) return KYT_ST_NO_CURRENT;
      break;
    default: return KYT_ST_BAD_COLLECTION;
  }
  // Added in 64 bits, so a large offset cannot overflow before the range test.
  const int64_t to = from + offset;
  if (to < 0 || to >= n) {
    // Crossing the whole list from one end has its own status. With five elements, origin 0 and
    // offset 5 is outside the list, while offset -1 is the end of the scan, as is every miss that
    // starts from the current element.
    const bool pastFarEnd = (origin == 0 && to >= n) || (origin == 1 && to < 0);
    return pastFarEnd ? int{KYT_ST_OUTSIDE_LIST} : int{KYT_ST_END_OF_SCAN};
  }
  setCurrent(*list, to);
  // The position handed back counts from zero, and the caller may pass null when it is not wanted.
  if (positionWord) *positionWord = static_cast<int32_t>(to);
  return 0;
}

int vql_OtlStInsVal(MethodContext *, const ValueCell *list, const ValueCell *value, int before) {
  if (int st = standin::enter("vql_OtlStInsVal")) return st;
  StoredCollection *c = listAt(list);
  if (!c || !value) return KYT_ST_BAD_COLLECTION;
  if (c->frozen) return KYT_ST_REFUSED;
  const int64_t current = currentOf(*list, *c);
  // Only an empty list can take values without a current element, because there is just one place
  // for them.
  if (count(*c) > 0 && current < 0) return KYT_ST_NO_CURRENT;
  OwnedElement one;
  std::vector<StoredElement> values;
  if (!valuesToInsert(*c, *value, one, values)) return KYT_ST_INSERT_REFUSED;
  // With index 2 current, values go in at 2 when placed before it and at 3 when placed after. Two
  // values put before it move the current index to 4. An insertion into an empty list sets no
  // current element, so one must be chosen before the next insertion.
  const int64_t at = count(*c) == 0 ? 0 : (before ? current : current + 1);
  c->elements.insert(static_cast<size_t>(at), values);
  // The index was built for the old elements; replacement and removal drop it for the same reason.
  standin::dropIndex(*c);
  // The current element stays the same element.
  if (current >= 0 && before) setCurrent(*list, current + static_cast<int64_t>(values.size()));
  return 0;
}

int vql_OtlStRepVal(MethodContext *, const ValueCell *list, const ValueCell *value, int) {
  if (int st = standin::enter("vql_OtlStRepVal")) return st;
  StoredCollection *c = listAt(list);
  if (!c || !value) return KYT_ST_BAD_COLLECTION;
  if (c->frozen) return KYT_ST_REFUSED;
  const int64_t current = currentOf(*list, *c);
  if (current < 0) return KYT_ST_NO_CURRENT;
  // Tested before the old element is given up, so a value that does not fit leaves the list
  // unchanged.
  if (!standin::fitsCollection(*c, *value)) return KYT_ST_NOT_ADDED;
  const OwnedElement e = standin::ownElement(*value);
  c->elements.replace(static_cast<size_t>(current), e.view());
  standin::dropIndex(*c);
  return 0;
}

int vql_OtlStRmvCrntVal(MethodContext *, const ValueCell *list) {
  if (int st = standin::enter("vql_OtlStRmvCrntVal")) return st;
  StoredCollection *c = listAt(list);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->frozen) return KYT_ST_REFUSED;
  const int64_t current = currentOf(*list, *c);
  if (current < 0) return KYT_ST_NO_CURRENT;
  c->elements.erase(static_cast<size_t>(current));
  standin::dropIndex(*c);
  // Without this the old index would silently name the element that followed the removed one. The
  // caller has to position again before the next change at the current element.
  setCurrent(*list, -1);
  return 0;
}

int vql_OtlStSearchList(MethodContext *, const ValueCell *list, const ValueCell *value) {
  if (int st = standin::enter("vql_OtlStSearchList")) return st;
  StoredCollection *c = listAt(list);
  if (!c || !value) return KYT_ST_BAD_COLLECTION;
  // An empty list has a status of its own, different from a value that was not found.
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  if (!standin::fitsCollection(*c, *value)) return KYT_ST_NOT_IN_LIST;
  const OwnedElement probe = standin::ownElement(*value);
  const standin::ElementKey key = standin::keyOf(probe.view());
  // Settles a missing value before the scan, which is needed only to learn the index.
  if (!standin::contains(*c, key)) return KYT_ST_NOT_IN_LIST;
  // The scan starts at the first element, not at the current one, so among duplicates the first
  // becomes current. When the search fails the current element is left alone.
  for (size_t i = 0; i < c->elements.size(); ++i)
    if (standin::keyOf(c->elements[i]) == key) {
      setCurrent(*list, static_cast<int64_t>(i));
      return 0;
    }
  return KYT_ST_NOT_IN_LIST;
}

namespace standin {

// Gives -1 both for a cell that is no list and for a list without a current element.
int64_t listPosition(const ValueCell &list) {
  const StoredCollection *c = listAt(&list);
  return c ? currentOf(list, *c) : -1;
}

void setListPosition(const ValueCell &list, int64_t index) { setCurrent(list, index); }

}  // namespace standin
