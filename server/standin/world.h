// The state of the stand-in server, shared by its libraries. Each library that keeps state
// between calls adds its part here, so that a snapshot copies all of it.
#pragma once

#include <server/standin.h>

#include <set>
#include <string>
#include <vector>

namespace standin {

struct SessionState {
  LocaleRecord record{};
  std::string dateFormat = "YYYY/MM/DD";
  std::string timeFormat = "HH:MI:SS";
  std::string am = "AM";
  std::string pm = "PM";
};

struct World {
  World();
  World(const World &other);
  World &operator=(const World &other);

  SessionState session;
  int32_t clockSeconds = 0;
  int32_t clockMicroseconds = 0;
  std::set<std::string> debugOptions;
  std::map<Resource, int> held;

  // Points the locale record's texts at this world's own strings.
  void relink();
};

World &world();

}  // namespace standin
