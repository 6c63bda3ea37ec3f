// Privileges of classes and families, the lock mode of a class and the library loader
// (server/include/server/kyt.h); the privileges and requests are the schema model's.
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../standin/internal.h"
#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Family;
using standin::Privilege;
using standin::Resource;
using standin::SchemaModel;

// Whose privileges a call names: a live class its names agree with, or a family by name.
struct Target {
  uint16_t family = 0;
  int32_t classNumber = 0;  // 0: the family's own
};

// Without a class id the family is looked up by name and className is not read. With one, the id
// decides and both names must agree with it; a missing or different name is answered like an
// unknown class.
int targetOf(const ValueCell *classId, const char *family, const char *className, Target *out) {
  const SchemaModel &m = standin::model();
  if (!classId) {
    const Family *f = family ? m.familyNamed(family) : nullptr;
    if (!f) return KYT_ST_NO_FAMILY;
    *out = Target{f->number, 0};
    return 0;
  }
  const ClassRecord *c = standin::liveClass(classId);
  const Family *f = c ? m.family(c->family) : nullptr;
  if (!f || !family || !className || f->name != family || c->name != className) return KYT_ST_CLASS_UNKNOWN;
  *out = Target{c->family, c->number};
  return 0;
}

// The class's owner, or its family's when the class has none; a system family has none.
std::string ownerOf(const Target &t) {
  const SchemaModel &m = standin::model();
  const Family *f = m.family(t.family);
  // This test precedes the class's own owner, so a class in a system family counts as ownerless
  // too. The empty result makes change refuse the call.
  if (!f || f->system) return {};
  const ClassRecord *c = t.classNumber ? m.cls(t.family, t.classNumber) : nullptr;
  return c && !c->owner.empty() ? c->owner : f->owner;
}

// The entries of the target, read from the model or about to be edited in it.
template <class Model>
auto &entriesOf(Model &m, const Target &t) {
  // Neither branch checks for absence, so the target must come from targetOf on the same model. A
  // const model yields a const list, the model being edited a writable one.
  if (t.classNumber) return m.cls(t.family, t.classNumber)->privileges;
  return m.families.at(t.family).privileges;
}

// Adding and removing share this body; only add tells them apart. The result says whether the list
// changed, the return value whether the call was allowed.
int change(const char *function, const ValueCell *classId, const char *family, const char *className,
           const char *roleOrUser, const char *operation, int32_t argument, int32_t *result, int32_t *aux,
           int positive, bool add) {
  if (int st = standin::enter(function)) return st;
  Target t;
  if (int st = targetOf(classId, family, className, &t)) return st;
  const std::string owner = ownerOf(t);
  // The empty owner is tested on its own, so that an empty session user does not pass as the owner
  // of something ownerless.
  if (owner.empty() || owner != standin::model().sessionUser) return KYT_ST_NOT_OWNER;
  // A null text and an empty one give the same entry, and any nonzero positive counts as true.
  const Privilege entry{roleOrUser ? roleOrUser : "", operation ? operation : "", argument, positive != 0};
  // Entries are equal only if all four parts are. A positive and a negative entry for the same
  // role and operation can stand side by side.
  auto same = [&](const Privilege &p) {
    return p.roleOrUser == entry.roleOrUser && p.operation == entry.operation && p.argument == entry.argument &&
           p.positive == entry.positive;
  };
  const std::vector<Privilege> &now = entriesOf(standin::model(), t);
  // The list changes when presence and wish differ: adding a missing entry or removing a present
  // one gives 1, adding a present or removing a missing one gives 0.
  const bool there = std::any_of(now.begin(), now.end(), same);
  *aux = 0;
  *result = there != add ? 1 : 0;
  // Nothing to change is a success, and the model is not opened for editing.
  if (!*result) return 0;
  std::vector<Privilege> &entries = entriesOf(standin::editModel(), t);
  // The erase needs no test for the end: with add false, this point is reached only if the entry
  // was found above.
  if (add) entries.push_back(entry);
  else entries.erase(std::find_if(entries.begin(), entries.end(), same));
  return 0;
}

// One node in one result-pool block, its texts behind it.
PrivInfoNode *newNode(const Privilege &p, const std::string &family, const std::string *className) {
  // The order must match the fields filled below. A null className, used for a family's entries,
  // takes no space and leaves a null pointer in the node.
  const std::string *texts[] = {&p.roleOrUser, &p.operation, &family, className};
  size_t size = sizeof(PrivInfoNode);
  // One byte more per text for its terminator: "bob", "read" and "F" need 4 + 5 + 2 = 11 bytes
  // behind the node.
  for (const std::string *t : texts)
    if (t) size += t->size() + 1;
  auto *block = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size)));
  auto *node = reinterpret_cast<PrivInfoNode *>(block);
  char *at = block + sizeof(PrivInfoNode);
  char *copies[4] = {};
  for (int i = 0; i < 4; ++i)
    if (texts[i]) {
      std::memcpy(at, texts[i]->c_str(), texts[i]->size() + 1);
      copies[i] = at;
      at += texts[i]->size() + 1;
    }
  *node = PrivInfoNode{copies[0], copies[1], static_cast<char>(p.positive ? 1 : 0), copies[2], copies[3],
                       p.argument, nullptr};
  // The texts lie in the node's own block, so giving back the node frees them as well. The caller
  // sets the link to the next node.
  return node;
}

}  // namespace

extern "C" {

int vql_OtlScAddPrivilege(MethodContext *, const ValueCell *classId, const char *family, const char *className,
                          const char *roleOrUser, const char *operation, int32_t argument, int32_t *result,
                          int32_t *aux, int positive) {
  return change("vql_OtlScAddPrivilege", classId, family, className, roleOrUser, operation, argument, result, aux,
                positive, true);
}

int vql_OtlScRemovePrivilege(MethodContext *, const ValueCell *classId, const char *family, const char *className,
                             const char *roleOrUser, const char *operation, int32_t argument, int32_t *result,
                             int32_t *aux, int positive) {
  return change("vql_OtlScRemovePrivilege", classId, family, className, roleOrUser, operation, argument, result,
                aux, positive, false);
}

int vql_OtlScGetPrivInfo(MethodContext *, const ValueCell *classId, const char *family, const char *className,
                         char flag, PrivInfoNode **list) {
  if (int st = standin::enter("vql_OtlScGetPrivInfo")) return st;
  Target t;
  if (int st = targetOf(classId, family, className, &t)) return st;
  const SchemaModel &m = standin::model();
  const Family &f = m.families.at(t.family);
  // The tail points at the link to fill next, first the head and then each node's next, so the
  // entries keep their order and an empty list stays null.
  PrivInfoNode *head = nullptr, **tail = &head;
  auto append = [&](const std::vector<Privilege> &entries, const std::string *cls) {
    for (const Privilege &p : entries) {
      *tail = newNode(p, f.name, cls);
      tail = &(*tail)->next;
    }
  };
  if (t.classNumber) {
    const ClassRecord &c = *m.cls(t.family, t.classNumber);
    append(c.privileges, &c.name);
  }
  // For a class, its own entries come first and the family's follow only with flag 1. For a family
  // the flag does not matter.
  if (!t.classNumber || flag == 1) append(f.privileges, nullptr);
  *list = head;
  // Counted once per list, however many nodes it has. An empty list is not counted, which fits the
  // free function returning early on null.
  if (head) standin::take(Resource::PrivInfo);
  return 0;
}

int vql_OtlScFreePrivInfoList(MethodContext *, PrivInfoNode *list) {
  if (!list) return 0;
  standin::release(Resource::PrivInfo);
  for (PrivInfoNode *p = list; p;) {
    // The link must be read before the block that holds it is given back.
    PrivInfoNode *next = p->next;
    standin::takeBackBlock(KYT_RESULT_AREA_POOL, p);
    p = next;
  }
  return 0;
}

int vql_OtlClSetLockMode(MethodContext *, const ValueCell *classId, int32_t mode) {
  if (int st = standin::enter("vql_OtlClSetLockMode")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // The mode is stored as given, without a range check.
  standin::editModel().cls(c->family, c->number)->lockMode = mode;
  return 0;
}

int vql_OtlPcLoadLibrary(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlPcLoadLibrary")) return st;
  constexpr const char *kName = "vql_OtlPcLoadLibrary";
  // Only a class object cell is accepted; other cells are treated like an unknown class.
  const ClassRecord *c = classId && classId->classNumber == KYT_CLASS_OBJECT ? standin::liveClass(classId) : nullptr;
  const Family *f = c ? standin::model().family(c->family) : nullptr;
  standin::Report r;
  r.name = kName;
  if (!f) {
    r.code = KYT_ST_CLASS_UNKNOWN;
    standin::record(std::move(r));
    return KYT_ST_CLASS_UNKNOWN;
  }
  // Directory "/lib" and family "Bank" give "/lib/Bank.so".
  const std::string path = f->directory + "/" + f->name + ".so";
  const bool present = f->hasLibrary;
  // The request is noted whether or not the library is present; only an unknown class leaves none.
  standin::editModel().loadRequests.push_back({c->id(), path});
  if (present) return 0;
  r.code = KYT_ST_LIBRARY_NOT_FOUND;
  // The report carries the path that was tried, and the same code is also returned.
  r.inserts.push_back({KYT_INSERT_STRING, path, 0});
  standin::record(std::move(r));
  return KYT_ST_LIBRARY_NOT_FOUND;
}

}  // extern "C"
