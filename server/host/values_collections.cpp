// Collections built by the host in the stand-in's world, and their elements read back.
#include <server/kyt.h>
#include <server/schema.h>

#include "../standin/world.h"
#include "host.h"

#include <stdexcept>

namespace kythost {

ValueCell Values::classObject(uint16_t family, int classNumber) const { return standin::classId(family, classNumber); }

ValueCell Values::object(uint16_t family, int classNumber, int32_t serial) const {
  ValueCell c{family, static_cast<uint16_t>(classNumber), 0, {}};
  c.payload.i = serial;
  return c;
}

ValueCell Values::tuple(uint16_t family, int classNumber, const std::vector<ValueCell> &fields) {
  const standin::SchemaModel &m = standin::model();
  const standin::ClassRecord *c = m.cls(family, classNumber);
  if (!c || !c->tuple) throw std::invalid_argument("no tuple class " + std::to_string(family) + "::" + std::to_string(classNumber));
  const std::vector<const standin::Selector *> declared = m.fields(*c);
  // Values pair with declared fields by index, so callers pass them in the order of m.fields;
  // three values for a two-field class throw.
  if (declared.size() != fields.size())
    throw std::invalid_argument(c->name + " has " + std::to_string(declared.size()) + " fields");
  std::vector<ValueInfoItem> items(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const uint32_t flags = declared[i]->type.flags;
    // The position comes from the model, not from i. A NIL value adds KYT_VI_NIL to the declared
    // flags; others leave them as declared.
    items[i] = ValueInfoItem{m.position(*c, declared[i]->name), declared[i]->type.size,
                             flags | (fields[i].classNumber == KYT_NIL ? uint32_t{KYT_VI_NIL} : 0), fields[i]};
  }
  OidValueInfo info{static_cast<int32_t>(items.size()), nullptr};
  // The items and info are locals, so the cell must point at kept storage. Without fields, items
  // stays null.
  if (!items.empty()) info.items = static_cast<ValueInfoItem *>(keep(items.data(), items.size() * sizeof items[0]));
  ValueCell t{family, static_cast<uint16_t>(classNumber), 0, {}};
  t.payload.p = keep(&info, sizeof info);
  return t;
}

ValueCell Values::collection(int kind, int elementClass, std::vector<ValueCell> elements,
                             uint16_t family) {
  return standin::makeCollection(static_cast<uint32_t>(kind), family,
                                 static_cast<uint16_t>(elementClass), elements);
}

std::vector<ValueCell> Values::elementsOf(const ValueCell &collection) {
  std::vector<ValueCell> out;
  const standin::StoredCollection *c = standin::findCollection(collection);
  // A cell with no collection behind it gives the same empty vector as an empty collection;
  // elementClassOf tells them apart.
  if (!c) return out;
  // Captures nothing, so that it can convert to a plain function pointer; the Values object
  // travels through self.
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
