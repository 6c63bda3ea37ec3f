// The state of the stand-in server, shared by its libraries. Each library that keeps state
// between calls adds its part here, so that a snapshot copies all of it.
#pragma once

#include <server/standin.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

struct SessionState {
  LocaleRecord record{};
  std::string dateFormat = "YYYY/MM/DD";
  std::string timeFormat = "GG:II:SS";
  std::string am = "AM";
  std::string pm = "PM";
};

// ---- objects: collections and their scans ------------------------------------------------------

// One element of a collection, owned by the world: the cell with its payload for the classes that
// travel inline, and the bytes of the body for the others (the cell's pointer is then null).
struct StoredElement {
  ValueCell cell{};
  std::string body;
};

// The collection's one element scan. position indexes the elements in their stored order; one
// step before the first element in the scan's direction is -1 (from the top) or the count.
struct ScanState {
  bool open = false;
  bool fromTop = true;
  int64_t position = -1;
};

// Element key -> occurrences: the entries in one dense array, found through an open-addressed
// table of 8-byte slots (a hash tag and the entry's place), so that no key costs an allocation of
// its own and a lookup touches one run of neighbouring slots. The subset of std::unordered_map
// that the collections use; iteration follows no particular order.
class ElementIndex {
 public:
  using value_type = std::pair<std::string, int32_t>;
  using const_iterator = std::vector<value_type>::const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator find(const std::string &key) const;
  size_t count(const std::string &key) const { return find(key) == end() ? 0 : 1; }
  size_t size() const { return entries_.size(); }
  // The occurrences of key, 0 for a key not there yet (which is then added).
  int32_t &operator[](std::string key);
  std::pair<const_iterator, bool> try_emplace(std::string key, int32_t occurrences);
  void erase(const std::string &key);
  void clear();
  void reserve(size_t keys);
  bool operator==(const ElementIndex &other) const;

 private:
  struct Slot {
    uint32_t tag = 0;    // low bits of the key's hash, never 0 in a used slot
    uint32_t entry = 0;  // its place in entries_
  };
  static uint32_t tagOf(const std::string &key);
  size_t slotOf(const std::string &key, uint32_t tag) const;  // its slot, or the empty one it would take
  size_t add(std::string key, int32_t occurrences);  // the entry of key, added when missing
  void grow(size_t keys);
  std::vector<Slot> slots_;
  std::vector<value_type> entries_;
};

struct StoredCollection {
  uint32_t kind = KYT_BAG;      // CollectionKind
  ValueCell elementClass{};     // {family, 1, class number}
  int32_t width = 0;            // as the creator gave them; kept, not used
  uint32_t elementFlags = 0;
  uint32_t typeParameters = 0;
  int32_t arraySize = 0;
  bool frozen = false;          // every change answers -1 (changes refused)
  std::vector<StoredElement> elements;
  // Element key -> occurrences. Built when first asked for (ensureIndex), so that a copy or a
  // sort that nobody asks about costs no index; while indexed is false its contents mean nothing.
  mutable ElementIndex index;
  mutable bool indexed = true;
  ScanState scan;
};

struct ObjectStore {
  int32_t nextSerial = 1;
  std::unordered_map<int32_t, StoredCollection> collections;
  bool hasTarget = false;
  ValueCell targetClass{};          // the class of the call's target, {family, 1, class number}
  DecimalTypeInfo targetType{};     // its type parameters (Decimal, Time, TimeStamp)
};

// The class number of a collection cell of each kind: {element family, this, 0, serial}.
constexpr uint16_t kCollectionClassBase = 0x7C00;
uint16_t collectionClassOf(uint32_t kind);
bool isCollectionCell(const ValueCell &cell);

// The stored collection behind a cell, or null.
StoredCollection *findCollection(const ValueCell &cell);
// A new collection in the world; its cell in *cell.
StoredCollection &newCollection(uint32_t kind, const ValueCell &elementClass, ValueCell *cell);
void deleteCollection(const ValueCell &cell);

// An owned copy of an element value, and the key under which equal values meet: numbers by value,
// Decimals by value whatever their scale, texts and bytes by their bytes, dates and times by
// instant, objects by identity.
StoredElement storeElement(const ValueCell &value);
std::string keyOf(const StoredElement &element);
// -1, 0 or 1 by the order of the element class (the same classes and rules as the key).
int compareElements(const StoredElement &a, const StoredElement &b);
// Whether value may be an element of the collection: its class is the element class, or a
// class object in a collection of class objects.
bool fitsCollection(const StoredCollection &c, const ValueCell &value);

// Adds one element, keeping the index.
void appendElement(StoredCollection &c, StoredElement element);
bool contains(const StoredCollection &c, const std::string &key);
void rebuildIndex(StoredCollection &c);
// The index, built from the elements when it is not.
const ElementIndex &ensureIndex(const StoredCollection &c);
// Leaves the index to be built when it is next asked for.
void dropIndex(StoredCollection &c);
// The elements' positions in the order of the element class (compareElements), equal elements
// in their stored order.
std::vector<uint32_t> sortedOrder(const StoredCollection &c, bool descending);

// The element as a cell whose body lives in storage the caller keeps (see kyt.h for the rules
// of the result pool and the caller's area).
using BodyKeeper = void *(*)(const void *bytes, size_t size, void *context);
ValueCell elementCell(const StoredElement &element, BodyKeeper keep, void *context);

// ---- lists and iterators ------------------------------------------------------------------------

// A List's current element and the iterators of every collection, by serial number. Positions
// index the elements in their stored order; a position that no longer lies inside its collection
// (after elements went away) counts as none.
struct IteratorState {
  int32_t collection = 0;  // serial number of the collection
  int64_t position = 0;    // -1 before the first element, the count past the last
  bool fromTop = true;     // advancing moves toward the tail
};

struct ListState {
  std::unordered_map<int32_t, int64_t> current;  // list serial -> its current element
  int32_t nextIterator = 1;
  std::unordered_map<int32_t, IteratorState> iterators;
};

struct World {
  World();
  World(const World &other);
  World &operator=(const World &other);

  SessionState session;
  int32_t clockSeconds = 0;
  int32_t clockMicroseconds = 0;
  std::set<std::string> debugOptions;
  std::map<Resource, int> held;
  ObjectStore objects;
  ListState lists;

  // Points the locale record's texts at this world's own strings.
  void relink();
};

World &world();

}  // namespace standin
