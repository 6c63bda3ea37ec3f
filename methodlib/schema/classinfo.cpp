// Class introspection of Composite: the class, family, name, superclasses, subclasses,
// description, size and built state of a class, the names of its selectors and their
// property-information tuples (kytmethod/classinfo.h).
#include <kytmethod/classinfo.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/checks.h>
#include <server/kyt.h>

#include <cstring>
#include <string_view>

#include "entry.h"
#include "owners.h"

namespace kyt {

namespace {

// Answers the introspection methods of a class. handleCLASSINFO looks the method name up in
// kMembers and runs the matching body, which asks the runtime about the receiver in argv[0] and
// writes a String, a number, a truth value or a new Bag to result. Property information takes a
// longer path: vql_RovINfGetPropInfo checks the arguments, makes a Bag of tuples and calls
// vql_propSet for each selector list, and propTuple fills and adds one tuple per selector. A
// failure is reported where it is found, and the callers pass the code on without reporting it
// again.
constexpr int kFile = file::ClassIntrospection;
// The two exported operations report under these fixed names, whichever method led to them; the
// other bodies report under self.reportName.
constexpr const char *kPropInfo = "vql_RovINfGetPropInfo";
constexpr const char *kPropSet = "vql_propSet";

// A null a equals nothing, so a family or class name that was never found can be tested directly.
bool is(const char *a, const char *b) { return a && std::strcmp(a, b) == 0; }
// The class object that stands for no class. propTuple tests for it first and writes "Void"
// without a class lookup.
bool isVoid(const ValueCell &c) {
  return c.family == KYT_SYSTEM_FAMILY && c.classNumber == KYT_CLASS_OBJECT && c.payload.i == KYT_EMPTY;
}
// The root class Composite, of whatever family.
bool isRoot(const ValueCell &c) { return c.classNumber == KYT_CLASS_OBJECT && c.payload.i == KYT_COMPOSITE; }

// ---- the entry points ----------------------------------------------------------------------------

int getClass(const EntryPoint &, MethodContext *, ValueCell **argv, ResultArea *, ValueCell *result) {
  *result = *argv[0];
  return 0;
}

// One text of the class information (mask) as a String: the family's alias, the class name or
// the description (NIL when there is none).
int infoText(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result,
             int mask) {
  // text is only borrowed from info or family, so both must stay in scope until stringResult has
  // read it.
  ClassInfoOwner info(ctx);
  if (int st = info.take(argv[0], mask)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  const char *text = nullptr;
  ClassFamilyRecord family{};
  switch (mask) {
    case KYT_INFO_FAMILY:
      // The family name in the class information is only the key of this lookup; the answer is the
      // alias found under it.
      if (int st = vql_OtlCFGetName(ctx, info->familyName, &family)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
      text = family.alias;
      break;
    case KYT_INFO_NAME: text = info->className; break;
    default: text = info->description; break;
  }
  // Only a missing text gives NIL; an empty one goes on and is handed over with length 0.
  if (!text) {
    setNil(result);
    return 0;
  }
  return stringResult(ctx, self.reportName, area, result, text, std::strlen(text));
}

int getFamilyName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return infoText(self, ctx, argv, area, result, KYT_INFO_FAMILY);
}
int getClassName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return infoText(self, ctx, argv, area, result, KYT_INFO_NAME);
}
int getDescription(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return infoText(self, ctx, argv, area, result, KYT_INFO_DESCRIPTION);
}

int getMaxInstanceSize(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  // The answer is four times the recorded maxInstanceSize: a record of 25 gives 100.
  ClassInfoOwner info(ctx);
  if (int st = info.take(argv[0], KYT_INFO_SIZE)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  *result = cellOf(KYT_INTEGER, info->maxInstanceSize * 4);
  return 0;
}

// Every class of the list into a new Bag of class objects (skipping the root class when asked):
// 0 or the reported code.
int classBag(const EntryPoint &self, MethodContext *ctx, const OidListNode *classes, bool ofTarget, bool skipRoot,
             ValueCell *result) {
  // The Bag is made before the list is walked, so a class with no entries gives an empty Bag and
  // not NIL.
  if (int st = ofTarget ? vql_RovINfGenSetOid2(ctx, result) : vql_RovINfGenSetOid(ctx, result))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  for (const OidListNode *c = classes; c; c = c->next) {
    if (skipRoot && isRoot(c->classId)) continue;
    if (int st = vql_OtlStAddVal(ctx, result, &c->classId, 0)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  }
  return 0;
}

// Direct superclasses only, with the root left out: a class derived straight from Composite gets
// an empty Bag. supers has to outlive the classBag call, which walks its nodes.
int getSuperClasses(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  ClassList supers(ctx);
  if (int st = vql_OtlClGetDirectSupers(ctx, argv[0], supers.slot()))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return classBag(self, ctx, supers.get(), false, true, result);
}

int getSubClasses(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  // The argument is checked before boolArg reads it and before any lookup runs.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "all")) return st;
  ClassList subs(ctx);
  // A true all takes the full subclass lookup, a false one the direct subclasses. The root is not
  // skipped on this path.
  const int st = boolArg(argv[1]) ? vql_OtlClGetSubClasses(ctx, argv[0], subs.slot())
                                  : vql_OtlClGetDirectSubs(ctx, argv[0], subs.slot());
  if (st) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return classBag(self, ctx, subs.get(), true, false, result);
}

// The lists GETPROPNAMES names, in its order: those of the class, then those of the instances.
constexpr int kNameLists[] = {
    KYT_LIST_CLASS_DATA,     KYT_LIST_CLASS_METHODS,     KYT_LIST_BAG_CLASS,     KYT_LIST_SET_CLASS,
    KYT_LIST_ARRAY_CLASS,    KYT_LIST_LIST_CLASS,        KYT_LIST_INSTANCE_DATA, KYT_LIST_INSTANCE_METHODS,
    KYT_LIST_BAG_INSTANCE,   KYT_LIST_SET_INSTANCE,      KYT_LIST_ARRAY_INSTANCE, KYT_LIST_LIST_INSTANCE,
};

int getPropNames(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const ValueCell *cls = argv[0];
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "inherit")) return st;
  const bool inherit = boolArg(argv[1]);
  // Inherited selectors are listed for a built class only. Without inherit the built state is not
  // even asked, so a class that is not built can still list its selectors.
  if (inherit) {
    bool built = false;
    if (int st = builtTest(ctx, cls, self.reportName, KYT_HERE(kFile), &built)) return st;
    if (!built) return report(ctx, KYT_HERE(kFile), msg::NotBuilt, self.reportName);
  }
  SelectorLists lists(ctx);
  if (int st = lists.take(cls, inherit)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  // Made after the checks and the selector lookup, so a refusal by any of them creates no Bag.
  if (int st = newStringBag(ctx, result))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  for (const int which : kNameLists)
    for (const SelectorInfo *s = lists.list(which); s; s = s->next) {
      // The name is left out of the instance data only; a selector called "oid" in another list
      // would still be named.
      if (which == KYT_LIST_INSTANCE_DATA && std::strcmp(s->name, "oid") == 0) continue;
      // The object table copies the name.
      const ValueCell name = cellOf(KYT_STRING, const_cast<char *>(s->name));
      if (int st = vql_OtlStAddVal(ctx, result, &name, 0)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
    }
  return 0;
}

// argv[1] is inheritProp and argv[2] the level. Errors carry the shared operation's own name, not
// self.reportName.
int getPropInfo(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return vql_RovINfGetPropInfo(ctx, argv[0], argv[1], argv[2], result);
}

int isBuilt(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  bool built = false;
  if (int st = builtTest(ctx, argv[0], self.reportName, KYT_HERE(kFile), &built)) return st;
  *result = built ? vql_TrueOid : vql_FalseOid;
  return 0;
}

// One row of the dispatch table. method must equal the entry point's method name in full.
struct Member {
  std::string_view method;
  Handler body;
  bool nilGivesNil;  // a NIL receiver answers NIL before anything else
};
// GETCLASS needs no NIL test because it copies its receiver, so NIL gives NIL anyway.
constexpr Member kMembers[] = {
    {"GETCLASS", getClass, false},
    {"GETFAMILYNAME", getFamilyName, true},
    {"GETCLASSNAME", getClassName, true},
    {"GETSUPERCLASSES", getSuperClasses, true},
    {"GETSUBCLASSES", getSubClasses, true},
    {"GETDESCRIPTION", getDescription, true},
    {"GETMAXINSTANCESIZE", getMaxInstanceSize, true},
    {"GETPROPNAMES", getPropNames, true},
    {"GETPROPINFO", getPropInfo, false},  // its shared operation tests the receiver itself
    {"ISBUILT", isBuilt, true},
};

// ---- property information ----------------------------------------------------------------------------

// Fields 8 and 9, precision and scale, by the declared class of the system family.
void precisionAndScale(Fields &f, const char *className, const SelectorInfo *s) {
  // Which bytes count depends on the class: Decimal reads byte 2 as precision and byte 3 as scale,
  // Time and TimeStamp read byte 3 as the fraction digits.
  const uint8_t *type = s->typeParams;
  if (is(className, "Decimal")) {
    // A Decimal precision of 0 is shown as NIL, while the scale is written as it stands: bytes 10
    // and 2 give 10 and 2, bytes 0 and 0 give NIL and 0.
    if (type[2]) f.integer(8, type[2]);
    else f.nilInteger(8);
    f.integer(9, type[3]);
  } else if (is(className, "String") || is(className, "ByteSequence")) {
    // A size from 1 to the limit is shown as it is. Outside that range a collection shows NIL and
    // a single value shows the limit, so a plain String of size 0 reads as KYT_BYTES_LIMIT.
    if (s->size >= 1 && s->size <= KYT_BYTES_LIMIT) f.integer(8, s->size);
    else if (s->flags & KYT_SEL_COLLECTION) f.nilInteger(8);
    else f.integer(8, KYT_BYTES_LIMIT);
    f.nilInteger(9);
  } else if (is(className, "Time") || is(className, "TimeStamp")) {
    // Up to 6 digits are shown as declared, so 3 gives 3. A larger value falls back by class: 255
    // gives 0 for Time and 6 for TimeStamp.
    f.integer(8, type[3] <= 6 ? type[3] : is(className, "Time") ? 0 : 6);
    f.nilInteger(9);
  } else {
    f.nilInteger(8);
    f.nilInteger(9);
  }
}

// The collection flag wins over the iterator flag, and a collection kind other than Bag, Set or
// Array reads as "List". Null means a single value.
const char *kindWord(uint32_t flags) {
  if (flags & KYT_SEL_COLLECTION) {
    switch (flags & KYT_COLLECTION_KIND_MASK) {
      case KYT_BAG: return "Bag";
      case KYT_SET: return "Set";
      case KYT_ARRAY: return "Array";
      default: return "List";
    }
  }
  return flags & KYT_SEL_ITERATOR ? "Iterator" : nullptr;
}

// A class's family as class texts write it: "systemCF", else the family's alias, into alias.
// 0 or the family lookup's status.
int familyWord(MethodContext *ctx, const char **family, ClassFamilyRecord &record) {
  // A null family stays null, and "systemCF" is kept without a lookup. Otherwise the word comes
  // out of record, so the caller must keep record for as long as it uses the word.
  if (!*family || is(*family, "systemCF")) return 0;
  if (int st = vql_OtlCFGetName(ctx, *family, &record)) return st;
  *family = record.alias;
  return 0;
}

// The fields of one selector, then the add: 0 or the reported code.
int propTuple(MethodContext *ctx, const SelectorInfo *s, int kindCode, int isBuilt, int level, Fields &f,
              const ValueCell *result, const ValueCell *tuple) {
  const uint32_t flags = s->flags;
  // One Fields object serves every selector of a list, so it is cleared before the values of the
  // next selector go in.
  f.clear();
  f.integer(1, kindCode);
  f.string(2, s->name);
  // The declared type.
  ClassInfoOwner declared(ctx);
  const char *family = nullptr, *className = nullptr;
  // For a class that is not built, the declared type comes from the names stored in the selector;
  // for a built one it is looked up through the declared class object.
  if (!isBuilt) {
    family = s->declaredFamily;
    className = s->declaredClassName;
    // Void gets no family here, which agrees with the built branch, where family also stays null.
    if (is(family, "systemCF") && is(className, "Void")) family = nullptr;
  } else if (isVoid(s->declaredClass)) {
    className = "Void";
  } else if (const int st = declared.take(&s->declaredClass, KYT_INFO_FAMILY | KYT_INFO_NAME); st == 0) {
    family = declared->familyName;
    className = declared->className;
  } else if (st != KYT_ST_CLASS_UNKNOWN) {
    // An unknown declared class is no error: family and class name stay null and the selector
    // still gets its tuple. Other failures end the call.
    return report(ctx, KYT_HERE(kFile), st, kPropSet);
  }
  // Taken before familyWord replaces the name by an alias. It keeps a class named "Decimal" in
  // another family from being given a precision and scale.
  const bool system = is(family, "systemCF");
  ClassFamilyRecord alias{};
  if (int st = familyWord(ctx, &family, alias)) return report(ctx, KYT_HERE(kFile), st, kPropSet);
  f.string(3, family);
  f.string(4, className);
  f.boolean(5, flags & KYT_SEL_CLASS_OBJECT);
  f.boolean(6, flags & KYT_SEL_COLLECTION);
  Area comment(ctx, KYT_RESULT_AREA_POOL);
  // The comment is asked of the defining class, which for an inherited selector need not be the
  // class being described.
  if (int st = vql_OtlClRefSlctrComment(ctx, &s->definingClass, s->name, static_cast<uint32_t>(kindCode),
                                        reinterpret_cast<char **>(comment.slot())))
    return report(ctx, KYT_HERE(kFile), st, kPropSet);
  f.string(7, comment.get());
  if (system) {
    precisionAndScale(f, className, s);
  } else {
    f.nilInteger(8);
    f.nilInteger(9);
  }
  f.boolean(10, flags & KYT_SEL_MANDATORY);
  f.boolean(11, flags & KYT_SEL_UNIQUE);
  // Declared outside the level 1 block so that their texts last until the tuple is added below.
  ClassInfoOwner definer(ctx);
  ClassFamilyRecord definerAlias{};
  // Fields 12 to 17 exist only in the level 1 tuple, for which vql_propSet asks for 17 fields; the
  // level 0 tuple ends at field 11.
  if (level == 1) {
    // The kind bits count only together with the collection flag, as in kindWord.
    const bool array = (flags & KYT_SEL_COLLECTION) && (flags & KYT_COLLECTION_KIND_MASK) == KYT_ARRAY;
    if (array) f.integer(12, s->arraySize);
    else f.nilInteger(12);
    f.boolean(13, flags & KYT_SEL_TUPLE);
    f.string(14, flags & (KYT_SEL_COLLECTION | KYT_SEL_ITERATOR) ? "systemCF" : nullptr);
    f.string(15, kindWord(flags));
    if (int st = definer.take(&s->definingClass, KYT_INFO_FAMILY | KYT_INFO_NAME))
      return report(ctx, KYT_HERE(kFile), st, kPropSet);
    const char *definerFamily = definer->familyName;
    if (int st = familyWord(ctx, &definerFamily, definerAlias)) return report(ctx, KYT_HERE(kFile), st, kPropSet);
    f.string(16, definerFamily);
    // The hidden companion of Composite is shown as Composite.
    f.string(17, is(definer->className, "vql_Composite2") ? "Composite" : definer->className);
  }
  // The add comes last because the tuple shows whatever the fields hold at that moment.
  if (int st = vql_OtlStAddVal(ctx, result, tuple, 0)) return report(ctx, KYT_HERE(kFile), st, kPropSet);
  return 0;
}

// The lists of the property information and their kind codes, in its order.
struct KindList {
  int list;
  // Written to field 1 of each tuple and also passed to the comment lookup, so a changed code
  // alters both.
  int kindCode;
};
// The row order is the order in which tuples are added, and it differs from kNameLists: here the
// instance list of each pair comes before the class list.
constexpr KindList kPropLists[] = {
    {KYT_LIST_INSTANCE_DATA, 48},  {KYT_LIST_CLASS_DATA, 32},     {KYT_LIST_INSTANCE_METHODS, 80},
    {KYT_LIST_CLASS_METHODS, 64},  {KYT_LIST_BAG_INSTANCE, 96},   {KYT_LIST_BAG_CLASS, 112},
    {KYT_LIST_SET_INSTANCE, 144},  {KYT_LIST_SET_CLASS, 128},     {KYT_LIST_ARRAY_INSTANCE, 176},
    {KYT_LIST_ARRAY_CLASS, 160},   {KYT_LIST_LIST_INSTANCE, 208}, {KYT_LIST_LIST_CLASS, 192},
};

}  // namespace

int handleCLASSINFO(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                    ValueCell *result) {
  // A NIL receiver is answered before the body runs, so ISBUILT on NIL gives NIL, not false. A
  // method without a row goes to handlePENDING.
  for (const Member &m : kMembers)
    if (m.method == self.method) {
      if (m.nilGivesNil && isNil(argv[0])) {
        setNil(result);
        return 0;
      }
      return m.body(self, ctx, argv, area, result);
    }
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfGetPropInfo(MethodContext *ctx, const ValueCell *cls, const ValueCell *inheritProp,
                                     const ValueCell *level, ValueCell *result) {
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  if (int st = requireArg(ctx, KYT_HERE(kFile), kPropInfo, inheritProp, "inheritProp")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kPropInfo, level, "level")) return st;
  const int32_t lvl = intArg(level);
  // Later code chooses the tuple class and the field count from this value, so anything but 0 and
  // 1 is refused before a collection is made.
  if (lvl != 0 && lvl != 1) return report(ctx, KYT_HERE(kFile), msg::BadLevel, kPropInfo);
  bool built = false;
  // Tested even without inheritance, because propTuple needs the built state to know where the
  // declared type is found.
  if (int st = builtTest(ctx, cls, kPropInfo, KYT_HERE(kFile), &built)) return st;
  const bool inherit = boolArg(inheritProp);
  if (inherit && !built) return report(ctx, KYT_HERE(kFile), msg::NotBuilt, kPropInfo);
  SelectorLists lists(ctx);
  if (int st = lists.take(cls, inherit)) return report(ctx, KYT_HERE(kFile), st, kPropInfo);
  // The tuple class must agree with the field count vql_propSet picks for the same level: 11 for
  // level 0, 17 for level 1.
  const ValueCell tupleClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0,
                             {.i = lvl == 0 ? KYT_PROPERTY_INFO : KYT_PROPERTY_INFO2}};
  const uint8_t noType[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &tupleClass, 8, 0, noType, 4, 0, KYT_BAG, 0, result))
    return report(ctx, KYT_HERE(kFile), st, kPropInfo);
  // The first list that fails ends the walk; its code has already been reported. An empty list
  // adds nothing.
  for (const KindList &k : kPropLists)
    if (int st = vql_propSet(ctx, lists.list(k.list), result, cls, k.kindCode, built, lvl)) return st;
  return 0;
}

KYT_EXPORT int vql_propSet(MethodContext *ctx, const SelectorInfo *first, const ValueCell *result, const ValueCell *,
                           int kindCode, int isBuilt, int level) {
  OidValueInfo *info = nullptr;
  if (int st = vql_OtlGetOidvalinfo(ctx, level == 0 ? 11 : 17, &info)) return report(ctx, KYT_HERE(kFile), st, kPropSet);
  // tuple and fields both work on the one info block, so filling the fields changes what the next
  // add stores and no new block is needed per selector.
  const ValueCell tuple = infoTuple(result, info);
  Fields fields(info);
  int st = 0;
  // An error ends the loop through st and not by a return, so that info is still freed below.
  for (const SelectorInfo *s = first; s && st == 0; s = s->next) {
    if (kindCode == KYT_SEL_INSTANCE_DATA && std::strcmp(s->name, "oid") == 0) continue;
    st = propTuple(ctx, s, kindCode, isBuilt, level, fields, result, &tuple);
  }
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
  return st;
}
