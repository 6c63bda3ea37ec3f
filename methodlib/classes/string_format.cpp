// String FORMAT: a printf-like format with the directives %d, %g, %s and %%, and up to ten
// values. A first pass checks the directives, prepares the values and estimates the text; the
// second writes it, never beyond the estimate.
#define KYT_SITE_OFFSET 1000  // shares its file number with the other String sources
#include <kytmethod/print.h>
#include <kytmethod/strings.h>
#include <server/valuelib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "strings_internal.h"

namespace kyt::strings {

namespace {

constexpr int kFile = file::StringText;
constexpr size_t kLongestFormat = 65525;
constexpr int64_t kLargestText = KYT_STRING_LIMIT;
constexpr int kValues = 10;
constexpr int kLargestField = 99;

// One directive as written: its flags, width and precision (-1 when not given), conversion.
struct Directive {
  bool minus = false, zero = false;
  char sign = 0;  // ' ' or '+'
  int width = -1, precision = -1;
  char conversion = 0;
};

// A width or precision: digits, their value at most 99.
bool field(const char *&p, int &value) {
  value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= kLargestField) value = value * 10 + (*p - '0');
    ++p;
  }
  return value <= kLargestField;
}

// Reads the directive after a '%' and steps over it; false when it is malformed.
bool readDirective(const char *&p, Directive &d) {
  d = Directive{};
  for (;; ++p) {
    if (*p == '-') {
      if (d.minus) return false;
      d.minus = true;
    } else if (*p == '0') {
      if (d.zero) return false;
      d.zero = true;
    } else if (*p == ' ' || *p == '+') {
      if (d.sign) return false;  // a blank and a plus are one flag
      d.sign = *p;
    } else {
      break;
    }
  }
  if (*p >= '1' && *p <= '9' && !field(p, d.width)) return false;
  if (*p == '.') {
    ++p;
    if (!field(p, d.precision)) return false;
  }
  if (*p != '%' && *p != 'd' && *p != 'g' && *p != 's') return false;
  d.conversion = *p++;
  return true;
}

// A value as the second pass writes it.
struct Prepared {
  enum { Text, Int, Real } kind = Text;
  const char *text = "NIL";
  int32_t i = 0;
  double d = 0;
  char number[print::kNumberText] = {};
};

int64_t raised(int64_t estimate, const Directive &d) { return d.width > estimate ? d.width : estimate; }

// Prepares value (NIL past the tenth) for the directive; 0, or the reported code.
int prepare(MethodContext *ctx, const char *name, const Directive &d, const ValueCell *value,
            int number, Prepared &out, int64_t &estimate) {
  out = Prepared{};
  if (!value || isNil(value)) {
    estimate += raised(3, d);
    return 0;
  }
  const int cls = value->classNumber;
  auto refused = [&] {
    char insert[16];
    std::snprintf(insert, sizeof insert, "value%d", number);
    return report(ctx, KYT_HERE(kFile), msg::DirectiveClass, name, Str{insert});
  };
  switch (d.conversion) {
    case 'd': {
      if (cls == KYT_INTEGER) {
        out.i = value->payload.i;
      } else if (cls == KYT_SHORT || cls == KYT_FLOAT || cls == KYT_REAL || cls == KYT_DECIMAL) {
        ValueCell target = cellOf(KYT_INTEGER, int32_t{0});
        int status = 0;
        if (vql_Cnv2op(ctx, &status, value, &target) != 0)
          return report(ctx, KYT_HERE(kFile), msg::NotConvertible, name);
        if (status == VALUELIB_OVERFLOW)
          return report(ctx, KYT_HERE(kFile), msg::FormatIntegerOverflow, name);
        if (status != 0 && status != VALUELIB_UNDERFLOW)
          return report(ctx, KYT_HERE(kFile), msg::NotConvertible, name);
        out.i = status == VALUELIB_UNDERFLOW ? 0 : target.payload.i;
      } else {
        return refused();
      }
      out.kind = Prepared::Int;
      estimate += raised(d.precision + 1 > 11 ? d.precision + 1 : 11, d);
      return 0;
    }
    case 'g': {
      if (cls == KYT_REAL) {
        out.d = *static_cast<const double *>(value->payload.p);
      } else if (cls == KYT_SHORT || cls == KYT_INTEGER || cls == KYT_FLOAT || cls == KYT_DECIMAL) {
        ValueCell target = cellOf(KYT_REAL, static_cast<void *>(&out.d));
        int status = 0;
        if (vql_Cnv2op(ctx, &status, value, &target) != 0 || status != 0)
          return report(ctx, KYT_HERE(kFile), msg::NotConvertible, name);
      } else {
        return refused();
      }
      out.kind = Prepared::Real;
      estimate += raised(d.precision + 7 > 13 ? d.precision + 7 : 13, d);
      return 0;
    }
    default: {
      if (cls == KYT_STRING) {
        out.text = text(value);
      } else if (cls == KYT_SHORT || cls == KYT_INTEGER || cls == KYT_FLOAT || cls == KYT_REAL ||
                 cls == KYT_DECIMAL) {
        if (!print::numberText(ctx, cls, value, out.number))
          return report(ctx, KYT_HERE(kFile), msg::NotConvertible, name);
        out.text = out.number;
      } else {
        return refused();
      }
      int64_t n = static_cast<int64_t>(strnlen(out.text, kLargestText + 1));
      if (d.precision >= 0 && d.precision < n) n = d.precision;
      estimate += raised(n, d);
      return 0;
    }
  }
}

// The output of the second pass: never more than room characters.
class Output {
 public:
  Output(char *buffer, size_t room) : buffer_(buffer), room_(room) { buffer_[0] = '\0'; }
  void put(char c, size_t n = 1) {
    for (; n && length_ < room_; --n) buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }
  void bytes(const char *s, size_t n) {
    if (n > room_ - length_) n = room_ - length_;
    std::memcpy(buffer_ + length_, s, n);
    length_ += n;
    buffer_[length_] = '\0';
  }
  // One directive of snprintf, with the directive's flags, width and precision.
  template <class T>
  void number(const Directive &d, char conversion, T value) {
    char spec[16];
    int n = 0;
    spec[n++] = '%';
    if (d.minus) spec[n++] = '-';
    if (d.zero) spec[n++] = '0';
    if (d.sign) spec[n++] = d.sign;
    if (d.width >= 0) n += std::snprintf(spec + n, sizeof spec - n, "%d", d.width);
    if (d.precision >= 0) n += std::snprintf(spec + n, sizeof spec - n, ".%d", d.precision);
    spec[n++] = conversion;
    spec[n] = '\0';
    const int written = std::snprintf(buffer_ + length_, room_ - length_ + 1, spec, value);
    if (written > 0) length_ += std::min(static_cast<size_t>(written), room_ - length_);
  }
  // A text as %s writes it: cut to the precision, padded with blanks to the width ('0' pads
  // with blanks too), on the left unless '-'.
  void text(const Directive &d, const char *s) {
    size_t n = strnlen(s, room_ + 1);
    if (d.precision >= 0 && static_cast<size_t>(d.precision) < n) n = static_cast<size_t>(d.precision);
    const size_t padding = d.width > static_cast<int>(n) ? static_cast<size_t>(d.width) - n : 0;
    if (!d.minus) put(' ', padding);
    bytes(s, n);
    if (d.minus) put(' ', padding);
  }
  size_t length() const { return length_; }

 private:
  char *buffer_;
  size_t room_;
  size_t length_ = 0;
};

}  // namespace

int format(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
           ValueCell *result) {
  const char *name = self.reportName;
  if (isNil(argv[1])) {
    setNil(result);
    return 0;
  }
  const char *fmt = text(argv[1]);
  if (strnlen(fmt, kLongestFormat + 1) > kLongestFormat)
    return report(ctx, KYT_HERE(kFile), msg::StringTooLong, name);

  // First pass: directives, values, estimate.
  Prepared values[kValues];
  int64_t estimate = 0;
  int count = 0;  // value directives, whatever their value
  Directive d;
  for (const char *p = fmt; *p;) {
    if (*p++ != '%') {
      ++estimate;
      continue;
    }
    if (!readDirective(p, d))
      return report(ctx, KYT_HERE(kFile), msg::BadDirective, name, Str{fmt});
    if (d.conversion == '%') {
      estimate += raised(1, d);
      continue;
    }
    if (count < kValues) {
      if (int st = prepare(ctx, name, d, argv[2 + count], count + 1, values[count], estimate))
        return st;
    } else {
      estimate += raised(3, d);
    }
    ++count;
  }
  if (estimate > kLargestText) return report(ctx, KYT_HERE(kFile), msg::StringTooLong, name);
  if (count > kValues) return report(ctx, KYT_HERE(kFile), msg::TooManyDirectives, name, Str{fmt});

  // Second pass: the text, into a block of the estimate and its terminator.
  Area block(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(block, static_cast<int32_t>(estimate + 1))) return st;
  Output out(block.get(), static_cast<size_t>(estimate));
  int k = 0;
  for (const char *p = fmt; *p;) {
    const char *start = p;
    while (*p && *p != '%') ++p;
    out.bytes(start, static_cast<size_t>(p - start));
    if (!*p) break;
    ++p;
    readDirective(p, d);
    if (d.conversion == '%') {
      out.put('%');
      continue;
    }
    const Prepared nil;
    const Prepared &v = k < kValues ? values[k] : nil;
    ++k;
    switch (v.kind) {
      case Prepared::Int: out.number(d, 'd', v.i); break;
      case Prepared::Real: out.number(d, 'g', v.d); break;
      case Prepared::Text: out.text(d, v.text); break;
    }
  }
  if (!area) {
    *result = cellOf(KYT_STRING, block.keep());
    return 0;
  }
  // A copy into the caller's area, cut to its capacity; the block goes back to its pool.
  static constexpr char kNoRoom[1] = "";
  size_t n = out.length();
  if (area->capacity <= 0 || n >= static_cast<size_t>(area->capacity)) {
    warn(ctx, KYT_HERE(kFile), msg::StringCutToArea, name);
    if (area->capacity <= 0) {
      *result = cellOf(KYT_STRING, const_cast<char *>(kNoRoom));
      return 0;
    }
    n = static_cast<size_t>(area->capacity) - 1;
  }
  std::memcpy(area->buffer, block.get(), n);
  area->buffer[n] = '\0';
  *result = cellOf(KYT_STRING, area->buffer);
  return 0;
}

}  // namespace kyt::strings
