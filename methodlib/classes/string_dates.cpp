// The String conversions to Date, Time and TimeStamp: the session's date format reads the date,
// the library's time format the time, and every code goes to the Date or Time router.
#define KYT_SITE_OFFSET 1000  // shares its file number with the other String editing source
#include <kytmethod/dates.h>
#include <kytmethod/timecore.h>
#include <server/valuelib.h>

#include <string_view>

#include "date_frame.h"
#include "strings_internal.h"

namespace kyt::strings {

namespace {

constexpr int kFile = file::StringEdit;
// The longest AM/PM word the time reader takes: the number its router reports with 1204536.
constexpr int kLongestWord = 63;

// The session locale, or 1204497 reported through the Date router.
int sessionLocale(MethodContext *ctx, const char *name, LocaleRecord **locale) {
  if (vql_RvbGetLocale(ctx, locale, name) == 0) return 0;
  vql_RovINfErrorDate(ctx, name, msg::NoLocale, nullptr, nullptr);
  return msg::NoLocale;
}

// A date code with the inserts it takes: the format, or the text and the format.
void dateError(MethodContext *ctx, const char *name, int code, const char *text,
               const LocaleRecord *locale) {
  char *format = locale->dateFormat;
  switch (code) {
    case 1204486: case 1204487: case msg::YearCompleted: case 1204493:
      vql_RovINfErrorDate(ctx, name, code, format, nullptr);
      break;
    default:
      vql_RovINfErrorDate(ctx, name, code, const_cast<char *>(text), format);
  }
}

// A time code with the inserts it takes: the format, the text, the text and the format, or the
// text and the longest word (the router reads a number there).
void timeError(MethodContext *ctx, const char *name, int code, const char *text,
               const LocaleRecord *locale) {
  char *format = locale->timeFormat;
  int longest = kLongestWord;
  switch (code) {
    case 1204486: case msg::NoTimeFormat: case msg::FieldNotDoubled: case msg::FilledFromClock:
    case msg::NoFieldFound: case msg::HourWithoutAmPm: case msg::BadHourForm:
      vql_RovINfErrorTime(ctx, name, code, format, nullptr);
      break;
    case msg::HourContradictsAmPm: case msg::AmPmMatchesNeither: case msg::AmPmMatchesBoth:
      vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(text), nullptr);
      break;
    case msg::BufferTooSmall:
      vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(text), &longest);
      break;
    default:
      vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(text), format);
  }
}

}  // namespace

int toDate(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
           ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, name, &locale)) return st;
  chrono::Body body(ctx);
  if (int st = body.take(vql_RovINfDateGetArea, area)) return st;
  const char *t = text(argv[0]);
  const char *rest = nullptr;
  if (int st = vql_StringToDate(body.get<DateValue>(), t, locale, &rest)) {
    dateError(ctx, name, st, t, locale);
    if (st != msg::YearCompleted) return st;
  }
  *result = cellOf(KYT_DATE, body.keep());
  return 0;
}

// CONVERTTOTIME (type) and CONVERTTOTIMESTAMP (type): the zone kind of the record read; the
// TimeStamp reads its time from the text after its date, and a RELATIVE one takes the day the
// time crossed into Greenwich time.
int toTime(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
           ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const bool stamp = std::string_view(self.method) == "CONVERTTOTIMESTAMP";
  const char *name = self.reportName;
  // A TimeStamp reads a NIL type as 0.
  if (!stamp)
    if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "type")) return st;
  const int type = isNil(argv[1]) ? 0 : intArg(argv[1]);
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, name, &locale)) return st;
  chrono::Body body(ctx);
  if (int st = body.take(stamp ? vql_RovINfTimeStampGetArea : vql_RovINfTimeGetArea, area)) return st;
  const char *t = text(argv[0]);
  TimeRecord *time = stamp ? &body.get<TimeStampValue>()->time : &body.get<TimeValue>()->time;
  if (stamp) {
    const char *rest = t;
    const int st = vql_StringToDate(&body.get<TimeStampValue>()->date, t, locale, &rest);
    if (st) {
      dateError(ctx, name, st, t, locale);
      // A completed year is a date all the same: the time is read from what follows it.
      if (st != msg::YearCompleted) return st;
    }
    t = rest;
  }
  char *after = nullptr;
  int carry = 0;
  const int st = vql_RovINfStringToTime(ctx, time, t, type, locale, &after, &carry);
  if (st && st != msg::FilledFromClock) {
    timeError(ctx, name, st, t, locale);
    return st;
  }
  if (st) timeError(ctx, name, st, t, locale);  // the warning: some fields are the clock's
  if (stamp && type == KYT_ZONE_RELATIVE && carry != 0)
    if (int added = vql_DateAdd(ctx, &body.get<TimeStampValue>()->date, carry, 5)) {
      vql_RovINfErrorDate(ctx, name, added, nullptr, nullptr);
      return added;
    }
  if (stamp) body.get<TimeStampValue>()->precision = 6;
  else body.get<TimeValue>()->precision = 6;
  *result = cellOf(stamp ? KYT_TIMESTAMP : KYT_TIME, body.keep());
  return 0;
}

}  // namespace kyt::strings
