/*
 * Gives out and takes back memory blocks through the standin functions, with the pool number
 * passed along both ways.
 */
#include <server/arealib.h>

#include "../standin/internal.h"

extern "C" int vql_GetArea(MethodContext *, int pool, int32_t size, int32_t *, void **block) {
  // Comes before the argument check, so a call made to fail here notes no misuse.
  if (standin::allocationShouldFail()) return 1;
  // Size 0 passes; a refusal leaves *block unwritten.
  if ((pool != KYT_RESULT_AREA_POOL && pool != KYT_WORK_AREA_POOL) || size < 0 || !block) {
    standin::noteMisuse("vql_GetArea: pool " + std::to_string(pool) + ", size " +
                        std::to_string(size));
    return 1;
  }
  void *p = standin::giveBlock(pool, size);
  if (!p) return 1;
  *block = p;
  return 0;
}

extern "C" int vql_FreeArea(MethodContext *, int pool, void *block) {
  return standin::takeBackBlock(pool, block);
}
