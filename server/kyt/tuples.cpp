// Tuple classes and collections of the schema model: schemas, field names, the scan's value
// information, inline multi-valued fields, and the target's tuple description
// (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Selector;

// Descriptions of tuple classes and collections are first gathered as a list of these fields, from
// which the schema and the property names are then written into result blocks. The remaining
// functions hand out value information for a scan, turn an inline multi-valued item into a stored
// collection, and describe the target's columns. Ownership differs: result blocks come from the
// result area pool, an inline collection is tied to the tuple information its item belongs to, and
// the column description stays with the server.
struct Field {
  std::string name;
  ValueCell classId{};
  int32_t size = 0;
  uint8_t typeParams[4] = {};
  uint32_t flags = 0;
  int32_t arraySize = 0;
};

// The fields of a tuple class, in position order.
std::vector<Field> fieldsOfClass(const ClassRecord &c) {
  const standin::SchemaModel &m = standin::model();
  const std::vector<const Selector *> selectors = m.fields(c);
  std::vector<Field> out;
  for (const Selector *s : selectors) {
    Field f;
    f.name = s->name;
    f.classId = s->type.cls;
    // A type may name its class by family and class name instead of carrying a class id; the names
    // are resolved here. If nothing is found, the id stays as it was and the field is still
    // listed.
    if (f.classId.classNumber != KYT_CLASS_OBJECT) {
      const standin::Family *fam = m.familyNamed(s->type.family);
      const ClassRecord *named = fam ? m.classNamed(fam->number, s->type.className) : nullptr;
      if (named) f.classId = named->id();
    }
    // A declared size wins; 0 means none was given, and the width of the class is taken.
    f.size = s->type.size ? s->type.size : standin::widthOf(f.classId.payload.i);
    std::memcpy(f.typeParams, s->type.typeParams.data(), sizeof f.typeParams);
    f.flags = s->type.flags;
    f.arraySize = s->type.arraySize;
    out.push_back(std::move(f));
  }
  return out;
}

// The fields described by a collection's elements or a tuple class; a status otherwise.
int fieldsOf(const ValueCell *of, std::vector<Field> *out) {
  if (!of) return KYT_ST_BAD_COLLECTION;
  const standin::SchemaModel &m = standin::model();
  // The cell is tried as a collection first and as a class id only afterwards.
  if (const standin::StoredCollection *c = standin::findCollection(*of)) {
    const ClassRecord *cls = m.cls(c->elementClass);
    // A collection of tuples yields one field for each field of its tuple class.
    if (cls && cls->tuple) {
      *out = fieldsOfClass(*cls);
      return 0;
    }
    // Any other collection yields a single field that describes its elements, named after their
    // class or left without a name if the model does not know the class.
    Field f;
    f.name = cls ? cls->name : "";
    f.classId = c->elementClass;
    f.size = c->width;
    std::memcpy(f.typeParams, &c->typeParameters, sizeof f.typeParams);
    f.flags = c->elementFlags;
    f.arraySize = c->arraySize;
    out->push_back(std::move(f));
    return 0;
  }
  // A collection cell that was not found above must not go on to the lookup of classes, or it
  // would be taken for a class id.
  if (standin::isCollectionCell(*of)) return KYT_ST_BAD_COLLECTION;
  const ClassRecord *cls = m.cls(*of);
  if (!cls || cls->deleted) return KYT_ST_CLASS_UNKNOWN;
  if (!cls->tuple) return KYT_ST_NOT_TUPLE_CLASS;
  *out = fieldsOfClass(*cls);
  return 0;
}

void *resultBlock(size_t size) {
  void *p = standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size));
  // The zeros also serve as terminators for names copied in without one. One byte beyond the
  // requested size is cleared, so giveBlock must supply it.
  std::memset(p, 0, size + 1);
  return p;
}

// The columns point into the texts. A deque keeps its strings in place while more are appended; a
// vector could move them and leave those pointers dangling.
struct ColumnsHandout : standin::Handout {
  std::vector<ColumnDesc> columns;
  std::deque<std::string> texts;
};

}  // namespace

extern "C" {

int vql_OtlStGetSchema(MethodContext *, const ValueCell *of, SchemaInfo **schema) {
  if (int st = standin::enter("vql_OtlStGetSchema")) return st;
  std::vector<Field> fields;
  if (int st = fieldsOf(of, &fields)) return st;
  // Header and fields lie in one block, the fields directly behind the header.
  auto *block = static_cast<char *>(resultBlock(sizeof(SchemaInfo) + fields.size() * sizeof(SchemaField)));
  auto *head = reinterpret_cast<SchemaInfo *>(block);
  auto *out = reinterpret_cast<SchemaField *>(block + sizeof(SchemaInfo));
  for (size_t i = 0; i < fields.size(); ++i) {
    // At most the field size less one is copied, so the last byte stays zero and ends a name that
    // was cut.
    std::memcpy(out[i].name, fields[i].name.data(), std::min(fields[i].name.size(), sizeof out[i].name - 1));
    out[i].classId = fields[i].classId;
    out[i].size = fields[i].size;
    std::memcpy(out[i].typeParams, fields[i].typeParams, sizeof out[i].typeParams);
    out[i].flags = fields[i].flags;
    out[i].arraySize = fields[i].arraySize;
  }
  head->fieldCount = static_cast<int32_t>(fields.size());
  head->fields = fields.empty() ? nullptr : out;
  *schema = head;
  return 0;
}

int vql_OtlStGetPropNames(MethodContext *, const ValueCell *of, NAMELIST **names) {
  if (int st = standin::enter("vql_OtlStGetPropNames")) return st;
  std::vector<Field> fields;
  if (int st = fieldsOf(of, &fields)) return st;
  *names = nullptr;
  // No fields is a success with a null list.
  if (fields.empty()) return 0;
  // The nodes in one block, each name in a block of its own.
  auto *nodes = static_cast<NAMELIST *>(resultBlock(fields.size() * sizeof(NAMELIST)));
  for (size_t i = 0; i < fields.size(); ++i) {
    // The extra byte is for the terminator, which the copy below brings along.
    nodes[i].name = static_cast<char *>(resultBlock(fields[i].name.size() + 1));
    std::memcpy(nodes[i].name, fields[i].name.c_str(), fields[i].name.size() + 1);
    nodes[i].next = i + 1 < fields.size() ? &nodes[i + 1] : nullptr;
  }
  *names = nodes;
  return 0;
}

int vql_OtlStGetScanOidvalinfo(MethodContext *, const ValueCell *collection, OidValueInfo **info) {
  if (int st = standin::enter("vql_OtlStGetScanOidvalinfo")) return st;
  const standin::StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (!c) return KYT_ST_BAD_COLLECTION;
  const ClassRecord *cls = standin::model().cls(c->elementClass);
  // Only tuples have fields to fetch values into, so a collection of anything else has no such
  // information.
  if (!cls || !cls->tuple) return KYT_ST_NO_INFO;
  // Empty until the first fetch fills it.
  const standin::Value none = standin::Value::tuple(cls->family, static_cast<uint16_t>(cls->number), {});
  *info = &standin::newTupleInfo(none, collection->payload.i)->info;
  return 0;
}

int vql_OtlInner2Set(MethodContext *, const ValueCell *elementClass, int classObjects, int32_t,
                     ValueInfoItem *item, ValueCell *collection) {
  if (int st = standin::enter("vql_OtlInner2Set")) return st;
  // The flag says that the payload points to an inline block; without it the pointer must not be
  // read as one.
  if (!item || !(item->flags & KYT_VI_INLINE_MULTI) || !item->value.payload.p) return KYT_ST_NO_INFO;
  standin::Value v = standin::fromInlineBlock(item->value.payload.p);
  // The caller's class replaces the one from the block only if it really is a class object, so a
  // null or NIL argument keeps the block's own.
  if (elementClass && elementClass->classNumber == KYT_CLASS_OBJECT) v.elementClass = *elementClass;
  // The kind is likewise taken from the item only if its flags mark a collection.
  if (item->flags & KYT_SEL_COLLECTION) v.collectionKind = item->flags & KYT_COLLECTION_KIND_MASK;
  v.elementFlags = classObjects ? KYT_SEL_CLASS_OBJECT : 0;
  // The collection is built from the value as it now stands, so the changes above have to come
  // first.
  standin::materialize(v, collection);
  // The collection belongs to the tuple's information: it goes when that goes.
  if (standin::TupleInfo *owner = standin::ownerOfItem(item)) owner->owned.push_back(*collection);
  return 0;
}

int vql_OtlGetTargetTuple(MethodContext *, ColumnDesc **columns) {
  if (int st = standin::enter("vql_OtlGetTargetTuple")) return st;
  const standin::SchemaState &scene = standin::world().schema;
  *columns = nullptr;
  // No description is not an error: the caller gets null and 0.
  if (!scene.hasColumns) return 0;
  // The server keeps the description; the library only reads it.
  auto h = std::make_unique<ColumnsHandout>();
  h->counted = false;
  // Sized once before the loop, because each column stores the address of the next.
  h->columns.resize(scene.targetColumns.size());
  for (size_t i = 0; i < scene.targetColumns.size(); ++i) {
    const standin::Column &from = scene.targetColumns[i];
    ColumnDesc &to = h->columns[i];
    to.next = i + 1 < h->columns.size() ? &h->columns[i + 1] : nullptr;
    to.name = h->texts.emplace_back(from.name).data();
    to.familyName = h->texts.emplace_back(from.family).data();
    to.className = h->texts.emplace_back(from.className).data();
    to.flags = from.flags;
    to.typeParams = from.typeParams;
    to.size = from.size;
    to.arraySize = from.arraySize;
  }
  *columns = h->columns.data();
  // Moving the owner does not move the columns themselves, so the address already given to the
  // caller stays valid.
  standin::handOut(*columns, std::move(h));
  return 0;
}

int vql_OtlGetTargetUsrTuple(MethodContext *, ValueCell *tupleClass) {
  if (int st = standin::enter("vql_OtlGetTargetUsrTuple")) return st;
  const ValueCell &t = standin::world().schema.targetUserTuple;
  // Any other cell here means that no tuple class is set; the caller's cell is then left alone.
  if (t.classNumber != KYT_CLASS_OBJECT) return KYT_ST_BAD_COLLECTION;
  *tupleClass = t;
  return 0;
}

}  // extern "C"
