// Boolean and ByteSequence: the Boolean's text, and the ByteSequence's length, concatenation and
// two text forms, which PRINT, the collection texts and CONVERTTOSTRING all take from one routine.
#define KYT_SITE_OFFSET 1000  // shares its file numbers with the template
#include <kytmethod/kytmethod.h>
#include <kytmethod/scalars.h>

#include "value_methods.h"

namespace kyt {

namespace {

using values::Call;
using values::Method;

constexpr int kBytes = file::ByteSequenceClass;
// Room for the longest String and its closing zero.
constexpr int32_t kBooleanScratch = KYT_STRING_LIMIT + 1;
// Must not be smaller than KYT_STRING_LIMIT + 1, the size vql_RovINfPrintToStringByteSeq gives its
// Sink for this storage.
constexpr int32_t kBytesScratch = 131072;

// A plain cast without a check: the cell must hold a ByteSequence and must not be NIL.
const ByteSequenceValue *bytesOf(const ValueCell *c) {
  return static_cast<const ByteSequenceValue *>(c->payload.p);
}

// The format argument: 1 (TRUE as the library writes it) the literal, anything else spaced.
int formatOf(const ValueCell *format) { return boolArg(format) == 1 ? 1 : 0; }

int booleanToString(const Call &c) {
  return vql_RovINfPrintToStringBoolean(c.ctx, c.receiver(), c.area, c.result);
}

// Passes null where PRINTTOFILE passes its file argument; otherwise both use the same print
// routine.
int printBytes(const Call &c) {
  return vql_RovINfPrintValue(c.ctx, c.receiver(), nullptr, formatOf(c.argv[1]), 0, 1);
}

int printBytesToFile(const Call &c) {
  // The format is the second argument here and the method's table row names none, so it is checked
  // by hand before formatOf reads it.
  if (int st = requireArg(c.ctx, KYT_HERE(kBytes), c.name(), c.argv[2], "format")) return st;
  return vql_RovINfPrintValue(c.ctx, c.receiver(), c.argv[1], formatOf(c.argv[2]), 0, 1);
}

int length(const Call &c) {
  *c.result = cellOf(KYT_INTEGER, static_cast<int32_t>(bytesOf(c.receiver())->length));
  return 0;
}

int concatenate(const Call &c) {
  // A NIL argument makes the whole result NIL. This must come before bytesOf, whose pointer is
  // read in the call below.
  if (isNil(c.argv[1])) {
    setNil(c.result);
    return 0;
  }
  const ByteSequenceValue *a = bytesOf(c.receiver()), *b = bytesOf(c.argv[1]);
  return bytesResult(c.ctx, c.name(), c.area, c.result, a->bytes, a->length, b->bytes, b->length);
}

int bytesToString(const Call &c) {
  // Answered here because the text routine would produce the word NIL, while this method returns a
  // NIL value.
  if (isNil(c.receiver())) {
    setNil(c.result);
    return 0;
  }
  const int st = vql_RovINfPrintToStringByteSeq(c.ctx, c.receiver(), formatOf(c.argv[1]), c.area,
                                                c.result, nullptr, 0);
  // A status of -1 is not passed on as a failure of the method; other statuses go through
  // unchanged.
  return st == -1 ? 0 : st;
}

constexpr Method kBooleanMethods[] = {
    {"CONVERTTOSTRING", booleanToString, file::BooleanClass},
};
// The methods that reach bytesOf directly, LENGTH and BYTESEQUENCECAT, do not test the receiver
// for NIL themselves. Those marked true pass it to routines that handle NIL, or test it first.
constexpr Method kBytesMethods[] = {
    {"PRINT", printBytes, kBytes, "format", true},
    {"PRINTTOFILE", printBytesToFile, kBytes, nullptr, true},
    {"LENGTH", length, kBytes},
    {"BYTESEQUENCECAT", concatenate, kBytes},
    {"CONVERTTOSTRING", bytesToString, kBytes, "format", true},
};

}  // namespace

int handleBOOLEAN(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                  ValueCell *result) {
  return values::run(kBooleanMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
}

int handleBYTESEQUENCE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                       ResultArea *area, ValueCell *result) {
  return values::run(kBytesMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
}

// ---- the ByteSequence row of the class printers ------------------------------------------------

namespace print {

int printByteSequence(MethodContext *, const ValueCell *value, const Style &style, FILE *stream,
                      const char *, const ValueCell *) {
  // Writes straight to the stream, so the text is not held to the String limit that the scratch
  // area sets in the text form.
  Sink out(stream);
  if (isNil(value)) out.text("NIL");
  else byteText(out, bytesOf(value), style.format == 1);
  return 0;
}

int textByteSequence(MethodContext *ctx, const ValueCell *value, const Style &style,
                     ResultArea *area, ValueCell *result, char *dst, int append) {
  // Any format other than 1 becomes 0, the same rule as formatOf, so collection texts and
  // CONVERTTOSTRING agree.
  return vql_RovINfPrintToStringByteSeq(ctx, value, style.format == 1 ? 1 : 0, area, result, dst,
                                        append);
}

}  // namespace print

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintToStringBoolean(MethodContext *ctx, const ValueCell *value,
                                              ResultArea *area, ValueCell *result) {
  Area scratch(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(scratch, kBooleanScratch)) return st;
  char *text = scratch.get();
  // NIL is tested first, so it is never taken for FALSE; any nonzero value then reads as TRUE.
  std::strcpy(text, isNil(value) ? "NIL" : boolArg(value) ? "TRUE" : "FALSE");
  // A text longer than the area is cut in it without a warning.
  return vql_RovINfPrintToStringAssignArea(ctx, value, area, result, text, nullptr, 0);
}

KYT_EXPORT int vql_RovINfPrintToStringByteSeq(MethodContext *ctx, const ValueCell *value,
                                              int format, ResultArea *area, ValueCell *result,
                                              char *dst, int append) {
  Area scratch(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(scratch, kBytesScratch)) return st;
  // The text stops at the String limit; byteText cuts it between whole pairs.
  print::Sink out(scratch.get(), KYT_STRING_LIMIT + 1);
  if (isNil(value)) out.text("NIL");
  else print::byteText(out, bytesOf(value), format == 1);
  // In append mode the text is added to dst, and area and result are left alone. Any problem in
  // vql_StringEndCheck comes back as -1, whatever its own status was.
  if (append) return vql_StringEndCheck(ctx, dst, scratch.get(), "", 0) ? -1 : 0;
  // The last argument tells whether the Sink had to cut the text, unlike the Boolean routine,
  // which passes 0 there.
  return vql_RovINfPrintToStringAssignArea(ctx, value, area, result, scratch.get(), nullptr,
                                           out.cut() ? 1 : 0);
}
