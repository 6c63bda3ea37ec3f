// What the schema model tells of a class beside its selectors: its triggers, the labels of its
// procedures' compiled functions, its owner and the current values of its class data items
// (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../standin/internal.h"
#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::SchemaModel;

// A null identifier, an unknown class and a deleted one all give null, which callers report as an
// unknown class.
const ClassRecord *liveClass(const ValueCell *id) {
  const ClassRecord *c = id ? standin::model().cls(*id) : nullptr;
  return c && !c->deleted ? c : nullptr;
}

// One node in one result-pool block, its property-list text behind it.
TriggerNode *newNode(const standin::Trigger &t) {
  // A trigger whose procedure is not found still gets a node, with empty property text.
  const standin::Procedure *p = standin::model().procedure(t.procedure);
  std::string properties;
  if (p)
    for (const std::string &name : p->triggerProperties) properties += name;
  // The property names are joined without a separator: "ab" and "c" become "abc", which takes four
  // bytes behind the node with its final zero.
  const size_t size = sizeof(TriggerNode) + properties.size() + 1;
  auto *block = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size)));
  // The zeroes end a name that was cut to fit, and leave next null so that the last node closes
  // the list.
  std::memset(block, 0, size);
  auto *node = reinterpret_cast<TriggerNode *>(block);
  std::memcpy(node->name, t.name.data(), std::min(t.name.size(), sizeof node->name - 1));
  node->procedure = ProcRef{t.procedure, 0};
  node->properties = block + sizeof(TriggerNode);
  std::memcpy(node->properties, properties.c_str(), properties.size() + 1);
  return node;
}

// The triggers of classes in that order, as a list of nodes; 1184023 for none.
int triggerList(const std::vector<const ClassRecord *> &classes, TriggerNode **list) {
  // tail points at the link to fill next, first head and then the next field of the newest node,
  // so the first node needs no special case and the order is kept.
  TriggerNode *head = nullptr, **tail = &head;
  for (const ClassRecord *c : classes)
    for (const standin::Trigger &t : c->triggers) {
      *tail = newNode(t);
      tail = &(*tail)->next;
    }
  // With no trigger found, the caller's list pointer is not written.
  if (!head) return KYT_ST_NO_TRIGGERS;
  *list = head;
  return 0;
}

}  // namespace

extern "C" {

int vql_OtlClGetAllTriggers(MethodContext *, const ValueCell *classId, TriggerNode **list) {
  if (int st = standin::enter("vql_OtlClGetAllTriggers")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  std::vector<const ClassRecord *> classes = standin::model().superclasses(*c);
  // The superclasses' order is turned round and the class itself added last, so its own triggers
  // end the list.
  std::reverse(classes.begin(), classes.end());
  classes.push_back(c);
  return triggerList(classes, list);
}

int vql_OtlClGetOwnTriggers(MethodContext *, const ValueCell *classId, TriggerNode **list) {
  if (int st = standin::enter("vql_OtlClGetOwnTriggers")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  return triggerList({c}, list);
}

int vql_OtlPcTrigger2Ins(MethodContext *, const ValueCell *classId, const char *name, ProcRef *procedure) {
  if (int st = standin::enter("vql_OtlPcTrigger2Ins")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // Only the class's own triggers are searched. An inherited trigger gives the same status as an
  // unknown or null name.
  for (const standin::Trigger &t : c->triggers)
    if (name && t.name == name) {
      *procedure = ProcRef{t.procedure, 0};
      return 0;
    }
  return KYT_ST_TRIGGER_NOT_OWN;
}

int vql_OtlPcGetReflabel(MethodContext *, const ProcRef *procedure, int32_t *label) {
  if (int st = standin::enter("vql_OtlPcGetReflabel")) return st;
  const standin::Procedure *p = procedure ? standin::model().procedure(procedure->procedure) : nullptr;
  // A null reference and an unknown procedure number share this status.
  if (!p) return KYT_ST_NO_SELECTOR;
  *label = p->label;
  return 0;
}

int vql_OtlScGetOwnerName(MethodContext *, const ValueCell *classId, const char *family, const char *className,
                          char **owner) {
  if (int st = standin::enter("vql_OtlScGetOwnerName")) return st;
  const SchemaModel &m = standin::model();
  const ClassRecord *c = nullptr;
  const standin::Family *f = nullptr;
  if (!classId) {
    // A family's own owner: the family by its name or alias, the class name unread.
    f = family ? m.familyNamed(family) : nullptr;
    if (!f) return KYT_ST_NO_FAMILY;
  } else {
    c = liveClass(classId);
    f = c ? m.family(c->family) : nullptr;
    // With a class given, both names must be exactly those of its records. The family's alias is
    // not accepted here, though it is when no class is given.
    if (!f || !family || !className || f->name != family || c->name != className) return KYT_ST_CLASS_UNKNOWN;
  }
  *owner = nullptr;
  // A system family succeeds with a null owner, so callers must test the pointer as well as the
  // status.
  if (f->system) return 0;
  // The class's own owner comes first. When it is empty, or when only a family was asked for, the
  // family's owner is used.
  const std::string &text = c && !c->owner.empty() ? c->owner : f->owner;
  *owner = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(text.size() + 1)));
  std::memcpy(*owner, text.c_str(), text.size() + 1);
  return 0;
}

int vql_OtlClRefClassProp(MethodContext *, const ValueCell *classId, const char *name, ValueCell *value) {
  if (int st = standin::enter("vql_OtlClRefClassProp")) return st;
  const ClassRecord *c = liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // Only class data items are looked for, so a null name, an unknown one and an item of another
  // kind all end as no selector.
  const standin::Selector *s =
      name ? standin::model().selector(*c, name, standin::SelectorScope::Kind, KYT_SEL_CLASS_DATA, nullptr) : nullptr;
  if (!s) return KYT_ST_NO_SELECTOR;
  *value = standin::handOutValue(s->classValue);
  return 0;
}

}  // extern "C"
