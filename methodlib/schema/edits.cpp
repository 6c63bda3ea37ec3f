// The schema edits' shared parts (edits.h): name checks, answer maps, method types, and the
// handler that the catalogue binds the thirteen edits to.
#include "edits.h"

#include <kytmethod/checks.h>

#include <string_view>

namespace kyt::schema {

namespace {

// Each verdict of each check reports its code at a site of its own.
constexpr NameRow kNameRows[] = {
    {NameKind::Property, KYT_NAME_BAD_FORM, msg::PropNameForm, KYT_HERE(kFile)},
    {NameKind::Property, KYT_NAME_BAD_LENGTH, msg::PropNameLength, KYT_HERE(kFile)},
    {NameKind::Property, KYT_NAME_RESERVED, msg::PropNameReserved, KYT_HERE(kFile)},
    {NameKind::Family, KYT_NAME_BAD_FORM, msg::FamilyNameForm, KYT_HERE(kFile)},
    {NameKind::Family, KYT_NAME_BAD_LENGTH, msg::FamilyNameLength, KYT_HERE(kFile)},
    {NameKind::Family, KYT_NAME_RESERVED, msg::FamilyNameReserved, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_BAD_FORM, msg::ClassNameForm, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_BAD_LENGTH, msg::ClassNameLength, KYT_HERE(kFile)},
    {NameKind::Class, KYT_NAME_RESERVED, msg::ClassNameReserved, KYT_HERE(kFile)},
    {NameKind::Method, KYT_NAME_BAD_FORM, msg::MethodNameForm, KYT_HERE(kFile)},
    {NameKind::Method, KYT_NAME_BAD_LENGTH, msg::MethodNameLength, KYT_HERE(kFile)},
    {NameKind::Method, KYT_NAME_RESERVED, msg::MethodNameReserved, KYT_HERE(kFile)},
    {NameKind::Trigger, KYT_NAME_BAD_FORM, msg::TriggerNameForm, KYT_HERE(kFile)},
    {NameKind::Trigger, KYT_NAME_BAD_LENGTH, msg::TriggerNameLength, KYT_HERE(kFile)},
    {NameKind::Trigger, KYT_NAME_RESERVED, msg::TriggerNameReserved, KYT_HERE(kFile)},
    {NameKind::Parameter, KYT_NAME_BAD_FORM, msg::ParamNameForm, KYT_HERE(kFile)},
    {NameKind::Parameter, KYT_NAME_BAD_LENGTH, msg::ParamNameLength, KYT_HERE(kFile)},
    {NameKind::Parameter, KYT_NAME_RESERVED, msg::ParamNameReserved, KYT_HERE(kFile)},
    {NameKind::Index, KYT_NAME_BAD_FORM, msg::IndexNameForm, KYT_HERE(kFile)},
    {NameKind::Index, KYT_NAME_BAD_LENGTH, msg::IndexNameLength, KYT_HERE(kFile)},
    {NameKind::Index, KYT_NAME_RESERVED, msg::IndexNameReserved, KYT_HERE(kFile)},
};

}  // namespace

// Only asks the matching runtime check and reports nothing, so a caller with codes of its own can
// pair the verdict with its own table through nameRow.
int nameVerdict(MethodContext *ctx, NameKind kind, const char *name) {
  switch (kind) {
    case NameKind::Property: return vql_RovINfCheckPropName(ctx, name);
    case NameKind::Family: return vql_RovINfCheckClassFamilyName(ctx, name);
    case NameKind::Class: return vql_RovINfCheckClassName(ctx, name);
    case NameKind::Method:
    case NameKind::Trigger: return vql_RovINfCheckMethodName(ctx, name);
    case NameKind::Parameter: return vql_RovINfCheckParamName(ctx, name);
    case NameKind::Index: return vql_RovINfCheckIndexName(ctx, name);
  }
  // Reached only by a value outside the enumeration, which then passes as a valid name.
  return KYT_NAME_VALID;
}

namespace {

// The method types and the selector kinds they are looked up under.
struct MethodType {
  int32_t type;
  int kind;
};
// The types run in steps of 16, but the kinds do not follow their order (64 gives 2, 80 gives 1),
// so the kind has to be looked up and cannot be computed.
constexpr MethodType kMethodTypes[] = {{64, 2},  {80, 1},  {96, 4},  {112, 5},  {128, 7},
                                       {144, 6}, {160, 9}, {176, 8}, {192, 11}, {208, 10}};

}  // namespace

// The first matching row wins, so a table should hold one row for a kind and verdict. Callers have
// to expect null.
const NameRow *nameRow(std::span<const NameRow> rows, NameKind kind, int verdict) {
  for (const NameRow &row : rows)
    if (row.kind == kind && row.verdict == verdict) return &row;
  return nullptr;
}

int checkName(MethodContext *ctx, const char *self, NameKind kind, const char *name) {
  const int verdict = nameVerdict(ctx, kind, name);
  if (verdict == KYT_NAME_VALID) return 0;
  const NameRow *row = nameRow(kNameRows, kind, verdict);
  // A verdict without a row is let through as 0. A new verdict of a runtime check therefore needs
  // a row for each kind it can arise for, or the name would be accepted.
  return row ? report(ctx, row->location, row->code, self, Str{name}) : 0;
}

// Turns an answer of the object table into the edit's own answer. Rows are tried in order and the
// first with the status decides. The caller has to fill the fields of in that its rows insert,
// since the others stay null.
int mapStatus(MethodContext *ctx, const char *self, int32_t location, int status, std::span<const MapRow> rows,
              const MapInserts &in) {
  if (status == 0) return 0;
  for (const MapRow &row : rows) {
    if (row.status != status) continue;
    // Nothing is reported on this path: the row's code, insert and location go unused, and the
    // caller gets the object table's status itself.
    if (row.then == Then::Hold) {
      vql_RvbHoldReason(ctx, status);
      return status;
    }
    int code = row.code;
    // The kinds of insert differ in the fields they read and in the wrapper that sets the width:
    // TypeName and Given both use family and className, but only TypeName passes the class through
    // ClassName.
    switch (row.insert) {
      case Insert::None: report(ctx, row.location, code, self); break;
      case Insert::Name: report(ctx, row.location, code, self, Str{in.name}); break;
      case Insert::Other: report(ctx, row.location, code, self, Str{in.other}); break;
      case Insert::Word: report(ctx, row.location, code, self, Str{in.word}); break;
      case Insert::Family: report(ctx, row.location, code, self, Str{in.family}); break;
      case Insert::TypeName: report(ctx, row.location, code, self, Str{in.family}, ClassName{in.className}); break;
      case Insert::Given: report(ctx, row.location, code, self, Str{in.family}, Str{in.className}); break;
      case Insert::Own: report(ctx, row.location, code, self, Str{in.ownFamily}, Str{in.ownClass}); break;
    }
    // A Warn row has made its report like a Fail row; only the answer differs, and 0 lets the edit
    // go on as done.
    return row.then == Then::Warn ? 0 : code;
  }
  return report(ctx, location, status, self);
}

// 96 gives 4; 100, which is no method type, gives -1. No kind in the table is negative, so -1
// cannot be mistaken for one.
int lookupKind(int32_t methodType) {
  for (const MethodType &t : kMethodTypes)
    if (t.type == methodType) return t.kind;
  return -1;
}

}  // namespace kyt::schema

namespace kyt {

namespace {

// Pairs a method word with its body. The word is a string_view so that the comparison is by
// characters and not by address.
struct Member {
  std::string_view method;
  schema::Body body;
};

// The class methods of Composite that edit the schema, by method word.
constexpr Member kMembers[] = {
    {"ADDPROPERTY", schema::addProperty},          {"REMOVEPROPERTY", schema::removeProperty},
    {"REPLACEPROPDEFAULT", schema::replacePropDefault}, {"REPLACEMANDATORY", schema::replaceMandatory},
    {"REPLACEUNIQUE", schema::replaceUnique},      {"ADDMETHOD", schema::addMethod},
    {"REMOVEMETHOD", schema::removeMethod},        {"REPLACEMETHODSOURCE", schema::replaceMethodSource},
    {"REMOVETRIGGER", schema::removeTrigger},      {"CREATEINDEX", schema::createIndex},
    {"DROPINDEX", schema::dropIndex},              {"ADDSUPER", schema::addSuper},
    {"REMOVESUPER", schema::removeSuper},
};

}  // namespace

// The one handler behind all the schema edits: it finds the body by the method word and passes the
// arguments on unchanged, so each body does its own checks. A word without a row goes to
// handlePENDING, so an edit bound in the catalogue also needs its row in kMembers.
int handleSCHEMAEDIT(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                     ValueCell *result) {
  for (const Member &m : kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
