// The Integer methods' error router.
#include <kytmethod/numeric.h>

#include "routers.h"

namespace {
constexpr int kFile = kyt::file::IntegerMath;
constexpr kyt::RouterRow kRows[] = {KYT_INT_REAL_ROUTER_ROWS};
}  // namespace

// Integer's LN, LOG and SQRT hand this function on as their error callback; it returns nothing, so
// their status travels separately.
KYT_EXPORT void vql_RovINfIntError(MethodContext *ctx, const char *methodName, int code,
                                   const char *argName) {
  kyt::route(ctx, KYT_HERE(kFile), kRows, methodName, code, argName);
}
