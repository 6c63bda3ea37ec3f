// The registry of area blocks handed out by the stand-in pools.
#include "internal.h"

#include <cstdlib>
#include <unordered_map>

namespace standin {

namespace {
struct Block { int pool; int32_t size; };
// The map is made on first use and never deleted, so blocks can still be handed out and taken back
// while static objects are destroyed at exit.
std::unordered_map<void *, Block> &blocks() {
  static auto *b = new std::unordered_map<void *, Block>();
  return *b;
}
}  // namespace


void *giveBlock(int pool, int32_t size) {
  // One extra byte so that a zero-size request still gets a distinct block.
  void *p = std::malloc(static_cast<size_t>(size) + 1);
  // A failed allocation returns null and leaves no entry, so it does not show in counts().
  if (p) blocks()[p] = Block{pool, size};
  return p;
}


int takeBackBlock(int pool, void *block) {
  auto found = blocks().find(block);
  if (found == blocks().end()) {
    noteMisuse("vql_FreeArea: block was never handed out, or was freed already");
    return 1;
  }
  // On a mismatch the block stays registered and allocated, and can still go back to the pool it
  // came from.
  if (found->second.pool != pool) {
    noteMisuse("vql_FreeArea: block of pool " + std::to_string(found->second.pool) +
               " returned to pool " + std::to_string(pool));
    return 1;
  }
  blocks().erase(found);
  std::free(block);
  return 0;
}

// The pointers are copied out, so a caller may reclaim() them while walking the result.
std::vector<void *> outstandingBlocks() {
  std::vector<void *> out;
  for (auto &[p, b] : blocks()) out.push_back(p);
  return out;
}

void reclaim(void *block) {
  if (blocks().erase(block)) std::free(block);
}

void freeAllBlocks();
void freeAllBlocks() {
  for (auto &[p, b] : blocks()) std::free(p);
  blocks().clear();
}

Counts counts() {
  Counts c;
  // Both pools get an entry even at zero, whereas held lists just the resources with a count above
  // zero.
  c.areaBlocks[KYT_RESULT_AREA_POOL] = 0;
  c.areaBlocks[KYT_WORK_AREA_POOL] = 0;
  for (auto &[p, b] : blocks()) ++c.areaBlocks[b.pool];
  for (auto &[r, n] : world().held)
    if (n) c.held[r] = n;
  if (int n = temporaryCount()) c.held[Resource::Temporary] = n;
  return c;
}

}  // namespace standin
