// The session time format: writing a time by its pattern and reading one back, with the fields
// the text leaves out taken from the clock. Nothing is reported here; the codes go to the caller.
#include <kytmethod/timecore.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <strings.h>

#include <kytmethod/classes_messages.h>

#include "frame.h"

namespace kyt {
namespace {

// Writes a time by the session's pattern and reads one back by the same pattern. Both directions
// walk the pattern with a cursor, let the pattern readers move it past each field, and use the
// state to refuse a separator or literal in the wrong place. Reading gathers the fields in a
// Parse, fills what the pattern does not ask for, checks the ranges and only then stores the time.
// A cursor and a text pointer are passed by address, and each helper leaves them where the next
// one has to go on.
enum State { kAfterField = 1, kAfterSeparator = 2, kAfterLiteral = 3 };
// The values 1 and 2 must match the order of the candidates in timeParseField, because the index
// found there is stored directly as one of these.
enum AmPm { kNoAmPm = 0, kAm = 1, kPm = 2 };
enum HourType { kNoHour = 0, kHour24 = 1, kHour12 = 2 };
// Counts the closing zero, so a word can have 63 bytes.
constexpr int kWordMax = 64;

bool isQuote(char c) { return c == '\'' || c == '"'; }
bool isSeparator(char c) { return c == ':' || c == '.'; }

// The length in bytes of the white-space character at p, or 0 when there is none.
int whiteSpaceAt(const char *p) {
  if (!*p) return 0;
  // A fresh state for each call lets decoding begin at p whatever was decoded before.
  std::mbstate_t state{};
  wchar_t wc = 0;
  const size_t n = std::mbrtowc(&wc, p, MB_CUR_MAX, &state);
  // An invalid or incomplete multibyte sequence counts as no white space, so the caller treats it
  // as ordinary text.
  if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return 0;
  return std::iswspace(static_cast<wint_t>(wc)) ? static_cast<int>(n) : 0;
}

// The cast matters because isdigit is undefined for a negative char other than EOF.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The local hour and minute of a record: a RELATIVE one through the locale's zone.
void localTime(const TimeRecord *t, const LocaleRecord *locale, int16_t *hour, int8_t *minute) {
  int carry = 0;
  if (t->zoneKind == KYT_ZONE_FIXED) {
    *hour = t->hour;
    *minute = t->minute;
    return;
  }
  // The zone is that of the locale handed in, not one fetched from the session. The null context
  // does no harm, as the conversion does not use it.
  vql_RovINfGMTToLocal(nullptr, t->hour, t->minute, static_cast<int16_t>(locale->zoneHours),
                       static_cast<int8_t>(locale->zoneMinutes), hour, minute, &carry);
}

const char *textOr(const char *p) { return p ? p : ""; }

// ---- formatting ----------------------------------------------------------------------------

int timeFormatFraction(MethodContext *ctx, uint32_t microseconds, int run, bool q, char *buffer,
                       int length, int *position) {
  (void)ctx;
  // The >= keeps one byte free for the closing zero.
  if (*position + run >= length) return msg::BufferTooSmall;
  // Keeps the first run digits: 123456 with a run of 3 is divided by 1000 and gives 123.
  const int value = static_cast<int>(microseconds / static_cast<uint32_t>(std::pow(10.0, 6 - run)));
  char digits[16];
  // The precision pads with zeros on the left, so 5000 microseconds with a run of 3 give 005 and
  // not 5.
  std::snprintf(digits, sizeof digits, "%-.*d", run, value);
  std::memcpy(buffer + *position, digits, static_cast<size_t>(run));
  int end = *position + run;
  // With Q, 250000 in six digits is written as 25, and a zero fraction keeps a single 0.
  if (q)
    while (end - *position > 1 && buffer[end - 1] == '0') --end;
  *position = end;
  return 0;
}

// Writes one field and moves the cursor past its letters. An unknown letter returns a code without
// moving the cursor, which ends the caller's loop.
int timeFormatField(MethodContext *ctx, char **cursor, const TimeRecord *t, char *buffer,
                    int length, int *position, const LocaleRecord *locale) {
  int16_t hour = 0;
  int8_t minute = 0;
  localTime(t, locale, &hour, &minute);
  const char letter = **cursor;
  int q = 0, r = 0, run = 0;
  switch (letter) {
    case 'G':
    case 'H': {
      if (int st = vql_RovINfParseNumericFmt(ctx, cursor, &q, &r)) return st;
      // Hours 13 to 23 become 1 to 11, while 0 and 12 are written as they are.
      const int value = (letter == 'H' && hour > 12) ? hour - 12 : hour;
      return vql_RovINfFormatNumeric(ctx, value, buffer, length, position, q, r);
    }
    case 'I':
    case 'S':
      if (int st = vql_RovINfParseFixedFmt(ctx, cursor)) return st;
      return vql_RovINfFormatFixedNumeric(ctx, letter == 'I' ? minute : t->second, buffer, length,
                                          position, 2);
    case 'F':
      vql_RovINfParseGenFmt(ctx, cursor, 'F', 6, &run, &q);
      return timeFormatFraction(ctx, t->microsecond, run, q != 0, buffer, length, position);
    case 'P':
      vql_RovINfParseStrFmt(ctx, cursor, &run, &q);
      return vql_RovINfFormatStr(ctx, textOr(hour < 12 ? locale->amText : locale->pmText), buffer,
                                 length, position, run, q);
    default: return msg::BadFormatOrder;
  }
}

// ---- parsing -------------------------------------------------------------------------------

struct Parse {
  int hourType = kNoHour;
  // The hour as read is kept apart from the result, so that AM/PM may stand before or after the
  // hour in the pattern.
  int rawHour = 0, hour = 0, minute = 0, second = 0;
  unsigned microsecond = 0;
  bool minuteRead = false, secondRead = false, fractionRead = false, amPmRead = false;
  int amPm = kNoAmPm;
};

// timeSetHour: the hour read, by its type and the AM/PM read so far. A 12-hour value with AM
// lies in 0..11 and with PM gains 12 below 12; a 24-hour value gains 12 with PM, whatever it is
// (the field check then refuses an hour past 23), and stands as read otherwise, AM or none.
int timeSetHour(Parse &p) {
  // An AM/PM text that comes first has nothing to act on yet; the call made after the hour is read
  // applies it.
  if (p.hourType == kNoHour) return 0;
  if (p.hourType == kHour24) {
    p.hour = p.amPm == kPm ? p.rawHour + 12 : p.rawHour;
    return 0;
  }
  switch (p.amPm) {
    case kAm:
      if (p.rawHour > 11) return msg::HourContradictsAmPm;
      p.hour = p.rawHour;
      return 0;
    case kPm: p.hour = p.rawHour < 12 ? p.rawHour + 12 : p.rawHour; return 0;
    default: p.hour = p.rawHour; return 0;
  }
}

// Reads the field's letters from the pattern first, since they say how much text to take. A field
// that occurs twice is refused.
int timeParseField(MethodContext *ctx, char **cursor, char **text, Parse &p,
                   const LocaleRecord *locale) {
  const char letter = **cursor;
  int q = 0, r = 0, run = 0, value = 0, count = 0;
  switch (letter) {
    case 'G':
    case 'H':
      // Both letters share hourType, so a pattern with a G and an H field is refused as well.
      if (p.hourType != kNoHour) return msg::BadFormatOrder;
      if (int st = vql_RovINfParseNumericFmt(ctx, cursor, &q, &r)) return st;
      // Takes one or two digits, so 9 is accepted where the pattern has GG.
      if (int st = vql_RovINfExtractNumericData(ctx, &value, &count, text, 2)) return st;
      p.hourType = letter == 'G' ? kHour24 : kHour12;
      p.rawHour = value;
      return timeSetHour(p);
    case 'I':
    case 'S': {
      // The reference lets minutes and seconds share the code; the flag is set only after the
      // digits have been read.
      bool &read = letter == 'I' ? p.minuteRead : p.secondRead;
      if (read) return msg::BadFormatOrder;
      if (int st = vql_RovINfParseFixedFmt(ctx, cursor)) return st;
      if (int st = vql_RovINfExtractNumericData(ctx, &value, &count, text, 2)) return st;
      (letter == 'I' ? p.minute : p.second) = value;
      read = true;
      return 0;
    }
    case 'F':
      if (p.fractionRead) return msg::BadFormatOrder;
      vql_RovINfParseGenFmt(ctx, cursor, 'F', 6, &run, &q);
      // The run is at most 6, so the value stays below a million.
      if (int st = vql_RovINfExtractNumericData(ctx, &value, &count, text, run)) return st;
      // The number of digits read counts, not the run: the text 5 means 500000 microseconds and 05
      // means 50000.
      vql_RovINfTimeSetUSecs(ctx, value, count, &p.microsecond);
      p.fractionRead = true;
      return 0;
    case 'P': {
      if (p.amPmRead) return msg::BadFormatOrder;
      vql_RovINfParseStrFmt(ctx, cursor, &run, &q);
      // AM must come first, as the index 1 or 2 becomes kAm or kPm.
      char *candidates[] = {const_cast<char *>(textOr(locale->amText)),
                            const_cast<char *>(textOr(locale->pmText))};
      int index = 0;
      const int st = vql_RovINfMatchStr(ctx, &index, text, run, candidates, 2);
      if (st == -1) return msg::AmPmMatchesNeither;
      if (st == -2) return msg::AmPmMatchesBoth;
      if (st) return st;
      p.amPmRead = true;
      p.amPm = index;
      // Worked out again from the raw hour, which may have been read before the AM/PM text.
      return timeSetHour(p);
    }
    default: return msg::BadFormatOrder;
  }
}

int timeParseFormat(MethodContext *ctx, char **cursor, char **text, Parse &p,
                    const LocaleRecord *locale) {
  int state = kAfterField, skipped = 0, st = 0;
  // Stops as soon as the pattern or the text is used up; the caller decides what a remainder of
  // either means.
  while (st == 0 && **cursor && **text) {
    int ignored = 0;
    vql_RovINfSkipWhiteSpace(ctx, cursor, &ignored);
    // Remembers white space in the text just before this element, which may stand in for a
    // separator below.
    skipped = 0;
    vql_RovINfSkipWhiteSpace(ctx, text, &skipped);
    // Both are tested again because the skipped blanks may have been the last characters.
    if (!**cursor || !**text) break;
    const char c = **cursor;
    if (isQuote(c)) {
      if (state == kAfterSeparator) return msg::BadFormatOrder;
      state = kAfterLiteral;
      st = vql_RovINfMatchString(ctx, cursor, text);
    } else if (isSeparator(c)) {
      // Two separators in a row and one right after a literal are refused. One at the very start
      // passes, because the state begins as kAfterField.
      if (state != kAfterField) return msg::BadFormatOrder;
      state = kAfterSeparator;
      if (**text == c) {
        ++*cursor;
        ++*text;
      } else if (skipped > 0) {
        ++*cursor;  // white space in the text stands for the separator
      } else {
        st = msg::TextDoesNotMatch;
      }
    } else {
      state = kAfterField;
      st = timeParseField(ctx, cursor, text, p, locale);
    }
  }
  return st;
}

// timeFillFromClock: the fields the text left out, from the current local time.
int timeFillFromClock(MethodContext *ctx, Parse &p, const LocaleRecord *locale) {
  const bool hourRead = p.hourType != kNoHour;
  // An AM/PM text alone does not count as a field.
  if (!hourRead && !p.minuteRead && !p.secondRead && !p.fractionRead) return msg::NoFieldFound;
  if (hourRead && p.minuteRead && p.secondRead && p.fractionRead) return 0;
  TimeValue now{};
  vql_RovINfTimeGetCurrentTime(ctx, &now, locale);  // a FIXED local time
  // A missing fraction becomes 0 and is not taken from the clock, so an otherwise complete time is
  // not reported as filled.
  if (!p.fractionRead) p.microsecond = 0;
  if (hourRead && p.minuteRead && p.secondRead) return 0;
  if (!hourRead) {
    p.hour = now.time.hour;
    // An hour from the clock must agree with the AM/PM text: PM with only minutes read is refused
    // at 9 in the morning.
    if ((p.amPm == kAm && p.hour >= 12) || (p.amPm == kPm && p.hour < 12))
      return msg::HourContradictsAmPm;
  }
  if (!p.minuteRead) p.minute = now.time.minute;
  if (!p.secondRead) p.second = now.time.second;
  // Not a failure: vql_RovINfStringToTime goes on with it and hands it to its own caller.
  return msg::FilledFromClock;
}

}  // namespace
}  // namespace kyt

using namespace kyt;

// ---- pattern readers -----------------------------------------------------------------------------

KYT_EXPORT int vql_RovINfParseNumericFmt(MethodContext *, char **cursor, int *qFlag, int *rFlag) {
  // Accepts the letter twice, with an R between or a Q after: HH, HRH or HHQ. Both flags together
  // are refused, and so is a single letter.
  char *p = *cursor;
  const char letter = *p++;
  *qFlag = *rFlag = 0;
  if (*p == 'R') {
    *rFlag = 1;
    ++p;
  }
  if (*p != letter) return msg::BadHourForm;
  ++p;
  if (*p == 'Q') {
    *qFlag = 1;
    ++p;
  }
  *cursor = p;
  return (*qFlag && *rFlag) ? msg::BadHourForm : 0;
}

KYT_EXPORT int vql_RovINfParseFixedFmt(MethodContext *, char **cursor) {
  char *p = *cursor;
  // At the end of the pattern p[1] is the closing zero, which cannot equal the letter, so a lone
  // last letter is refused without reading further.
  if (p[1] != p[0]) return msg::FieldNotDoubled;
  *cursor = p + 2;
  return 0;
}

KYT_EXPORT int vql_RovINfParseGenFmt(MethodContext *, char **cursor, int letter, int maximum, int *run,
                                     int *qFlag) {
  char *p = *cursor;
  *run = 0;
  // Stops at the maximum, so a seventh F is left in the pattern and begins a field of its own.
  while (*p == letter && *run < maximum) {
    ++p;
    ++*run;
  }
  *qFlag = *p == 'Q';
  if (*qFlag) ++p;
  *cursor = p;
  return 0;
}

KYT_EXPORT int vql_RovINfParseStrFmt(MethodContext *, char **cursor, int *run, int *qFlag) {
  char *p = *cursor;
  // The cursor must stand on a letter and not on the end of the pattern, since the loop would take
  // the closing zero for the letter to repeat.
  const char letter = *p;
  *run = 0;
  while (*p == letter) {
    ++p;
    ++*run;
  }
  *qFlag = *p == 'Q';
  if (*qFlag) ++p;
  *cursor = p;
  return 0;
}

// ---- writers -------------------------------------------------------------------------------------

KYT_EXPORT int vql_RovINfFormatNumeric(MethodContext *, int value, char *buffer, int length,
                                       int *position, int qFlag, int rFlag) {
  const int width = (qFlag && value < 10 && value >= 0) ? 1 : 2;
  if (*position + width >= length) return msg::BufferTooSmall;
  char text[16];
  // The value 9 is written as a blank and 9 with R, as 9 with Q and as 09 with neither.
  std::snprintf(text, sizeof text, rFlag ? "%2d" : (qFlag ? "%d" : "%.2d"), value);
  const int n = static_cast<int>(std::strlen(text));
  // Tested again with the real length, because a value may need more than the two characters
  // assumed above.
  if (*position + n >= length) return msg::BufferTooSmall;
  std::memcpy(buffer + *position, text, static_cast<size_t>(n));
  *position += n;
  return 0;
}

KYT_EXPORT int vql_RovINfFormatFixedNumeric(MethodContext *, int value, char *buffer, int length,
                                            int *position, int digits) {
  char text[16];
  // The digits are a minimum: 5 becomes 05, while a longer value is written in full.
  std::snprintf(text, sizeof text, "%.*d", digits, value);
  const int n = static_cast<int>(std::strlen(text));
  if (*position + n >= length) return msg::BufferTooSmall;
  std::memcpy(buffer + *position, text, static_cast<size_t>(n));
  *position += n;
  return 0;
}

// Cuts the text to width or pads it with blanks: am in a width of 4 gets two blanks, unless noPad
// is set. A full buffer is not signalled by the status; the caller sees it from the position
// having reached length.
KYT_EXPORT int vql_RovINfFormatStr(MethodContext *, const char *source, char *buffer, int length,
                                   int *position, int width, int noPad) {
  int written = 0;
  for (; written < width && source[written] && *position < length; ++written)
    buffer[(*position)++] = source[written];
  if (!noPad)
    for (; written < width && *position < length; ++written) buffer[(*position)++] = ' ';
  return 0;
}

// Copies a literal and writes each # as a blank. A literal without a closing quote runs to the end
// of the pattern.
KYT_EXPORT int vql_RovINfCopyString(MethodContext *, char **cursor, char *buffer, int length,
                                    int *position) {
  char *p = *cursor;
  const char quote = *p++;  // a literal ends at the quote that opened it
  while (*p && *p != quote && *position < length) {
    buffer[(*position)++] = *p == '#' ? ' ' : *p;
    ++p;
  }
  if (*p == quote) ++p;
  *cursor = p;
  return 0;
}

// The unnamed int is not used: the pattern alone sets the number of fraction digits. Once the
// format and length checks are passed, the buffer ends with a closing zero, even on failure.
KYT_EXPORT int vql_RovINfTimeToString(MethodContext *ctx, const TimeRecord *time, int, char *buffer,
                                      int length, const LocaleRecord *locale) {
  if (!locale->timeFormat) return msg::NoTimeFormat;
  if (length <= 0) return msg::BufferTooSmall;
  char *p = locale->timeFormat;
  int position = 0, state = kAfterField, st = 0;
  while (st == 0 && *p && position < length) {
    if (isQuote(*p)) {
      if (state == kAfterSeparator) {
        st = msg::BadFormatOrder;
        break;
      }
      st = vql_RovINfCopyString(ctx, &p, buffer, length, &position);
      state = kAfterLiteral;
    } else if (int n = whiteSpaceAt(p)) {
      // A white-space character may take several bytes, which are copied one by one as far as the
      // buffer has room.
      for (; n > 0 && position < length; --n) buffer[position++] = *p++;
    } else if (isSeparator(*p)) {
      if (state != kAfterField) {
        st = msg::BadFormatOrder;
        break;
      }
      buffer[position++] = *p++;
      state = kAfterSeparator;
    } else {
      st = timeFormatField(ctx, &p, time, buffer, length, &position, locale);
      state = kAfterField;
    }
  }
  // A position equal to length leaves no byte for the closing zero. The last character is then
  // overwritten, and the text counts as too long even if it had just fitted.
  if (position < length) {
    buffer[position] = '\0';
    return st;
  }
  buffer[length - 1] = '\0';
  return msg::BufferTooSmall;
}

// ---- readers -------------------------------------------------------------------------------------

KYT_EXPORT int vql_RovINfSkipWhiteSpace(MethodContext *, char **cursor, int *count) {
  *count = 0;
  while (int n = whiteSpaceAt(*cursor)) {
    *cursor += n;
    // Counts characters, not bytes.
    ++*count;
  }
  return 0;
}

// Without a digit at the start nothing is changed. Digits past the maximum stay for the next
// field, so 1030 can be read by GGII as 10 and 30.
KYT_EXPORT int vql_RovINfExtractNumericData(MethodContext *, int *value, int *count, char **text,
                                            int maximumDigits) {
  char *s = *text;
  if (!isDigit(*s)) return msg::TextDoesNotMatch;
  *value = 0;
  *count = 0;
  while (isDigit(*s) && *count < maximumDigits) {
    *value = *value * 10 + (*s++ - '0');
    ++*count;
  }
  *text = s;
  return 0;
}

// A # in the literal asks for one white-space character of any kind, and other bytes must match
// exactly, including case. Cursor and text move only when the whole literal has matched.
KYT_EXPORT int vql_RovINfMatchString(MethodContext *, char **cursor, char **text) {
  char *p = *cursor, *s = *text;
  const char quote = *p++;
  while (*p && *p != quote) {
    if (*p == '#') {
      const int n = whiteSpaceAt(s);
      if (!n) return msg::TextDoesNotMatch;
      s += n;
    } else {
      if (*s != *p) return msg::TextDoesNotMatch;
      ++s;
    }
    ++p;
  }
  if (*p == quote) ++p;
  *cursor = p;
  *text = s;
  return 0;
}

// timeReadWord and the match: the word ends at a separator, '/', '-', white space, a digit, the
// end of the text or maximumLength characters. AM/PM texts are matched without regard to case.
KYT_EXPORT int vql_RovINfMatchStr(MethodContext *, int *index, char **text, int maximumLength,
                                  char **candidates, int candidateCount) {
  char word[kWordMax];
  int n = 0;
  char *s = *text;
  while (*s && !isSeparator(*s) && *s != '/' && *s != '-' && !whiteSpaceAt(s) && !isDigit(*s) &&
         n < maximumLength) {
    // A word too long for the buffer is refused and not cut, as its beginning alone might match a
    // candidate.
    if (n == kWordMax - 1) return msg::BufferTooSmall;
    word[n++] = *s++;
  }
  word[n] = '\0';
  if (n == 0) return msg::TextDoesNotMatch;
  *text = s;
  int found = 0, matches = 0;
  for (int i = 0; i < candidateCount; ++i) {
    // Only the n characters read are compared, so a shortened word is enough: a matches am but not
    // pm. A word that begins both texts counts twice and gives -2.
    if (strncasecmp(word, textOr(candidates[i]), static_cast<size_t>(n)) == 0) {
      found = i + 1;
      ++matches;
    }
  }
  if (matches == 0) return -1;
  if (matches > 1) return -2;
  *index = found;
  return 0;
}

// Returns 0 or msg::FilledFromClock on success, so a caller must not take every nonzero status for
// a failure. On a mismatch *rest shows where reading stopped; text left over after a complete
// match is no error here but is handed back through *rest.
KYT_EXPORT int vql_RovINfStringToTime(MethodContext *ctx, TimeRecord *out, const char *text,
                                      int zoneKind, const LocaleRecord *locale, char **rest,
                                      int *dayCarry) {
  if (!locale->timeFormat) return msg::NoTimeFormat;
  // The cast only suits the readers' parameter type; they move the pointer and do not write
  // through it.
  char *s = const_cast<char *>(text);
  *rest = s;
  out->zoneKind = static_cast<uint8_t>(zoneKind);
  out->zoneHours = static_cast<int16_t>(locale->zoneHours);
  out->zoneMinutes = static_cast<int8_t>(locale->zoneMinutes);
  Parse p;
  char *cursor = locale->timeFormat;
  int st = timeParseFormat(ctx, &cursor, &s, p, locale);
  if (st == 0) {
    int ignored = 0;
    vql_RovINfSkipWhiteSpace(ctx, &cursor, &ignored);  // trailing blanks of the pattern ask for nothing
    // Text that is shorter than the pattern is thus refused, and the clock supplies only fields
    // that the pattern itself lacks: 10:30 read by GG:II takes its seconds from the clock.
    if (*cursor) st = msg::TextDoesNotMatch;            // the text ended first
  }
  *rest = s;
  if (st) return st;
  st = timeFillFromClock(ctx, p, locale);
  if (st != 0 && st != msg::FilledFromClock) return st;
  // The readers limit digits, not values, so a minute of 75 or a 24-hour 15 with PM, which became
  // 27, is caught here before the casts below.
  if (int check = vql_RovINfTimeCheck(ctx, p.hour, p.minute, p.second,
                                      static_cast<int>(p.microsecond), zoneKind))
    return check;
  out->second = static_cast<uint8_t>(p.second);
  out->microsecond = p.microsecond;
  // The text is local time of the locale handed in, whose zone the record keeps: the same zone
  // turns it into stored time here as turns it back when it is written.
  if (zoneKind == KYT_ZONE_FIXED) {
    out->hour = static_cast<int16_t>(p.hour);
    out->minute = static_cast<int8_t>(p.minute);
    *dayCarry = 0;
  } else {
    vql_RovINfLocalToGMT(ctx, static_cast<int16_t>(p.hour), static_cast<int8_t>(p.minute),
                         out->zoneHours, out->zoneMinutes, &out->hour, &out->minute, dayCarry);
  }
  return st;
}
