// Decimal: texts, absolute value, rounding and truncating on the digits themselves, floor and
// ceiling.
#define KYT_SITE_OFFSET 1000  // shares its file number with the template
#include <kytmethod/print_messages.h>
#include <kytmethod/scalars.h>

#include <cstdio>

#include "value_methods.h"

namespace kyt {

namespace {

using values::Call;
using values::Method;

constexpr int kFile = file::DecimalClass;
constexpr int kText = file::DecimalText;
// The extra byte holds the terminator, so a text of KYT_STRING_LIMIT characters still fits whole.
constexpr int32_t kScratch = KYT_STRING_LIMIT + 1;
// The highest precision roundTo lets through: 18 digits pass, 19 are refused.
constexpr int kMaxPrecision = 18;

const DecimalValue &decimalOf(const ValueCell *c) { return *static_cast<const DecimalValue *>(c->payload.p); }

// A new Decimal of precision and scale with the caller's area, its digits packed from the digit
// string.
int packed(const Call &c, const char (&digitString)[20], int precision, int scale) {
  DecimalValue *header = nullptr;
  unsigned char *digits = nullptr;
  // The call sets both pointers, and the length it puts in the header tells the packing step below
  // how many bytes to fill. On failure the status goes back with c.result unwritten.
  if (int st = vql_RovINfdefDecProperties(c.ctx, &header, &digits, precision, scale, c.area))
    return st;
  vql_RovINfstringToDecimal(c.ctx, &digits, digitString, header->type.length);
  *c.result = cellOf(KYT_DECIMAL, static_cast<void *>(header));
  return 0;
}

int convertToString(const Call &c) {
  char text[print::kNumberText];
  // A refusal fails the operation here, while printToString answers the same refusal with a
  // placeholder text and status 0.
  if (!print::numberText(c.ctx, KYT_DECIMAL, c.receiver(), text))
    return report(c.ctx, KYT_HERE(kText), msg::DecimalNotConverted, c.name());
  return stringResult(c.ctx, c.name(), c.area, c.result, text, std::strlen(text));
}

int printToString(const Call &c) {
  return vql_RovINfPrintToStringDecimal(c.ctx, c.receiver(), c.area, c.result);
}

int absolute(const Call &c) {
  const DecimalValue &d = decimalOf(c.receiver());
  DecimalValue *header = nullptr;
  unsigned char *digits = nullptr;
  if (int st = vql_RovINfdefDecProperties(c.ctx, &header, &digits, d.type.precision, d.type.scale, c.area))
    return st;
  // The shorter of the two lengths bounds the copy, so it neither reads past the receiver's digits
  // nor writes past the new ones.
  const int length = header->type.length < d.type.length ? header->type.length : d.type.length;
  std::memcpy(digits, d.digits, static_cast<size_t>(length));
  // In packed decimal the low half of the last byte is the sign and the high half the last digit.
  // For -12.5 at precision 3 the bytes hold 12 and 5 with the sign; the mask keeps the 5 and only
  // the sign is replaced.
  digits[length - 1] = static_cast<unsigned char>((digits[length - 1] & 0xF0) | KYT_DECIMAL_PLUS);
  *c.result = cellOf(KYT_DECIMAL, static_cast<void *>(header));
  return 0;
}

// The receiver's digit string, once places is known not to pass its scale.
int digitsAt(const Call &c, int places, char (&digitString)[20]) {
  const DecimalValue &d = decimalOf(c.receiver());
  // Only places above the scale are refused: at scale 2, both 2 and -1 pass and 3 does not. The
  // digit string stays unset on refusal, so callers must return the status before using it.
  if (places > d.type.scale) {
    vql_RovINfDecimalError(c.ctx, c.name(), msg::PlacesAboveScale, "places");
    return msg::PlacesAboveScale;
  }
  vql_RovINfdecimalToString(c.ctx, d.digits, digitString, d.type.length);
  return 0;
}

int roundTo(const Call &c) {
  const int places = intArg(c.argv[1]);
  // A copy, because the rounding routine receives its address and the receiver's own type must
  // stay as it is.
  DecimalTypeInfo type = decimalOf(c.receiver()).type;
  char digitString[20];
  if (int st = digitsAt(c, places, digitString)) return st;
  // Starts at the receiver's precision and is passed by address, since rounding up can need one
  // more leading digit: 99.95 to one place becomes 100.0.
  int precision = type.precision;
  if (int st = vql_RovINfdecimalRound(c.ctx, digitString, &type, places, &precision)) return st;
  // Tested before packed asks for the result, so a refused precision takes no area.
  if (precision > kMaxPrecision) {  // decimalPrecisionCheck
    vql_RovINfDecimalError(c.ctx, c.name(), msg::PrecisionOrStep, "round");
    return msg::PrecisionOrStep;
  }
  return packed(c, digitString, precision, type.scale);
}

int truncTo(const Call &c) {
  const int places = intArg(c.argv[1]);
  DecimalTypeInfo type = decimalOf(c.receiver()).type;
  char digitString[20];
  if (int st = digitsAt(c, places, digitString)) return st;
  vql_RovINfdecimalTrunc(c.ctx, digitString, &type, places);
  // Cutting digits never adds a leading one (99.95 to one place is 99.9), so the receiver's
  // precision serves unchanged and needs no check against kMaxPrecision.
  return packed(c, digitString, type.precision, type.scale);
}

int floorTo(const Call &c) { return values::floorOf(c, KYT_DECIMAL); }
int ceilTo(const Call &c) { return values::ceilOf(c, KYT_DECIMAL); }

// The value as a Julian day number with its fraction.
double dayOf(const Call &c) { return values::numberArg(c.ctx, c.receiver()); }
int toDate(const Call &c) { return values::julianToDate(c, dayOf(c)); }
int toTime(const Call &c) { return values::julianToTime(c, dayOf(c)); }
// With false the time of day comes from the fraction of the day number; Integer passes true, and
// its whole days stand for noon.
int toTimeStamp(const Call &c) { return values::julianToTimeStamp(c, dayOf(c), false); }

constexpr Method kMethods[] = {
    {"CONVERTTOSTRING", convertToString, kText},
    {"PRINTTOSTRING", printToString, kText, nullptr, true},
    {"ABS", absolute, kFile},
    {"ROUND", roundTo, kFile, "places"},
    {"TRUNC", truncTo, kFile, "places"},
    {"FLOOR", floorTo, kFile, "significance"},
    {"CEIL", ceilTo, kFile, "significance"},
    {"CONVERTTODATE", toDate, kFile},
    {"CONVERTTOTIME", toTime, kFile, "type"},
    {"CONVERTTOTIMESTAMP", toTimeStamp, kFile},
};

}  // namespace

int handleDECIMAL(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                  ValueCell *result) {
  return values::run(kMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
}

}  // namespace kyt

using namespace kyt;

// The text is made before it is told apart from a refusal, so that a failing area ends the
// operation with one report.
KYT_EXPORT int vql_RovINfPrintToStringDecimal(MethodContext *ctx, const ValueCell *value,
                                              ResultArea *area, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfPrintToStringDecimal";
  Area scratch(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(scratch, kScratch)) return st;
  char text[print::kNumberText] = "NIL";
  // For nil the test stops before numberText, so text keeps its initial NIL and the value counts
  // as converted.
  const bool converted = isNil(value) || print::numberText(ctx, KYT_DECIMAL, value, text);
  std::snprintf(scratch.get(), kScratch, "%s", converted ? text : "??decimal??");
  if (int st = stringResult(ctx, kName, area, result, scratch.get(), std::strlen(scratch.get())))
    return st;
  // The report's own status is dropped: the caller gets 0 and the placeholder text, and this
  // report is the only sign of the refusal.
  if (!converted) report(ctx, KYT_HERE(kText), msg::DecimalNotConverted, kName);
  return 0;
}
