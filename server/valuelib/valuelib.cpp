// The value library's numbers: arithmetic on numeric cells, conversions between the numeric
// classes and text, and comparison by value. Exact operands are computed exactly in scaled
// 128-bit integers; a Float or a Real takes the computation to double.
#include <server/valuelib.h>

#include "../standin/internal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Wide = __int128;

// Reads cells into a Number, computes on it and stores it into the class of the target cell. A
// Number is either exact, integer units over a power of ten, or a double; arithmetic and
// comparison stay exact unless a Float or Real is involved. Conversions from text join at the same
// Number, and the store step is where range, truncation and underflow are decided. Exact work
// relies on 10^38 fitting a Wide, so steps that scale up for a store or a quotient test the size
// before they multiply.
constexpr int kMaxDigits = 38;  // decimal digits that always fit a Wide

// n must not pass 38, or the product leaves the range of a Wide; 0 gives 1.
constexpr Wide pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

Wide absOf(Wide v) { return v < 0 ? -v : v; }

// A number read from a cell: exact units at a scale, or a double.
struct Number {
  bool exact = true;
  Wide units = 0;
  int scale = 0;
  double real = 0;
  bool lostTail = false;  // nonzero digits were dropped below the smallest scale kept
  bool single = false;    // real holds a Float: its shortest text is the float's
};

bool isNumeric(uint16_t cls) {
  return cls == KYT_SHORT || cls == KYT_INTEGER || cls == KYT_FLOAT || cls == KYT_REAL ||
         cls == KYT_DECIMAL;
}

// A lost tail counts as nonzero, so that a value whose digits were all dropped can still be
// reported as an underflow.
bool nonzero(const Number &n) { return n.exact ? (n.units != 0 || n.lostTail) : n.real != 0; }

// Reads the packed digits; false when a digit nibble is no digit.
bool readDecimal(const DecimalValue *d, Number &n) {
  if (!d || !d->digits || d->type.length == 0) return false;
  Wide v = 0;
  // The last byte holds one digit and the sign, the others two digits each, so n bytes carry 2n -
  // 1 digits. Digits 1 2, 3 4 and 5 with a plus at scale 2 make 12345 units, 123.45.
  const int last = d->type.length - 1;
  for (int i = 0; i <= last; ++i) {
    const int hi = d->digits[i] >> 4, lo = d->digits[i] & 0xF;
    if (hi > 9 || (i < last && lo > 9)) return false;
    v = v * 10 + hi;
    if (i < last) v = v * 10 + lo;
  }
  // A low nibble other than the minus code reads as positive.
  const bool negative = (d->digits[last] & 0xF) == KYT_DECIMAL_MINUS;
  n = Number{true, negative ? -v : v, d->type.scale, 0, false};
  return true;
}

bool readCell(const ValueCell *c, Number &n) {
  switch (c->classNumber) {
    case KYT_SHORT: n = Number{true, c->payload.s, 0, 0, false}; return true;
    case KYT_INTEGER: n = Number{true, c->payload.i, 0, 0, false}; return true;
    // Marked single so that its text is sought as a float: 0.1 stays 0.1 and does not show the
    // digits gained by widening to double.
    case KYT_FLOAT: n = Number{false, 0, 0, c->payload.f, false, true}; return true;
    case KYT_REAL:
      if (!c->payload.p) return false;
      n = Number{false, 0, 0, *static_cast<const double *>(c->payload.p), false};
      return true;
    case KYT_DECIMAL: return readDecimal(static_cast<const DecimalValue *>(c->payload.p), n);
    default: return false;
  }
}

// The decimal text of exact units at a scale: "-12.34", "0.005", "123".
std::string exactText(Wide units, int scale) {
  std::string digits;
  Wide m = absOf(units);
  // Runs at least once, so zero gives the text 0.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  if (scale > 0) {
    // Pads until one digit stands before the point: 5 units at scale 3 become 0005 and then 0.005.
    if (static_cast<int>(digits.size()) <= scale)
      digits.insert(0, static_cast<size_t>(scale + 1 - static_cast<int>(digits.size())), '0');
    const size_t units = digits.size() - static_cast<size_t>(scale);
    digits = digits.substr(0, units) + '.' + digits.substr(units);
  }
  return (units < 0 ? "-" : "") + digits;
}

double toDouble(const Number &n) {
  if (!n.exact) return n.real;
  // Going through text rounds once; converting the units and then dividing by a power of ten could
  // round twice.
  return std::strtod(exactText(n.units, n.scale).c_str(), nullptr);  // correctly rounded
}

// The text with the fewest significant digits that reads back as x (as a float when single):
// "%.*e" when scientific, else "%.*g".
std::string shortestText(double x, bool scientific, bool single) {
  char text[64];
  // 17 significant digits are enough to bring back a finite double, so the last pass leaves a
  // usable text even without a break.
  for (int digits = 1; digits <= 17; ++digits) {
    // One digit stands before the point in this form, hence the precision of digits - 1.
    if (scientific) std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    else std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (single ? std::strtof(text, nullptr) == static_cast<float>(x) : std::strtod(text, nullptr) == x)
      break;
  }
  return text;
}

// Exact digits with a power of ten: value = digits x 10^exponent. Digits below the 38th
// significant one, or below scale 38, are dropped (noted in lostTail). False on overflow.
bool fromDigits(const std::string &digits, int exponent, bool negative, Number &n) {
  n = Number{};
  size_t first = digits.find_first_not_of('0');
  // Zero at scale 0, whatever the exponent.
  if (first == std::string::npos) return true;
  std::string sig = digits.substr(first);
  int scale = -exponent;
  // Keep at most kMaxDigits - 1 significant digits and never a scale above kMaxDigits - 1.
  while (!sig.empty() && (static_cast<int>(sig.size()) > kMaxDigits - 1 || scale > kMaxDigits - 1)) {
    if (sig.back() != '0') n.lostTail = true;
    sig.pop_back();
    --scale;
  }
  Wide v = 0;
  for (char ch : sig) v = v * 10 + (ch - '0');
  if (scale < 0) {
    // A negative scale means zeros to append, and the total may not pass 37 digits. Digits 5 with
    // exponent 3 become 5000 at scale 0.
    if (static_cast<int>(sig.size()) - scale > kMaxDigits - 1) return false;
    v *= pow10(-scale);
    scale = 0;
  }
  n.units = negative ? -v : v;
  // With no digits left the scale has no meaning and returns to 0.
  n.scale = sig.empty() ? 0 : scale;
  return true;
}

// Takes a double at its shortest decimal text, not at its full binary expansion, so 0.1 becomes 1
// unit at scale 1. An infinity or a NaN has no such form and gives false.
bool exactOfDouble(double x, bool single, Number &n) {
  if (!std::isfinite(x)) return false;
  const std::string text = shortestText(x, true, single);  // "-d.ddde+XX"
  const bool negative = text[0] == '-';
  std::string digits;
  size_t i = negative ? 1 : 0;
  for (; i < text.size() && text[i] != 'e'; ++i)
    if (text[i] != '.') digits += text[i];
  const int exponent = std::atoi(text.c_str() + i + 1);
  // The exponent belongs to the first digit and is moved to the last: 1.5e-03 gives digits 15 and
  // -3 - 2 + 1 = -4, that is 0.0015.
  return fromDigits(digits, exponent - static_cast<int>(digits.size()) + 1, negative, n);
}

// Writes units (already at the field's scale, fitting its precision) as packed digits.
void packDecimal(DecimalValue *d, Wide units) {
  const int length = d->type.length;
  Wide m = absOf(units);
  const uint8_t sign = units < 0 ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS;
  // The lowest digit shares the last byte with the sign; the loop then goes leftward two digits at
  // a time and fills unused places with zeros.
  d->digits[length - 1] = static_cast<uint8_t>(static_cast<int>(m % 10) << 4 | sign);
  m /= 10;
  for (int pos = length - 2; pos >= 0; --pos) {
    const int lo = static_cast<int>(m % 10);
    m /= 10;
    const int hi = static_cast<int>(m % 10);
    m /= 10;
    d->digits[pos] = static_cast<uint8_t>(hi << 4 | lo);
  }
}

int storeDecimal(Number n, ValueCell *out) {
  auto *d = static_cast<DecimalValue *>(out->payload.p);
  if (!d || !d->digits || d->type.length == 0) return VALUELIB_NOT_A_NUMBER;
  // Taken before n is replaced or cut, since the underflow test at the end needs the value as it
  // came in.
  const bool wasNonzero = nonzero(n);
  if (!n.exact && !exactOfDouble(n.real, n.single, n)) return VALUELIB_OVERFLOW;
  const int scale = d->type.scale, precision = d->type.precision;
  Wide v = n.units;
  if (n.scale > scale) {
    // Extra places are cut, not rounded: 1.29 stored at scale 1 gives 1.2.
    v /= pow10(n.scale - scale);
  } else if (n.scale < scale) {
    // Tested before multiplying, so that the product stays below 10^38 and cannot overflow.
    if (absOf(v) >= pow10(kMaxDigits - (scale - n.scale))) return VALUELIB_OVERFLOW;
    v *= pow10(scale - n.scale);
  }
  // The last test before packing, so an overflow leaves the target's digits unchanged.
  if (absOf(v) >= pow10(precision)) return VALUELIB_OVERFLOW;
  packDecimal(d, v);
  // Only a nonzero value that ends as zero is an underflow, and that zero has been stored by then.
  return (v == 0 && wasNonzero) ? VALUELIB_UNDERFLOW : VALUELIB_EXACT;
}

int storeIntegral(const Number &n, ValueCell *out, Wide low, Wide high) {
  Wide v;
  if (n.exact) {
    // Drops the fraction toward zero: -2.7 becomes -2. A value cut to 0 still counts as exact
    // here.
    v = n.units / pow10(n.scale);
  } else {
    // The bound keeps the cast to long long defined; the narrower limits of the target are tested
    // below.
    if (!std::isfinite(n.real) || std::fabs(n.real) >= 4e18) return VALUELIB_OVERFLOW;
    v = static_cast<Wide>(static_cast<long long>(std::trunc(n.real)));
  }
  if (v < low || v > high) return VALUELIB_OVERFLOW;
  // Cleared first, so that bits of u not covered by the narrower value keep nothing old.
  out->payload.u = 0;
  if (out->classNumber == KYT_SHORT) out->payload.s = static_cast<int16_t>(v);
  else out->payload.i = static_cast<int32_t>(v);
  return VALUELIB_EXACT;
}

int store(const Number &n, ValueCell *out) {
  switch (out->classNumber) {
    case KYT_SHORT: return storeIntegral(n, out, INT16_MIN, INT16_MAX);
    case KYT_INTEGER: return storeIntegral(n, out, INT32_MIN, INT32_MAX);
    case KYT_FLOAT: {
      const double d = toDouble(n);
      // Must precede the cast, as a double outside float's range has no defined conversion.
      if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return VALUELIB_OVERFLOW;
      out->payload.u = 0;
      out->payload.f = static_cast<float>(d);
      return (d != 0 && out->payload.f == 0) ? VALUELIB_UNDERFLOW : VALUELIB_EXACT;
    }
    case KYT_REAL: {
      const double d = toDouble(n);
      if (!out->payload.p) return VALUELIB_NOT_A_NUMBER;
      if (!std::isfinite(d)) return VALUELIB_OVERFLOW;
      *static_cast<double *>(out->payload.p) = d;
      return (nonzero(n) && d == 0) ? VALUELIB_UNDERFLOW : VALUELIB_EXACT;
    }
    case KYT_DECIMAL: return storeDecimal(n, out);
    default: return VALUELIB_NOT_A_NUMBER;
  }
}

enum class Op { Add, Sub, Mul, Div, Mod };

// Both at the larger scale; operands are cells, so units stay below 10^18 and scales at 18.
void align(const Number &a, const Number &b, Wide &x, Wide &y, int &scale) {
  // 1.5 and 0.25 become 150 and 25 at scale 2.
  scale = a.scale > b.scale ? a.scale : b.scale;
  x = a.units * pow10(scale - a.scale);
  y = b.units * pow10(scale - b.scale);
}

int outScale(const ValueCell *out) {
  if (out->classNumber != KYT_DECIMAL || !out->payload.p) return 0;
  return static_cast<const DecimalValue *>(out->payload.p)->type.scale;
}

int operate(const char *name, Op op, const ValueCell *left, const ValueCell *right, ValueCell *out) {
  if (int st = standin::enter(name)) return st;
  Number a, b;
  if (!readCell(left, a) || !readCell(right, b) || !isNumeric(out->classNumber))
    return VALUELIB_NOT_A_NUMBER;
  Number r;
  // The target counts as well as the operands: Integer 7 divided by Integer 2 gives 3 into an
  // Integer but 3.5 into a Real.
  const bool binary = !a.exact || !b.exact || out->classNumber == KYT_FLOAT ||
                      out->classNumber == KYT_REAL;
  if (binary) {
    const double x = toDouble(a), y = toDouble(b);
    if ((op == Op::Div || op == Op::Mod) && y == 0) return VALUELIB_DIVIDE_BY_ZERO;
    double v = 0;
    switch (op) {
      case Op::Add: v = x + y; break;
      case Op::Sub: v = x - y; break;
      case Op::Mul: v = x * y; break;
      case Op::Div: v = x / y; break;
      case Op::Mod: v = std::fmod(x, y); break;
    }
    // single stays false even for two Floats, because the computation was done in double.
    r = Number{false, 0, 0, v, false};
  } else {
    Wide x, y;
    int scale;
    switch (op) {
      case Op::Add: align(a, b, x, y, scale); r = Number{true, x + y, scale, 0, false}; break;
      case Op::Sub: align(a, b, x, y, scale); r = Number{true, x - y, scale, 0, false}; break;
      // The scales add up: 1.5 times 0.25 is 15 * 25 = 375 at scale 3, which is 0.375.
      case Op::Mul: r = Number{true, a.units * b.units, a.scale + b.scale, 0, false}; break;
      case Op::Mod:
        if (b.units == 0) return VALUELIB_DIVIDE_BY_ZERO;
        align(a, b, x, y, scale);
        r = Number{true, x % y, scale, 0, false};  // truncating: the sign of the dividend
        break;
      case Op::Div: {
        if (b.units == 0) return VALUELIB_DIVIDE_BY_ZERO;
        // quotient at out's scale s: a.units x 10^(b.scale + s) / (b.units x 10^a.scale)
        const int up = b.scale + outScale(out) - a.scale;
        Wide num = a.units, den = b.units;
        if (up >= 0) {
          if (absOf(num) >= pow10(kMaxDigits - up)) return VALUELIB_OVERFLOW;
          num *= pow10(up);
        } else {
          // When the dividend already has more places than the result needs, the divisor grows
          // instead, which saves a second truncation.
          den *= pow10(-up);
        }
        r = Number{true, num / den, outScale(out), 0, false};
        break;
      }
    }
  }
  return store(r, out);
}

// Text into a number: an optional sign, digits with an optional point, and for a binary
// target an optional exponent; blanks around it. False when the text is none of these.
bool parseText(const char *text, bool binary, Number &n, bool &overflow) {
  overflow = false;
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char *start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::string digits;
  int fraction = 0;
  bool point = false;
  // A second point ends the loop and is then refused as leftover text. Both 5. and .5 pass, but a
  // point alone fails for want of a digit.
  for (; (*p >= '0' && *p <= '9') || (*p == '.' && !point); ++p) {
    if (*p == '.') point = true;
    else {
      digits += *p;
      if (point) ++fraction;
    }
  }
  if (digits.empty()) return false;
  const char *end = p;
  if (binary && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An e without digits after it makes the whole text invalid, and is not taken as a tail.
    if (*q < '0' || *q > '9') return false;
    while (*q >= '0' && *q <= '9') ++q;
    end = q;
  }
  const char *rest = end;
  while (*rest == ' ' || *rest == '\t') ++rest;
  // Also refuses an exponent for an exact target, as the e was never consumed.
  if (*rest != '\0') return false;
  if (binary) {
    // Reads the slice from the sign up to the last digit, so blanks on either side never reach
    // strtod.
    n = Number{false, 0, 0, std::strtod(std::string(start, end).c_str(), nullptr), false};
    if (!std::isfinite(n.real)) overflow = true;
    return true;
  }
  // 12.50 gives digits 1250 with exponent -2. An overflow still returns true, since the text
  // itself is well formed.
  if (!fromDigits(digits, -fraction, negative, n)) overflow = true;
  return true;
}

}  // namespace

namespace {
// A TimeStamp's instant in microseconds, Greenwich time (a FIXED one moved by its zone), for the
// object table's comparison; a date of era 0 counts its years before year 1.
int64_t instantOf(const TimeStampValue &t) {
  // Year 1 of era 0 becomes 0, year 2 becomes -1, so that years run on without a gap.
  int64_t y = t.date.era == 0 ? 1 - static_cast<int64_t>(t.date.year) : t.date.year;
  const int64_t m = t.date.month, d = t.date.day;
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Counts days from March 1 of year 0; the origin does not matter, because instants are only
  // compared with each other.
  const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t minutes = t.time.hour * 60 + t.time.minute;
  // 10:00 in a zone of +2 hours becomes 8:00. Other zone kinds are taken as they stand.
  if (t.time.zoneKind == KYT_ZONE_FIXED) minutes -= t.time.zoneHours * 60 + t.time.zoneMinutes;
  return (days * 86400 + minutes * 60 + t.time.second) * 1000000 + t.time.microsecond;
}
}  // namespace

extern "C" {

int vql_OperateExecAdd(MethodContext *, const ValueCell *l, const ValueCell *r, ValueCell *out) {
  return operate("vql_OperateExecAdd", Op::Add, l, r, out);
}
int vql_OperateExecSub(MethodContext *, const ValueCell *l, const ValueCell *r, ValueCell *out) {
  return operate("vql_OperateExecSub", Op::Sub, l, r, out);
}
int vql_OperateExecMul(MethodContext *, const ValueCell *l, const ValueCell *r, ValueCell *out) {
  return operate("vql_OperateExecMul", Op::Mul, l, r, out);
}
int vql_OperateExecDiv(MethodContext *, const ValueCell *l, const ValueCell *r, ValueCell *out) {
  return operate("vql_OperateExecDiv", Op::Div, l, r, out);
}
int vql_OperateExecMod(MethodContext *, const ValueCell *l, const ValueCell *r, ValueCell *out) {
  return operate("vql_OperateExecMod", Op::Mod, l, r, out);
}

// Reports on two channels: the return code says that the conversion could not be done at all, and
// *status says how the value fared, overflow and underflow included.
int vql_Cnv2op(MethodContext *, int *status, const ValueCell *source, ValueCell *target) {
  if (int st = standin::enter("vql_Cnv2op")) return st;
  *status = VALUELIB_EXACT;
  // A status armed for the call replaces the conversion, and target is not touched.
  if (int armed = standin::armedStatusWord("vql_Cnv2op")) {
    *status = armed;
    return 0;
  }
  Number n;
  if (source->classNumber == KYT_STRING) {
    // A String source needs a numeric target, so String to String is refused as well.
    if (!source->payload.p || !isNumeric(target->classNumber)) return VALUELIB_NOT_A_NUMBER;
    const bool binary = target->classNumber == KYT_FLOAT || target->classNumber == KYT_REAL;
    bool overflow = false;
    if (!parseText(static_cast<const char *>(source->payload.p), binary, n, overflow))
      return VALUELIB_NOT_A_NUMBER;
    if (overflow) {
      *status = VALUELIB_OVERFLOW;
      return 0;
    }
  } else if (!readCell(source, n)) {
    return VALUELIB_NOT_A_NUMBER;
  }
  if (target->classNumber == KYT_STRING) {
    if (!target->payload.p) return VALUELIB_NOT_A_NUMBER;
    const std::string text = n.exact ? exactText(n.units, n.scale) : shortestText(n.real, false, n.single);
    // No size is passed in, so the target buffer must have room for the text and its terminator.
    std::memcpy(target->payload.p, text.c_str(), text.size() + 1);
    return 0;
  }
  const int st = store(n, target);
  // The one outcome of store that belongs in the return code; the others go to *status.
  if (st == VALUELIB_NOT_A_NUMBER) return st;
  *status = st;
  return 0;
}

int vql_OtlDataCmp(MethodContext *, const ValueCell *a, const ValueCell *b) {
  if (int st = standin::enter("vql_OtlDataCmp")) return st;
  // Answers 1 for equal, 5 when the first is less and 3 otherwise, so a comparison with a NaN
  // gives 3.
  auto order = [](auto x, auto y) { return x == y ? 1 : (x < y ? 5 : 3); };
  Number x, y;
  // Numbers compare by value across classes: a Short 2 equals a Decimal 2.00. A cell that cannot
  // be read falls through to the tests below.
  if (isNumeric(a->classNumber) && isNumeric(b->classNumber) && readCell(a, x) && readCell(b, y)) {
    if (!x.exact || !y.exact) return order(toDouble(x), toDouble(y));
    Wide u, v;
    int scale;
    align(x, y, u, v, scale);
    return order(u, v);
  }
  // Cells of different classes that do not compare as numbers get a fixed order by class number.
  if (a->classNumber != b->classNumber) return order(a->classNumber, b->classNumber);
  if (a->classNumber == KYT_STRING && a->payload.p && b->payload.p) {
    const int c = std::strcmp(static_cast<const char *>(a->payload.p),
                              static_cast<const char *>(b->payload.p));
    return order(c, 0);
  }
  if (a->classNumber == KYT_TIMESTAMP && a->payload.p && b->payload.p)
    return order(instantOf(*static_cast<const TimeStampValue *>(a->payload.p)),
                 instantOf(*static_cast<const TimeStampValue *>(b->payload.p)));
  // Reached by cells of one class that no test above took, a String with a null payload among
  // them; they compare by the raw payload.
  return order(a->payload.u, b->payload.u);
}

}  // extern "C"
