// Random texts and patterns through the time-format reader and writer, and random digit
// strings through the packed-decimal routines. The first byte picks the target.
#include <kytmethod/numeric.h>
#include <kytmethod/timecore.h>

#include <server/standin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Packs a digit string and unpacks it again, then feeds the same digits to the rounding routines
// and the resulting double back into a packed decimal.
void decimal(const uint8_t *data, size_t size) {
  // A well-formed digit string: digits, then the sign.
  char digits[20];
  // Positions beyond the input are filled with '0', so there are always 19 digits before the sign.
  for (int i = 0; i < 19; ++i) digits[i] = static_cast<char>('0' + (i < static_cast<int>(size) ? data[i] % 10 : 0));
  digits[19] = size > 19 && (data[19] & 1) ? '-' : '+';
  // The byte is read as signed, so lengths of -128 to 127 reach the routines, most of them not
  // possible for a packed decimal.
  const int length = size > 20 ? static_cast<int8_t>(data[20]) : 10;
  unsigned char packed[10] = {};
  unsigned char *p = packed;
  MethodContext *ctx = standin::context();
  vql_RovINfstringToDecimal(ctx, &p, digits, length);
  char back[20];
  vql_RovINfdecimalToString(ctx, packed, back, length);
  // The text has to be all digits whatever the length was, even one out of range.
  for (int i = 0; i < 19; ++i)
    if (back[i] < '0' || back[i] > '9') std::abort();
  // Ten bytes hold 20 half-bytes, exactly 19 digits and the sign; a shorter length may lose
  // digits, so only this one is compared.
  if (length == 10 && std::memcmp(back, digits, 20) != 0) std::abort();  // every position kept
  double v = 0;
  vql_RovINfdecimalToDouble(ctx, packed, length, size > 21 ? data[21] % 19 : 2, &v);
  DecimalTypeInfo type{'A', 10, static_cast<uint8_t>(size > 22 ? data[22] % 19 : 18),
                       static_cast<uint8_t>(size > 23 ? data[23] % 19 : 2)};
  // Precision and scale were drawn apart, so the scale is cut to keep a type such as precision 3,
  // scale 9 from coming up.
  if (type.scale > type.precision) type.scale = type.precision;
  const int places = size > 24 ? static_cast<int8_t>(data[24]) % 24 : 0;
  int precision = 0;
  // The digits are put back because the unpacked text may have lost some. TRUNC then works on what
  // ROUND left in the same buffer.
  std::memcpy(back, digits, 20);
  vql_RovINfdecimalRound(ctx, back, &type, places, &precision);
  vql_RovINfdecimalTrunc(ctx, back, &type, places);
  unsigned char out[10];
  // The buffer out has ten bytes, so any length outside 1 to 10 is replaced by 10.
  vql_RovINfdoubleToDecimal(ctx, v, out, length < 1 || length > 10 ? 10 : length, type.scale, "fuzz");
  standin::clearReports();
}

// The pattern runs to the first zero byte and the text to the second. Kind, length and zone are
// taken from bytes that are also part of these.
void timeText(const uint8_t *data, size_t size) {
  const std::string all(reinterpret_cast<const char *>(data), size);
  const size_t cut = all.find('\0');
  std::string pattern = all.substr(0, cut);
  std::string text = cut == std::string::npos ? "" : all.substr(cut + 1);
  text = text.substr(0, text.find('\0'));
  const int kind = size > 0 ? data[size - 1] % 3 : 0;
  const int length = size > 1 ? data[size - 2] % 48 : 16;
  standin::setFormats("YYYY/MM/DD", pattern);
  standin::setAmPm("AM", "PM");
  // Hours from -14 to 14 and minutes from -59 to 59, with signs that need not agree.
  standin::setZone(size > 2 ? static_cast<int8_t>(data[0]) % 15 : 0, size > 3 ? static_cast<int8_t>(data[1]) % 60 : 0);
  MethodContext *ctx = standin::context();
  TimeRecord t{};
  char *rest = nullptr;
  int carry = 0;
  const int st = vql_RovINfStringToTime(ctx, &t, text.c_str(), kind, &standin::locale(), &rest, &carry);
  // Whatever the status, rest has to point into the text or at its terminator.
  if (!rest || rest < text.c_str() || rest > text.c_str() + text.size()) std::abort();
  // Status 1204529 counts as accepted here too, so its record has to pass the same check.
  if ((st == 0 || st == 1204529) &&
      vql_RovINfTimeCheck(ctx, t.hour, t.minute, t.second, static_cast<int>(t.microsecond), t.zoneKind))
    std::abort();  // an accepted time is always a valid record
  char *buffer = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
  // Runs after a refusal as well, on whatever the reader left in the record. A length of 0 is
  // possible, and then no terminator is asked for.
  vql_RovINfTimeToString(ctx, &t, 6, buffer, length, &standin::locale());
  if (length > 0 && std::memchr(buffer, '\0', static_cast<size_t>(length)) == nullptr) std::abort();
  std::free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) decimal(data + 1, size - 1);
  else timeText(data + 1, size - 1);
  return 0;
}
