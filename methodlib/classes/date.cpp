// The Date class's shared operations: building a date, its result storage, and the router that
// reports every date code with the inserts it takes.
#define KYT_SITE_OFFSET 1000  // shares its file number with other sources
#include <server/valuelib.h>

#include <cstdio>

#include "date_frame.h"
#include "date_routes.h"

using namespace kyt;

namespace {

constexpr int kFile = file::DateClass;

using chrono::Inserts;
// Fixed locations, one for each kind of insert, so codes of the same kind are reported from the
// same place whichever method raised them.
constexpr int32_t kPlain = location(kFile, 3920), kTextSize = location(kFile, 3924),
                  kText = location(kFile, 3951), kTwoTexts = location(kFile, 3956),
                  kSize = location(kFile, 3930), kOther = location(kFile, 3962);

// Each row ties a code to the inserts its message takes, and so to how extra1 and extra2 are read.
// A caller must pass what the row names: 1204488 needs two texts, 1204501 a number, 1204475
// nothing.
constexpr chrono::Route kRoutes[] = {
    {1204475, Inserts::None, kPlain},        {1204476, Inserts::None, kPlain},
    {1204494, Inserts::None, kPlain},        {1204495, Inserts::None, kPlain},
    {1204497, Inserts::None, kPlain},        {1204502, Inserts::None, kPlain},
    {1204477, Inserts::TextNumber, kTextSize},
    {1204480, Inserts::Text, kText},         {1204481, Inserts::Text, kText},
    {1204482, Inserts::Text, kText},         {1204483, Inserts::Text, kText},
    {1204484, Inserts::Text, kText},         {1204485, Inserts::Text, kText},
    {1204486, Inserts::Text, kText},         {1204487, Inserts::Text, kText},
    {1204489, Inserts::Text, kText},         {1204490, Inserts::Text, kText},
    {1204492, Inserts::Text, kText},         {1204493, Inserts::Text, kText},
    {1204496, Inserts::Text, kText},         {1204498, Inserts::Text, kText},
    {1204499, Inserts::Text, kText},         {1204500, Inserts::Text, kText},
    {1204541, Inserts::Text, kText},
    {1204488, Inserts::TwoTexts, kTwoTexts},
    {1204501, Inserts::Number, kSize},
};
// Used for a code that has no row above; it takes no inserts, so the extras are not shown.
constexpr chrono::Route kOtherCodes{0, Inserts::None, kOther};

}  // namespace

KYT_EXPORT void vql_RovINfErrorDate(MethodContext *ctx, const char *methodName, int code,
                                    void *extra1, void *extra2) {
  // Only reports. It returns nothing, so callers hand the code back themselves, as
  // vql_RovINfDateConstruct does.
  chrono::route(ctx, kRoutes, kOtherCodes, methodName, code, extra1, extra2);
}

KYT_EXPORT int vql_RovINfDateConstruct(MethodContext *ctx, int year, int month, int day, int era,
                                       DateValue *out) {
  static constexpr const char *kName = "vql_RovINfDateConstruct";
  // Large enough for any input: three numbers of at most 11 characters, two slashes and " BC" make
  // 38, plus the closing zero.
  char text[64];
  // Only era 1 is accepted. Any other is shown as BC in the message, so 44, 3, 15 with era 0 reads
  // "44/3/15 BC".
  if (era != 1) {
    std::snprintf(text, sizeof text, "%d/%d/%d %s", year, month, day, "BC");
    vql_RovINfErrorDate(ctx, kName, msg::EraNotAd, text, nullptr);
    return msg::EraNotAd;
  }
  LocaleRecord *locale = nullptr;
  // The locale supplies the calendar stored in the date. It is fetched before the date is checked,
  // so a missing locale is reported even when the date is invalid too.
  if (vql_RvbGetLocale(ctx, &locale, kName) != 0) {
    vql_RovINfErrorDate(ctx, kName, msg::NoLocale, nullptr, nullptr);
    return msg::NoLocale;
  }
  // The validity status serves as both the message code and the return value. out is written only
  // after this check, so a failed call leaves it unchanged.
  if (int st = vql_DateIsValid2(year, month, day, era, nullptr)) {
    std::snprintf(text, sizeof text, "%d/%d/%d", year, month, day);
    vql_RovINfErrorDate(ctx, kName, st, text, nullptr);
    return st;
  }
  *out = DateValue{locale->calendar, 1, static_cast<int16_t>(year), static_cast<uint8_t>(month),
                   static_cast<uint8_t>(day), 0};
  return 0;
}

KYT_EXPORT int vql_RovINfDateGetArea(MethodContext *ctx, void **out, ResultArea *area) {
  // The size is fixed by DateValue, so unlike the String version below there is no length to cut.
  return chrono::resultBody(ctx, area, sizeof(DateValue), KYT_SITE_WORD(), out);
}

KYT_EXPORT int vql_RovINf2StringGetArea(MethodContext *ctx, char **out, ResultArea *area,
                                        int *length, const char *methodName) {
  if (area) {
    // length is both input and output: with a capacity of 10 and a length of 14 it becomes 10. The
    // caller must copy by the new length, since the cut is only a warning and the call still
    // returns 0.
    if (*length > area->capacity) {
      *length = area->capacity;
      warn(ctx, KYT_HERE(kFile), msg::StringCutToArea, methodName);
    }
    *out = area->buffer;
    return 0;
  }
  // Without an area the storage comes from the result pool, and the length is limited first so
  // that the amount taken matches what the caller is told.
  if (*length > KYT_BYTES_LIMIT) {
    *length = KYT_BYTES_LIMIT;
    warn(ctx, KYT_HERE(kFile), msg::StringTooLong, methodName);
  }
  return KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, *length, out);
}

KYT_EXPORT int vql_RovINfPrintToStringDate(MethodContext *ctx, const ValueCell *date, ResultArea *area,
                                           ValueCell *result, char *destination, int toBuffer) {
  // chrono::kDate selects the Date behaviour in the shared chrono routines; this and the two print
  // functions below add nothing but that choice.
  return chrono::textOne(ctx, chrono::kDate, date, area, result, destination, toBuffer);
}

KYT_EXPORT int vql_RovINfPrintDate(MethodContext *ctx, const ValueCell *date, FILE *stream,
                                   const char *fileName) {
  return chrono::printOne(ctx, chrono::kDate, date, stream, fileName);
}

KYT_EXPORT int vql_RovINfPrintDateSet(MethodContext *ctx, ValueCell *collection, FILE *stream,
                                      const char *methodName, const char *fileName,
                                      const char *kindName) {
  return chrono::printSet(ctx, chrono::kDate, collection, stream, methodName, fileName, kindName);
}
