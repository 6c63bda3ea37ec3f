// Selectors of the schema model: one property or method by name, and the fourteen selector lists
// of a class (server/include/server/kyt.h).
#include <server/kyt.h>

#include <cstring>
#include <deque>
#include <string>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Handout;
using standin::Resource;
using standin::SchemaModel;
using standin::Selector;
using standin::SelectorScope;

// The method kind that a lookup of selector kind 4 to 13 asks for.
constexpr uint32_t kKindOfLookup[] = {0, 0, 0, 0, 0x60, 0x70, 0x90, 0x80, 0xB0, 0xA0, 0xD0, 0xC0, 0xF0, 0xE0};

// The list of InheritInfo that a selector kind goes into; -1 for none.
int listOf(uint32_t kind) {
  // The pairs do not all run the same way: 0x60 is the instance side and 0x70 the class side, but
  // from 0x80 on the higher of the two is the instance side, as 0x90 to 0x80. Kinds without a case
  // are left out of the lists.
  switch (kind) {
    case KYT_SEL_INSTANCE_DATA: return KYT_LIST_INSTANCE_DATA;
    case KYT_SEL_CLASS_DATA: return KYT_LIST_CLASS_DATA;
    case 0x50: return KYT_LIST_INSTANCE_METHODS;
    case 0x40: return KYT_LIST_CLASS_METHODS;
    case 0x60: return KYT_LIST_BAG_INSTANCE;
    case 0x70: return KYT_LIST_BAG_CLASS;
    case 0x90: return KYT_LIST_SET_INSTANCE;
    case 0x80: return KYT_LIST_SET_CLASS;
    case 0xB0: return KYT_LIST_ARRAY_INSTANCE;
    case 0xA0: return KYT_LIST_ARRAY_CLASS;
    case 0xD0: return KYT_LIST_LIST_INSTANCE;
    case 0xC0: return KYT_LIST_LIST_CLASS;
    case 0xF0: return KYT_LIST_ITERATOR_INSTANCE;
    case 0xE0: return KYT_LIST_ITERATOR_CLASS;
    default: return -1;
  }
}

// Texts the descriptions point into; a deque never moves what it holds.
using Texts = std::deque<std::string>;

void describe(const SchemaModel &m, const ClassRecord &asked, const Selector &s, const ClassRecord &definer,
              SelectorInfo &out, Texts &texts) {
  out = SelectorInfo{};
  // The structure was just cleared, so a name cut to one byte less than the field still ends in a
  // zero.
  std::memcpy(out.name, s.name.data(), std::min(s.name.size(), sizeof out.name - 1));
  out.declaredClass = s.type.cls;
  // The text is copied into the handout's own store, so the pointer lives as long as the handout
  // and not the model's string. An empty name stays a null pointer.
  if (!s.type.family.empty()) out.declaredFamily = texts.emplace_back(s.type.family).c_str();
  if (!s.type.className.empty()) out.declaredClassName = texts.emplace_back(s.type.className).c_str();
  // For an inherited selector this is the ancestor that defines it, not the class asked about.
  out.definingClass = definer.id();
  out.flags = s.type.flags;
  out.size = s.type.size;
  std::memcpy(out.typeParams, s.type.typeParams.data(), sizeof out.typeParams);
  out.arraySize = s.type.arraySize;
  // The position is that in the class asked, which need not be the definer's. Selectors other than
  // instance data get 0.
  out.position = s.kind() == KYT_SEL_INSTANCE_DATA ? m.position(asked, s.name) : 0;
  out.procedure = ProcRef{s.procedure, 0};
}

// Keeps the description and the texts it points to together, so both end at the same time.
struct SelectorHandout : Handout {
  SelectorInfo info{};
  Texts texts;
};

// The nodes link to each other by address, which a deque keeps valid while more are appended at
// its end.
struct ListsHandout : Handout {
  InheritInfo info{};
  std::deque<SelectorInfo> nodes;
  Texts texts;
};

// The class a lookup starts from; 1183808 when it names none (or a deleted one).
int classFor(const ValueCell *id, const ClassRecord **out) {
  const ClassRecord *c = id ? standin::model().cls(*id) : nullptr;
  if (!c || c->deleted) return KYT_ST_CLASS_UNKNOWN;
  *out = c;
  return 0;
}

// Sorts the visible selectors of a class into the lists by kind. The inherited flag decides which
// ones visibleSelectors offers.
int lists(const char *function, const ValueCell *classId, int filter, bool inherited, InheritInfo **out) {
  if (int st = standin::enter(function)) return st;
  const ClassRecord *c = nullptr;
  if (int st = classFor(classId, &c)) return st;
  const SchemaModel &m = standin::model();
  auto h = std::make_unique<ListsHandout>();
  h->resource = Resource::InheritInfo;
  // The last node of each list, null while the list is empty; appending there keeps the order in
  // which the selectors come.
  SelectorInfo *tails[KYT_SELECTOR_LISTS] = {};
  for (const SchemaModel::Visible &v : m.visibleSelectors(*c, inherited)) {
    const uint32_t kind = v.selector->kind();
    const int list = listOf(kind);
    // Filter 0 lets each listed kind through; another filter is compared with the selector's kind,
    // such as 0x50, and not with a list number.
    if (list < 0 || (filter != 0 && kind != static_cast<uint32_t>(filter))) continue;
    SelectorInfo &node = h->nodes.emplace_back();
    describe(m, *c, *v.selector, *v.definer, node, h->texts);
    if (tails[list]) tails[list]->next = &node;
    else h->info.lists[list] = &node;
    tails[list] = &node;
  }
  *out = &h->info;
  // The caller's pointer identifies the handout when it comes back. It points into the heap
  // object, so moving the owner does not disturb it.
  standin::handOut(*out, std::move(h));
  return 0;
}

}  // namespace

extern "C" {

int vql_OtlClGetSelector(MethodContext *, const ValueCell *classId, const char *name, const ValueCell *,
                         int kind, int, int, SelectorInfo **selector) {
  if (int st = standin::enter("vql_OtlClGetSelector")) return st;
  // The version managers, {family, 33, N} of class N and {family, 1, 33} of the class numbered 33,
  // have no selectors yet; the managers' own class systemCF::VersionManager has.
  if (classId && classId->classNumber == KYT_VERSION_MANAGER) {
    // The payload holds the number of the managed class, so it is that class whose existence
    // decides between the two errors.
    const ClassRecord *c = standin::model().cls(classId->family, classId->payload.i);
    return c && !c->deleted ? KYT_ST_NO_SELECTOR : KYT_ST_CLASS_UNKNOWN;
  }
  // Taken only if the family has no class of its own with that number; otherwise the ordinary
  // lookup below goes on.
  if (classId && classId->classNumber == KYT_CLASS_OBJECT && classId->payload.i == KYT_VERSION_MANAGER &&
      !standin::model().cls(classId->family, KYT_VERSION_MANAGER))
    return standin::model().family(classId->family) ? KYT_ST_NO_SELECTOR : KYT_ST_CLASS_UNKNOWN;
  const ClassRecord *c = nullptr;
  if (int st = classFor(classId, &c)) return st;
  // Kind 3 and values outside 0 to 13 keep this scope, which puts no limit on the selector's kind.
  SelectorScope scope = SelectorScope::Any;
  uint32_t wanted = 0;
  if (kind == 0) scope = SelectorScope::Data;
  if (kind == 1) scope = SelectorScope::InstanceLevel;
  if (kind == 2) scope = SelectorScope::ClassLevel;
  // Kind 4, for example, looks for method kind 0x60 and kind 5 for 0x70.
  if (kind >= 4 && kind <= 13) scope = SelectorScope::Kind, wanted = kKindOfLookup[kind];
  const SchemaModel &m = standin::model();
  const ClassRecord *definer = nullptr;
  // A null name ends like a name not found. The lookup also fills in the definer, which describe
  // needs.
  const Selector *s = name ? m.selector(*c, name, scope, wanted, &definer) : nullptr;
  if (!s) return KYT_ST_NO_SELECTOR;
  auto h = std::make_unique<SelectorHandout>();
  h->resource = Resource::SelectorInfo;
  describe(m, *c, *s, *definer, h->info, h->texts);
  *selector = &h->info;
  standin::handOut(*selector, std::move(h));
  return 0;
}

int vql_OtlClFreeInheritinfo(MethodContext *, SelectorInfo *selector) {
  if (int st = standin::enter("vql_OtlClFreeInheritinfo")) return st;
  // A pointer that is not accepted is noted as misuse, but the call still returns 0.
  if (!standin::takeBack(selector, Resource::SelectorInfo))
    standin::noteMisuse("vql_OtlClFreeInheritinfo: no selector handed out there");
  return 0;
}

int vql_OtlClGetAllSelectors(MethodContext *, const ValueCell *classId, int filter, InheritInfo **out) {
  return lists("vql_OtlClGetAllSelectors", classId, filter, true, out);
}

// Differs from vql_OtlClGetAllSelectors only in passing false for the inherited selectors.
int vql_OtlClGetOwnSelectors(MethodContext *, const ValueCell *classId, int filter, InheritInfo **out) {
  return lists("vql_OtlClGetOwnSelectors", classId, filter, false, out);
}

int vql_OtlClFreeInheritinfoList(MethodContext *, InheritInfo *info) {
  if (int st = standin::enter("vql_OtlClFreeInheritinfoList")) return st;
  // The lists, their nodes and their texts are one handout and go back together through this one
  // pointer; nodes are not freed singly.
  if (!standin::takeBack(info, Resource::InheritInfo))
    standin::noteMisuse("vql_OtlClFreeInheritinfoList: no selector lists handed out there");
  return 0;
}

}  // extern "C"
