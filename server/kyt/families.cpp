// Class definition and deletion on the schema model, and the lists of class families
// (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Family;
using standin::SchemaModel;

// Zeroing first and copying at most N - 1 bytes leaves the text terminated and the rest of the
// field zero. With N = 8, a ten-letter name keeps its first seven letters.
template <size_t N>
void put(char (&to)[N], const std::string &from) {
  std::memset(to, 0, N);
  std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

// The families, in number order, that keep passes.
template <class Keep>
std::vector<const Family *> familiesWhere(Keep keep) {
  // The pointers lead into the current model, so they are for use at once; keptChain copies out
  // what the caller gets.
  std::vector<const Family *> out;
  for (const auto &[number, f] : standin::model().families)
    if (keep(f)) out.push_back(&f);
  // The sort makes the result independent of the order in which the family container is walked.
  std::sort(out.begin(), out.end(), [](const Family *a, const Family *b) { return a->number < b->number; });
  return out;
}

// The lists the layer keeps for its callers: each good until its function is called again.
template <class Node>
Node *keptChain(std::vector<Node> &nodes, const std::vector<const Family *> &families,
                void (*fill)(Node &, const Family &)) {
  // The vector gets its final size before any link is made, since growing it later could move the
  // nodes and break the next pointers. This is also where the list from the previous call is
  // overwritten.
  nodes.assign(families.size(), Node{});
  for (size_t i = 0; i < families.size(); ++i) {
    fill(nodes[i], *families[i]);
    nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  // No families gives a null list, not a pointer to an empty one.
  return nodes.empty() ? nullptr : nodes.data();
}

void fillRecord(ClassFamilyRecord &r, const Family &f) {
  put(r.name, f.name);
  put(r.alias, f.alias);
}
void fillName(NameNode &n, const Family &f) { put(n.name, f.name); }

// Each list function has a vector of its own, so calling one leaves the lists of the others
// intact. The vectors are created with new and not destroyed, so their storage outlasts static
// destruction at exit.
std::vector<ClassFamilyRecord> &allRecords() {
  static auto *nodes = new std::vector<ClassFamilyRecord>();
  return *nodes;
}
std::vector<ClassFamilyRecord> &userRecords() {
  static auto *nodes = new std::vector<ClassFamilyRecord>();
  return *nodes;
}
std::vector<NameNode> &storeNames() {
  static auto *nodes = new std::vector<NameNode>();
  return *nodes;
}

// Whether a live class lies below c.
bool hasLiveSubclass(const SchemaModel &m, const ClassRecord &c) {
  // vql_OtlClDelClass keeps the records of deleted classes, so the subclasses must be filtered by
  // their mark.
  const std::vector<const ClassRecord *> below = m.subclasses(c);
  return std::any_of(below.begin(), below.end(), [](const ClassRecord *s) { return !s->deleted; });
}

}  // namespace

extern "C" {

int vql_OtlCFGet(MethodContext *, ClassFamilyRecord **list) {
  if (int st = standin::enter("vql_OtlCFGet")) return st;
  *list = keptChain(allRecords(), familiesWhere([](const Family &) { return true; }), fillRecord);
  return 0;
}

int vql_OtlCFGetWithoutSys(MethodContext *, ClassFamilyRecord **list) {
  if (int st = standin::enter("vql_OtlCFGetWithoutSys")) return st;
  *list = keptChain(userRecords(), familiesWhere([](const Family &f) { return !f.system; }), fillRecord);
  return 0;
}

int vql_OtlCFGetNamesByStore(MethodContext *, const char *store, NameNode **list) {
  if (int st = standin::enter("vql_OtlCFGetNamesByStore")) return st;
  // An unknown store is an error, whereas a known store without families gives a null list and 0.
  if (!store || !standin::model().store(store)) return KYT_ST_NO_STORE;
  const std::string name = store;
  *list = keptChain(storeNames(), familiesWhere([&](const Family &f) { return f.store == name; }), fillName);
  return 0;
}

// Creates a class under one superclass of the same family. Only the first node of supers is read;
// further superclasses are added with vql_OtlClAddSuper.
int vql_OtlClDefClass(MethodContext *, const char *family, const char *className, const SuperNameNode *supers,
                      int32_t size, const char *description, int, ValueCell *result) {
  if (int st = standin::enter("vql_OtlClDefClass")) return st;
  const SchemaModel &m = standin::model();
  const Family *f = family ? m.familyNamed(family) : nullptr;
  if (!f) return KYT_ST_NO_FAMILY;
  if (f->system) return KYT_ST_SYSTEM_FAMILY;
  // The map holds the names in use: vql_OtlClDelClass erases a deleted class's name, which makes
  // it free again. A null class name gets the same status as a taken one.
  if (!className || f->classes.count(className)) return KYT_ST_CLASS_EXISTS;
  const Family *superFamily = supers && supers->familyName ? m.familyNamed(supers->familyName) : nullptr;
  if (!superFamily) return KYT_ST_NO_SUPER_FAMILY;
  if (superFamily->number != f->number) return KYT_ST_FOREIGN_SUPERCLASS;
  const ClassRecord *super = supers->className ? m.classNamed(f->number, supers->className) : nullptr;
  if (!super || super->deleted || super->tuple) return KYT_ST_NO_SUPERCLASS;
  // The family number and superclass id are copied out here because f and super point into the
  // model as read, and editModel() may switch to a copy.
  const uint16_t number = f->number;
  const ValueCell superId = super->id();
  SchemaModel &w = standin::editModel();
  // With 1041 as the family's highest class number, the new class gets 1042.
  const int32_t classNumber = w.highestClass(number) + 1;
  ClassRecord &c = w.classes[standin::classKey(number, classNumber)];
  c.family = number;
  c.number = classNumber;
  c.name = className;
  // The size is stored in units of four bytes, and the division drops a remainder: 40 gives 10,
  // and so does 42.
  c.size = size / 4;
  if (description) c.description = description;
  c.supers = {superId};
  // The record alone can't be found by name; this entry is what makes the name resolve. The layout
  // comes last, once the superclass is set.
  w.families.at(number).classes[c.name] = classNumber;
  w.layout(c);
  *result = c.id();
  return 0;
}

int vql_OtlClDelClass(MethodContext *, const ValueCell *classId, int) {
  if (int st = standin::enter("vql_OtlClDelClass")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const SchemaModel &m = standin::model();
  if (m.family(c->family)->system) return KYT_ST_IN_USE;
  // Subclasses that are themselves deleted don't block this, so a branch can be removed from the
  // bottom up.
  if (hasLiveSubclass(m, *c)) return KYT_ST_HAS_SUBCLASSES;
  SchemaModel &w = standin::editModel();
  ClassRecord &doomed = *w.cls(c->family, c->number);
  // The record stays in the model and is only marked, while the name entry is erased. Lookups must
  // therefore test deleted, as ids held elsewhere can still lead here.
  doomed.deleted = true;
  w.families.at(doomed.family).classes.erase(doomed.name);
  return 0;
}

int vql_OtlClIsRealDef(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlClIsRealDef")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // The answer shares the return value with the status codes: 1 for a real definition, 0 for none
  // or for a tuple class.
  return c->realDef && !c->tuple ? 1 : 0;
}

}  // extern "C"
