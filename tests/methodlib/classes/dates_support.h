// What the tests of the Date, Time and TimeStamp entry points share: one table row per call,
// run through the checked call, its result shown in a plain form of its own.
#pragma once

#include <server/valuelib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support.h"

namespace datetest {

inline std::string zoneText(const TimeRecord &t) {
  char b[32];
  std::snprintf(b, sizeof b, " %s %+d:%02d", t.zoneKind == KYT_ZONE_RELATIVE ? "R" : t.zoneKind == KYT_ZONE_FIXED ? "F" : "?",
                t.zoneHours, t.zoneMinutes < 0 ? -t.zoneMinutes : t.zoneMinutes);
  return b;
}

// A result as the tests write it: 2024-02-29, 08:30:00.000000 R +2:00, 1999-12-31 20:00:00.000000
// R +9:00, numbers as numbers, Strings in quotes, NIL, or "untouched" when the method wrote none.
inline std::string show(const ValueCell &c) {
  if (kythost::isUntouched(c)) return "untouched";
  char b[96];
  switch (c.classNumber) {
    case KYT_NIL: return "NIL";
    case KYT_INTEGER: return std::to_string(c.payload.i);
    case KYT_REAL: std::snprintf(b, sizeof b, "%.17g", *static_cast<const double *>(c.payload.p)); return b;
    case KYT_STRING: return std::string("\"") + static_cast<const char *>(c.payload.p) + "\"";
    case KYT_DECIMAL: {
      char text[40] = "";
      ValueCell dst{1, KYT_STRING, 0, {}};
      dst.payload.p = text;
      int status = 0;
      vql_Cnv2op(standin::context(), &status, &c, &dst);
      const auto *d = static_cast<const DecimalValue *>(c.payload.p);
      std::snprintf(b, sizeof b, "%s (%d,%d)", text, d->type.precision, d->type.scale);
      return b;
    }
    case KYT_DATE: {
      const auto *d = static_cast<const DateValue *>(c.payload.p);
      std::snprintf(b, sizeof b, "%04d-%02d-%02d", d->year, d->month, d->day);
      return b;
    }
    case KYT_TIME: {
      const auto *t = static_cast<const TimeValue *>(c.payload.p);
      return classtest::text(t->time) + zoneText(t->time);
    }
    case KYT_TIMESTAMP: {
      const auto *t = static_cast<const TimeStampValue *>(c.payload.p);
      std::snprintf(b, sizeof b, "%04d-%02d-%02d ", t->date.year, t->date.month, t->date.day);
      return b + classtest::text(t->time) + zoneText(t->time);
    }
  }
  return kythost::render(c);
}

// One call: the method, receiver and arguments, then what it answers.
struct Call {
  const char *label;
  const char *method;
  std::vector<ValueCell> args;
  int status;
  std::string result;                 // as show() writes it
  std::vector<std::string> reports;   // as classtest::reported writes them
};

// Runs each call through the checked call; scene sets the session before each.
inline void runCalls(const std::vector<Call> &calls, const std::function<void()> &scene = [] {}) {
  for (const Call &c : calls) {
    SCOPED_TRACE(std::string(c.method) + ": " + c.label);
    scene();
    auto r = kyttest::call(c.method, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(show(r.result), c.result);
    EXPECT_EQ(classtest::reported(r), c.reports);
  }
}

// The reports of a call without the runtime's texts: "E 1204990 [name] @37 {\"insert\"}".
inline std::vector<std::string> brief(const kythost::CallResult &r) {
  std::vector<std::string> out;
  for (const std::string &line : classtest::reported(r)) {
    const size_t code = line.find(' ', 2), name = line.find(" [");
    out.push_back(line.substr(0, code) + line.substr(name));
  }
  return out;
}

inline std::string err(int code, const char *text, const char *name, int file,
                       const std::string &inserts = "") {
  return "E " + std::to_string(code) + " " + text + " [" + name + "] @" + std::to_string(file) +
         (inserts.empty() ? "" : " {" + inserts + "}");
}

}  // namespace datetest
