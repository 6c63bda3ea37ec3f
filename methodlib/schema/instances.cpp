// The instance methods of Composite that act on one object: copy, delete, its class object, and
// the in-place add and removal of one value of a collection-valued property.
#define KYT_SITE_OFFSET 2000  // shares its file number with the Composite sort
#include <kytmethod/checks.h>
#include <kytmethod/manage_messages.h>
#include <server/kytrov.h>

#include <string_view>

#include "edits.h"
#include "fits.h"

namespace kyt::instances {

namespace {

// Runs the method picked by name in handleINSTANCE on the object in argv[0]. Copy and delete hand
// the work to the object table and turn its status into a report through mapStatus. Add and remove
// share direct, which finds the property, converts a number, tests the type and only then asks for
// the change. A nil object is no error: each body returns 0 for it before doing anything else.
// Nothing is kept between calls.
constexpr int kFile = file::CompositeSort;

using schema::HeldClassInfo;
using schema::HeldSelector;
using schema::Insert;
using schema::MapRow;

// A nil object copies to nil. Otherwise the copy call is given result to fill, and the rows below
// only choose the message for a failing status.
int copy(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  static constexpr MapRow kRows[] = {
      {KYT_ST_MODE_IN_QUERY, msg::CopyRefused, Insert::None, KYT_HERE(kFile)},
      {1183955, msg::CopyRefused, Insert::None, KYT_HERE(kFile)},
  };
  return schema::mapStatus(ctx, self.reportName, KYT_HERE(kFile), vql_OtlIsCopyIns(ctx, argv[0], result), kRows, {});
}

int remove(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  static constexpr MapRow kRows[] = {
      {1183894, msg::DeleteRefused, Insert::Word, KYT_HERE(kFile)},
  };
  return schema::mapStatus(ctx, self.reportName, KYT_HERE(kFile), vql_OtlIsDelIns(ctx, argv[0], 1), kRows,
                           {.word = "delete"});
}

// The class object of an object, or the class of classes for a class object.
ValueCell classObjectOf(const ValueCell &object) {
  // An object of class number 57 gives a class object with payload 57; that class object in turn
  // gives the class of classes, with payload 1. The family is carried over in both cases.
  if (object.classNumber == KYT_CLASS_OBJECT) return ValueCell{object.family, KYT_CLASS_OF_CLASS, 0, {.i = 1}};
  return ValueCell{object.family, KYT_CLASS_OBJECT, 0, {.i = object.classNumber}};
}

int getInstToClass(const EntryPoint &, MethodContext *, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  *result = classObjectOf(*argv[0]);
  return 0;
}

// Whether value may be stored in the collection-valued property p: 0, 1183745, or the status of
// the superclass query.
int checkTypeSet(MethodContext *ctx, const ValueCell &value, const SelectorInfo &p) {
  // This status is the answer for a value that does not fit, and direct turns it into
  // ValueClassMismatch. Other nonzero statuses are reported as they are.
  constexpr int kNoFit = KYT_ST_MALFORMED;
  if (isNil(&value)) return 0;
  if (value.classNumber == KYT_TUPLE) return kNoFit;
  ValueCell valueClass{};
  // A property of class objects takes only class objects, and the value is itself the class to
  // compare. Any other property refuses them, and the class to compare is built from the value's
  // family and class number.
  if (p.flags & KYT_SEL_CLASS_OBJECT) {
    if (value.classNumber != KYT_CLASS_OBJECT) return kNoFit;
    valueClass = value;
  } else {
    if (value.classNumber == KYT_CLASS_OBJECT) return kNoFit;
    valueClass = ValueCell{value.family, KYT_CLASS_OBJECT, 0, {.i = value.classNumber}};
  }
  // A type declared by its names is resolved as the value check resolves it.
  ValueCell declared{};
  if (int st = declaredClassOf(ctx, &p, &declared)) return st;
  return classFits(ctx, valueClass, declared);
}

// DIRECTADD and DIRECTREMOVE: the checks, the conversion and the type test they share, then the
// object table's change.
int direct(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, bool add) {
  const char *name = self.reportName;
  // Success comes before the other arguments are looked at, so with a nil object a bad property
  // name goes unreported.
  if (isNil(argv[0])) return 0;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "propName")) return st;
  if (isEmpty(argv[2])) return report(ctx, KYT_HERE(kFile), msg::EmptyArgument, name, Str{"element"});
  const char *prop = schema::textOf(argv[1]);
  // Codes without a case of their own are reported as a reserved name, so a new kind of refusal
  // needs its own case here.
  switch (vql_RovINfCheckPropName(ctx, prop)) {
    case KYT_NAME_VALID: break;
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::PropNameForm, name, Str{prop});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::PropNameLength, name, Str{prop});
    default: return report(ctx, KYT_HERE(kFile), msg::PropNameReserved, name, Str{prop});
  }
  // The property is looked up on the object's class. When argv[0] is itself a class object, that
  // is the class of classes.
  const ValueCell cls = classObjectOf(*argv[0]);
  HeldSelector property{ctx};
  switch (int st = vql_OtlClGetSelector(ctx, &cls, prop, nullptr, 1, 1, 2, &property.info)) {
    case 0: break;
    case KYT_ST_NO_SELECTOR: case KYT_ST_NO_SELECTOR_HERE:
      return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{prop});
    default: return report(ctx, KYT_HERE(kFile), st, name);
  }
  const SelectorInfo &p = *property.info;
  // Arrays pass this test when they are instance data, and are refused next with a message of
  // their own.
  if ((p.flags & KYT_SEL_KIND_MASK) != KYT_SEL_INSTANCE_DATA || !(p.flags & KYT_SEL_COLLECTION))
    return report(ctx, KYT_HERE(kFile), msg::NotMultiValued, name, Str{prop});
  if ((p.flags & KYT_COLLECTION_KIND_MASK) == KYT_ARRAY) return report(ctx, KYT_HERE(kFile), msg::ArrayProperty, name, Str{prop});

  HeldClassInfo declared{ctx};
  const char *family = p.declaredFamily, *className = p.declaredClassName;
  // A declared class id other than the zero id is asked for its names, which replace the stored
  // ones. They point into declared.info, so declared must live as long as they are used.
  if (std::memcmp(&p.declaredClass, &vql_ZeroOid, sizeof p.declaredClass) != 0) {
    const int st = vql_OtlClGetClassInfo(ctx, &p.declaredClass, KYT_INFO_FAMILY | KYT_INFO_NAME, &declared.info);
    if (st == KYT_ST_CLASS_UNKNOWN) return report(ctx, KYT_HERE(kFile), msg::UnknownDeclaredType, name, Str{prop});
    if (st) return report(ctx, KYT_HERE(kFile), st, name);
    family = declared.info->familyName;
    className = declared.info->className;
  }
  if (!family || !className) return report(ctx, KYT_HERE(kFile), msg::UnknownDeclaredType, name, Str{prop});

  // A number is converted to the declared number class first, whichever of the five it is.
  ValueCell element = *argv[2];
  ValueCell converted = vql_NilOid;
  // Releases the converted value on every way out. It holds a reference, so it sees what the
  // conversion stores later. element becomes a plain copy of that cell, which is why the release
  // has to wait until the object table has been called.
  struct ReleaseConverted {
    MethodContext *ctx;
    ValueCell &cell;
    ~ReleaseConverted() { freeHandedOut(ctx, cell); }
  } releaseConverted{ctx, converted};
  const std::string_view cn(className);
  // Family and class name must both match: a class called Integer in another family goes to the
  // type test unconverted.
  const bool number = std::string_view(family) == "systemCF" &&
                      (cn == "Integer" || cn == "Decimal" || cn == "Real" || cn == "Short" || cn == "Float");
  // A nil element is not converted; checkTypeSet accepts it as it is.
  if (number && !isNil(&element)) {
    switch (int st = vql_RvbConvert3(ctx, &element, family, className, p.typeParams[2], p.typeParams[3], 0, &converted,
                                     p.arraySize, p.flags, 1)) {
      case 0: element = converted; break;
      case KYTROV_NOT_A_NUMBER: return report(ctx, KYT_HERE(kFile), msg::ValueClassMismatch, name, Str{prop});
      case KYTROV_NOT_CONVERTIBLE: return report(ctx, KYT_HERE(kFile), msg::ValueClassMismatch, name, Str{prop});
      case KYTROV_OUT_OF_RANGE: return report(ctx, KYT_HERE(kFile), msg::ValueOutOfRange, name, Str{"element"});
      case KYTROV_INVALID_VALUE: return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, name, Str{"element"});
      default: return report(ctx, KYT_HERE(kFile), st, name);
    }
  }
  switch (int st = checkTypeSet(ctx, element, p)) {
    case 0: break;
    case KYT_ST_MALFORMED: return report(ctx, KYT_HERE(kFile), msg::ValueClassMismatch, name, Str{prop});
    default: return report(ctx, KYT_HERE(kFile), st, name);
  }

  ValueInfoItem item{};
  OidValueInfo info{1, &item};
  if (int st = vql_OtlPinOidvalinfo(ctx, &p, 0, &info)) return report(ctx, KYT_HERE(kFile), st, name);
  // Set after the pin call, so nothing that call writes to the item can replace the element. One
  // flag bit is then cleared and the others stay.
  item.value = element;
  item.flags &= ~uint32_t{0x80000};
  if (add) {
    // Adding a value that is already there is reported, unlike removing one that is absent. Two
    // statuses lead to that same message.
    static constexpr MapRow kRows[] = {
        {KYT_ST_NOT_ADDED, msg::NotAdded, Insert::None, KYT_HERE(kFile)},
        {KYT_ST_ALREADY_THERE, msg::AlreadyInSet, Insert::None, KYT_HERE(kFile)},
        {1184710, msg::AlreadyInSet, Insert::None, KYT_HERE(kFile)},
        {1183954, msg::AddRefused, Insert::None, KYT_HERE(kFile)},
    };
    const int st = vql_OtlIsAddMltInsProp(ctx, argv[0], &info, 0, 0, 1, &p, 1);
    return schema::mapStatus(ctx, name, KYT_HERE(kFile), st, kRows, {});
  }
  static constexpr MapRow kRows[] = {
      {1183954, msg::RemoveRefused, Insert::None, KYT_HERE(kFile)},
  };
  const int st = vql_OtlIsRmvMltInsProp(ctx, argv[0], &info, 0, 0, &p, 1);
  // A value that is not there is nothing to remove.
  if (st == KYT_ST_NOT_THERE) return 0;
  return schema::mapStatus(ctx, name, KYT_HERE(kFile), st, kRows, {});
}

int directAdd(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return direct(self, ctx, argv, true);
}
int directRemove(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return direct(self, ctx, argv, false);
}

struct Member {
  std::string_view method;
  schema::Body body;
};
constexpr Member kMembers[] = {
    {"COPY", copy}, {"DELETE", remove}, {"GETINSTOCLASS", getInstToClass},
    {"DIRECTADD", directAdd}, {"DIRECTREMOVE", directRemove},
};

}  // namespace

}  // namespace kyt::instances

namespace kyt {

// The name must match a row of kMembers exactly, case included; anything else goes to
// handlePENDING.
int handleINSTANCE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  for (const instances::Member &m : instances::kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
