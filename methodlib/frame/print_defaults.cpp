// The default printers of Locale and File values, which have no text of their own: NIL prints
// "NIL", any other value is reported and prints nothing.
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>
#include <server/portkit.h>

#include "frame.h"

namespace {

constexpr int kFile = kyt::file::DefaultPrinters;

int printDefault(MethodContext *ctx, const ValueCell *value, FILE *stream, const char *name,
                 int32_t location) {
  if (kyt::isNil(value)) SIputrec("NIL", stream);
  else kyt::report(ctx, location, kyt::msg::DefaultNotPrintable, name);
  return 0;
}

}  // namespace

KYT_EXPORT int vql_RovINfPrintLocaleDefault(MethodContext *ctx, const ValueCell *value,
                                            FILE *stream) {
  return printDefault(ctx, value, stream, "vql_RovINfPrintLocaleDefault", KYT_HERE(kFile));
}

KYT_EXPORT int vql_RovINfPrintFileDefault(MethodContext *ctx, const ValueCell *value,
                                          FILE *stream) {
  return printDefault(ctx, value, stream, "vql_RovINfPrintFileDefault", KYT_HERE(kFile));
}
