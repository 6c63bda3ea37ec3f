// The objects of the stand-in world: collections, their elements and their scans.
#include <server/kyt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal.h"
#include "model.h"

namespace standin {

namespace {

// A record read from a stored body; bytes the body does not keep (the tail of a Time) read zero.
template <class T>
T readAt(std::string_view body, size_t offset = 0) {
  T v{};
  if (body.size() > offset) std::memcpy(&v, body.data() + offset, std::min(sizeof v, body.size() - offset));
  return v;
}

// Bytes of the body a collection element keeps: Time and TimeStamp without their last 4 bytes.
size_t storedBodySize(uint16_t cls, const void *body) {
  switch (cls) {
    case KYT_REAL: return 8;
    case KYT_DATE: return sizeof(DateValue);
    case KYT_TIME: return 24;
    case KYT_TIMESTAMP: return 32;
    case KYT_STRING: return std::strlen(static_cast<const char *>(body));
    default: return 0;
  }
}

// A Decimal as sign, magnitude and scale, trailing fraction zeros taken off.
struct DecimalParts {
  bool negative = false;
  uint64_t magnitude = 0;
  int scale = 0;
};

DecimalParts decimalOf(std::string_view body) {
  DecimalTypeInfo type = readAt<DecimalTypeInfo>(body);
  DecimalParts d;
  const size_t length = std::min<size_t>(type.length, body.size() - sizeof type);
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(body[sizeof type + i]);
    d.magnitude = d.magnitude * 10 + (byte >> 4);
    if (i + 1 < length) d.magnitude = d.magnitude * 10 + (byte & 0xF);
    else d.negative = (byte & 0xF) == KYT_DECIMAL_MINUS;
  }
  d.scale = type.scale;
  while (d.scale > 0 && d.magnitude % 10 == 0) d.magnitude /= 10, --d.scale;
  if (d.magnitude == 0) d.negative = false, d.scale = 0;
  return d;
}

__int128 scaledTo(const DecimalParts &d, int scale) {
  __int128 v = d.magnitude;
  for (int i = d.scale; i < scale; ++i) v *= 10;
  return d.negative ? -v : v;
}

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t dayOf(const DateValue &d) {
  const int64_t year = d.era == 0 ? 1 - d.year : d.year;
  return daysFromCivil(year, d.month, d.day);
}

// Microseconds since the day's start in the zone's own reckoning, moved to zone zero.
int64_t instantOf(const TimeRecord &t) {
  const int64_t minutes = t.hour * 60 + t.minute - (t.zoneHours * 60 + t.zoneMinutes);
  return (minutes * 60 + t.second) * 1000000 + t.microsecond;
}

// The value of an element as a number that orders it, for the classes that have one.
bool ordinalOf(const StoredElement &e, int64_t &out) {
  const ValueCell &c = e.cell;
  switch (c.classNumber) {
    case KYT_SHORT: out = c.payload.s; return true;
    case KYT_INTEGER: out = c.payload.i; return true;
    case KYT_BOOLEAN: out = c.payload.b != 0; return true;
    case KYT_DATE: out = dayOf(readAt<DateValue>(e.body)); return true;
    case KYT_TIME: out = instantOf(readAt<TimeRecord>(e.body, 4)); return true;
    case KYT_TIMESTAMP:
      out = dayOf(readAt<DateValue>(e.body, 4)) * 86400000000LL + instantOf(readAt<TimeRecord>(e.body, 12));
      return true;
    default: return false;
  }
}

template <class T>
int sign(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

uint16_t collectionClassOf(uint32_t kind) {
  return static_cast<uint16_t>(kCollectionClassBase + ((kind & KYT_COLLECTION_KIND_MASK) >> 23));
}

bool isCollectionCell(const ValueCell &cell) {
  return cell.classNumber >= kCollectionClassBase && cell.classNumber < kCollectionClassBase + 4;
}

StoredCollection *findCollection(const ValueCell &cell) {
  if (!isCollectionCell(cell)) return nullptr;
  StoredCollection *c = world().objects.collections.find(cell.payload.i);
  return c && collectionClassOf(c->kind) == cell.classNumber ? c : nullptr;
}

StoredCollection &newCollection(uint32_t kind, const ValueCell &elementClass, ValueCell *cell) {
  ObjectStore &store = world().objects;
  int32_t serial = store.nextSerial;
  // A collection of tuples carries their class number in the low 16 bits of its cell's payload,
  // where the library takes the class of the tuples it makes for it.
  if (elementClass.payload.i > 0 && elementClass.payload.i <= 0xFFFF &&
      model().isTupleClass(elementClass.family, elementClass.payload.i)) {
    const int32_t number = elementClass.payload.i;
    serial = (serial & ~0xFFFF) | number;
    if (serial < store.nextSerial) serial += 0x10000;
  }
  store.nextSerial = serial + 1;
  StoredCollection &c = store.collections.add(serial);
  c.kind = kind & KYT_COLLECTION_KIND_MASK;
  c.elementClass = elementClass;
  *cell = ValueCell{elementClass.family, collectionClassOf(c.kind), 0, {}};
  cell->payload.i = serial;
  return c;
}

void deleteCollection(const ValueCell &cell) {
  StoredCollection *c = findCollection(cell);
  if (!c) return;
  if (c->scan.open) release(Resource::Scan);
  world().objects.collections.erase(cell.payload.i);
}

namespace {
// Only a class the model may hold as a tuple class is asked about.
bool mayBeTuple(const ValueCell &value) {
  const uint16_t cls = value.classNumber;
  if (!value.payload.p || hasBody(cls) || isCollectionCell(value)) return false;
  switch (cls) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_BOOLEAN: case KYT_NIL: case KYT_EMPTY:
    case KYT_CLASS_OBJECT: case KYT_CLASS_OF_CLASS:
      return false;
    default:
      return model().isTupleClass(value.family, cls);
  }
}
}  // namespace

OwnedElement ownElement(const ValueCell &value) {
  if (mayBeTuple(value)) return storeTuple(value);
  OwnedElement e;
  e.cell = value;
  const uint16_t cls = value.classNumber;
  if (!hasBody(cls) || !value.payload.p) return e;
  const void *body = value.payload.p;
  if (cls == KYT_BYTESEQUENCE) {
    auto *v = static_cast<const ByteSequenceValue *>(body);
    e.body.assign(reinterpret_cast<const char *>(v->bytes), v->length);
  } else if (cls == KYT_DECIMAL) {
    auto *v = static_cast<const DecimalValue *>(body);
    e.body.assign(reinterpret_cast<const char *>(&v->type), sizeof v->type);
    e.body.append(reinterpret_cast<const char *>(v->digits), v->type.length);
  } else {
    e.body.assign(static_cast<const char *>(body), storedBodySize(cls, body));
  }
  e.cell.payload.p = nullptr;
  return e;
}

ElementKey keyOfOther(const StoredElement &e) {
  const ValueCell &c = e.cell;
  // Tuples are equal when their classes and fields are (the encoding holds both).
  if (isTupleElement(e)) return ElementKey::bytes(e.body);
  switch (c.classNumber) {
    case KYT_FLOAT: {
      const float f = c.payload.f == 0.0f ? 0.0f : c.payload.f;
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      return ElementKey::narrow(c.classNumber, bits);
    }
    case KYT_REAL: {
      double d = readAt<double>(e.body);
      if (d == 0.0) d = 0.0;
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      return ElementKey::narrow(c.classNumber, bits);
    }
    case KYT_DECIMAL: {
      const DecimalParts d = decimalOf(e.body);
      char key[2 + sizeof d.magnitude] = {d.negative ? '-' : '+', static_cast<char>(d.scale)};
      std::memcpy(key + 2, &d.magnitude, sizeof d.magnitude);
      return ElementKey::copied(key, sizeof key);
    }
    case KYT_STRING:
    case KYT_BYTESEQUENCE:
      return ElementKey::bytes(e.body);
  }
  int64_t ordinal = 0;
  if (ordinalOf(e, ordinal)) return ElementKey::narrow(c.classNumber, static_cast<uint64_t>(ordinal));
  return ElementKey::narrow(c.classNumber, static_cast<uint64_t>(c.family) << 32 | c.payload.u);
}

int compareElements(const StoredElement &a, const StoredElement &b) {
  const uint16_t cls = a.cell.classNumber;
  if ((cls == KYT_NIL) != (b.cell.classNumber == KYT_NIL)) return cls == KYT_NIL ? -1 : 1;
  if (cls != b.cell.classNumber) return sign(cls, b.cell.classNumber);
  if (isTupleElement(a) && isTupleElement(b)) {
    const int c = a.body.compare(b.body);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  int64_t x = 0, y = 0;
  switch (cls) {
    case KYT_FLOAT: return sign(a.cell.payload.f, b.cell.payload.f);
    case KYT_REAL: return sign(readAt<double>(a.body), readAt<double>(b.body));
    case KYT_DECIMAL: {
      DecimalParts p = decimalOf(a.body), q = decimalOf(b.body);
      const int scale = std::max(p.scale, q.scale);
      return sign(scaledTo(p, scale), scaledTo(q, scale));
    }
    case KYT_STRING:
    case KYT_BYTESEQUENCE: {
      const int c = a.body.compare(b.body);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  if (ordinalOf(a, x) && ordinalOf(b, y)) return sign(x, y);
  if (a.cell.family != b.cell.family) return sign(a.cell.family, b.cell.family);
  return sign(a.cell.payload.i, b.cell.payload.i);
}

bool fitsCollection(const StoredCollection &c, const StoredElement &element) {
  const ValueCell &value = element.cell;
  if (value.classNumber == KYT_NIL || value.classNumber == KYT_EMPTY || isCollectionCell(value))
    return false;
  if (c.elementFlags & KYT_SEL_CLASS_OBJECT) return value.classNumber == KYT_CLASS_OBJECT;
  if (value.family == c.elementClass.family &&
      value.classNumber == static_cast<uint16_t>(c.elementClass.payload.i))
    return true;
  // Instances of subclasses, and generic tuples for a tuple class, as the model says.
  return fitsByModel(c.elementClass, value);
}

bool fitsCollection(const StoredCollection &c, const ValueCell &value) {
  if (hasBody(value.classNumber) && !value.payload.p) return false;
  return fitsCollection(c, StoredElement{value, {}});
}

void appendElement(StoredCollection &c, const StoredElement &element) {
  if (c.indexed) c.index.add(keyOf(element));
  c.elements.push_back(element);
}

const ElementIndex &ensureIndex(const StoredCollection &c) {
  if (!c.indexed) {
    c.index.clear();
    c.index.reserve(c.elements.size());
    eachLookingAhead(c.elements, c.index, [&](size_t i) { return c.index.add(keyOf(c.elements[i])), true; });
    c.indexed = true;
  }
  return c.index;
}

bool contains(const StoredCollection &c, const ElementKey &key) { return ensureIndex(c).contains(key); }

void dropIndex(StoredCollection &c) {
  c.index.clear();
  c.indexed = false;
}

namespace {

// The 32-bit ordinal of a Short, Integer or Boolean payload.
int32_t smallOrdinal(uint16_t cls, uint32_t payload) {
  switch (cls) {
    case KYT_SHORT: return static_cast<int16_t>(payload);
    case KYT_BOOLEAN: return (payload & 0xFF) != 0;
    default: return static_cast<int32_t>(payload);
  }
}

// The key, made unsigned, above the position in one word, sorted: one word sorts as fast as it
// gets. Descending complements the key, so that equal keys keep their positions' order.
std::vector<uint64_t> sortedWords(std::span<const uint32_t> payloads, uint16_t cls, bool descending) {
  std::vector<uint64_t> words(payloads.size());
  for (size_t i = 0; i < payloads.size(); ++i) {
    uint32_t key = static_cast<uint32_t>(smallOrdinal(cls, payloads[i])) ^ 0x80000000u;
    if (descending) key = ~key;
    words[i] = static_cast<uint64_t>(key) << 32 | i;
  }
  std::stable_sort(words.begin(), words.end());
  return words;
}

// A text with its first 16 bytes as two big-endian words, zero-padded: the words compare as the
// bytes do, and most comparisons end there without reading the text itself.
struct Text {
  uint64_t lead[2];
  const char *bytes;
  uint32_t size;
  uint32_t at;
};
constexpr size_t kLead = sizeof(Text::lead);

std::vector<Text> sortedTexts(const ElementStore &elements, bool descending) {
  std::vector<Text> texts(elements.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string_view b = elements[i].body;
    Text &t = texts[i];
    t = {{0, 0}, b.data(), static_cast<uint32_t>(b.size()), static_cast<uint32_t>(i)};
    for (size_t k = 0; k < kLead; ++k)
      t.lead[k / 8] = t.lead[k / 8] << 8 | (k < b.size() ? static_cast<uint8_t>(b[k]) : 0);
  }
  std::stable_sort(texts.begin(), texts.end(), [descending](const Text &a, const Text &b) {
    int cmp = a.lead[0] != b.lead[0] ? (a.lead[0] < b.lead[0] ? -1 : 1)
              : a.lead[1] != b.lead[1] ? (a.lead[1] < b.lead[1] ? -1 : 1)
                                       : 0;
    if (cmp == 0 && a.size > kLead && b.size > kLead)
      cmp = std::string_view(a.bytes + kLead, a.size - kLead).compare(std::string_view(b.bytes + kLead, b.size - kLead));
    if (cmp == 0) cmp = a.size < b.size ? -1 : (b.size < a.size ? 1 : 0);
    return descending ? cmp > 0 : cmp < 0;
  });
  return texts;
}

bool isSmallOrdinal(uint16_t cls) { return cls == KYT_SHORT || cls == KYT_INTEGER || cls == KYT_BOOLEAN; }
bool isText(uint16_t cls) { return cls == KYT_STRING || cls == KYT_BYTESEQUENCE; }

// NIL elements, which only the instrument puts into a collection, come first in either order and
// the values after them in theirs. A store that keeps bare payloads holds no NIL.
bool holdsNil(const StoredCollection &c) {
  if (!c.elements.payloads(c.elements.front().cell.classNumber).empty()) return false;
  for (const StoredElement e : c.elements)
    if (e.cell.classNumber == KYT_NIL) return true;
  return false;
}

std::vector<uint32_t> nilsFirst(const StoredCollection &c, bool descending) {
  StoredCollection values;
  std::vector<uint32_t> order, at;
  for (uint32_t i = 0; i < c.elements.size(); ++i) {
    if (c.elements[i].cell.classNumber == KYT_NIL) {
      order.push_back(i);
    } else {
      values.elements.push_back(c.elements[i]);
      at.push_back(i);
    }
  }
  for (const uint32_t i : sortedOrder(values, descending)) order.push_back(at[i]);
  return order;
}

}  // namespace

// Each element's sort key is taken once, beside its position; equal keys keep the positions'
// order, ascending or descending alike.
std::vector<uint32_t> sortedOrder(const StoredCollection &c, bool descending) {
  const size_t n = c.elements.size();
  std::vector<uint32_t> order(n);
  if (n == 0) return order;
  if (holdsNil(c)) return nilsFirst(c, descending);
  auto byKeys = [&](auto keyOfElement) {
    using Key = decltype(keyOfElement(c.elements[0]));
    // Descending sorts the negated keys.
    std::vector<std::pair<Key, uint32_t>> keyed(n);
    for (size_t i = 0; i < n; ++i) {
      const Key k = keyOfElement(c.elements[i]);
      keyed[i] = {descending ? -k : k, static_cast<uint32_t>(i)};
    }
    std::stable_sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < n; ++i) order[i] = keyed[i].second;
  };
  const uint16_t cls = c.elements[0].cell.classNumber;
  int64_t probe = 0;
  if (const auto payloads = c.elements.payloads(cls); !payloads.empty() && isSmallOrdinal(cls)) {
    const std::vector<uint64_t> words = sortedWords(payloads, cls, descending);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(words[i]);
  } else if (cls == KYT_FLOAT || cls == KYT_REAL) {
    // NaN has no place among the numbers: it sorts after every one (before, descending), so that
    // the order stays a strict weak one.
    byKeys([](const StoredElement &e) {
      const double v = e.cell.classNumber == KYT_FLOAT ? static_cast<double>(e.cell.payload.f) : readAt<double>(e.body);
      return std::isnan(v) ? HUGE_VAL : v;
    });
  } else if (cls == KYT_DECIMAL) {
    int scale = 0;
    for (const StoredElement e : c.elements) scale = std::max(scale, decimalOf(e.body).scale);
    byKeys([scale](const StoredElement &e) { return scaledTo(decimalOf(e.body), scale); });
  } else if (isText(cls)) {
    const std::vector<Text> texts = sortedTexts(c.elements, descending);
    for (size_t i = 0; i < n; ++i) order[i] = texts[i].at;
  } else if (ordinalOf(c.elements[0], probe)) {
    byKeys([](const StoredElement &e) {
      int64_t v = 0;
      ordinalOf(e, v);
      return v;
    });
  } else {
    byKeys([](const StoredElement &e) {
      return (static_cast<int64_t>(e.cell.family) << 32) + (static_cast<int64_t>(e.cell.payload.i) + (int64_t{1} << 31));
    });
  }
  return order;
}

void appendSorted(const StoredCollection &c, bool descending, ElementStore &to) {
  if (c.elements.empty()) return;
  StoredElement e{c.elements[0].cell, {}};
  const uint16_t cls = e.cell.classNumber;
  if (const auto payloads = c.elements.payloads(cls); !payloads.empty() && cls == KYT_INTEGER) {
    // An Integer's key is its payload: the sorted words give back the elements themselves.
    for (const uint64_t word : sortedWords(payloads, cls, descending)) {
      const uint32_t key = static_cast<uint32_t>(word >> 32);
      e.cell.payload.u = (descending ? ~key : key) ^ 0x80000000u;
      to.push_back(e);
    }
    return;
  }
  if (isText(cls) && c.elements.holdsTexts(cls)) {
    // So is a short text's: one whole in its leading words is not read again.
    char bytes[kLead];
    for (const Text &t : sortedTexts(c.elements, descending)) {
      if (t.size > kLead) {
        to.push_back(c.elements[t.at]);
        continue;
      }
      for (size_t k = 0; k < t.size; ++k) bytes[k] = static_cast<char>(t.lead[k / 8] >> (56 - 8 * (k % 8)));
      e.body = std::string_view(bytes, t.size);
      to.push_back(e);
    }
    return;
  }
  for (const uint32_t at : sortedOrder(c, descending)) to.append(c.elements, at);
}

ValueCell elementCell(const StoredElement &e, BodyKeeper keep, void *context) {
  // A tuple comes with value information of its own, which the object table hands out.
  if (isTupleElement(e)) return handOutTuple(e, 0);
  ValueCell cell = e.cell;
  const uint16_t cls = cell.classNumber;
  if (!hasBody(cls)) return cell;
  if (cls == KYT_BYTESEQUENCE) {
    ByteSequenceValue v{static_cast<uint32_t>(e.body.size()),
                        static_cast<uint8_t *>(keep(e.body.data(), e.body.size(), context))};
    cell.payload.p = keep(&v, sizeof v, context);
  } else if (cls == KYT_DECIMAL) {
    DecimalValue v{readAt<DecimalTypeInfo>(e.body), nullptr};
    v.digits = static_cast<uint8_t *>(keep(e.body.data() + sizeof v.type, e.body.size() - sizeof v.type, context));
    cell.payload.p = keep(&v, sizeof v, context);
  } else if (cls == KYT_STRING) {
    std::string text(e.body);
    text += '\0';
    cell.payload.p = keep(text.data(), text.size(), context);
  } else {
    // Time and TimeStamp come back whole, their last 4 bytes zero.
    std::string whole(e.body);
    whole.resize(cls == KYT_TIME ? sizeof(TimeValue) : cls == KYT_TIMESTAMP ? sizeof(TimeStampValue) : e.body.size());
    cell.payload.p = keep(whole.data(), whole.size(), context);
  }
  return cell;
}

std::string objectDigest(const ValueCell &cell) {
  const StoredCollection *c = findCollection(cell);
  if (!c) {
    // A class object stands for its class.
    const ClassRecord *k = cell.classNumber == KYT_CLASS_OBJECT ? model().cls(cell) : nullptr;
    return k ? model().digest(*k) : std::string();
  }
  static const char hexDigits[] = "0123456789abcdef";
  std::string out = "{kind " + std::to_string(c->kind) + ", " + std::to_string(c->elements.size()) + ":";
  for (const StoredElement e : c->elements) {
    out += ' ';
    const char *p = reinterpret_cast<const char *>(&e.cell);
    std::string bytes(p, sizeof e.cell);
    bytes += e.body;
    for (unsigned char ch : bytes) out += hexDigits[ch >> 4], out += hexDigits[ch & 0xF];
  }
  return out + "}";
}

// ---- the instrument's handles -------------------------------------------------------------------

void setTarget(uint16_t family, uint16_t classNumber, DecimalTypeInfo type) {
  ObjectStore &store = world().objects;
  store.hasTarget = true;
  store.targetClass = ValueCell{family, KYT_CLASS_OBJECT, 0, {}};
  store.targetClass.payload.i = classNumber;
  store.targetType = type;
}

void clearTarget() { world().objects.hasTarget = false; }

void freezeCollection(const ValueCell &cell, bool frozen) {
  if (StoredCollection *c = findCollection(cell)) c->frozen = frozen;
}

bool scanIsOpen(const ValueCell &cell) {
  const StoredCollection *c = findCollection(cell);
  return c && c->scan.open;
}

uint32_t typeParametersOf(const ValueCell &cell) {
  const StoredCollection *c = findCollection(cell);
  return c ? c->typeParameters : 0;
}

int collectionCount() { return static_cast<int>(world().objects.collections.size()); }

namespace {
// The Decimal type that holds each of the values: the largest scale, and digits enough for the
// longest integer part, at most 18 in all.
uint32_t decimalTypeOf(const std::vector<ValueCell> &values) {
  int scale = 0, integral = 1;
  for (const ValueCell &v : values) {
    if (v.classNumber != KYT_DECIMAL || !v.payload.p) continue;
    const DecimalTypeInfo &t = static_cast<const DecimalValue *>(v.payload.p)->type;
    scale = std::max<int>(scale, t.scale);
    integral = std::max<int>(integral, t.precision - t.scale);
  }
  const int precision = std::min(18, integral + scale);
  const DecimalTypeInfo type{'A', static_cast<uint8_t>(precision / 2 + 1), static_cast<uint8_t>(precision),
                             static_cast<uint8_t>(std::min(scale, precision))};
  uint32_t word = 0;
  std::memcpy(&word, &type, sizeof word);
  return word;
}
}  // namespace

ValueCell makeCollection(uint32_t kind, uint16_t family, uint16_t elementClass,
                         const std::vector<ValueCell> &elements) {
  ValueCell classId{family, KYT_CLASS_OBJECT, 0, {}};
  classId.payload.i = elementClass;
  ValueCell cell{};
  StoredCollection &c = newCollection(kind, classId, &cell);
  if (elementClass == KYT_CLASS_OBJECT) c.elementFlags = KYT_SEL_CLASS_OBJECT;
  c.elements.reserve(elements.size());
  for (const ValueCell &v : elements) {
    const OwnedElement e = ownElement(v);
    if (c.kind == KYT_SET && contains(c, keyOf(e.view()))) continue;
    appendElement(c, e.view());
  }
  if (elementClass == KYT_DECIMAL) c.typeParameters = decimalTypeOf(elements);
  return cell;
}

}  // namespace standin
