// Collections built by the host in the stand-in's world, and their elements read back.
#include <server/kyt.h>
#include <server/schema.h>

#include "../standin/world.h"
#include "host.h"

namespace kythost {

ValueCell Values::collection(int kind, int elementClass, std::vector<ValueCell> elements,
                             uint16_t family) {
  return standin::makeCollection(static_cast<uint32_t>(kind), family,
                                 static_cast<uint16_t>(elementClass), elements);
}

std::vector<ValueCell> Values::elementsOf(const ValueCell &collection) {
  std::vector<ValueCell> out;
  const standin::StoredCollection *c = standin::findCollection(collection);
  if (!c) return out;
  auto keepHere = [](const void *bytes, size_t size, void *self) {
    return static_cast<Values *>(self)->keep(bytes, size);
  };
  for (const standin::StoredElement &e : c->elements) {
    out.push_back(standin::elementCell(e, keepHere, this));
    standin::adopt(out.back());  // a tuple's information is the host's now
  }
  return out;
}

std::optional<ValueCell> Values::elementClassOf(const ValueCell &collection) const {
  const standin::StoredCollection *c = standin::findCollection(collection);
  if (!c) return std::nullopt;
  return c->elementClass;
}

}  // namespace kythost
