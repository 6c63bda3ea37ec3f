// The instrument's side of the session, the settings and the data manager: what the scene sets,
// and the data manager's blocks, which live beside the world like the area blocks.
#include <server/portkit.h>

#include <cstdlib>
#include <unordered_set>

#include "internal.h"

namespace standin {

Session &session() { return world().system.session; }

void setSetting(std::string_view name, std::optional<std::string> value) {
  auto &settings = world().system.settings;
  if (value) settings.insert_or_assign(std::string(name), std::move(*value));
  else if (auto found = settings.find(name); found != settings.end()) settings.erase(found);
}

void clearSettings() { world().system.settings.clear(); }

void setJournalReply(JournalReply kind, std::string text) {
  world().system.journalReply = kind;
  world().system.journalText = std::move(text);
}

namespace {
std::unordered_set<void *> &memory() {
  static auto *blocks = new std::unordered_set<void *>();
  return *blocks;
}
}  // namespace

char *giveMemory(size_t size) {
  auto *p = static_cast<char *>(std::malloc(size + 1));
  if (!p) return nullptr;
  memory().insert(p);
  take(Resource::Memory);
  return p;
}

bool takeBackMemory(void *block) {
  if (!memory().erase(block)) return false;
  std::free(block);
  release(Resource::Memory);
  return true;
}

void freeAllMemory();
void freeAllMemory() {
  for (void *p : memory()) std::free(p);
  memory().clear();
}

}  // namespace standin
