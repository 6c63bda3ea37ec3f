// The indexes of the schema model's classes: their names, and the key properties of one
// (server/include/server/kyt.h).
#include <server/kyt.h>

#include <cstring>

#include "../standin/model.h"

namespace {

const standin::ClassRecord *liveClass(const ValueCell *id) {
  const standin::ClassRecord *c = id ? standin::model().cls(*id) : nullptr;
  return c && !c->deleted ? c : nullptr;
}

char *text(const std::string &s) {
  auto *p = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(s.size() + 1)));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

extern "C" {

int vql_OtlClGetAllIndexName(MethodContext *, const ValueCell *classId, NAMELIST **names) {
  if (int st = standin::enter("vql_OtlClGetAllIndexName")) return st;
  const standin::ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // Every node a block of its own, linked in the order the indexes were made.
  NAMELIST *head = nullptr, **tail = &head;
  for (const standin::Index &index : c->indexes) {
    auto *node = static_cast<NAMELIST *>(standin::giveBlock(KYT_RESULT_AREA_POOL, sizeof(NAMELIST)));
    *node = NAMELIST{nullptr, text(index.name)};
    *tail = node;
    tail = &node->next;
  }
  *names = head;
  return 0;
}

int vql_OtlClGetSlctrFromIndex(MethodContext *, const ValueCell *classId, const char *indexName, NAMELIST **names) {
  if (int st = standin::enter("vql_OtlClGetSlctrFromIndex")) return st;
  const standin::ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  for (const standin::Index &index : c->indexes) {
    if (!indexName || index.name != indexName) continue;
    const size_t n = index.properties.size();
    *names = nullptr;
    if (n == 0) return 0;
    // The nodes one block, each name a block of its own.
    auto *nodes = static_cast<NAMELIST *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(n * sizeof(NAMELIST))));
    for (size_t i = 0; i < n; ++i) nodes[i] = NAMELIST{i + 1 < n ? &nodes[i + 1] : nullptr, text(index.properties[i])};
    *names = nodes;
    return 0;
  }
  return KYT_ST_NO_INDEX;
}

}  // extern "C"
