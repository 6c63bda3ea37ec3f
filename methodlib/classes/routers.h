// The error routers' shared shape: a table of the codes a router reports, each with or without
// the argument-name insert.
#pragma once

#include "frame.h"

#include <kytmethod/classes_messages.h>

namespace kyt {

struct RouterRow {
  int32_t code;
  bool withName;
};

// Reports code under methodName at location when the table lists it; a code it does not list
// is not reported.
template <size_t N>
void route(MethodContext *ctx, int32_t location, const RouterRow (&rows)[N], const char *methodName,
           int code, const char *argName) {
  for (const RouterRow &row : rows) {
    if (row.code != code) continue;
    if (row.withName) report(ctx, location, code, methodName, Str{argName ? argName : ""});
    else report(ctx, location, code, methodName);
    return;
  }
}

// The codes that the Integer and Real routers both report.
#define KYT_INT_REAL_ROUTER_ROWS                                                              \
  {::kyt::msg::OutOfRange, true}, {::kyt::msg::ArgOutOfRange, true}, {::kyt::msg::LogOfZero, true},                \
      {::kyt::msg::LogBaseNotAllowed, true}, {::kyt::msg::ArgOutOfRange2, true},                            \
      {::kyt::msg::NegativeBaseFraction, false}, {::kyt::msg::ZeroBaseExponent, false},                     \
      {::kyt::msg::SqrtOfNegative, false}

}  // namespace kyt
