// Conversion of numbers to a named number class: one value, or the elements of a collection.
#include <server/kytrov.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "../standin/model.h"

namespace {

// value x 10^-scale, read from a packed body.
bool readDecimal(const DecimalValue &d, __int128 &value, int &scale) {
  if (!d.digits) return false;
  bool negative = false;
  value = 0;
  for (int i = 0; i < d.type.length; ++i) {
    const uint8_t byte = d.digits[i];
    value = value * 10 + (byte >> 4);
    if (i + 1 < d.type.length) value = value * 10 + (byte & 0xF);
    else negative = (byte & 0xF) == KYT_DECIMAL_MINUS;
  }
  if (negative) value = -value;
  scale = d.type.scale;
  return true;
}

// v from one scale to another, rounded once, half away from zero.
__int128 rescale(__int128 v, int from, int to) {
  for (; from < to; ++from) v *= 10;
  if (from == to) return v;
  __int128 p = 1;
  for (; from > to; --from) p *= 10;
  const __int128 q = v / p, rest = v % p;
  if (2 * rest >= p) return q + 1;
  if (2 * rest <= -p) return q - 1;
  return q;
}


// The value as units at scale: a binary one rounded half away from zero, as a Decimal field
// would hold it. False when it is no finite number within 18 digits.
int unitsOf(const ValueCell *value, int scale, __int128 &v) {
  switch (value->classNumber) {
    case KYT_SHORT: v = rescale(value->payload.s, 0, scale); return 0;
    case KYT_INTEGER: v = rescale(value->payload.i, 0, scale); return 0;
    case KYT_FLOAT:
    case KYT_REAL: {
      double d = value->payload.f;
      if (value->classNumber == KYT_REAL) {
        if (!value->payload.p) return KYTROV_INVALID_VALUE;
        std::memcpy(&d, value->payload.p, sizeof d);
      }
      const double scaled = std::round(d * std::pow(10.0, scale));
      if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e18) return KYTROV_OUT_OF_RANGE;
      v = static_cast<__int128>(scaled);
      return 0;
    }
    case KYT_DECIMAL: {
      int from = 0;
      if (!value->payload.p || !readDecimal(*static_cast<const DecimalValue *>(value->payload.p), v, from))
        return KYTROV_INVALID_VALUE;
      v = rescale(v, from, scale);
      return 0;
    }
    default: return KYTROV_NOT_A_NUMBER;
  }
}

// Into Short or Integer: the integer nearest the value, halves away from zero.
int toIntegral(const ValueCell *value, uint16_t cls, ValueCell *result) {
  __int128 v = 0;
  if (int st = unitsOf(value, 0, v)) return st;
  const __int128 least = cls == KYT_SHORT ? INT16_MIN : INT32_MIN, most = cls == KYT_SHORT ? INT16_MAX : INT32_MAX;
  if (v < least || v > most) return KYTROV_OUT_OF_RANGE;
  *result = ValueCell{KYT_SYSTEM_FAMILY, cls, 0, {}};
  result->payload.i = static_cast<int32_t>(v);
  return 0;
}

// The value as a double; a status for no number or no body.
int doubleOf(const ValueCell *value, double &d) {
  switch (value->classNumber) {
    case KYT_SHORT: d = value->payload.s; return 0;
    case KYT_INTEGER: d = value->payload.i; return 0;
    case KYT_FLOAT: d = value->payload.f; return 0;
    case KYT_REAL:
      if (!value->payload.p) return KYTROV_INVALID_VALUE;
      std::memcpy(&d, value->payload.p, sizeof d);
      return 0;
    case KYT_DECIMAL: {
      __int128 v = 0;
      int scale = 0;
      if (!value->payload.p || !readDecimal(*static_cast<const DecimalValue *>(value->payload.p), v, scale))
        return KYTROV_INVALID_VALUE;
      d = static_cast<double>(v) / std::pow(10.0, scale);
      return 0;
    }
    default: return KYTROV_NOT_A_NUMBER;
  }
}

// Into Float: the nearest float; beyond the float range (or no finite number) out of range.
int toFloat(const ValueCell *value, ValueCell *result) {
  double d = 0;
  if (int st = doubleOf(value, d)) return st;
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return KYTROV_OUT_OF_RANGE;
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_FLOAT, 0, {}};
  result->payload.f = static_cast<float>(d);
  return 0;
}

// Into Real: the value as a double in a body of its own; no finite number is out of range.
int toReal(const ValueCell *value, ValueCell *result) {
  double d = 0;
  if (int st = doubleOf(value, d)) return st;
  if (!std::isfinite(d)) return KYTROV_OUT_OF_RANGE;
  void *body = standin::giveBlock(KYT_RESULT_AREA_POOL, sizeof d);
  std::memcpy(body, &d, sizeof d);
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_REAL, 0, {}};
  result->payload.p = body;
  return 0;
}

// Into Decimal of precision and scale: a new header and digits.
int toDecimal(const ValueCell *value, int precision, int scale, ValueCell *result) {
  __int128 v = 0;
  if (int st = unitsOf(value, scale, v)) return st;
  __int128 limit = 1;
  for (int i = 0; i < precision; ++i) limit *= 10;
  if (v >= limit || v <= -limit) return KYTROV_OUT_OF_RANGE;

  const uint8_t length = static_cast<uint8_t>(precision / 2 + 1);
  auto *digits = static_cast<uint8_t *>(standin::giveBlock(KYT_RESULT_AREA_POOL, length));
  std::memset(digits, 0, length);
  const bool negative = v < 0;
  unsigned __int128 magnitude = negative ? -v : v;
  // Nibbles from the last: the sign, then the digits upward.
  for (int nibble = 2 * length - 1; nibble >= 0; --nibble) {
    uint8_t x = 0;
    if (nibble == 2 * length - 1) x = negative ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS;
    else x = static_cast<uint8_t>(magnitude % 10), magnitude /= 10;
    digits[nibble / 2] |= nibble % 2 ? x : static_cast<uint8_t>(x << 4);
  }
  auto *header = static_cast<DecimalValue *>(standin::giveBlock(KYT_RESULT_AREA_POOL, sizeof(DecimalValue)));
  *header = DecimalValue{{'A', length, static_cast<uint8_t>(precision), static_cast<uint8_t>(scale)}, digits};
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_DECIMAL, 0, {}};
  result->payload.p = header;
  return 0;
}

// The class number of a number class a value converts into, 0 for any other class.
uint16_t targetOf(const char *family, const char *className) {
  if (!family || !className || std::string_view(family) != "systemCF") return 0;
  const std::string_view cls = className;
  if (cls == "Short") return KYT_SHORT;
  if (cls == "Integer") return KYT_INTEGER;
  if (cls == "Float") return KYT_FLOAT;
  if (cls == "Real") return KYT_REAL;
  if (cls == "Decimal") return KYT_DECIMAL;
  return 0;
}

int convertOne(const ValueCell *value, uint16_t target, int precision, int scale, ValueCell *result) {
  if (target == KYT_DECIMAL && (precision < 1 || precision > 18 || scale < 0 || scale > precision))
    return KYTROV_NOT_CONVERTIBLE;
  if (!value || value->classNumber == KYT_NIL || value->classNumber == KYT_EMPTY) return KYTROV_INVALID_VALUE;
  switch (target) {
    case KYT_SHORT: return toIntegral(value, KYT_SHORT, result);
    case KYT_INTEGER: return toIntegral(value, KYT_INTEGER, result);
    case KYT_FLOAT: return toFloat(value, result);
    case KYT_REAL: return toReal(value, result);
    case KYT_DECIMAL: return toDecimal(value, precision, scale, result);
    default: return KYTROV_NOT_CONVERTIBLE;
  }
}

// Gives back the bodies a conversion took.
void freeConverted(ValueCell &cell) {
  if (cell.classNumber == KYT_DECIMAL) standin::takeBackBlock(KYT_RESULT_AREA_POOL, static_cast<DecimalValue *>(cell.payload.p)->digits);
  if (cell.classNumber == KYT_DECIMAL || cell.classNumber == KYT_REAL) standin::takeBackBlock(KYT_RESULT_AREA_POOL, cell.payload.p);
}

// Every element of a collection converted, into a new collection of the kind in flags (a Set
// keeping each converted value once).
int convertElements(const ValueCell *collection, uint16_t target, int precision, int scale, int32_t arraySize,
                    uint32_t flags, ValueCell *result) {
  const standin::Value from = standin::Value::of(*collection);
  std::vector<standin::OwnedElement> elements;
  elements.reserve(from.items.size());
  std::deque<std::string> bodies;
  auto keep = [](const void *bytes, size_t size, void *context) -> void * {
    auto &kept = *static_cast<std::deque<std::string> *>(context);
    return kept.emplace_back(static_cast<const char *>(bytes), size).data();
  };
  for (const standin::Value &e : from.items) {
    const ValueCell cell = standin::elementCell(standin::StoredElement{e.cell, e.body}, keep, &bodies);
    ValueCell converted{};
    if (int st = convertOne(&cell, target, precision, scale, &converted)) return st;
    elements.push_back(standin::ownElement(converted));
    freeConverted(converted);
  }
  const uint32_t kind = flags & KYT_COLLECTION_KIND_MASK;
  standin::StoredCollection &made = standin::newCollection(kind, standin::classId(KYT_SYSTEM_FAMILY, target), result);
  made.arraySize = arraySize;
  if (target == KYT_DECIMAL) {
    const DecimalTypeInfo type{'A', static_cast<uint8_t>(precision / 2 + 1), static_cast<uint8_t>(precision),
                               static_cast<uint8_t>(scale)};
    std::memcpy(&made.typeParameters, &type, sizeof type);
  }
  for (const standin::OwnedElement &e : elements)
    if (kind != KYT_SET || !standin::contains(made, standin::keyOf(e.view()))) standin::appendElement(made, e.view());
  return 0;
}

}  // namespace

int vql_RvbConvert(MethodContext *, const ValueCell *value, const char *family, const char *className, int precision,
                   int scale, int, ValueCell *result) {
  if (int st = standin::enter("vql_RvbConvert")) return st;
  const uint16_t target = targetOf(family, className);
  return target ? convertOne(value, target, precision, scale, result) : int{KYTROV_NOT_CONVERTIBLE};
}

int vql_RvbConvert3(MethodContext *, const ValueCell *value, const char *family, const char *className,
                    int precision, int scale, int, ValueCell *result, int32_t arraySize, uint32_t flags, int) {
  if (int st = standin::enter("vql_RvbConvert3")) return st;
  const uint16_t target = targetOf(family, className);
  if (!target) return KYTROV_NOT_CONVERTIBLE;
  if ((flags & KYT_SEL_COLLECTION) && value && standin::findCollection(*value)) {
    if (target == KYT_DECIMAL && (precision < 1 || precision > 18 || scale < 0 || scale > precision))
      return KYTROV_NOT_CONVERTIBLE;
    return convertElements(value, target, precision, scale, arraySize, flags, result);
  }
  return convertOne(value, target, precision, scale, result);
}
