// The value library's date format: a date written by the locale's pattern, and read back.
#include <server/valuelib.h>

#include <server/standin.h>

#include "calendar.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

using namespace valuelib;

// Writes and reads dates by walking the locale's pattern one element at a time, where an element
// is a run of Y, M or D or a single literal character. Both directions go over the whole pattern
// once to refuse a malformed one, and only then walk it again to produce or consume text. Writing
// takes its values from a checked date; reading collects year, month and day, checks them together
// and stores the result last.
enum class Field { None, Year4, Year2, Month, Day };

// One element of a pattern: a field, or one character that stands for itself.
struct Element {
  Field field = Field::None;
  char literal = 0;
  int width = 1;  // characters of the pattern it takes
};

// The element at p; false for a malformed run of Y, M or D.
bool elementAt(const char *p, Element &e) {
  const char c = *p;
  if (c != 'Y' && c != 'M' && c != 'D') {
    e = Element{Field::None, c, 1};
    return true;
  }
  // The whole run of one letter is a single element, so YYYYMM splits into a year and a month,
  // while YYY or a lone M is refused.
  int run = 0;
  while (p[run] == c) ++run;
  e.width = run;
  e.literal = 0;
  if (c == 'Y' && run == 4) e.field = Field::Year4;
  else if (c == 'Y' && run == 2) e.field = Field::Year2;
  else if (c == 'M' && run == 2) e.field = Field::Month;
  else if (c == 'D' && run == 2) e.field = Field::Day;
  else return false;
  return true;
}

const char *formatOf(const LocaleRecord *locale) { return locale ? locale->dateFormat : nullptr; }

}  // namespace

extern "C" {

int vql_DateToString(const DateValue *date, char *buffer, int size, const LocaleRecord *locale) {
  if (int st = standin::enter("vql_DateToString")) return st;
  const char *format = formatOf(locale);
  if (!format) return VALUELIB_BAD_DATE_FORMAT;
  Element e;
  // Nothing is written until the whole pattern has passed, and the second walk can therefore
  // ignore elementAt's result.
  for (const char *p = format; *p; p += e.width)
    if (!elementAt(p, e)) return VALUELIB_BAD_DATE_FORMAT;
  Civil c;
  if (int st = read(date, c)) return st;
  const size_t length = std::strlen(format);
  // A field's text is as wide as its run in the pattern, so the length is known beforehand:
  // YYYY-MM-DD needs 11 with the terminator. The sign is tested first because the cast would turn
  // a negative size into a huge one.
  if (size < 0 || static_cast<size_t>(size) < length + 1) return VALUELIB_DATE_TEXT_TOO_LONG;
  char *out = buffer;
  for (const char *p = format; *p; p += e.width) {
    elementAt(p, e);
    char digits[8];
    switch (e.field) {
      case Field::None: *out++ = e.literal; continue;
      case Field::Year4: std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(c.year)); break;
      case Field::Year2: std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(c.year % 100)); break;
      case Field::Month: std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(c.month)); break;
      case Field::Day: std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(c.day)); break;
    }
    std::memcpy(out, digits, static_cast<size_t>(e.width));
    out += e.width;
  }
  *out = '\0';
  return 0;
}

int vql_StringToDate(DateValue *out, const char *text, const LocaleRecord *locale, const char **rest) {
  if (int st = standin::enter("vql_StringToDate")) return st;
  const char *format = formatOf(locale);
  // A format that is not null also proves that locale is not null, which the final store relies
  // on.
  if (!format) return VALUELIB_BAD_DATE_READ_FORMAT;
  // Each field once, all three there.
  bool seenYear = false, seenMonth = false, seenDay = false;
  Element e;
  for (const char *p = format; *p; p += e.width) {
    if (!elementAt(p, e)) return VALUELIB_BAD_DATE_READ_FORMAT;
    // YY and YYYY share one flag, so a pattern with both is refused as a repeated year.
    bool *seen = e.field == Field::Year4 || e.field == Field::Year2 ? &seenYear
                 : e.field == Field::Month                          ? &seenMonth
                 : e.field == Field::Day                            ? &seenDay
                                                                    : nullptr;
    if (!seen) continue;
    if (*seen) return VALUELIB_BAD_DATE_READ_FORMAT;
    *seen = true;
  }
  if (!seenYear || !seenMonth || !seenDay) return VALUELIB_BAD_DATE_READ_FORMAT;
  if (!text) return VALUELIB_DATE_NO_MATCH;

  const char *t = text;
  while (*t == ' ' || *t == '\t') ++t;
  int year = 0, month = 0, day = 0;
  bool completed = false;
  for (const char *p = format; *p; p += e.width) {
    elementAt(p, e);
    if (e.field == Field::None) {
      if (*t != e.literal) return VALUELIB_DATE_NO_MATCH;
      ++t;
      continue;
    }
    // Takes up to this many digits but accepts fewer: under YYYY-MM-DD the text 2024-3-5 reads as
    // 5 March 2024.
    const int most = e.field == Field::Year4 ? 4 : 2;
    int value = 0, digits = 0;
    while (digits < most && std::isdigit(static_cast<unsigned char>(*t))) {
      value = value * 10 + (*t++ - '0');
      ++digits;
    }
    if (digits == 0) return VALUELIB_DATE_NO_MATCH;
    switch (e.field) {
      case Field::Year2:
        // The window runs from 1950 to 2049: 49 becomes 2049 and 50 becomes 1950.
        year = value < 50 ? 2000 + value : 1900 + value;
        completed = true;
        break;
      case Field::Year4: year = value; break;
      case Field::Month: month = value; break;
      default: day = value; break;
    }
  }
  // Tested before the store, so a wrong field leaves *out unchanged.
  if (int st = check(year, month, day, 1)) return st;
  *out = DateValue{locale->calendar, 1, static_cast<int16_t>(year), static_cast<uint8_t>(month),
                   static_cast<uint8_t>(day), 0};
  // Text after the match is no error; its start is handed back when the caller asks for it.
  if (rest) *rest = t;
  // The date is already stored when this code is returned.
  return completed ? VALUELIB_YEAR_COMPLETED : 0;
}

}  // extern "C"
