// The schema model's changes for the edits of kyt.h, the tests they ask of it, and the digest of a
// class record.
#include <server/schema.h>

#include <algorithm>
#include <cstring>

#include "model.h"

namespace standin {

namespace {

// Calls f for every live instance of c or of a class below it, with the class it belongs to,
// until f answers true; whether one did.
template <class F>
bool anyInstance(const SchemaModel &m, const ClassRecord &c, F f) {
  // Walks the whole instance map, so a question about one small class still costs a pass over
  // everything stored. Deleted objects don't count, and an object whose class record can't be
  // found is skipped.
  for (const auto &[serial, obj] : m.instances) {
    if (obj.deleted) continue;
    const ClassRecord *k = m.cls(obj.family, obj.classNumber);
    if (k && m.isA(*k, c) && f(obj, *k)) return true;
  }
  return false;
}

}  // namespace

const ClassRecord *liveClass(const ValueCell *id) {
  const ClassRecord *c = id ? model().cls(*id) : nullptr;
  return c && !c->deleted ? c : nullptr;
}

// The callback accepts the first object it is given, so the walk ends at the first live instance
// of the class or of a subclass.
bool SchemaModel::hasInstances(const ClassRecord &c) const {
  return anyInstance(*this, c, [](const Instance &, const ClassRecord &) { return true; });
}

bool SchemaModel::holdsNil(const ClassRecord &c, std::string_view name) const {
  return anyInstance(*this, c, [&](const Instance &obj, const ClassRecord &k) {
    // The position is looked up in the instance's own class k, not in c, since a subclass keeps
    // its own position map.
    const int32_t p = position(k, name);
    // Positions count from 1. An object may hold fewer values than its class has positions, and
    // the absent ones count as NIL: with position 3 and two stored values, 3 > 2 answers true
    // without reading the array.
    return p > 0 && (static_cast<size_t>(p) > obj.values.size() || obj.values[static_cast<size_t>(p - 1)].isNil());
  });
}

// The answer is an index into c.selectors, or -1. One name can have several places, so the kind
// decides between them. Removing a selector shifts later places, so don't keep the index across
// removeSelector.
int64_t SchemaModel::own(const ClassRecord &c, std::string_view name, uint32_t kind) const {
  auto it = c.byName.find(std::string(name));
  if (it == c.byName.end()) return -1;
  for (uint32_t place : it->second)
    if (c.selectors[place].kind() == kind) return place;
  return -1;
}

const ClassRecord *SchemaModel::inheritedFrom(const ClassRecord &c, std::string_view name, uint32_t kind) const {
  // Each superclass is asked only for what it declares itself, so the result is the declaring
  // class, and the order of superclasses decides when several declare the name.
  for (const ClassRecord *s : superclasses(c))
    if (own(*s, name, kind) >= 0) return s;
  return nullptr;
}

// Call this once the selector is already gone. For root and each subclass it compares the recorded
// positions with the data names still visible, forgets the others, and sets their slots to NIL
// before layout runs again. Values aren't moved: if b at position 2 goes, values[1] becomes NIL
// and a at position 1 stays.
void SchemaModel::relayout(const ClassRecord &root) {
  std::vector<const ClassRecord *> all{&root};
  for (const ClassRecord *s : subclasses(root)) all.push_back(s);
  for (const ClassRecord *k : all) {
    std::unordered_set<std::string> seen;
    for (const Visible &v : visibleSelectors(*k, true))
      if (v.selector->kind() == KYT_SEL_INSTANCE_DATA) seen.insert(v.selector->name);
    ClassRecord &c = *cls(k->family, k->number);
    std::vector<int32_t> gone;
    // A name still visible by another route keeps its position and its data. The position is saved
    // before erase, which destroys the entry and returns the next iterator.
    for (auto it = c.positions.begin(); it != c.positions.end();)
      if (seen.count(it->first)) ++it;
      else gone.push_back(it->second), it = c.positions.erase(it);
    if (gone.empty()) continue;
    for (auto &[serial, obj] : instances) {
      // Only exact members of this class are touched; subclass objects get their turn with their
      // own list of positions.
      if (obj.family != c.family || obj.classNumber != c.number) continue;
      for (int32_t p : gone)
        if (static_cast<size_t>(p) <= obj.values.size()) obj.values[static_cast<size_t>(p - 1)] = Value::nil();
    }
  }
  layout(root);
}

Selector &SchemaModel::addSelector(ClassRecord &c, Selector s) {
  // The size is read before the push, so it equals the index the new selector is about to get.
  c.byName[s.name].push_back(static_cast<uint32_t>(c.selectors.size()));
  c.selectors.push_back(std::move(s));
  if (c.selectors.back().kind() == KYT_SEL_INSTANCE_DATA) layout(c);
  // The reference points into the vector, so the next added or removed selector can invalidate it.
  return c.selectors.back();
}

void SchemaModel::removeSelector(ClassRecord &c, size_t place) {
  const Selector &s = c.selectors[place];
  // Kind and procedure are read before the erase below, after which s no longer refers to this
  // selector.
  const bool data = s.kind() == KYT_SEL_INSTANCE_DATA;
  if (s.procedure && s.kind() >= 0x40) procedures.erase(s.procedure);
  c.selectors.erase(c.selectors.begin() + static_cast<std::ptrdiff_t>(place));
  // Erasing moves every later selector down one place, so the name index is rebuilt: with place 1
  // of three removed, the former place 2 is now 1. It must be right before relayout looks at the
  // class.
  c.byName.clear();
  for (size_t i = 0; i < c.selectors.size(); ++i) c.byName[c.selectors[i].name].push_back(static_cast<uint32_t>(i));
  if (data) relayout(c);
}

// ---- the digest of a class ---------------------------------------------------------------------

namespace {

// Pieces joined by '|': texts, numbers, cells, types, optional texts and values.
class Digest {
 public:
  // The separator follows every piece, even an empty one, so "ab", "c" gives ab|c| while "a", "bc"
  // gives a|bc|.
  Digest &operator<<(std::string_view text) {
    out_ += text;
    out_ += '|';
    return *this;
  }
  Digest &operator<<(const char *text) { return *this << std::string_view(text); }
  Digest &operator<<(const std::string &text) { return *this << std::string_view(text); }
  Digest &operator<<(int64_t n) { return *this << std::string_view(std::to_string(n)); }
  Digest &operator<<(const ValueCell &c) {
    return *this << int64_t{c.family} << int64_t{c.classNumber} << int64_t{c.payload.i};
  }
  Digest &operator<<(const TypeDecl &t) {
    return *this << t.cls << t.family << t.className << int64_t{t.flags} << int64_t{t.size}
                 << std::string_view(reinterpret_cast<const char *>(t.typeParams.data()), t.typeParams.size())
                 << int64_t{t.arraySize};
  }
  // The sign keeps an absent text apart from an empty one: absent gives -| and empty gives +|.
  Digest &operator<<(const std::optional<std::string> &text) { return *this << (text ? "+" + *text : std::string("-")); }
  Digest &operator<<(const Value &v) { return *this << encode(v); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

// The result is the joined text itself, not a hash. Lists go in as stored, so the same selectors
// in another order give another digest.
std::string SchemaModel::digest(const ClassRecord &c) const {
  Digest d;
  d << c.name << c.description << int64_t{c.size} << int64_t{c.built} << int64_t{c.deleted} << int64_t{c.tuple};
  d << int64_t{c.lockMode} << c.owner;
  for (const Privilege &p : c.privileges) d << p.roleOrUser << p.operation << int64_t{p.argument} << int64_t{p.positive};
  const Versioning &v = c.versioning;
  d << "versioning" << int64_t{v.state} << int64_t{v.modeBits} << int64_t{v.deltaBits} << int64_t{v.automatic}
    << int64_t{v.maxCount};
  if (v.properties)
    for (const std::string &name : *v.properties) d << name;
  for (const ValueCell &s : c.supers) d << s;
  d << "selectors";
  for (const Selector &s : c.selectors) {
    d << s.name << s.type << s.description << s.classValue;
    if (s.defaultValue) d << *s.defaultValue;
    // The procedure's contents go in rather than its number, so a changed source changes the
    // digest.
    if (const Procedure *p = procedure(s.procedure)) {
      d << p->language << p->source << p->result;
      for (const Parameter &param : p->parameters) {
        d << param.name << param.type;
        if (param.defaultValue) d << *param.defaultValue;
      }
    }
  }
  d << "triggers";
  for (const Trigger &t : c.triggers) d << t.name << int64_t{t.procedure};
  d << "indexes";
  for (const Index &i : c.indexes) {
    d << i.name;
    // keyClasses may be shorter than properties; a default cell fills the gap so that each
    // property adds the same number of pieces.
    for (size_t k = 0; k < i.properties.size(); ++k)
      d << i.properties[k] << (k < i.keyClasses.size() ? i.keyClasses[k] : ValueCell{});
  }
  return d.take();
}

}  // namespace standin
