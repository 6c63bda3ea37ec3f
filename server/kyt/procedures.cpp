// Procedure objects of the schema model's methods and triggers, the stored defaults of data items
// and the descriptions of selectors (server/include/server/kyt.h).
#include <server/kyt.h>

#include <cstring>
#include <deque>

#include "../standin/model.h"

namespace {

using standin::ClassRecord;
using standin::Parameter;
using standin::Procedure;
using standin::Resource;
using standin::SchemaModel;
using standin::TupleInfo;
using standin::TypeDecl;
using standin::Value;

// The class word of the item that holds the parameter chain.
constexpr uint16_t kParamChain = 0x7C21;

// A procedure object: its items as a tuple's value information, and the value information of
// each parameter with the values they hold, all given back with it.
struct ProcObject : TupleInfo {
  std::deque<TupleInfo> parameters;  // unregistered: they go with the procedure object
  std::deque<TupleInfo> defaults;    // the value information of tuple defaults
  std::vector<ParamNode> nodes;
};

const ClassRecord *liveClass(const ValueCell *id) {
  const ClassRecord *c = id ? standin::model().cls(*id) : nullptr;
  return c && !c->deleted ? c : nullptr;
}

// The class a declared type names, by its identifier or else by its names; NIL for none.
Value declaredClass(const TypeDecl &t) {
  const SchemaModel &m = standin::model();
  const ClassRecord *c = liveClass(&t.cls);
  if (!c) {
    const standin::Family *f = m.familyNamed(t.family);
    c = f ? m.classNamed(f->number, t.className) : nullptr;
    if (c && c->deleted) c = nullptr;
  }
  return c ? Value::classObject(c->family, c->number) : Value::nil();
}

Value typeWord(const TypeDecl &t) {
  Value v = Value::integer(0);
  std::memcpy(&v.cell.payload.u, t.typeParams.data(), sizeof v.cell.payload.u);
  return v;
}

Value textOrNil(const std::optional<std::string> &text) { return text ? Value::string(*text) : Value::nil(); }

void *keepBody(const void *bytes, size_t size, void *context) {
  auto &bodies = *static_cast<std::deque<std::string> *>(context);
  bodies.emplace_back(static_cast<const char *>(bytes), size);
  bodies.back().push_back('\0');
  return bodies.back().data();
}

// A parameter's default as the procedure object holds it: a collection of the world, a tuple
// with value information of the object's, or a cell whose body the parameter keeps.
ValueCell defaultCell(const Value &v, ProcObject &proc, TupleInfo &param) {
  switch (v.kind) {
    case Value::Kind::Collection: {
      ValueCell cell{};
      standin::materialize(v, &cell);
      param.owned.push_back(cell);
      return cell;
    }
    case Value::Kind::Tuple: {
      TupleInfo &info = proc.defaults.emplace_back();
      standin::fillTupleInfo(v, info);
      ValueCell cell{v.cell.family, v.cell.classNumber, 0, {}};
      cell.payload.p = &info.info;
      return cell;
    }
    case Value::Kind::Scalar: return standin::elementCell(standin::StoredElement{v.cell, v.body}, keepBody, &param.bodies);
    case Value::Kind::Empty: return ValueCell{0, KYT_EMPTY, 0, {}};
    default: return ValueCell{0, KYT_NIL, 0, {}};
  }
}

void fillParameter(const Parameter &p, ProcObject &proc, TupleInfo &info) {
  std::vector<Value> items(KYT_PARAM_ITEMS);
  items[KYT_PARAM_NAME] = Value::string(p.name);
  items[KYT_PARAM_FAMILY] = Value::string(p.type.family);
  items[KYT_PARAM_CLASS] = Value::string(p.type.className);
  items[KYT_PARAM_FLAGS] = Value::integer(static_cast<int32_t>(p.type.flags));
  items[KYT_PARAM_TYPE] = typeWord(p.type);
  items[KYT_PARAM_DECLARED] = declaredClass(p.type);
  items[KYT_PARAM_HAS_DEFAULT] = Value::boolean(p.defaultValue.has_value());
  items[KYT_PARAM_DEFAULT] = Value::nil();
  items[KYT_PARAM_ARRAY_SIZE] = Value::integer(p.type.arraySize);
  items[KYT_PARAM_LENGTH] = p.type.size ? Value::integer(p.type.size) : Value::nil();
  standin::fillTupleInfo(Value::tuple(0, 0, std::move(items)), info);
  if (p.defaultValue) {
    ValueInfoItem &item = info.items[KYT_PARAM_DEFAULT];
    item.value = defaultCell(*p.defaultValue, proc, info);
    if (!p.defaultValue->isNil()) item.flags &= ~uint32_t{KYT_VI_NIL};
  }
}

// The procedure of that number, when it belongs to a method or trigger the class sees.
const Procedure *procedureOf(const ClassRecord &c, int32_t number) {
  const SchemaModel &m = standin::model();
  std::vector<const ClassRecord *> classes{&c};
  for (const ClassRecord *s : m.superclasses(c)) classes.push_back(s);
  for (const ClassRecord *k : classes) {
    for (const standin::Selector &s : k->selectors)
      if (s.procedure == number) return m.procedure(number);
    for (const standin::Trigger &t : k->triggers)
      if (t.procedure == number) return m.procedure(number);
  }
  return nullptr;
}

Value propertyList(const Procedure &p) {
  std::vector<Value> names;
  for (const std::string &n : p.triggerProperties) names.push_back(Value::string(n));
  return names.empty() ? Value::nil()
                       : Value::collection(KYT_BAG, standin::classId(KYT_SYSTEM_FAMILY, KYT_STRING), std::move(names));
}

// The selector of that name and kind among those the class sees, or null.
const standin::Selector *seen(const ClassRecord &c, const char *name, uint32_t kind) {
  if (!name) return nullptr;
  return standin::model().selector(c, name, standin::SelectorScope::Kind, kind, nullptr);
}

}  // namespace

extern "C" {

int vql_OtlPcGetProcIns(MethodContext *, const ValueCell *definingClass, const ProcRef *procedure,
                        OidValueInfo **procedureObject) {
  if (int st = standin::enter("vql_OtlPcGetProcIns")) return st;
  const ClassRecord *c = liveClass(definingClass);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const Procedure *p = procedure ? procedureOf(*c, procedure->procedure) : nullptr;
  if (!p) return KYT_ST_NO_SELECTOR;
  std::vector<Value> items(KYT_PROC_ITEMS);
  items[KYT_PROC_LANGUAGE] = Value::string(p->language);
  items[KYT_PROC_RESULT_FAMILY] = Value::string(p->result.family);
  items[KYT_PROC_RESULT_CLASS] = Value::string(p->result.className);
  items[KYT_PROC_RESULT_DECLARED] = declaredClass(p->result);
  items[KYT_PROC_RESULT_FLAGS] = Value::integer(static_cast<int32_t>(p->result.flags));
  items[KYT_PROC_RESULT_TYPE] = typeWord(p->result);
  items[KYT_PROC_SOURCE] = textOrNil(p->source);
  items[KYT_PROC_TRIGGER_FLAGS] = Value::integer(static_cast<int32_t>(p->triggerFlags));
  items[KYT_PROC_RESULT_ARRAY_SIZE] = Value::integer(p->result.arraySize);
  items[KYT_PROC_PROPERTIES] = propertyList(*p);
  items[KYT_PROC_DESCRIPTION] = textOrNil(p->description);
  items[KYT_PROC_RESULT_LENGTH] = p->result.size ? Value::integer(p->result.size) : Value::nil();
  auto h = std::make_unique<ProcObject>();
  h->resource = Resource::ProcObject;
  standin::fillTupleInfo(Value::tuple(0, 0, std::move(items)), *h);
  h->nodes.resize(p->parameters.size());
  for (size_t i = 0; i < p->parameters.size(); ++i) {
    TupleInfo &info = h->parameters.emplace_back();
    fillParameter(p->parameters[i], *h, info);
    h->nodes[i] = ParamNode{i + 1 < h->nodes.size() ? &h->nodes[i + 1] : nullptr, &info.info};
  }
  if (!h->nodes.empty()) {
    ValueInfoItem &chain = h->items[KYT_PROC_PARAMETERS];
    chain.value = ValueCell{0, kParamChain, 0, {}};
    chain.value.payload.p = h->nodes.data();
    chain.flags &= ~uint32_t{KYT_VI_NIL};
  }
  *procedureObject = &h->info;
  standin::handOut(*procedureObject, std::move(h));
  return 0;
}

int vql_OtlClGetDefault(MethodContext *, const ValueCell *definingClass, const char *name, int, ValueCell *value) {
  if (int st = standin::enter("vql_OtlClGetDefault")) return st;
  const ClassRecord *c = liveClass(definingClass);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const standin::Selector *s = seen(*c, name, KYT_SEL_INSTANCE_DATA);
  if (!s) return KYT_ST_NO_SELECTOR;
  if (!s->defaultValue) return KYT_ST_NO_DEFAULT;
  *value = standin::handOutValue(*s->defaultValue);
  return 0;
}

int vql_OtlClRefSlctrComment(MethodContext *, const ValueCell *definingClass, const char *name, uint32_t flags,
                             char **text) {
  if (int st = standin::enter("vql_OtlClRefSlctrComment")) return st;
  const ClassRecord *c = liveClass(definingClass);
  if (!c) return KYT_ST_CLASS_UNKNOWN;
  const standin::Selector *s = seen(*c, name, flags & KYT_SEL_KIND_MASK);
  if (!s) return KYT_ST_NO_SELECTOR;
  *text = nullptr;
  if (!s->description) return 0;
  *text = static_cast<char *>(standin::giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(s->description->size() + 1)));
  std::memcpy(*text, s->description->c_str(), s->description->size() + 1);
  return 0;
}

}  // extern "C"
