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
  std::string timeFormat = "HH:MI:SS";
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
  mutable std::unordered_map<std::string, int32_t> index;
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
const std::unordered_map<std::string, int32_t> &ensureIndex(const StoredCollection &c);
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
