// Iterators over collections, and the Array's element by position (server/include/server/kyt.h
// gives the rules).
#include <server/kyt.h>

#include <cstring>

#include "../standin/internal.h"

namespace {

using standin::IteratorState;
using standin::StoredCollection;

// Marks a cell as an iterator; the payload of such a cell is the serial under which its state is
// kept.
constexpr uint16_t kIteratorClass = 0x7C10;

// Passed to elementCell as the place to keep bytes: they are copied into a result-pool block. With
// size 0 a block is still requested, but nothing is copied.
void *poolKeep(const void *bytes, size_t size, void *) {
  void *p = standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size));
  if (size) std::memcpy(p, bytes, size);
  return p;
}

StoredCollection *collectionOf(int32_t serial) { return standin::world().objects.collections.find(serial); }

// The iterator behind a cell, with its collection; null when either is gone.
IteratorState *iteratorAt(const ValueCell *cell, StoredCollection **collection) {
  // The class number is tested first, so that the payload of some other cell is not taken for an
  // iterator serial.
  if (!cell || cell->classNumber != kIteratorClass) return nullptr;
  auto &all = standin::world().lists.iterators;
  auto it = all.find(cell->payload.i);
  if (it == all.end()) return nullptr;
  *collection = collectionOf(it->second.collection);
  return *collection ? &it->second : nullptr;
}

// Signed on purpose: positions run from -1, before the first element, to the count itself, after
// the last.
int64_t count(const StoredCollection &c) { return static_cast<int64_t>(c.elements.size()); }

}  // namespace

int vql_OtlStCreateIterator(MethodContext *, const ValueCell *collection, int fromTop, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStCreateIterator")) return st;
  const StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  standin::ListState &lists = standin::world().lists;
  const int32_t serial = lists.nextIterator++;
  IteratorState &it = lists.iterators[serial];
  it.collection = collection->payload.i;
  it.fromTop = fromTop != 0;
  // The position is an index in stored order for both directions. For five elements it starts at 0
  // from the top and at 4 from the bottom; for an empty collection at 0 or -1, and reading either
  // gives the end status.
  it.position = it.fromTop ? 0 : count(*c) - 1;
  // Matched by one release for each iterator that the two delete functions remove.
  standin::take(standin::Resource::Iterator);
  *result = ValueCell{collection->family, kIteratorClass, 0, {}};
  result->payload.i = serial;
  return 0;
}

int vql_OtlStDeleteAllIterator(MethodContext *, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlStDeleteAllIterator")) return st;
  if (!collection || !standin::findCollection(*collection)) return KYT_ST_BAD_COLLECTION;
  auto &all = standin::world().lists.iterators;
  for (auto it = all.begin(); it != all.end();) {
    if (it->second.collection != collection->payload.i) {
      ++it;
      continue;
    }
    // erase returns the following entry, so the loop advances by itself here and must not
    // increment as well.
    it = all.erase(it);
    standin::release(standin::Resource::Iterator);
  }
  return 0;
}

int vql_OtlStAdvanceIteratorPos(MethodContext *, const ValueCell *iterator, int32_t step) {
  if (int st = standin::enter("vql_OtlStAdvanceIteratorPos")) return st;
  StoredCollection *c = nullptr;
  IteratorState *it = iteratorAt(iterator, &c);
  if (!it) return KYT_ST_BAD_ITERATOR;
  const int64_t n = count(*c);
  // A step counts in the iterator's own direction: from index 4, a step of 1 leads to 3 when it
  // runs from the bottom. The step is widened before the sign changes, as the lowest 32-bit value
  // has no positive counterpart.
  const int64_t to = it->position + (it->fromTop ? step : -static_cast<int64_t>(step));
  if (to < 0 || to >= n) {
    // The iterator is parked just outside, however far the step went. With five elements, a step
    // of 3 from index 4 parks a top-down iterator at 5, and a step of -1 then returns to 4.
    it->position = to < 0 ? -1 : n;
    return KYT_ST_ITERATOR_END;
  }
  it->position = to;
  return 0;
}

int vql_OtlStDeleteIterator(MethodContext *, const ValueCell *iterator) {
  if (int st = standin::enter("vql_OtlStDeleteIterator")) return st;
  // An iterator whose collection is gone can still be deleted, or nothing would give it back.
  if (!iterator || iterator->classNumber != kIteratorClass ||
      !standin::world().lists.iterators.erase(iterator->payload.i))
    return KYT_ST_BAD_ITERATOR;
  standin::release(standin::Resource::Iterator);
  return 0;
}

int vql_OtlStGetElementByIterator(MethodContext *, const ValueCell *iterator, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStGetElementByIterator")) return st;
  StoredCollection *c = nullptr;
  IteratorState *it = iteratorAt(iterator, &c);
  if (!it) return KYT_ST_BAD_ITERATOR;
  // Checked on every read, as the position may be parked outside or the collection may have become
  // shorter since it was set.
  if (it->position < 0 || it->position >= count(*c)) return KYT_ST_ITERATOR_END;
  *result = standin::elementCell(c->elements[static_cast<size_t>(it->position)], poolKeep, nullptr);
  return 0;
}

int vql_OtlStSetIteratorPos(MethodContext *, const ValueCell *iterator, int toLast) {
  if (int st = standin::enter("vql_OtlStSetIteratorPos")) return st;
  StoredCollection *c = nullptr;
  IteratorState *it = iteratorAt(iterator, &c);
  if (!it) return KYT_ST_BAD_ITERATOR;
  // First and last mean stored order here, whatever direction the iterator runs in. In an empty
  // collection both results lie outside and read as the end.
  it->position = toLast ? count(*c) - 1 : 0;
  return 0;
}

int vql_OtlStRefVal(MethodContext *, const ValueCell *array, int32_t position, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStRefVal")) return st;
  const StoredCollection *c = array ? standin::findCollection(*array) : nullptr;
  if (!c || c->kind != KYT_ARRAY) return KYT_ST_BAD_COLLECTION;
  // Positions count from one: in an array of three, 1 to 3 are valid and 3 reads index 2.
  if (position < 1 || position > count(*c)) return KYT_ST_BAD_POSITION;
  *result = standin::elementCell(c->elements[static_cast<size_t>(position - 1)], poolKeep, nullptr);
  return 0;
}

namespace standin {
int iteratorCount() { return static_cast<int>(world().lists.iterators.size()); }
}  // namespace standin
