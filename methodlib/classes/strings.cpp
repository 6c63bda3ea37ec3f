// The String class: its handler, printing, length, concatenation, the conversions to Integer,
// Real and Decimal, PUTSTRING and PUTERROR, and the text form that the print engines use.
#include <kytmethod/kytmethod.h>
#include <kytmethod/numeric.h>
#include <kytmethod/print.h>
#include <kytmethod/strings.h>
#include <server/portkit.h>
#include <server/valuelib.h>

#include <cstdio>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "strings_internal.h"

namespace kyt::strings {

namespace {

constexpr int kFile = file::StringText;
constexpr int32_t kScratch = 131072;  // the text form's work buffer

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Steps over digits; how many there were.
size_t digits(const char *&p) {
  const char *start = p;
  while (isDigit(*p)) ++p;
  return static_cast<size_t>(p - start);
}

// The number texts the conversions accept: an optional sign, then digits; with a point, digits
// may stand on either side of it, but somewhere. An exponent, where allowed, is a lower-case
// 'e', a sign and at least one digit.
enum class Syntax { Integer, Decimal, Real };
bool numberSyntax(const char *p, Syntax syntax) {
  if (*p == '+' || *p == '-') ++p;
  size_t n = digits(p);
  if (syntax != Syntax::Integer && *p == '.') {
    ++p;
    n += digits(p);
  }
  if (n == 0) return false;
  if (syntax == Syntax::Real && *p == 'e') {
    ++p;
    if (*p != '+' && *p != '-') return false;
    ++p;
    if (digits(p) == 0) return false;
  }
  return *p == '\0';
}

int notANumber(MethodContext *ctx, const char *name, const char *t, const char *cls) {
  return report(ctx, KYT_HERE(kFile), msg::NotANumberText, name, Str{t}, Str{cls});
}

// The value library's conversion of the receiver's text into value: 0 (status 0, or 4 when
// *underflow may take it, set then), or the code reported for a refusal (1205002) or a status
// out of range (1205001).
int convert(MethodContext *ctx, const char *name, const ValueCell *receiver, ValueCell *value,
            const char *cls, bool *underflow) {
  int status = 0;
  if (vql_Cnv2op(ctx, &status, receiver, value) != 0) return notANumber(ctx, name, text(receiver), cls);
  if (underflow && status == VALUELIB_UNDERFLOW) {
    *underflow = true;
  } else if (status == VALUELIB_OVERFLOW || (!underflow && status != 0)) {
    return report(ctx, KYT_HERE(kFile), msg::ConversionRange, name, Str{text(receiver)});
  }
  return 0;
}

// Puts a caller's area back as it came unless the result it describes was handed over.
struct KeepArea {
  ResultArea *area;
  ResultArea saved;
  bool done = false;
  explicit KeepArea(ResultArea *a) : area(a), saved(a ? *a : ResultArea{}) {}
  ~KeepArea() {
    if (area && !done) *area = saved;
  }
};

}  // namespace

int putString(const EntryPoint &self, MethodContext *, ValueCell **argv, ResultArea *,
              ValueCell *) {
  FILE *stream = std::string_view(self.method) == "PUTERROR" ? stderr : stdout;
  SIputrec(isNil(argv[1]) ? "NIL" : text(argv[1]), stream);
  std::fflush(stream);
  return 0;
}

// PRINT (format) and PRINTTOFILE (file, format): the format is tested first, the File by the
// print engine.
int print(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
          ValueCell *) {
  const bool toFile = std::string_view(self.method) == "PRINTTOFILE";
  ValueCell *formatArg = toFile ? argv[2] : argv[1];
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, formatArg, "format")) return st;
  return vql_RovINfPrintValue(ctx, argv[0], toFile ? argv[1] : nullptr, boolArg(formatArg), 0, 1);
}

int toString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
             ValueCell *result) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "format")) return st;
  if (nilReceiver(argv, result)) return 0;
  // The text form reports nothing but a failed allocation, which the method passes on.
  return vql_RovINfPrintToStringString(ctx, argv[0], boolArg(argv[1]), area, result, nullptr, 0);
}

int length(const EntryPoint &, MethodContext *, ValueCell **argv, ResultArea *,
           ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  *result = cellOf(KYT_INTEGER, static_cast<int32_t>(std::strlen(text(argv[0]))));
  return 0;
}

int stringCat(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  if (isNil(argv[0]) || isNil(argv[1])) {
    setNil(result);
    return 0;
  }
  const char *first = text(argv[0]), *second = text(argv[1]);
  const size_t firstLength = std::strlen(first), secondLength = std::strlen(second);
  const size_t total = firstLength + secondLength;
  // A concatenation that does not fit a String is refused, unless the caller's area cuts it.
  if (!area && total > KYT_STRING_LIMIT)
    return report(ctx, KYT_HERE(kFile), msg::StringTooLong, self.reportName);
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, self.reportName, area, total, &out, &len)) return st;
  const size_t fromFirst = std::min(static_cast<size_t>(len), firstLength);
  std::memcpy(out, first, fromFirst);
  std::memcpy(out + fromFirst, second, static_cast<size_t>(len) - fromFirst);
  giveText(result, out, len);
  return 0;
}

int toInteger(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
              ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *t = text(argv[0]);
  if (!numberSyntax(t, Syntax::Integer)) return notANumber(ctx, self.reportName, t, "Integer");
  ValueCell value = cellOf(KYT_INTEGER, int32_t{0});
  if (int st = convert(ctx, self.reportName, argv[0], &value, "Integer", nullptr)) return st;
  *result = value;
  return 0;
}

int toReal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
           ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *t = text(argv[0]);
  if (!numberSyntax(t, Syntax::Real)) return notANumber(ctx, self.reportName, t, "Real");
  double *body = nullptr;
  if (int st = vql_RovINfdoubleGetArea(ctx, &body, area)) return st;
  Area owned(ctx, KYT_RESULT_AREA_POOL);
  if (!area || body != reinterpret_cast<double *>(area->buffer)) *owned.slot() = body;
  ValueCell value = cellOf(KYT_REAL, static_cast<void *>(body));
  bool underflow = false;
  if (int st = convert(ctx, self.reportName, argv[0], &value, "Real", &underflow)) return st;
  if (underflow) *body = 0.0;
  owned.keep();
  *result = value;
  return 0;
}

int toDecimal(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *t = text(argv[0]);
  if (!numberSyntax(t, Syntax::Decimal)) return notANumber(ctx, self.reportName, t, "Decimal");
  // Precision and scale from the text after its sign and leading zeros.
  const char *rest = t + (*t == '+' || *t == '-');
  while (*rest == '0') ++rest;
  const size_t n = std::strlen(rest);
  const char *point = std::strchr(rest, '.');
  size_t precision = point ? n - 1 : (n ? n : 1);
  const size_t scale = point ? n - static_cast<size_t>(point - rest) - 1 : 0;
  if (precision == 0) precision = 1;
  // More digits than a Decimal holds: refused before anything is taken or written.
  if (precision > 18) return report(ctx, KYT_HERE(kFile), msg::ConversionRange, self.reportName, Str{t});

  KeepArea keepArea(area);
  Area header(ctx, KYT_RESULT_AREA_POOL), digits(ctx, KYT_RESULT_AREA_POOL);
  DecimalValue *d = nullptr;
  constexpr int kAreaDigits = 10;
  if (area && area->capacity >= kAreaDigits) {
    // The caller's buffer holds the digits of any precision.
    if (int st = KYT_TAKE_INTO(header, sizeof(DecimalValue))) return st;
    d = header.get<DecimalValue>();
    d->type = DecimalTypeInfo{'A', static_cast<uint8_t>(precision / 2 + 1),
                              static_cast<uint8_t>(precision), static_cast<uint8_t>(scale)};
    d->digits = reinterpret_cast<uint8_t *>(area->buffer);
  } else {
    unsigned char *block = nullptr;
    if (int st = vql_RovINfdefDecProperties(ctx, &d, &block, static_cast<int>(precision),
                                            static_cast<int>(scale), area))
      return st;
    *header.slot() = d;
    *digits.slot() = block;
  }
  ValueCell value = cellOf(KYT_DECIMAL, static_cast<void *>(d));
  bool underflow = false;
  if (int st = convert(ctx, self.reportName, argv[0], &value, "Decimal", &underflow)) return st;
  if (underflow) {
    d->type = DecimalTypeInfo{'A', 1, 1, 0};
    d->digits[0] = KYT_DECIMAL_PLUS;
  }
  header.keep();
  digits.keep();
  keepArea.done = true;
  *result = value;
  return 0;
}

}  // namespace kyt::strings

namespace kyt {

namespace {

struct Member {
  std::string_view method;
  strings::Body body;
};

// The String methods with logic of their own, by method word; the collection kinds have the
// template's handler.
constexpr Member kMembers[] = {
    {"PUTSTRING", strings::putString},        {"PUTERROR", strings::putString},
    {"FORMAT", strings::format},              {"PRINT", strings::print},
    {"PRINTTOFILE", strings::print},          {"LENGTH", strings::length},
    {"CONVERTTOINTEGER", strings::toInteger}, {"CONVERTTOREAL", strings::toReal},
    {"CONVERTTODECIMAL", strings::toDecimal}, {"STRINGCAT", strings::stringCat},
    {"CONVERTTOSTRING", strings::toString},   {"LIKE", strings::like},
    {"ODBC_LIKE", strings::like},             {"LEFT", strings::left},
    {"RIGHT", strings::right},                {"CONVERTTOLOWER", strings::changeCase},
    {"CONVERTTOUPPER", strings::changeCase},  {"LEFTPAD", strings::pad},
    {"RIGHTPAD", strings::pad},               {"LEFTTRIM", strings::trim},
    {"RIGHTTRIM", strings::trim},             {"POSITION", strings::position},
    {"INSERT", strings::insert},              {"SUBSTRING", strings::substring},
    {"REPLACE", strings::replace},            {"SQUEEZE", strings::squeeze},
    {"CONVERTTODATE", strings::toDate},       {"CONVERTTOTIME", strings::toTime},
    {"CONVERTTOTIMESTAMP", strings::toTime},
};

}  // namespace

int handleSTRING(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                 ValueCell *result) {
  for (const Member &m : kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

namespace print {

int printString(MethodContext *, const ValueCell *value, const Style &style, FILE *stream,
                const char *, const ValueCell *) {
  Sink out(stream);
  if (isNil(value)) out.text("NIL");
  else if (style.format == 1) quotedText(out, strings::text(value));
  else out.text(strings::text(value));
  return 0;
}

int textString(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
               ValueCell *result, char *dst, int append) {
  return vql_RovINfPrintToStringString(ctx, value, style.format, area, result, dst, append);
}

}  // namespace print
}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintToStringString(MethodContext *ctx, const ValueCell *value,
                                             int format, ResultArea *area, ValueCell *result,
                                             char *dst, int append) {
  Area work(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(work, strings::kScratch)) return st;
  char *text = work.get();
  bool cut = false;
  if (isNil(value)) {
    if (append) {
      if (std::strlen(dst) + 3 > KYT_STRING_LIMIT) return -1;
      std::strcat(dst, "NIL");
      return 0;
    }
    std::strcpy(text, "NIL");
  } else if (format == 1) {
    // Bounded at the String limit: a text that reaches it is cut there.
    print::Sink out(text, KYT_STRING_LIMIT + 1);
    print::quotedText(out, strings::text(value));
    cut = out.cut();
  } else {
    const char *raw = strings::text(value);
    size_t n = strnlen(raw, KYT_STRING_LIMIT + 1);
    cut = n > KYT_STRING_LIMIT;
    if (cut) n = KYT_STRING_LIMIT;
    std::memcpy(text, raw, n);
    text[n] = '\0';
  }
  if (!append) return vql_RovINfPrintToStringAssignArea(ctx, value, area, result, text, nullptr, cut);
  const size_t used = std::strlen(dst), n = std::strlen(text);
  if (n > KYT_STRING_LIMIT - used) return -1;
  std::memcpy(dst + used, text, n + 1);
  // A text cut to fit the limit is not whole, however it was appended.
  return cut ? -1 : 0;
}
