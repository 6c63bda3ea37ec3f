// Numeric helpers: rounding and truncating doubles, floor and ceiling to a significance for
// every numeric class, the packed decimal representation and its conversions, Real result
// storage and the Decimal error router.
#include <kytmethod/numeric.h>

#include <server/valuelib.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decimal_digits.h"
#include "numeric_cells.h"
#include "routers.h"

namespace kyt {
namespace {

constexpr int kFile = file::NumericHelpers;
constexpr int kDigitPositions = 19;  // positions 0..18 of a digit string; 19 is the sign
constexpr int kMaxLength = 10;       // packed bytes of the largest precision

enum class Direction { Floor, Ceil };

// Works by remainder: x less its remainder is a multiple of significance, which is then moved one
// step further when the direction calls for it. The work is done in pool cells, and out, the one
// cell made with the caller's area, receives only the finished value. For a Decimal, x must carry
// a DecimalValue, since precision and scale are read from it before anything else.
int floorOrCeil(MethodContext *ctx, const char *name, Direction dir, const ValueCell *x,
                const ValueCell *significance, ResultArea *area, ValueCell **result,
                short numericClass) {
  int precision = 0, scale = 0;
  if (numericClass == KYT_DECIMAL) {  // numericGetDecimalParams
    const auto *d = static_cast<const DecimalValue *>(x->payload.p);
    precision = d->type.precision;
    scale = d->type.scale;
  }
  // The caller's area describes the result's digits only once there is a result: every way out
  // before that puts its descriptor back as it came.
  struct KeepArea {
    ResultArea *area;
    ResultArea saved;
    // Stays false on every early return, so the destructor restores the descriptor. Without that,
    // a Decimal's descriptor would still point at the digit block that out gives back to the pool.
    bool done = false;
    ~KeepArea() { if (area && !done) *area = saved; }
  } keepArea{area, area ? *area : ResultArea{}};
  NumericCell out(ctx), remainder(ctx), value(ctx);
  if (int st = out.make(numericClass, precision, scale, area)) return st;
  if (int st = remainder.make(numericClass, precision, scale, nullptr)) return st;
  if (int st = value.make(numericClass, precision, scale, nullptr)) return st;

  const ValueCell zero = cellOf(KYT_INTEGER, int32_t{0});
  // The comparison answers 1 for equal. Zero has to be refused here, before it becomes the divisor
  // of the remainder step.
  if (vql_OtlDataCmp(ctx, significance, &zero) == 1)
    return numericStatError(ctx, KYT_HERE(kFile), name, msg::SignificanceZero, "significance");

  const char *word = dir == Direction::Floor ? "floor" : "ceil";
  if (int st = vql_OperateExecMod(ctx, x, significance, &remainder.cell))
    return numericStatError(ctx, KYT_HERE(kFile), name, st, word);
  if (int st = vql_OperateExecSub(ctx, x, &remainder.cell, &value.cell))
    return numericStatError(ctx, KYT_HERE(kFile), name, st, word);

  // A zero remainder means x is already a multiple and goes out as it is. Otherwise, with a
  // remainder that has x's sign, value is the multiple on the zero side of x. Floor of -7 to 2:
  // remainder -1, value -6, signs opposite, so -6 - 2 = -8. Ceiling of 7 to 2: value 6, signs
  // alike, so 6 + 2 = 8. It is the quotient that is rounded, so floor of 7 to -2 gives 8.
  if (vql_OtlDataCmp(ctx, &remainder.cell, &zero) != 1) {
    const int xs = vql_OtlDataCmp(ctx, x, &zero), ss = vql_OtlDataCmp(ctx, significance, &zero);
    constexpr int kLess = 5, kGreater = 3;
    const bool opposite = (xs == kLess && ss == kGreater) || (xs == kGreater && ss == kLess);
    const bool same = (xs == kGreater && ss == kGreater) || (xs == kLess && ss == kLess);
    int st = 0;
    if (dir == Direction::Floor && opposite)
      st = vql_OperateExecSub(ctx, &value.cell, significance, &value.cell);
    else if (dir == Direction::Ceil && same)
      st = vql_OperateExecAdd(ctx, &value.cell, significance, &value.cell);
    if (st) return numericStatError(ctx, KYT_HERE(kFile), name, st, word);
  }
  // For a Real or a Decimal this copies into the body that out already owns, so a Real lands in
  // the caller's buffer when make found that buffer large enough.
  copyNumericOid(value.cell, &out.cell);
  **result = out.cell;
  // Gives up ownership of the blocks now reachable through *result; otherwise out's destructor
  // would return them to the pool.
  out.keep();
  keepArea.done = true;
  return 0;
}

// The second test is written as a negation so that not-a-number, which fails every comparison,
// counts as outside too.
bool outsideDoubleRange(double d) { return d > DBL_MAX || !(d >= -DBL_MAX); }

// The digits and decimal exponent of the shortest text that reads back as x: x equals
// digits x 10^exponent. False for infinities and not-a-number.
bool shortestDigits(double x, char (&digits)[24], int &count, int &exponent) {
  if (!std::isfinite(x)) return false;
  char text[40];
  // Tries 1 to 17 significant digits and stops at the first text that reads back exactly; 17 are
  // enough for any double. The sign is dropped here, so the caller takes it from x.
  for (int n = 1; n <= 17; ++n) {
    std::snprintf(text, sizeof text, "%.*e", n - 1, std::fabs(x));
    if (std::strtod(text, nullptr) == std::fabs(x)) break;
  }
  count = 0;
  const char *p = text;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  // The printed exponent belongs to the first digit; this moves it to the last. 12.5 prints as
  // 1.25e+01, giving digits 125 and exponent 1 - 2 = -1.
  exponent = std::atoi(p + 1) - (count - 1);
  return true;
}

// A code missing from this table is dropped by route without a report, so a new Decimal error
// needs a row here.
constexpr RouterRow kDecimalRows[] = {
    {msg::PlacesAboveScale, true}, {msg::PrecisionOrStep, true}, {msg::DecimalDoesNotFit, false}};

// Brings a byte count into 0 to 10, which keeps the loops below inside the 20-character digit
// string. Callers treat 0 as no digits at all.
int clampLength(int length) { return length < 1 ? 0 : (length > kMaxLength ? kMaxLength : length); }

}  // namespace
}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfFloor(MethodContext *ctx, const ValueCell *x, const ValueCell *significance,
                               ResultArea *area, ValueCell **result, short numericClass) {
  return floorOrCeil(ctx, "vql_RovINfFloor", Direction::Floor, x, significance, area, result,
                     numericClass);
}

KYT_EXPORT int vql_RovINfCeil(MethodContext *ctx, const ValueCell *x, const ValueCell *significance,
                              ResultArea *area, ValueCell **result, short numericClass) {
  return floorOrCeil(ctx, "vql_RovINfCeil", Direction::Ceil, x, significance, area, result,
                     numericClass);
}

KYT_EXPORT int vql_RovINfroundTo(MethodContext *ctx, double x, int places, double *out) {
  const double f = std::pow(10.0, places);
  const double d = x * f;
  // Also catches 0 times an infinite factor, which is not a number. On either failure *out is left
  // unwritten.
  if (outsideDoubleRange(d)) return report(ctx, KYT_HERE(kFile), msg::Overflow, "vql_RovINfround");
  const double q = std::round(d) / f;  // std::round takes halves away from zero
  // Very negative places make f zero, and 0 / 0 is then reported here as an overflow.
  if (outsideDoubleRange(q)) return report(ctx, KYT_HERE(kFile), msg::Overflow, "vql_RovINfround");
  *out = q;
  return 0;
}

// On failure the message code itself comes back as the value, after the report; only
// vql_RovINfroundTo gives a separate status.
KYT_EXPORT double vql_RovINfround(MethodContext *ctx, double x, int places) {
  double q = 0;
  return vql_RovINfroundTo(ctx, x, places, &q) ? double{msg::Overflow} : q;
}

KYT_EXPORT double vql_RovINftrunc(MethodContext *, double x, int places) {
  if (places < 0) {
    const double f = std::pow(10.0, places);
    return std::trunc(x * f) / f;
  }
  // Only the fraction is scaled, so a large whole part neither overflows nor loses digits.
  // -3.14159 to 2 places: whole part -3, trunc(-14.159) = -14, result -3 - 0.14 = -3.14. There is
  // no range check: truncTo in real.cpp deals with a zero or infinite power before it calls.
  const double t = std::trunc(x);
  const double p = std::pow(10.0, places);
  const double k = std::trunc(p * (x - t));
  return t + k / p;
}

KYT_EXPORT int vql_RovINfdefDecProperties(MethodContext *ctx, DecimalValue **header,
                                          unsigned char **digits, int precision, int scale,
                                          ResultArea *area) {
  // Both blocks stay with their guards until the end, so a failed second take returns the first.
  // After success the caller owns header and digits, and the digits are not yet written.
  Area head(ctx, KYT_RESULT_AREA_POOL), body(ctx, KYT_RESULT_AREA_POOL);
  // One nibble per digit plus one for the sign: precision 5 takes 3 bytes exactly, and precision 4
  // also takes 3, with the first nibble as a pad.
  const int length = precision / 2 + 1;
  // The caller's area is told it has 10 bytes of digits, so such a block has 10 whatever the length.
  constexpr int kAreaDigits = 10;
  if (int st = KYT_TAKE_INTO(head, sizeof(DecimalValue))) return st;
  if (int st = KYT_TAKE_INTO(body, area ? std::max(length, kAreaDigits) : length)) return st;
  auto *h = head.get<DecimalValue>();
  h->type = DecimalTypeInfo{'A', static_cast<uint8_t>(length), static_cast<uint8_t>(precision),
                            static_cast<uint8_t>(scale)};
  h->digits = body.get<uint8_t>();
  if (area) {
    // The descriptor is pointed at the new digit block, the same one the header uses; whatever
    // buffer it named before is not used.
    area->state = 1;
    area->reserved = 0;
    area->capacity = kAreaDigits;
    area->buffer = body.get<char>();
  }
  *digits = body.keep<unsigned char>();
  *header = head.keep<DecimalValue>();
  return 0;
}

// Unpacks into 19 right-aligned digits, the lowest at position 18, with the sign at 19 and no
// terminating null. Packed digits 12345 fill positions 14 to 18 and the rest stay '0'. A sign
// nibble other than minus reads as plus.
KYT_EXPORT void vql_RovINfdecimalToString(MethodContext *, const unsigned char *packed,
                                          char digitString[20], int length) {
  std::memset(digitString, '0', 20);
  digitString[19] = '+';
  length = clampLength(length);
  if (length == 0) return;
  const unsigned char last = packed[length - 1];
  if ((last & 0xF) == KYT_DECIMAL_MINUS) digitString[19] = '-';
  digitString[18] = static_cast<char>('0' + (last >> 4));
  int pos = 17;
  for (int i = length - 2; i >= 0; --i) {
    digitString[pos--] = static_cast<char>('0' + (packed[i] & 0xF));
    digitString[pos--] = static_cast<char>('0' + (packed[i] >> 4));
  }
}

// The reverse of vql_RovINfdecimalToString. *packed must have room for length bytes; digits to the
// left of the 2 * length - 1 lowest ones are dropped without an error, and a length below 1 writes
// nothing.
KYT_EXPORT void vql_RovINfstringToDecimal(MethodContext *, unsigned char **packed,
                                          const char digitString[20], int length) {
  length = clampLength(length);
  if (length == 0) return;
  auto digit = [&](int pos) { return (digitString[pos] - '0') & 0xF; };
  unsigned char *out = *packed;
  out[length - 1] = static_cast<unsigned char>(
      digit(18) << 4 | (digitString[19] == '-' ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS));
  int pos = 17;
  for (int i = length - 2; i >= 0; --i, pos -= 2)
    out[i] = static_cast<unsigned char>(digit(pos) | digit(pos - 1) << 4);
}

KYT_EXPORT void vql_RovINfdecimalTrunc(MethodContext *, char digitString[20], DecimalTypeInfo *type,
                                       int places) {
  // First position to clear. Scale 4 and places 2 give 19 - 4 + 2 = 17, so positions 17 and 18
  // become '0'. Negative places reach into the whole digits, and places at or above the scale
  // clear nothing.
  int first = kDigitPositions - type->scale + places;
  if (first < 0) first = 0;
  for (int i = first; i < kDigitPositions; ++i) digitString[i] = '0';
  for (int i = 0; i < kDigitPositions; ++i)
    if (digitString[i] != '0') return;
  // Reached only when every digit is '0', so that a cut value does not end up as negative zero.
  digitString[19] = '+';
}

KYT_EXPORT int vql_RovINfdecimalRound(MethodContext *ctx, char digitString[20], DecimalTypeInfo *type,
                                      int places, int *newPrecision) {
  *newPrecision = type->precision;
  // Places above the scale would read beyond the digits; nothing to round there.
  if (places > type->scale) {
    vql_RovINfDecimalError(ctx, "vql_RovINfdecimalRound", msg::PlacesAboveScale, "places");
    return msg::PlacesAboveScale;
  }
  // The cap keeps 18 - precision, where a final carry is written, from going below position 0.
  const int precision = type->precision > 18 ? 18 : type->precision;
  // The position of the first digit to go, which decides the rounding. Places equal to the scale
  // give 19, the sign's position, so nothing is carried.
  const int i = kDigitPositions - type->scale + places;
  int carry = (i >= 0 && i < kDigitPositions && digitString[i] >= '5') ? 1 : 0;
  // Carries leftwards through the nines, ignoring the sign, so halves go away from zero. 99.95
  // with precision 4, scale 2 and places 1: the 5 at position 18 carries through 17, 16 and 15.
  for (int j = i - 1; j >= kDigitPositions - precision && carry; --j) {
    if (digitString[j] == '9') {
      digitString[j] = '0';
    } else {
      ++digitString[j];
      carry = 0;
    }
  }
  // A carry past the leading digit needs one digit more: the 99.95 above becomes 100.00 with a new
  // precision of 5. The caller has to take *newPrecision into account when packing.
  if (carry) {
    *newPrecision = precision + 1;
    digitString[18 - precision] = '1';
  }
  // Has to follow the carry, which reads the deciding digit that this clears.
  vql_RovINfdecimalTrunc(ctx, digitString, type, places);
  return 0;
}

KYT_EXPORT void vql_RovINfdecimalToDouble(MethodContext *, const unsigned char *packed, int length,
                                          int scale, double *out) {
  length = clampLength(length);
  double v = 0;
  // Every byte but the last holds two digits; the last holds one digit and the sign.
  for (int i = 0; i + 1 < length; ++i) v = v * 100 + (packed[i] >> 4) * 10 + (packed[i] & 0xF);
  if (length > 0) {
    v = v * 10 + (packed[length - 1] >> 4);
    if ((packed[length - 1] & 0xF) == KYT_DECIMAL_MINUS) v = -v;
  }
  for (int i = 0; i < scale; ++i) v /= 10.0;  // repeated division, as the value was built
  *out = v;
}

// Places the shortest decimal digits of x instead of multiplying by a power of ten, so that the
// cut at the scale does not lose a unit: 0.29 at scale 2 gives 29, where 0.29 * 100 would truncate
// to 28.
KYT_EXPORT int vql_RovINfdoubleToDecimal(MethodContext *ctx, double x, unsigned char *packed,
                                         int length, int scale, const char *methodName) {
  length = clampLength(length);
  const int positions = 2 * length - 1;
  char digits[24];
  int count = 0, exponent = 0;
  const bool finite = length > 0 && shortestDigits(x, digits, count, exponent);
  bool fits = finite;
  // The field's digits, least significant first: digit k stands for 10^(k - scale).
  char field[2 * kMaxLength] = {};
  bool any = false;
  for (int n = 0; finite && n < count; ++n) {
    // For 1.239 at scale 2 the digits are 1239 with exponent -3: the 9 gets k = -1 and is cut, and
    // 3, 2 and 1 go to k = 0, 1 and 2.
    const int power = exponent + (count - 1 - n);  // of digits[n]
    const int k = power + scale;
    if (k < 0) continue;  // below the scale: cut
    // Skipping zeros before the size test lets x = 0 fit when the scale fills the whole field:
    // precision 3 and scale 3 give k = 3, equal to positions.
    if (digits[n] == '0') continue;
    if (k >= positions) {
      fits = false;
    } else {
      field[k] = static_cast<char>(digits[n] - '0');
      any = true;
    }
  }
  // A value that does not fit leaves its lowest digits in the field all the same, never bytes
  // that nobody wrote.
  if (length > 0) {
    const int sign = (x < 0 && any) ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS;  // no negative zero
    packed[length - 1] = static_cast<unsigned char>(field[0] << 4 | sign);
    for (int pos = length - 2, k = 1; pos >= 0; --pos, k += 2)
      packed[pos] = static_cast<unsigned char>(field[k + 1] << 4 | field[k]);
  }
  // Infinities and not-a-number end here too, with a packed zero already written.
  if (!fits) {
    vql_RovINfDecimalError(ctx, methodName, msg::DecimalDoesNotFit, "");
    return msg::DecimalDoesNotFit;
  }
  return 0;
}

// Needs the type's length, precision and scale set and digits allocated beforehand. It adds the
// check the packing cannot make, since that sees only the byte length: 12345 for precision 4 fills
// all 3 bytes and packs without complaint, but its 1 sits in the pad.
int kyt::doubleToDecimalValue(MethodContext *ctx, double x, DecimalValue *value, const char *methodName) {
  const DecimalTypeInfo &type = value->type;
  uint8_t *digits = value->digits;
  const int st = vql_RovINfdoubleToDecimal(ctx, x, digits, type.length, type.scale, methodName);
  // An even precision leaves the field's first nibble as a pad, which holds no digit.
  if (type.length < 1 || type.precision >= 2 * type.length - 1 || (digits[0] >> 4) == 0) return st;
  digits[0] &= 0x0F;
  // Clearing the pad may leave nothing but zeros, as with -10000 for precision 4, and the minus
  // must then go.
  bool zero = (digits[type.length - 1] >> 4) == 0;
  for (int i = 0; i + 1 < type.length; ++i) zero = zero && digits[i] == 0;
  if (zero) digits[type.length - 1] = KYT_DECIMAL_PLUS;  // no negative zero
  // The packing has already reported this failure, so a second report is avoided.
  if (st) return st;
  vql_RovINfDecimalError(ctx, methodName, msg::DecimalDoesNotFit, "");
  return msg::DecimalDoesNotFit;
}

// Either the caller's buffer or a new pool block comes back. Whoever has to free it tells them
// apart by comparing *body with area->buffer, as NumericCell does.
KYT_EXPORT int vql_RovINfdoubleGetArea(MethodContext *ctx, double **body, ResultArea *area) {
  if (area && area->buffer && area->capacity >= static_cast<int32_t>(sizeof(double))) {
    *body = reinterpret_cast<double *>(area->buffer);
    return 0;
  }
  return KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, sizeof(double), body);
}

// Reports only; callers return the code themselves.
KYT_EXPORT void vql_RovINfDecimalError(MethodContext *ctx, const char *methodName, int code,
                                       const char *argName) {
  route(ctx, KYT_HERE(kFile), kDecimalRows, methodName, code, argName);
}

KYT_EXPORT int printDecimal(void *, const DecimalValue *value) {
  std::fprintf(stderr, "type %d prec %d scale %d length %d\n", value->type.tag,
               value->type.precision, value->type.scale, value->type.length);
  std::fprintf(stderr, "decimal = ");
  for (int i = 0; i < value->type.length; ++i) std::fprintf(stderr, "%02x", value->digits[i]);
  // The returned count covers this last write alone.
  return std::fprintf(stderr, ".\n");
}
