// Composite class methods that edit indexes and superclasses: CREATEINDEX, DROPINDEX, ADDSUPER and
// REMOVESUPER.
#define KYT_SITE_OFFSET 4000
#include <server/kyt.h>

#include <string_view>

#include "edits.h"

namespace kyt::schema {

namespace {

// The insert kinds that a table's rows use have to be filled in by the mapStatus call that takes
// the table. These rows use TypeName, Word, Name, Other and Family, so createIndex passes name,
// other, word, family and className. A new row with another kind needs its insert added to that
// call too.
constexpr MapRow kCreateRows[] = {
    {1183882, msg::NoMethodTypeClass, Insert::TypeName, KYT_HERE(kFile)},
    {1183894, msg::SchemaBusy, Insert::Word, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183955, msg::UnknownDeclaredType, Insert::Name, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
    {1184042, msg::KeyNotAllowed, Insert::Name, KYT_HERE(kFile)},
    {1184045, msg::IndexUsed, Insert::Other, KYT_HERE(kFile)},
    {1184046, msg::KeyRefused, Insert::Name, KYT_HERE(kFile)},
    {1184055, msg::KeyCannotBe, Insert::Name, KYT_HERE(kFile)},
    {1184335, msg::NoMethodTypeFamily, Insert::Family, KYT_HERE(kFile)},
};
// Both lookup statuses give one message, so the report does not tell which of the two came back.
constexpr MapRow kKeyLookupRows[] = {
    {KYT_ST_NO_SELECTOR, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
    {KYT_ST_NO_SELECTOR_HERE, msg::NoSuchProperty, Insert::Name, KYT_HERE(kFile)},
};
constexpr MapRow kDropRows[] = {
    {1184044, msg::NoSuchIndex, Insert::Other, KYT_HERE(kFile)},
    {1183894, msg::SchemaBusy, Insert::Word, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1183969, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
};
// ADDSUPER's lookup of the superclass goes on after a class not found (reported or not).
constexpr MapRow kAddLookupRows[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::NoSuperYet, Insert::Given, KYT_HERE(kFile), Then::Warn},
    {KYT_ST_CLASS_NOT_FOUND, msg::NoSuperYet, Insert::Given, KYT_HERE(kFile), Then::Warn},
};
// A class that is a superclass already (1183840) is only a warning, for which mapStatus gives 0,
// so repeating an ADDSUPER does not fail. The cycle row inserts the receiver's own class, the
// others the class given, the operation's word or nothing.
constexpr MapRow kAddRows[] = {
    {1183809, msg::SuperRefused, Insert::None, KYT_HERE(kFile)},
    {1183813, msg::SuperRefused, Insert::None, KYT_HERE(kFile)},
    {1183817, msg::SuperCycle, Insert::Own, KYT_HERE(kFile)},
    {1183840, msg::AlreadySuper, Insert::Given, KYT_HERE(kFile), Then::Warn},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};
// REMOVESUPER's lookup: no such class is nothing to remove.
constexpr MapRow kRemoveLookupRows[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::NotSuper, Insert::Given, KYT_HERE(kFile), Then::Warn},
    {KYT_ST_CLASS_NOT_FOUND, msg::NotSuper, Insert::Given, KYT_HERE(kFile), Then::Warn},
    {KYT_ST_NO_FAMILY, msg::NotSuper, Insert::Given, KYT_HERE(kFile), Then::Warn},
};
// As in ADDSUPER, an edit with nothing to do (1183881) is a warning and ends with 0.
constexpr MapRow kRemoveRows[] = {
    {1183817, msg::SuperCycle, Insert::Own, KYT_HERE(kFile)},
    {1183881, msg::NotSuper, Insert::Given, KYT_HERE(kFile), Then::Warn},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};

// Being a string_view, it makes == with the const char * names of SuperName compare characters and
// not addresses.
constexpr std::string_view kSystem = "systemCF";
constexpr std::string_view kNotSupers[] = {"FamilyManager", "ClassManager", "Tuple", "Procedure"};

// The match is exact and case-sensitive: "Tuple" is refused, while "tuple" passes here and is left
// to the class lookup.
bool isNotSuper(std::string_view cls) {
  for (std::string_view n : kNotSupers)
    if (n == cls) return true;
  return false;
}

// A required index name and its check.
int indexArg(MethodContext *ctx, const char *self, const ValueCell *arg) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, arg, "index")) return st;
  return checkName(ctx, self, NameKind::Index, textOf(arg));
}

// The receiver's family and class names, or the code reported.
int ownNames(MethodContext *ctx, const char *self, const ValueCell *cls, HeldClassInfo &own) {
  // The names stay in own.info, which the caller holds. Pointers taken from it, such as a
  // defaulted superclass family, are good only as long as that holder lives.
  if (int st = vql_OtlClGetClassInfo(ctx, cls, KYT_INFO_FAMILY | KYT_INFO_NAME, &own.info))
    return report(ctx, KYT_HERE(kFile), st, self);
  return 0;
}

// The superclass named by the two arguments, as both superclass edits read them: the family as
// given (the receiver's when NIL) and checked, the class name required and checked.
struct SuperName {
  const char *given = nullptr;   // the family as given, for the warnings' inserts
  const char *family = nullptr;  // the family looked in
  const char *className = nullptr;
};

int superArgs(MethodContext *ctx, const char *self, ValueCell **argv, const char *ownFamily, SuperName *out) {
  // Both pointers start out equal. The callers may later redirect family to the receiver's own
  // family, but given keeps what the user wrote, for tests and messages. With argv[1] NIL in a
  // class of family "parts", both are "parts".
  out->given = out->family = isNil(argv[1]) ? ownFamily : textOf(argv[1]);
  if (int st = checkName(ctx, self, NameKind::Family, out->given)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "className")) return st;
  out->className = textOf(argv[2]);
  return checkName(ctx, self, NameKind::Class, out->className);
}

}  // namespace

int createIndex(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  // A NIL receiver ends the method before any argument is looked at, so a missing or malformed
  // index name goes unreported in that case.
  if (isNil(argv[0])) return 0;
  if (int st = indexArg(ctx, self, argv[1])) return st;
  const char *index = textOf(argv[1]);
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "dataItem")) return st;
  const char *property = textOf(argv[2]);
  if (int st = checkName(ctx, self, NameKind::Property, property)) return st;
  // Declared outside the block below because the key node points at the family and class names
  // held here, and they must last until the index has been created and its status mapped.
  HeldClassInfo definer{ctx};
  {
    HeldSelector item{ctx};
    // The lookup starts at the receiver but may find an inherited property. Its definingClass is
    // what the key needs, and the selector itself is not used after this block.
    const int found = vql_OtlClGetSelector(ctx, argv[0], property, nullptr, 0, 2, 1, &item.info);
    if (int code = mapStatus(ctx, self, KYT_HERE(kFile), found, kKeyLookupRows, {.name = property})) return code;
    // The key names the class that defines the property, a superclass maybe.
    if (int st = vql_OtlClGetClassInfo(ctx, &item.info->definingClass, KYT_INFO_FAMILY | KYT_INFO_NAME, &definer.info))
      return report(ctx, KYT_HERE(kFile), st, self);
  }
  // The null first member ends the key chain, so the index gets exactly one key property. For a
  // property "size" that the receiver inherits from class "Part", the key names "Part" and not the
  // receiver.
  IndexKeyNode key{nullptr, property, definer.info->familyName, definer.info->className};
  const IndexDef def{argv[0], index, &key};
  // The edit runs first, as an argument, and schemaChanged then gets its status. What
  // schemaChanged returns is the status that the table maps.
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClCreateIndex(ctx, &def));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kCreateRows,
                   {.name = property, .other = index, .word = "createIndex", .family = key.familyName,
                    .className = key.className});
}

int dropIndex(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  if (int st = indexArg(ctx, self, argv[1])) return st;
  const char *index = textOf(argv[1]);
  // No lookup goes before the drop: a missing index is found by the edit itself, as status
  // 1184044.
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClDropIndex(ctx, argv[0], index));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kDropRows, {.other = index, .word = "dropIndex"});
}

int addSuper(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  HeldClassInfo own{ctx};
  // The receiver's names have to be read before superArgs, which uses the family name when the
  // family argument is NIL.
  if (int st = ownNames(ctx, self, argv[0], own)) return st;
  ClassFamilyRecord family{};
  // The family record is fetched for its alias, so that a superclass family given by either name
  // or alias is recognised as the receiver's own.
  if (int st = vql_OtlCFGetName(ctx, own.info->familyName, &family)) return report(ctx, KYT_HERE(kFile), st, self);
  SuperName super;
  if (int st = superArgs(ctx, self, argv, own.info->familyName, &super)) return st;
  // Only "Composite" gets past this branch. For a class of family "parts", the arguments
  // "systemCF" and "Composite" are looked up as "Composite" in "parts", while messages still show
  // "systemCF".
  if (super.given == kSystem) {
    // Every family has its own Composite; systemCF has no other class to derive from.
    if (std::string_view(super.className) != "Composite")
      return report(ctx, KYT_HERE(kFile), msg::SystemSuper, self, Str{super.given}, Str{super.className});
    super.family = own.info->familyName;
  } else {
    if (isNotSuper(super.className)) return report(ctx, KYT_HERE(kFile), msg::NotAType, self, Str{super.className});
    // A superclass has to come from the receiver's own family, and the test takes both of its
    // names. When the alias was given, the alias is also what goes to the lookup and the edit.
    if (super.given != std::string_view(family.name) && super.given != std::string_view(family.alias))
      return report(ctx, KYT_HERE(kFile), msg::ForeignSuper, self, Str{super.given});
  }
  const MapInserts inserts{.word = "addSuper", .family = super.given, .className = super.className,
                           .ownFamily = own.info->familyName, .ownClass = own.info->className};
  ValueCell found{};
  // Only the status of this lookup counts here. The edit below takes the family and class names,
  // not the OID.
  const int looked = vql_OtlClClassName2Oid(ctx, super.family, super.className, &found);
  // A class not found goes on to the edit, which answers for it; so does one its family lacks.
  if (looked != KYT_ST_NOT_IN_FAMILY)
    if (int code = mapStatus(ctx, self, KYT_HERE(kFile), looked, kAddLookupRows, inserts)) return code;
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClAddSuper(ctx, argv[0], super.family, super.className));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kAddRows, inserts);
}

int removeSuper(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  HeldClassInfo own{ctx};
  if (int st = ownNames(ctx, self, argv[0], own)) return st;
  SuperName super;
  if (int st = superArgs(ctx, self, argv, own.info->familyName, &super)) return st;
  // This is looser than ADDSUPER: a family other than the receiver's is not refused, and a
  // systemCF class other than "Composite" is looked up in systemCF as given.
  if (super.given != kSystem) {
    if (isNotSuper(super.className)) return report(ctx, KYT_HERE(kFile), msg::NotAType, self, Str{super.className});
  } else if (std::string_view(super.className) == "Composite") {
    super.family = own.info->familyName;
  }
  const MapInserts inserts{.word = "removeSuper", .family = super.given, .className = super.className,
                           .ownFamily = own.info->familyName, .ownClass = own.info->className};
  ValueCell found = vql_ZeroOid;
  // Unlike ADDSUPER, this edit needs the OID that the lookup finds, so a class not found ends the
  // method instead of going on.
  const int looked = vql_OtlClClassName2Oid(ctx, super.family, super.className, &found);
  if (looked == KYT_ST_NOT_IN_FAMILY) {
    found = vql_ZeroOid;  // a class its family lacks is none of its superclasses
  } else if (looked) {
    // A warning ends the edit with 0 and nothing removed.
    return mapStatus(ctx, self, KYT_HERE(kFile), looked, kRemoveLookupRows, inserts);
  }
  // found is either the class looked up or the zero OID set above, never what a failed lookup may
  // have left in it.
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClRmvSuper(ctx, argv[0], &found));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kRemoveRows, inserts);
}

}  // namespace kyt::schema
