// An object reference as the ODBC driver reads it: the 8 bytes of the object's cell.
#include <kytmethod/odbc.h>

#include <algorithm>

#include "odbc_internal.h"

namespace kyt {

namespace {

constexpr int kFile = file::OdbcComposite;
constexpr const char *kName = "vql_RovINfOdbcConvertToByteSequence";
constexpr int32_t kCellBytes = 8;

// The cell as the design lays it out, little-endian whatever the host: the 16-bit family, the
// 16-bit class number and the low 32 bits of the payload.
void cellBytes(const ValueCell &c, uint8_t *out) {
  const uint32_t words[3] = {c.family, c.classNumber, c.payload.u};
  const int widths[3] = {2, 2, 4};
  for (int w = 0, at = 0; w < 3; ++w)
    for (int i = 0; i < widths[w]; ++i) out[at++] = static_cast<uint8_t>(words[w] >> (8 * i));
}

}  // namespace

int odbc::convertToBytes(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                         ValueCell *result) {
  return vql_RovINfOdbcConvertToByteSequence(ctx, argv[0], area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfOdbcConvertToByteSequence(MethodContext *ctx, const ValueCell *object,
                                                   ResultArea *area, ValueCell *result) {
  if (isNil(object)) {
    setNil(result);
    return 0;
  }
  Area copy(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(copy, kCellBytes)) return st;
  cellBytes(*object, copy.get<uint8_t>());
  Area header(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(header, sizeof(ByteSequenceValue))) return st;
  auto *value = header.get<ByteSequenceValue>();
  if (!area) {
    value->length = kCellBytes;
    value->bytes = copy.keep<uint8_t>();
  } else {
    // An area of 8 bytes holds them all and still warns; one of none, or without a buffer, gets
    // none of them. The copy goes back either way.
    int32_t n = kCellBytes;
    if (area->capacity < kCellBytes + 1 || !area->buffer) {
      n = area->buffer ? std::clamp(area->capacity, 0, kCellBytes) : 0;
      warn(ctx, KYT_HERE(kFile), msg::BytesCutToArea, kName);
    }
    if (n) std::memcpy(area->buffer, copy.get(), static_cast<size_t>(n));
    value->length = static_cast<uint32_t>(n);
    value->bytes = reinterpret_cast<uint8_t *>(area->buffer);
  }
  *result = cellOf(KYT_BYTESEQUENCE, header.keep());
  return 0;
}
