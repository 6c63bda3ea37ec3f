// Composite class methods that edit methods and triggers: ADDMETHOD, REMOVEMETHOD,
// REPLACEMETHODSOURCE and REMOVETRIGGER.
#define KYT_SITE_OFFSET 3000
#include <server/kyt.h>
#include <server/kytrov.h>

#include <cstring>
#include <string_view>

#include "typespec.h"

namespace kyt::schema {

namespace {

// The fields of a methodInfo tuple, in their order, and their classes.
enum Field { Position, CFName, ClassName, ParamName, IsClass, IsSet, Precision, Scale, ElementNum, KindFamily, KindClass, kFields };
// Indexed by Field, so the two orders must stay the same. isMethodInfo compares the tuple's schema
// with this table, and addMethod reads the tuple's values by the same numbers.
constexpr uint16_t kFieldClasses[kFields] = {KYT_INTEGER, KYT_STRING,  KYT_STRING,  KYT_STRING,
                                             KYT_BOOLEAN, KYT_BOOLEAN, KYT_INTEGER, KYT_INTEGER,
                                             KYT_INTEGER, KYT_STRING,  KYT_STRING};
// Position 0 is the result and positions 1 to 1023 are parameters, so at most 1023 parameters can
// be described.
constexpr int32_t kPositions = 1024;
constexpr size_t kDescriptionLimit = 256;

// The family and type inserts for these rows come from the last tuple fetched by addMethod,
// whichever position it had.
constexpr MapRow kAddRows[] = {
    {1183819, msg::NameUsed, Insert::Name, KYT_HERE(kFile)},
    {1183822, msg::NameInSuper, Insert::Name, KYT_HERE(kFile)},
    {1183833, msg::NotKept, Insert::Name, KYT_HERE(kFile)},
    {1183882, msg::NoTypeClass, Insert::TypeName, KYT_HERE(kFile)},
    {1184335, msg::NoTypeFamily, Insert::Family, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {1184022, 0, Insert::None, 0, Then::Hold},
};
// Status 1183889 is an inherited method here and an inherited trigger in kTriggerRows, so each
// operation keeps its own table.
constexpr MapRow kRemoveRows[] = {
    {1183815, msg::NoSuchMethod, Insert::Name, KYT_HERE(kFile)},
    {1183889, msg::InheritedMethod, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};
constexpr MapRow kSourceLookupRows[] = {
    {KYT_ST_NO_SELECTOR, msg::NoSuchMethod, Insert::Word, KYT_HERE(kFile)},
    {KYT_ST_NO_SELECTOR_HERE, msg::NoSuchMethod, Insert::Word, KYT_HERE(kFile)},
};
constexpr MapRow kSourceRows[] = {
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};
// Two different statuses, 1183815 and 1183912, both come out as "no such trigger".
constexpr MapRow kTriggerRows[] = {
    {1183815, msg::NoSuchTrigger, Insert::Name, KYT_HERE(kFile)},
    {1183912, msg::NoSuchTrigger, Insert::Name, KYT_HERE(kFile)},
    {1183889, msg::InheritedTrigger, Insert::Name, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};
constexpr MapRow kCountRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, Insert::None, KYT_HERE(kFile)}};
constexpr MapRow kOpenRows[] = {{KYT_ST_NO_ELEMENTS, msg::EmptyArgument, Insert::Other, KYT_HERE(kFile)}};
constexpr MapRow kScanInfoRows[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, Insert::None, KYT_HERE(kFile)}};

// The method type argument: 0 with a method type in *type, or the code reported.
int methodTypeArg(MethodContext *ctx, const char *self, const ValueCell *arg, int32_t *type) {
  *type = intArg(arg);
  // A type is valid when lookupKind knows it. *type has been written by then even if the type is
  // refused, so callers may use it only after a 0.
  return lookupKind(*type) < 0 ? report(ctx, KYT_HERE(kFile), msg::BadMethodType, self) : 0;
}

// The method type and the method name, in that order, each required and checked.
int methodArgs(MethodContext *ctx, const char *self, ValueCell **argv, int32_t *type, const char **name) {
  // The type is checked before the name is required: a bad type together with a NIL name reports
  // the type. removeMethod does not use this helper and reports the NIL name in that case.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[1], "methodType")) return st;
  if (int st = methodTypeArg(ctx, self, argv[1], type)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "methodName")) return st;
  *name = textOf(argv[2]);
  return checkName(ctx, self, NameKind::Method, *name);
}

// Whether the tuples' schema is that of a method description: the 11 fields, their classes, none
// collection-valued.
bool isMethodInfo(const SchemaInfo &schema) {
  // The count is tested first because the loop reads exactly kFields entries. Field names are not
  // compared, so tuples with other names but the same classes in the same order are accepted.
  if (schema.fieldCount != kFields || !schema.fields) return false;
  for (int i = 0; i < kFields; ++i) {
    const SchemaField &f = schema.fields[i];
    if (f.classId.family != KYT_SYSTEM_FAMILY || f.classId.classNumber != KYT_CLASS_OBJECT ||
        f.classId.payload.i != kFieldClasses[i] || (f.flags & KYT_SEL_COLLECTION))
      return false;
  }
  return true;
}

// The parameter names seen so far: slots of a name field, and an open-addressing index of them
// (slot number + 1, 0 for a free place) so that each name is compared with its equals only.
class NameTable {
 public:
  // One block holds both parts: the name slots first, then the places of the index. For 3 slots
  // that is 3 name fields and 8 places of 4 bytes.
  static int32_t bytesFor(int32_t slots) { return slots * KYT_NAME_FIELD + placesFor(slots) * 4; }
  void attach(char *block, int32_t slots) {
    slots_ = reinterpret_cast<char (*)[KYT_NAME_FIELD]>(block);
    places_ = reinterpret_cast<int32_t *>(block + static_cast<size_t>(slots) * KYT_NAME_FIELD);
    mask_ = static_cast<uint32_t>(placesFor(slots)) - 1;
    // Zero marks a free place, so the places must be cleared before the first search. The name
    // slots need no clearing, since a slot is read only after a name was copied into it.
    std::memset(places_, 0, (mask_ + 1) * sizeof *places_);
  }
  // Whether the name was there already; if not, it is added (copied into the next slot).
  bool seenOrAdd(const char *name) {
    uint32_t at = hash(name) & mask_;
    // Linear probing, wrapping round at the end through the mask. It always stops, because at
    // least half of the places stay free as long as no more names are added than attach was given
    // slots.
    for (; places_[at]; at = (at + 1) & mask_)
      if (std::strcmp(slots_[places_[at] - 1], name) == 0) return true;
    // The first name goes into slot 0 and its place gets 1, because 0 means free. That is why the
    // comparison above subtracts 1.
    copyName(slots_[used_], name);
    places_[at] = ++used_;
    return false;
  }
  // Valid only after a name has been added; with used_ at 0 it would point before the first slot.
  const char *last() const { return slots_[used_ - 1]; }

 private:
  static int32_t placesFor(int32_t slots) {
    // The result is the smallest power of two that is at least twice the slots, such as 16 for 5
    // slots. A power of two lets the mask stand in for a modulo.
    int32_t n = 1;
    while (n < 2 * slots) n *= 2;
    return n;
  }
  static uint32_t hash(const char *s) {
    uint32_t h = 2166136261u;  // FNV-1a
    // The cast keeps bytes above 127 from being sign-extended where char is signed. The
    // multiplication is meant to wrap, which unsigned arithmetic defines.
    for (; *s; ++s) h = (h ^ static_cast<uint8_t>(*s)) * 16777619u;
    return h;
  }
  char (*slots_)[KYT_NAME_FIELD] = nullptr;
  int32_t *places_ = nullptr;
  uint32_t mask_ = 0;
  int32_t used_ = 0;
};

// What ADDMETHOD holds while its scan is open, given back on every way out: the parameters'
// value information, the node and name blocks, the scan's value information, the scan.
struct Scan {
  // ctx must stay declared before the two areas: members are initialised in declaration order, and
  // the areas' initialisers read ctx.
  MethodContext *ctx;
  const ValueCell *collection;
  Area nodes{ctx, KYT_RESULT_AREA_POOL};
  Area names{ctx, KYT_RESULT_AREA_POOL};
  ParamNode *parameters = nullptr;  // the chain, once made
  OidValueInfo *info = nullptr;
  Scan(MethodContext *c, const ValueCell *coll) : ctx(c), collection(coll) {}
  ~Scan() {
    // Until the chain is made, the node block itself is a full chain from its first node, with
    // null params where nothing was read. An early return can therefore free the parameters made
    // so far.
    ParamNode *all = parameters ? parameters : nodes.get<ParamNode>();
    if (all) vql_OtlFreeOidvalinfoList(ctx, all);
    // The blocks go after the list has been freed, because the list's nodes lie in the first of
    // them.
    nodes.reset();
    names.reset();
    if (info) vql_OtlFreeOidvalinfo(ctx, info);
    vql_OtlStCloseScanNoErrMsg(ctx, collection);
  }
};

// ADDMETHOD's own step among the type's: a parameter's name after the class lookup.
struct NameStep {
  MethodContext *ctx;
  const char *self;
  int32_t position;
  const ValueCell *name;
  NameTable *table;
};

// The step must run just once for each tuple: a second run would find the name it had itself added
// and report the parameter as given twice.
int nameStep(void *state, int) {
  const NameStep &s = *static_cast<const NameStep *>(state);
  if (s.position == 0) return 0;  // the result is named by the method
  if (isNil(s.name)) return report(s.ctx, KYT_HERE(kFile), msg::FieldNil, s.self, Num{s.position}, Str{"paramName"});
  const char *name = textOf(s.name);
  if (int st = checkName(s.ctx, s.self, NameKind::Parameter, name)) return st;
  // On 0 the name is now the table's last, and addMethod relies on that when it takes names.last()
  // for the parameter.
  if (s.table->seenOrAdd(name)) return report(s.ctx, KYT_HERE(kFile), msg::ParameterTwice, s.self, Str{name});
  return 0;
}

// A shared NIL cell, so that fieldOf never returns a null pointer and callers can test its result
// with isNil.
const ValueCell kNil{0, KYT_NIL, 0, {}};

// Field i of a tuple's value information (NIL where it has none).
const ValueCell *fieldOf(const OidValueInfo *t, int i) { return t && i < t->count ? &t->items[i].value : &kNil; }

}  // namespace

int addMethod(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  int32_t methodType = 0;
  const char *name = nullptr;
  if (int st = methodArgs(ctx, self, argv, &methodType, &name)) return st;
  const ValueCell *description = argv[3];
  // The length is counted in bytes without the terminator: 256 are accepted, 257 are not.
  if (!isNil(description) && std::strlen(textOf(description)) > kDescriptionLimit)
    return report(ctx, KYT_HERE(kFile), msg::MethodDescriptionTooLong, self);
  const ValueCell *info = argv[4];
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, info, "methodInfo")) return st;
  if (isEmpty(info)) return report(ctx, KYT_HERE(kFile), msg::EmptyArgument, self, Str{"methodInfo"});

  SchemaInfo *schema = nullptr;
  if (int st = vql_OtlStGetSchema(ctx, info, &schema)) return report(ctx, KYT_HERE(kFile), st, self);
  // The answer is kept in a bool so that the schema can be released at one place, before either
  // outcome is acted on.
  const bool described = isMethodInfo(*schema);
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, schema);
  if (!described) return report(ctx, KYT_HERE(kFile), msg::NotMethodInfo, self);
  ValueCell count{};
  if (int st = mapStatus(ctx, self, KYT_HERE(kFile), vql_OtlStCount(ctx, info, &count), kCountRows, {})) return st;
  const int32_t n = count.payload.i;

  // A scan already open on this collection is closed and the open is tried once more. A second
  // failure goes to the table below like other statuses.
  int st = vql_OtlStOpenScan(ctx, info, 1);
  if (st == KYT_ST_SCAN_OPEN) {
    if (int closed = vql_OtlStCloseScan(ctx, info)) return report(ctx, KYT_HERE(kFile), closed, self);
    st = vql_OtlStOpenScan(ctx, info, 1);
  }
  if (int code = mapStatus(ctx, self, KYT_HERE(kFile), st, kOpenRows, {.other = "methodInfo"})) return code;
  // Made only after the open has succeeded, because its destructor closes the scan. From here on,
  // each return releases all that the method has taken.
  Scan scan(ctx, info);

  // One node and one name slot for each parameter there can be (positions stop at 1023).
  const int32_t slots = std::min(n - 1, kPositions - 1);
  // For a single tuple the table is never attached. It is never used either, since the only
  // position then accepted is 0 and nameStep returns at once for that.
  NameTable names;
  if (slots > 0) {
    if (int code = KYT_TAKE_INTO(scan.nodes, slots * static_cast<int32_t>(sizeof(ParamNode)))) return code;
    ParamNode *nodes = scan.nodes.get<ParamNode>();
    // The nodes are linked and their params nulled straight away, because the destructor may walk
    // this chain after a failure at a later step.
    for (int32_t i = 0; i < slots; ++i) nodes[i] = ParamNode{i + 1 < slots ? &nodes[i + 1] : nullptr, nullptr};
    if (int code = KYT_TAKE_INTO(scan.names, NameTable::bytesFor(slots))) return code;
    names.attach(scan.names.get(), slots);
  }
  if (int code = mapStatus(ctx, self, KYT_HERE(kFile), vql_OtlStGetScanOidvalinfo(ctx, info, &scan.info),
                           kScanInfoRows, {}))
    return code;

  // Marks the positions already taken. The tuples may come in any order, so duplicates cannot be
  // found by comparing neighbours.
  bool seen[kPositions] = {};
  TypeSpec result, last;
  result.isVoid = true;
  copyName(result.family, "systemCF");
  copyName(result.className, "Void");
  for (;;) {
    ValueCell tuple{};
    st = vql_OtlStGet(ctx, info, nullptr, &tuple, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, self);
    if (isNil(&tuple)) return report(ctx, KYT_HERE(kFile), msg::NilArgument, self, Str{"methodInfo"});
    const auto *fields = static_cast<const OidValueInfo *>(tuple.payload.p);
    const ValueCell *position = fieldOf(fields, Position);
    if (isNil(position)) return report(ctx, KYT_HERE(kFile), msg::PositionNil, self, Str{"position"});
    // The NIL test comes first, so that a missing position gets its own message and is not read as
    // a number.
    const int32_t p = intArg(position);
    if (p < 0 || p >= kPositions) return report(ctx, KYT_HERE(kFile), msg::PositionOutside, self);
    // Distinct positions below n leave no gaps: 3 tuples must use 0, 1 and 2. Given 1, 2 and 3,
    // the 3 is refused here. The test also keeps p - 1 inside the node block below.
    if (seen[p] || p > n - 1) return report(ctx, KYT_HERE(kFile), msg::PositionTwice, self);
    seen[p] = true;

    const TypeArgs args{fieldOf(fields, CFName),     fieldOf(fields, ClassName), fieldOf(fields, IsClass),
                        fieldOf(fields, IsSet),      fieldOf(fields, Precision), fieldOf(fields, Scale),
                        fieldOf(fields, ElementNum), fieldOf(fields, KindFamily), fieldOf(fields, KindClass), p};
    // The step gets pointers to this tuple's name and to the table shared by all tuples, and it
    // runs inside checkType, so its errors come out in order with those of the type.
    NameStep step{ctx, self, p, fieldOf(fields, ParamName), &names};
    TypeSpec type;
    if (int code = checkType(ctx, self, kMethodProfile, args, &type, nameStep, &step)) return code;
    // The scan's value information is refilled by the next fetch: what is kept is a copy.
    last = type;
    // The result's type is only remembered; it takes no node and no parameter name.
    if (p == 0) {
      result = type;
      continue;
    }
    const uint32_t flags = type.flags | (type.isSet ? 0x80000u : 0u);
    int32_t made = 0;
    // The value information belongs to the node once stored there, and the Scan destructor frees
    // it through the chain.
    OidValueInfo *param = vql_RovwParaOvinfo(ctx, names.last(), type.family, type.className, flags, type.typeParams,
                                             &vql_NilOid, 0, &made, type.length, type.elementNum);
    if (!param) return report(ctx, KYT_HERE(kFile), made, self);
    scan.nodes.get<ParamNode>()[p - 1].param = param;
  }
  // The chain of the parameters read, in position order.
  ParamNode *head = nullptr, **link = &head;
  // Each node is unlinked and then appended if it has a param. As position p lies in node p - 1,
  // going through the block in order gives the chain in position order, however the tuples
  // arrived.
  for (int32_t i = 0; i < std::max(slots, 0); ++i) {
    ParamNode &node = scan.nodes.get<ParamNode>()[i];
    node.next = nullptr;
    if (!node.param) continue;
    *link = &node;
    link = &node.next;
  }
  // From now on the destructor frees this chain instead of the block's first one, whose links have
  // been rewritten.
  scan.parameters = head;

  // Holds the family name that def points to, so it has to live until the edit has returned.
  HeldClassInfo own{ctx};
  if (int code = vql_OtlClGetClassInfo(ctx, argv[0], KYT_INFO_FAMILY, &own.info)) return report(ctx, KYT_HERE(kFile), code, self);
  MethodDef def{};
  def.methodName = name;
  def.classFamily = own.info->familyName;
  def.resultFamily = result.family;
  def.resultClass = result.className;
  def.resultFlags = static_cast<uint32_t>(methodType);
  // For a Void result the type parameters, length and element number keep the zeros of def{}, and
  // the flags carry the method type alone.
  if (!result.isVoid) {
    def.resultFlags |= result.flags;
    std::memcpy(def.typeParams, result.typeParams, sizeof def.typeParams);
    def.length = result.length;
    def.elementNum = result.elementNum;
  }
  def.description = isNil(description) ? nullptr : textOf(description);
  def.parameters = head;
  // def only borrows its pointers, from the arguments, the local result type, the held class
  // information and the scan's chain. All of them outlive this call.
  st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClAddMethod(ctx, argv[0], &def));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kAddRows,
                   {.name = name, .word = "addMethod", .family = last.family, .className = last.className});
}

int removeMethod(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // Both arguments are required before either is checked, so a missing name is reported ahead of a
  // bad method type.
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[1], "methodType")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[2], "methodName")) return st;
  int32_t methodType = 0;
  if (int st = methodTypeArg(ctx, self, argv[1], &methodType)) return st;
  const char *name = textOf(argv[2]);
  if (int st = checkName(ctx, self, NameKind::Method, name)) return st;
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClRmvMethod(ctx, argv[0], name, methodType));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kRemoveRows, {.name = name, .word = "removeMethod"});
}

int replaceMethodSource(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) return 0;
  int32_t methodType = 0;
  const char *name = nullptr;
  if (int st = methodArgs(ctx, self, argv, &methodType, &name)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[3], "methodSource")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[4], "langMode")) return st;
  const std::string_view mode = textOf(argv[4]);
  // The match is exact: "c" gives "kc", "c++" gives "kcc" and "merl" gives "rov". Anything else,
  // "C" included, leaves a null pointer and is reported.
  const char *language = mode == "c" ? "kc" : mode == "c++" ? "kcc" : mode == "merl" ? "rov" : nullptr;
  if (!language) return report(ctx, KYT_HERE(kFile), msg::BadLanguage, self, Str{textOf(argv[4])});
  HeldSelector method{ctx};
  const int found = vql_OtlClGetSelector(ctx, argv[0], name, nullptr, lookupKind(methodType), 2, 1, &method.info);
  // The insert names the operation, not the method.
  if (int code = mapStatus(ctx, self, KYT_HERE(kFile), found, kSourceLookupRows, {.word = "replaceMethodSource"}))
    return code;
  // The source is replaced under the procedure reference the method already has, so the method
  // must exist before this point.
  const ProcRef procedure = method.info->procedure;
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED,
                               vql_OtlPcDefProc(ctx, argv[0], &procedure, textOf(argv[3]), 0, language));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kSourceRows, {.word = "replaceMethodSource"});
}

int removeTrigger(const EntryPoint &entry, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *self = entry.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  if (int st = requireArg(ctx, KYT_HERE(kFile), self, argv[1], "triggerName")) return st;
  const char *name = textOf(argv[1]);
  if (int st = checkName(ctx, self, NameKind::Trigger, name)) return st;
  const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClRmvTrigger(ctx, argv[0], name));
  return mapStatus(ctx, self, KYT_HERE(kFile), st, kTriggerRows, {.name = name, .word = "removeTrigger"});
}

}  // namespace kyt::schema
