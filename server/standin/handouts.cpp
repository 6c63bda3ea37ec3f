// What the object table hands out of the model: registered objects, values as cells, tuples with
// their value information, and tuples kept as collection elements.
#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "model.h"

namespace standin {

// ---- the registry ---------------------------------------------------------------------------------

namespace {
// Keeps the objects whose addresses the library holds, and turns model Values into the cells and
// blocks it reads. Handouts are owned here under the address given out and, when marked so,
// counted as a resource until taken back; a tuple's value information in turn owns the texts and
// inline blocks its items point to. Values also travel as bytes, through one matching writer and
// reader that serve both tuple elements and multi-valued fields held inline. When a new server
// starts, the registry is emptied with a flag raised that keeps destructors from giving anything
// back.
struct Registry {
  std::unordered_map<const void *, std::unique_ptr<Handout>> objects;
  bool dropping = false;  // a new server: nothing handed out outlives the old world
  MethodSlot slot;
};
Registry &registry() {
  static Registry *r = new Registry();  // never destroyed: the library may call late
  return *r;
}
}  // namespace

// Reads counted and resource before the map takes h over, so the caller sets both beforehand, as
// newTupleInfo does.
void handOut(const void *key, std::unique_ptr<Handout> h) {
  if (h->counted) take(h->resource);
  registry().objects[key] = std::move(h);
}

Handout *findHandout(const void *key) {
  auto it = registry().objects.find(key);
  return it == registry().objects.end() ? nullptr : it->second.get();
}

bool takeBack(const void *key, Resource r) {
  auto &objects = registry().objects;
  auto it = objects.find(key);
  if (it == objects.end() || it->second->resource != r) return false;
  // Moved out first, so that the destructor runs at return, after the entry is gone. A TupleInfo
  // then gives back blocks and deletes collections, which should not happen in the middle of the
  // erase.
  std::unique_ptr<Handout> h = std::move(it->second);
  objects.erase(it);
  if (h->counted) release(r);
  return true;
}

TupleInfo *scanInfoOf(int32_t serial) {
  TupleInfo *found = nullptr;
  // Ordinary tuples have scanOf 0, so without this return serial 0 would match one of them and the
  // next fetch would overwrite it.
  if (!serial) return nullptr;
  for (auto &[key, h] : registry().objects)
    if (auto *t = dynamic_cast<TupleInfo *>(h.get()); t && t->scanOf == serial) found = t;
  return found;
}

// Finds the owner by address: item must lie within the array of t. A nested tuple has an entry of
// its own, so its items lead to the inner information and not to the outer.
TupleInfo *ownerOfItem(const ValueInfoItem *item) {
  for (auto &[key, h] : registry().objects)
    if (auto *t = dynamic_cast<TupleInfo *>(h.get());
        t && !t->items.empty() && item >= t->items.data() && item < t->items.data() + t->items.size())
      return t;
  return nullptr;
}

void dropHandouts() {
  Registry &r = registry();
  // While this is set, TupleInfo destructors skip clear, so nothing is given back to a world that
  // is going away. It must be reset afterwards, or later tuples would keep their blocks.
  r.dropping = true;
  r.objects.clear();
  r.dropping = false;
  r.slot = MethodSlot{};
}

MethodSlot &methodSlotState() { return registry().slot; }

// ---- encoding ----------------------------------------------------------------------------------

namespace {
template <class T>
void put(std::string &out, const T &v) {
  out.append(reinterpret_cast<const char *>(&v), sizeof v);
}
template <class T>
T get(std::string_view &in) {
  // With too few bytes left the result is zero and the view is emptied, so the reads that follow
  // give zero too and a truncated input ends without reading past its end.
  T v{};
  if (in.size() >= sizeof v) {
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
  } else {
    in = {};
  }
  return v;
}

// Nothing in the bytes names the fields, so the order here and in decodeFrom must stay the same.
// Lengths precede what they count: a body "abc" is written as 3 and then its three bytes.
void encodeInto(std::string &out, const Value &v) {
  put(out, static_cast<uint8_t>(v.kind));
  // reserved may carry the tuple mark, which belongs to the stored cell and not to the value; it
  // is cleared in a copy so that it never reaches the bytes.
  ValueCell cell = v.cell;
  cell.reserved = 0;
  put(out, cell);
  put(out, static_cast<uint32_t>(v.body.size()));
  out += v.body;
  put(out, v.collectionKind);
  put(out, v.elementClass);
  put(out, v.elementFlags);
  put(out, static_cast<uint32_t>(v.items.size()));
  for (const Value &item : v.items) encodeInto(out, item);
}

Value decodeFrom(std::string_view &in) {
  Value v;
  v.kind = static_cast<Value::Kind>(get<uint8_t>(in));
  v.cell = get<ValueCell>(in);
  const uint32_t n = get<uint32_t>(in);
  v.body.assign(in.substr(0, n));
  // substr shortens itself but remove_prefix may not go past the end: a length of 10 with 4 bytes
  // left gives a body of 4 and an empty view.
  in.remove_prefix(std::min<size_t>(n, in.size()));
  v.collectionKind = get<uint32_t>(in);
  v.elementClass = get<ValueCell>(in);
  v.elementFlags = get<uint32_t>(in);
  const uint32_t count = get<uint32_t>(in);
  // The test for an empty view ends the loop when the count promises more items than the bytes
  // hold.
  for (uint32_t i = 0; i < count && !in.empty(); ++i) v.items.push_back(decodeFrom(in));
  return v;
}
}  // namespace

std::string encode(const Value &v) {
  std::string out;
  encodeInto(out, v);
  return out;
}

Value decode(std::string_view bytes) { return decodeFrom(bytes); }

// ---- inline multi-valued fields ---------------------------------------------------------------------

namespace {
// The class word of an item that holds a multi-valued field inline (flag 0x400000).
constexpr uint16_t kInlineClass = 0x7C20;

// The unused parameter gives it the same shape as keep in fillTupleInfo, so that elementCell can
// call either.
void *resultBlock(const void *bytes, size_t size, void *) {
  void *p = giveBlock(KYT_RESULT_AREA_POOL, static_cast<int32_t>(size));
  if (size) std::memcpy(p, bytes, size);
  return p;
}
}  // namespace

// The length goes first because the reader receives a bare pointer: an encoding of 60 bytes makes
// a block of 64.
std::string inlineBlock(const Value &collection) {
  std::string bytes = encode(collection);
  std::string out;
  put(out, static_cast<uint32_t>(bytes.size()));
  return out + bytes;
}

Value fromInlineBlock(const void *block) {
  uint32_t n = 0;
  std::memcpy(&n, block, sizeof n);
  return decode(std::string_view(static_cast<const char *>(block) + sizeof n, n));
}

// ---- values as cells ----------------------------------------------------------------------------

void materialize(const Value &v, ValueCell *cell) {
  StoredCollection &c = newCollection(v.collectionKind, v.elementClass, cell);
  c.elementFlags = v.elementFlags;
  for (const Value &e : v.items) {
    if (e.kind == Value::Kind::Tuple) {
      // A tuple element is kept as its encoded bytes. The pointer is cleared because value
      // information can be given back while the collection lives on, and the tag tells readers to
      // decode the body.
      OwnedElement stored;
      stored.cell = e.cell;
      stored.cell.reserved = kTupleElementTag;
      stored.cell.payload.p = nullptr;
      stored.body = encode(e);
      appendElement(c, stored.view());
    } else {
      appendElement(c, StoredElement{e.cell, e.body});
    }
  }
}

ValueCell handOutValue(const Value &v) {
  switch (v.kind) {
    case Value::Kind::Nil: return ValueCell{0, KYT_NIL, 0, {}};
    case Value::Kind::Empty: return ValueCell{0, KYT_EMPTY, 0, {}};
    case Value::Kind::Scalar: return elementCell(StoredElement{v.cell, v.body}, resultBlock, nullptr);
    case Value::Kind::Collection: {
      ValueCell cell{};
      materialize(v, &cell);
      world().schema.temporaries.insert(cell.payload.i);
      return cell;
    }
    case Value::Kind::Tuple: {
      TupleInfo *info = newTupleInfo(v);
      ValueCell cell{v.cell.family, v.cell.classNumber, 0, {}};
      // The same address is the key in the registry, so the pointer the library holds is the one
      // takeBack looks up.
      cell.payload.p = &info->info;
      return cell;
    }
  }
  return ValueCell{0, KYT_NIL, 0, {}};
}

// ---- tuples ---------------------------------------------------------------------------------------

int32_t widthOf(int32_t cls) {
  switch (cls) {
    case KYT_SHORT: return 2;
    case KYT_INTEGER: case KYT_FLOAT: return 4;
    case KYT_BOOLEAN: return 1;
    case KYT_DATE: case KYT_REAL: return 8;
    case KYT_TIME: return 24;
    case KYT_TIMESTAMP: return 32;
    case KYT_STRING: case KYT_BYTESEQUENCE: case KYT_DECIMAL: return 0;
    default: return 8;
  }
}

namespace {
// A field's width: by its declared type (a Decimal's packed length), else by its value's class.
int32_t fieldWidth(const Value &v, const TypeDecl *type) {
  // The declared type goes first because a nil value says nothing of its field: a nil in an
  // integer field still has width 4.
  const int32_t cls = type ? type->cls.payload.i : v.cell.classNumber;
  return cls == KYT_DECIMAL && type ? type->typeParams[1] : widthOf(cls);
}

// The declared fields of a tuple class, in position order.
std::vector<const Selector *> fieldsOf(uint16_t family, int32_t number) {
  const ClassRecord *c = model().cls(family, number);
  return c ? model().fields(*c) : std::vector<const Selector *>{};
}

uint32_t flagsOf(const Value &v) {
  switch (v.kind) {
    case Value::Kind::Collection: return KYT_SEL_INSTANCE_DATA | KYT_SEL_COLLECTION | v.collectionKind;
    case Value::Kind::Tuple: return KYT_SEL_INSTANCE_DATA | KYT_SEL_TUPLE;
    case Value::Kind::Scalar:
      return v.cell.classNumber == KYT_STRING || v.cell.classNumber == KYT_BYTESEQUENCE
                 ? KYT_VI_STRING : KYT_VI_FIXED;
    default: return KYT_VI_STRING;
  }
}
}  // namespace

TupleInfo::~TupleInfo() {
  if (!registry().dropping) clear();
}

void TupleInfo::clear() {
  for (ValueInfoItem &item : items)
    if ((item.flags & KYT_VI_INLINE_MULTI) && item.value.classNumber == kInlineClass && item.value.payload.p) {
      // The pointer is cleared once the block is back, so a second clear, such as the destructor's
      // after a refill, does not return it again.
      takeBackBlock(KYT_RESULT_AREA_POOL, item.value.payload.p);
      item.value.payload.p = nullptr;
    }
  for (const ValueCell &c : owned) deleteCollection(c);
  owned.clear();
}

void fillTupleInfo(const Value &tuple, TupleInfo &t) {
  // Must come before the assignment below, which overwrites the items and with them the pointers
  // to their inline blocks.
  t.clear();
  const std::vector<const Selector *> fields = fieldsOf(tuple.cell.family, tuple.cell.classNumber);
  t.items.assign(tuple.items.size(), ValueInfoItem{});
  t.bodies.clear();
  // Copies a body into t.bodies and returns its address. A deque leaves earlier strings in place
  // when it grows at the end, so the pointers already in items stay valid; a vector would move
  // them.
  auto keep = [](const void *bytes, size_t size, void *context) -> void * {
    auto &bodies = *static_cast<std::deque<std::string> *>(context);
    bodies.emplace_back(static_cast<const char *>(bytes), size);
    bodies.back().push_back('\0');
    return bodies.back().data();
  };
  for (size_t i = 0; i < tuple.items.size(); ++i) {
    const Value &field = tuple.items[i];
    // Null when the class is unknown or the tuple has more values than declared fields; width and
    // flags then come from the value itself.
    const TypeDecl *type = i < fields.size() ? &fields[i]->type : nullptr;
    ValueInfoItem &item = t.items[i];
    item.position = static_cast<int32_t>(i + 1);
    item.size = fieldWidth(field, type);
    item.flags = type ? type->flags : flagsOf(field);
    if (field.kind == Value::Kind::Collection) {
      const std::string block = inlineBlock(field);
      item.flags |= KYT_VI_INLINE_MULTI;
      item.value = ValueCell{field.elementClass.family, kInlineClass, 0, {}};
      item.value.payload.p = resultBlock(block.data(), block.size(), nullptr);
    } else if (field.kind == Value::Kind::Tuple) {
      // The inner tuple is a handout with its own count. clear on the outer one does not touch it;
      // it is given back by its own address.
      TupleInfo *inner = newTupleInfo(field);
      item.value = ValueCell{field.cell.family, field.cell.classNumber, 0, {}};
      item.value.payload.p = &inner->info;
    } else {
      if (field.isNil()) item.flags |= KYT_VI_NIL;
      item.value = field.kind == Value::Kind::Scalar ? elementCell(StoredElement{field.cell, field.body}, keep, &t.bodies)
                                                     : field.cell;
    }
  }
  // Comes last because info points into the vector: after a change in the size of items both
  // members have to be set again.
  t.info.count = static_cast<int32_t>(t.items.size());
  t.info.items = t.items.empty() ? nullptr : t.items.data();
}

TupleInfo *newTupleInfo(const Value &tuple, int32_t scanOf) {
  auto t = std::make_unique<TupleInfo>();
  t->resource = Resource::ValueInfo;
  t->scanOf = scanOf;
  TupleInfo *raw = t.get();
  fillTupleInfo(tuple, *raw);
  handOut(&raw->info, std::move(t));
  return raw;
}

Value tupleValue(const ValueCell &cell) {
  std::vector<Value> fields;
  if (const auto *info = static_cast<const OidValueInfo *>(cell.payload.p)) {
    for (int32_t i = 0; i < info->count; ++i) {
      const ValueInfoItem &item = info->items[i];
      // Positions count from 1 and choose the slot, so items may come in any order: a lone item
      // with position 3 gives three fields, the first two left as default Values. A position of 0
      // or less falls back to the index.
      const size_t at = item.position > 0 ? static_cast<size_t>(item.position - 1) : static_cast<size_t>(i);
      if (fields.size() <= at) fields.resize(at + 1);
      fields[at] = (item.flags & KYT_VI_INLINE_MULTI) && item.value.classNumber == kInlineClass && item.value.payload.p
                       ? fromInlineBlock(item.value.payload.p)
                       : Value::of(item.value);
    }
  }
  return Value::tuple(cell.family, cell.classNumber, std::move(fields));
}

bool isTupleElement(const StoredElement &e) { return e.cell.reserved == kTupleElementTag; }

OwnedElement storeTuple(const ValueCell &tuple) {
  OwnedElement e;
  e.cell = ValueCell{tuple.family, tuple.classNumber, kTupleElementTag, {}};
  e.body = encode(tupleValue(tuple));
  return e;
}

// The class is recorded twice, in the element's cell and inside the encoded body, so the body is
// decoded, changed and encoded again to keep the two in step.
void retagTuple(OwnedElement &e, const ValueCell &elementClass) {
  if (!isTupleElement(e.view()) || e.cell.classNumber == static_cast<uint16_t>(elementClass.payload.i)) return;
  Value v = decode(e.body);
  v.cell.family = elementClass.family;
  v.cell.classNumber = static_cast<uint16_t>(elementClass.payload.i);
  e.cell.family = v.cell.family;
  e.cell.classNumber = v.cell.classNumber;
  e.body = encode(v);
}

ValueCell handOutTuple(const StoredElement &e, int32_t collectionSerial) {
  const Value v = decode(e.body);
  ValueCell cell{v.cell.family, v.cell.classNumber, 0, {}};
  // During a scan the same information is refilled, so the pointer stays but its contents last
  // only until the next fetch. Otherwise the tuple gets a counted handout of its own.
  if (TupleInfo *scan = scanInfoOf(collectionSerial)) {
    fillTupleInfo(v, *scan);
    cell.payload.p = &scan->info;
  } else {
    cell.payload.p = &newTupleInfo(v)->info;
  }
  return cell;
}

// ---- what a collection takes ------------------------------------------------------------------------

bool fitsByModel(const ValueCell &elementClass, const ValueCell &value) {
  const SchemaModel &m = model();
  const ClassRecord *into = m.cls(elementClass);
  if (!into) return false;
  // A generic tuple names no class to compare, so a tuple class as target and present value
  // information are enough; the fields are not compared here.
  if (value.family == KYT_SYSTEM_FAMILY && value.classNumber == KYT_TUPLE) return into->tuple && value.payload.p;
  if (value.classNumber <= KYT_CLASS_OBJECT || into->tuple) return false;
  const ClassRecord *of = m.cls(value.family, value.classNumber);
  // The direction matters: in the hr fixture a Student fits a collection of Person, but a Person
  // does not fit one of Student.
  return of && !of->tuple && m.isA(*of, *into);
}

}  // namespace standin
