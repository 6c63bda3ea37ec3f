// Scripts of kythost run in the test's own host: what they print and what they complain of.
#pragma once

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

}  // namespace kyttest
