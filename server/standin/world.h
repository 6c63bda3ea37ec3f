// The state of the stand-in server, shared by its libraries. Each library that keeps state
// between calls adds its part here, so that a snapshot copies all of it.
#pragma once

#include <server/kyt.h>
#include <server/schema.h>
#include <server/standin.h>
#include <server/storemgr.h>

#include <cstring>
#include <deque>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One block of a query, in the subpool of the call that opened it (kyt.h).
struct RvBlock {
  enum class Kind : uint8_t { ClassList, Property, PropertyList, Value, Comparison, Conjunction, Projection,
                              ProjectionBlock, Output };
  Kind kind = Kind::ClassList;
  ValueCell classId{};                // ClassList: this class
  RvBlock *next = nullptr;            // ClassList, Conjunction: the rest, null at the end
  std::string name;                   // Property
  RvBlock *property = nullptr;        // PropertyList: its Property; Comparison: its PropertyList
  RvBlock *classes = nullptr;         // PropertyList
  std::string text;                   // Value: a String's bytes
  uint16_t valueClass = 0;            // Value
  RvBlock *operand = nullptr;         // Comparison: its Value; Conjunction: its Comparison;
                                      // ProjectionBlock: its Projection
  std::vector<RvBlock *> columns;     // Projection: a PropertyList per column, null until pinned
  ValueCell collection{};             // Output
  bool bound = false;                 // Output
};

namespace standin {

// The retrieval subpool of the running call. A copy of the world takes whether it is open, never
// its blocks: no call is running when the world is copied.
struct RetrievalState {
  bool open = false;
  std::deque<RvBlock> blocks;
  RetrievalState() = default;
  RetrievalState(const RetrievalState &other) : open(other.open) {}
  RetrievalState &operator=(const RetrievalState &other) {
    open = other.open;
    blocks.clear();
    return *this;
  }
};

struct SessionState {
  LocaleRecord record{};
  std::string dateFormat = "YYYY/MM/DD";
  std::string timeFormat = "GG:II:SS";
  std::string am = "AM";
  std::string pm = "PM";
};

// ---- objects: collections and their scans ------------------------------------------------------

// Whether values of the class keep a body apart from their cell (the cell holds a pointer).
inline bool hasBody(uint16_t cls) {
  switch (cls) {
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
    case KYT_STRING: case KYT_BYTESEQUENCE: case KYT_DECIMAL:
      return true;
    default:
      return false;
  }
}

// One element as its collection holds it: the cell, its pointer null for a class with a body, and
// the bytes of the body. A view: it stays good until the collection changes.
struct StoredElement {
  ValueCell cell{};
  std::string_view body;
};

// An element value with storage of its own: a value to add, or to look for.
struct OwnedElement {
  ValueCell cell{};
  std::string body;
  StoredElement view() const { return {cell, body}; }
};

// The elements of one collection, in their order, each stored by the layout of its class: the
// 32-bit payload of a Short, Integer, Float or Boolean; the fixed-size body of a Real, Date, Time
// or TimeStamp; the place of the bytes of a String, ByteSequence or Decimal in one shared block;
// and for everything else the whole cell, with the place of its body if it has one. The first
// element chooses the layout; an element that does not fit it (another class, a cell with stray
// bits) turns the store into whole cells, so that every element comes back exactly as it went in.
class ElementStore {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = StoredElement;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = StoredElement;
    const_iterator() = default;
    const_iterator(const ElementStore *store, size_t at) : store_(store), at_(at) {}
    StoredElement operator*() const { return (*store_)[at_]; }
    const_iterator &operator++() { return ++at_, *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++at_; return was; }
    bool operator==(const const_iterator &other) const { return at_ == other.at_; }

   private:
    const ElementStore *store_ = nullptr;
    size_t at_ = 0;
  };

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  StoredElement operator[](size_t at) const;
  StoredElement front() const { return (*this)[0]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

  void push_back(const StoredElement &element);
  // Element at of from, added at the end (a copy of its record when both stores share a layout).
  void append(const ElementStore &from, size_t at);
  // The elements, each in turn, put before position at.
  void insert(size_t at, const std::vector<StoredElement> &elements);
  void erase(size_t at);
  void replace(size_t at, const StoredElement &element);
  void reserve(size_t elements);
  void clear();

  // The 32-bit payloads, one per element, when the store holds elements of class cls that way;
  // empty otherwise.
  std::span<const uint32_t> payloads(uint16_t cls) const;
  // Whether the store holds elements of class cls as texts: each with the same cell, but its bytes.
  bool holdsTexts(uint16_t cls) const { return layout_ == Layout::Texts && cls_ == cls; }

 private:
  enum class Layout : uint8_t { Unset, Payloads, Bodies, Texts, Cells };
  bool fits(const StoredElement &element) const;
  void choose(const StoredElement &element);
  void add(const StoredElement &element);  // one that fits
  void encode(const StoredElement &element, size_t at);
  void toCells();
  void compactIfWasteful();
  uint64_t keepBytes(std::string_view bytes);  // their place in bytes_

  Layout layout_ = Layout::Unset;
  uint16_t family_ = 0, cls_ = 0;     // of every element, except in whole cells
  uint32_t words_ = 0;                // 32-bit words per element
  size_t count_ = 0;
  size_t reserved_ = 0;               // elements asked for before the layout was chosen
  std::vector<uint32_t> records_;
  std::string bytes_;                 // texts, and the bodies of whole cells
  size_t unused_ = 0;                 // bytes of bytes_ that no element refers to any more
};

// The key under which equal elements meet (keyOf): a class and one 64-bit word for most classes,
// the bytes themselves for Strings, ByteSequences and Decimals. A view: a key made from an
// element's bytes stays good as long as those bytes do.
class ElementKey {
 public:
  static ElementKey narrow(uint16_t cls, uint64_t word);
  static ElementKey bytes(std::string_view bytes);            // refers to them
  static ElementKey copied(const void *bytes, size_t size);   // up to 16 bytes, held by the key
  bool wide() const { return wide_; }
  uint16_t keyClass() const { return cls_; }
  uint64_t word() const { return word_; }
  std::string_view text() const { return {outside_ ? outside_ : inside_, size_}; }
  uint64_t hash() const;
  bool operator==(const ElementKey &other) const;

 private:
  uint64_t word_ = 0;
  const char *outside_ = nullptr;
  uint32_t size_ = 0;
  uint16_t cls_ = 0;
  bool wide_ = false;
  char inside_[16] = {};
};

// Key -> occurrences, open addressing with linear probing: a narrow key sits in its 16-byte slot
// itself, so that most lookups touch one run of neighbouring slots; a wide key's bytes sit in one
// block of the index. Iteration (all) follows no particular order.
class ElementIndex {
 public:
  int32_t count(const ElementKey &key) const;   // its occurrences, 0 when absent
  // Ask the processor ahead of a lookup for the key's first slot, and once that has come, for
  // the bytes of the wide key it holds, so that the lookups of a loop's next elements overlap.
  void prefetch(const ElementKey &key) const;
  void prefetchBytes(const ElementKey &key) const;
  bool contains(const ElementKey &key) const { return count(key) != 0; }
  int32_t add(const ElementKey &key);           // one more occurrence; the occurrences before
  bool insert(const ElementKey &key);           // adds an absent key once; whether it was absent
  bool removeOne(const ElementKey &key);        // one occurrence fewer; whether the key was there
  size_t size() const { return size_; }         // distinct keys
  void clear();
  void reserve(size_t keys);
  // Whether pred(key, occurrences) holds for every key (it stops at the first that does not).
  template <class Pred>
  bool all(Pred pred) const {
    for (const Slot &s : slots_)
      if (s.occurrences && !pred(keyIn(s), s.occurrences)) return false;
    return true;
  }
  bool operator==(const ElementIndex &other) const;

 private:
  struct Slot {
    uint64_t word = 0;         // the narrow key's word, or the wide key's place in wide_
    uint32_t check = 0;        // the narrow key's class, or the top bit and the wide key's hash
    int32_t occurrences = 0;   // 0: an empty slot
  };
  static constexpr uint32_t kWide = 0x80000000u;
  static uint32_t checkOf(const ElementKey &key, uint64_t hash);
  bool matches(const Slot &s, const ElementKey &key, uint32_t check) const;
  size_t home(const Slot &s) const;
  size_t find(const ElementKey &key, uint64_t hash, uint32_t check) const;  // its slot, or the empty one
  ElementKey keyIn(const Slot &s) const;
  Slot &claim(const ElementKey &key);  // the key's slot, added with 0 occurrences when absent
  void rehash(size_t capacity);
  std::vector<Slot> slots_;
  std::string wide_;
  size_t size_ = 0;
  size_t unused_ = 0;  // bytes of wide_ that no key refers to any more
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
  ElementStore elements;
  // Element key -> occurrences. Built when first asked for (ensureIndex), so that a copy or a
  // sort that nobody asks about costs no index; while indexed is false its contents mean nothing.
  mutable ElementIndex index;
  mutable bool indexed = true;
  ScanState scan;
};

// The collections by serial number. The last one found is remembered, since an operation asks
// for the same collection several times in a row (it closes the scan, then works on it); a copy
// or an erase forgets it.
class CollectionTable {
 public:
  CollectionTable() = default;
  CollectionTable(const CollectionTable &other) : all_(other.all_) {}
  CollectionTable &operator=(const CollectionTable &other) {
    all_ = other.all_;
    forget();
    return *this;
  }
  StoredCollection *find(int32_t serial) {
    if (last_ && lastSerial_ == serial) return last_;
    auto it = all_.find(serial);
    if (it == all_.end()) return nullptr;
    lastSerial_ = serial;
    return last_ = &it->second;
  }
  StoredCollection &add(int32_t serial) { return all_[serial]; }
  void erase(int32_t serial) {
    if (serial == lastSerial_) forget();
    all_.erase(serial);
  }
  size_t size() const { return all_.size(); }

 private:
  void forget() {
    last_ = nullptr;
    lastSerial_ = 0;
  }
  std::unordered_map<int32_t, StoredCollection> all_;
  StoredCollection *last_ = nullptr;
  int32_t lastSerial_ = 0;
};

struct ObjectStore {
  int32_t nextSerial = 1;
  CollectionTable collections;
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
OwnedElement ownElement(const ValueCell &value);
ElementKey keyOf(const StoredElement &element);    // inline below
ElementKey keyOfOther(const StoredElement &element);  // the classes keyOf leaves to it
// -1, 0 or 1 by the order of the element class (the same classes and rules as the key).
int compareElements(const StoredElement &a, const StoredElement &b);
// Whether value may be an element of the collection: its class is the element class, or a
// class object in a collection of class objects. The second form asks it of a stored element.
bool fitsCollection(const StoredCollection &c, const ValueCell &value);
bool fitsCollection(const StoredCollection &c, const StoredElement &element);

// Adds one element, keeping the index.
void appendElement(StoredCollection &c, const StoredElement &element);
bool contains(const StoredCollection &c, const ElementKey &key);
// The index, built from the elements when it is not.
const ElementIndex &ensureIndex(const StoredCollection &c);
// Leaves the index to be built when it is next asked for.
void dropIndex(StoredCollection &c);
// The elements' positions in the order of the element class (compareElements), equal elements
// in their stored order.
std::vector<uint32_t> sortedOrder(const StoredCollection &c, bool descending);
// The elements of c in that order, added to the end of to.
void appendSorted(const StoredCollection &c, bool descending, ElementStore &to);

// The element as a cell whose body lives in storage the caller keeps (see kyt.h for the rules
// of the result pool and the caller's area).
using BodyKeeper = void *(*)(const void *bytes, size_t size, void *context);
ValueCell elementCell(const StoredElement &element, BodyKeeper keep, void *context);

// ---- inline: what every element loop calls --------------------------------------------------------
//
// Element loops run in libkyt and the store in libstandin: these stay in the header, so that a
// loop is one stretch of code and the processor can start the next element's memory reads while
// the last ones are still coming.

namespace detail {
// A body's place in a byte block: its offset in the high half, its size in the low.
inline uint64_t placeOf(size_t offset, size_t size) {
  return static_cast<uint64_t>(offset) << 32 | static_cast<uint32_t>(size);
}
inline size_t offsetOf(uint64_t place) { return static_cast<size_t>(place >> 32); }
inline size_t sizeOf(uint64_t place) { return static_cast<uint32_t>(place); }
inline std::string_view bytesAt(const std::string &block, uint64_t place) {
  return std::string_view(block).substr(offsetOf(place), sizeOf(place));
}
// Whether a and b hold the same bytes, compared a word at a time here rather than in a call.
inline bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
// The finaliser of MurmurHash3: every bit of h reaches every bit of the result.
inline uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}
}  // namespace detail

inline StoredElement ElementStore::operator[](size_t at) const {
  const uint32_t *r = records_.data() + at * words_;
  StoredElement e;
  e.cell = ValueCell{family_, cls_, 0, {}};
  switch (layout_) {
    case Layout::Payloads:
      e.cell.payload.u = r[0];
      break;
    case Layout::Bodies:
      e.body = std::string_view(reinterpret_cast<const char *>(r), words_ * sizeof(uint32_t));
      break;
    case Layout::Texts: {
      uint64_t place = 0;
      std::memcpy(&place, r, sizeof place);
      e.body = detail::bytesAt(bytes_, place);
      break;
    }
    case Layout::Cells: {
      std::memcpy(&e.cell, r, sizeof e.cell);
      uint64_t place = 0;
      std::memcpy(&place, r + sizeof e.cell / sizeof *r, sizeof place);
      e.body = detail::bytesAt(bytes_, place);
      break;
    }
    case Layout::Unset:
      break;
  }
  return e;
}

inline ElementKey ElementKey::narrow(uint16_t cls, uint64_t word) {
  ElementKey k;
  k.cls_ = cls;
  k.word_ = word;
  return k;
}

inline ElementKey ElementKey::bytes(std::string_view bytes) {
  ElementKey k;
  k.wide_ = true;
  k.outside_ = bytes.data();
  k.size_ = static_cast<uint32_t>(bytes.size());
  return k;
}

inline uint64_t ElementKey::hash() const {
  if (!wide_) return detail::mix(word_ + cls_ * 0x9E3779B97F4A7C15ull);
  const std::string_view t = text();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ t.size();
  size_t i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, t.data() + i, sizeof w);
    h = detail::mix(h ^ w);
  }
  uint64_t tail = 0;
  if (i < t.size()) std::memcpy(&tail, t.data() + i, t.size() - i);
  return detail::mix(h ^ tail);
}

inline bool ElementKey::operator==(const ElementKey &other) const {
  if (wide_ != other.wide_) return false;
  return wide_ ? detail::sameBytes(text(), other.text()) : cls_ == other.cls_ && word_ == other.word_;
}

inline uint32_t ElementIndex::checkOf(const ElementKey &key, uint64_t hash) {
  return key.wide() ? kWide | static_cast<uint32_t>(hash & ~kWide) : key.keyClass();
}

inline bool ElementIndex::matches(const Slot &s, const ElementKey &key, uint32_t check) const {
  if (s.check != check) return false;
  if (!(check & kWide)) return s.word == key.word();
  return detail::sameBytes(detail::bytesAt(wide_, s.word), key.text());
}

inline size_t ElementIndex::find(const ElementKey &key, uint64_t hash, uint32_t check) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot &s = slots_[i];
    if (!s.occurrences || matches(s, key, check)) return i;
  }
}

inline int32_t ElementIndex::count(const ElementKey &key) const {
  if (!size_) return 0;
  const uint64_t h = key.hash();
  return slots_[find(key, h, checkOf(key, h))].occurrences;
}

inline void ElementIndex::prefetch(const ElementKey &key) const {
  if (size_) __builtin_prefetch(&slots_[key.hash() & (slots_.size() - 1)]);
}

inline void ElementIndex::prefetchBytes(const ElementKey &key) const {
  if (!size_ || !key.wide()) return;
  const Slot &s = slots_[key.hash() & (slots_.size() - 1)];
  if (s.occurrences && (s.check & kWide)) __builtin_prefetch(wide_.data() + detail::offsetOf(s.word));
}

inline ElementKey keyOf(const StoredElement &e) {
  const ValueCell &c = e.cell;
  switch (c.classNumber) {
    case KYT_SHORT: return ElementKey::narrow(c.classNumber, static_cast<uint64_t>(int64_t{c.payload.s}));
    case KYT_INTEGER: return ElementKey::narrow(c.classNumber, static_cast<uint64_t>(int64_t{c.payload.i}));
    case KYT_BOOLEAN: return ElementKey::narrow(c.classNumber, c.payload.b != 0);
    case KYT_STRING:
    case KYT_BYTESEQUENCE: return ElementKey::bytes(e.body);
    default: return keyOfOther(e);
  }
}

// Calls step(i) for each element i of elements, in order, while it answers true, having asked
// index for the slot of the element some places ahead, and for the bytes of a wide key nearer:
// when the index is larger than the processor's caches, the lookups of several elements are then
// under way at once.
template <class Step>
void eachLookingAhead(const ElementStore &elements, const ElementIndex &index, Step step) {
  constexpr size_t kSlotAhead = 16, kBytesAhead = 8;
  const size_t n = elements.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kSlotAhead < n) index.prefetch(keyOf(elements[i + kSlotAhead]));
    if (i + kBytesAhead < n) index.prefetchBytes(keyOf(elements[i + kBytesAhead]));
    if (!step(i)) return;
  }
}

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

// ---- the schema model and what the object table hands out of it -------------------------------

struct SchemaState {
  SchemaHolder model;
  std::unordered_set<int32_t> temporaries;  // serials of collections handed out as temporary values
  bool hasColumns = false;                  // the target's column description
  std::vector<Column> targetColumns;
  ValueCell targetUserTuple{};
};

// ---- the session, the settings and the data manager ----------------------------------------------

struct SystemState {
  Session session;
  std::map<std::string, std::string, std::less<>> settings;  // NMgtAt: name -> value
  JournalReply journalReply = JournalReply::Echo;
  std::string journalText;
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
  SchemaState schema;
  SystemState system;
  RetrievalState retrieval;

  // Points the locale record's texts at this world's own strings.
  void relink();
};

World &world();

}  // namespace standin
