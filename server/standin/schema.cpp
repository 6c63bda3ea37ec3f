// The schema model: its values, lookups, walks and layouts, and the builders of fixtures.
#include <server/schema.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "model.h"

namespace standin {

// ---- values ------------------------------------------------------------------------------------

namespace {
// The family is set to the system's; classObject() and object() overwrite it afterwards, and
// floatValue() overwrites the zero payload through the float member.
Value scalar(uint16_t cls, int32_t payload) {
  Value v;
  v.kind = Value::Kind::Scalar;
  v.cell = ValueCell{KYT_SYSTEM_FAMILY, cls, 0, {}};
  v.cell.payload.i = payload;
  return v;
}
// The payload stays zero and the value lives in body, the form ownElement() gives too. Equality
// can therefore compare cells byte by byte without meeting an address.
Value withBody(uint16_t cls, std::string body) {
  Value v;
  v.kind = Value::Kind::Scalar;
  v.cell = ValueCell{KYT_SYSTEM_FAMILY, cls, 0, {}};
  v.body = std::move(body);
  return v;
}
}  // namespace

Value Value::nil() { return Value{}; }
Value Value::empty() {
  Value v;
  v.kind = Kind::Empty;
  v.cell = ValueCell{0, KYT_EMPTY, 0, {}};
  return v;
}
Value Value::integer(int32_t x) { return scalar(KYT_INTEGER, x); }
Value Value::shortValue(int16_t x) { return scalar(KYT_SHORT, x); }
Value Value::boolean(bool b) { return scalar(KYT_BOOLEAN, b ? 1 : 0); }
Value Value::floatValue(float f) {
  Value v = scalar(KYT_FLOAT, 0);
  v.cell.payload.f = f;
  return v;
}
Value Value::real(double d) { return withBody(KYT_REAL, std::string(reinterpret_cast<const char *>(&d), sizeof d)); }
Value Value::string(std::string_view text) { return withBody(KYT_STRING, std::string(text)); }
Value Value::bytes(std::string_view b) { return withBody(KYT_BYTESEQUENCE, std::string(b)); }

// Builds the packed form that decimalOf() reads: a type header, then two digits a byte with the
// sign in the last half byte. "-12.5" with precision 5 and scale 2 becomes the digits 01250 and
// the bytes 01, 25 and 0 with the minus code. Characters other than digits, the point and a
// leading minus are passed over.
Value Value::decimal(std::string_view text, int precision, int scale) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string digits;
  // Counts the digits after the point; -1 means that no point has been met, so that integer digits
  // are not counted as fraction.
  int fraction = -1;
  for (char ch : text) {
    if (ch == '.') fraction = 0;
    else if (ch >= '0' && ch <= '9') {
      digits += ch;
      if (fraction >= 0) ++fraction;
    }
  }
  // The fraction is brought to exactly scale digits, padded with zeros or cut without rounding:
  // "1.29" at scale 1 gives 12. After that the position of the point is implied by scale alone.
  if (fraction < 0) fraction = 0;
  while (fraction < scale) digits += '0', ++fraction;
  while (fraction > scale) digits.pop_back(), --fraction;
  while (static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
  // Keeps the last precision digits. The loop above made sure that there are at least so many;
  // digits in excess fall off on the left, so "1234" with precision 3 and scale 0 keeps 234.
  digits = digits.substr(digits.size() - static_cast<size_t>(precision));
  const int length = precision / 2 + 1;
  // There are length * 2 - 1 digit places, always an odd number. An even precision leaves one
  // over, filled with a leading zero: precision 4 gives length 3, five places and one zero.
  std::string nibbles(static_cast<size_t>(length * 2 - 1 - precision), '0');
  nibbles += digits;
  DecimalTypeInfo type{'A', static_cast<uint8_t>(length), static_cast<uint8_t>(precision),
                       static_cast<uint8_t>(scale)};
  std::string body(reinterpret_cast<const char *>(&type), sizeof type);
  for (int i = 0; i < length; ++i) {
    const int hi = nibbles[2 * i] - '0';
    // The low half of the last byte lies one past the end of nibbles, and that is where the sign
    // goes.
    const int lo = 2 * i + 1 < static_cast<int>(nibbles.size()) ? nibbles[2 * i + 1] - '0'
                                                               : (negative ? KYT_DECIMAL_MINUS : KYT_DECIMAL_PLUS);
    body.push_back(static_cast<char>(hi << 4 | lo));
  }
  return withBody(KYT_DECIMAL, std::move(body));
}

Value Value::date(int year, int month, int day) {
  const DateValue d{'G', 1, static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day), 0};
  return withBody(KYT_DATE, std::string(reinterpret_cast<const char *>(&d), sizeof d));
}

// The number in the payload names the class this object stands for; the cell's own class number is
// that of class objects.
Value Value::classObject(uint16_t family, int32_t number) {
  Value v = scalar(KYT_CLASS_OBJECT, number);
  v.cell.family = family;
  return v;
}

Value Value::object(uint16_t family, uint16_t classNumber, int32_t serial) {
  Value v = scalar(classNumber, serial);
  v.cell.family = family;
  return v;
}

// The payload is left zero and no collection is created in the object store. Two collection values
// are equal by kind, element class, flags and items in order, whatever serials the stored
// collections they were read from had.
Value Value::collection(uint32_t kind, const ValueCell &elementClass, std::vector<Value> elements,
                        uint32_t elementFlags) {
  Value v;
  v.kind = Kind::Collection;
  v.cell = ValueCell{elementClass.family, collectionClassOf(kind), 0, {}};
  v.collectionKind = kind & KYT_COLLECTION_KIND_MASK;
  v.elementClass = elementClass;
  v.elementFlags = elementFlags;
  v.items = std::move(elements);
  return v;
}

Value Value::tuple(uint16_t family, uint16_t classNumber, std::vector<Value> fields) {
  Value v;
  v.kind = Kind::Tuple;
  v.cell = ValueCell{family, classNumber, 0, {}};
  v.items = std::move(fields);
  return v;
}

namespace {
// A tuple element holds all its fields encoded in its body, so it is decoded into a tuple value.
// The body of any other element is copied, because the element just views storage that it does not
// own.
Value ofElement(const StoredElement &e) {
  if (isTupleElement(e)) return decode(e.body);
  Value v;
  v.kind = Value::Kind::Scalar;
  v.cell = e.cell;
  v.body = std::string(e.body);
  return v;
}
}  // namespace

// The order of the tests matters: NIL and EMPTY are settled before the cell is taken for a handle,
// and a live collection before the payload is taken for a tuple's address. The result is a
// snapshot that later changes to the collection do not reach.
Value Value::of(const ValueCell &cell) {
  if (cell.classNumber == KYT_NIL) return nil();
  if (cell.classNumber == KYT_EMPTY) return empty();
  if (const StoredCollection *c = findCollection(cell)) {
    std::vector<Value> elements;
    elements.reserve(c->elements.size());
    for (const StoredElement &e : c->elements) elements.push_back(ofElement(e));
    return collection(c->kind, c->elementClass, std::move(elements), c->elementFlags);
  }
  if (cell.payload.p && model().isTupleClass(cell.family, cell.classNumber)) return tupleValue(cell);
  // The owned element is a temporary that lives until the end of this statement. Its view is good
  // for just that long, which is enough because ofElement() copies the body.
  return ofElement(ownElement(cell).view());
}

// Cells are compared as raw bytes, so every field and payload bit counts, and a builder of values
// must leave unused parts zero. The comparison of items recurses into nested values.
bool Value::operator==(const Value &o) const {
  auto same = [](const ValueCell &a, const ValueCell &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  return kind == o.kind && same(cell, o.cell) && body == o.body && collectionKind == o.collectionKind &&
         same(elementClass, o.elementClass) && elementFlags == o.elementFlags && items == o.items;
}

// ---- the model's lookups ---------------------------------------------------------------------------

const Family *SchemaModel::family(uint16_t number) const {
  auto it = families.find(number);
  return it == families.end() ? nullptr : &it->second;
}

// Schema::family() enters both the name and the alias in familyNames, so either one finds the
// family.
const Family *SchemaModel::familyNamed(std::string_view name) const {
  auto it = familyNames.find(std::string(name));
  return it == familyNames.end() ? nullptr : family(it->second);
}

// A class object carries its class number in the payload and the family in the cell; for a class
// of class the family is the system's. A cell of any other class, such as an instance, gives null.
const ClassRecord *SchemaModel::cls(const ValueCell &id) const {
  if (id.classNumber == KYT_CLASS_OBJECT) return cls(id.family, id.payload.i);
  if (id.classNumber == KYT_CLASS_OF_CLASS) return cls(KYT_SYSTEM_FAMILY, id.payload.i);
  return nullptr;
}

const ClassRecord *SchemaModel::cls(uint16_t f, int32_t number) const {
  auto it = classes.find(classKey(f, number));
  return it == classes.end() ? nullptr : &it->second;
}

ClassRecord *SchemaModel::cls(uint16_t f, int32_t number) {
  auto it = classes.find(classKey(f, number));
  return it == classes.end() ? nullptr : &it->second;
}

const ClassRecord *SchemaModel::classNamed(uint16_t f, std::string_view name) const {
  const Family *fam = family(f);
  if (!fam) return nullptr;
  auto it = fam->classes.find(std::string(name));
  return it == fam->classes.end() ? nullptr : cls(f, it->second);
}

const Instance *SchemaModel::instance(int32_t serial) const {
  auto it = instances.find(serial);
  return it == instances.end() ? nullptr : &it->second;
}

Instance *SchemaModel::instance(int32_t serial) {
  auto it = instances.find(serial);
  return it == instances.end() ? nullptr : &it->second;
}

const Procedure *SchemaModel::procedure(int32_t number) const {
  auto it = procedures.find(number);
  return it == procedures.end() ? nullptr : &it->second;
}

// A number the model does not know gives false, so callers may ask about any class number without
// looking it up first.
bool SchemaModel::isTupleClass(uint16_t f, int32_t number) const {
  const ClassRecord *c = cls(f, number);
  return c && c->tuple;
}

namespace {
// The record of that name in records (const or not), or null.
template <class Records>
auto named(Records &records, std::string_view name) -> decltype(records.data()) {
  // The search is linear, and among records of the same name the one added first is found. The
  // pointer leads into the container itself, so adding a record may invalidate it.
  for (auto &r : records)
    if (r.name == name) return &r;
  return nullptr;
}
}  // namespace

const LongTransaction *SchemaModel::longTransaction(std::string_view name) const { return named(longTransactions, name); }
LongTransaction *SchemaModel::longTransaction(std::string_view name) { return named(longTransactions, name); }
const Workspace *SchemaModel::workspace(std::string_view name) const { return named(workspaces, name); }
Workspace *SchemaModel::workspace(std::string_view name) { return named(workspaces, name); }
const Store *SchemaModel::store(std::string_view name) const { return named(stores, name); }

std::vector<const Family *> SchemaModel::familiesIn(std::string_view storeName) const {
  std::vector<const Family *> out;
  for (const auto &[number, f] : families)
    if (f.store == storeName) out.push_back(&f);
  // Sorted by number, so that the result does not depend on the order in which the map is walked.
  std::sort(out.begin(), out.end(), [](const Family *a, const Family *b) { return a->number < b->number; });
  return out;
}

// ---- walks ---------------------------------------------------------------------------------------

std::vector<const ClassRecord *> SchemaModel::superclasses(const ClassRecord &c) const {
  // A walk breadth first, nearest superclasses first, with out as both result and queue. If D has
  // the supers B and C, and both have A, the result is B, C, A. The start class is marked as seen,
  // so it is not listed and a cycle ends.
  std::vector<const ClassRecord *> out;
  std::unordered_set<ClassKey> seen{classKey(c.family, c.number)};
  // Step 0 expands c itself and step n the entry n - 1. An index is used because out grows during
  // the loop and iterators into it could become invalid.
  for (size_t next = 0;; ++next) {
    const ClassRecord &from = next == 0 ? c : *out[next - 1];
    for (const ValueCell &s : from.supers) {
      const ClassRecord *super = cls(s);
      // A superclass the model does not know is skipped, and one reached by two paths keeps its
      // first place.
      if (super && seen.insert(classKey(super->family, super->number)).second) out.push_back(super);
    }
    if (next >= out.size()) break;
  }
  return out;
}

// Classes record just their superclasses, so the reverse links are built anew from the whole model
// on each call. The walk then goes depth first with each class before its subclasses: if A has the
// children B and C, and both have D, the result is B, D, C.
std::vector<const ClassRecord *> SchemaModel::subclasses(const ClassRecord &c) const {
  std::unordered_map<ClassKey, std::vector<const ClassRecord *>> children;
  for (const auto &[key, k] : classes)
    for (const ValueCell &s : k.supers) children[classKey(s.family, s.payload.i)].push_back(&k);
  // The children are put in order of class key, so that the walk gives the same order whatever the
  // order of the map.
  for (auto &[key, list] : children)
    std::sort(list.begin(), list.end(), [](const ClassRecord *a, const ClassRecord *b) {
      return classKey(a->family, a->number) < classKey(b->family, b->number);
    });
  std::vector<const ClassRecord *> out;
  std::unordered_set<ClassKey> seen{classKey(c.family, c.number)};
  std::function<void(const ClassRecord &)> walk = [&](const ClassRecord &k) {
    auto it = children.find(classKey(k.family, k.number));
    if (it == children.end()) return;
    for (const ClassRecord *child : it->second)
      if (seen.insert(classKey(child->family, child->number)).second) {
        out.push_back(child);
        walk(*child);
      }
  };
  walk(c);
  return out;
}

// Records are compared by address, so both must come from the same model; a record from before a
// copy by SchemaHolder::write() would not match. A class counts as being one of itself.
bool SchemaModel::isA(const ClassRecord &sub, const ClassRecord &c) const {
  if (&sub == &c) return true;
  for (const ClassRecord *s : superclasses(sub))
    if (s == &c) return true;
  return false;
}

namespace {
// A selector's rank in a lookup of scope: the lowest wins; -1 where the scope does not take it.
int rankIn(uint32_t kind, SelectorScope scope, uint32_t wanted) {
  const bool instanceData = kind == KYT_SEL_INSTANCE_DATA, classData = kind == KYT_SEL_CLASS_DATA;
  // The argument wanted matters for Kind alone. Any takes a selector of whatever kind; the other
  // scopes refuse those they do not name.
  switch (scope) {
    case SelectorScope::Any: return instanceData || kind == 0x50 ? 0 : 1;
    case SelectorScope::ClassLevel: return classData ? 0 : kind == 0x40 ? 1 : -1;
    case SelectorScope::Kind: return kind == wanted ? 0 : -1;
    case SelectorScope::Data: return instanceData ? 0 : classData ? 1 : -1;
    case SelectorScope::InstanceLevel: return instanceData ? 0 : kind == 0x50 ? 1 : classData ? 2 : -1;
  }
  return -1;
}
}  // namespace

// A nearer class wins before rank is looked at: with scope Data, class data in c hides instance
// data of the same name in a superclass. Rank decides between selectors of one class. The definer
// is written on a hit alone, so a caller that tests it must set it to null first.
const Selector *SchemaModel::selector(const ClassRecord &c, std::string_view name, SelectorScope scope,
                                      uint32_t kind, const ClassRecord **definer) const {
  auto findIn = [&](const ClassRecord &k) -> const Selector * {
    auto it = k.byName.find(std::string(name));
    if (it == k.byName.end()) return nullptr;
    const Selector *found = nullptr;
    int best = -1;
    // The entries are indexes into selectors, in order of declaration. Since a later one must have
    // a strictly lower rank to replace the one found, the first declared wins a tie.
    for (uint32_t place : it->second) {
      const Selector &s = k.selectors[place];
      const int rank = rankIn(s.kind(), scope, kind);
      if (rank >= 0 && (!found || rank < best)) found = &s, best = rank;
    }
    return found;
  };
  if (const Selector *s = findIn(c)) {
    if (definer) *definer = &c;
    return s;
  }
  for (const ClassRecord *super : superclasses(c))
    if (const Selector *s = findIn(*super)) {
      if (definer) *definer = super;
      return s;
    }
  return nullptr;
}

std::vector<SchemaModel::Visible> SchemaModel::visibleSelectors(const ClassRecord &c, bool inherited) const {
  std::vector<Visible> out;
  std::unordered_set<std::string> seen;  // name and kind
  // The kind is part of the key, so a method and a data member of the same name are both listed.
  // The zero byte keeps the name apart from the kind.
  auto keyOf = [](const Selector &s) { return s.name + '\0' + static_cast<char>(s.kind()); };
  // The first selector seen with a given name and kind is kept. As the inherited list starts at
  // the root, the entry there is the topmost definition, whereas selector() finds the nearest.
  auto addOwn = [&](const ClassRecord &k) {
    for (const Selector &s : k.selectors)
      if (seen.insert(keyOf(s)).second) out.push_back({&s, &k});
  };
  if (inherited) {
    // From the root down: the superclasses' selectors before those of the classes below them.
    std::vector<const ClassRecord *> supers = superclasses(c);
    std::reverse(supers.begin(), supers.end());
    for (const ClassRecord *s : supers) addOwn(*s);
    addOwn(c);
    return out;
  }
  // A class's own list starts with the identity of its instances, wherever it is defined.
  const ClassRecord *definer = nullptr;
  const Selector *oid = selector(c, "oid", SelectorScope::Kind, KYT_SEL_INSTANCE_DATA, &definer);
  // A class that defines oid itself, as the Composite of a family does, lists it at its declared
  // place through addOwn().
  if (oid && definer != &c) {
    seen.insert(keyOf(*oid));
    out.push_back({oid, definer});
  }
  addOwn(c);
  return out;
}

// The order is that of the class's own positions, not of declaration. The sort is stable, so
// fields without a position, which count as 0, come first and keep the order of
// visibleSelectors().
std::vector<const Selector *> SchemaModel::fields(const ClassRecord &c) const {
  std::vector<const Selector *> out;
  for (const Visible &v : visibleSelectors(c, true))
    if (v.selector->kind() == KYT_SEL_INSTANCE_DATA) out.push_back(v.selector);
  std::stable_sort(out.begin(), out.end(), [&](const Selector *a, const Selector *b) {
    return position(c, a->name) < position(c, b->name);
  });
  return out;
}

// Positions count from 1, and 0 says that the class has no such field. The slot in an instance's
// values is the position less one.
int32_t SchemaModel::position(const ClassRecord &c, std::string_view name) const {
  auto it = c.positions.find(std::string(name));
  return it == c.positions.end() ? 0 : it->second;
}

// Gives a position to each instance data member that has none yet, in root and in the classes
// below it, which inherit it. Positions already given stay, so the values of existing instances
// keep their meaning. Numbering is per class: a field added to a class with 2 fields gets 3 there,
// but 4 in a subclass that already uses 3 for its own.
void SchemaModel::layout(const ClassRecord &root) {
  std::vector<const ClassRecord *> all{&root};
  for (const ClassRecord *s : subclasses(root)) all.push_back(s);
  for (const ClassRecord *k : all) {
    // The walks return const records, so the record to change is fetched again by its key.
    ClassRecord &c = *cls(k->family, k->number);
    int32_t next = 1;
    // Numbering goes on after the highest position in use, so a gap left by place() is not filled.
    for (const auto &[name, p] : c.positions) next = std::max(next, p + 1);
    for (const Visible &v : visibleSelectors(c, true))
      if (v.selector->kind() == KYT_SEL_INSTANCE_DATA && !c.positions.count(v.selector->name))
        c.positions[v.selector->name] = next++;
  }
}

// ---- the world's model -------------------------------------------------------------------------------

SchemaModel buildSystemModel();  // fixtures.cpp

SchemaHolder::SchemaHolder() {
  // This static pointer holds a reference for good. A holder that still shares the base therefore
  // sees a use count above 1 in write() and copies before it changes anything, which is what makes
  // casting the const away below acceptable.
  static const std::shared_ptr<const SchemaModel> base =
      std::make_shared<const SchemaModel>(buildSystemModel());
  // Every new world starts from the same system families; the first change copies them.
  model_ = std::const_pointer_cast<SchemaModel>(base);
}

// Copies the model while another holder shares it, and edits in place once this holder is the sole
// owner. The first call can thus replace the model: pointers and references taken from model()
// before it still lead into the old copy, so take them afterwards.
SchemaModel &SchemaHolder::write() {
  if (model_.use_count() > 1) model_ = std::make_shared<SchemaModel>(*model_);
  return *model_;
}

const SchemaModel &model() { return world().schema.model.read(); }
SchemaModel &editModel() { return world().schema.model.write(); }

// ---- declared types --------------------------------------------------------------------------------

namespace types {
namespace {
TypeDecl fixed(int32_t number, std::string name) { return system(number, std::move(name), KYT_SEL_FIXED_SCALAR); }
}  // namespace

// Both names are given here, so nameType() leaves such a type as it is and needs no model to
// complete it.
TypeDecl system(int32_t number, std::string className, uint32_t flags) {
  TypeDecl t;
  t.cls = classId(KYT_SYSTEM_FAMILY, number);
  t.family = "systemCF";
  t.className = std::move(className);
  t.flags = flags;
  return t;
}
TypeDecl integer() { return fixed(KYT_INTEGER, "Integer"); }
TypeDecl shortInteger() { return fixed(KYT_SHORT, "Short"); }
TypeDecl floating() { return fixed(KYT_FLOAT, "Float"); }
TypeDecl real() { return fixed(KYT_REAL, "Real"); }
TypeDecl boolean() { return fixed(KYT_BOOLEAN, "Boolean"); }
TypeDecl string(int32_t length) {
  TypeDecl t = system(KYT_STRING, "String");
  t.size = length;
  return t;
}
TypeDecl bytes(int32_t length) {
  TypeDecl t = system(KYT_BYTESEQUENCE, "ByteSequence");
  t.size = length;
  return t;
}
TypeDecl decimal(int precision, int scale) {
  TypeDecl t = fixed(KYT_DECIMAL, "Decimal");
  // The same four bytes, in the same order, as the header Value::decimal() writes: two digits a
  // byte with half a byte for the sign, so precision 5 takes 3 bytes.
  t.typeParams = {'A', static_cast<uint8_t>(precision / 2 + 1), static_cast<uint8_t>(precision),
                  static_cast<uint8_t>(scale)};
  return t;
}
TypeDecl date() { return fixed(KYT_DATE, "Date"); }
TypeDecl time(int precision) {
  TypeDecl t = fixed(KYT_TIME, "Time");
  // The second byte, 24, equals the size storedBodySize() keeps for a Time, as the 32 in
  // timestamp() does for a TimeStamp. The precision sits where a Decimal has its scale.
  t.typeParams = {0, 24, 0, static_cast<uint8_t>(precision)};
  return t;
}
TypeDecl timestamp(int precision) {
  TypeDecl t = fixed(KYT_TIMESTAMP, "TimeStamp");
  t.typeParams = {0, 32, 0, static_cast<uint8_t>(precision)};
  return t;
}
TypeDecl voidType() { return system(KYT_EMPTY, "Void"); }
// The names stay empty until a builder passes the type to nameType(), which fills them in if the
// model knows the class by then.
TypeDecl of(uint16_t family, int32_t number) {
  TypeDecl t;
  t.cls = classId(family, number);
  return t;
}
// The counterpart of of(): names without a class id. They are kept as given, and nothing here
// checks that such a class exists.
TypeDecl named(std::string family, std::string className) {
  TypeDecl t;
  t.family = std::move(family);
  t.className = std::move(className);
  return t;
}
TypeDecl tupleOf(uint16_t family, int32_t number) {
  TypeDecl t = of(family, number);
  t.flags |= KYT_SEL_TUPLE | 1;
  return t;
}
namespace {
// The declaration goes on describing the element, and the flags say that it comes in a collection.
// The kind is merged in with an or, so the argument must not be a collection type already, or the
// two kinds would mix.
TypeDecl collectionOf(uint32_t kind, TypeDecl t) {
  t.flags |= KYT_SEL_COLLECTION | kind;
  return t;
}
}  // namespace
TypeDecl bagOf(TypeDecl element) { return collectionOf(KYT_BAG, std::move(element)); }
TypeDecl setOf(TypeDecl element) { return collectionOf(KYT_SET, std::move(element)); }
TypeDecl arrayOf(int32_t size, TypeDecl element) {
  element.arraySize = size;
  return collectionOf(KYT_ARRAY, std::move(element));
}
TypeDecl listOf(TypeDecl element) { return collectionOf(KYT_LIST, std::move(element)); }
TypeDecl iteratorOf(TypeDecl element) {
  element.flags |= KYT_SEL_ITERATOR;
  return element;
}
TypeDecl classObjects(TypeDecl element) {
  element.flags |= KYT_SEL_CLASS_OBJECT;
  return element;
}
}  // namespace types

// ---- builders --------------------------------------------------------------------------------------

namespace {
// Fills the stored names of a type declared by its class.
void nameType(const SchemaModel &m, TypeDecl &t) {
  // Names already present win, and a type without a class object as its id has nothing to look up.
  // A class or family unknown to the model leaves the names empty.
  if (!t.family.empty() || t.cls.classNumber != KYT_CLASS_OBJECT) return;
  const ClassRecord *c = m.cls(t.cls);
  const Family *f = c ? m.family(c->family) : nullptr;
  if (!c || !f) return;
  t.family = f->name;
  t.className = c->name;
}

// Results and parameters keep the fixed-size mark only for dates and times.
TypeDecl signatureType(const SchemaModel &m, TypeDecl t) {
  nameType(m, t);
  // The family is tested as well as the number, because class numbers are counted per family and
  // another family may use the same ones.
  const bool chrono = t.cls.family == KYT_SYSTEM_FAMILY &&
                      (t.cls.payload.i == KYT_DATE || t.cls.payload.i == KYT_TIME || t.cls.payload.i == KYT_TIMESTAMP);
  if (!chrono) t.flags &= ~uint32_t{KYT_SEL_FIXED_SCALAR};
  // Takes off exactly what types::tupleOf() puts on.
  t.flags &= ~uint32_t{KYT_SEL_TUPLE | 1};
  return t;
}
}  // namespace

// The record is looked up on each call. It must exist: Schema puts the class into the model before
// it makes a builder for it.
ClassRecord &ClassBuilder::record() { return *m_.cls(family_, number_); }

// Files the selector under its name and remembers that name in last_, on which mandatory(),
// unique(), byDefault(), note() and label() then act. The returned reference is good until the
// next selector is added to the class.
Selector &ClassBuilder::add(Selector s) {
  ClassRecord &c = record();
  last_ = s.name;
  // The size before the append is the index the new selector will have, so this line must come
  // before the push_back, which also moves the name away.
  c.byName[s.name].push_back(static_cast<uint32_t>(c.selectors.size()));
  c.selectors.push_back(std::move(s));
  // Just instance data takes up a position. The layout must follow the append, since it finds new
  // fields by walking the selectors.
  if (c.selectors.back().kind() == KYT_SEL_INSTANCE_DATA) m_.layout(c);
  return record().selectors.back();
}

ClassBuilder &ClassBuilder::describe(std::string text) {
  record().description = std::move(text);
  return *this;
}
ClassBuilder &ClassBuilder::size(int32_t words) {
  record().size = words;
  return *this;
}
ClassBuilder &ClassBuilder::notBuilt() {
  record().built = false;
  return *this;
}
// The first call replaces the Composite that Schema::cls() puts in as the default superclass, and
// further calls add to the list: super(f, 100) and then super(f, 101) leave 100 and 101. Composite
// is recognized by its number in whatever family. The positions the class already has are kept.
ClassBuilder &ClassBuilder::super(uint16_t family, int32_t number) {
  ClassRecord &c = record();
  c.supers.erase(std::remove_if(c.supers.begin(), c.supers.end(),
                                [](const ValueCell &s) { return s.payload.i == KYT_COMPOSITE; }),
                 c.supers.end());
  c.supers.push_back(classId(family, number));
  m_.layout(c);
  return *this;
}

ClassBuilder &ClassBuilder::data(std::string name, TypeDecl type) {
  nameType(m_, type);
  // The kind bits are replaced and the other flags kept, so collection and class object marks
  // survive.
  type.flags = (type.flags & ~uint32_t{KYT_SEL_KIND_MASK}) | KYT_SEL_INSTANCE_DATA;
  Selector s;
  s.name = std::move(name);
  s.type = std::move(type);
  add(std::move(s));
  return *this;
}

// The value is kept in the selector itself, so class data takes no position and no slot in the
// instances.
ClassBuilder &ClassBuilder::classData(std::string name, TypeDecl type, Value value) {
  nameType(m_, type);
  type.flags = (type.flags & ~uint32_t{KYT_SEL_KIND_MASK}) | KYT_SEL_CLASS_DATA;
  Selector s;
  s.name = std::move(name);
  s.type = std::move(type);
  s.classValue = std::move(value);
  add(std::move(s));
  return *this;
}

namespace {
Selector &lastOf(ClassRecord &c, const std::string &name) {
  // One name can stand for several selectors of different kinds, and the last index is the one
  // just added. at() throws if the class has no selector of that name, so a modifier must come
  // after the member it modifies.
  return c.selectors[c.byName.at(name).back()];
}
}  // namespace

ClassBuilder &ClassBuilder::mandatory() {
  lastOf(record(), last_).type.flags |= KYT_SEL_MANDATORY;
  return *this;
}
ClassBuilder &ClassBuilder::unique() {
  lastOf(record(), last_).type.flags |= KYT_SEL_UNIQUE;
  return *this;
}
ClassBuilder &ClassBuilder::byDefault(Value v) {
  Selector &s = lastOf(record(), last_);
  s.type.flags |= KYT_SEL_HAS_DEFAULT;
  s.defaultValue = std::move(v);
  return *this;
}
ClassBuilder &ClassBuilder::note(std::string description) {
  lastOf(record(), last_).description = std::move(description);
  return *this;
}

// Swaps rather than shifts: with oid 1, a 2 and b 3, placing b at 2 moves a to 3. A name without a
// position throws. Just this class's table changes, not those of its subclasses nor the values of
// existing instances, so call it before instances are filled.
ClassBuilder &ClassBuilder::place(const std::string &name, int32_t position) {
  ClassRecord &c = record();
  const int32_t old = c.positions.at(name);
  for (auto &[other, p] : c.positions)
    if (p == position) p = old;
  c.positions[name] = position;
  return *this;
}

ClassBuilder &ClassBuilder::method(uint32_t kind, std::string name, TypeDecl result,
                                   std::vector<Parameter> parameters, std::optional<std::string> source) {
  Procedure p;
  p.result = signatureType(m_, std::move(result));
  p.result.flags |= kind;
  for (Parameter &param : parameters) {
    param.type = signatureType(m_, std::move(param.type));
    // A parameter's collection mark carries 0x80000 beside the collection flag.
    if (param.type.flags & KYT_SEL_COLLECTION) param.type.flags |= 0x80000;
  }
  p.parameters = std::move(parameters);
  p.source = std::move(source);
  Selector s;
  s.name = std::move(name);
  // The type is copied before the next statement moves p away. The selector keeps the number of
  // the procedure, whose body stays in the model's table.
  s.type = p.result;
  s.procedure = Schema(m_).procedure(std::move(p));
  add(std::move(s));
  return *this;
}

// The key classes run parallel to the properties: each is the class that defines the property,
// which may be a superclass, or this class where the lookup finds nothing.
ClassBuilder &ClassBuilder::index(std::string name, std::vector<std::string> properties) {
  std::vector<ValueCell> keyClasses;
  for (const std::string &p : properties) {
    const ClassRecord *definer = nullptr;
    m_.selector(record(), p, SelectorScope::Data, 0, &definer);
    keyClasses.push_back(definer ? definer->id() : record().id());
  }
  record().indexes.push_back({std::move(name), std::move(properties), std::move(keyClasses)});
  return *this;
}

// Replaces the label Schema::procedure() gave by default. The last member added must be a method,
// since its procedure number is looked up.
ClassBuilder &ClassBuilder::label(int32_t label) {
  m_.procedures.at(lastOf(record(), last_).procedure).label = label;
  return *this;
}

// A trigger is a procedure listed apart from the selectors, so last_ does not change and a
// modifier after it still acts on the member added before.
ClassBuilder &ClassBuilder::trigger(std::string name, uint32_t flags, std::vector<std::string> properties,
                                    std::optional<std::string> source, std::string language,
                                    std::optional<std::string> description) {
  Procedure p;
  p.result = signatureType(m_, types::voidType());
  p.triggerFlags = flags;
  p.triggerProperties = std::move(properties);
  p.source = std::move(source);
  p.language = std::move(language);
  p.description = std::move(description);
  const int32_t number = Schema(m_).procedure(std::move(p));
  record().triggers.push_back({std::move(name), number});
  return *this;
}

// Writes the value into the slot of the field's position: position 3 is values[2]. A name the
// class has no position for is ignored.
InstanceBuilder &InstanceBuilder::set(const std::string &name, Value v) {
  Instance &obj = *m_.instance(serial_);
  const int32_t p = m_.position(*m_.cls(obj.family, obj.classNumber), name);
  if (p <= 0) return *this;
  // Fields may have been added to the class after the instance was made. The slots added in
  // between are default values, which are NIL.
  if (obj.values.size() < static_cast<size_t>(p)) obj.values.resize(static_cast<size_t>(p));
  obj.values[static_cast<size_t>(p - 1)] = std::move(v);
  return *this;
}
// The refusal is filed under the position the name has now, so place() must be called before it.
InstanceBuilder &InstanceBuilder::refuse(const std::string &name, int32_t status) {
  Instance &obj = *m_.instance(serial_);
  obj.refusedReads[m_.position(*m_.cls(obj.family, obj.classNumber), name)] = status;
  return *this;
}
InstanceBuilder &InstanceBuilder::deleted() {
  m_.instance(serial_)->deleted = true;
  return *this;
}
InstanceBuilder &InstanceBuilder::lockedBy(std::string longTransaction) {
  m_.instance(serial_)->lockedBy = std::move(longTransaction);
  return *this;
}
ValueCell InstanceBuilder::cell() const { return m_.instance(serial_)->cell(); }

namespace {
// The family must exist already, or at() throws. If the number is taken, its record is reused: it
// gets the new name and keeps its selectors and positions.
ClassRecord &newClass(SchemaModel &m, uint16_t family, int32_t number, std::string name) {
  ClassRecord &c = m.classes[classKey(family, number)];
  c.family = family;
  c.number = number;
  c.name = std::move(name);
  m.families.at(family).classes[c.name] = number;
  return c;
}
}  // namespace

// Enters the family and gives it a root class, Composite, with oid as its first field. This has to
// happen before Schema::cls() is called for the family, which hangs new classes below that root.
Family &Schema::family(uint16_t number, std::string name, std::string alias) {
  Family &f = m_.families[number];
  f.number = number;
  f.name = std::move(name);
  f.alias = std::move(alias);
  m_.familyNames[f.name] = number;
  m_.familyNames[f.alias] = number;
  newClass(m_, number, KYT_COMPOSITE, "Composite");
  ClassBuilder(m_, number, KYT_COMPOSITE).data("oid", types::of(number, KYT_COMPOSITE));
  return m_.families[number];
}

ClassBuilder Schema::cls(uint16_t family, int32_t number, std::string name) {
  ClassRecord &c = newClass(m_, family, number, std::move(name));
  if (number != KYT_COMPOSITE && m_.cls(family, KYT_COMPOSITE)) c.supers.push_back(classId(family, KYT_COMPOSITE));
  // Gives the new class its inherited positions at once, so oid from Composite has its place
  // before the class's own data is added.
  m_.layout(c);
  return ClassBuilder(m_, family, number);
}

// A tuple class gets no Composite above it and hence no oid: its first data member has position 1.
ClassBuilder Schema::tupleClass(uint16_t family, int32_t number, std::string name) {
  ClassRecord &c = newClass(m_, family, number, std::move(name));
  c.tuple = true;
  return ClassBuilder(m_, family, number);
}

// The class must exist. The instance starts with a NIL slot for each position up to the highest in
// use, so declare fields first; set() can still grow the values later.
InstanceBuilder Schema::instance(uint16_t family, int32_t classNumber) {
  const int32_t serial = m_.nextSerial++;
  Instance &obj = m_.instances[serial];
  obj.serial = serial;
  obj.family = family;
  obj.classNumber = static_cast<uint16_t>(classNumber);
  int32_t size = 0;
  for (const auto &[name, p] : m_.cls(family, classNumber)->positions) size = std::max(size, p);
  obj.values.resize(static_cast<size_t>(size));
  return InstanceBuilder(m_, serial);
}

// The reference leads into a growing container and may be invalid after the next long transaction
// is added; the same holds for workspace() and store().
LongTransaction &Schema::longTransaction(std::string name, std::string group) {
  LongTransaction &lt = m_.longTransactions.emplace_back();
  lt.name = std::move(name);
  lt.group = std::move(group);
  return lt;
}

Workspace &Schema::workspace(std::string name) {
  Workspace &w = m_.workspaces.emplace_back();
  w.name = std::move(name);
  return w;
}

Store &Schema::store(std::string name, int32_t pages, int32_t pageSize) {
  Store &st = m_.stores.emplace_back();
  st.name = std::move(name);
  st.id = m_.nextStoreId++;
  st.pages = pages;
  st.pageSize = pageSize;
  return st;
}

// Numbers the procedure and files it under that number. Without a label of its own it takes the
// number as its label.
int32_t Schema::procedure(Procedure p) {
  p.number = m_.nextProcedure++;
  if (!p.label) p.label = p.number;
  const int32_t number = p.number;
  m_.procedures[number] = std::move(p);
  return number;
}

// ---- the scene ------------------------------------------------------------------------------------

void setReservedWords(std::vector<std::string> words) {
  editModel().reservedWords = {words.begin(), words.end()};
}
void setMethodWords(std::vector<std::string> words) {
  editModel().methodWords = {words.begin(), words.end()};
}

void setTargetColumns(std::vector<Column> columns) {
  // Read before the next line moves the columns away. An empty list thus means that no columns are
  // set.
  world().schema.hasColumns = !columns.empty();
  world().schema.targetColumns = std::move(columns);
}
void setTargetUserTuple(const ValueCell &tupleClass) { world().schema.targetUserTuple = tupleClass; }

int temporaryCount() {
  int n = 0;
  // A temporary that was deleted leaves its serial in the set, so just those whose collection
  // still exists are counted.
  for (int32_t serial : world().schema.temporaries)
    if (world().objects.collections.find(serial)) ++n;
  return n;
}

// Takes a result off the books of temporaries without deleting it: the collection or tuple lives
// on, but no longer shows as held. A collection that was not a temporary is left as it is.
void adopt(const ValueCell &result) {
  if (isCollectionCell(result)) {
    world().schema.temporaries.erase(result.payload.i);
    return;
  }
  if (!result.payload.p || !model().isTupleClass(result.family, result.classNumber)) return;
  // Clearing the mark before the release makes a second call for the same tuple do nothing, so the
  // resource is given back once.
  if (Handout *h = findHandout(result.payload.p); h && h->counted) {
    h->counted = false;
    release(h->resource);
  }
}

}  // namespace standin
