// Name and value checks shared by the schema methods, the sorts and the Version class
// (kytmethod/checks.h).
#include <kytmethod/checks.h>
#include <kytmethod/collection_messages.h>
#include <server/kyt.h>
#include <server/valuelib.h>

#include <cstring>

#include "fits.h"
#include "frame.h"

namespace kyt {

namespace {

// Judges names and values against what a property declares, converts a collection to a property's
// declared kind and class, and queries one property of an object. The name checks share verdict
// and answer a code without reporting. The value check works out the class of a value or of a
// collection's elements, then lets declaredClassOf and classFits decide; kNoFit is its refusal,
// and failures of the calls beneath pass through. The conversion and the property query report
// their own failures, and small owner types undo or release what was taken when they return early.
constexpr int kFile = file::Checks;
// Counts characters without the closing zero, so a buffer given to nameCopy needs 33 bytes.
constexpr int kNameLimit = 32;

// ---- names ---------------------------------------------------------------------------------------

// Copies one part of a qualified name: 1 to 32 characters, zero-terminated.
bool nameCopy(char *out, const char *from, size_t length) {
  out[0] = '\0';
  // The output is already empty here, so a refused part leaves an empty text and not a shortened
  // one.
  if (length == 0 || length > kNameLimit) return false;
  std::memcpy(out, from, length);
  out[length] = '\0';
  return true;
}

// Method exempts one reserved word and Parameter is stricter about one length verdict; Plain does
// neither.
enum class NameRule { Plain, Method, Parameter };

// Form and length are judged before reserved words, so a name that fails both ways gets the form
// or length code.
int verdict(MethodContext *ctx, const char *name, NameRule rule) {
  switch (vql_RovwCheckNameString(ctx, name)) {
    case 1: case 2: case 3: return KYT_NAME_BAD_FORM;
    case 6: case 7: return KYT_NAME_BAD_LENGTH;
    // Code 4 is a length fault for parameters alone; other names leave the switch and go on to the
    // reserved-word check.
    case 4:
      if (rule == NameRule::Parameter) return KYT_NAME_BAD_LENGTH;
      break;
    default: break;
  }
  if (vql_RovwCheckBadNameWord(ctx, name) != KYT_RESERVED_WORD) return KYT_NAME_VALID;
  // The comparison is case-sensitive, so the exemption covers the lower-case spelling only.
  if (rule == NameRule::Method && std::strcmp(name, "end") == 0) return KYT_NAME_VALID;
  return KYT_NAME_RESERVED;
}

// ---- value fit -----------------------------------------------------------------------------------

constexpr int kNoFit = KYT_ST_MALFORMED;

// Compares class cells, which carry the class number in the payload; the cells' own classNumber is
// left out of the comparison.
bool sameClass(const ValueCell &a, const ValueCell &b) {
  return a.family == b.family && a.payload.i == b.payload.i;
}

// Compares the whole cell byte by byte. A declared class equal to vql_ZeroOid means that the
// property gives its class by names.
bool isZero(const ValueCell &c) { return std::memcmp(&c, &vql_ZeroOid, sizeof c) == 0; }

// The element class of a collection value for the property; kNoFit when its class-object mark
// differs from the property's.
int elementClassOf(MethodContext *ctx, const ValueCell *collection, const SelectorInfo *p, ValueCell *out) {
  // For a tuple property the collection itself is asked for its class; otherwise the first field
  // of its schema describes the elements, and a schema without fields leaves the answer at kNoFit.
  if (p->flags & KYT_SEL_TUPLE) return vql_OtlStGetClass(ctx, collection, out);
  SchemaInfo *schema = nullptr;
  if (int st = vql_OtlStGetSchema(ctx, collection, &schema)) return st;
  int answer = kNoFit;
  if (schema->fieldCount > 0 &&
      (schema->fields[0].flags & KYT_SEL_CLASS_OBJECT) == (p->flags & KYT_SEL_CLASS_OBJECT)) {
    *out = schema->fields[0].classId;
    answer = 0;
  }
  // The class cell was copied out by value, so the schema can be freed whichever answer is given.
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, schema);
  return answer;
}

// ---- conversion ----------------------------------------------------------------------------------

// Element width and size hint of a converted collection, by element class.
struct Width {
  // A width of 0 goes with the larger hint of 128, for Strings and byte sequences; the other
  // classes have a fixed width and the hint 4.
  int32_t width;
  int32_t sizeHint;
};
Width widthOf(int32_t elementClass, const SelectorInfo *p) {
  switch (elementClass) {
    case KYT_FILE: return {264, 4};
    case KYT_SHORT: return {2, 4};
    case KYT_INTEGER: case KYT_FLOAT: return {4, 4};
    case KYT_BOOLEAN: return {1, 4};
    case KYT_DATE: case KYT_REAL: return {8, 4};
    case KYT_TIME: return {24, 4};
    case KYT_TIMESTAMP: return {32, 4};
    case KYT_DECIMAL: {
      int32_t word = 0;
      // A Decimal's width is the first four bytes of the property's type parameters, copied so
      // that their alignment does not matter.
      std::memcpy(&word, p->typeParams, sizeof word);
      return {word, 4};
    }
    case KYT_STRING: case KYT_BYTESEQUENCE: return {0, 128};
    default: return {8, 4};
  }
}

// The scan of the source, closed on every path out.
class SourceScan {
 public:
  SourceScan(MethodContext *ctx, const ValueCell *c) : ctx_(ctx), c_(c) {}
  // Closes only a scan marked by opened(), so a failed open leads to no close. In the conversion
  // this owner is declared after the new collection's, so the scan is closed before that
  // collection is deleted.
  ~SourceScan() {
    if (open_) vql_OtlStCloseScan(ctx_, c_);
  }
  void opened() { open_ = true; }

 private:
  MethodContext *ctx_;
  const ValueCell *c_;
  bool open_ = false;
};

// The new collection, deleted unless kept, with the result cell put back as it came.
class NewCollection {
 public:
  // Saves the result cell as it stands, so the owner must be built before the call that writes the
  // new collection into it.
  NewCollection(MethodContext *ctx, ValueCell *result) : ctx_(ctx), result_(result), was_(*result) {}
  ~NewCollection() {
    if (!made_ || kept_) return;
    // The deletion needs the cell that names the new collection, so the old content goes back only
    // afterwards.
    vql_OtlStDelSet(ctx_, result_);
    *result_ = was_;
  }
  void made() { made_ = true; }
  // Answers 0 so that a return statement can keep the collection and succeed in one step; the
  // return value is evaluated before the destructor runs.
  int keep() {
    kept_ = true;
    return 0;
  }

 private:
  MethodContext *ctx_;
  ValueCell *result_;
  ValueCell was_;
  bool made_ = false, kept_ = false;
};

constexpr const char *kConvert = "vql_RovINfNilSetConvert";
constexpr const char *kRefIns = "vql_RovINfRefInsProp";

}  // namespace

// The property's declared class, by its identifier or its names; kNoFit when the names name none.
int declaredClassOf(MethodContext *ctx, const SelectorInfo *p, ValueCell *out) {
  if (!isZero(p->declaredClass)) {
    *out = p->declaredClass;
    return 0;
  }
  // The four statuses for unknown names become a plain refusal. Others pass through, 0 among them,
  // with the class found in *out.
  switch (int st = vql_OtlClClassName2Oid(ctx, p->declaredFamily, p->declaredClassName, out)) {
    case KYT_ST_CLASS_UNKNOWN: case KYT_ST_NOT_IN_FAMILY: case KYT_ST_CLASS_NOT_FOUND: case KYT_ST_NO_FAMILY:
      return kNoFit;
    default: return st;
  }
}

// Whether a value of class valueClass fits the declared class.
int classFits(MethodContext *ctx, const ValueCell &valueClass, const ValueCell &declared) {
  // The composite class is recognised by its number alone, whatever the family.
  const bool composite = declared.payload.i == KYT_COMPOSITE;
  // Other classes of the system family must match exactly; superclasses are not consulted for
  // them.
  if (declared.family == KYT_SYSTEM_FAMILY && !composite) return sameClass(valueClass, declared) ? 0 : kNoFit;
  if (sameClass(valueClass, declared)) return 0;
  OidListNode *supers = nullptr;
  if (int st = vql_OtlClGetSuperClasses(ctx, &valueClass, &supers)) return st;
  int answer = kNoFit;
  // The walk ends at the first match, because answer then turns 0. For a composite declaration a
  // superclass matches by number in any family; otherwise family and number must both agree.
  for (const OidListNode *s = supers; s && answer; s = s->next)
    if (composite ? s->classId.payload.i == KYT_COMPOSITE : sameClass(s->classId, declared)) answer = 0;
  vql_OtlFreeOidList(ctx, supers);
  return answer;
}


}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfAnaPropName(MethodContext *, const char *name, char *familyOut, char *classOut,
                                     char *propertyOut) {
  // Empties the three outputs first, so parts the name does not have read as empty texts.
  familyOut[0] = classOut[0] = propertyOut[0] = '\0';
  // One separator gives class and property, two give family, class and property. In "A::Bc::def"
  // the separators stand at 1 and 5, so the class has 5 - 1 - 2 = 2 characters.
  const char *first = std::strstr(name, "::");
  if (!first) return nameCopy(propertyOut, name, std::strlen(name)) ? 0 : KYT_ST_MALFORMED;
  const char *second = std::strstr(first + 2, "::");
  if (!second) {
    // Copying stops at the first refused part and earlier parts stay filled, so the outputs count
    // only when the answer is 0. "::x" fails on its empty class part.
    const bool ok = nameCopy(classOut, name, static_cast<size_t>(first - name)) &&
                    nameCopy(propertyOut, first + 2, std::strlen(first + 2));
    return ok ? 0 : KYT_ST_MALFORMED;
  }
  if (std::strstr(second + 2, "::")) return KYT_ST_MALFORMED;
  const bool ok = nameCopy(familyOut, name, static_cast<size_t>(first - name)) &&
                  nameCopy(classOut, first + 2, static_cast<size_t>(second - first - 2)) &&
                  nameCopy(propertyOut, second + 2, std::strlen(second + 2));
  return ok ? 0 : KYT_ST_MALFORMED;
}

// Family, class, property and index names share the plain rule, so a change to it reaches these
// four checks together. The caller turns the code into a message, as the tuple sorts do.
KYT_EXPORT int vql_RovINfCheckClassFamilyName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Plain);
}
KYT_EXPORT int vql_RovINfCheckClassName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Plain);
}
KYT_EXPORT int vql_RovINfCheckPropName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Plain);
}
KYT_EXPORT int vql_RovINfCheckIndexName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Plain);
}
KYT_EXPORT int vql_RovINfCheckMethodName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Method);
}
KYT_EXPORT int vql_RovINfCheckParamName(MethodContext *ctx, const char *name) {
  return verdict(ctx, name, NameRule::Parameter);
}

KYT_EXPORT int vql_RovINfCheckValueType(MethodContext *ctx, const ValueCell *value, const SelectorInfo *p) {
  const bool collectionValued = p->flags & KYT_SEL_COLLECTION;
  // NIL fits a property of whatever class, collection-valued or not.
  if (isNil(value)) return 0;
  // EMPTY stands for a collection, so a single-valued property refuses it.
  if (isEmpty(value)) return collectionValued ? 0 : kNoFit;
  if (value->classNumber == KYT_TUPLE) return kNoFit;
  // Collection cells carry no class number of their own here: every other value is asked.
  ValueCell valueClass{};
  // Answers 1 for a collection and 0 for a single value; anything else is a failure status and is
  // passed on.
  switch (const int isSet = vql_OtlClIsSet(ctx, value)) {
    case 1: {
      if (!collectionValued) return kNoFit;
      ValueCell count{};
      if (int st = vql_OtlStCount(ctx, value, &count)) return st;
      // Without elements there is no class to compare, so an empty collection fits whatever its
      // own element class.
      if (count.payload.i == 0) return 0;
      if (int st = elementClassOf(ctx, value, p, &valueClass)) return st;
      break;
    }
    case 0:
      if (collectionValued) return kNoFit;
      if (p->flags & KYT_SEL_CLASS_OBJECT) {
        if (value->classNumber != KYT_CLASS_OBJECT) return kNoFit;
        // A class object is itself the class to compare, whereas a plain value's class must be
        // built from its family and number.
        valueClass = *value;
      } else {
        if (value->classNumber == KYT_CLASS_OBJECT) return kNoFit;
        // Moves the class number into the payload, the form sameClass compares: a value of family
        // 7 and class 1234 becomes a class cell of family 7 with payload 1234.
        valueClass = ValueCell{value->family, KYT_CLASS_OBJECT, 0, {.i = value->classNumber}};
      }
      break;
    default: return isSet;
  }
  ValueCell declared{};
  if (int st = declaredClassOf(ctx, p, &declared)) return st;
  return classFits(ctx, valueClass, declared);
}

// Makes a bag for class objects with the system's composite class as element class. The status
// goes back unreported.
KYT_EXPORT int vql_RovINfGenSetOid(MethodContext *ctx, ValueCell *result) {
  const ValueCell composite{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_COMPOSITE}};
  return vql_OtlStGenSetFromClass(ctx, 0, &composite, 8, KYT_SEL_CLASS_OBJECT, nullptr, 1, 0, KYT_BAG, 0, result);
}

KYT_EXPORT int vql_RovINfGenSetOid2(MethodContext *ctx, ValueCell *result) {
  ValueCell target{};
  // If the target class cannot be had, the function returns before the result cell is handed on.
  if (int st = vql_OtlGetTargetClass(ctx, &target)) return st;
  return vql_OtlStGenSetFromClass(ctx, 0, &target, 8, KYT_SEL_CLASS_OBJECT, nullptr, 1, 0, KYT_BAG, 0, result);
}

KYT_EXPORT int vql_RovINfPinOidValInfo(MethodContext *ctx, OidValueInfo **out) {
  // Takes a description with one item, filled in below. It is not released here but left with the
  // caller through *out.
  if (int st = vql_OtlGetOidvalinfo(ctx, 1, out)) return st;
  (*out)->items[0] = ValueInfoItem{1, 8, 0x1A000, ValueCell{KYT_SYSTEM_FAMILY, 193, 0, {}}};
  return 0;
}

KYT_EXPORT int vql_RovINfNilSetConvert(MethodContext *ctx, const ValueCell *value, const ValueCell *collection,
                                       const SelectorInfo *p, ValueCell *result) {
  // NIL and EMPTY are copied as they are and no collection is made. For other values the elements
  // come from the collection argument.
  if (isNil(value) || isEmpty(value)) {
    *result = *value;
    return 0;
  }
  const uint32_t kind = p->flags & KYT_COLLECTION_KIND_MASK;
  const uint32_t elementFlags = p->flags & KYT_SEL_CLASS_OBJECT;
  uint32_t sourceKind = 0;
  int32_t count = 0;
  if (int st = vql_OtlStGetCollectionType(ctx, collection, &sourceKind, &count))
    return report(ctx, KYT_HERE(kFile), st, kConvert);
  ValueCell elementClass = p->declaredClass;
  // Unlike declaredClassOf, this lookup treats an unknown name as a failure and reports its
  // status.
  if (isZero(elementClass))
    if (int st = vql_OtlClClassName2Oid(ctx, p->declaredFamily, p->declaredClassName, &elementClass))
      return report(ctx, KYT_HERE(kFile), st, kConvert);
  const Width w = widthOf(elementClass.payload.i, p);
  // From here an early return puts the result cell back, and once made() has been called it
  // deletes the new collection too.
  NewCollection made(ctx, result);
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &elementClass, w.width, elementFlags, p->typeParams, w.sizeHint, 0,
                                        kind, p->arraySize, result))
    return report(ctx, KYT_HERE(kFile), st, kConvert);
  made.made();
  vql_RvbStReg(ctx, result);

  // A scan still open from earlier use would make the open below fail, so it is closed first.
  // Finding no scan, or no elements, is the normal case.
  switch (int st = vql_OtlStCloseScanNoErrMsg(ctx, collection)) {
    case 0: case KYT_ST_NO_SCAN: case KYT_ST_NO_ELEMENTS: break;
    case KYT_ST_BAD_COLLECTION: return report(ctx, KYT_HERE(kFile), msg::InvalidCollection, kConvert);
    default: return report(ctx, KYT_HERE(kFile), st, kConvert);
  }
  SourceScan scan(ctx, collection);
  switch (int st = vql_OtlStOpenScan(ctx, collection, 1)) {
    case 0: scan.opened(); break;
    case KYT_ST_NO_ELEMENTS: return made.keep();  // the new collection stays empty
    case KYT_ST_BAD_COLLECTION: return report(ctx, KYT_HERE(kFile), msg::InvalidCollection, kConvert);
    case KYT_ST_SCAN_OPEN: return report(ctx, KYT_HERE(kFile), msg::ScanAlreadyOpen, kConvert);
    default: return report(ctx, KYT_HERE(kFile), st, kConvert);
  }
  for (;;) {
    ValueCell element{0, KYT_NIL, 0, {}};
    const int fetched = vql_OtlStGet(ctx, collection, nullptr, &element, 1, 1);
    if (fetched == KYT_ST_END_OF_SCAN) break;
    if (fetched) return report(ctx, KYT_HERE(kFile), fetched, kConvert);
    const int added = vql_OtlStAddVal(ctx, result, &element, 1);
    // The fetched element is freed before the outcome is looked at, so the error returns below
    // need not do it.
    vql_OtlFreeOid(ctx, &element);
    switch (added) {
      // Inside the switch, continue goes to the enclosing loop and fetches the next element.
      case 0: continue;
      // One refused element undoes the whole conversion: the return closes the scan, deletes the
      // new collection with the elements already added, and restores the result cell.
      case KYT_ST_DUPLICATE: return report(ctx, KYT_HERE(kFile), msg::NotAddedDuplicate, kConvert);
      case KYT_ST_NOT_ADDED: return report(ctx, KYT_HERE(kFile), msg::NotConverted, kConvert);
      default: return report(ctx, KYT_HERE(kFile), added, kConvert);
    }
  }
  return made.keep();
}

KYT_EXPORT int vql_RovINfRefInsProp(MethodContext *ctx, const ValueCell *object, int classForm,
                                    const SelectorInfo *selectors, const char *propertyName, ValueCell *out) {
  // The class of a value {family, N, ...} is {family, 1, N}; of a class object {family, 0, 1}; a
  // class's version manager is {family, 33, N}, or {family, 1, 33} for the class numbered 33.
  ValueCell cls{object->family, KYT_CLASS_OBJECT, 0, {.i = object->classNumber}};
  if (object->classNumber == KYT_CLASS_OBJECT) cls = ValueCell{object->family, KYT_CLASS_OF_CLASS, 0, {.i = 1}};
  // Replaces the class worked out above, so the class form wins for values and class objects
  // alike. The cell matters only when the selector has to be looked up by name.
  if (classForm) {
    cls = object->classNumber == KYT_VERSION_MANAGER ? ValueCell{object->family, KYT_CLASS_OBJECT, 0, {.i = KYT_VERSION_MANAGER}}
                                                 : ValueCell{object->family, KYT_VERSION_MANAGER, 0, {.i = object->classNumber}};
  }
  const SelectorInfo *selector = nullptr;
  SelectorInfo *looked = nullptr;
  if (selectors) {
    // The first selector of that name wins. The list stays the caller's: looked remains null on
    // this path, so nothing of it is released.
    for (const SelectorInfo *s = selectors; s && !selector; s = s->next)
      if (std::strcmp(s->name, propertyName) == 0) selector = s;
    if (!selector) return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, kRefIns, Str{propertyName});
  } else {
    switch (int st = vql_OtlClGetSelector(ctx, &cls, propertyName, nullptr, 1, 2, 1, &looked)) {
      case 0: selector = looked; break;
      case KYT_ST_NO_SELECTOR: case KYT_ST_NO_SELECTOR_HERE:
        return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, kRefIns, Str{propertyName});
      default: return report(ctx, KYT_HERE(kFile), st, kRefIns);
    }
  }
  // Frees a looked-up selector on the returns below; the selector is in use until the last call,
  // so it cannot be freed sooner.
  struct Release {
    MethodContext *ctx;
    SelectorInfo *s;
    ~Release() {
      if (s) vql_OtlClFreeInheritinfo(ctx, s);
    }
  } release{ctx, looked};
  ValueInfoItem item{};
  // The description points at the item in this frame, so it holds for this call only.
  OidValueInfo info{1, &item};
  if (int st = vql_OtlPinOidvalinfo(ctx, selector, 0, &info)) return report(ctx, KYT_HERE(kFile), st, kRefIns);
  switch (int st = vql_OtlIsRefInsProp(ctx, object, &info, selector, 0, 0, out, 0)) {
    case 0: return 0;
    case KYT_ST_INSTANCE_DELETED: {
      // The value library hears of it first, at the site that then reports.
      constexpr int32_t at = KYT_HERE(kFile);
      // Takes the text vql_Error2 writes; it is not read here, since report produces the message
      // the caller sees.
      char scratch[1664];
      vql_Error2(at, 0, KYT_SITE_WORD(), 0, scratch);
      return report(ctx, at, msg::InstanceDeleted, kRefIns);
    }
    default: return report(ctx, KYT_HERE(kFile), st, kRefIns);
  }
}
