// The TimeStamp class's shared operations: its result storage.
#define KYT_SITE_OFFSET 2000  // its direct report sites lie between 1000 and 1999
#include "date_frame.h"

using namespace kyt;

KYT_EXPORT int vql_RovINfTimeStampGetArea(MethodContext *ctx, void **out, ResultArea *area) {
  return chrono::resultBody(ctx, area, sizeof(TimeStampValue), KYT_SITE_WORD(), out);
}
