// Results in the caller's area or in new blocks, the print-text guard, the version record.
#include <kytmethod/kytmethod.h>

#include <algorithm>

#include "frame.h"

namespace kyt {

namespace {
constexpr int kFile = file::ValuePrintToString;
// What a result in an area without room points at: no byte of the caller's is written.
constexpr char kNoRoom[1] = "";
}  // namespace

// The block's address is written through the Area's own slot, and its context and pool come from
// the Area too, so block and pool cannot get out of step.
int takeInto(Area &area, int32_t size, int32_t *siteWord) {
  return takeArea(area.context(), area.pool(), size, siteWord, reinterpret_cast<char **>(area.slot()));
}

// Copies length bytes of text and ends them itself, so text need not be terminated. A cut is only
// a warning and the call still answers 0. The one failing way out is a block that cannot be taken,
// and then result is untouched.
int stringResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
                 const char *text, size_t length) {
  if (area) {
    if (area->capacity <= 0) {
      warn(ctx, KYT_HERE(kFile), msg::StringCutToArea, name);
      *result = cellOf(KYT_STRING, const_cast<char *>(kNoRoom));
      return 0;
    }
    // The comparison is >= because the terminator needs a byte of the area: with capacity 10 a
    // length of 9 fits whole, while a length of 10 is cut to 9.
    if (length >= static_cast<size_t>(area->capacity)) {
      length = static_cast<size_t>(area->capacity) - 1;
      warn(ctx, KYT_HERE(kFile), msg::StringCutToArea, name);
    }
    std::memcpy(area->buffer, text, length);
    area->buffer[length] = '\0';
    *result = cellOf(KYT_STRING, area->buffer);
    return 0;
  }
  // Without an area the limit counts characters only, so the block is one byte larger. The warning
  // waits until the block is there, so a failed take reports no cut.
  bool cut = length > KYT_STRING_LIMIT;
  if (cut) length = KYT_STRING_LIMIT;
  char *body = nullptr;
  if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(length + 1), &body)) return st;
  std::memcpy(body, text, length);
  body[length] = '\0';
  if (cut) warn(ctx, KYT_HERE(kFile), msg::StringTooLong, name);
  *result = cellOf(KYT_STRING, body);
  return 0;
}

// Joins two runs of bytes into one value. The ByteSequenceValue is taken as a block in both cases;
// only the bytes go to the caller's area when there is one. Too many bytes are cut with a warning
// there, but are an error for a new block.
int bytesResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
                const uint8_t *bytes, size_t length, const uint8_t *second, size_t secondLength) {
  Area header(ctx, KYT_RESULT_AREA_POOL);
  Area body(ctx, KYT_RESULT_AREA_POOL);
  uint8_t *target = nullptr;
  size_t total = length + secondLength;
  bool cut = false;
  if (area) {
    size_t room = area->capacity > 0 ? static_cast<size_t>(area->capacity) : 0;
    if (total > room) {
      total = room;
      cut = true;
    }
    target = reinterpret_cast<uint8_t *>(area->buffer);
  } else {
    if (total > KYT_BYTES_LIMIT) return report(ctx, KYT_HERE(kFile), msg::BytesTooLong, name);
    if (int st = KYT_TAKE_INTO(body, static_cast<int32_t>(total))) return st;
    target = body.get<uint8_t>();
  }
  // Taken before any byte is copied, so a failure here leaves the caller's buffer and result as
  // they were.
  if (int st = KYT_TAKE_INTO(header, sizeof(ByteSequenceValue))) return st;
  // A cut takes from the end of the joined bytes. Lengths 6 and 5 in room for 8 copy 6 and 2; in
  // room for 4 they copy 4 and nothing of second.
  const size_t first = std::min(length, total);
  if (first) std::memcpy(target, bytes, first);
  if (total > first) std::memcpy(target + first, second, total - first);
  if (cut) warn(ctx, KYT_HERE(kFile), msg::BytesCutToArea, name);
  auto *value = header.keep<ByteSequenceValue>();
  value->length = static_cast<uint32_t>(total);
  value->bytes = area ? target : body.keep<uint8_t>();
  *result = cellOf(KYT_BYTESEQUENCE, value);
  return 0;
}

}  // namespace kyt

using namespace kyt;

// Answers 1 when text does not fit with reserve kept free, yet still appends it if it fits without
// the reserve. Were the limit 100, with 90 used, a separator of 2 and a reserve of 5, room is 3: a
// text of 6 is appended with answer 1, a text of 9 leaves dst unchanged. dst needs space for the
// limit plus a terminator.
KYT_EXPORT int vql_StringEndCheck(MethodContext *, char *dst, const char *text,
                                  const char *separator, int reserve) {
  const long used = static_cast<long>(std::strlen(dst));
  const long sep = static_cast<long>(std::strlen(separator));
  const long len = static_cast<long>(std::strlen(text));
  const long room = KYT_STRING_LIMIT - used - sep - reserve;
  int answer = 0;
  if (len > room) {
    answer = 1;
    if (len > KYT_STRING_LIMIT - used - sep) return answer;
  }
  std::memcpy(dst + used, separator, static_cast<size_t>(sep));
  std::memcpy(dst + used + sep, text, static_cast<size_t>(len) + 1);
  return answer;
}

KYT_EXPORT int vql_RovINfPrintToStringAssignArea(MethodContext *ctx, const ValueCell *,
                                                 ResultArea *area, ValueCell *result, char *text,
                                                 int32_t *, int truncated) {
  static constexpr const char *kName = "RovINfPrintToStringAssignArea";
  const size_t n = std::strlen(text) + 1;
  char *body = nullptr;
  if (!area) {
    if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(n), &body)) return st;
    std::memcpy(body, text, n);
  } else if (area->capacity <= 0) {
    // No room even for the terminator: an empty text, and nothing of the caller's is written.
    body = const_cast<char *>(kNoRoom);
  } else {
    // The cut is made in the caller's text itself, so text must be writable. With capacity 4,
    // "ABCDEF" becomes "ABC" and its terminator fills the fourth byte.
    if (static_cast<size_t>(area->capacity) < n) text[area->capacity - 1] = '\0';
    body = area->buffer;
    std::memcpy(body, text, std::strlen(text) + 1);
  }
  *result = cellOf(KYT_STRING, body);
  if (truncated == 1) warn(ctx, KYT_HERE(kFile), msg::PrintTextCut, kName);
  return 0;
}

namespace {
constexpr MethodVersionRecord kVersion = {2, 0, 0, 237, "[1996.07.15 19:04]"};
}

// Copies the whole record without a size check, so destination must have room for a
// MethodVersionRecord.
KYT_EXPORT int vql_RovfGetMethodVersion(MethodContext *, void *destination) {
  std::memcpy(destination, &kVersion, sizeof kVersion);
  return 0;
}
