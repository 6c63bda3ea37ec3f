// FamilyManager: new classes, the deletion of a family, the lists of classes and families, what
// a family holds, its information text, its owner and its privileges (kytmethod/families.h).
#include <kytmethod/checks.h>
#include <kytmethod/families.h>
#include <kytmethod/manage_messages.h>
#include <kytmethod/privileges.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/toolkit.h>

#include <cstring>
#include <limits>
#include <string_view>

#include "edits.h"
#include "owners.h"
#include "sysframe.h"

namespace kyt {

namespace {

// Carries out the methods that create classes, delete a class family, list families and their
// classes, print a family's description, and read or change its owner and privileges. A call
// enters at handleFAMILYMANAGER, which passes kMembers to sys::dispatch; many rows go through
// orNil, which answers a NIL receiver before the body runs. The bodies generally check arguments
// first, then names, then call the vql_ layer and report its failures under the method's name. The
// owner and privilege methods differ: a refused name or a failed query goes to vql_RvbSecError and
// the method answers 0. Printing to a stream and converting to a String share printedFamily for
// the checks and familyText for the layout.
constexpr int kFile = file::FamilyManager;
// Print failures are reported under this name, not the calling method's, because PRINT and
// PRINTTOFILE both forward to the exported function.
constexpr const char *kPrintFamily = "vql_RovINfPrintFamily";
// Counted in bytes without the terminator: a description of 256 bytes is accepted, one of 257 is
// refused.
constexpr size_t kDescriptionLimit = 256;

using sys::textOf;
// The null test has to come first, since comparing a string_view with a null pointer would read
// through it. A null name equals nothing.
bool is(const char *a, std::string_view b) { return a && b == a; }

// ---- names ---------------------------------------------------------------------------------------

using schema::NameKind;
using schema::NameRow;
// Each verdict of each check has a site of its own.
constexpr NameRow kNameRows[] = {
    {NameKind::Family, KYT_NAME_BAD_FORM, msg::FamilyNameForm, KYT_HERE(kFile)},
    {NameKind::Family, KYT_NAME_BAD_LENGTH, msg::FamilyNameLength, KYT_HERE(kFile)},
    {NameKind::Family, KYT_NAME_RESERVED, msg::FamilyNameReserved, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_BAD_FORM, msg::ClassNameForm, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_BAD_LENGTH, msg::ClassNameLength, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_RESERVED, msg::ClassNameReserved, KYT_HERE(kFile)},
};

// The row of a name that fails its check; null for a valid name. The work families' names are
// reserved words, which the family printers take (allowWork).
const NameRow *refusal(MethodContext *ctx, NameKind kind, const char *name, bool allowWork = false) {
  // The verdict and the kind together pick the row, so the same verdict gives a different message
  // for a family than for a class.
  const int verdict = schema::nameVerdict(ctx, kind, name);
  if (verdict == KYT_NAME_VALID) return nullptr;
  // Only the reserved verdict can be waived, and only for these two names; a bad form or length is
  // still refused when allowWork is set.
  if (allowWork && verdict == KYT_NAME_RESERVED && (is(name, "vql_workCF") || is(name, "vql_trCF"))) return nullptr;
  return schema::nameRow(kNameRows, kind, verdict);
}

// 0, or the code of a refused name reported under self with the name.
int refuseName(MethodContext *ctx, const char *self, NameKind kind, const char *name, bool allowWork = false) {
  const NameRow *row = refusal(ctx, kind, name, allowWork);
  return row ? report(ctx, row->location, row->code, self, Str{name}) : 0;
}

// The classes no new class may be named after or derive from (Composite only as a name).
bool isSystemTypeName(const char *name, bool orComposite) {
  // This comparison needs a non-null name, unlike is(). With orComposite false, "Composite"
  // passes, which lets a new class derive from the Composite of an ordinary family.
  for (std::string_view n : {"FamilyManager", "ClassManager", "Tuple", "Procedure"})
    if (n == name) return true;
  return orComposite && is(name, "Composite");
}

// The family's description (vql_OtlCFInfoGet): 0, or 1205032 with the name, or another failure,
// reported under self.
int familyInfo(MethodContext *ctx, const char *self, const char *name, ClassFamilyInfo *info) {
  // Only a missing family gets a message that carries the name; any other non-zero status is
  // itself used as the report code.
  switch (int st = vql_OtlCFInfoGet(ctx, name, info)) {
    case 0: return 0;
    case KYT_ST_NO_FAMILY: return report(ctx, KYT_HERE(kFile), msg::NoSuchFamily, self, Str{name});
    default: return report(ctx, KYT_HERE(kFile), st, self);
  }
}

// A collection the method made, deleted after a failure: the failure is returned, and a failure
// of the delete reported too.
int dropPartial(MethodContext *ctx, const char *self, ValueCell *result, int status) {
  // A failed delete is reported but does not replace the status handed in, so the caller still
  // sees the first failure. The result is set to NIL afterwards so that it no longer refers to the
  // deleted collection.
  if (int st = vql_OtlStDelSet(ctx, result)) report(ctx, KYT_HERE(kFile), st, self);
  setNil(result);
  return status;
}

// ---- the entry points ----------------------------------------------------------------------------

int deleteCF(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  // The argument must be present before textOf reads it. No name check is made here; the name goes
  // to vql_UtyDeleteCF as given.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "CFName")) return st;
  // The code serves twice, as the Integer result and as the method's status, so a failure also
  // leaves its code in the result.
  const int code = vql_UtyDeleteCF(ctx, textOf(argv[1]));
  *result = cellOf(KYT_INTEGER, int32_t{code});
  return code;
}

// The instance size a new class asks for, rounded up to a power of two from 4: 0 and the size,
// or the reported refusal.
int roundedSize(MethodContext *ctx, const char *self, int32_t requested, int32_t *size) {
  // Doubling starts at 4, so requests 0 to 4 give 4, 5 gives 8 and 100 gives 128. A negative
  // request is refused first, as the loop would otherwise quietly turn it into 4.
  if (requested < 0) return report(ctx, KYT_HERE(kFile), msg::NegativeSize, self);
  const int32_t limit = vql_RovwGetMaxVpsize(ctx);
  int32_t rounded = 4;
  while (rounded < requested) {
    // Keeps the doubling from overflowing. The largest power of two an int32_t holds is
    // 1073741824; a request above it arrives here with that value, which exceeds max / 2, and is
    // refused before the next doubling.
    if (rounded > std::numeric_limits<int32_t>::max() / 2) return report(ctx, KYT_HERE(kFile), msg::SizeAboveLimit, self, Num{limit});
    rounded *= 2;
  }
  // The limit applies to the rounded size, not the requested one: with a limit of 1000, a request
  // for 600 becomes 1024 and is refused. On refusal *size is left untouched.
  if (rounded > limit) return report(ctx, KYT_HERE(kFile), msg::SizeAboveLimit, self, Num{limit});
  *size = rounded;
  return 0;
}

// The checks run from the family through the class, its superclass, description and size to the
// definition itself. The first one that fails decides the message, so moving a check changes what
// a caller with several bad arguments sees.
int newClass(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  // Positions 3 and 5 are missing from this table because they are optional: a NIL superclass
  // family means the new class's own family, and a NIL description is passed on as null.
  constexpr struct {
    int at;
    const char *word;
  } kRequired[] = {{1, "CFName"}, {2, "className"}, {4, "superClassName"}, {6, "maxInsSize"}};
  for (const auto &r : kRequired)
    if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[r.at], r.word)) return st;
  const char *family = textOf(argv[1]), *className = textOf(argv[2]), *superName = textOf(argv[4]);
  if (int st = refuseName(ctx, name, NameKind::Family, family)) return st;
  // Refused before the class name is looked at, so for this family the class name and superclass
  // play no part in the answer.
  if (is(family, "systemCF")) return report(ctx, KYT_HERE(kFile), msg::NoClassInSystemCF, name);
  if (int st = refuseName(ctx, name, NameKind::Class, className)) return st;
  // Composite is barred here as the name of a new class, though it remains usable as a superclass
  // below.
  if (isSystemTypeName(className, true)) return report(ctx, KYT_HERE(kFile), msg::NotAType, name, Str{className});
  if (int st = refuseName(ctx, name, NameKind::Class, superName)) return st;
  const char *superFamily = isNil(argv[3]) ? family : textOf(argv[3]);
  if (int st = refuseName(ctx, name, NameKind::Family, superFamily)) return st;
  // From systemCF only Composite can be named, and it is then redirected. A class for family F
  // with superclass Composite of systemCF is defined under F's Composite, and later messages name
  // F as the superclass family.
  if (is(superFamily, "systemCF")) {
    if (!is(superName, "Composite"))
      return report(ctx, KYT_HERE(kFile), msg::SystemSuper, name, Str{superFamily}, Str{superName});
    superFamily = family;  // the new family's own Composite
  } else if (isSystemTypeName(superName, false)) {
    // Reached only when the superclass family is not systemCF. The false argument keeps Composite
    // allowed.
    return report(ctx, KYT_HERE(kFile), msg::NotAType, name, Str{superName});
  }
  const char *description = isNil(argv[5]) ? nullptr : textOf(argv[5]);
  if (description && std::strlen(description) > kDescriptionLimit)
    return report(ctx, KYT_HERE(kFile), msg::DescriptionTooLong, name);
  int32_t size = 0;
  if (int st = roundedSize(ctx, name, intArg(argv[6]), &size)) return st;
  // A list of one superclass: the null link ends it. The node lives on the stack and points at the
  // argument texts, so it is valid only during this call.
  SuperNameNode super{nullptr, superFamily, superName};
  // The definition's status passes through schemaChanged before it is mapped, so the rows below
  // are matched against what that call returns.
  const int st = schema::schemaChanged(
      ctx, KYT_SCHEMA_EDITED, vql_OtlClDefClass(ctx, family, className, &super, size, description, 1, result));
  using schema::Insert;
  // Two statuses can share a message, as CLASS_EXISTS and CYCLE do, yet each row keeps its own
  // site, so the report still tells them apart.
  static constexpr schema::MapRow kRows[] = {
      {KYT_ST_CLASS_EXISTS, msg::ClassExists, Insert::Given, KYT_HERE(kFile)},
      {KYT_ST_CYCLE, msg::ClassExists, Insert::Given, KYT_HERE(kFile)},
      {KYT_ST_NO_SUPERCLASS, msg::SuperRefused, Insert::None, KYT_HERE(kFile)},
      {KYT_ST_FOREIGN_SUPERCLASS, msg::ForeignSuper, Insert::Other, KYT_HERE(kFile)},
      {KYT_ST_NO_SUPER_FAMILY, msg::NoSuperFamily, Insert::Other, KYT_HERE(kFile)},
      {KYT_ST_SYSTEM_FAMILY, msg::NoClassInSystemCF, Insert::None, KYT_HERE(kFile)},
      {1183885, msg::ClassNameRefused, Insert::Name, KYT_HERE(kFile)},
      {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
      {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
      {KYT_ST_NO_FAMILY, msg::NoSuchFamily, Insert::Family, KYT_HERE(kFile)},
  };
  // These fields supply the texts for the messages. The superclass family goes in as .other and
  // the new class's family as .family, and swapping them would make a message blame the wrong
  // family.
  return schema::mapStatus(ctx, name, KYT_HERE(kFile), st, kRows,
                           {.name = className, .other = superFamily, .word = "newClass", .family = family,
                            .className = className});
}

// Builds a collection of the classes below the family's Composite, leaving out those that are not
// real definitions.
int getAllClasses(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "name")) return st;
  const char *family = textOf(argv[1]);
  if (int st = refuseName(ctx, name, NameKind::Family, family)) return st;
  // The prefix test refuses every family whose name begins with vqlCF_, not just one fixed name.
  if (is(family, "systemCF") || std::string_view(family).starts_with("vqlCF_"))
    return report(ctx, KYT_HERE(kFile), msg::SystemFamilyClasses, name, Str{family});
  ClassFamilyInfo info{};
  if (int st = familyInfo(ctx, name, family, &info)) return st;
  ClassList classes(ctx);
  // The search starts at the class object made of the family's number and KYT_COMPOSITE, which is
  // why the family's description has to be fetched first.
  ValueCell root{info.number, KYT_CLASS_OBJECT, 0, {.i = KYT_COMPOSITE}};
  if (int st = vql_OtlClGetSubClasses(ctx, &root, classes.slot())) return report(ctx, KYT_HERE(kFile), st, name);
  // Once this succeeds the result holds a collection, so later failures must leave through
  // dropPartial; those above can return directly.
  if (int st = vql_RovINfGenSetOid(ctx, result)) return report(ctx, KYT_HERE(kFile), st, name);
  for (const OidListNode *c = classes.get(); c; c = c->next) {
    // The answer is three-way: 1 is a real definition, 0 is skipped, and anything else is a
    // failure status.
    const int real = vql_OtlClIsRealDef(ctx, &c->classId);
    if (real == 0) continue;
    if (real != 1) return dropPartial(ctx, name, result, report(ctx, KYT_HERE(kFile), real, name));
    // The report is an argument of dropPartial and so is evaluated before the collection is
    // deleted, which puts the original failure ahead of a failure of the delete.
    if (int st = vql_OtlStAddVal(ctx, result, &c->classId, 1))
      return dropPartial(ctx, name, result, report(ctx, KYT_HERE(kFile), st, name));
  }
  return 0;
}

// A Bag of String of the texts of a list, in its order: 0, or the reported failure, the Bag
// deleted.
template <class Node, size_t N>
int textBag(MethodContext *ctx, const char *self, const Node *list, char (Node::*text)[N], ValueCell *result) {
  // An empty list still yields a Bag, with no elements, rather than NIL. The member pointer lets
  // one loop serve record types that keep their text in differently named and sized arrays.
  if (int st = newStringBag(ctx, result)) return report(ctx, KYT_HERE(kFile), st, self);
  for (const Node *n = list; n; n = n->next) {
    // The object table copies the text.
    const ValueCell element = cellOf(KYT_STRING, const_cast<char *>(n->*text));
    if (int st = vql_OtlStAddVal(ctx, result, &element, 0))
      return dropPartial(ctx, self, result, report(ctx, KYT_HERE(kFile), st, self));
  }
  return 0;
}

// A true argument lists the system families too, a false one leaves them out. The Bag holds the
// families' aliases, not their names.
int getAllFamilies(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "type")) return st;
  ClassFamilyRecord *families = nullptr;  // the layer's own
  if (int st = boolArg(argv[1]) ? vql_OtlCFGet(ctx, &families) : vql_OtlCFGetWithoutSys(ctx, &families))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  return textBag(ctx, self.reportName, families, &ClassFamilyRecord::alias, result);
}

int getFamilies(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "storename")) return st;
  NameNode *names = nullptr;  // the layer's own
  // Any failure becomes StoreFailed with the store's name; the layer's own status is not passed
  // on.
  if (vql_OtlCFGetNamesByStore(ctx, textOf(argv[1]), &names))
    return report(ctx, KYT_HERE(kFile), msg::StoreFailed, self.reportName, Str{textOf(argv[1])});
  return textBag(ctx, self.reportName, names, &NameNode::name, result);
}

int contains(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "CFName")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "className")) return st;
  const char *family = textOf(argv[1]), *className = textOf(argv[2]);
  if (int st = refuseName(ctx, name, NameKind::Family, family)) return st;
  if (int st = refuseName(ctx, name, NameKind::Class, className)) return st;
  ValueCell cls{};
  char letter;
  // The not-found statuses are answers here, not errors, so they choose a letter without a report.
  // Only the remaining statuses fail the method.
  switch (int st = vql_OtlClClassName2Oid(ctx, family, className, &cls)) {
    case 0:
      // Has its own three-way answer, 1 or 0 or a failure status. The breaks inside leave only
      // this inner switch, hence the further break after it.
      switch (int built = vql_OtlClIsBld(ctx, &cls)) {
        case 1: letter = 'B'; break;
        case 0: letter = 'I'; break;
        default: return report(ctx, KYT_HERE(kFile), built, name);
      }
      break;
    case KYT_ST_NOT_IN_FAMILY: letter = 'U'; break;
    case KYT_ST_CLASS_NOT_FOUND: case KYT_ST_NO_FAMILY: letter = 'N'; break;
    default: return report(ctx, KYT_HERE(kFile), st, name);
  }
  // Two bytes, for the letter and its terminator.
  Area text(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(text, 2)) return st;
  text.get()[0] = letter;
  text.get()[1] = '\0';
  *result = cellOf(KYT_STRING, static_cast<void *>(text.keep()));
  return 0;
}

// The checks of the family printers and the information they print: 0, or the reported code.
int printedFamily(MethodContext *ctx, const char *self, const ValueCell *name, ClassFamilyInfo *info) {
  // The order matters: textOf is applied only after the argument is known to be present. Passing
  // true lets vql_workCF and vql_trCF be printed although their names are reserved.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, name, "CFName")) return st;
  if (int st = refuseName(ctx, self, NameKind::Family, textOf(name), true)) return st;
  return familyInfo(ctx, self, textOf(name), info);
}

// The single layout for both stream and String output, so a change here alters both. Labels are
// padded to the 16 characters of "Method Directory" to line up the colons.
void familyText(sys::Text &text, const ClassFamilyInfo &info) {
  text.add("Name            : %s\n", info.name);
  text.add("Alias           : %s\n", info.alias);
  text.add("Store Name      : %s\n", info.store);
  text.add("Method Directory: %s\n", info.directory);
}

// A null file pointer means that no file was asked for, which differs from a NIL file cell, which
// is refused. The exported function tests the receiver itself.
int print(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return vql_RovINfPrintFamily(ctx, argv[0], nullptr, argv[1]);
}
// The file comes first among the arguments, so the family name is at position 2 here and at 1 in
// PRINT.
int printToFile(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return vql_RovINfPrintFamily(ctx, argv[0], argv[1], argv[2]);
}

// A NIL receiver answers 0 with the result left as it came, where orNil would have set it to NIL.
int convertToString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  if (isNil(argv[0])) return 0;
  ClassFamilyInfo info{};
  if (int st = printedFamily(ctx, self.reportName, argv[1], &info)) return st;
  return sys::textResult(ctx, area, result, [&](sys::Text &text) { familyText(text, info); });
}

// Reports even for a NIL receiver, since its rows in kMembers are not wrapped in orNil.
int notSupported(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *, ValueCell *) {
  return report(ctx, KYT_HERE(kFile), msg::NotSupported, self.reportName);
}

// The owner's name, a copy of the layer's text; NIL for none. Every refusal goes to the
// security reporter alone, and the method answers 0.
int getOwnerName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  const char *name = self.reportName;
  // A missing argument still gives the method a non-zero status; the quiet answer of 0 starts with
  // the name check below.
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "CFName")) return st;
  // Set before the first quiet refusal, so that a caller who gets status 0 finds NIL and not an
  // older value.
  setNil(result);
  const char *family = textOf(argv[1]);
  // The comma expression reports first and then yields 0 as the method's status.
  if (const NameRow *row = refusal(ctx, NameKind::Family, family)) return vql_RvbSecError(ctx, row->location, row->code, name), 0;
  char *owner = nullptr;
  if (int st = vql_OtlScGetOwnerName(ctx, nullptr, family, "", &owner))
    return vql_RvbSecError(ctx, KYT_HERE(kFile), st, name), 0;
  int st = 0;
  // A null or empty owner skips this and leaves the NIL set above. A failure to make the String is
  // returned as the status.
  if (owner && *owner) st = stringResult(ctx, name, area, result, owner, std::strlen(owner));
  // Freed only after stringResult has read the text, and also when the text is empty or the copy
  // failed.
  if (owner) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, owner);
  return st;
}

// ADDPRIVILEGE, ADDNEGATIVEPRIVILEGE, REMOVEPRIVILEGE and REMOVENEGATIVEPRIVILEGE of a family:
// the layer's out result as an Integer, NIL after a refusal, which goes to the security reporter
// alone; the method answers 0.
int privilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ValueCell *result, bool add,
              bool positive) {
  const char *name = self.reportName;
  constexpr struct {
    int at;
    const char *word;
  } kRequired[] = {{1, "CFName"}, {2, "roleOrUser"}, {3, "operation"}};
  // These checks come before the result is set to NIL, so a missing argument returns its status
  // with the result untouched.
  for (const auto &r : kRequired)
    if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[r.at], r.word)) return st;
  setNil(result);
  const char *family = textOf(argv[1]), *role = textOf(argv[2]), *operation = textOf(argv[3]);
  if (const NameRow *row = refusal(ctx, NameKind::Family, family)) return vql_RvbSecError(ctx, row->location, row->code, name), 0;
  // Only changed reaches the caller; aux just receives the layer's other output and is dropped.
  int32_t changed = 0, aux = 0;
  const int32_t argument = intArg(argv[4]);
  // add picks the function and positive its last argument. ADDNEGATIVEPRIVILEGE, for example,
  // arrives as true and false and so calls vql_OtlScAddPrivilege with 0; REMOVEPRIVILEGE calls
  // vql_OtlScRemovePrivilege with 1.
  const int st = add ? vql_OtlScAddPrivilege(ctx, nullptr, family, "", role, operation, argument, &changed, &aux,
                                             positive ? 1 : 0)
                     : vql_OtlScRemovePrivilege(ctx, nullptr, family, "", role, operation, argument, &changed, &aux,
                                                positive ? 1 : 0);
  if (st) return vql_RvbSecError(ctx, KYT_HERE(kFile), st, name), 0;
  *result = cellOf(KYT_INTEGER, changed);
  return 0;
}

// This and the next three handlers only fix the two flags, because a row of kMembers takes a
// function with the Handler signature and has no place for them.
int addPrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return privilege(self, ctx, argv, result, true, true);
}
int addNegativePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                         ValueCell *result) {
  return privilege(self, ctx, argv, result, true, false);
}
int removePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return privilege(self, ctx, argv, result, false, true);
}
int removeNegativePrivilege(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                            ValueCell *result) {
  return privilege(self, ctx, argv, result, false, false);
}

// The family's privileges; the method has no argument for the query's flag, which is 0. The
// builder's own failures are its reports and the method's status; a refused name and the
// query's answer go to the security reporter, the result left as it was.
int getPrivInfo(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "CFName")) return st;
  const char *family = textOf(argv[1]);
  if (const NameRow *row = refusal(ctx, NameKind::Family, family)) return vql_RvbSecError(ctx, row->location, row->code, name), 0;
  bool queryFailed = false;
  // The kyt:: qualifier is needed: unqualified, the name would find this handler itself, which
  // hides the builder in the enclosing namespace.
  const int st = kyt::getPrivInfo(ctx, nullptr, family, "", 0, result, &queryFailed);
  // queryFailed separates the two kinds of failure. The query's goes to the security reporter and
  // becomes 0, while the builder's own, already reported, is returned as it is.
  if (st && queryFailed) return vql_RvbSecError(ctx, KYT_HERE(kFile), st, name), 0;
  return st;
}

// The methods with logic that set a NIL result for a NIL receiver.
template <Handler body>
int orNil(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  // The body does not run at all for a NIL receiver, so missing or bad arguments go unreported in
  // that case.
  if (isNil(argv[0])) return setNil(result), 0;
  return body(self, ctx, argv, area, result);
}

// The print and conversion rows are left unwrapped because they test the receiver themselves and
// leave the result alone. Wrapping them in orNil would start setting it to NIL.
constexpr sys::Member kMembers[] = {
    {"DELETECF", orNil<deleteCF>},
    {"NEWCLASS", orNil<newClass>},
    {"GETALLCLASSES", orNil<getAllClasses>},
    {"GETALLFAMILIES", orNil<getAllFamilies>},
    {"GETFAMILIES", orNil<getFamilies>},
    {"CONTAINS", orNil<contains>},
    {"PRINT", print},
    {"PRINTTOFILE", printToFile},
    {"CONVERTTOSTRING", convertToString},
    {"LOAD", notSupported},
    {"UNLOAD", notSupported},
    {"GETOWNERNAME", orNil<getOwnerName>},
    {"ADDPRIVILEGE", orNil<addPrivilege>},
    {"ADDNEGATIVEPRIVILEGE", orNil<addNegativePrivilege>},
    {"REMOVEPRIVILEGE", orNil<removePrivilege>},
    {"REMOVENEGATIVEPRIVILEGE", orNil<removeNegativePrivilege>},
    {"GETPRIVINFO", orNil<getPrivInfo>},
};

}  // namespace

int handleFAMILYMANAGER(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                        ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintFamily(MethodContext *ctx, const ValueCell *receiver, const ValueCell *file,
                                     const ValueCell *familyName) {
  // Comes before the file and name checks, so a NIL receiver succeeds without output whatever the
  // other arguments are.
  if (isNil(receiver)) return 0;
  // A null pointer passes, as PRINT supplies one; only a cell that is present but NIL is an error.
  if (file && isNil(file)) return report(ctx, KYT_HERE(kFile), msg::NilArgument, kPrintFamily, Str{"file"});
  print::Output out;
  // The output is opened before the family is checked, so a failure to open it is reported ahead
  // of a bad or unknown family name.
  if (int st = print::openOutput(ctx, kPrintFamily, file, &out)) return st;
  ClassFamilyInfo info{};
  if (int st = printedFamily(ctx, kPrintFamily, familyName, &info)) return st;
  return sys::printText(out.stream, [&](sys::Text &text) { familyText(text, info); });
}
