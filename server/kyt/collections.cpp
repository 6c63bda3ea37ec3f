// Collections of the object table: creation, membership, set algebra, scans, sorting and
// aggregates, over the world's stored collections (server/standin/objects.cpp).
#include <server/kyt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../standin/internal.h"
#include "../standin/model.h"
#include "sorting.h"

namespace {

using standin::ElementKey;
using standin::OwnedElement;
using standin::StoredCollection;
using standin::StoredElement;

// Null stands both for a missing cell and for a cell that names no collection. The callers turn it
// into the status that suits their argument.
StoredCollection *collectionAt(const ValueCell *cell) {
  return cell ? standin::findCollection(*cell) : nullptr;
}

ValueCell booleanCell(bool b) {
  ValueCell c{KYT_SYSTEM_FAMILY, KYT_BOOLEAN, 0, {}};
  c.payload.i = b ? 1 : 0;
  return c;
}

// A new collection that takes everything but its elements from model.
StoredCollection &newLike(const StoredCollection &model, uint32_t kind, ValueCell *cell) {
  // The new collection's cell is written here, before the caller has filled in any elements.
  // Callers that can still fail or still read their arguments therefore pass a local cell.
  StoredCollection &c = standin::newCollection(kind, model.elementClass, cell);
  c.width = model.width;
  c.elementFlags = model.elementFlags;
  c.typeParameters = model.typeParameters;
  c.arraySize = model.arraySize;
  return c;
}

bool isSet(const StoredCollection &c) { return c.kind == KYT_SET; }

// The first position of the greatest (isMax) or least of n values: one pass for the value, in
// eight lanes that do not wait on each other (nor on where the value lies), so that the processor
// takes several elements at once, then one to the first element that holds it.
template <bool isMax, class Number>
size_t firstExtreme(const Number *values, size_t n) {
  auto better = [](Number x, Number y) { return isMax ? std::max(x, y) : std::min(x, y); };
  constexpr size_t kLanes = 8;
  Number lanes[kLanes];
  // Starting every lane from values[0] needs n to be at least 1, which the caller ensures by
  // testing for empty payloads. It also keeps lanes that see no further value from bringing in a
  // foreign number.
  std::fill(lanes, lanes + kLanes, values[0]);
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (size_t k = 0; k < kLanes; ++k) lanes[k] = better(lanes[k], values[i + k]);
  // The values left after the last full round go to lane 0. With n = 19, two rounds take 16 values
  // and this loop takes the last 3.
  for (; i < n; ++i) lanes[0] = better(lanes[0], values[i]);
  Number y = lanes[0];
  for (size_t k = 1; k < kLanes; ++k) y = better(y, lanes[k]);
  // y is one of the values, so the search always finds it. It stops at the first of several equal
  // values, which is what makes the result the first position whatever lane held it.
  return static_cast<size_t>(std::find(values, values + n, y) - values);
}

bool sameElementClass(const StoredCollection &a, const StoredCollection &b) {
  // If either side holds class objects, both must, and the element class ids are then not compared
  // at all. Otherwise family and number have to agree.
  if ((a.elementFlags | b.elementFlags) & KYT_SEL_CLASS_OBJECT)
    return (a.elementFlags & b.elementFlags & KYT_SEL_CLASS_OBJECT) != 0;
  return a.elementClass.family == b.elementClass.family &&
         a.elementClass.payload.i == b.elementClass.payload.i;
}

// Adds one element; a Set skips a value it holds, or refuses it when unique is asked.
int addOne(StoredCollection &c, const StoredElement &e, const ElementKey &key, int isUnique) {
  if (isSet(c)) {
    // A Set's index may have been left unbuilt, for example by copyInto or dropIndex. It has to be
    // complete before insert can tell a held value from a new one.
    standin::ensureIndex(c);
    // insert both tests and records the key. On success the element must therefore be pushed as
    // well, or index and elements would disagree.
    if (!c.index.insert(key)) return isUnique ? KYT_ST_DUPLICATE : 0;
  } else if (c.indexed) {
    // Lists and Bags keep duplicates, so the key is merely counted, and only when an index is
    // being kept. Without one there is nothing to update.
    c.index.add(key);
  }
  c.elements.push_back(e);
  return 0;
}

// Element at of from, added to c as addOne adds it.
void addFrom(StoredCollection &c, const StoredCollection &from, size_t at) {
  const StoredElement e = from.elements[at];
  const ElementKey key = standin::keyOf(e);
  if (isSet(c)) {
    standin::ensureIndex(c);
    // The key is already in the Set, so the element is skipped silently. addFrom has no way to
    // report a duplicate, and callers that must refuse one check beforehand.
    if (!c.index.insert(key)) return;
  } else if (c.indexed) {
    c.index.add(key);
  }
  c.elements.append(from.elements, at);
}

// Every element of from, added to c as addOne adds it.
void addAll(StoredCollection &c, const StoredCollection &from) {
  if (isSet(c)) standin::ensureIndex(c);
  // The lambda returns true for every element, added or skipped, so the walk covers all of from.
  // from must not be c itself, because c.elements grows during the walk.
  standin::eachLookingAhead(from.elements, c.index, [&](size_t i) { return addFrom(c, from, i), true; });
}

void copyInto(StoredCollection &to, const StoredCollection &from) {
  // Duplicates can only be a problem when something other than a Set is copied into a Set. In all
  // other cases the elements are taken over as a whole, without computing a key.
  if (!isSet(to) || isSet(from)) {
    to.elements = from.elements;
    // A Set's index is asked for at its next add; the others wait until someone asks.
    if (isSet(to)) to.index = standin::ensureIndex(from);
    else standin::dropIndex(to);
    return;
  }
  // Here duplicates have to go: a Bag of 3, 3, 5 becomes a Set of 3, 5. The source's size is an
  // upper bound for the number of keys.
  to.index.reserve(from.elements.size());
  addAll(to, from);
}

void *poolKeep(const void *bytes, size_t size, void *) {
  // The block comes from the result pool, so callers get a pointer they need not free one by one.
  // A size of 0 still asks for a block but copies nothing, so bytes may then be null.
  void *p = standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size));
  if (size) std::memcpy(p, bytes, size);
  return p;
}

// The packed digits of value in length bytes (2 * length - 1 digit places, the sign last), in a
// new result-pool block.
uint8_t *packedDigits(__int128 value, int length) {
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -value : value;
  // The buffer limits length to at most 10 bytes, and length must be at least 1. Digits of value
  // beyond the 2 * length - 1 places are dropped without notice, so callers check the range first.
  uint8_t digits[10] = {};
  // Hands out decimal digits from the lowest upwards, so the bytes below have to be filled from
  // the last to the first.
  auto next = [&magnitude] {
    const auto d = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
    return d;
  };
  // The last byte holds the lowest digit in its high half and the sign in its low half. For -123
  // in 3 bytes it takes the 3 and the minus, the next byte becomes 0x12 and the first 0x00.
  digits[length - 1] = static_cast<uint8_t>(next() << 4 | (negative ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS));
  for (int i = length - 2; i >= 0; --i) {
    // The low half is the less significant digit, so it has to be drawn before the high half.
    // Swapping the two calls would exchange the digits of each pair.
    const uint8_t low = next();
    digits[i] = static_cast<uint8_t>(next() << 4 | low);
  }
  return static_cast<uint8_t *>(poolKeep(digits, static_cast<size_t>(length), nullptr));
}

// With an area the descriptor of a Decimal result is filled and points at its digits.
void describeDecimal(ResultArea *area, uint8_t *digits) {
  if (!area) return;
  area->state = 1;
  area->reserved = 0;
  area->capacity = 10;
  // This replaces the caller's buffer pointer with the address of the digits in the result pool.
  // Nothing is copied into the buffer the area had before.
  area->buffer = reinterpret_cast<char *>(digits);
}

// A Decimal result of precision 18: header and digits from the result pool.
ValueCell decimalResult(__int128 value, int scale, ResultArea *area) {
  // Ten bytes give 19 digit places, one more than the precision of 18. Callers keep the value
  // below 10^18 in size, so no digit is lost.
  DecimalValue v{{'A', 10, 18, static_cast<uint8_t>(scale)}, packedDigits(value, 10)};
  describeDecimal(area, v.digits);
  ValueCell c{KYT_SYSTEM_FAMILY, KYT_DECIMAL, 0, {}};
  // v is local, so the header is copied to the pool as well. The copy keeps pointing at the
  // digits, which have a pool block of their own.
  c.payload.p = poolKeep(&v, sizeof v, nullptr);
  return c;
}

ValueCell realResult(double d, ResultArea *area) {
  ValueCell c{KYT_SYSTEM_FAMILY, KYT_REAL, 0, {}};
  // With room for 8 bytes the value goes into the caller's buffer and the cell points there, so
  // the next result written to the same area overwrites it. A missing or smaller area falls back
  // to the pool.
  if (area && area->capacity >= static_cast<int32_t>(sizeof d)) {
    std::memcpy(area->buffer, &d, sizeof d);
    c.payload.p = area->buffer;
  } else {
    c.payload.p = poolKeep(&d, sizeof d, nullptr);
  }
  return c;
}

// An element handed back to the caller, by the rules of the result pool and the caller's area.
ValueCell handOut(const StoredElement e, ResultArea *area, int32_t scanOf = 0) {
  // A tuple of a scan comes in the value information the scan refills, when there is one.
  if (standin::isTupleElement(e)) return standin::handOutTuple(e, scanOf);
  const uint16_t cls = e.cell.classNumber;
  if (area && cls == KYT_STRING && area->capacity > 0) {
    // One byte is kept for the terminator, and a longer string is cut without a status. With a
    // capacity of 8, a string of 10 characters comes back as its first 7.
    const size_t n = std::min(e.body.size(), static_cast<size_t>(area->capacity) - 1);
    std::memcpy(area->buffer, e.body.data(), n);
    area->buffer[n] = '\0';
    ValueCell c = e.cell;
    c.payload.p = area->buffer;
    return c;
  }
  if (area && cls == KYT_BYTESEQUENCE) {
    // Bytes need no terminator, so the whole capacity counts. A capacity of zero or less gives a
    // sequence of length 0 rather than a fall back to the pool.
    const size_t room = area->capacity > 0 ? static_cast<size_t>(area->capacity) : 0;
    const size_t n = std::min(e.body.size(), room);
    if (n) std::memcpy(area->buffer, e.body.data(), n);
    // The length is that of the cut copy. The bytes lie in the caller's area, while the small
    // header describing them always comes from the pool.
    ByteSequenceValue v{static_cast<uint32_t>(n), reinterpret_cast<uint8_t *>(area->buffer)};
    ValueCell c = e.cell;
    c.payload.p = poolKeep(&v, sizeof v, nullptr);
    return c;
  }
  if (area && cls == KYT_REAL) {
    double d = 0;
    // The body is a run of bytes with no promise of alignment, so the double is copied out and not
    // read through a cast pointer.
    std::memcpy(&d, e.body.data(), sizeof d);
    return realResult(d, area);
  }
  // Everything not handled above arrives here: NIL elements, the remaining classes, and every
  // non-tuple element when there is no area. Bytes the cell has to point at are placed in the pool
  // through poolKeep.
  ValueCell c = standin::elementCell(e, poolKeep, nullptr);
  if (area && cls == KYT_DECIMAL) {
    // elementCell has just built this header, and the area is made to describe the same digits, as
    // describeDecimal does for computed results.
    auto *v = static_cast<DecimalValue *>(c.payload.p);
    area->state = 1;
    area->reserved = 0;
    area->capacity = 10;
    area->buffer = reinterpret_cast<char *>(v->digits);
  }
  return c;
}

bool ordered(uint16_t cls) {
  // These are the classes for which a greatest and a least element are given. Sums are narrower:
  // totalOf takes only the five numeric ones.
  switch (cls) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_REAL: case KYT_DECIMAL:
    case KYT_STRING: case KYT_BYTESEQUENCE: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      return true;
    default:
      return false;
  }
}

uint16_t elementClassOf(const StoredCollection &c) { return static_cast<uint16_t>(c.elementClass.payload.i); }

// Sign, magnitude and scale of a stored Decimal; the scale as the element has it.
struct Decimal {
  __int128 value = 0;
  int scale = 0;
};
Decimal decimalOf(const StoredElement e) {
  DecimalTypeInfo type{};
  // The body begins with the type information, and the packed digits follow directly after it.
  std::memcpy(&type, e.body.data(), sizeof type);
  Decimal d;
  d.scale = type.scale;
  bool negative = false;
  // The loop ends at the stated length or at the end of the body, whichever comes first. A length
  // of 0 gives the value 0.
  for (size_t i = 0; i < type.length && sizeof type + i < e.body.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(e.body[sizeof type + i]);
    d.value = d.value * 10 + (byte >> 4);
    // Each byte holds two digits except the last, whose low half is the sign. The bytes 0x12 and
    // 3-with-minus give 1, 12, 123 and finally -123; with scale 2 that stands for -1.23.
    if (i + 1 < type.length) d.value = d.value * 10 + (byte & 0xF);
    else negative = (byte & 0xF) == KYT_DECIMAL_MINUS;
  }
  if (negative) d.value = -d.value;
  return d;
}

constexpr __int128 kDecimalLimit = static_cast<__int128>(1000000000000000000LL);  // 10^18

bool isNilElement(const StoredElement &e) { return e.cell.classNumber == KYT_NIL; }

// The sum of a collection's numbers in the class of the sum, and how many there are (NIL
// elements are none): 0, 8 or 1184094.
struct Total {
  // cls decides which sum counts: integer for Short and Integer, real for Float and Real, decimal
  // together with scale for Decimal. The other sums stay 0.
  uint16_t cls = 0;
  int64_t integer = 0;
  double real = 0;
  __int128 decimal = 0;
  int scale = 0;
  // Counts only elements that hold a value. It is the divisor of an average, and 0 tells the
  // callers that every element was NIL.
  int64_t values = 0;
};
int totalOf(const StoredCollection &c, Total &t) {
  t.cls = elementClassOf(c);
  switch (t.cls) {
    case KYT_SHORT:
    case KYT_INTEGER:
      // payloads may come back empty, and then the slower walk below does the work. A Short is
      // narrowed to 16 bits before it is added, so that its sign counts: the low half 0xFFFE adds
      // -2.
      if (const auto payloads = c.elements.payloads(t.cls); !payloads.empty()) {
        // The common case adds the stored payloads themselves.
        if (t.cls == KYT_SHORT)
          for (const uint32_t u : payloads) t.integer += static_cast<int16_t>(u);
        else
          for (const uint32_t u : payloads) t.integer += static_cast<int32_t>(u);
        t.values = static_cast<int64_t>(payloads.size());
        return 0;
      }
      // The comma ties the count to the addition, so a NIL element changes neither. Adding up in
      // 64 bits leaves the 32-bit range check to the caller.
      for (const StoredElement e : c.elements)
        if (!isNilElement(e)) t.integer += t.cls == KYT_SHORT ? e.cell.payload.s : e.cell.payload.i, ++t.values;
      return 0;
    case KYT_FLOAT:
      for (const StoredElement e : c.elements)
        if (!isNilElement(e)) t.real += e.cell.payload.f, ++t.values;
      // The sum is kept as a double but has to fit a float. Two elements of 3e38 add up to 6e38,
      // beyond the float range of about 3.4e38, and give KYT_ST_OVERFLOW for the average as well.
      return std::isfinite(static_cast<float>(t.real)) ? 0 : KYT_ST_OVERFLOW;
    case KYT_REAL:
      for (const StoredElement e : c.elements) {
        if (isNilElement(e)) continue;
        double d = 0;
        std::memcpy(&d, e.body.data(), sizeof d);
        t.real += d;
        ++t.values;
      }
      return std::isfinite(t.real) ? 0 : KYT_ST_OVERFLOW;
    case KYT_DECIMAL: {
      // The elements may differ in scale, so a first pass finds the largest. Only then can the
      // second pass bring every value to it before adding.
      for (const StoredElement e : c.elements)
        if (!isNilElement(e)) t.scale = std::max(t.scale, decimalOf(e).scale);
      for (const StoredElement e : c.elements) {
        if (isNilElement(e)) continue;
        ++t.values;
        Decimal d = decimalOf(e);
        // Appending zeros raises a value to the common scale. With 1.5 and 2.25 the scale is 2, 15
        // becomes 150, and 150 + 225 gives 375, which is 3.75.
        for (int i = d.scale; i < t.scale; ++i) d.value *= 10;
        t.decimal += d.value;
        // The bound is 10^36, while a signed __int128 reaches about 1.7 * 10^38. It is tested
        // after each addition, so a partial sum that is too large fails even if later elements
        // would bring it down again.
        if (t.decimal >= kDecimalLimit * kDecimalLimit || -t.decimal >= kDecimalLimit * kDecimalLimit)
          return KYT_ST_OVERFLOW;
      }
      return 0;
    }
    default:
      return KYT_ST_NOT_ORDERED;
  }
}

// A Decimal header the caller prepared for the result: type 'A', its digits not yet there.
bool isPrepared(const ValueCell *result) {
  // A Decimal cell with a payload is read through here, so result must be initialised before the
  // call: its pointer has to be null or lead to a real header.
  return result && result->classNumber == KYT_DECIMAL && result->payload.p &&
         !static_cast<const DecimalValue *>(result->payload.p)->digits;
}

// The total divided by n fills the prepared header at its precision and scale, cut toward zero;
// 8 when it needs more digits than the precision.
int fillPrepared(const Total &t, int64_t n, ValueCell *result, ResultArea *area) {
  auto *header = static_cast<DecimalValue *>(result->payload.p);
  // The precision is brought into 1 to 18, which also keeps the byte length computed below within
  // the buffer of packedDigits.
  const int precision = std::clamp<int>(header->type.precision, 1, 18), scale = header->type.scale;
  __int128 limit = 1;
  // limit becomes the first number with too many digits: for precision 3 it is 1000, so 999 fits
  // and 1000 does not.
  for (int i = 0; i < precision; ++i) limit *= 10;
  __int128 units = 0;
  if (t.cls == KYT_FLOAT || t.cls == KYT_REAL) {
    // Scaling before truncating keeps the wanted places: 2.0 / 3 at scale 2 is 66.66..., cut to 66
    // units, which is 0.66.
    const double v = std::trunc(t.real / static_cast<double>(n) * std::pow(10.0, scale));
    // Written as a negated "less than" so that NaN fails too. The test has to precede the
    // conversion, which is undefined for a double outside the integer's range.
    if (!(std::fabs(v) < 1e19)) return KYT_ST_OVERFLOW;
    units = static_cast<__int128>(v);
  } else {
    // The exact total at its own scale, brought to the header's; the division cuts toward zero.
    __int128 total = t.cls == KYT_DECIMAL ? t.decimal : t.integer;
    __int128 divisor = n;
    // At most one of the two scaling loops runs. This one raises the total when the header has
    // more places, and its check before each step keeps the product below 10^37, which __int128
    // can hold.
    for (int s = t.cls == KYT_DECIMAL ? t.scale : 0; s < scale; ++s) {
      if (total >= kDecimalLimit * kDecimalLimit || -total >= kDecimalLimit * kDecimalLimit) return KYT_ST_OVERFLOW;
      total *= 10;
    }
    // When the header has fewer places, the divisor grows instead, so that only one division cuts.
    // A total of 375 at scale 2, divided by n = 2 for scale 1, gives 375 / 20 = 18, which is 1.8.
    for (int s = scale; s < (t.cls == KYT_DECIMAL ? t.scale : 0); ++s) divisor *= 10;
    units = total / divisor;
  }
  // Up to this point the caller's header is untouched, so after KYT_ST_OVERFLOW it still counts as
  // prepared.
  if (units >= limit || -units >= limit) return KYT_ST_OVERFLOW;
  header->type.tag = 'A';
  // Half the precision plus one leaves room for the sign: precision 5 takes 3 bytes with exactly 5
  // places, and precision 4 takes 3 bytes with one leading zero.
  header->type.length = static_cast<uint8_t>(precision / 2 + 1);
  // With digits set, the header no longer passes isPrepared. To use it again for a prepared
  // result, the caller has to clear the pointer first.
  header->digits = packedDigits(units, header->type.length);
  describeDecimal(area, header->digits);
  return 0;
}

}  // namespace

extern "C" {

int vql_OtlGetTargetClass(MethodContext *, ValueCell *classId) {
  if (int st = standin::enter("vql_OtlGetTargetClass")) return st;
  const standin::ObjectStore &store = standin::world().objects;
  // The store keeps a single target for all callers. Without one the output stays unwritten, and
  // vql_OtlGetTargetDecimal depends on the same flag.
  if (!store.hasTarget) return KYT_ST_BAD_COLLECTION;
  *classId = store.targetClass;
  return 0;
}

int vql_OtlGetTargetDecimal(MethodContext *, DecimalTypeInfo *type) {
  if (int st = standin::enter("vql_OtlGetTargetDecimal")) return st;
  const standin::ObjectStore &store = standin::world().objects;
  if (!store.hasTarget) return KYT_ST_BAD_COLLECTION;
  *type = store.targetType;
  return 0;
}

int vql_OtlStGenSetFromClass(MethodContext *, int, const ValueCell *elementClass, int32_t width,
                             uint32_t elementFlags, const void *typeParameters, int32_t,
                             int, uint32_t kindFlags, int32_t arraySize, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStGenSetFromClass")) return st;
  if (!elementClass) return KYT_ST_BAD_COLLECTION;
  StoredCollection &c = standin::newCollection(kindFlags, *elementClass, result);
  c.width = width;
  c.elementFlags = elementFlags;
  // The full size of the collection's own field is read, so the caller's block must be at least
  // that long. Null leaves the field as newCollection set it.
  if (typeParameters) std::memcpy(&c.typeParameters, typeParameters, sizeof c.typeParameters);
  c.arraySize = arraySize;
  return 0;
}

int vql_OtlStGetClass(MethodContext *, const ValueCell *collection, ValueCell *elementClass) {
  if (int st = standin::enter("vql_OtlStGetClass")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  *elementClass = c->elementClass;
  return 0;
}

int vql_OtlStCopySet(MethodContext *, int, const ValueCell *source, int, int, uint32_t kindFlags,
                     ValueCell *result) {
  if (int st = standin::enter("vql_OtlStCopySet")) return st;
  StoredCollection *from = collectionAt(source);
  if (!from) return KYT_ST_BAD_COLLECTION;
  // The new cell is held locally until the copy is done, because source is still read after the
  // new collection exists. This lets result be the same cell as source.
  ValueCell cell{};
  copyInto(newLike(*from, kindFlags, &cell), *standin::findCollection(*source));
  *result = cell;
  return 0;
}

int vql_OtlStAddVal(MethodContext *, const ValueCell *collection, const ValueCell *element,
                    int isUnique) {
  if (int st = standin::enter("vql_OtlStAddVal")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->frozen) return KYT_ST_REFUSED;
  if (!element || !standin::fitsCollection(*c, *element)) return KYT_ST_NOT_ADDED;
  // The element is copied before it is stored, and a tuple is retagged with the collection's
  // element class. The key is taken only after that, so it belongs to the element as stored.
  OwnedElement e = standin::ownElement(*element);
  standin::retagTuple(e, c->elementClass);
  return addOne(*c, e.view(), standin::keyOf(e.view()), isUnique);
}

int vql_OtlStAppend(MethodContext *, int, const ValueCell *target, const ValueCell *argument,
                    int isUnique, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStAppend")) return st;
  StoredCollection *to = collectionAt(target);
  StoredCollection *from = collectionAt(argument);
  if (!to || !from) return KYT_ST_BAD_COLLECTION;
  if (to->frozen) return KYT_ST_REFUSED;
  // Nothing is appended unless everything can be.
  standin::ElementIndex seen;
  if (!sameElementClass(*to, *from)) return KYT_ST_NOT_ADDED;
  // Only a Set that must stay unique needs this pass. Without isUnique, addAll simply skips the
  // duplicates.
  if (isSet(*to) && isUnique)
    for (const StoredElement e : from->elements) {
      const ElementKey key = standin::keyOf(e);
      // contains finds values the target already holds, and seen finds values that occur twice in
      // the argument. Appending 3, 3 to a Set of 1, 2 is refused by the second test, before
      // anything has changed.
      if (standin::contains(*to, key) || !seen.insert(key)) return KYT_ST_DUPLICATE;
    }
  // Target and argument may be one collection.
  StoredCollection copy;
  // Walking a collection while appending to it would never settle on an end. With the copy, a Bag
  // of 1, 2 appended to itself becomes 1, 2, 1, 2.
  if (to == from) copy.elements = from->elements;
  const StoredCollection &source = to == from ? copy : *from;
  addAll(*to, source);
  // No new collection is made: the result names the target itself, so deleting one deletes the
  // other.
  if (result) *result = *target;
  return 0;
}

int vql_OtlStRmvVal(MethodContext *, int, const ValueCell *collection, const ValueCell *element,
                    int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStRmvVal")) return st;
  StoredCollection *from = collectionAt(collection);
  if (!from) return KYT_ST_BAD_COLLECTION;
  if (from->frozen) return KYT_ST_REFUSED;
  if (!element || !standin::fitsCollection(*from, *element)) return KYT_ST_NOT_PRESENT;
  const OwnedElement probe = standin::ownElement(*element);
  const ElementKey key = standin::keyOf(probe.view());
  if (!standin::contains(*from, key)) return KYT_ST_NOT_PRESENT;
  // Removing the only element creates nothing. The source keeps that element, result stays
  // unwritten, and the status alone tells the caller that nothing would be left.
  if (from->elements.size() == 1) return KYT_ST_NO_ELEMENTS;
  ValueCell cell{};
  StoredCollection &to = newLike(*from, from->kind, &cell);
  // Looked up again by its cell, since newLike has added a collection to the store after from was
  // taken. For the same reason result is not written until the end.
  from = standin::findCollection(*collection);
  to.elements.reserve(from->elements.size() - 1);
  bool removed = false;
  for (size_t i = 0; i < from->elements.size(); ++i) {
    // Only the first occurrence is left out, so 4, 7, 4 without 4 becomes 7, 4. Once it is found,
    // no further keys are computed.
    if (!removed && standin::keyOf(from->elements[i]) == key) {
      removed = true;
      continue;
    }
    to.elements.append(from->elements, i);
  }
  // The elements were appended without touching the index, so it is marked as not kept and will be
  // built when it is needed.
  standin::dropIndex(to);
  *result = cell;
  return 0;
}

int vql_OtlStDirectRmvVal(MethodContext *, const ValueCell *collection, const ValueCell *element) {
  if (int st = standin::enter("vql_OtlStDirectRmvVal")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->frozen) return KYT_ST_REFUSED;
  if (!element || !standin::fitsCollection(*c, *element)) return KYT_ST_NOT_PRESENT;
  const OwnedElement probe = standin::ownElement(*element);
  const ElementKey key = standin::keyOf(probe.view());
  if (!standin::contains(*c, key)) return KYT_ST_NOT_PRESENT;
  // The search has no bound of its own. It relies on contains having just confirmed that the key
  // is there.
  size_t at = 0;
  while (!(standin::keyOf(c->elements[at]) == key)) ++at;
  c->elements.erase(at);
  // One occurrence leaves the elements and one leaves the index, which keeps the two in step when
  // the value occurs more than once.
  c->index.removeOne(key);
  // Unlike vql_OtlStRmvVal, the last element really is removed here. KYT_ST_NO_ELEMENTS then
  // reports that the collection is now empty, not that the removal failed.
  return c->elements.empty() ? KYT_ST_NO_ELEMENTS : 0;
}

int vql_OtlStCount(MethodContext *, const ValueCell *collection, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStCount")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
  result->payload.i = static_cast<int32_t>(c->elements.size());
  return 0;
}

int vql_OtlStUnique(MethodContext *, int, const ValueCell *collection, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStUnique")) return st;
  StoredCollection *from = collectionAt(collection);
  if (!from) return KYT_ST_BAD_COLLECTION;
  ValueCell cell{};
  StoredCollection &to = newLike(*from, from->kind, &cell);
  from = standin::findCollection(*collection);
  // Room for every distinct element at once when the index knows how many there are, so that the
  // result's index is not rebuilt each time it doubles.
  if (from->indexed) to.index.reserve(from->index.size());
  standin::eachLookingAhead(from->elements, to.index, [&](size_t i) {
    // insert succeeds only the first time a key is seen, so the first occurrence of each value
    // stays in its place: 4, 7, 4 becomes 4, 7. The result keeps the source's kind, so a List
    // stays a List.
    if (to.index.insert(standin::keyOf(from->elements[i]))) to.elements.append(from->elements, i);
    return true;
  });
  *result = cell;
  return 0;
}

namespace {

enum class Algebra { Union, Intersect, Diff };

int algebra(Algebra op, const ValueCell *a, const ValueCell *b, ValueCell *result) {
  StoredCollection *x = collectionAt(a);
  if (!x) return KYT_ST_BAD_FIRST;
  StoredCollection *y = collectionAt(b);
  if (!y || !sameElementClass(*x, *y)) return KYT_ST_BAD_SECOND;
  ValueCell cell{};
  // The result takes its kind and element class from the first operand, so a Set united with a Bag
  // gives a Set, while the reverse gives a Bag.
  StoredCollection &to = newLike(*x, x->kind, &cell);
  x = standin::findCollection(*a);
  y = standin::findCollection(*b);
  if (op == Algebra::Union) {
    // Copying and then adding gives each kind its own rule: a Set drops values it holds, while a
    // Bag of 1, 1 united with one of 1 holds three.
    copyInto(to, *x);
    addAll(to, *y);
  } else {
    // Each occurrence in b meets (intersect) or cancels (difference) one occurrence in a. Only
    // when both may hold a value more than once need the occurrences met so far be counted.
    const auto &inB = standin::ensureIndex(*y);
    const bool counted = !isSet(*x) && !isSet(*y);
    standin::ElementIndex used;
    // Elements are appended below without index entries. The index is therefore dropped first and
    // left to be built on demand.
    standin::dropIndex(to);
    standin::eachLookingAhead(x->elements, inB, [&](size_t i) {
      const ElementKey key = standin::keyOf(x->elements[i]);
      const int32_t inb = inB.count(key);
      bool met = inb != 0;
      // With three 5s in a and two in b, inb is 2: the first two 5s are met and the third is not.
      // Intersection then keeps two of them and difference keeps one.
      if (met && counted) met = used.add(key) < inb;
      // Intersection keeps the met elements and difference the unmet ones. Both leave them in the
      // order of the first operand.
      if (met == (op == Algebra::Intersect)) to.elements.append(x->elements, i);
      return true;
    });
  }
  *result = cell;
  return 0;
}

}  // namespace

int vql_OtlStUnion(MethodContext *, int, const ValueCell *a, const ValueCell *b, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStUnion")) return st;
  return algebra(Algebra::Union, a, b, result);
}

int vql_OtlStIntersect(MethodContext *, int, const ValueCell *a, const ValueCell *b, int,
                       ValueCell *result) {
  if (int st = standin::enter("vql_OtlStIntersect")) return st;
  return algebra(Algebra::Intersect, a, b, result);
}

int vql_OtlStDiff(MethodContext *, int, const ValueCell *a, const ValueCell *b, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStDiff")) return st;
  return algebra(Algebra::Diff, a, b, result);
}

int vql_OtlStDelSet(MethodContext *, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlStDelSet")) return st;
  if (!collectionAt(collection)) return KYT_ST_BAD_COLLECTION;
  standin::deleteCollection(*collection);
  return 0;
}

int vql_OtlStDelNoEmptySet(MethodContext *, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlStDelNoEmptySet")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  // Read before the deletion, because c must not be used after it. The collection is deleted in
  // either case, and the status only tells whether it held anything.
  const bool hadElements = !c->elements.empty();
  standin::deleteCollection(*collection);
  return hadElements ? 0 : KYT_ST_NO_ELEMENTS;
}

int vql_OtlStSubset(MethodContext *, const ValueCell *whole, const ValueCell *part, int *contained) {
  if (int st = standin::enter("vql_OtlStSubset")) return st;
  StoredCollection *w = collectionAt(whole);
  if (!w || !part) return KYT_ST_BAD_FIRST;
  // part may be a whole collection or a single value, and its cell decides which. A null part has
  // already been answered with KYT_ST_BAD_FIRST.
  if (standin::isCollectionCell(*part)) {
    StoredCollection *p = collectionAt(part);
    if (!p) return KYT_ST_BAD_SECOND;
    const standin::ElementIndex &inW = standin::ensureIndex(*w);
    bool all = true;
    standin::eachLookingAhead(p->elements, inW, [&](size_t i) {
      // Only presence counts, not how often: a Bag of 2, 2 is contained in a Set of 2. An empty
      // part is contained in everything.
      return all = inW.contains(standin::keyOf(p->elements[i]));
    });
    *contained = all ? 1 : 0;
    return 0;
  }
  // A value of an unfitting class cannot be in the collection, so the answer is "not contained"
  // with status 0 and not an error.
  if (!standin::fitsCollection(*w, *part)) return *contained = 0, 0;
  const OwnedElement probe = standin::ownElement(*part);
  *contained = standin::contains(*w, standin::keyOf(probe.view()));
  return 0;
}

int vql_OtlStIsSameSet(MethodContext *, const ValueCell *a, const ValueCell *b, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStIsSameSet")) return st;
  StoredCollection *x = collectionAt(a);
  StoredCollection *y = collectionAt(b);
  if (!x || !y) return KYT_ST_BAD_COLLECTION;
  bool same = false;
  standin::ensureIndex(*x);
  standin::ensureIndex(*y);
  // Order matters only between two Lists, which are compared position by position. For all other
  // pairs the order of elements plays no part.
  if (x->kind == KYT_LIST && y->kind == KYT_LIST) {
    same = x->elements.size() == y->elements.size();
    for (size_t i = 0; same && i < x->elements.size(); ++i)
      same = standin::keyOf(x->elements[i]) == standin::keyOf(y->elements[i]);
  } else if (isSet(*x) || isSet(*y)) {
    // When one side is a Set, only the distinct values are compared, so a Set of 1, 2 equals a Bag
    // of 1, 1, 2. With equal numbers of keys, testing one direction is enough.
    same = x->index.size() == y->index.size() &&
           x->index.all([&](const ElementKey &key, int32_t) { return y->index.contains(key); });
  } else {
    same = x->index == y->index;
  }
  *result = booleanCell(same);
  return 0;
}

// ---- scans ---------------------------------------------------------------------------------------

int vql_OtlStOpenScan(MethodContext *, const ValueCell *collection, int fromTop) {
  if (int st = standin::enter("vql_OtlStOpenScan")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  // A collection holds one scan state, so a second scan cannot run beside the first and has to
  // wait for the close.
  if (c->scan.open) return KYT_ST_SCAN_OPEN;
  c->scan.open = true;
  c->scan.fromTop = fromTop != 0;
  // The scan starts one place outside the elements, so that the first step forward lands on the
  // first one. From the bottom with 4 elements it starts at 4 and moves to 3.
  c->scan.position = c->scan.fromTop ? -1 : static_cast<int64_t>(c->elements.size());
  standin::take(standin::Resource::Scan);
  return 0;
}

namespace {
int closeScan(const ValueCell *collection) {
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  const bool wasOpen = c->scan.open;
  // The scan is closed and its resource released before emptiness is looked at. A collection
  // emptied during its scan therefore does not keep the scan, although the status is
  // KYT_ST_NO_ELEMENTS.
  if (wasOpen) {
    c->scan = standin::ScanState{};
    standin::release(standin::Resource::Scan);
  }
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  return wasOpen ? 0 : KYT_ST_NO_SCAN;
}
}  // namespace

int vql_OtlStCloseScan(MethodContext *, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlStCloseScan")) return st;
  return closeScan(collection);
}

int vql_OtlStCloseScanNoErrMsg(MethodContext *, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlStCloseScanNoErrMsg")) return st;
  return closeScan(collection);
}

int vql_OtlStGet(MethodContext *, const ValueCell *collection, ResultArea *area, ValueCell *out,
                 int direction, int value) {
  if (int st = standin::enter("vql_OtlStGet")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  const int64_t n = static_cast<int64_t>(c->elements.size());
  if (!c->scan.open && c->kind == KYT_LIST && (direction == 5 || direction == 6)) {
    // Without a scan, a List reads its current element or the one at a position, and nothing moves.
    const int64_t at = direction == 6 ? standin::listPosition(*collection) : static_cast<int64_t>(value) - 1;
    // Direction 6 reads the List's current element and 5 the one at a position counted from 1. A
    // missing current element has its own status, and any other position outside the List is
    // KYT_ST_END_OF_SCAN.
    if (direction == 6 && at < 0) return KYT_ST_NO_CURRENT;
    if (at < 0 || at >= n) return KYT_ST_END_OF_SCAN;
    *out = handOut(c->elements[static_cast<size_t>(at)], area);
    return 0;
  }
  if (!c->scan.open) return KYT_ST_NO_SCAN_OPEN;
  // Directions 1 to 4 follow the way the scan was opened: opened from the bottom, "next" goes down
  // and "first" is the last stored element.
  const int64_t step = c->scan.fromTop ? 1 : -1;
  // A reference, so every move is kept in the scan state, even one that ends outside the elements.
  int64_t &pos = c->scan.position;
  switch (direction) {
    case 1: pos += step; break;
    case 2: pos -= step; break;
    case 3: pos = c->scan.fromTop ? 0 : n - 1; break;
    case 4: pos = c->scan.fromTop ? n - 1 : 0; break;
    // A position always counts from the start of the stored elements, whichever way the scan runs,
    // and later steps go on from there.
    case 5: pos = static_cast<int64_t>(value) - 1; break;
    case 6: break;
    default: return KYT_ST_END_OF_SCAN;
  }
  if (pos < 0 || pos >= n) {
    // The position is held one place outside the elements, so repeated steps past the end do not
    // add up. With 3 elements it stays at 3, and one step back returns to the last element.
    pos = pos < 0 ? -1 : n;
    return KYT_ST_END_OF_SCAN;
  }
  *out = handOut(c->elements[static_cast<size_t>(pos)], area, collection->payload.i);
  return 0;
}

int vql_OtlMultiToSingle(MethodContext *, const ValueCell *collection, ValueCell *single) {
  if (int st = standin::enter("vql_OtlMultiToSingle")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  // Only an empty collection is refused. If there are several elements, the first stored one is
  // taken and the others are ignored.
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  *single = handOut(c->elements.front(), nullptr);
  return 0;
}

int vql_OtlStCheckEoi(MethodContext *, const ValueCell *collection, int step) {
  if (int st = standin::enter("vql_OtlStCheckEoi")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  if (!c->scan.open) return KYT_ST_NO_SCAN_OPEN;
  // This only looks ahead and leaves the position alone. A step below 1 counts as 1: at position 1
  // of 3 from the top, step 1 reaches 2 and gives 0, while step 2 reaches 3 and gives the end.
  const int64_t ahead = c->scan.position + std::max(step, 1) * (c->scan.fromTop ? 1 : -1);
  return ahead >= 0 && ahead < static_cast<int64_t>(c->elements.size()) ? 0 : KYT_ST_END_OF_SCAN;
}

// ---- sorting and aggregates ----------------------------------------------------------------------

namespace {
// The key width each numeric class is compared with; -1 for the other classes.
int32_t numericKeyWidth(int32_t elementClass) {
  switch (elementClass) {
    case KYT_SHORT: return 2;
    case KYT_INTEGER: case KYT_FLOAT: return 4;
    case KYT_REAL: return 8;
    // Decimal is listed with width 0, so it takes part in the width check. Only -1 leaves a class
    // out of it.
    case KYT_DECIMAL: return 0;
    default: return -1;
  }
}
}  // namespace

int vql_OtlStSort(MethodContext *, int, const ValueCell *collection, ValueCell keyClass,
                  int32_t keyWidth, int32_t keyPosition, int32_t order, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStSort")) return st;
  // Tuples are sorted by the field that the key arguments describe. A cell without a collection
  // skips this branch and is answered further down.
  if (const StoredCollection *tuples = collectionAt(collection);
      tuples && standin::model().isTupleClass(tuples->elementClass.family, tuples->elementClass.payload.i))
    return standin::sortTuplesByFields(*tuples, {{keyPosition, keyClass, order}}, result);
  const int32_t width = numericKeyWidth(keyClass.payload.i);
  // A wrong width is noted and the sort goes on, because outside the tuple branch keyWidth and
  // keyPosition do not affect the result.
  if (width >= 0 && keyWidth != width)
    standin::noteMisuse("vql_OtlStSort: key width " + std::to_string(keyWidth) + " for class " +
                        std::to_string(keyClass.payload.i) + ", which is compared with " +
                        std::to_string(width));
  StoredCollection *from = collectionAt(collection);
  if (!from) return KYT_ST_BAD_COLLECTION;
  ValueCell cell{};
  StoredCollection &to = newLike(*from, from->kind, &cell);
  from = standin::findCollection(*collection);
  to.elements.reserve(from->elements.size());
  // The source keeps its order and the sorted elements go into the new collection. order counts
  // only as a test for 2, and all other values sort the same way.
  standin::appendSorted(*from, order == 2, to.elements);
  standin::dropIndex(to);
  *result = cell;
  return 0;
}

namespace {
int extreme(const ValueCell *collection, bool isMax, ResultArea *area, ValueCell *result) {
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  if (!ordered(elementClassOf(*c))) return KYT_ST_NOT_ORDERED;
  size_t best = 0;
  const uint16_t cls = elementClassOf(*c);
  // Payloads are offered only when they can stand for all the elements, so this path needs no NIL
  // test. Its positions are also positions in elements, which the final handOut relies on.
  if (const auto payloads = c->elements.payloads(cls); !payloads.empty() && (cls == KYT_INTEGER || cls == KYT_SHORT)) {
    // The common case compares the stored payloads themselves; an Integer's are its value (a
    // signed and an unsigned word may alias), so the loop tests neither class nor direction.
    if (cls == KYT_INTEGER) {
      const auto *values = reinterpret_cast<const int32_t *>(payloads.data());
      best = isMax ? firstExtreme<true>(values, payloads.size()) : firstExtreme<false>(values, payloads.size());
    } else {
      auto number = [](uint32_t u) { return static_cast<int16_t>(u); };
      int16_t y = number(payloads[0]);
      for (size_t i = 1; i < payloads.size(); ++i) {
        const int16_t x = number(payloads[i]);
        // The strict comparison keeps the earlier of equal values: in 7, 9, 9 the greatest is at
        // position 1, the same rule as in firstExtreme.
        if (isMax ? x > y : x < y) best = i, y = x;
      }
    }
  } else {
    // NIL elements hold no value: the first value starts the search.
    while (best < c->elements.size() && isNilElement(c->elements[best])) ++best;
    // Every element is NIL, which differs from an empty collection and has a status of its own.
    if (best == c->elements.size()) return KYT_ST_NO_VALUE;
    StoredElement top = c->elements[best];
    for (size_t i = best + 1; i < c->elements.size(); ++i) {
      const StoredElement e = c->elements[i];
      if (isNilElement(e)) continue;
      const int cmp = standin::compareElements(e, top);
      // The position and the element it refers to have to change together, since later elements
      // are compared with top and the result is read at best.
      if (isMax ? cmp > 0 : cmp < 0) best = i, top = e;
    }
  }
  *result = handOut(c->elements[best], area);
  return 0;
}
}  // namespace

int vql_OtlStMax(MethodContext *, const ValueCell *collection, int, ResultArea *area, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStMax")) return st;
  return extreme(collection, true, area, result);
}

int vql_OtlStMin(MethodContext *, const ValueCell *collection, int, ResultArea *area, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStMin")) return st;
  return extreme(collection, false, area, result);
}

int vql_OtlStSum(MethodContext *, const ValueCell *collection, int, ResultArea *area, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStSum")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  Total t;
  if (int st = totalOf(*c, t)) return st;
  // The collection has elements but all are NIL. The sum is then missing and not 0.
  if (!t.values) return KYT_ST_NO_VALUE;
  // A prepared header takes precedence over the class of the sum. Dividing by 1 only changes the
  // scale, so an Integer sum of 7 fills a header of scale 2 with 700 units, which is 7.00.
  if (isPrepared(result)) return fillPrepared(t, 1, result, area);
  switch (t.cls) {
    case KYT_SHORT:
    case KYT_INTEGER:
      // The exact 64-bit sum is tested only at the end, so large partial sums do no harm as long
      // as the total fits the 32-bit Integer result.
      if (t.integer > INT32_MAX || t.integer < INT32_MIN) return KYT_ST_OVERFLOW;
      *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
      result->payload.i = static_cast<int32_t>(t.integer);
      return 0;
    case KYT_FLOAT:
      *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_FLOAT, 0, {}};
      result->payload.f = static_cast<float>(t.real);
      return 0;
    case KYT_REAL:
      *result = realResult(t.real, area);
      return 0;
    // Only Decimal reaches this branch, because totalOf has already returned a status for every
    // class that is not numeric.
    default:
      // The result has precision 18, so 10^18 units is the first value that does not fit.
      if (t.decimal >= kDecimalLimit || -t.decimal >= kDecimalLimit) return KYT_ST_OVERFLOW;
      *result = decimalResult(t.decimal, t.scale, area);
      return 0;
  }
}

int vql_OtlStAverage(MethodContext *, const ValueCell *collection, ResultArea *area, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStAverage")) return st;
  StoredCollection *c = collectionAt(collection);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (c->elements.empty()) return KYT_ST_NO_ELEMENTS;
  Total t;
  if (int st = totalOf(*c, t)) return st;
  if (!t.values) return KYT_ST_NO_VALUE;
  // The divisor is the number of elements with a value, so NIL elements do not pull the average
  // down: 2, NIL, 4 averages 3.
  if (isPrepared(result)) return fillPrepared(t, t.values, result, area);
  const int64_t n = t.values;
  switch (t.cls) {
    case KYT_SHORT:
    // The average of whole numbers is a Real, so 1 and 2 give 1.5 with nothing cut off.
    case KYT_INTEGER:
      *result = realResult(static_cast<double>(t.integer) / static_cast<double>(n), area);
      return 0;
    case KYT_FLOAT:
      *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_FLOAT, 0, {}};
      // The division is done in double, and only the quotient is narrowed to a float.
      result->payload.f = static_cast<float>(t.real / static_cast<double>(n));
      return 0;
    case KYT_REAL:
      *result = realResult(t.real / static_cast<double>(n), area);
      return 0;
    default: {
      // The average keeps the scale of the sum and is cut toward zero: 0.10 shared by 3 is 10 / 3
      // = 3 units, which is 0.03. The size is checked after dividing, so a sum too large for
      // vql_OtlStSum can still have an average.
      const __int128 average = t.decimal / n;
      if (average >= kDecimalLimit || -average >= kDecimalLimit) return KYT_ST_OVERFLOW;
      *result = decimalResult(average, t.scale, area);
      return 0;
    }
  }
}

}  // extern "C"
