// The information requests of the ODBC driver: schemas to fill, tuple collections made from a
// schema and their field names, family descriptions, the per-call slot and the target tuple
// (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::TypeDecl;

// The first number a generated tuple class can have; findGenerated starts its scan here.
constexpr int32_t kFirstGenerated = 900;
// The last number that may be given, itself included: with nextGenerated at 1024 one more class
// can be made, at 1025 none.
constexpr int32_t kLastGenerated = 1024;

// Brings a schema field into the form a selector's type is stored in, so that the search for an
// existing class and the making of a new one work from the same values.
TypeDecl typeOf(const SchemaField &field) {
  TypeDecl t;
  t.cls = field.classId;
  // The kind bits the caller set are replaced by the instance data kind, so two fields that differ
  // in nothing else give the same type.
  t.flags = (field.flags & ~uint32_t{KYT_SEL_KIND_MASK}) | KYT_SEL_INSTANCE_DATA;
  t.size = field.size;
  std::memcpy(t.typeParams.data(), field.typeParams, sizeof field.typeParams);
  t.arraySize = field.arraySize;
  return t;
}

// The family and class names a TypeDecl can carry take no part, since typeOf leaves them unset;
// the class is compared by family and payload.
bool sameType(const TypeDecl &a, const TypeDecl &b) {
  return a.cls.family == b.cls.family && a.cls.payload.i == b.cls.payload.i && a.flags == b.flags &&
         a.size == b.size && a.typeParams == b.typeParams && a.arraySize == b.arraySize;
}

// A generated tuple class with the schema's field types in order and its names where it gives
// them; 0 when there is none.
int32_t findGenerated(const SchemaInfo &schema) {
  const standin::SchemaModel &m = standin::model();
  // The bound is exclusive because nextGenerated is the number the next new class will get.
  for (int32_t n = kFirstGenerated; n < m.nextGenerated; ++n) {
    const ClassRecord *k = m.cls(KYT_SYSTEM_FAMILY, n);
    // The equal field count also keeps the selector index in the loop below within range.
    if (!k || k->deleted || k->selectors.size() != static_cast<size_t>(schema.fieldCount)) continue;
    bool same = true;
    for (int32_t i = 0; i < schema.fieldCount && same; ++i) {
      const SchemaField &f = schema.fields[i];
      // An unnamed field accepts whatever name the class has there, while a named one must match
      // exactly.
      same = sameType(k->selectors[static_cast<size_t>(i)].type, typeOf(f)) &&
             (!f.name[0] || k->selectors[static_cast<size_t>(i)].name == f.name);
    }
    if (same) return n;
  }
  return 0;
}

// Writes cls only when the collection is found, and even then it may be null, so callers test the
// result first and the class after it.
const standin::StoredCollection *tupleCollection(const ValueCell *collection, const ClassRecord **cls) {
  const standin::StoredCollection *c = collection ? standin::findCollection(*collection) : nullptr;
  if (c) *cls = standin::model().cls(c->elementClass);
  return c;
}

}  // namespace

extern "C" {

// Header and fields share one result-pool block: for three fields, fields points just behind the
// header at the first of three entries. With no fields it is null, and vql_OtlStGenSetBySchema
// refuses such a schema.
int vql_OtlStGetSchemainfo(MethodContext *, int32_t fieldCount, SchemaInfo **schema) {
  if (int st = standin::enter("vql_OtlStGetSchemainfo")) return st;
  if (fieldCount < 0) return KYT_ST_NO_INFO;
  const size_t size = sizeof(SchemaInfo) + static_cast<size_t>(fieldCount) * sizeof(SchemaField);
  auto *block = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size)));
  // The zeroes matter beyond tidiness: a field whose name starts with a zero byte counts as
  // unnamed later on.
  std::memset(block, 0, size);
  auto *head = reinterpret_cast<SchemaInfo *>(block);
  head->fieldCount = fieldCount;
  head->fields = fieldCount ? reinterpret_cast<SchemaField *>(block + sizeof(SchemaInfo)) : nullptr;
  *schema = head;
  return 0;
}

int vql_OtlStGenSetBySchema(MethodContext *, int, const SchemaInfo *schema, int, int, int, int,
                            ValueCell *result) {
  if (int st = standin::enter("vql_OtlStGenSetBySchema")) return st;
  if (!schema || schema->fieldCount <= 0 || !schema->fields) return KYT_ST_NO_INFO;
  // Every field class is checked before the model is edited, so a refusal here leaves no partly
  // built class.
  for (int32_t i = 0; i < schema->fieldCount; ++i) {
    const ClassRecord *k = standin::model().cls(schema->fields[i].classId);
    if (!k || k->deleted) return KYT_ST_NO_INFO;
  }
  int32_t number = findGenerated(*schema);
  if (!number) {
    standin::SchemaModel &w = standin::editModel();
    // This limit applies to new classes only; a schema that matches an existing one still gets its
    // collection when the numbers have run out.
    if (w.nextGenerated > kLastGenerated) return KYT_ST_NO_INFO;
    number = w.nextGenerated++;
    standin::ClassBuilder b =
        standin::Schema(w).tupleClass(KYT_SYSTEM_FAMILY, number, "vql_tuple" + std::to_string(number));
    for (int32_t i = 0; i < schema->fieldCount; ++i) {
      const SchemaField &f = schema->fields[i];
      // Default names count from one, so an unnamed second field becomes "field2".
      b.data(f.name[0] ? std::string(f.name) : "field" + std::to_string(i + 1), typeOf(f));
    }
  }
  // Its cell carries the class number in the low 16 bits of its payload, as every collection of
  // a tuple class does.
  standin::newCollection(KYT_BAG, standin::classId(KYT_SYSTEM_FAMILY, number), result);
  return 0;
}

// The names belong to the tuple class, not to the one collection passed in: other collections of
// that class see the change, and findGenerated compares with the new names from then on.
int vql_OtlStSetPropNames(MethodContext *, const ValueCell *collection, const NAMELIST *names) {
  if (int st = standin::enter("vql_OtlStSetPropNames")) return st;
  const ClassRecord *k = nullptr;
  const standin::StoredCollection *c = tupleCollection(collection, &k);
  if (!c) return KYT_ST_BAD_COLLECTION;
  if (!k || !k->tuple) return KYT_ST_NOT_TUPLE_CLASS;
  std::vector<std::string> given;
  std::unordered_set<std::string> seen;
  // The whole chain is checked before anything is edited. A null, empty or repeated name ends the
  // call with the class unchanged.
  for (const NAMELIST *n = names; n; n = n->next) {
    if (!n->name || !*n->name || !seen.insert(n->name).second) return KYT_ST_NO_INFO;
    given.emplace_back(n->name);
  }
  if (given.size() != k->selectors.size()) return KYT_ST_NO_INFO;
  ClassRecord &edit = *standin::editModel().cls(k->family, k->number);
  std::unordered_map<std::string, int32_t> positions;
  edit.byName.clear();
  for (size_t i = 0; i < given.size(); ++i) {
    std::string &name = edit.selectors[i].name;
    // The position is looked up under the old name, before the next line overwrites it, and
    // collected in a separate map. With a at 1 and b at 2, renaming to b, a must give b 1 and a 2;
    // writing into the old map would replace b's entry before it was read.
    if (auto p = edit.positions.find(name); p != edit.positions.end()) positions[given[i]] = p->second;
    name = given[i];
    edit.byName[name].push_back(static_cast<uint32_t>(i));
  }
  edit.positions = std::move(positions);
  return 0;
}

int vql_OtlCFInfoGet(MethodContext *, const char *family, ClassFamilyInfo *info) {
  if (int st = standin::enter("vql_OtlCFInfoGet")) return st;
  const standin::Family *f = family ? standin::model().familyNamed(family) : nullptr;
  if (!f) return KYT_ST_NO_FAMILY;
  std::memset(info, 0, sizeof *info);
  // Copies at most one byte less than the field holds, so longer text is cut and the zeroes set
  // above end it.
  auto put = [](auto &field, const std::string &text) { std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1)); };
  put(info->name, f->name);
  put(info->alias, f->alias);
  info->number = f->number;
  put(info->store, f->store);
  put(info->directory, f->directory);
  return 0;
}

int vql_OtlGetForMethod(MethodContext *, void **block) {
  if (int st = standin::enter("vql_OtlGetForMethod")) return st;
  *block = standin::methodSlotState().block;
  return 0;
}

// Only the pointer is kept and later returned; nothing here copies or frees what it points to.
int vql_OtlPutForMethod(MethodContext *, void *block) {
  if (int st = standin::enter("vql_OtlPutForMethod")) return st;
  standin::methodSlotState().block = block;
  return 0;
}

int vql_OtlPutTargetTuple(MethodContext *, const ColumnDesc *columns) {
  if (int st = standin::enter("vql_OtlPutTargetTuple")) return st;
  standin::MethodSlot &slot = standin::methodSlotState();
  // Set even for an empty column chain, so that keptTargetTuple can tell an empty target tuple
  // from none at all.
  slot.hasTargetTuple = true;
  slot.targetTuple.clear();
  // A std::string must not be built from a null pointer, so a missing name is kept as empty text.
  auto text = [](const char *p) { return std::string(p ? p : ""); };
  for (const ColumnDesc *c = columns; c; c = c->next)
    slot.targetTuple.push_back({text(c->name), text(c->familyName), text(c->className), c->flags,
                                c->typeParams, c->size, c->arraySize});
  return 0;
}

}  // extern "C"

namespace standin {

void *methodSlot() { return methodSlotState().block; }

// The caller may pass null to ask only whether a target tuple was put.
bool keptTargetTuple(std::vector<Column> *columns) {
  const MethodSlot &slot = methodSlotState();
  if (columns) *columns = slot.targetTuple;
  return slot.hasTargetTuple;
}

}  // namespace standin
