// The Time class's shared operations: building a time record in the session's zone, the result
// storage of Time, Integer and Real results, and the router that reports every time code.
#define KYT_SITE_OFFSET 1000  // shares its file number with other sources
#include <kytmethod/numeric.h>
#include <kytmethod/timecore.h>

#include <cstdio>

#include "date_frame.h"
#include "date_routes.h"

using namespace kyt;

namespace {

// Builds a stored time from local fields, hands out result storage, and turns a time's failure
// code into a report. Construction takes the session locale first, then checks the fields, then
// converts a relative time to Greenwich time; a failure in one of these steps is reported here, so
// a caller only passes the code on. Reports go through one table that says which inserts a code's
// message takes. Text output is left to the shared chrono routines, which get kTime to tell them
// the class.
constexpr int kFile = file::TimeClass;

using chrono::Inserts;
constexpr int32_t kText = location(kFile, 4182), kPlain = location(kFile, 4162),
                  kTwoTexts = location(kFile, 4187), kTextSize = location(kFile, 4193),
                  kSize = location(kFile, 4199), kOther = location(kFile, 4204);

// The row decides how the two untyped extras are read, so a code must stand under the kind of
// insert that its callers pass.
constexpr chrono::Route kRoutes[] = {
    {1204486, Inserts::Text, kText},         {1204518, Inserts::Text, kText},
    {1204519, Inserts::Text, kText},         {1204520, Inserts::Text, kText},
    {1204521, Inserts::Text, kText},         {1204522, Inserts::Text, kText},
    {1204524, Inserts::Text, kText},         {1204527, Inserts::Text, kText},
    {1204528, Inserts::Text, kText},         {1204529, Inserts::Text, kText},
    {1204530, Inserts::Text, kText},         {1204531, Inserts::Text, kText},
    {1204533, Inserts::Text, kText},         {1204534, Inserts::Text, kText},
    {1204535, Inserts::Text, kText},         {1204539, Inserts::Text, kText},
    {1204541, Inserts::Text, kText},
    {1204495, Inserts::None, kPlain},        {1204497, Inserts::None, kPlain},
    {1204502, Inserts::None, kPlain},        {1204523, Inserts::None, kPlain},
    {1204525, Inserts::None, kPlain},        {1204540, Inserts::None, kPlain},
    {1204532, Inserts::TwoTexts, kTwoTexts},
    {1204536, Inserts::TextNumber, kTextSize},
    {1204537, Inserts::Number, kSize},
};
constexpr chrono::Route kOtherCodes{0, Inserts::None, kOther};

}  // namespace

KYT_EXPORT void vql_RovINfErrorTime(MethodContext *ctx, const char *methodName, int code,
                                    void *extra1, void *extra2) {
  chrono::route(ctx, kRoutes, kOtherCodes, methodName, code, extra1, extra2);
}

// A relative 1:30 in a zone of +2 hours is stored as 23:30 with a day carry of -1. On failure
// neither out nor dayCarry is written.
KYT_EXPORT int vql_RovINfTimeConstruct(MethodContext *ctx, int hour, int minute, int second,
                                       int microsecond, int zoneKind, TimeRecord *out,
                                       int *dayCarry) {
  static constexpr const char *kName = "vql_RovINfTimeConstruct";
  LocaleRecord *locale = nullptr;
  if (vql_RvbGetLocale(ctx, &locale, kName) != 0) {
    vql_RovINfErrorTime(ctx, kName, msg::NoLocale, nullptr, nullptr);
    return msg::NoLocale;
  }
  // The check works on the full ints, before the casts below: a minute of 256 would become 0 in
  // eight bits and pass.
  if (int st = vql_RovINfTimeCheck(ctx, hour, minute, second, microsecond, zoneKind)) {
    char text[64];
    // The fraction is padded to six digits, so 1500 microseconds read .001500 and not .1500.
    std::snprintf(text, sizeof text, "%d:%d:%d.%6.6d", hour, minute, second, microsecond);
    vql_RovINfErrorTime(ctx, kName, st, text, nullptr);
    return st;
  }
  TimeRecord t{};
  const int16_t zh = chrono::zoneHoursOf(locale);
  const int8_t zm = chrono::zoneMinutesOf(locale);
  int carry = 0;
  t.hour = static_cast<int16_t>(hour);
  t.minute = static_cast<int8_t>(minute);
  // A fixed time keeps its hour and minute as given, and its carry stays 0.
  if (zoneKind == KYT_ZONE_RELATIVE)
    vql_RovINfLocalToGMT(ctx, t.hour, t.minute, zh, zm, &t.hour, &t.minute, &carry);
  t.second = static_cast<uint8_t>(second);
  t.microsecond = static_cast<uint32_t>(microsecond);
  t.zoneKind = static_cast<uint8_t>(zoneKind);
  t.zoneHours = zh;
  t.zoneMinutes = zm;
  *out = t;
  *dayCarry = carry;
  return 0;
}

KYT_EXPORT int vql_RovINfTimeGetArea(MethodContext *ctx, void **out, ResultArea *area) {
  return chrono::resultBody(ctx, area, sizeof(TimeValue), KYT_SITE_WORD(), out);
}

// The storage comes back through a local void pointer, and *out is set only once resultBody has
// succeeded.
KYT_EXPORT int vql_RovINfIntGetArea(MethodContext *ctx, int **out, ResultArea *area) {
  void *p = nullptr;
  if (int st = chrono::resultBody(ctx, area, sizeof(int32_t), KYT_SITE_WORD(), &p)) return st;
  *out = static_cast<int *>(p);
  return 0;
}

KYT_EXPORT int vql_RovINfRealGetArea(MethodContext *ctx, double **out, ResultArea *area) {
  return vql_RovINfdoubleGetArea(ctx, out, area);
}

KYT_EXPORT int vql_RovINfPrintToStringTime(MethodContext *ctx, const ValueCell *time, ResultArea *area,
                                           ValueCell *result, char *destination, int toBuffer) {
  return chrono::textOne(ctx, chrono::kTime, time, area, result, destination, toBuffer);
}

KYT_EXPORT int vql_RovINfPrintTime(MethodContext *ctx, const ValueCell *time, FILE *stream,
                                   const char *fileName) {
  return chrono::printOne(ctx, chrono::kTime, time, stream, fileName);
}

// The stored fields are printed without conversion, so a relative time shows its Greenwich hour.
KYT_EXPORT void vql_RovINfDumpTime(void *, const TimeValue *time) {
  const TimeRecord &t = time->time;
  char other[24];
  std::fprintf(stderr, "Time[ %x ] %d:%d:%d.%6.6d%s %d:%d\n", static_cast<unsigned>(time->precision),
               t.hour, t.minute, t.second, static_cast<int>(t.microsecond), chrono::zoneKindText(t.zoneKind, other),
               t.zoneHours, t.zoneMinutes);
}
