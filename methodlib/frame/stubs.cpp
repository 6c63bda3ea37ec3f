// The stub handlers: entry points that do nothing, that answer that the method is not
// supported, and the placeholder of those whose behaviour is still to be built.
#include "entry.h"

namespace kyt {

int handleNOOP(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *) {
  return 0;
}

// Reported with an empty name and no insert; the caller still sees success.
int handleUNSUPPORTED(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *,
                      ValueCell *) {
  report(ctx, location(file::Stubs, self.line), msg::NotSupported, "");
  return 0;
}

// A marked gap: the behaviour of this entry point is not built yet.
int handlePENDING(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *,
                  ValueCell *) {
  return report(ctx, location(file::Stubs, self.line), msg::NotSupported, self.reportName);
}

}  // namespace kyt
