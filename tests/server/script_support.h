// What the kythost script tests share beside the script runner (scripts.h): the kythost program
// run as a user runs it, and the check of lines that kythost refuses.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "scripts.h"

namespace scripttest {

// The standard output and the exit status of kythost with the given arguments.
inline std::pair<std::string, int> runKythost(const std::string &arguments) {
  FILE *p = popen((std::string(KYTHOST_PATH) + " " + arguments).c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  return {out, pclose(p)};
}

struct BadLine {
  const char *line;
  const char *message;
};

// Each line is refused with its line number and message, and the line after it still runs.
inline void expectRefused(const std::vector<BadLine> &cases) {
  for (const BadLine &c : cases) {
    SCOPED_TRACE(c.line);
    auto [out, err] = kyttest::runScript(std::string(c.line) + "\n007A 1\n");
    EXPECT_EQ(err, std::string("line 1: ") + c.message + "\n");
    EXPECT_EQ(out, "line 2: vql007A -> status 0\n");
  }
}

}  // namespace scripttest
