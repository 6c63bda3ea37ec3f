// Classes and class families of the schema model: names to identifiers, class information, the
// class tests and the lists of superclasses and subclasses (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Handout;
using standin::Resource;

using standin::liveClass;

// The pointers in info refer to the three strings beside it, so the characters live exactly as
// long as this object does. The strings must not be changed once info points at them.
struct ClassInfoHandout : Handout {
  ClassInfo info{};
  std::string family, name, description;
};

// All nodes of one list sit in this vector and link to each other by address. Resizing it after
// linking would leave every next pointer dangling.
struct OidListHandout : Handout {
  std::vector<OidListNode> nodes;
};

// A list of classes, handed out as one object; an empty list is null.
OidListNode *handOutList(const std::vector<const ClassRecord *> &classes) {
  if (classes.empty()) return nullptr;
  auto h = std::make_unique<OidListHandout>();
  h->resource = Resource::OidList;
  // Sized in one step before any address is taken, so the links set below stay valid.
  h->nodes.resize(classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    h->nodes[i].classId = classes[i]->id();
    // Each node points at its neighbour in the vector and the last one at null: three classes give
    // 0 -> 1 -> 2 -> null.
    h->nodes[i].next = i + 1 < classes.size() ? &h->nodes[i + 1] : nullptr;
  }
  // The head is fetched before h is moved away. The caller later gives this same address back to
  // vql_OtlFreeOidList, which looks the list up by it.
  OidListNode *head = h->nodes.data();
  standin::handOut(head, std::move(h));
  return head;
}

void copyName(char (&to)[KYT_NAME_FIELD], const std::string &from) {
  // Clearing the whole field first supplies the terminator. A name longer than the field is cut to
  // its size minus one, and a shorter one leaves zeros behind it.
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

}  // namespace

extern "C" {

int vql_OtlClClassName2Oid(MethodContext *, const char *family, const char *className, ValueCell *classId) {
  if (int st = standin::enter("vql_OtlClClassName2Oid")) return st;
  const standin::Family *f = family ? standin::model().familyNamed(family) : nullptr;
  // A null family name and an unknown one give the same status. The class name is looked up only
  // within the family found here.
  if (!f) return KYT_ST_NO_FAMILY;
  const ClassRecord *c = className ? standin::model().classNamed(f->number, className) : nullptr;
  if (!c) return KYT_ST_NOT_IN_FAMILY;
  // A deleted class can still be found by its name, so it needs its own test. classId is written
  // only after all the tests have passed.
  if (c->deleted) return KYT_ST_CLASS_UNKNOWN;
  *classId = c->id();
  return 0;
}

int vql_OtlClGetClassInfo(MethodContext *, const ValueCell *classId, int mask, ClassInfo **info) {
  if (int st = standin::enter("vql_OtlClGetClassInfo")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  auto h = std::make_unique<ClassInfoHandout>();
  h->resource = Resource::ClassInfo;
  // Only the parts asked for in mask are filled in. The others keep the null or zero they got from
  // info{}, so a caller can tell them apart without a status.
  if (mask & KYT_INFO_FAMILY) {
    h->family = standin::model().family(c->family)->name;
    // The pointer is taken from the handout's own copy, not from the model's string, so it stays
    // good if the model changes.
    h->info.familyName = h->family.c_str();
  }
  if (mask & KYT_INFO_NAME) {
    h->name = c->name;
    h->info.className = h->name.c_str();
  }
  // A class may have no description. Even when it is asked for, the pointer then stays null rather
  // than pointing at an empty string.
  if ((mask & KYT_INFO_DESCRIPTION) && c->description) {
    h->description = *c->description;
    h->info.description = h->description.c_str();
  }
  if (mask & KYT_INFO_SIZE) h->info.maxInstanceSize = c->size;
  *info = &h->info;
  // The address of info inside the handout is the key under which it is registered, and
  // vql_OtlClFreeClassInfo must get that same pointer.
  standin::handOut(*info, std::move(h));
  return 0;
}

int vql_OtlClFreeClassInfo(MethodContext *, ClassInfo *info) {
  if (int st = standin::enter("vql_OtlClFreeClassInfo")) return st;
  // A pointer that was not handed out as class information is only noted, and the call still
  // returns 0. Null gets no exemption here, unlike in vql_OtlFreeOidList.
  if (!standin::takeBack(info, Resource::ClassInfo))
    standin::noteMisuse("vql_OtlClFreeClassInfo: no class information handed out there");
  return 0;
}

int vql_OtlClIsSet(MethodContext *, const ValueCell *value) {
  if (int st = standin::enter("vql_OtlClIsSet")) return st;
  // The answer travels in the return value, so a null value or a cell that names no collection
  // counts as "no" and not as an error.
  return value && standin::findCollection(*value) ? 1 : 0;
}

int vql_OtlClIsBld(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlClIsBld")) return st;
  // The zero id must be caught before the lookup. Otherwise it would be answered with
  // KYT_ST_CLASS_UNKNOWN instead of a plain "not built".
  if (classId && std::memcmp(classId, &vql_ZeroOid, sizeof *classId) == 0) return 0;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  return c->built ? 1 : 0;
}

int vql_OtlClIsTupleCls(MethodContext *, const ValueCell *classId) {
  if (int st = standin::enter("vql_OtlClIsTupleCls")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  return c->tuple ? 1 : 0;
}

int vql_OtlClGetSuperClasses(MethodContext *, const ValueCell *classId, OidListNode **list) {
  if (int st = standin::enter("vql_OtlClGetSuperClasses")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // The model's list may contain deleted classes, which are dropped here. If nothing is left, the
  // caller gets a null list together with status 0.
  std::vector<const ClassRecord *> supers;
  for (const ClassRecord *s : standin::model().superclasses(*c))
    if (!s->deleted) supers.push_back(s);
  *list = handOutList(supers);
  return 0;
}

int vql_OtlClGetSubClasses(MethodContext *, const ValueCell *classId, OidListNode **list) {
  if (int st = standin::enter("vql_OtlClGetSubClasses")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  std::vector<const ClassRecord *> subs;
  for (const ClassRecord *s : standin::model().subclasses(*c))
    if (!s->deleted) subs.push_back(s);
  *list = handOutList(subs);
  return 0;
}

int vql_OtlClGetDirectSupers(MethodContext *, const ValueCell *classId, OidListNode **list) {
  if (int st = standin::enter("vql_OtlClGetDirectSupers")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  std::vector<const ClassRecord *> supers;
  // A class record stores its direct superclasses as ids. Each is resolved again through
  // liveClass, so ids without a live class drop out and the stored order is kept.
  for (const ValueCell &s : c->supers)
    if (const ClassRecord *super = liveClass(&s)) supers.push_back(super);
  *list = handOutList(supers);
  return 0;
}

int vql_OtlClGetDirectSubs(MethodContext *, const ValueCell *classId, OidListNode **list) {
  if (int st = standin::enter("vql_OtlClGetDirectSubs")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  std::vector<const ClassRecord *> subs;
  // Direct subclasses are found by searching every class of the model for one that names c among
  // its supers. The cost grows with the whole model, not with the size of the answer.
  for (const auto &[key, k] : standin::model().classes)
    if (!k.deleted)
      for (const ValueCell &s : k.supers)
        if (s.family == c->family && s.payload.i == c->number) {
          subs.push_back(&k);
          // One match is enough. Going on could list the same subclass twice.
          break;
        }
  // Sorting by family and number makes the order of the list independent of how the model's
  // container is walked.
  std::sort(subs.begin(), subs.end(), [](const ClassRecord *a, const ClassRecord *b) {
    return standin::classKey(a->family, a->number) < standin::classKey(b->family, b->number);
  });
  *list = handOutList(subs);
  return 0;
}

int vql_OtlFreeOidList(MethodContext *, OidListNode *list) {
  if (int st = standin::enter("vql_OtlFreeOidList")) return st;
  // Null is accepted silently because an empty list is handed out as null, so callers may free
  // whatever they were given.
  if (list && !standin::takeBack(list, Resource::OidList))
    standin::noteMisuse("vql_OtlFreeOidList: no class list handed out there");
  return 0;
}

int vql_OtlCFGetName(MethodContext *, const char *family, ClassFamilyRecord *record) {
  if (int st = standin::enter("vql_OtlCFGetName")) return st;
  const standin::Family *f = family ? standin::model().familyNamed(family) : nullptr;
  if (!f) return KYT_ST_NO_FAMILY;
  // The record describes one family and is filled in place, so the link is cleared and there is
  // nothing to free afterwards.
  record->next = nullptr;
  copyName(record->name, f->name);
  copyName(record->alias, f->alias);
  return 0;
}

}  // extern "C"
