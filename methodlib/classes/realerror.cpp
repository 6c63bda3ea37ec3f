// The Real methods' error router: the Integer router's codes and the range of acos and asin.
#include <kytmethod/numeric.h>

#include "routers.h"

namespace {
constexpr int kFile = kyt::file::RealMath;
constexpr kyt::RouterRow kRows[] = {KYT_INT_REAL_ROUTER_ROWS, {kyt::msg::AngleOutOfRange, true}};
}  // namespace

KYT_EXPORT void vql_RovINfRealError(MethodContext *ctx, const char *methodName, int code,
                                    const char *argName) {
  kyt::route(ctx, KYT_HERE(kFile), kRows, methodName, code, argName);
}
