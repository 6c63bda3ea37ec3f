// The print-to-string defaults: Date, Time and TimeStamp values by their class's text, and the
// Locale and File values, which have no text of their own.
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>

#include <cstring>

#include "frame.h"

namespace {

using namespace kyt;

constexpr int kFile = file::PrintToStringDefaults;

// Appends text to dst (toBuffer 1; -1 when it does not fit) or makes it the String result.
int giveText(MethodContext *ctx, const ValueCell *value, ResultArea *area, ValueCell *result,
             char *dst, int toBuffer, const char *text) {
  if (toBuffer) return vql_StringEndCheck(ctx, dst, text, "", 0) ? -1 : 0;
  // The assignment may cut its text in place, so it gets a copy; the texts here are "NIL" and "".
  char copy[4] = {};
  std::strncpy(copy, text, sizeof copy - 1);
  return vql_RovINfPrintToStringAssignArea(ctx, value, area, result, copy, nullptr, 0);
}

int textDefault(MethodContext *ctx, const ValueCell *value, ResultArea *area, ValueCell *result,
                char *dst, int toBuffer, const char *name, int32_t location) {
  if (isNil(value)) return giveText(ctx, value, area, result, dst, toBuffer, "NIL");
  // The empty text first: a failure to give it is then the one report of the call.
  if (int st = giveText(ctx, value, area, result, dst, toBuffer, "")) return st;
  report(ctx, location, msg::DefaultNotPrintable, name);
  return 0;
}

}  // namespace

KYT_EXPORT int vql_RovINfPrintToStringChronoDefault(MethodContext *ctx, const ValueCell *value,
                                                    ResultArea *area, ValueCell *result,
                                                    char *dst, int toBuffer) {
  static constexpr const char *kName = "vql_RovINfPrintToStringChronoDefault";
  if (isNil(value)) {
    if (toBuffer) return vql_StringEndCheck(ctx, dst, "NIL", "", 0) ? -1 : 0;
    setNil(result);
    return 0;
  }
  switch (value->classNumber) {
    case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      // The class's text routine reports its own failure; it is not reported again here.
      return print::classPrinter(value->classNumber)
          .text(ctx, value, print::Style{.name = kName}, area, result, dst, toBuffer);
    default:
      return report(ctx, KYT_HERE(kFile), msg::NotPrintable, kName, Str{"convertToString"});
  }
}

// Its report carries the name of the stream printer, vql_RovINfPrintLocaleDefault.
KYT_EXPORT int vql_RovINfPrintToStringLocaleDefault(MethodContext *ctx, const ValueCell *value,
                                                    ResultArea *area, ValueCell *result,
                                                    char *dst, int toBuffer) {
  return textDefault(ctx, value, area, result, dst, toBuffer, "vql_RovINfPrintLocaleDefault",
                     KYT_HERE(kFile));
}

KYT_EXPORT int vql_RovINfPrintToStringFileDefault(MethodContext *ctx, const ValueCell *value,
                                                  ResultArea *area, ValueCell *result,
                                                  char *dst, int toBuffer) {
  return textDefault(ctx, value, area, result, dst, toBuffer,
                     "vql_RovINfPrintToStringFileDefault", KYT_HERE(kFile));
}
