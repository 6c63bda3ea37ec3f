// Print-to-string of single values: the number formatters, one value by its declared class,
// and instances, appended to a caller's buffer or made a String result.
#define KYT_SITE_OFFSET 1000  // shares its file number with other sources
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>

#include <cstring>

#include "frame.h"

namespace {

using namespace kyt;
using namespace kyt::print;

constexpr int kFile = file::ValuePrintToString;
constexpr int32_t kTextBuffer = 131072;  // an instance or single-element text

// "NIL", or the number's text of class cls, appended to dst; a Decimal without a text appends
// "??decimal??" and is reported.
int appendNumber(MethodContext *ctx, int cls, const ValueCell *value, char *dst,
                 const char *name) {
  char text[kNumberText] = "NIL";
  int status = 0;
  if (!isNil(value) && !numberText(ctx, cls, value, text)) {
    std::memcpy(text, "??decimal??", sizeof "??decimal??");
    status = report(ctx, KYT_HERE(kFile), msg::DecimalNotConverted, name);
  }
  if (vql_StringEndCheck(ctx, dst, text, "", 0) && status == 0) return -1;
  return status;
}

}  // namespace

KYT_EXPORT int vql_RovINfPrintToStringInteger2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_INTEGER, value, dst, "vql_RovINfPrintToStringInteger2");
}
KYT_EXPORT int vql_RovINfPrintToStringShort2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_SHORT, value, dst, "vql_RovINfPrintToStringShort2");
}
KYT_EXPORT int vql_RovINfPrintToStringFloat2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_FLOAT, value, dst, "vql_RovINfPrintToStringFloat2");
}
KYT_EXPORT int vql_RovINfPrintToStringReal2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_REAL, value, dst, "vql_RovINfPrintToStringReal2");
}
KYT_EXPORT int vql_RovINfPrintToStringBoolean2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_BOOLEAN, value, dst, "vql_RovINfPrintToStringBoolean2");
}
KYT_EXPORT int vql_RovINfPrintToStringDecimal2(MethodContext *ctx, const ValueCell *value, char *dst) {
  return appendNumber(ctx, KYT_DECIMAL, value, dst, "vql_RovINfPrintToStringDecimal2");
}

KYT_EXPORT int vql_RovINfPrintToStringSingle(MethodContext *ctx, const ValueCell *value,
                                             const ValueCell *declaredClass, char *dst) {
  static constexpr const char *kName = "vql_RovINfPrintToStringSingle";
  const int cls = declaredClassNumber(declaredClass);
  switch (cls) {
    case KYT_LOCALE:
      vql_RovINfPrintToStringLocaleDefault(ctx, value, nullptr, nullptr, dst, 1);
      return 0;
    case KYT_FILE:
      vql_RovINfPrintToStringFileDefault(ctx, value, nullptr, nullptr, dst, 1);
      return 0;
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_BOOLEAN: case KYT_REAL:
    case KYT_DECIMAL:
      return appendNumber(ctx, cls, value, dst, kName);
    case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      // Their failure is the property's: it is passed on, not taken for success.
      return vql_RovINfPrintToStringChronoDefault(ctx, value, nullptr, nullptr, dst, 1);
    case KYT_STRING:
    case KYT_BYTESEQUENCE: {
      // A NIL property has no body for the class's text form to read.
      if (isNil(value)) return vql_StringEndCheck(ctx, dst, "NIL", "", 0) ? -1 : 0;
      const int st = classPrinter(cls).text(ctx, value, Style{.name = kName, .format = 1},
                                            nullptr, nullptr, dst, 1);
      // A ByteSequence's cut text is no failure here; an area that could not be had is.
      return cls == KYT_STRING || st > 0 ? st : 0;
    }
    default:
      return vql_RovINfPrintToStringLink(ctx, value, dst);
  }
}

KYT_EXPORT int vql_RovINfPrintToStringInstance(MethodContext *ctx, const ValueCell *instance,
                                               const ValueCell *view, const char *indent,
                                               ResultArea *area, ValueCell *result, char *dst,
                                               int append, int allSelectors) {
  static constexpr const char *kName = "vql_RovINfPrintToStringInstance";
  Area work(ctx, KYT_WORK_AREA_POOL);
  char *text = dst;
  if (!append) {
    if (int st = KYT_TAKE_INTO(work, kTextBuffer)) return st;
    text = work.get();
    text[0] = '\0';
  }
  int st = 0;
  if (isNil(instance)) {
    st = vql_StringEndCheck(ctx, text, "NIL", indent, 0) ? -1 : 0;
  } else {
    const Style style{.name = kName, .indent = indent, .view = view, .noView = view ? 0 : 1,
                      .allSelectors = allSelectors};
    st = classPrinter(KYT_COMPOSITE).text(ctx, instance, style, nullptr, nullptr, text, 1);
  }
  if (append || (st != 0 && st != -1)) return st;
  return vql_RovINfPrintToStringAssignArea(ctx, instance, area, result, text, nullptr, st == -1);
}
