// What every test of the method library shares: one host per test program, a fresh stand-in
// for every test, and the checked call whose broken invariants fail the test.
#pragma once

#include <gtest/gtest.h>

#include <regex>

#include "host.h"
#include "report_sites.h"

namespace kythost {
// Parameterised tests name a catalogue row by its exported name.
inline void PrintTo(const CatalogueRow *row, std::ostream *os) { *os << row->symbol(); }
}  // namespace kythost

namespace kyttest {

inline kythost::Host &host() {
  static kythost::Host *h = new kythost::Host();
  return *h;
}

inline void expectKept(const kythost::CallResult &r) {
  for (const auto &v : r.violations) ADD_FAILURE() << "invariant broken: " << v;
  logReportSites(r);
}

// The checked call: every invariant is asserted, then the outcome is the test's to check.
inline kythost::CallResult call(std::string_view method, std::vector<ValueCell> args,
                                kythost::CallOptions options = {}) {
  auto r = host().call(method, std::move(args), options);
  expectKept(r);
  return r;
}

inline kythost::CallResult scope(const std::function<int(MethodContext *)> &body,
                                 kythost::CallOptions options = {}) {
  auto r = host().scope(body, options);
  expectKept(r);
  return r;
}

// The checked scope of an operation that departs from a rule of the checked call.
inline kythost::CallResult departingScope(const std::function<int(MethodContext *)> &body,
                                          const kythost::Departures &departures) {
  static const std::function<int(MethodContext *)> *current = nullptr;
  current = &body;
  MethodEntry entry = [](MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
    return (*current)(ctx);
  };
  auto r = host().call(entry, "departing scope", {}, departures);
  expectKept(r);
  current = nullptr;
  return r;
}

// Every report of a call on one line each, as the stand-in describes them.
inline std::vector<std::string> described(const kythost::CallResult &r) {
  std::vector<std::string> out;
  for (const auto &rep : r.reports) out.push_back(standin::describe(rep));
  return out;
}

// The same without their location codes, which move with the source.
inline std::vector<std::string> describedWithoutSites(const kythost::CallResult &r) {
  static const std::regex site(" @[0-9]+");
  std::vector<std::string> out;
  for (const std::string &line : described(r)) out.push_back(std::regex_replace(line, site, ""));
  return out;
}

// A shared operation as the library exports it, found by the host as the server finds it.
template <class F>
F *exported(const char *name) {
  auto *p = reinterpret_cast<F *>(host().library().symbol(name));
  if (!p) ADD_FAILURE() << "not exported: " << name;
  return p;
}
#define KYT_EXPORTED(name) (::kyttest::exported<decltype(::name)>(#name))

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    host();
    standin::reset();
  }
  void TearDown() override { standin::reset(); }
  kythost::Values &values() { return host().values(); }
};

}  // namespace kyttest
