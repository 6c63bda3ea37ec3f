// What the class texts and the introspection read of the stand-in's model: direct superclasses
// and subclasses, procedure objects with their parameters, stored defaults, selector comments,
// index names and keys, and collections of tuple classes; what each hands out and takes back.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/schema.h>

#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;
using standin::Resource;
using standin::Value;

// Compares what the reading calls hand out from the class model with the "hr" fixture, and checks
// that every block, object and temporary goes back. Readers records the resource counts once the
// fixture is loaded and compares them again in TearDown, so a missing release fails a test whose
// own checks all passed. The small helpers flatten linked lists to text without freeing them. How
// a result is released depends on the call: some have a matching free call, while others leave
// separate blocks to be freed one by one.
ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }

// Gives the class numbers only, without the family. A null list gives an empty string, which is
// how the tables write "no classes".
std::string listText(const OidListNode *list) {
  std::string out;
  for (; list; list = list->next) out += (out.empty() ? "" : " ") + std::to_string(list->classId.payload.i);
  return out;
}

std::string names(const NAMELIST *list) {
  std::string out;
  for (; list; list = list->next) out += (out.empty() ? "" : " ") + std::string(list->name);
  return out;
}

// Takes the payload for a string without checking, so items that may be NIL or hold a number are
// tested by class number, flag or integer payload instead.
const char *text(const ValueInfoItem &item) { return static_cast<const char *>(item.value.payload.p); }

class Readers : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
    // Taken after loading, so that whatever the fixture itself holds belongs to the baseline.
    before_ = standin::counts();
  }
  // Everything handed out was given back.
  void TearDown() override {
    EXPECT_EQ(standin::counts(), before_);
    EXPECT_TRUE(standin::misuse().empty());
    StandIn::TearDown();
  }
  MethodContext *ctx() { return standin::context(); }
  int held(Resource r) {
    // The copy keeps the map alive for the iterator below. A missing entry means that nothing is
    // held.
    auto c = standin::counts();
    auto it = c.held.find(r);
    return it == c.held.end() ? 0 : it->second;
  }
  void freeBlock(void *p) { vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, p); }
  standin::Counts before_;
};

TEST_F(Readers, DirectSuperclassesInTheirOrderDirectSubclassesByNumber) {
  // A class below two: each list names it once.
  standin::Schema(standin::editModel()).cls(3, 1090, "Both").super(3, 1027).super(3, 1026);
  // Direct superclasses keep the order of declaration, here 1027 before 1026, while direct
  // subclasses are sorted by number. The full list goes down each branch before the next: below
  // 1025 it visits 1026, then 1090 under it, then 1027, and does not name 1090 again.
  struct Case { ValueCell id; const char *supers, *subs, *all; };
  const Case cases[] = {
      {cls(3, 1090), "1027 1026", "", ""},
      {cls(3, 1025), "4", "1026 1027", "1026 1090 1027"},
      {cls(3, 1027), "1025", "1090", "1090"},
      {cls(3, 4), "", "1025 1028 1029 1030 1034 1036", "1025 1026 1090 1027 1028 1029 1030 1034 1036"},
      {cls(3, 1032), "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id.payload.i);
    OidListNode *supers = nullptr, *subs = nullptr, *all = nullptr;
    ASSERT_EQ(vql_OtlClGetDirectSupers(ctx(), &c.id, &supers), 0);
    ASSERT_EQ(vql_OtlClGetDirectSubs(ctx(), &c.id, &subs), 0);
    ASSERT_EQ(vql_OtlClGetSubClasses(ctx(), &c.id, &all), 0);
    EXPECT_EQ(listText(supers), c.supers);
    EXPECT_EQ(listText(subs), c.subs);
    EXPECT_EQ(listText(all), c.all);
    // Classes without superclasses or subclasses pass a null list here, which has to be accepted,
    // as TearDown expects no misuse.
    for (OidListNode *l : {supers, subs, all}) vql_OtlFreeOidList(ctx(), l);
  }
  const ValueCell unknown = cls(3, 1999);
  OidListNode *list = nullptr;
  EXPECT_EQ(vql_OtlClGetDirectSupers(ctx(), &unknown, &list), KYT_ST_CLASS_UNKNOWN);
  EXPECT_EQ(vql_OtlClGetDirectSubs(ctx(), &unknown, &list), KYT_ST_CLASS_UNKNOWN);
}

// The selector of a class's own list by name.
const SelectorInfo *find(const InheritInfo *lists, int list, const char *name) {
  // The result points into the given lists and is valid only until they are freed; a name that is
  // not there gives null.
  for (const SelectorInfo *s = lists->lists[list]; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  return nullptr;
}

TEST_F(Readers, AProcedureObjectHoldsTheResultAndEveryParameter) {
  const ValueCell person = cls(3, 1025), gadget = cls(3, 1036);
  InheritInfo *lists = nullptr;
  ASSERT_EQ(vql_OtlClGetOwnSelectors(ctx(), &person, 0, &lists), 0);
  const SelectorInfo *rename = find(lists, KYT_LIST_INSTANCE_METHODS, "rename");
  ASSERT_NE(rename, nullptr);
  OidValueInfo *proc = nullptr;
  // The procedure is asked for under the class that defines the selector, not simply the class
  // whose list was read.
  ASSERT_EQ(vql_OtlPcGetProcIns(ctx(), &rename->definingClass, &rename->procedure, &proc), 0);
  EXPECT_EQ(held(Resource::ProcObject), 1);
  ASSERT_EQ(proc->count, KYT_PROC_ITEMS);
  const ValueInfoItem *item = proc->items;
  EXPECT_STREQ(text(item[KYT_PROC_LANGUAGE]), "merl");
  EXPECT_STREQ(text(item[KYT_PROC_RESULT_FAMILY]), "systemCF");
  EXPECT_STREQ(text(item[KYT_PROC_RESULT_CLASS]), "Void");
  EXPECT_EQ(item[KYT_PROC_RESULT_DECLARED].value.payload.i, KYT_EMPTY);
  // The item holds other flags besides the kind, so the kind is masked out before comparing.
  EXPECT_EQ(item[KYT_PROC_RESULT_FLAGS].value.payload.u & KYT_SEL_KIND_MASK, 0x50u);
  EXPECT_STREQ(text(item[KYT_PROC_SOURCE]), "self.name := newName;");
  // Absence is shown in two ways: a missing description is a NIL cell, while a length that does
  // not apply is marked by a flag on the item.
  EXPECT_EQ(item[KYT_PROC_DESCRIPTION].value.classNumber, KYT_NIL);
  EXPECT_TRUE(item[KYT_PROC_RESULT_LENGTH].flags & KYT_VI_NIL);
  // The parameters hang off one item as a linked list in the order of declaration, each node
  // pointing to value information of its own.
  const auto *first = static_cast<const ParamNode *>(item[KYT_PROC_PARAMETERS].value.payload.p);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  const ValueInfoItem *newName = first->param->items, *force = first->next->param->items;
  EXPECT_EQ(first->param->count, KYT_PARAM_ITEMS);
  EXPECT_STREQ(text(newName[KYT_PARAM_NAME]), "newName");
  EXPECT_STREQ(text(newName[KYT_PARAM_FAMILY]), "systemCF");
  EXPECT_STREQ(text(newName[KYT_PARAM_CLASS]), "String");
  EXPECT_EQ(newName[KYT_PARAM_DECLARED].value.payload.i, KYT_STRING);
  // Whether there is a default is a separate item, so a default of false or NIL could still be
  // told from none.
  EXPECT_EQ(newName[KYT_PARAM_HAS_DEFAULT].value.payload.b, 0);
  EXPECT_EQ(newName[KYT_PARAM_LENGTH].value.payload.i, 40);
  EXPECT_STREQ(text(force[KYT_PARAM_NAME]), "force");
  EXPECT_TRUE(force[KYT_PARAM_LENGTH].flags & KYT_VI_NIL);
  EXPECT_EQ(force[KYT_PARAM_HAS_DEFAULT].value.payload.b, 1);
  EXPECT_EQ(force[KYT_PARAM_DEFAULT].value.classNumber, KYT_BOOLEAN);
  EXPECT_EQ(force[KYT_PARAM_DEFAULT].value.payload.b, 1);
  // Freeing the object takes its parameter nodes with it; nothing else is released for them here.
  EXPECT_EQ(vql_OtlFreeOidvalinfo(ctx(), proc), 0);
  // A method without parameters has none; another class's procedure is none of this class's.
  const SelectorInfo *make = find(lists, KYT_LIST_CLASS_METHODS, "make");
  ASSERT_EQ(vql_OtlPcGetProcIns(ctx(), &make->definingClass, &make->procedure, &proc), 0);
  EXPECT_EQ(proc->items[KYT_PROC_PARAMETERS].value.classNumber, KYT_NIL);
  vql_OtlFreeOidvalinfo(ctx(), proc);
  const ValueCell ledger = cls(4, 1025);
  // Ledger has the same class number as Person in another family, so the refusal shows that the
  // family counts as well.
  EXPECT_EQ(vql_OtlPcGetProcIns(ctx(), &ledger, &rename->procedure, &proc), KYT_ST_NO_SELECTOR);
  // Comes last because the selectors found above, and the procedure references in them, lie inside
  // these lists.
  vql_OtlClFreeInheritinfoList(ctx(), lists);
  // A collection default is a collection of the world that the reader may delete; whatever is
  // left goes with the object.
  ASSERT_EQ(vql_OtlClGetOwnSelectors(ctx(), &gadget, 0, &lists), 0);
  const SelectorInfo *pick = find(lists, KYT_LIST_INSTANCE_METHODS, "pick");
  const int collections = standin::collectionCount();
  // The first round leaves the default collection to the object, the second deletes it beforehand.
  // Both must end at the same count, and the second must not count as a double deletion.
  for (const bool deleteIt : {false, true}) {
    SCOPED_TRACE(deleteIt);
    ASSERT_EQ(vql_OtlPcGetProcIns(ctx(), &pick->definingClass, &pick->procedure, &proc), 0);
    const auto *end = static_cast<const ParamNode *>(proc->items[KYT_PROC_PARAMETERS].value.payload.p);
    // A copy of the cell is enough to reach the collection, which itself stays tied to the
    // procedure object until one of the two ways ends it.
    const ValueCell dflt = end->param->items[KYT_PARAM_DEFAULT].value;
    EXPECT_EQ(standin::collectionCount(), collections + 1);
    EXPECT_EQ(values().elementsOf(dflt).size(), 2u);
    if (deleteIt) {
      EXPECT_EQ(vql_OtlStDelSet(ctx(), &dflt), 0);
    }
    vql_OtlFreeOidvalinfo(ctx(), proc);
    EXPECT_EQ(standin::collectionCount(), collections);
  }
  vql_OtlClFreeInheritinfoList(ctx(), lists);
}

TEST_F(Readers, StoredDefaultsComeAsReadValuesDo) {
  const ValueCell person = cls(3, 1025), manager = cls(3, 1027);
  ValueCell v{};
  ASSERT_EQ(vql_OtlClGetDefault(ctx(), &person, "age", 0, &v), 0);
  EXPECT_EQ(v.classNumber, KYT_INTEGER);
  // A stored default of 0 is a value like any other and not the same as having no default, which
  // is a status of its own below.
  EXPECT_EQ(v.payload.i, 0);
  // Inherited, and a collection as a temporary copy until the reader deletes it.
  ASSERT_EQ(vql_OtlClGetDefault(ctx(), &manager, "lucky", 0, &v), 0);
  EXPECT_EQ(held(Resource::Temporary), 1);
  EXPECT_EQ(values().elementsOf(v).size(), 2u);
  // The copy belongs to the reader; without this call the temporary would still be held at
  // TearDown.
  EXPECT_EQ(vql_OtlStDelSet(ctx(), &v), 0);
  EXPECT_EQ(held(Resource::Temporary), 0);
  // A tuple with value information of its own.
  const ValueCell gadget = cls(3, 1036);
  ASSERT_EQ(vql_OtlClGetDefault(ctx(), &gadget, "origin", 0, &v), 0);
  EXPECT_EQ(v.classNumber, 1032);
  EXPECT_EQ(held(Resource::ValueInfo), 1);
  // For a tuple the payload points to its value information, which is released through that
  // pointer.
  EXPECT_EQ(vql_OtlFreeOidvalinfo(ctx(), static_cast<OidValueInfo *>(v.payload.p)), 0);
  EXPECT_EQ(vql_OtlFreeOid(ctx(), &v), 0) << "the information goes back once";
  struct Case { ValueCell cls; const char *name; int status; };
  // A data item without a default and a name that is no data item of the instances get different
  // statuses. The class-level "count" belongs to the second group although the name exists.
  const Case refusals[] = {
      {person, "name", KYT_ST_NO_DEFAULT}, {gadget, "spare", KYT_ST_NO_DEFAULT},
      {person, "nobody", KYT_ST_NO_SELECTOR}, {person, "count", KYT_ST_NO_SELECTOR},
      {cls(3, 1999), "age", KYT_ST_CLASS_UNKNOWN},
  };
  for (const Case &c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vql_OtlClGetDefault(ctx(), &c.cls, c.name, 0, &v), c.status);
  }
}

TEST_F(Readers, CommentsAreKeyedByClassNameAndKind) {
  const ValueCell person = cls(3, 1025), manager = cls(3, 1027), gadget = cls(3, 1036);
  // Only the kind within the flags takes part in the lookup: the mandatory bit in the first row
  // does not disturb it, while the same name under another kind is not found. Manager gets the
  // comment from its superclass.
  struct Case { ValueCell cls; const char *name; uint32_t flags; int status; const char *text; };
  const Case cases[] = {
      {person, "name", 0x30 | KYT_SEL_MANDATORY, 0, "full name"},
      {manager, "name", 0x30, 0, "full name"},
      {person, "age", 0x30, 0, nullptr},
      {gadget, "pick", 0x50, 0, "picks some"},
      {person, "name", 0x20, KYT_ST_NO_SELECTOR, nullptr},
      {cls(3, 1999), "name", 0x30, KYT_ST_CLASS_UNKNOWN, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a pointer that is not null, so that a null written for "no comment" can be told
    // from an output left alone.
    char *t = reinterpret_cast<char *>(1);
    ASSERT_EQ(vql_OtlClRefSlctrComment(ctx(), &c.cls, c.name, c.flags, &t), c.status);
    if (c.status) continue;
    // A selector without a comment is a success that hands out no block, so there is nothing to
    // free.
    if (!c.text) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    EXPECT_STREQ(t, c.text);
    freeBlock(t);
  }
}

TEST_F(Readers, IndexNamesAndTheirKeys) {
  const ValueCell person = cls(3, 1025), manager = cls(3, 1027);
  NAMELIST *list = nullptr;
  ASSERT_EQ(vql_OtlClGetAllIndexName(ctx(), &person, &list), 0);
  EXPECT_EQ(names(list), "idx1 idx2");
  // Every node and every name a block of its own.
  for (NAMELIST *n = list; n;) {
    // The link is read first because the node is freed in the same round; the name goes before the
    // node that points to it.
    NAMELIST *next = n->next;
    freeBlock(n->name);
    freeBlock(n);
    n = next;
  }
  ASSERT_EQ(vql_OtlClGetSlctrFromIndex(ctx(), &person, "idx1", &list), 0);
  EXPECT_EQ(names(list), "name age");
  // The nodes one block, the names apart.
  for (NAMELIST *n = list; n; n = n->next) freeBlock(n->name);
  freeBlock(list);
  EXPECT_EQ(vql_OtlClGetSlctrFromIndex(ctx(), &person, "idx9", &list), KYT_ST_NO_INDEX);
  ASSERT_EQ(vql_OtlClGetAllIndexName(ctx(), &manager, &list), 0);
  // The pointer still held the list freed above, so null also shows that the output was written.
  EXPECT_EQ(list, nullptr) << "the indexes of a superclass are its own";
  const ValueCell unknown = cls(3, 1999);
  EXPECT_EQ(vql_OtlClGetAllIndexName(ctx(), &unknown, &list), KYT_ST_CLASS_UNKNOWN);
  // The index name exists on Person, but an unknown class is reported as such and not as a missing
  // index.
  EXPECT_EQ(vql_OtlClGetSlctrFromIndex(ctx(), &unknown, "idx1", &list), KYT_ST_CLASS_UNKNOWN);
}

TEST_F(Readers, ACollectionOfATupleClassCarriesItsNumber) {
  // The library makes the tuples it adds from the low 16 bits of the collection's cell.
  const ValueCell info = cls(1, KYT_PROPERTY_INFO), point = cls(3, 1032);
  ValueCell a{}, b{}, c{};
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, &info, 8, 0, nullptr, 4, 0, KYT_BAG, 0, &a), 0);
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, &info, 8, 0, nullptr, 4, 0, KYT_BAG, 0, &b), 0);
  ASSERT_EQ(vql_OtlStGenSetFromClass(ctx(), 0, &point, 8, 0, nullptr, 4, 0, KYT_SET, 0, &c), 0);
  EXPECT_EQ(a.payload.u & 0xFFFF, static_cast<uint32_t>(KYT_PROPERTY_INFO));
  EXPECT_EQ(b.payload.u & 0xFFFF, static_cast<uint32_t>(KYT_PROPERTY_INFO));
  // The low 16 bits of both are equal, so the difference lies above them: two collections of one
  // class stay distinct although they share the class number.
  EXPECT_NE(a.payload.i, b.payload.i);
  EXPECT_EQ(c.payload.u & 0xFFFF, 1032u);
  // A tuple of that class goes in; the fields are the class's, by position.
  OidValueInfo *fields = nullptr;
  // One item for each of the 11 fields of the class; only the first two are filled in here.
  ASSERT_EQ(vql_OtlGetOidvalinfo(ctx(), 11, &fields), 0);
  fields->items[0].value = ValueCell{1, KYT_INTEGER, 0, {.i = 48}};
  ValueCell name{1, KYT_STRING, 0, {}};
  // The payload pointer is not const, hence the cast. The text is a literal and is never freed;
  // only the block of fields goes back.
  name.payload.p = const_cast<char *>("age");
  fields->items[1].value = name;
  // The tuple takes its family from the collection's cell and its class number from the low 16
  // bits of the payload, the same way the library builds it.
  ValueCell tuple{a.family, static_cast<uint16_t>(a.payload.u & 0xFFFF), 0, {}};
  tuple.payload.p = fields;
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &a, &tuple, 0), 0);
  // Freed before the element is read back, so the checks below hold only if the collection keeps a
  // copy of its own.
  freeBlock(fields);
  const ValueCell added = values().elementsOf(a).at(0);
  EXPECT_EQ(added.classNumber, KYT_PROPERTY_INFO);
  const Value fieldsAdded = Value::of(added);
  ASSERT_EQ(fieldsAdded.items.size(), 11u);
  EXPECT_EQ(fieldsAdded.items[0], Value::integer(48));
  EXPECT_EQ(fieldsAdded.items[1], Value::string("age"));
  // The collections count as held resources, so they have to go before TearDown compares the
  // counts.
  for (const ValueCell *x : {&a, &b, &c}) vql_OtlStDelSet(ctx(), x);
}

}  // namespace
