// Scripts of kythost run in the test's own host: what they print and what they complain of.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "checked.h"
#include "script.h"

namespace kyttest {

// The standard output and the standard error of a whole script.
inline std::pair<std::string, std::string> runScript(const std::string &text) {
  kythost::Script script(host());
  std::istringstream in(text);
  std::ostringstream out, err;
  script.run(in, out, err);
  return {out.str(), err.str()};
}

// The standard output of a script that must read cleanly, without the report sites, which move
// with the source.
inline std::string runWithoutSites(const std::string &text) {
  auto [out, err] = runScript(text);
  EXPECT_EQ(err, "");
  static const std::regex site(" @[0-9]+");
  return std::regex_replace(out, site, "");
}

}  // namespace kyttest
