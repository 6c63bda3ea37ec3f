// Schema edits of the model (server/include/server/kyt.h): properties and their marks, methods
// and their procedures, triggers, indexes and superclasses.
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Family;
using standin::Parameter;
using standin::Procedure;
using standin::SchemaModel;
using standin::Selector;
using standin::SelectorScope;
using standin::TypeDecl;
using standin::Value;


// The class of the names, not deleted; null otherwise.
const ClassRecord *named(const SchemaModel &m, const char *family, const char *className) {
  // Null names and unknown families end in null without a class lookup, so callers can pass the
  // strings they were handed. Class names are looked up inside one family, by that family's
  // number.
  const Family *f = family ? m.familyNamed(family) : nullptr;
  const ClassRecord *c = f && className ? m.classNamed(f->number, className) : nullptr;
  return c && !c->deleted ? c : nullptr;
}

// The same class in the model to change (the first change after a snapshot copies the model).
ClassRecord &changing(const ClassRecord &c) { return *standin::editModel().cls(c.family, c.number); }

// A type declared by names, kept as they came, with its class when they resolve.
TypeDecl declared(const SchemaModel &m, const char *family, const char *className) {
  // Names that don't resolve are no error here: they stay as text and t.cls keeps its initial
  // value. Flags, size, type parameters and array size are left for the caller to fill in.
  TypeDecl t;
  t.family = family ? family : "";
  t.className = className ? className : "";
  if (const ClassRecord *c = named(m, family, className)) t.cls = c->id();
  return t;
}

// The kind is compared as a whole, so flag words must be cut down with KYT_SEL_KIND_MASK before
// they come here.
bool isDataKind(uint32_t kind) { return kind == KYT_SEL_CLASS_DATA || kind == KYT_SEL_INSTANCE_DATA; }
// Method kinds are multiples of 0x10 from 0x40 to 0xF0: 0x50 passes, while 0x45, 0x30 and 0x100
// fail. A negative int cast to uint32_t by vql_OtlClRmvMethod becomes a huge number and fails the
// upper bound.
bool isMethodKind(uint32_t kind) { return kind >= 0x40 && kind <= 0xF0 && (kind & 0xF) == 0; }

// The data item a mark or default names (found in the class or a superclass) and its definer.
const Selector *dataItem(const SchemaModel &m, const ClassRecord &c, const char *name, SelectorScope scope,
                         const ClassRecord **definer) {
  // The lookup asks for instance data, and scope says how strictly that kind is meant:
  // vql_OtlClSetDefault passes Kind, mark() passes Data and so still tests the kind of what it
  // gets. Callers may use *definer after a non-null result.
  return name ? m.selector(c, name, scope, KYT_SEL_INSTANCE_DATA, definer) : nullptr;
}

// The definer's own selector, in the model to change.
Selector &changingSelector(const ClassRecord &definer, const Selector &s) {
  // The editable class is fetched first, because the caller's s belongs to the model as it was
  // read and must not be written through. The place is then looked up again by name and kind; the
  // definer holds the selector itself, so own() gives a valid index.
  ClassRecord &c = changing(definer);
  return c.selectors[static_cast<size_t>(standin::model().own(c, s.name, s.kind()))];
}

// Whether an index of c, or of a class below it, has the property among its keys.
bool isIndexKey(const SchemaModel &m, const ClassRecord &c, const std::string &name) {
  // Subclasses count because vql_OtlClCreateIndex accepts keys defined in a superclass. With
  // property P in A and an index on P in B below A, removing P from A has to find B's index.
  std::vector<const ClassRecord *> all{&c};
  for (const ClassRecord *s : m.subclasses(c)) all.push_back(s);
  // Keys are compared by property name alone; the index's keyClasses are not consulted.
  for (const ClassRecord *k : all)
    for (const standin::Index &i : k->indexes)
      if (std::find(i.properties.begin(), i.properties.end(), name) != i.properties.end()) return true;
  return false;
}

// A parameter as its value information gives it (vql_RovwParaOvinfo).
Parameter parameterOf(OidValueInfo *info) {
  // The pointer is wrapped in a cell so that tupleValue can unpack it into items, which are then
  // read by their KYT_PARAM_ positions.
  ValueCell cell{};
  cell.payload.p = info;
  const Value v = standin::tupleValue(cell);
  const Value none;
  // A position past the end of the tuple reads as the default-made none, so a short tuple gives
  // default fields instead of an out-of-range access. The references point at locals, so whatever
  // is kept must be copied into p before returning.
  auto item = [&](int i) -> const Value & { return static_cast<size_t>(i) < v.items.size() ? v.items[static_cast<size_t>(i)] : none; };
  Parameter p;
  p.name = item(KYT_PARAM_NAME).body;
  p.type.family = item(KYT_PARAM_FAMILY).body;
  p.type.className = item(KYT_PARAM_CLASS).body;
  p.type.flags = item(KYT_PARAM_FLAGS).cell.payload.u;
  const uint32_t typeWord = item(KYT_PARAM_TYPE).cell.payload.u;
  // The type word goes in byte by byte, in the machine's own byte order, and fills just the first
  // four bytes of typeParams.
  std::memcpy(p.type.typeParams.data(), &typeWord, sizeof typeWord);
  // The declared class is taken over only when the cell really is a class object; otherwise
  // p.type.cls keeps its initial value and the names alone describe the type.
  if (item(KYT_PARAM_DECLARED).cell.classNumber == KYT_CLASS_OBJECT) p.type.cls = item(KYT_PARAM_DECLARED).cell;
  p.type.arraySize = item(KYT_PARAM_ARRAY_SIZE).cell.payload.i;
  p.type.size = item(KYT_PARAM_LENGTH).isNil() ? 0 : item(KYT_PARAM_LENGTH).cell.payload.i;
  // The flag decides, not the value: a parameter whose default is NIL still counts as having one.
  if (item(KYT_PARAM_HAS_DEFAULT).cell.payload.b) p.defaultValue = item(KYT_PARAM_DEFAULT);
  return p;
}

// The language word of a procedure, in the model's words.
std::string languageOf(const char *word) {
  // A null word becomes an empty string, and a word not matched below goes through unchanged.
  const std::string w = word ? word : "";
  if (w == "kc") return "c";
  if (w == "kcc") return "c++";
  if (w == "rov") return "merl";
  return w;
}

// Why a class has no selector of its own of that name and kind.
int notOwn(const SchemaModel &m, const ClassRecord &c, const char *name, uint32_t kind) {
  // Meant for use after own() has found nothing: it tells a selector that must be changed in its
  // superclass from one that doesn't exist.
  return m.inheritedFrom(c, name, kind) ? int{KYT_ST_INHERITED} : int{KYT_ST_NO_SELECTOR};
}

// Removes the class's own selector of that name and kind (an index key is kept).
int removeOwn(const char *function, const ValueCell *classId, const char *name, uint32_t kind, bool (*isKind)(uint32_t)) {
  // Each refusal comes before editModel() is called, so a failed removal leaves the model as it
  // was. The same order holds in the other edits here.
  if (int st = standin::enter(function)) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // isKind confines an entry point to its own selectors: vql_OtlClRmvProp passes isDataKind and
  // vql_OtlClRmvMethod passes isMethodKind.
  if (!name || !isKind(kind)) return KYT_ST_MALFORMED;
  const SchemaModel &m = standin::model();
  // The place is kept signed because a negative number means "not found"; it is cast to size_t
  // only after that test.
  const int64_t place = m.own(*c, name, kind);
  if (place < 0) return notOwn(m, *c, name, kind);
  if (kind == KYT_SEL_INSTANCE_DATA && isIndexKey(m, *c, name)) return KYT_ST_KEEPS_VALUES;
  standin::editModel().removeSelector(changing(*c), static_cast<size_t>(place));
  return 0;
}

// A class is identified by its family and the number in payload.i; other fields of the cells may
// differ.
bool sameClass(const ValueCell &a, const ValueCell &b) { return a.family == b.family && a.payload.i == b.payload.i; }

}  // namespace

extern "C" {

// Adds a data property to the class itself. The name must be free for that kind both in the class
// and in what it inherits, and the new selector is filled completely before the model is opened
// for change.
int vql_OtlClAddProp(MethodContext *, const ValueCell *classId, const PropertyDef *def) {
  if (int st = standin::enter("vql_OtlClAddProp")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // The mask strips marks such as KYT_SEL_MANDATORY, so a mandatory property is still recognised
  // by its kind. A null def gives 0 here and is refused on the next line.
  const uint32_t kind = def ? def->flags & KYT_SEL_KIND_MASK : 0;
  if (!def || !def->name || !isDataKind(kind)) return KYT_ST_MALFORMED;
  const SchemaModel &m = standin::model();
  // Both lookups take the kind along with the name, so they ask about a clash within one kind. The
  // class's own selector is tested first, which decides the status returned.
  if (m.own(*c, def->name, kind) >= 0) return KYT_ST_NAME_USED;
  if (m.inheritedFrom(*c, def->name, kind)) return KYT_ST_NAME_IN_SUPER;
  // The instances there are would hold NIL in it.
  if (kind == KYT_SEL_INSTANCE_DATA && (def->flags & KYT_SEL_MANDATORY) && m.hasInstances(*c))
    return KYT_ST_KEEPS_VALUES;
  Selector s;
  s.name = def->name;
  s.type = declared(m, def->familyName, def->className);
  // The whole flags word is stored, marks as well as kind bits. It is set after declared(), which
  // fills in just the names and the class.
  s.type.flags = def->flags;
  s.type.size = def->length;
  std::memcpy(s.type.typeParams.data(), def->typeParams, sizeof def->typeParams);
  s.type.arraySize = def->elementNum;
  if (def->description) s.description = def->description;
  standin::editModel().addSelector(changing(*c), std::move(s));
  return 0;
}

int vql_OtlClRmvProp(MethodContext *, const ValueCell *classId, const char *name, int propType) {
  return removeOwn("vql_OtlClRmvProp", classId, name, static_cast<uint32_t>(propType), isDataKind);
}

// The default is written where the property is defined. Setting it through a subclass therefore
// changes it for the definer and for the other classes that inherit it.
int vql_OtlClSetDefault(MethodContext *, const ValueCell *classId, const char *name, const ValueCell *value, int) {
  if (int st = standin::enter("vql_OtlClSetDefault")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const ClassRecord *definer = nullptr;
  const Selector *s = dataItem(standin::model(), *c, name, SelectorScope::Kind, &definer);
  if (!s) return KYT_ST_NO_SELECTOR;
  // A null value pointer stores NIL as the default; it does not take the default away, since
  // KYT_SEL_HAS_DEFAULT is set either way.
  Value v = value ? Value::of(*value) : Value::nil();
  Selector &changed = changingSelector(*definer, *s);
  changed.type.flags |= KYT_SEL_HAS_DEFAULT;
  changed.defaultValue = std::move(v);
  return 0;
}

namespace {
// Sets or clears one mark of a data item: mode 4 sets, 5 clears.
int mark(const char *function, const ValueCell *classId, const char *name, int mode, uint32_t bit) {
  if (int st = standin::enter(function)) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // The mode is tested before the name is looked up, so a wrong mode is reported as malformed even
  // for an unknown property.
  if (mode != 4 && mode != 5) return KYT_ST_MALFORMED;
  const SchemaModel &m = standin::model();
  const ClassRecord *definer = nullptr;
  const Selector *s = dataItem(m, *c, name, SelectorScope::Data, &definer);
  if (!s) return KYT_ST_NO_SELECTOR;
  // Only setting the mandatory mark on instance data can clash with stored values. The definer is
  // asked, not c, because the mark lands there. With a NIL stored, mode 4 is refused while mode 5
  // goes through.
  if (bit == KYT_SEL_MANDATORY && mode == 4 && s->kind() == KYT_SEL_INSTANCE_DATA && m.holdsNil(*definer, s->name))
    return KYT_ST_KEEPS_VALUES;
  // Just the one bit changes; the kind and the other marks share this flags word and must survive.
  Selector &changed = changingSelector(*definer, *s);
  if (mode == 4) changed.type.flags |= bit;
  else changed.type.flags &= ~bit;
  return 0;
}
}  // namespace

int vql_OtlClSetMandatory(MethodContext *, const ValueCell *classId, const char *name, int mode) {
  return mark("vql_OtlClSetMandatory", classId, name, mode, KYT_SEL_MANDATORY);
}

int vql_OtlClSetUnique(MethodContext *, const ValueCell *classId, const char *name, int mode) {
  return mark("vql_OtlClSetUnique", classId, name, mode, KYT_SEL_UNIQUE);
}

// Adds a method as two linked parts: a procedure holding result, parameters and description, and a
// selector that carries the name and the procedure's number. The source text comes later, through
// vql_OtlPcDefProc.
int vql_OtlClAddMethod(MethodContext *, const ValueCell *classId, const MethodDef *def) {
  if (int st = standin::enter("vql_OtlClAddMethod")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const uint32_t kind = def ? def->resultFlags & KYT_SEL_KIND_MASK : 0;
  if (!def || !def->methodName || !isMethodKind(kind)) return KYT_ST_MALFORMED;
  const SchemaModel &m = standin::model();
  const Family *family = def->classFamily ? m.familyNamed(def->classFamily) : nullptr;
  // The definition names its family a second time, and it must be the family of classId. A null,
  // unknown or different family gives the same status.
  if (!family || family->number != c->family) return KYT_ST_NO_FAMILY;
  if (m.own(*c, def->methodName, kind) >= 0) return KYT_ST_NAME_USED;
  if (m.inheritedFrom(*c, def->methodName, kind)) return KYT_ST_NAME_IN_SUPER;
  Procedure p;
  p.result = declared(m, def->resultFamily, def->resultClass);
  p.result.flags = def->resultFlags;
  p.result.size = def->length;
  std::memcpy(p.result.typeParams.data(), def->typeParams, sizeof def->typeParams);
  p.result.arraySize = def->elementNum;
  if (def->description) p.description = def->description;
  // Nodes without value information are skipped, so three nodes with an empty middle one give two
  // parameters. List order is kept.
  for (const ParamNode *node = def->parameters; node; node = node->next)
    if (node->param) p.parameters.push_back(parameterOf(node->param));
  // The selector copies the result type and description out of p, so this must come before p is
  // moved into the model below.
  Selector s;
  s.name = def->methodName;
  s.type = p.result;
  s.description = p.description;
  SchemaModel &w = standin::editModel();
  // The procedure is stored first because the number it gets is what ties the selector to it.
  s.procedure = standin::Schema(w).procedure(std::move(p));
  w.addSelector(changing(*c), std::move(s));
  return 0;
}

int vql_OtlClRmvMethod(MethodContext *, const ValueCell *classId, const char *name, int methodType) {
  return removeOwn("vql_OtlClRmvMethod", classId, name, static_cast<uint32_t>(methodType), isMethodKind);
}

int vql_OtlPcDefProc(MethodContext *, const ValueCell *classId, const ProcRef *procedure, const char *source, int,
                     const char *language) {
  if (int st = standin::enter("vql_OtlPcDefProc")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  if (!procedure) return KYT_ST_MALFORMED;
  // A procedure may be defined through a class that sees a method using it, inherited ones
  // included. Selectors of kinds below 0x40 don't count, even if their procedure field holds the
  // same number.
  bool seen = false;
  for (const SchemaModel::Visible &v : standin::model().visibleSelectors(*c, true))
    seen |= v.selector->kind() >= 0x40 && v.selector->procedure == procedure->procedure;
  // The second test makes sure the record exists, so that at() below can't throw out of this
  // extern "C" function.
  if (!seen || !standin::model().procedure(procedure->procedure)) return KYT_ST_NO_SELECTOR;
  Procedure &p = standin::editModel().procedures.at(procedure->procedure);
  // Source and language are both replaced on each call: a null source drops the earlier text, and
  // a null language becomes an empty word.
  p.source = source ? std::optional<std::string>(source) : std::nullopt;
  p.language = languageOf(language);
  return 0;
}

// Removes a trigger defined in the class itself, together with its procedure. One found only in a
// superclass is reported as inherited and left alone.
int vql_OtlClRmvTrigger(MethodContext *, const ValueCell *classId, const char *name) {
  if (int st = standin::enter("vql_OtlClRmvTrigger")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  if (!name) return KYT_ST_MALFORMED;
  auto named = [&](const standin::Trigger &t) { return t.name == name; };
  if (std::none_of(c->triggers.begin(), c->triggers.end(), named)) {
    for (const ClassRecord *s : standin::model().superclasses(*c))
      if (std::any_of(s->triggers.begin(), s->triggers.end(), named)) return KYT_ST_INHERITED;
    return KYT_ST_NO_SELECTOR;
  }
  // The search is repeated in the editable class, since an iterator into c->triggers would belong
  // to the model as read. It must succeed, because the test above found the name.
  SchemaModel &w = standin::editModel();
  ClassRecord &changed = *w.cls(c->family, c->number);
  auto it = std::find_if(changed.triggers.begin(), changed.triggers.end(), named);
  // The procedure goes first, while the iterator can still be read; erasing the trigger
  // invalidates it.
  w.procedures.erase(it->procedure);
  changed.triggers.erase(it);
  return 0;
}

int vql_OtlClCreateIndex(MethodContext *, const IndexDef *def) {
  if (int st = standin::enter("vql_OtlClCreateIndex")) return st;
  // A null definition is reported as an unknown class.
  const ClassRecord *c = def ? standin::liveClass(def->classId) : nullptr;
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  if (!def->indexName || !def->keys) return KYT_ST_MALFORMED;
  const SchemaModel &m = standin::model();
  // Index names need to be unique within this class only; superclasses and subclasses aren't
  // searched.
  for (const standin::Index &i : c->indexes)
    if (i.name == def->indexName) return KYT_ST_INDEX_USED;
  // The index is built apart from the model and added after the last key passes, so a bad key
  // halfway down the list leaves nothing behind.
  standin::Index index;
  index.name = def->indexName;
  for (const IndexKeyNode *key = def->keys; key; key = key->next) {
    if (!key->propName) return KYT_ST_MALFORMED;
    if (!key->familyName || !m.familyNamed(key->familyName)) return KYT_ST_NO_FAMILY;
    const ClassRecord *definer = named(m, key->familyName, key->className);
    if (!definer) return KYT_ST_CLASS_NOT_FOUND;
    // The key must name the class that defines the property itself, and c must be of that class.
    // With P defined in A and B below A, an index on B takes the key A.P, but B.P gives
    // KYT_ST_NO_SELECTOR.
    if (!m.isA(*c, *definer) || (m.own(*definer, key->propName, KYT_SEL_INSTANCE_DATA) < 0 &&
                                 m.own(*definer, key->propName, KYT_SEL_CLASS_DATA) < 0))
      return KYT_ST_NO_SELECTOR;
    // properties and keyClasses grow in step: entry i of one belongs to entry i of the other.
    index.properties.emplace_back(key->propName);
    index.keyClasses.push_back(definer->id());
  }
  changing(*c).indexes.push_back(std::move(index));
  return 0;
}

int vql_OtlClDropIndex(MethodContext *, const ValueCell *classId, const char *name) {
  if (int st = standin::enter("vql_OtlClDropIndex")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // A null name matches nothing and so ends as KYT_ST_NO_INDEX.
  auto named = [&](const standin::Index &i) { return name && i.name == name; };
  if (std::none_of(c->indexes.begin(), c->indexes.end(), named)) return KYT_ST_NO_INDEX;
  std::vector<standin::Index> &indexes = changing(*c).indexes;
  // Erasing the first match is enough, since vql_OtlClCreateIndex refuses a second index of the
  // same name in a class.
  indexes.erase(std::find_if(indexes.begin(), indexes.end(), named));
  return 0;
}

int vql_OtlClAddSuper(MethodContext *, const ValueCell *classId, const char *family, const char *className) {
  if (int st = standin::enter("vql_OtlClAddSuper")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const SchemaModel &m = standin::model();
  const ClassRecord *super = named(m, family, className);
  if (!super) return KYT_ST_CLASS_UNKNOWN;
  // With B below A, making B a superclass of A would close a loop and is refused as a cycle;
  // adding A to B again is refused by the next test.
  if (m.isA(*super, *c)) return KYT_ST_CYCLE;
  if (m.isA(*c, *super)) return KYT_ST_ALREADY_SUPER;
  // The id is copied before editModel(), because super points into the model as it was read.
  const ValueCell id = super->id();
  SchemaModel &w = standin::editModel();
  ClassRecord &changed = *w.cls(c->family, c->number);
  // Below a class of its own, a class is no longer directly under its family's Composite.
  if (super->number != KYT_COMPOSITE)
    std::erase_if(changed.supers, [&](const ValueCell &s) { return s.family == c->family && s.payload.i == KYT_COMPOSITE; });
  // The new superclass goes last, so the others keep their order. The layout follows, as it has to
  // see the finished list.
  changed.supers.push_back(id);
  w.layout(changed);
  return 0;
}

int vql_OtlClRmvSuper(MethodContext *, const ValueCell *classId, const ValueCell *superId) {
  if (int st = standin::enter("vql_OtlClRmvSuper")) return st;
  const ClassRecord *c = standin::liveClass(classId);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  // Only direct superclasses are compared, and a null superId matches none, so both a more distant
  // ancestor and null give KYT_ST_NOT_SUPER.
  auto isIt = [&](const ValueCell &s) { return superId && sameClass(s, *superId); };
  if (std::none_of(c->supers.begin(), c->supers.end(), isIt)) return KYT_ST_NOT_SUPER;
  SchemaModel &w = standin::editModel();
  ClassRecord &changed = *w.cls(c->family, c->number);
  std::erase_if(changed.supers, isIt);
  // A class that loses its last superclass goes back under its family's Composite, the counterpart
  // of what vql_OtlClAddSuper takes out. Composite itself is left out, as it would become its own
  // superclass.
  if (changed.supers.empty() && changed.number != KYT_COMPOSITE && w.cls(changed.family, KYT_COMPOSITE))
    changed.supers.push_back(standin::classId(changed.family, KYT_COMPOSITE));
  w.relayout(changed);
  return 0;
}

int vql_OtlFreeOidvalinfoList(MethodContext *, ParamNode *list) {
  if (int st = standin::enter("vql_OtlFreeOidvalinfoList")) return st;
  // Takes back the value information, not the list nodes, which are still read to go on. An entry
  // not known as handed out is noted as misuse and the loop continues, so the call still returns
  // 0.
  for (ParamNode *node = list; node; node = node->next)
    if (node->param && !standin::takeBack(node->param, standin::Resource::ValueInfo))
      standin::noteMisuse("vql_OtlFreeOidvalinfoList: no value information handed out there");
  return 0;
}

}  // extern "C"
