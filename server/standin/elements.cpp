// How a collection stores its elements (ElementStore) and finds them by key (ElementKey,
// ElementIndex); what the keys and bodies of each class are is objects.cpp's.
#include <algorithm>
#include <cstring>

#include "world.h"

namespace standin {

namespace {

using detail::bytesAt;
using detail::offsetOf;
using detail::placeOf;
using detail::sizeOf;

// Copies the payload's eight bytes as one number, whichever member was set, so that callers can
// test whether the upper 32 bits are in use.
uint64_t rawPayload(const ValueCell &cell) {
  uint64_t raw = 0;
  std::memcpy(&raw, &cell.payload, sizeof raw);
  return raw;
}

// A whole cell and the place of its body.
constexpr uint32_t kCellWords = (sizeof(ValueCell) + sizeof(uint64_t)) / sizeof(uint32_t);
// The record arithmetic rests on this size: 16 bytes of cell and 8 of place make 6 words.
static_assert(sizeof(ValueCell) == 16);

// Body sizes of the classes stored by their fixed-size body.
uint32_t fixedBodySize(uint16_t cls) {
  switch (cls) {
    case KYT_REAL: return 8;
    case KYT_DATE: return sizeof(DateValue);
    case KYT_TIME: return 24;
    case KYT_TIMESTAMP: return 32;
    default: return 0;
  }
}

// Classes whose value may be kept as a single 32-bit word.
bool isPayloadClass(uint16_t cls) {
  return cls == KYT_SHORT || cls == KYT_INTEGER || cls == KYT_FLOAT || cls == KYT_BOOLEAN;
}

bool isTextClass(uint16_t cls) { return cls == KYT_STRING || cls == KYT_BYTESEQUENCE || cls == KYT_DECIMAL; }

// The bytes of the bodies that a store or an index no longer uses are taken back once they are
// most of its block.
bool wasteful(size_t unused, size_t total) { return unused > 4096 && unused * 2 > total; }

}  // namespace

// ---- the store ------------------------------------------------------------------------------------

uint64_t ElementStore::keepBytes(std::string_view bytes) {
  // Bytes are only appended. Bodies that are erased or replaced stay in the block, counted in
  // unused_, until the store is rebuilt.
  const size_t offset = bytes_.size();
  bytes_.append(bytes);
  return placeOf(offset, bytes.size());
}

// Tells whether the current layout can hold the element without loss. Layouts other than Cells
// keep family and class once for the whole store, so one element that differs in either does not
// fit.
bool ElementStore::fits(const StoredElement &e) const {
  const ValueCell &c = e.cell;
  switch (layout_) {
    case Layout::Unset: return false;
    case Layout::Cells: return true;
    default: break;
  }
  if (c.family != family_ || c.classNumber != cls_ || c.reserved != 0) return false;
  switch (layout_) {
    // The record keeps one word, so a payload with anything in its upper half must go to Cells.
    case Layout::Payloads: return rawPayload(c) >> 32 == 0;
    case Layout::Bodies: return e.body.size() == words_ * sizeof(uint32_t);
    default: return e.body.size() <= UINT32_MAX;
  }
}

// The first element decides the layout, from the most compact that suits it to whole cells. A
// KYT_TIME body of 24 bytes, for example, gives Bodies with 6 words a record, and a string gives
// Texts with 2 words for the place of its bytes.
void ElementStore::choose(const StoredElement &e) {
  const ValueCell &c = e.cell;
  family_ = c.family;
  cls_ = c.classNumber;
  layout_ = Layout::Cells;
  words_ = kCellWords;
  if (c.reserved == 0) {
    if (isPayloadClass(cls_) && rawPayload(c) >> 32 == 0) {
      layout_ = Layout::Payloads;
      words_ = 1;
    } else if (fixedBodySize(cls_) != 0 && e.body.size() == fixedBodySize(cls_)) {
      layout_ = Layout::Bodies;
      words_ = fixedBodySize(cls_) / sizeof(uint32_t);
    } else if (isTextClass(cls_)) {
      layout_ = Layout::Texts;
      words_ = 2;
    }
  }
  // Records of Cells carry their own family and class, so the shared ones are cleared.
  if (layout_ == Layout::Cells) family_ = cls_ = 0;
  // A reserve() made before the first element could only note the number of elements; the width of
  // a record is known from here on.
  if (reserved_) records_.reserve(reserved_ * words_);
}

void ElementStore::encode(const StoredElement &e, size_t at) {
  uint32_t *r = records_.data() + at * words_;
  switch (layout_) {
    case Layout::Payloads:
      r[0] = e.cell.payload.u;
      break;
    case Layout::Bodies:
      std::memcpy(r, e.body.data(), e.body.size());
      break;
    case Layout::Texts: {
      const uint64_t place = keepBytes(e.body);
      std::memcpy(r, &place, sizeof place);
      break;
    }
    default: {
      // An empty body adds no bytes and is recorded as place 0.
      const uint64_t place = e.body.empty() ? 0 : keepBytes(e.body);
      std::memcpy(r, &e.cell, sizeof e.cell);
      std::memcpy(r + sizeof e.cell / sizeof *r, &place, sizeof place);
      break;
    }
  }
}

// Expects a layout that is already chosen and that fits the element. The records grow before
// encode runs, since it writes through a pointer into them.
void ElementStore::add(const StoredElement &e) {
  records_.resize(records_.size() + words_);
  encode(e, count_++);
}

void ElementStore::push_back(const StoredElement &element) {
  // A body that lives in this store's own block is copied first: the block may move.
  const char *p = element.body.data();
  if (!element.body.empty() && p >= bytes_.data() && p < bytes_.data() + bytes_.size()) {
    const std::string body(element.body);
    push_back(StoredElement{element.cell, body});
    return;
  }
  if (layout_ == Layout::Unset) choose(element);
  else if (!fits(element)) toCells();
  add(element);
}

void ElementStore::append(const ElementStore &from, size_t at) {
  // Records can be copied word for word only where they hold the value itself. Those of Texts and
  // Cells hold places in the other store's bytes_, which mean nothing in this one, so they go
  // through push_back.
  const bool sameLayout = layout_ == from.layout_ && family_ == from.family_ && cls_ == from.cls_ &&
                          (layout_ == Layout::Payloads || layout_ == Layout::Bodies);
  if (!sameLayout || &from == this) {
    push_back(from[at]);
    return;
  }
  const uint32_t *r = from.records_.data() + at * words_;
  records_.insert(records_.end(), r, r + words_);
  ++count_;
}

void ElementStore::insert(size_t at, const std::vector<StoredElement> &elements) {
  // Built anew, so that elements may be views into this very store.
  ElementStore out;
  // Going through push_back lets the new first element choose the layout afresh.
  out.reserve(count_ + elements.size());
  for (size_t i = 0; i < at; ++i) out.push_back((*this)[i]);
  for (const StoredElement &e : elements) out.push_back(e);
  for (size_t i = at; i < count_; ++i) out.push_back((*this)[i]);
  *this = std::move(out);
}

void ElementStore::erase(size_t at) {
  // Read before its record goes, because the size of its body is needed for unused_. Erasing the
  // last element keeps the layout; clear() returns the store to Unset.
  const StoredElement gone = (*this)[at];
  if (layout_ == Layout::Texts || layout_ == Layout::Cells) unused_ += gone.body.size();
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at * words_),
                 records_.begin() + static_cast<std::ptrdiff_t>((at + 1) * words_));
  --count_;
  compactIfWasteful();
}

void ElementStore::replace(size_t at, const StoredElement &element) {
  if (!fits(element)) {
    // Whole cells take any element: the store is rebuilt with it in place of the one it replaces.
    std::vector<StoredElement> one{element};
    // Worked out on a copy, so that element may be a view into this store until the result is
    // complete.
    ElementStore copy = *this;
    copy.erase(at);
    copy.insert(at, one);
    *this = std::move(copy);
    return;
  }
  // The old size must be taken before encode overwrites the record that leads to it.
  if (layout_ == Layout::Texts || layout_ == Layout::Cells) unused_ += (*this)[at].body.size();
  encode(element, at);
  compactIfWasteful();
}

void ElementStore::reserve(size_t elements) {
  if (layout_ == Layout::Unset) reserved_ = elements;
  else records_.reserve(elements * words_);
}

void ElementStore::clear() { *this = ElementStore(); }

// One word per element, in order. The span is also empty when the layout or class differs, so an
// empty result does not prove an empty store, and it holds only until the store changes.
std::span<const uint32_t> ElementStore::payloads(uint16_t cls) const {
  if (layout_ != Layout::Payloads || cls_ != cls) return {};
  return records_;
}

// Decodes each element from the old layout and adds it to a store set to Cells by hand, since
// choose could pick a narrower one. Unused bytes are left behind on the way.
void ElementStore::toCells() {
  ElementStore out;
  out.layout_ = Layout::Cells;
  out.words_ = kCellWords;
  out.records_.reserve(count_ * kCellWords);
  for (size_t i = 0; i < count_; ++i) out.add((*this)[i]);
  *this = std::move(out);
}

void ElementStore::compactIfWasteful() {
  // With 10000 bytes kept, 5001 unused ones lead to a rebuild; with 6000 kept, 4000 unused do not,
  // as they are within the 4096 allowed.
  if (!wasteful(unused_, bytes_.size())) return;
  ElementStore out;
  // The layout is carried over by hand because add, unlike push_back, does not choose one.
  out.layout_ = layout_;
  out.family_ = family_;
  out.cls_ = cls_;
  out.words_ = words_;
  out.records_.reserve(records_.size());
  for (size_t i = 0; i < count_; ++i) out.add((*this)[i]);
  *this = std::move(out);
}

// ---- keys -----------------------------------------------------------------------------------------

ElementKey ElementKey::copied(const void *bytes, size_t size) {
  ElementKey k;
  k.wide_ = true;
  // Input longer than the key's own buffer is cut to it.
  k.size_ = static_cast<uint32_t>(std::min(size, sizeof k.inside_));
  std::memcpy(k.inside_, bytes, k.size_);
  return k;
}

// ---- the index --------------------------------------------------------------------------------------

namespace {
// Capacities are powers of two, from this one up by doubling, because slots are found by masking
// with the capacity less one.
constexpr size_t kFirstCapacity = 16;
}  // namespace

size_t ElementIndex::home(const Slot &s) const {
  const size_t mask = slots_.size() - 1;
  // A wide key's check keeps the low bits of its hash, all that a home slot needs.
  if (s.check & kWide) return s.check & mask;
  // A narrow slot holds its whole key in check and word, so the hash can be computed again.
  return ElementKey::narrow(static_cast<uint16_t>(s.check), s.word).hash() & mask;
}

ElementKey ElementIndex::keyIn(const Slot &s) const {
  if (!(s.check & kWide)) return ElementKey::narrow(static_cast<uint16_t>(s.check), s.word);
  return ElementKey::bytes(bytesAt(wide_, s.word));
}

// Finds the key's slot or sets up a free one, whose occurrences are still 0. The caller must raise
// them at once: size_ already counts the key, and 0 marks a slot as free. Growth comes first
// because it moves slots; 16 slots take 12 keys and the 13th doubles them.
ElementIndex::Slot &ElementIndex::claim(const ElementKey &key) {
  // At most three quarters full, so that probes stay short.
  if ((size_ + 1) * 4 > slots_.size() * 3) rehash(std::max(kFirstCapacity, slots_.size() * 2));
  const uint64_t h = key.hash();
  const uint32_t check = checkOf(key, h);
  Slot &s = slots_[find(key, h, check)];
  if (s.occurrences) return s;
  s.check = check;
  if (key.wide()) {
    const std::string_view text = key.text();
    s.word = placeOf(wide_.size(), text.size());
    wide_.append(text);
  } else {
    s.word = key.word();
  }
  ++size_;
  return s;
}

int32_t ElementIndex::add(const ElementKey &key) {
  Slot &s = claim(key);
  // Returns how often the key was there before: 0 for the first, 1 for the second.
  return s.occurrences++;
}

bool ElementIndex::insert(const ElementKey &key) {
  Slot &s = claim(key);
  if (s.occurrences) return false;
  s.occurrences = 1;
  return true;
}

bool ElementIndex::removeOne(const ElementKey &key) {
  // Also covers an index that has no slots yet, where there is nothing to probe.
  if (!size_) return false;
  const uint64_t h = key.hash();
  size_t i = find(key, h, checkOf(key, h));
  if (!slots_[i].occurrences) return false;
  if (--slots_[i].occurrences) return true;
  // Must come before the slot is cleared, as the size of the text is read from its word.
  if (slots_[i].check & kWide) unused_ += sizeOf(slots_[i].word);
  --size_;
  // Moves back the slots after the gap that would no longer be found past it.
  const size_t mask = slots_.size() - 1;
  slots_[i] = Slot{};
  for (size_t j = (i + 1) & mask; slots_[j].occurrences; j = (j + 1) & mask) {
    const size_t at = home(slots_[j]);
    // A slot stays if its home lies after the gap i and no later than j, going round the end. With
    // 16 slots, gap 14 and j = 1, a home of 15 stays, while a home of 14 moves into the gap.
    const bool stays = i <= j ? (i < at && at <= j) : (i < at || at <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slots_[j] = Slot{};
    // The slot just emptied is the new gap, and the scan goes on until it meets a free slot.
    i = j;
  }
  // Same capacity: this rebuild serves only to drop the unused text.
  if (wasteful(unused_, wide_.size())) rehash(slots_.size());
  return true;
}

// The capacity must be a power of two with room for the keys held, or the probe below finds no
// free slot. Occurrences and size_ are unchanged.
void ElementIndex::rehash(size_t capacity) {
  std::vector<Slot> old;
  old.swap(slots_);
  std::string oldWide;
  oldWide.swap(wide_);
  slots_.assign(capacity, Slot{});
  unused_ = 0;
  const size_t mask = capacity - 1;
  for (Slot s : old) {
    if (!s.occurrences) continue;
    if (s.check & kWide) {
      const std::string_view text = bytesAt(oldWide, s.word);
      // The texts are packed into a new block, so each wide slot needs its new place.
      s.word = placeOf(wide_.size(), text.size());
      wide_.append(text);
    }
    // The old keys are distinct, so the first free slot will do and no keys are compared.
    size_t i = home(s);
    while (slots_[i].occurrences) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void ElementIndex::clear() {
  slots_.clear();
  wide_.clear();
  size_ = 0;
  unused_ = 0;
}

// Follows the three-quarters rule of claim: 20 keys need 32 slots, as 16 would take only 12. A
// smaller request does not shrink the index.
void ElementIndex::reserve(size_t keys) {
  size_t capacity = kFirstCapacity;
  while (keys * 4 > capacity * 3) capacity *= 2;
  if (capacity > slots_.size()) rehash(capacity);
}

bool ElementIndex::operator==(const ElementIndex &other) const {
  // With equal numbers of distinct keys, finding each key in the other with the same count leaves
  // no room for extra ones there. The order of slots plays no part.
  return size_ == other.size_ && all([&](const ElementKey &key, int32_t n) { return other.count(key) == n; });
}

}  // namespace standin
