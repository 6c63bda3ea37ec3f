// Retrieval: the blocks of one query in the call's subpool, and the select that scans the
// instances of the classes asked (server/include/server/kyt.h). Also the instances made and
// deleted whole, and the tests of the Locale objects.
#include <server/kyt.h>

#include <algorithm>
#include <cstring>

#include "../standin/model.h"

namespace {

using Kind = RvBlock::Kind;
using standin::Resource;
using standin::Value;

// The one retrieval state of the world. The functions below share its open flag and its blocks, so
// a query is built up over several calls.
standin::RetrievalState &pool() { return standin::world().retrieval; }

// A new block of the open subpool, or null when none is open.
RvBlock *newBlock(Kind kind) {
  if (!pool().open) return nullptr;
  // Callers keep this address and blocks point at one another, so the container must leave its
  // elements in place while it grows.
  RvBlock &b = pool().blocks.emplace_back();
  b.kind = kind;
  return &b;
}

// Null counts as no kind, so one test covers a missing block and a block of the wrong kind.
// Optional arguments need their own null test first.
bool is(const RvBlock *b, Kind kind) { return b && b->kind == kind; }

// The value a comparison reads: a String instance data item of the instance's class; null when
// the class has no instance data item of that name.
const Value *propertyOf(const standin::Instance &obj, const standin::ClassRecord &c, const std::string &name) {
  // Positions count from 1, so zero or less means that the class has no such item.
  const int32_t p = standin::model().position(c, name);
  if (p <= 0) return nullptr;
  static const Value nil = Value::nil();
  // An instance may hold fewer values than its class has items: position 3 with two values stored
  // gives the shared nil instead of a read past the end. Null stays reserved for an unknown name,
  // which the select reports as an error.
  return static_cast<size_t>(p) <= obj.values.size() ? &obj.values[static_cast<size_t>(p - 1)] : &nil;
}

}  // namespace

extern "C" {

// A second open before endMethodCall is refused, so at most one subpool is counted as taken.
int vql_OtlRvOpenSubpool(MethodContext *) {
  if (int st = standin::enter("vql_OtlRvOpenSubpool")) return st;
  if (pool().open) return KYT_ST_SUBPOOL_OPEN;
  pool().open = true;
  standin::take(Resource::Subpool);
  return 0;
}

// Builds the chain of classes front to back: the first call passes null as last, each later call
// the block it got before. The select scans the classes in that order.
int vql_OtlRvSetOIDLIST(MethodContext *, const ValueCell *classId, RvBlock *last, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetOIDLIST")) return st;
  // Only the tail can be extended. With A linked to B, passing A again is refused, since a new
  // link there would cut B off.
  if (!classId || (last && (!is(last, Kind::ClassList) || last->next))) return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::ClassList);
  if (!b) return KYT_ST_NO_INFO;
  b->classId = *classId;
  // Linked only once the block exists, so a failed call leaves the chain as it was.
  if (last) last->next = b;
  *out = b;
  return 0;
}

int vql_OtlRvSetPROPINFO(MethodContext *, const SelectorInfo *selector, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetPROPINFO")) return st;
  RvBlock *b = selector ? newBlock(Kind::Property) : nullptr;
  if (!b) return KYT_ST_NO_INFO;
  // Only the name is kept from the selector. The select looks it up again in each class it scans,
  // because the same item can have another position there.
  b->name = selector->name;
  *out = b;
  return 0;
}

// Pairs an item with a class chain. The select reads the item's name from here but takes the
// classes to scan from its own argument.
int vql_OtlRvSetPILIST(MethodContext *, RvBlock *property, RvBlock *classes, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetPILIST")) return st;
  if (!is(property, Kind::Property) || !is(classes, Kind::ClassList)) return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::PropertyList);
  if (!b) return KYT_ST_NO_INFO;
  b->property = property;
  b->classes = classes;
  *out = b;
  return 0;
}

int vql_OtlRvSetVALB(MethodContext *, const ValueCell *value, const ValueCell *valueClass, const uint8_t *,
                     uint32_t, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetVALB")) return st;
  if (!value || !valueClass) return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::Value);
  if (!b) return KYT_ST_NO_INFO;
  // The class number of the value comes from the integer payload of the second cell, not from that
  // cell's own class.
  b->valueClass = static_cast<uint16_t>(valueClass->payload.i);
  // A value that is not a string, or a string without text, leaves the text as the new block has
  // it.
  if (value->classNumber == KYT_STRING && value->payload.p) b->text = static_cast<const char *>(value->payload.p);
  *out = b;
  return 0;
}

int vql_OtlRvSetOROPB(MethodContext *, int op, RvBlock *propertyList, RvBlock *value, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetOROPB")) return st;
  constexpr int kEqual = 3;
  // Equality is the one test the select carries out, so other operators are turned down while the
  // query is built.
  if (op != kEqual || !is(propertyList, Kind::PropertyList) || !is(value, Kind::Value)) return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::Comparison);
  if (!b) return KYT_ST_NO_INFO;
  b->property = propertyList;
  b->operand = value;
  *out = b;
  return 0;
}

// Conditions are chained back to front: for A and B, first B with a null rest, then A with B's
// block as rest. The select starts at the head and so tests A before B.
int vql_OtlRvSetANDOPB(MethodContext *, RvBlock *comparison, RvBlock *rest, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetANDOPB")) return st;
  if (!is(comparison, Kind::Comparison) || (rest && !is(rest, Kind::Conjunction))) return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::Conjunction);
  if (!b) return KYT_ST_NO_INFO;
  b->operand = comparison;
  b->next = rest;
  *out = b;
  return 0;
}

int vql_OtlRvGetPRJINFO(MethodContext *, int32_t columns, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvGetPRJINFO")) return st;
  RvBlock *b = columns > 0 ? newBlock(Kind::Projection) : nullptr;
  if (!b) return KYT_ST_NO_INFO;
  // Null marks a column as not pinned yet; vql_OtlRvSetPRJB refuses the projection while one is
  // left. At least one column is required because the select reads the first.
  b->columns.assign(static_cast<size_t>(columns), nullptr);
  *out = b;
  return 0;
}

int vql_OtlRvPinPRJINFO(MethodContext *, RvBlock *projection, int32_t column, RvBlock *propertyList) {
  if (int st = standin::enter("vql_OtlRvPinPRJINFO")) return st;
  // No block is made here, so the open test of newBlock has to be repeated. It comes first, before
  // the blocks are read, as they are gone once the subpool closes. Columns count from 0: of two, 0
  // and 1 pass and 2 is refused.
  if (!pool().open || !is(projection, Kind::Projection) || !is(propertyList, Kind::PropertyList) || column < 0 ||
      static_cast<size_t>(column) >= projection->columns.size())
    return KYT_ST_NO_INFO;
  projection->columns[static_cast<size_t>(column)] = propertyList;
  return 0;
}

int vql_OtlRvSetPRJB(MethodContext *, RvBlock *projection, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvSetPRJB")) return st;
  if (!is(projection, Kind::Projection) ||
      std::find(projection->columns.begin(), projection->columns.end(), nullptr) != projection->columns.end())
    return KYT_ST_NO_INFO;
  RvBlock *b = newBlock(Kind::ProjectionBlock);
  if (!b) return KYT_ST_NO_INFO;
  b->operand = projection;
  *out = b;
  return 0;
}

int vql_OtlRvGetOUTSETB(MethodContext *, RvBlock **out) {
  if (int st = standin::enter("vql_OtlRvGetOUTSETB")) return st;
  RvBlock *b = newBlock(Kind::Output);
  if (!b) return KYT_ST_NO_INFO;
  *out = b;
  return 0;
}

int vql_OtlRvPinOUTSETB(MethodContext *, RvBlock *output, const ValueCell *collection) {
  if (int st = standin::enter("vql_OtlRvPinOUTSETB")) return st;
  if (!pool().open || !is(output, Kind::Output) || !collection || !standin::findCollection(*collection))
    return KYT_ST_NO_INFO;
  // The cell is kept rather than the collection found, so the select looks it up again and reports
  // one that has gone since. Without this binding the select refuses the output block.
  output->collection = *collection;
  output->bound = true;
  return 0;
}

// Walks classes, then instances, then conditions, and adds each hit to the collection at once. An
// error midway therefore leaves the elements added so far in place.
int vql_OtlRvSelect(MethodContext *, RvBlock *classes, RvBlock *projection, RvBlock *conditions, RvBlock *output) {
  if (int st = standin::enter("vql_OtlRvSelect")) return st;
  if (!pool().open || !is(classes, Kind::ClassList) || !is(projection, Kind::ProjectionBlock) ||
      (conditions && !is(conditions, Kind::Conjunction)) || !is(output, Kind::Output) || !output->bound)
    return KYT_ST_NO_INFO;
  // One column: the instance itself ("oid"), or the value of an instance data item.
  const std::string &column = projection->operand->columns.front()->property->name;
  standin::StoredCollection *to = standin::findCollection(output->collection);
  if (!to) return KYT_ST_BAD_COLLECTION;
  const standin::SchemaModel &m = standin::model();
  std::vector<int32_t> serials;
  for (const auto &[serial, obj] : m.instances) serials.push_back(serial);
  // Sorting makes the result order within a class follow the serials, whatever order the model's
  // container has.
  std::sort(serials.begin(), serials.end());
  for (const RvBlock *c = classes; c; c = c->next) {
    const standin::ClassRecord *cls = standin::liveClass(&c->classId);
    if (!cls) return KYT_ST_CLASS_UNKNOWN;
    for (int32_t serial : serials) {
      const standin::Instance &obj = *m.instance(serial);
      // The class must be equal, not merely related: instances of a subclass appear only if that
      // class is in the chain itself.
      if (obj.deleted || obj.family != cls->family || obj.classNumber != cls->number) continue;
      bool matches = true;
      // Stops at the first condition that fails. Without conditions matches stays true and each
      // instance of the class is taken.
      for (const RvBlock *a = conditions; a && matches; a = a->next) {
        const RvBlock &cmp = *a->operand;
        const Value *v = propertyOf(obj, *cls, cmp.property->property->name);
        // An unknown name shows up only when an instance gets this far; a class without live
        // instances passes unnoticed.
        if (!v) return KYT_ST_NO_SELECTOR;
        matches = v->kind == Value::Kind::Scalar && v->cell.classNumber == KYT_STRING && v->body == cmp.operand->text;
      }
      if (!matches) continue;
      ValueCell cell = obj.cell();
      if (column != "oid") {
        const Value *v = propertyOf(obj, *cls, column);
        if (!v) return KYT_ST_NO_SELECTOR;
        // An item without a plain scalar value is left out of the result without an error.
        if (v->kind != Value::Kind::Scalar || standin::hasBody(v->cell.classNumber)) continue;
        cell = v->cell;
      }
      const standin::StoredElement e{cell, {}};
      if (!standin::fitsCollection(*to, e)) return KYT_ST_NOT_ADDED;
      // A set takes equal values once: two instances that both hold 7 add one element. Other kinds
      // of collection get both.
      if (to->kind == KYT_SET && standin::contains(*to, standin::keyOf(e))) continue;
      standin::appendElement(*to, e);
    }
  }
  return 0;
}

int vql_OtlIsNewIns(MethodContext *, const ValueCell *classId, const OidValueInfo *info, const InheritInfo *,
                    ValueCell *result, int) {
  if (int st = standin::enter("vql_OtlIsNewIns")) return st;
  const standin::ClassRecord *cls = standin::liveClass(classId);
  // The class is judged first, so an unknown class wins over missing info. Null items are accepted
  // when the count is 0.
  if (!cls || !info || (info->count > 0 && !info->items)) return cls ? KYT_ST_NO_INFO : KYT_ST_CLASS_UNKNOWN;
  standin::SchemaModel &m = standin::editModel();
  const size_t fields = m.fields(*cls).size();
  standin::Instance obj;
  obj.family = cls->family;
  obj.classNumber = static_cast<uint16_t>(cls->number);
  // Items that the caller does not name stay nil.
  obj.values.assign(fields, Value::nil());
  for (int32_t i = 0; i < info->count; ++i) {
    const ValueInfoItem &item = info->items[i];
    // Positions run from 1 to the number of fields. The instance is still local, so a bad position
    // uses up no serial and stores nothing.
    if (item.position < 1 || static_cast<size_t>(item.position) > fields) return KYT_ST_NO_INFO;
    obj.values[static_cast<size_t>(item.position - 1)] = Value::of(item.value);
  }
  // The serial must be set before the cell is made from the instance, and the cell before the
  // instance is moved away.
  obj.serial = m.nextSerial++;
  *result = obj.cell();
  m.instances[obj.serial] = std::move(obj);
  return 0;
}

int vql_OtlIsDelIns(MethodContext *, const ValueCell *instance, int) {
  if (int st = standin::enter("vql_OtlIsDelIns")) return st;
  const standin::Instance *obj = instance ? standin::model().instance(instance->payload.i) : nullptr;
  // The serial finds the instance, but family and class must agree too; a cell with the right
  // serial and another class is answered as deleted.
  if (!obj || obj->deleted || obj->family != instance->family || obj->classNumber != instance->classNumber)
    return KYT_ST_INSTANCE_DELETED;
  const standin::ClassRecord *cls = standin::model().cls(obj->family, obj->classNumber);
  if (!cls || cls->deleted) return KYT_ST_CLASS_UNKNOWN;
  const ValueCell &inUse = standin::locale().locale;
  // The instance that serves as the current locale cannot be deleted.
  if (inUse.family == obj->family && inUse.classNumber == obj->classNumber && inUse.payload.i == obj->serial)
    return KYT_ST_IN_USE;
  // The entry stays in the model and is only marked, so the select skips it and a second delete
  // gets KYT_ST_INSTANCE_DELETED.
  standin::editModel().instance(obj->serial)->deleted = true;
  return 0;
}

int vql_OtlObIsLocaleDefault(MethodContext *, const ValueCell *locale) {
  if (int st = standin::enter("vql_OtlObIsLocaleDefault")) return st;
  // The answer itself is the return value, 1 or 0, and a null locale gives 0.
  return locale && locale->family == KYT_SYSTEM_FAMILY && locale->classNumber == KYT_LOCALE &&
                 locale->payload.i == standin::kDefaultLocaleSerial
             ? 1
             : 0;
}

}  // extern "C"

namespace standin {

bool subpoolOpen() { return world().retrieval.open; }

// Without an open subpool nothing happens, so it can also follow a call that made no query.
void endMethodCall() {
  RetrievalState &r = world().retrieval;
  if (!r.open) return;
  r.open = false;
  // Each block pointer given out during the call is invalid from here on.
  r.blocks.clear();
  release(Resource::Subpool);
}

}  // namespace standin
