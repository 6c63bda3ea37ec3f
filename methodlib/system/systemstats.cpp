// The SystemStats class: the buffer hit ratio, as the server gives it.
#include <server/kyt.h>

#include "sysframe.h"

namespace kyt {

namespace {
constexpr int kFile = file::SystemStats;
}

// The interval is optional; the server writes the result.
int handleSYSTEMSTATS(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                      ResultArea *area, ValueCell *result) {
  if (self.method != std::string_view("GETBUFFERHITRATIO")) return handlePENDING(self, ctx, argv, area, result);
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  const bool noValue = isNil(argv[1]);
  if (vql_OtlBufferHitRatio(ctx, noValue ? 0 : intArg(argv[1]), noValue ? 1 : 0, result))
    return report(ctx, KYT_HERE(kFile), msg::NoBufferStatistics, self.reportName);
  return 0;
}

}  // namespace kyt
