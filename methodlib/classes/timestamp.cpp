// The TimeStamp class's shared operations: its result storage, its local date, and its text:
// the local date and the time, one blank between.
#define KYT_SITE_OFFSET 2000  // its direct report sites lie between 1000 and 1999
#include <kytmethod/timecore.h>
#include <server/valuelib.h>

#include <cstring>

#include "date_frame.h"

using namespace kyt;

namespace kyt::chrono {

// Asks the time of day for its local hour and minute just to learn the day carry, and adds that
// carry to the date. Nothing here writes the local hour into value->time, and the carry is added
// on each call, so a value should pass through once.
int timeStampDateToLocal(MethodContext *ctx, TimeStampValue *value) {
  static constexpr const char *name = "timeStampDateToLocal";
  int16_t hour = 0;
  int8_t minute = 0;
  int carry = 0;
  if (int st = vql_RovINfTimeToLocal(ctx, &value->time, &hour, &minute, &carry)) {
    vql_RovINfErrorTime(ctx, name, st, nullptr, nullptr);
    return st;
  }
  if (int st = vql_DateAdd(ctx, &value->date, carry, KYT_UNIT_DAY)) {
    vql_RovINfErrorDate(ctx, name, st, nullptr, nullptr);
    return st;
  }
  return 0;
}

int timeStampText(MethodContext *ctx, const void *body, char *buffer, int size,
                  const LocaleRecord *locale) {
  static constexpr const char *kName = "vql_RovINfPrintTimeStamp";
  // Works on a copy, because moving the date to local must not change the caller's value.
  TimeStampValue copy = *static_cast<const TimeStampValue *>(body);
  if (int st = timeStampDateToLocal(ctx, &copy)) return st;
  // These two strings serve the error reports below; the formatting calls get the locale itself.
  char *dateFormat = locale->dateFormat ? locale->dateFormat : const_cast<char *>("");
  char *timeFormat = locale->timeFormat ? locale->timeFormat : const_cast<char *>("");
  if (int st = vql_DateToString(&copy.date, buffer, size, locale)) {
    vql_RovINfErrorDate(ctx, kName, st, dateFormat, &size);
    return st;
  }
  // With size 20 and a date of 10 characters, left is 9: the blank goes to buffer[10] and the time
  // may fill buffer[11] to buffer[19].
  const int date = static_cast<int>(std::strlen(buffer));
  int left = size - date - 1;
  // Preset so that a date filling the buffer (size 11, date 10, left 0) skips the time and still
  // ends in the report below.
  int st = msg::BufferTooSmall;
  if (left > 0) {
    buffer[date] = ' ';
    st = vql_RovINfTimeToString(ctx, &copy.time, copy.precision, buffer + date + 1, left, locale);
  }
  if (st) vql_RovINfErrorTime(ctx, kName, st, timeFormat, &left);
  return st;
}

}  // namespace kyt::chrono

KYT_EXPORT int vql_RovINfTimeStampGetArea(MethodContext *ctx, void **out, ResultArea *area) {
  return chrono::resultBody(ctx, area, sizeof(TimeStampValue), KYT_SITE_WORD(), out);
}

KYT_EXPORT int vql_RovINfPrintToStringTimeStamp(MethodContext *ctx, const ValueCell *timestamp,
                                                ResultArea *area, ValueCell *result,
                                                char *destination, int toBuffer) {
  return chrono::textOne(ctx, chrono::kTimeStamp, timestamp, area, result, destination, toBuffer);
}

KYT_EXPORT int vql_RovINfPrintTimeStamp(MethodContext *ctx, const ValueCell *timestamp, FILE *stream,
                                        const char *fileName) {
  return chrono::printOne(ctx, chrono::kTimeStamp, timestamp, stream, fileName);
}

// Writes the fields as stored, with no move to local time. eraText may point at era before
// snprintf fills it, which works because the text is read only by the later fprintf.
KYT_EXPORT void vql_RovINfDumpTimeStamp(void *, const TimeStampValue *value) {
  const DateValue &d = value->date;
  const TimeRecord &t = value->time;
  char era[24], kind[24];
  const char *eraText = d.era == 0 ? " ERA_BC" : d.era == 1 ? " ERA_AD" : era;
  std::snprintf(era, sizeof era, "OTHER %d", d.era);
  std::fprintf(stderr, "Date %d/%d/%d%s reserved %d Time[ %x ] %d:%d:%d.%.6d%s %d:%d\n", d.day,
               d.month, d.year, eraText, d.reserved, static_cast<unsigned>(value->precision), t.hour,
               t.minute, t.second, static_cast<int>(t.microsecond),
               chrono::zoneKindText(t.zoneKind, kind), t.zoneHours, t.zoneMinutes);
}
