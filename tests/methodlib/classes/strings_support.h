// What the String tests share: a method called with its missing arguments NIL, and results and
// reports as text.
#pragma once

#include <kytmethod/strings.h>
#include <server/kytrov.h>

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace strtest {

// The checked call of a String method; the arguments not given are NIL, as the server passes
// them (FORMAT reads ten values whatever its format holds).
inline kythost::CallResult call(const char *method, std::vector<ValueCell> args,
                                ResultArea *area = nullptr, bool sweep = true) {
  while (args.size() < 12) args.push_back(vql_NilOid);
  return kyttest::call(method, std::move(args), {.area = area, .sweepAllocations = sweep});
}

// The checked call of a String method with faults armed afresh before every run of it, the
// allocation sweep's included.
inline kythost::CallResult armedCall(const char *method, std::vector<ValueCell> args,
                                     const std::function<void()> &arm, ResultArea *area = nullptr) {
  static const std::function<void()> *armNow = nullptr;
  static MethodEntry target = nullptr;
  armNow = &arm;
  target = kyttest::host().library().entry(method);
  MethodEntry entry = [](MethodContext *ctx, ValueCell **argv, ResultArea *a, ValueCell *result) {
    (*armNow)();
    return target(ctx, argv, a, result);
  };
  while (args.size() < 12) args.push_back(vql_NilOid);
  auto r = kyttest::host().call(entry, method, std::move(args),
                                kythost::departuresOf(*kythost::findRow(method)), {.area = area});
  kyttest::expectKept(r);
  return r;
}

// A result as the tests write it: "NIL", a String's own text, TRUE, FALSE, an Integer, or the
// host's rendering of anything else.
inline std::string textOf(const ValueCell &c) {
  switch (c.classNumber) {
    case KYT_NIL: return "NIL";
    case KYT_STRING: return static_cast<const char *>(c.payload.p);
    case KYT_BOOLEAN: return c.payload.b ? "TRUE" : "FALSE";
    case KYT_INTEGER: return std::to_string(c.payload.i);
    default: return kythost::render(c);
  }
}

using classtest::reported;

// A call's outcome: its reports, then the host's rendering of its result, or for an empty
// rendering a failure that left the result cell as it was.
inline void expectOutcome(const kythost::CallResult &r, const std::vector<std::string> &reports,
                          const std::string &rendered) {
  EXPECT_EQ(reported(r), reports);
  if (rendered.empty()) {
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(kythost::isUntouched(r.result));
  } else {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(kythost::render(r.result), rendered);
  }
}

}  // namespace strtest
