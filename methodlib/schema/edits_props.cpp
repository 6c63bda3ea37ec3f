// Composite class methods that edit properties: ADDPROPERTY, REMOVEPROPERTY, REPLACEPROPDEFAULT,
// REPLACEMANDATORY and REPLACEUNIQUE.
#define KYT_SITE_OFFSET 2000
#include <kytmethod/checks.h>
#include <server/kyt.h>

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "typespec.h"

namespace kyt::schema {

namespace {

// Status numbers are not read alike by all operations: 1183839 means values held as NIL here and
// in kMandatoryRows, but an index key in kRemoveRows. The tables therefore cannot be merged.
constexpr MapRow kAddRows[] = {
    {1183819, msg::NameUsed, Insert::Name, KYT_HERE(kFile)},
    {1183822, msg::NameInSuper, Insert::Name, KYT_HERE(kFile)},
    {1183839, msg::HeldNil, Insert::Name, KYT_HERE(kFile)},
    {1183882, msg::NoTypeClass, Insert::TypeName, KYT_HERE(kFile)},
    {1183889, msg::SuperProperty, Insert::Name, KYT_HERE(kFile)},
    {1183894, msg::SchemaBusy, Insert::Word, KYT_HERE(kFile)},
    {1183896, msg::NotUniqueValues, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183903, msg::CannotChange, Insert::Name, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
    {1184335, msg::NoTypeFamily, Insert::Family, KYT_HERE(kFile)},
};
constexpr MapRow kRemoveRows[] = {
    {1183815, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {1183839, msg::IndexKey, Insert::Name, KYT_HERE(kFile)},
    {1183889, msg::InheritedProperty, Insert::Name, KYT_HERE(kFile)},
    {1183894, msg::SchemaBusy, Insert::Word, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183903, msg::CannotChange, Insert::Name, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
};
// The word insert is used by the two schema lock rows only; the conversion row takes no insert.
constexpr MapRow kDefaultRows[] = {
    {1183815, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {1183833, msg::NotKept, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1184116, msg::NotConverted, Insert::None, KYT_HERE(kFile)},
};
constexpr MapRow kMandatoryRows[] = {
    {1183815, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {1183839, msg::HeldNil, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183903, msg::CannotChange, Insert::Name, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
};
// Two statuses, 1183896 and 1184056, both say that the values held are not unique.
constexpr MapRow kUniqueRows[] = {
    {1183815, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {1183894, msg::SchemaBusy, Insert::Word, KYT_HERE(kFile)},
    {1183896, msg::NotUniqueValues, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183903, msg::CannotChange, Insert::Name, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
    {1184056, msg::NotUniqueValues, Insert::Name, KYT_HERE(kFile)},
};
// The property looked up before a default or a unique mark is changed.
constexpr MapRow kLookupRows[] = {
    {KYT_ST_NO_SELECTOR, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {KYT_ST_NO_SELECTOR_HERE, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
};
// These rows tell a default that is no collection at all from one that is a collection of the
// wrong sort.
constexpr MapRow kElementClassRows[] = {
    {KYT_ST_BAD_COLLECTION, msg::DefaultNoCollection, Insert::None, KYT_HERE(kFile)},
    {1184092, msg::DefaultBadCollection, Insert::None, KYT_HERE(kFile)},
};

// The limit is in bytes, without the terminator, and a description of exactly 256 passes.
constexpr size_t kDescriptionLimit = 256;

// Compares the whole cell byte by byte, so a cell with the same payload but another family or
// class number does not count as zero.
bool isZeroOid(const ValueCell &c) { return std::memcmp(&c, &vql_ZeroOid, sizeof c) == 0; }

// The property type argument: 0 with 32 or 48 in *type, or the code reported.
int propTypeArg(MethodContext *ctx, const char *self, const ValueCell *arg, int32_t *type) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, arg, "propType")) return st;
  *type = intArg(arg);
  // Exactly one of the two values must be given; combinations with other selector flags are
  // refused. That lets addProperty put the type into the property's flags unchanged.
  if (*type != KYT_SEL_CLASS_DATA && *type != KYT_SEL_INSTANCE_DATA) return report(ctx, KYT_HERE(kFile), msg::BadPropType, self);
  return 0;
}

// A required property name and its check.
int propNameArg(MethodContext *ctx, const char *self, const ValueCell *arg) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, arg, "propName")) return st;
  return checkName(ctx, self, NameKind::Property, textOf(arg));
}

// The instance property of the name (kind 1 finds instance data first), or the code reported.
int instanceProperty(MethodContext *ctx, const char *self, const ValueCell *cls, const char *name, HeldSelector &out) {
  // The result stays in the caller's holder, since the callers go on to read its flags and
  // declared type.
  const int st = vql_OtlClGetSelector(ctx, cls, name, nullptr, 1, 2, 1, &out.info);
  if (int code = mapStatus(ctx, self, KYT_HERE(kFile), st, kLookupRows, {.name = name})) return code;
  // The lookup may still come back with something other than instance data when the name has none,
  // so the kind is tested after it.
  if ((out.info->flags & KYT_SEL_KIND_MASK) != KYT_SEL_INSTANCE_DATA)
    return report(ctx, KYT_HERE(kFile), msg::NotInstanceProperty, self, Str{name});
  return 0;
}

// ADDPROPERTY's own steps among the type's: the description after isSet, the marks after the
// type parameters.
struct AddSteps {
  // Carries addProperty's arguments through the untyped state pointer of checkType. It lives on
  // addProperty's stack, which is enough because checkType is done with it before returning.
  MethodContext *ctx;
  const char *self;
  ValueCell **argv;
  int32_t propType;
  const char *name;
};

int addStep(void *state, int point) {
  const AddSteps &a = *static_cast<const AddSteps *>(state);
  const bool classProperty = a.propType == KYT_SEL_CLASS_DATA;
  // Point 0 is the description and any other point is the marks. The split keeps errors in the
  // order of the arguments: the description, argument 7, is checked before the type parameters
  // that follow it.
  if (point == 0) {
    const ValueCell *description = a.argv[7];
    if (!isNil(description) && std::strlen(textOf(description)) > kDescriptionLimit)
      return report(a.ctx, KYT_HERE(kFile), msg::PropDescriptionTooLong, a.self);
    return 0;
  }
  // Both marks are required for a class property too, where only FALSE is accepted. If isMandatory
  // is TRUE and isUnique is NIL, the mandatory mark is reported, because the second mark is not
  // yet looked at.
  if (int st = requireArg(a.ctx, KYT_HERE(kFile), a.self, a.argv[10], "isMandatory")) return st;
  if (classProperty && boolArg(a.argv[10]))
    return report(a.ctx, KYT_HERE(kFile), msg::ClassPropertyMandatory, a.self, Str{a.name});
  if (int st = requireArg(a.ctx, KYT_HERE(kFile), a.self, a.argv[11], "isUnique")) return st;
  if (classProperty && boolArg(a.argv[11]))
    return report(a.ctx, KYT_HERE(kFile), msg::ClassPropertyUnique, a.self, Str{a.name});
  return 0;
}

// The null test has to come before the comparison, which would otherwise build a string_view from
// a null pointer. A null text matches nothing.
bool isOneOf(const char *text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text && w == text) return true;
  return false;
}

}  // namespace

int addProperty(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  int32_t propType = 0;
  if (int st = propTypeArg(ctx, self, argv[1], &propType)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "name")) return st;
  const char *name = textOf(argv[2]);
  if (int st = checkName(ctx, self, NameKind::Property, name)) return st;
  // The name "new" is refused for class properties only; an instance property may have it.
  if (propType == KYT_SEL_CLASS_DATA && std::string_view(name) == "new")
    return report(ctx, KYT_HERE(kFile), msg::ClassPropertyNew, self, Str{name});

  // Arguments 7, 10 and 11 are left out because addStep reads them: the description and the two
  // marks. The order is that of the TypeArgs members, not of the argument list.
  const TypeArgs args{argv[3], argv[4], argv[5], argv[6], argv[8], argv[9], argv[12], argv[13], argv[14]};
  AddSteps steps{ctx, self, argv, propType, name};
  TypeSpec type;
  // This checks the description and marks as well as the type, through addStep. After a 0,
  // argv[10] and argv[11] are known not to be NIL and can be read as flags below.
  if (int st = checkType(ctx, self, kPropertyProfile, args, &type, addStep, &steps)) return st;

  PropertyDef def{};
  def.name = name;
  def.flags = static_cast<uint32_t>(propType) | type.flags;
  if (boolArg(argv[10])) def.flags |= KYT_SEL_MANDATORY;
  if (boolArg(argv[11])) def.flags |= KYT_SEL_UNIQUE;
  // def points into the local type and the arguments and copies only the type parameters, so both
  // have to stay in place until the edit returns.
  def.familyName = type.family;
  def.className = type.className;
  std::memcpy(def.typeParams, type.typeParams, sizeof def.typeParams);
  def.length = type.length;
  def.elementNum = type.elementNum;
  def.description = isNil(argv[7]) ? nullptr : textOf(argv[7]);
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClAddProp(ctx, argv[0], &def));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kAddRows,
                   {.name = name, .word = "addProperty", .family = type.family, .className = type.className});
}

int removeProperty(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  int32_t propType = 0;
  if (int st = propTypeArg(ctx, self, argv[1], &propType)) return st;
  if (int st = propNameArg(ctx, self, argv[2])) return st;
  const char *name = textOf(argv[2]);
  // The property type goes to the edit along with the name. No lookup is made first, so missing
  // and inherited properties are reported from the edit's own status.
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClRmvProp(ctx, argv[0], name, propType));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kRemoveRows, {.name = name, .word = "removeProperty"});
}

int replacePropDefault(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  if (int st = propNameArg(ctx, self, argv[1])) return st;
  const char *name = textOf(argv[1]);
  // Held to the end of the method: s refers into it, and the conversion and the value check both
  // read the property's type from there.
  HeldSelector property{ctx};
  if (int st = instanceProperty(ctx, self, argv[0], name, property)) return st;
  const SelectorInfo &s = *property.info;

  // The declared type's names: of the declared class, or as stored.
  HeldClassInfo declared{ctx};
  const char *family = s.declaredFamily, *cls = s.declaredClassName;
  // When the declared class is known, its current names are used. Only a zero OID falls back to
  // the names stored with the property, and then both must be present.
  if (!isZeroOid(s.declaredClass)) {
    const int st = vql_OtlClGetClassInfo(ctx, &s.declaredClass, KYT_INFO_FAMILY | KYT_INFO_NAME, &declared.info);
    if (st == KYT_ST_CLASS_UNKNOWN) return report(ctx, KYT_HERE(kFile), msg::UnknownDeclaredType, self, Str{name});
    if (st) return report(ctx, KYT_HERE(kFile), st, self);
    // These pointers lead into declared.info, which is why the holder stands outside this block.
    family = declared.info->familyName;
    cls = declared.info->className;
  } else if (!family || !cls) {
    return report(ctx, KYT_HERE(kFile), msg::UnknownDeclaredType, self, Str{name});
  }
  // An EMPTY default therefore stands only for a collection property. For a single-valued one it
  // goes on through conversion and checking like other values.
  const bool multi = (s.flags & KYT_SEL_COLLECTION) != 0;
  const ValueCell *given = argv[2];
  // NIL, and EMPTY for a collection, are defaults as they stand: nothing to convert.
  const bool asItStands = isNil(given) || (multi && isEmpty(given));

  // This copies the cell only. A collection's contents are still the caller's, so replacing value
  // below does not change the argument's own cell.
  ValueCell value = *given;
  if (multi && !asItStands) {
    ValueCell element{};
    // Asks for the element class before conversion, so that a default which is no collection is
    // reported as such and not as a number that does not fit.
    const int st = vql_OtlStGetClass(ctx, given, &element);
    if (int code = mapStatus(ctx, self, KYT_HERE(kFile), st, kElementClassRows, {})) return code;
    // A set of nothing but NILs takes the property's kind and element class.
    if (element.family == KYT_SYSTEM_FAMILY && element.classNumber == KYT_CLASS_OBJECT && element.payload.i == 2)
      if (int code = vql_RovINfNilSetConvert(ctx, given, given, &s, &value)) return code;
  }

  // Starts as NIL so that the release guard finds a valid cell even when no conversion takes
  // place.
  ValueCell converted = vql_NilOid;
  struct ReleaseConverted {
    MethodContext *ctx;
    ValueCell &cell;
    ~ReleaseConverted() { freeHandedOut(ctx, cell); }
  } releaseConverted{ctx, converted};
  // Only these five classes of systemCF are converted. For other types the value goes unchanged to
  // the check below, which decides whether it fits.
  const bool number = std::string_view(family) == "systemCF" && isOneOf(cls, {"Integer", "Decimal", "Short", "Float", "Real"});
  if (number && !asItStands) {
    const int precision = s.typeParams[2], scale = s.typeParams[3];
    // A collection goes through the variant that also takes the array size and the property's
    // flags. Both write to converted, which the guard releases on each way out.
    const int st = multi ? vql_RvbConvert3(ctx, &value, family, cls, precision, scale, 0, &converted, s.arraySize,
                                           s.flags, 1)
                         : vql_RvbConvert(ctx, &value, family, cls, precision, scale, 0, &converted);
    // The first two failures share a message that names the property, the next two name the
    // argument "defaultValue".
    switch (st) {
      case 0: break;
      case KYTROV_NOT_A_NUMBER: return report(ctx, KYT_HERE(kFile), msg::DefaultDoesNotFit, self, Str{name});
      case KYTROV_NOT_CONVERTIBLE: return report(ctx, KYT_HERE(kFile), msg::DefaultDoesNotFit, self, Str{name});
      case KYTROV_OUT_OF_RANGE: return report(ctx, KYT_HERE(kFile), msg::ValueOutOfRange, self, Str{"defaultValue"});
      case KYTROV_INVALID_VALUE: return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, self, Str{"defaultValue"});
      default: return st;  // passed on as it came
    }
    // value now shares what converted refers to, without owning it. It is good until the method
    // returns, which covers both the check and the edit.
    value = converted;
  }

  // Runs for all defaults, including NIL and EMPTY that skipped the conversion, so nothing reaches
  // the edit unchecked against the property.
  switch (const int st = vql_RovINfCheckValueType(ctx, &value, &s)) {
    case 0: break;
    case KYT_ST_MALFORMED: return report(ctx, KYT_HERE(kFile), msg::DefaultDoesNotFit, self, Str{name});
    default: return report(ctx, KYT_HERE(kFile), st, self);
  }
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClSetDefault(ctx, argv[0], name, &value, 4));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kDefaultRows, {.name = name, .word = "replacePropDefault"});
}

int replaceMandatory(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  // The name is checked before the flag is required: a malformed name together with a NIL flag
  // reports the name. replaceUnique reports the flag in that case.
  if (int st = propNameArg(ctx, self, argv[1])) return st;
  const char *name = textOf(argv[1]);
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "mandatoryFlag")) return st;
  // Any nonzero flag byte is TRUE, as everywhere else.
  const int mode = boolArg(argv[2]) ? 4 : 5;
  // There is no lookup beforehand, unlike replaceUnique. Whether the property exists, and whether
  // values held as NIL stand in the way, is learnt from the edit's status.
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClSetMandatory(ctx, argv[0], name, mode));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kMandatoryRows, {.name = name, .word = "replaceMandatory"});
}

int replaceUnique(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[1], "propName")) return st;
  // Both arguments are required first and the name's form is checked after that, which is why
  // propNameArg is not used here.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "uniqueFlag")) return st;
  const char *name = textOf(argv[1]);
  if (int st = checkName(ctx, self, NameKind::Property, name)) return st;
  HeldSelector property{ctx};
  // The lookup is needed for two refusals made before the edit: a property that is not instance
  // data, and one that holds a collection.
  if (int st = instanceProperty(ctx, self, argv[0], name, property)) return st;
  if (property.info->flags & KYT_SEL_COLLECTION) return report(ctx, KYT_HERE(kFile), msg::CollectionUnique, self, Str{name});
  // The edit takes a mode and not a flag: 4 sets the unique mark and 5 clears it, the same pair
  // replaceMandatory uses.
  const int mode = boolArg(argv[2]) ? 4 : 5;
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClSetUnique(ctx, argv[0], name, mode));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kUniqueRows, {.name = name, .word = "replaceUnique"});
}

}  // namespace kyt::schema
