// Conversion of numbers to a Decimal type.
#include <server/kytrov.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

#include "../standin/internal.h"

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

}  // namespace

namespace {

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

// Into Float: the nearest float; beyond the float range (or no finite number) out of range.
int toFloat(const ValueCell *value, ValueCell *result) {
  double d = 0;
  switch (value->classNumber) {
    case KYT_SHORT: d = value->payload.s; break;
    case KYT_INTEGER: d = value->payload.i; break;
    case KYT_FLOAT: d = value->payload.f; break;
    case KYT_REAL:
      if (!value->payload.p) return KYTROV_INVALID_VALUE;
      std::memcpy(&d, value->payload.p, sizeof d);
      break;
    case KYT_DECIMAL: {
      __int128 v = 0;
      int scale = 0;
      if (!value->payload.p || !readDecimal(*static_cast<const DecimalValue *>(value->payload.p), v, scale))
        return KYTROV_INVALID_VALUE;
      d = static_cast<double>(v) / std::pow(10.0, scale);
      break;
    }
    default: return KYTROV_NOT_A_NUMBER;
  }
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return KYTROV_OUT_OF_RANGE;
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_FLOAT, 0, {}};
  result->payload.f = static_cast<float>(d);
  return 0;
}

}  // namespace

int vql_RvbConvert3(MethodContext *, const ValueCell *value, const char *family, const char *className,
                    int precision, int scale, int, ValueCell *result, int, int, int) {
  if (int st = standin::enter("vql_RvbConvert3")) return st;
  if (!family || !className || std::string_view(family) != "systemCF") return KYTROV_NOT_CONVERTIBLE;
  const std::string_view cls = className;
  if (cls != "Decimal" && cls != "Short" && cls != "Integer" && cls != "Float") return KYTROV_NOT_CONVERTIBLE;
  if (cls == "Decimal" && (precision < 1 || precision > 18 || scale < 0 || scale > precision))
    return KYTROV_NOT_CONVERTIBLE;
  if (!value || value->classNumber == KYT_NIL || value->classNumber == KYT_EMPTY) return KYTROV_INVALID_VALUE;
  if (cls == "Short") return toIntegral(value, KYT_SHORT, result);
  if (cls == "Integer") return toIntegral(value, KYT_INTEGER, result);
  if (cls == "Float") return toFloat(value, result);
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
