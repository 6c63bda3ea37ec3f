// What the value-class tests share: the library's exported routines by name, and reports in a
// form that does not move with the source lines.
#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <server/kyt.h>

#include "checked.h"

namespace classtest {

template <class F>
F *shared(const char *name) {
  auto *p = reinterpret_cast<F *>(kyttest::host().library().symbol(name));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

// The reports of a call, with each location code shown as its source-file number only:
// "E 1204538 significance is 0 [vql_RovINfFloor] @43 {\"significance\"}".
inline std::vector<std::string> reported(const kythost::CallResult &r) {
  std::vector<std::string> out;
  static const std::regex location("@1(\\d\\d\\d)\\d\\d\\d\\d");
  for (const std::string &line : kyttest::described(r)) {
    std::smatch m;
    std::string s = line;
    if (std::regex_search(s, m, location))
      s = m.prefix().str() + "@" + std::to_string(std::stoi(m[1].str())) + m.suffix().str();
    out.push_back(s);
  }
  return out;
}

// A time of day as a record, and its text "hh:mm:ss.uuuuuu".
inline TimeRecord at(int h, int m, int s, unsigned us = 0, int kind = KYT_ZONE_FIXED) {
  TimeRecord t{};
  t.hour = static_cast<int16_t>(h);
  t.minute = static_cast<int8_t>(m);
  t.second = static_cast<uint8_t>(s);
  t.microsecond = us;
  t.zoneKind = static_cast<uint8_t>(kind);
  return t;
}

inline std::string text(const TimeRecord &t) {
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%06u", t.hour, t.minute, t.second, t.microsecond);
  return b;
}

// A result as the value tests show it: its class and value, Real and Float in the library's
// own digits, a Decimal as precision, scale and packed bytes, a String quoted.
inline std::string shown(const ValueCell &c) {
  char b[64];
  if (kythost::isUntouched(c)) return "untouched";
  switch (c.classNumber) {
    case KYT_NIL: return "NIL";
    case KYT_SHORT: return "Short " + std::to_string(c.payload.s);
    case KYT_INTEGER: return "Integer " + std::to_string(c.payload.i);
    case KYT_FLOAT: std::snprintf(b, sizeof b, "Float %.7g", static_cast<double>(c.payload.f)); return b;
    case KYT_REAL: std::snprintf(b, sizeof b, "Real %.15g", *static_cast<const double *>(c.payload.p)); return b;
    case KYT_DECIMAL: return "Decimal " + kythost::render(c).substr(sizeof "decimal" - 1);
    case KYT_BOOLEAN: return c.payload.b ? "TRUE" : "FALSE";
    case KYT_BYTESEQUENCE: return "ByteSequence " + kythost::render(c).substr(1);
    default: return kythost::render(c);
  }
}

// A call's outcome in one line: the status, the result as shown, and the reports.
struct Outcome {
  int status;
  std::string result;
  std::vector<std::string> reports;
  bool operator==(const Outcome &) const = default;
};
inline Outcome outcomeOf(const kythost::CallResult &r) { return {r.status, shown(r.result), reported(r)}; }
inline void PrintTo(const Outcome &o, std::ostream *os) {
  *os << "{" << o.status << ", " << o.result << ", {";
  for (const std::string &s : o.reports) *os << "\n  " << s;
  *os << "}}";
}

// One call of a value method and what it must give; run through the checked call, each also
// leaving no collection behind.
struct Case {
  const char *method;
  std::vector<ValueCell> args;
  Outcome expected;
};
inline void expectAll(const std::vector<Case> &cases, kythost::CallOptions options = {}) {
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << kythost::render(c.args[0])
                                    << (c.args.size() > 1 ? " " + kythost::render(c.args[1]) : ""));
    const int before = standin::collectionCount();
    EXPECT_EQ(outcomeOf(kyttest::call(c.method, c.args, options)), c.expected);
    EXPECT_EQ(standin::collectionCount(), before);
  }
}

}  // namespace classtest
