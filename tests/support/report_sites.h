// The report sites that the suites reach: with KYT_REPORT_LOG set, every checked call appends
// one line per new (name, location, code) of its reports to that file, with the test that
// reached it, for the whole-library test that no site carries two codes.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "host.h"

namespace kyttest {

// A location code of the library's report sites: 10,000,000 + file number x 10,000 + site.
inline bool isLibrarySite(int32_t location) { return location >= 10000000 && location < 11000000; }

inline void logReportSites(const kythost::CallResult &r) {
  static const char *path = std::getenv("KYT_REPORT_LOG");
  if (!path || !*path) return;
  static std::set<std::tuple<std::string, int32_t, int32_t>> seen;
  std::string lines;
  for (const auto &rep : r.reports) {
    if (!isLibrarySite(rep.location) || !seen.emplace(rep.name, rep.location, rep.code).second) continue;
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    lines += rep.name + "\t" + std::to_string(rep.location) + "\t" + std::to_string(rep.code) + "\t" +
             (test ? std::string(test->test_suite_name()) + "." + test->name() : "") + "\n";
  }
  if (lines.empty()) return;
  // One write of the whole batch, appended: the suites' processes share the file.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, lines.data(), lines.size()) < 0) ADD_FAILURE() << "cannot write " << path;
  close(fd);
}

}  // namespace kyttest
