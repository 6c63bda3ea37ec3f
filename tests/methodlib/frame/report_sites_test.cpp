// Over the whole library: no report site carries two codes. The suites' checked calls write the
// (name, location, code) of every report they reach into KYT_REPORT_LOG (report_sites.h); CTest
// runs this test after all of them and reads it back.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "checked.h"

namespace {

// A status of the server passed on as it came: the site reports whatever the server answered
// (the object table's statuses, and its access statuses 1224864 to 1224869).
bool passedOn(int32_t code) { return code < 1204400 || (code >= 1224864 && code <= 1224869); }

// The error routers report the code their caller hands them, each at a location of its own (the
// Date and Time routers one for each kind of inserts). Their sites are found by handing them
// every code of the library.
using NamedRouter = void(MethodContext *, const char *, int, const char *);
using ExtraRouter = void(MethodContext *, const char *, int, void *, void *);
struct Router {
  const char *symbol;
  bool extras;  // takes two extra pointers instead of an argument name
};
constexpr Router kRouters[] = {
    {"vql_RovINfIntError", false},  {"vql_RovINfRealError", false}, {"vql_RovINfDecimalError", false},
    {"vql_RovINfErrorDate", true},  {"vql_RovINfErrorTime", true},
};

std::set<int32_t> routerSites() {
  std::set<int32_t> sites;
  char text[16] = "probe";  // read as a text or as an integer, whichever the row asks for
  for (const Router &router : kRouters) {
    void *fn = kyttest::host().library().symbol(router.symbol);
    if (!fn) continue;  // not built yet
    auto r = kyttest::host().scope([&](MethodContext *ctx) {
      for (int code = 1204400; code < 1205500; ++code) {
        if (router.extras) reinterpret_cast<ExtraRouter *>(fn)(ctx, "probe", code, text, text);
        else reinterpret_cast<NamedRouter *>(fn)(ctx, "probe", code, "probe");
      }
      return 0;
    }, {.sweepAllocations = false});
    for (const auto &rep : r.reports) sites.insert(rep.location);
  }
  return sites;
}

TEST(ReportSites, NoSiteCarriesTwoCodes) {
  const char *path = std::getenv("KYT_REPORT_LOG");
  if (!path || !*path) GTEST_SKIP() << "KYT_REPORT_LOG names no log of the suites' reports";
  std::ifstream log(path);
  ASSERT_TRUE(log) << "no log at " << path << ": the suites write it as they run";

  struct Site {
    std::map<std::string, std::string> codes;  // code (or "passed on") -> a test that reached it
  };
  std::map<std::pair<std::string, int32_t>, Site> sites;
  const std::set<int32_t> routers = routerSites();
  std::string line;
  int lines = 0;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    std::string name, location, code, test;
    std::getline(in, name, '\t');
    std::getline(in, location, '\t');
    std::getline(in, code, '\t');
    std::getline(in, test);
    ++lines;
    const int32_t at = std::stoi(location), c = std::stoi(code);
    if (routers.count(at)) continue;
    sites[{name, at}].codes.emplace(passedOn(c) ? "passed on" : code, test);
  }
  EXPECT_GT(lines, 100) << "the suites reached few report sites";
  EXPECT_FALSE(routers.empty());
  for (const auto &[key, site] : sites) {
    if (site.codes.size() < 2) continue;
    std::string codes;
    for (const auto &[code, test] : site.codes) codes += "\n  " + code + " (" + test + ")";
    ADD_FAILURE() << "[" << key.first << "] @" << key.second << " carries " << site.codes.size()
                  << " codes:" << codes;
  }
}

}  // namespace
