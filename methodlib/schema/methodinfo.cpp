// Method information: the signature of one method as method-information tuples, its stored
// source, its language and the name of its compiled function (kytmethod/classinfo.h).
#define KYT_SITE_OFFSET 3000  // shares its file number with the class introspection
#include <kytmethod/checks.h>
#include <kytmethod/classinfo.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/defaults.h>
#include <kytmethod/edit_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "edits.h"
#include "entry.h"
#include "owners.h"
#include "print_out.h"

namespace kyt {

namespace {

// Answers questions about one method of a class: its signature as a bag of tuples, its source, its
// language or its function name. Requests come through handleMETHODINFO or straight to the three
// exported calls, and all of them use findMethod to check the type and name and fill a selector.
// The selector leads to a procedure object, or to a label for the function name. For a signature,
// typeNames, defaultText and fill then make one row after another over a single reused info block.
// Local owners hold selectors, class records and buffers across the early returns.
constexpr int kInfoFile = file::ClassIntrospection;
constexpr int kSourceFile = file::MethodSource;
constexpr const char *kMethodInfo = "vql_RovINfGetMethodInfo";
constexpr const char *kMethodSource = "vql_RovINfGetMethodSource";
constexpr const char *kFunctionName = "vql_RovINfGetFunctionName";
constexpr int32_t kDefaultBuffer = 65536;

// A null on either side gives false, even when both are null, so a missing stored name never
// matches a word.
bool is(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }
// Meant for two class objects: their classNumber is the same for any pair, and payload.i tells
// which class each one stands for.
bool sameClass(const ValueCell &a, const ValueCell &b) {
  return a.family == b.family && a.classNumber == b.classNumber && a.payload.i == b.payload.i;
}

// The object table's selector kind of a method type; 0 for a type outside the twelve.
int selectorKind(int32_t methodType) {
  struct Row {
    int32_t type;
    int kind;
  };
  // The kinds do not follow the order of the types: 64 gives 2 and 80 gives 1. A type that is not
  // listed, such as 65, gives 0, which findMethod reports as a bad type.
  static constexpr Row kKinds[] = {{64, 2},  {80, 1},  {96, 4},   {112, 5},  {128, 7},  {144, 6},
                                   {160, 9}, {176, 8}, {192, 11}, {208, 10}, {224, 13}, {240, 12}};
  for (const Row &r : kKinds)
    if (r.type == methodType) return r.kind;
  return 0;
}
// The kind bits of a selector's flags use the same numbers as the method types, so 80 in those
// bits marks a method.
bool isMethodType(uint32_t flags) { return selectorKind(static_cast<int32_t>(flags & KYT_SEL_KIND_MASK)) != 0; }

// What the four methods share: the names they report the arguments under, the place of their
// reports, and whether the Iterator types are accepted.
struct Lookup {
  const char *name;
  int32_t file;
  const char *typeArg;
  const char *nameArg;
  bool iterators;
  bool ownScope;  // the class itself is the lookup's scope
};

// The place of a report of the common steps, in the file of the method that makes them.
#define KYT_AT(l) location((l).file, KYT_SITE_OFFSET + __LINE__)

// The common steps: the method type and name checked, then the selector. 0 or the reported code.
int findMethod(MethodContext *ctx, const Lookup &l, const ValueCell *cls, const ValueCell *type, const ValueCell *name,
               schema::HeldSelector &selector, bool (*between)(MethodContext *, void *, int *) = nullptr,
               void *state = nullptr) {
  // The order of the steps decides which error is seen when several arguments are bad: the type
  // first, then the name, then the checks of between, then the lookup.
  if (int st = requireArg(ctx, KYT_AT(l), l.name, type, l.typeArg)) return st;
  const int32_t methodType = intArg(type);
  const int kind = selectorKind(methodType);
  // The limit cuts off the last two rows of the kind table, 224 and 240. They pass for the method
  // information and are refused for the other three lookups; 208 itself passes for all.
  if (!kind || (!l.iterators && methodType > 208)) return report(ctx, KYT_AT(l), msg::BadMethodType, l.name);
  if (int st = requireArg(ctx, KYT_AT(l), l.name, name, l.nameArg)) return st;
  const char *method = static_cast<const char *>(name->payload.p);
  switch (vql_RovINfCheckMethodName(ctx, method)) {
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_AT(l), msg::MethodNameForm, l.name, Str{method});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_AT(l), msg::MethodNameLength, l.name, Str{method});
    case KYT_NAME_RESERVED: return report(ctx, KYT_AT(l), msg::MethodNameReserved, l.name, Str{method});
    default: break;
  }
  if (between) {
    int st = 0;
    // A between that returns false must set a nonzero status. A 0 would be returned as success
    // with selector.info unfilled, and the callers read it without a test.
    if (!between(ctx, state, &st)) return st;
  }
  const int st = vql_OtlClGetSelector(ctx, cls, method, l.ownScope ? cls : nullptr, kind, 2, 1, &selector.info);
  // The lookup can succeed with a selector that is not a method, so such a name is reported as if
  // nothing had been found. The flags are read only when st is 0, since only then is selector.info
  // relied on.
  if (st == KYT_ST_NO_SELECTOR || st == KYT_ST_NO_SELECTOR_HERE || (st == 0 && !isMethodType(selector.info->flags)))
    return report(ctx, KYT_AT(l), msg::NoSuchMethod, l.name, Str{method});
  if (st) return report(ctx, KYT_AT(l), st, l.name);
  return 0;
}

// ---- the method-information tuples ---------------------------------------------------------------

// A declared type as the tuples show it: the family word and the class name, by the stored
// names, or, when the class is built, by the class information of the declared class.
struct TypeNames {
  const char *family = nullptr;
  const char *className = nullptr;
  // family is taken from this record once an alias has been looked up, so the record is kept
  // beside the name.
  ClassFamilyRecord alias{};
};

// 0 or the reported code. isResult: the names systemCF and Void name the Void result.
int typeNames(MethodContext *ctx, bool built, const char *family, const char *className, const ValueInfoItem &declared,
              bool isResult, ClassInfoOwner &info, TypeNames &out) {
  out.family = family;
  out.className = className;
  // Only the family is cleared, so a Void result shows a nil family and the class name Void.
  if (isResult && is(family, "systemCF") && is(className, "Void")) {
    out.family = nullptr;
    return 0;
  }
  const bool given = !(declared.flags & KYT_VI_NIL) && declared.value.classNumber != KYT_NIL;
  // Without a built class or a given declared type the stored names stand.
  if (built && given) {
    // An unknown declared class is no error: both names become null and the row is still made.
    if (const int st = info.take(&declared.value, KYT_INFO_FAMILY | KYT_INFO_NAME); st == KYT_ST_CLASS_UNKNOWN) {
      out.family = out.className = nullptr;
      return 0;
    } else if (st) {
      return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
    }
    // These names point into info, so the caller's owner has to live until the row has been added.
    out.family = info->familyName;
    out.className = info->className;
  }
  if (out.family && !is(out.family, "systemCF")) {
    if (int st = vql_OtlCFGetName(ctx, out.family, &out.alias)) return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
    out.family = out.alias.alias;
  }
  return 0;
}

// One position's fields: everything but the default. length 0: none given.
struct Position {
  int32_t number;
  TypeNames type;
  const char *name;
  uint32_t flags;
  uint8_t typeParams[4];
  int32_t length;
  int32_t arraySize;
};

// precisionAt is the field for the precision, and the scale goes in the next one. A Decimal with
// third and fourth type parameters 10 and 2 puts 10 and 2 in fields 8 and 9 at level 0, and in
// fields 7 and 8 at level 1.
void precisionAndScale(Fields &f, const Position &p, int precisionAt) {
  const char *cls = p.type.className;
  const bool system = is(p.type.family, "systemCF");
  if (system && (is(cls, "String") || is(cls, "ByteSequence"))) {
    // Length 0 means none was given: a collection then shows nil, a single value the limit.
    if (p.length) f.integer(precisionAt, p.length);
    else if (p.flags & KYT_SEL_COLLECTION) f.nilInteger(precisionAt);
    else f.integer(precisionAt, KYT_BYTES_LIMIT);
    f.nilInteger(precisionAt + 1);
  } else if (system && is(cls, "Decimal")) {
    f.integer(precisionAt, p.typeParams[2]);
    f.integer(precisionAt + 1, p.typeParams[3]);
  } else if (system && (is(cls, "Time") || is(cls, "TimeStamp"))) {
    // The fourth type parameter is the precision here, while for Decimal it is the scale.
    f.integer(precisionAt, p.typeParams[3]);
    f.nilInteger(precisionAt + 1);
  } else {
    f.nilInteger(precisionAt);
    f.nilInteger(precisionAt + 1);
  }
}

const char *kindWord(uint32_t flags) {
  // The collection kind wins when the iterator flag is set as well.
  if (flags & KYT_SEL_COLLECTION) return print::kindWordOf(flags);
  return flags & KYT_SEL_ITERATOR ? "Iterator" : nullptr;
}

// The fields of one position; hasDefault and text (null: NIL) describe its default.
void fill(Fields &f, const Position &p, int level, bool hasDefault, const char *text) {
  // The block still holds the row before, so it is cleared first and no field carries over.
  f.clear();
  f.integer(1, p.number);
  f.string(2, p.type.family);
  f.string(3, p.type.className);
  f.string(4, p.name);
  f.boolean(5, p.flags & KYT_SEL_CLASS_OBJECT);
  f.boolean(6, p.flags & KYT_SEL_COLLECTION);
  // Level 0 rows have 9 fields, with the default in 7 and the precision from 8. Level 1 rows have
  // 14, with the precision from 7 and the default in 10 and 11.
  if (level == 0) {
    f.string(7, hasDefault ? text : nullptr);
    precisionAndScale(f, p, 8);
    return;
  }
  precisionAndScale(f, p, 7);
  const bool array = (p.flags & KYT_SEL_COLLECTION) && (p.flags & KYT_COLLECTION_KIND_MASK) == KYT_ARRAY;
  if (array) f.integer(9, p.arraySize);
  else f.nilInteger(9);
  f.boolean(10, hasDefault);
  // A default of NIL shows as a nil text, and field 10 still says that there is a default. Level 0
  // passes the word NIL on unchanged.
  f.string(11, hasDefault && text && std::strcmp(text, "NIL") != 0 ? text : nullptr);
  f.boolean(12, p.flags & KYT_SEL_TUPLE);
  f.string(13, p.flags & (KYT_SEL_COLLECTION | KYT_SEL_ITERATOR) ? "systemCF" : nullptr);
  f.string(14, kindWord(p.flags));
}

bool absent(const ValueInfoItem &item) { return (item.flags & KYT_VI_NIL) || item.value.classNumber == KYT_NIL; }
// Only a String value gives a text. Nil or another class gives null, so payload.p is not read when
// the cell holds something else.
const char *textOf(const ValueInfoItem &item) {
  return absent(item) || item.value.classNumber != KYT_STRING ? nullptr : static_cast<const char *>(item.value.payload.p);
}

// A parameter's default into text, a fresh 65,536-byte buffer: 0, or the writer's reported code.
// A text that reached its limit stands as far as it got; *cut says so.
int defaultText(MethodContext *ctx, const ValueInfoItem *param, char *text, bool *cut) {
  // The caller uses one buffer for all parameters, so the previous default is ended here before a
  // writer runs.
  text[0] = '\0';
  int pos = 0;
  const uint32_t flags = static_cast<uint32_t>(param[KYT_PARAM_FLAGS].value.payload.i);
  ValueCell value = param[KYT_PARAM_DEFAULT].value;
  const bool declaredGiven = !absent(param[KYT_PARAM_DECLARED]);
  const ValueCell declared = declaredGiven ? param[KYT_PARAM_DECLARED].value : vql_ZeroOid;
  int st = 0;
  // The collection flag is tested first, so a collection of tuples goes to the collection writer.
  if (flags & KYT_SEL_COLLECTION) st = vql_RovINfGetDfltValMulti(ctx, &value, &declared, text, &pos, flags);
  else if (flags & KYT_SEL_TUPLE) st = vql_RovINfPrintToStringTuple(ctx, &value, nullptr, nullptr, text, 1);
  else st = vql_RovINfGetDfltValSingle(ctx, &value, &declared, text, &pos);
  // A collection default of a class that is gone is written first and deleted after.
  if ((flags & KYT_SEL_COLLECTION) && !declaredGiven && !isNil(&value) && !isEmpty(&value)) vql_OtlStDelSet(ctx, &value);
  // Both codes stand for a text that reached its limit. They become 0 with *cut set, so signature
  // keeps the shortened text and goes on.
  if (st == -1 || st == msg::StringTooLong) {
    *cut = true;
    return 0;
  }
  return st;
}

// The tuples of every position into the Bag result: 0 or the reported code.
int signature(MethodContext *ctx, bool built, int level, ProcObject &proc, ValueCell *result) {
  const ValueCell tupleClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = level == 0 ? KYT_METHOD_INFO : KYT_METHOD_INFO2}};
  const uint8_t noType[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &tupleClass, 8, 0, noType, 4, 0, KYT_BAG, 0, result))
    return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
  Area infoBlock(ctx, KYT_RESULT_AREA_POOL);
  if (int st = vql_OtlGetOidvalinfo(ctx, level == 0 ? 9 : 14, reinterpret_cast<OidValueInfo **>(infoBlock.slot())))
    return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
  auto *info = infoBlock.get<OidValueInfo>();
  const ValueCell tuple = infoTuple(result, info);
  Fields f(info);
  auto add = [&]() { return vql_OtlStAddVal(ctx, result, &tuple, 0); };

  // Position 0, the result.
  Position p{};
  ClassInfoOwner resultInfo(ctx);
  if (int st = typeNames(ctx, built, proc.text(KYT_PROC_RESULT_FAMILY), proc.text(KYT_PROC_RESULT_CLASS),
                         proc.item(KYT_PROC_RESULT_DECLARED), true, resultInfo, p.type))
    return st;
  p.flags = proc.item(KYT_PROC_RESULT_FLAGS).value.payload.u;
  const uint32_t resultType = proc.item(KYT_PROC_RESULT_TYPE).value.payload.u;
  // The type word is copied byte by byte as it lies in memory, so typeParams[2] and typeParams[3]
  // are its third and fourth bytes there.
  std::memcpy(p.typeParams, &resultType, sizeof p.typeParams);
  p.length = proc.absent(KYT_PROC_RESULT_LENGTH) ? 0 : proc.item(KYT_PROC_RESULT_LENGTH).value.payload.i;
  p.arraySize = proc.item(KYT_PROC_RESULT_ARRAY_SIZE).value.payload.i;
  fill(f, p, level, false, nullptr);
  if (int st = add()) return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);

  // The parameters, in list order.
  Area text(ctx, KYT_WORK_AREA_POOL);
  bool cutWarned = false;
  int32_t number = 0;
  for (const ParamNode *node = proc.parameters(); node; node = node->next) {
    // Counted before the null test, so a node without a parameter makes no row but uses up its
    // number: of three nodes with the second one empty, rows 1 and 3 are made.
    ++number;
    if (!node->param) continue;
    const ValueInfoItem *item = node->param->items;
    Position q{};
    q.number = number;
    ClassInfoOwner paramInfo(ctx);
    if (int st = typeNames(ctx, built, textOf(item[KYT_PARAM_FAMILY]), textOf(item[KYT_PARAM_CLASS]),
                           item[KYT_PARAM_DECLARED], false, paramInfo, q.type))
      return st;
    q.name = textOf(item[KYT_PARAM_NAME]);
    q.flags = static_cast<uint32_t>(item[KYT_PARAM_FLAGS].value.payload.i);
    std::memcpy(q.typeParams, &item[KYT_PARAM_TYPE].value.payload.u, sizeof q.typeParams);
    q.length = absent(item[KYT_PARAM_LENGTH]) ? 0 : item[KYT_PARAM_LENGTH].value.payload.i;
    q.arraySize = item[KYT_PARAM_ARRAY_SIZE].value.payload.i;
    const bool hasDefault = item[KYT_PARAM_HAS_DEFAULT].value.payload.b != 0;
    if (hasDefault) {
      // The buffer is taken at the first default, so a method without defaults needs none, and
      // later defaults write over it.
      if (!text.get())
        if (int st = KYT_TAKE_INTO(text, kDefaultBuffer)) return st;
      bool cut = false;
      if (int st = defaultText(ctx, item, text.get(), &cut)) return st;
      // A default cut at its limit is warned once a call.
      if (cut && !cutWarned) warn(ctx, KYT_HERE(kInfoFile), msg::PrintTextCut, kMethodInfo);
      cutWarned = cutWarned || cut;
    }
    fill(f, q, level, hasDefault, hasDefault ? text.get() : nullptr);
    if (int st = add()) return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
  }
  return 0;
}

struct InfoChecks {
  const ValueCell *cls;
  ValueCell **argv;
  bool built = false;
};

// Between the name check and the selector: inheritMethod, level and the built state.
bool infoChecks(MethodContext *ctx, void *state, int *st) {
  // findMethod calls this through its between pointer, with state pointing at the caller's
  // InfoChecks. The built state found here stays in c.built for signature.
  auto &c = *static_cast<InfoChecks *>(state);
  if ((*st = requireArg(ctx, KYT_HERE(kInfoFile), kMethodInfo, c.argv[3], "inheritMethod"))) return false;
  if ((*st = requireArg(ctx, KYT_HERE(kInfoFile), kMethodInfo, c.argv[4], "level"))) return false;
  const int32_t level = intArg(c.argv[4]);
  if (level != 0 && level != 1) return *st = report(ctx, KYT_HERE(kInfoFile), msg::BadLevel, kMethodInfo), false;
  if ((*st = builtTest(ctx, c.cls, kMethodInfo, KYT_HERE(kInfoFile), &c.built))) return false;
  // Inherited methods can be asked for only on a built class. The comma form stores the reported
  // code first and then returns false.
  if (boolArg(c.argv[3]) && !c.built) return *st = report(ctx, KYT_HERE(kInfoFile), msg::NotBuilt, kMethodInfo), false;
  return true;
}

// ---- source, language and function name -------------------------------------------------------------

// A text as the String result by the rules of the result area; cut at 65,535 without one.
int textResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result, const char *text) {
  // A null text becomes nil, while an empty one is still passed on as a string of length 0.
  if (!text) {
    setNil(result);
    return 0;
  }
  return stringResult(ctx, name, area, result, text, std::strlen(text));
}

// The source (item 8) or language (item 2) of the method's procedure object.
int procedureText(MethodContext *ctx, const char *name, const ValueCell *cls, const ValueCell *type,
                  const ValueCell *method, ResultArea *area, ValueCell *result, int which) {
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  schema::HeldSelector selector{ctx};
  // The two flags refuse the iterator types and make the class its own lookup scope.
  const Lookup l{name, kSourceFile, "procType", "procName", false, true};
  if (int st = findMethod(ctx, l, cls, type, method, selector)) return st;
  ProcObject proc(ctx);
  if (int st = vql_OtlPcGetProcIns(ctx, &selector.info->definingClass, &selector.info->procedure, proc.slot()))
    return report(ctx, KYT_HERE(kSourceFile), st, name);
  return textResult(ctx, name, area, result, proc.text(which));
}

int languageType(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return procedureText(ctx, self.reportName, argv[0], argv[1], argv[2], area, result, KYT_PROC_LANGUAGE);
}
int methodSource(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  // Going through the exported call gives both routes the same checks and the same reported name.
  return vql_RovINfGetMethodSource(ctx, argv[0], argv[1], argv[2], area, result);
}
int methodInfo(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return vql_RovINfGetMethodInfo(ctx, argv, result);
}
int functionName(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfGetFunctionName(ctx, argv[0], argv[1], argv[2], area, result);
}

struct Member {
  std::string_view method;
  Handler body;
};
constexpr Member kMembers[] = {
    {"GETMETHODINFO", methodInfo},
    {"GETMETHODSOURCE", methodSource},
    {"GETMETHODLANGTYPE", languageType},
    {"GETFUNCTIONNAME", functionName},
};

}  // namespace

int handleMETHODINFO(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                     ValueCell *result) {
  for (const Member &m : kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfGetMethodInfo(MethodContext *ctx, ValueCell **argv, ValueCell *result) {
  const ValueCell *cls = argv[0];
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  schema::HeldSelector selector{ctx};
  // Carries the arguments in and the built state out: infoChecks sets built during findMethod, and
  // signature reads it at the end.
  InfoChecks checks{cls, argv};
  const Lookup l{kMethodInfo, kInfoFile, "methodType", "methodName", true, false};
  if (int st = findMethod(ctx, l, cls, argv[1], argv[2], selector, infoChecks, &checks)) return st;
  // Without inheritMethod only the class's own methods count.
  if (!boolArg(argv[3]) && !sameClass(selector.info->definingClass, *cls))
    return report(ctx, KYT_HERE(kInfoFile), msg::NoSuchMethod, kMethodInfo, Str{static_cast<const char *>(argv[2]->payload.p)});
  ProcObject proc(ctx);
  // The call reads ids that lie inside the selector, so the selector is freed only after it. The
  // status is tested later still, so a failure frees the selector too.
  const int st = vql_OtlPcGetProcIns(ctx, &selector.info->definingClass, &selector.info->procedure, proc.slot());
  vql_OtlClFreeInheritinfo(ctx, selector.info);
  // Cleared so that the holder is not left pointing at the freed record.
  selector.info = nullptr;
  if (st) return report(ctx, KYT_HERE(kInfoFile), st, kMethodInfo);
  return signature(ctx, checks.built, intArg(argv[4]), proc, result);
}

KYT_EXPORT int vql_RovINfGetMethodSource(MethodContext *ctx, const ValueCell *cls, const ValueCell *procType,
                                         const ValueCell *procName, ResultArea *area, ValueCell *result) {
  return procedureText(ctx, kMethodSource, cls, procType, procName, area, result, KYT_PROC_SOURCE);
}

KYT_EXPORT int vql_RovINfGetFunctionName(MethodContext *ctx, const ValueCell *cls, const ValueCell *procType,
                                         const ValueCell *procName, ResultArea *area, ValueCell *result) {
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  schema::HeldSelector selector{ctx};
  const Lookup l{kFunctionName, kSourceFile, "procType", "procName", false, true};
  if (int st = findMethod(ctx, l, cls, procType, procName, selector)) return st;
  int32_t label = 0;
  if (int st = vql_OtlPcGetReflabel(ctx, &selector.info->procedure, &label))
    return report(ctx, KYT_HERE(kSourceFile), st, kFunctionName);
  ClassInfoOwner info(ctx);
  // The family name is that of the class asked about, while the label comes from the selector that
  // was found.
  if (int st = info.take(cls, KYT_INFO_FAMILY)) return report(ctx, KYT_HERE(kSourceFile), st, kFunctionName);
  // Family name Abc, class number 18 and label 300 give Abc0012012C. The masks keep each number to
  // four hex digits, which leaves room for 87 characters of family name before the text would be
  // cut.
  char text[96];
  std::snprintf(text, sizeof text, "%s%04X%04X", info->familyName, static_cast<unsigned>(cls->payload.i) & 0xFFFF,
                static_cast<unsigned>(label) & 0xFFFF);
  return textResult(ctx, kFunctionName, area, result, text);
}
