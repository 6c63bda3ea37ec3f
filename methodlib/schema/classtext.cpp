// The class-definition text (kytmethod/classtext.h): one generator writes it on a stream (PRINT,
// PRINTTOFILE) and as a String (CONVERTTOSTRING) over a sink, so that the two forms cannot drift
// apart. On a stream every piece is written as it comes; in a String every piece goes in whole
// through the 65,535-character guard, and the first that does not fit ends the text.
#define KYT_SITE_OFFSET 1000  // shares its file number with the other class-text sources
#include <kytmethod/classtext.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "classtext_writers.h"
#include "entry.h"
#include "owners.h"
#include "print_out.h"

namespace kyt {

namespace {

constexpr int kFile = file::ClassText;
constexpr int32_t kBuffer = 131072;
constexpr int kCut = -1;

// The names a writer reports under, on a stream and in a String.
struct Writer {
  const char *stream;
  const char *text;
};
constexpr Writer kClassText{"vql_RovINfClsPrint", "vql_RovINfClsPrintToString"};
constexpr Writer kSuperClasses{"printSuperClasses", "printToStringSuperClasses"};
constexpr Writer kProp{"printProp", "printToStringProp"};
constexpr Writer kDataItem{"printDataItem", "printToStringDataItem"};
constexpr Writer kMethod{"printMethod", "printToStringMethod"};
constexpr Writer kParameter{"printParameter", "printToStringParameter"};

bool isZero(const ValueCell &c) { return std::memcmp(&c, &vql_ZeroOid, sizeof c) == 0; }
const char *textOf(const ValueInfoItem &item) {
  return item.value.classNumber == KYT_STRING && item.value.payload.p ? static_cast<const char *>(item.value.payload.p) : "";
}
bool absent(const ValueInfoItem &item) { return (item.flags & KYT_VI_NIL) || isNil(&item.value); }

// Where a class text goes, and what its writers need on the way: the sink, the stream and its
// name (a stream), the buffer in which a piece is composed (a String), and the File value that
// the tuple printer takes for a stream other than standard output.
class Target {
 public:
  Target(MethodContext *ctx, FILE *stream, const char *targetName)
      : ctx_(ctx), out_(stream), stream_(stream), targetName_(targetName ? targetName : "stdout"),
        file_(stream, targetName_) {}
  // Appended to text, each piece composed in piece (both of 131,072 bytes).
  Target(MethodContext *ctx, char *text, char *piece)
      : ctx_(ctx), out_(text, print::Sink::Pieces{}), piece_(piece), buffer_(text), file_(nullptr, nullptr) {}
  Target(const Target &) = delete;
  Target &operator=(const Target &) = delete;

  MethodContext *ctx() const { return ctx_; }
  bool isText() const { return stream_ == nullptr; }
  FILE *stream() const { return stream_; }
  char *text() { return buffer_; }
  const char *name(const Writer &w) const { return isText() ? w.text : w.stream; }
  print::Sink &sink() { return out_; }

  // One piece: 0, or -1 once the text is cut.
  int add(const char *s) { return out_.add(s) ? 0 : kCut; }
  int addf(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    if (!isText()) {
      std::vfprintf(stream_, format, args);
      va_end(args);
      return 0;
    }
    std::vsnprintf(piece_, kBuffer, format, args);
    va_end(args);
    return add(piece_);
  }
  // A name as one piece after prefix, in single quotes when quoted.
  int name(const char *prefix, const char *text, bool quoted) {
    return quoted ? addf("%s'%s'", prefix, text) : addf("%s%s", prefix, text);
  }

  // The text of a declared type as one piece: 0 or -1, and *typed false when the type could not
  // be written and its marker stands there instead.
  int type(const ValueCell *oid, const char *family, const char *className, const unsigned char *typeParams,
           int length, const ValueCell &declared, bool *typed) {
    int st = 0;
    if (!isText()) {
      st = printTypeClass(ctx_, oid, family, className, typeParams, length, stream_, targetName_);
    } else {
      print::Sink piece(piece_, kBuffer);
      st = typeClassText(ctx_, oid, family, className, typeParams, length, piece);
      if (st == 0 && add(piece_)) return kCut;
    }
    *typed = st == 0;
    if (st == 0) return 0;
    if (st == KYT_ST_CLASS_UNKNOWN) return add("<<<deleted-type>>>");
    return addf("%u::%u(unknown class)", declared.family, static_cast<uint32_t>(declared.payload.i));
  }

  // A value written by the printer of its kind: a collection (flag 0x100), a tuple (0x800) or a
  // single value of the declared class. 0, -1 or the printer's code.
  int value(ValueCell *v, const ValueCell *declared, uint32_t flags, int32_t arraySize) {
    int st = 0;
    if (!isText()) {
      if (flags & KYT_SEL_COLLECTION) st = vql_RovINfPrintMulti(ctx_, v, declared, flags, arraySize, stream_, targetName_);
      else if (flags & KYT_SEL_TUPLE) st = vql_RovINfPrintTuple(ctx_, v, file_.cell(), 0);
      else st = vql_RovINfPrintSingle(ctx_, v, declared, stream_, targetName_);
      return st;
    }
    if (out_.cut()) return kCut;
    if (flags & KYT_SEL_COLLECTION) st = vql_RovINfPrintToStringMulti(ctx_, v, declared, buffer_, flags, arraySize);
    else if (flags & KYT_SEL_TUPLE) st = vql_RovINfPrintToStringTuple(ctx_, v, nullptr, nullptr, buffer_, 1);
    else st = vql_RovINfPrintToStringSingle(ctx_, v, declared, buffer_);
    // The printers append behind the sink.
    out_.resync();
    if (st == kCut) out_.markCut();
    return st;
  }

  // Reports an object-table failure under the writer's name; on standard output the line is
  // ended first, so that the report starts a line of its own.
  int fail(int32_t at, int status, const Writer &w, bool endLine) {
    if (endLine && stream_ == stdout) std::putc('\n', stdout);
    return report(ctx_, at, status, name(w));
  }

 private:
  MethodContext *ctx_;
  print::Sink out_;
  FILE *stream_ = nullptr;
  const char *targetName_ = nullptr;
  char *piece_ = nullptr;
  char *buffer_ = nullptr;
  print::StreamFile file_;
};

// A String target over a caller's text: the text and a piece buffer of the work pool.
class TextTarget {
 public:
  TextTarget(MethodContext *ctx, char *dst) : ctx_(ctx), dst_(dst), piece_(ctx, KYT_WORK_AREA_POOL) {}
  int take() {
    if (int st = KYT_TAKE_INTO(piece_, kBuffer)) return st;
    target_.emplace(ctx_, dst_, piece_.get());
    return 0;
  }
  Target &get() { return *target_; }
  // A writer's answer as its twin gives it: -1 once the text is cut.
  int answer(int st) { return st ? st : target_->sink().cut() ? kCut : 0; }

 private:
  MethodContext *ctx_;
  char *dst_;
  Area piece_;
  std::optional<Target> target_;
};

// ---- the pieces of an item ---------------------------------------------------------------------

// "systemCF::Bag<" and the like before a collection's element type (an Array with its size
// when it has one), "systemCF::Iterator<" before an iterator's.
int typePrefix(Target &t, uint32_t flags, int32_t arraySize) {
  if (flags & KYT_SEL_COLLECTION) {
    const bool sized = (flags & KYT_COLLECTION_KIND_MASK) == KYT_ARRAY;
    if (int st = sized && arraySize ? t.addf("systemCF::Array[%ld]<", static_cast<long>(arraySize))
                                    : t.addf("systemCF::%s%s<", print::kindWordOf(flags), sized ? "[]" : ""))
      return st;
  }
  if (flags & KYT_SEL_ITERATOR) return t.add("systemCF::Iterator<");
  return 0;
}

// " class" for class objects, and one ">" closing a collection or iterator prefix.
int typeSuffix(Target &t, uint32_t flags) {
  if ((flags & KYT_SEL_CLASS_OBJECT) && t.add(" class")) return kCut;
  if ((flags & (KYT_SEL_COLLECTION | KYT_SEL_ITERATOR)) && t.add(">")) return kCut;
  return 0;
}

// "\n      description: \"...\"" of a selector with a stored comment: 0, -1 or the reported code.
int description(Target &t, const SelectorInfo *s, const Writer &w) {
  char *text = nullptr;
  if (int st = vql_OtlClRefSlctrComment(t.ctx(), &s->definingClass, s->name, s->flags, &text))
    return t.fail(KYT_HERE(kFile), st, w, false);
  if (!text) return 0;
  const int st = t.addf("\n      description: \"%s\"", text);
  vql_FreeArea(t.ctx(), KYT_RESULT_AREA_POOL, text);
  return st;
}

// Gives back a default that was read: a collection is deleted, a tuple's value information freed
// and the value released. owned: the value is the caller's (a procedure object's parameter keeps
// all but a collection).
void releaseDefault(MethodContext *ctx, ValueCell *v, uint32_t flags, bool owned) {
  if (flags & KYT_SEL_COLLECTION) {
    if (!isNil(v) && !isEmpty(v)) vql_OtlStDelSet(ctx, v);
  } else if (owned) {
    if ((flags & KYT_SEL_TUPLE) && !isNil(v) && v->payload.p) vql_OtlFreeOidvalinfo(ctx, static_cast<OidValueInfo *>(v->payload.p));
    vql_OtlFreeOid(ctx, v);
  }
}

// A default of a declared class, written and then given back.
int writeDefault(Target &t, ValueCell *v, const ValueCell *declared, uint32_t flags, int32_t arraySize, bool owned) {
  const int st = t.value(v, declared, flags, arraySize);
  releaseDefault(t.ctx(), v, flags, owned);
  return st;
}

// A default whose declared class is not known gives way to "???"; a collection goes first.
int unknownDefault(Target &t, ValueCell *v, uint32_t flags, bool owned) {
  releaseDefault(t.ctx(), v, flags, owned);
  return t.add("???");
}

// "\n      default: " and the stored default of an instance data item.
int dataDefault(Target &t, const SelectorInfo *s) {
  if (int st = t.add("\n      default: ")) return st;
  MethodContext *ctx = t.ctx();
  ValueCell v{0, KYT_NIL, 0, {}};
  if (const int st = vql_OtlClGetDefault(ctx, &s->definingClass, s->name, 0, &v)) {
    if (st == KYT_ST_NO_DEFAULT) return t.add("NIL");
    return t.fail(KYT_HERE(kFile), st, kDataItem, true);
  }
  ValueCell declared = s->declaredClass;
  if (isZero(declared) && vql_OtlClClassName2Oid(ctx, s->declaredFamily, s->declaredClassName, &declared))
    return unknownDefault(t, &v, s->flags, true);
  return writeDefault(t, &v, &declared, s->flags, s->arraySize, true);
}

// The line of a data item or method up to its name: the indent, its type with the prefixes and
// suffixes of its flags, and the name, quoted by the reserved-word test (data items) or the
// method-word test (methods). *typed false when the type's marker stands there.
int itemHead(Target &t, const SelectorInfo *s, bool isMethod, bool *typed) {
  if (int st = t.add("    ")) return st;
  if (int st = typePrefix(t, s->flags, s->arraySize)) return st;
  if (int st = t.type(&s->declaredClass, s->declaredFamily, s->declaredClassName, s->typeParams, s->size,
                      s->declaredClass, typed))
    return st;
  if (int st = typeSuffix(t, s->flags)) return st;
  const bool quoted = (isMethod ? vql_RovwCheckMethodWord(t.ctx(), s->name) : vql_RovwCheckReservedWord(t.ctx(), s->name)) != 0;
  return t.name(" ", s->name, quoted);
}

int dataItem(Target &t, const SelectorInfo *s, int isInstance) {
  const uint32_t flags = s->flags;
  bool typed = false;
  if (int st = itemHead(t, s, false, &typed)) return st;
  if ((flags & KYT_SEL_MANDATORY) && t.add("\n      mandatory:")) return kCut;
  if (isInstance && (flags & KYT_SEL_HAS_DEFAULT) && typed)
    if (int st = dataDefault(t, s)) return st;
  if (int st = description(t, s, kDataItem)) return st;
  if ((flags & KYT_SEL_UNIQUE) && t.add("\n      unique:")) return kCut;
  return t.add(";\n");
}

int parameter(Target &t, const OidValueInfo &p, int isBuilt) {
  const ValueInfoItem *item = p.items;
  const uint32_t flags = static_cast<uint32_t>(item[KYT_PARAM_FLAGS].value.payload.i);
  const int32_t arraySize = item[KYT_PARAM_ARRAY_SIZE].value.payload.i;
  const int32_t length = absent(item[KYT_PARAM_LENGTH]) ? 0 : item[KYT_PARAM_LENGTH].value.payload.i;
  unsigned char typeParams[4];
  std::memcpy(typeParams, &item[KYT_PARAM_TYPE].value.payload.u, sizeof typeParams);
  const bool declaredGiven = !absent(item[KYT_PARAM_DECLARED]);
  const ValueCell declared = declaredGiven ? item[KYT_PARAM_DECLARED].value : vql_ZeroOid;
  const char *name = textOf(item[KYT_PARAM_NAME]);
  const char *family = textOf(item[KYT_PARAM_FAMILY]), *className = textOf(item[KYT_PARAM_CLASS]);
  bool typed = false;
  if (int st = typePrefix(t, flags, arraySize)) return st;
  if (int st = t.type(isBuilt && declaredGiven ? &declared : nullptr, family, className, typeParams, length,
                      declared, &typed))
    return st;
  if (int st = typeSuffix(t, flags)) return st;
  // One quoting rule for both forms: the reserved-word test.
  if (int st = t.name(" ", name, vql_RovwCheckReservedWord(t.ctx(), name) != 0)) return st;
  if (!typed || !item[KYT_PARAM_HAS_DEFAULT].value.payload.b) return 0;
  if (int st = t.add(":=")) return st;
  ValueCell v = item[KYT_PARAM_DEFAULT].value;
  ValueCell cls = declared;
  if (!declaredGiven && vql_OtlClClassName2Oid(t.ctx(), family, className, &cls)) return unknownDefault(t, &v, flags, false);
  return writeDefault(t, &v, &cls, flags, arraySize, false);
}

int parameters(Target &t, const ValueCell *definingClass, const ProcRef *procedure, int isBuilt) {
  ProcObject proc(t.ctx());
  if (int st = vql_OtlPcGetProcIns(t.ctx(), definingClass, procedure, proc.slot()))
    return t.fail(KYT_HERE(kFile), st, kParameter, false);
  for (const ParamNode *node = proc.parameters(); node; node = node->next) {
    if (node != proc.parameters())
      if (int st = t.add(", ")) return st;
    if (!node->param) continue;
    if (int st = parameter(t, *node->param, isBuilt)) return st;
  }
  return 0;
}

int method(Target &t, const SelectorInfo *s, int isBuilt) {
  bool typed = false;
  if (int st = itemHead(t, s, true, &typed)) return st;
  if (int st = t.add("(")) return st;
  if (int st = parameters(t, &s->definingClass, &s->procedure, isBuilt)) return st;
  if (int st = t.add(")")) return st;
  if (int st = description(t, s, kMethod)) return st;
  return t.add(";\n");
}

// ---- sections and the head ---------------------------------------------------------------------

struct Section {
  const char *header;
  int data;      // the list of its data items, -1 for none
  int methods;   // the list of its methods
  int isInstance;
};
constexpr Section kSections[] = {
    {"  class:\n", KYT_LIST_CLASS_DATA, KYT_LIST_CLASS_METHODS, 0},
    {"  Bag<class>:\n", -1, KYT_LIST_BAG_CLASS, 0},
    {"  Set<class>:\n", -1, KYT_LIST_SET_CLASS, 0},
    {"  Array<class>:\n", -1, KYT_LIST_ARRAY_CLASS, 0},
    {"  List<class>:\n", -1, KYT_LIST_LIST_CLASS, 0},
    {"  Iterator<class>:\n", -1, KYT_LIST_ITERATOR_CLASS, 0},
    {"  instance:\n", KYT_LIST_INSTANCE_DATA, KYT_LIST_INSTANCE_METHODS, 1},
    {"  Bag<instance>:\n", -1, KYT_LIST_BAG_INSTANCE, 1},
    {"  Set<instance>:\n", -1, KYT_LIST_SET_INSTANCE, 1},
    {"  Array<instance>:\n", -1, KYT_LIST_ARRAY_INSTANCE, 1},
    {"  List<instance>:\n", -1, KYT_LIST_LIST_INSTANCE, 1},
    {"  Iterator<instance>:\n", -1, KYT_LIST_ITERATOR_INSTANCE, 1},
};

int properties(Target &t, const ValueCell *cls, int inherit, int isBuilt) {
  SelectorLists lists(t.ctx());
  if (int st = lists.take(cls, inherit != 0)) return t.fail(KYT_HERE(kFile), st, kProp, true);
  for (const Section &section : kSections) {
    const SelectorInfo *data = lists.list(section.data), *methods = lists.list(section.methods);
    if (!data && !methods) continue;
    if (int st = t.add(section.header)) return st;
    for (const SelectorInfo *s = data; s; s = s->next) {
      // The identity of an instance is no item of the text.
      if (section.isInstance && std::strcmp(s->name, "oid") == 0) continue;
      if (int st = dataItem(t, s, section.isInstance)) return st;
    }
    for (const SelectorInfo *s = methods; s; s = s->next)
      if (int st = method(t, s, isBuilt)) return st;
  }
  return 0;
}

// The class reference by the writers of typeclass.cpp: 0, -1 or their reported code.
int classReference(Target &t, const ValueCell *cls, const ClassInfo *info) {
  if (!t.isText()) return printClass(t.ctx(), cls, info, t.stream());
  if (t.sink().cut()) return kCut;
  const int st = printToStringClass(t.ctx(), cls, info, t.text());
  t.sink().resync();
  if (st == kCut) t.sink().markCut();
  return st;
}

int superClasses(Target &t, const ValueCell *cls) {
  MethodContext *ctx = t.ctx();
  ClassList supers(ctx);
  if (int st = vql_OtlClGetDirectSupers(ctx, cls, supers.slot())) return t.fail(KYT_HERE(kFile), st, kSuperClasses, true);
  if (!supers.get()) return 0;
  if (int st = t.add("  super: ")) return st;
  for (const OidListNode *s = supers.get(); s; s = s->next) {
    if (s != supers.get())
      if (int st = t.add(", ")) return st;
    ClassInfoOwner info(ctx);
    if (int st = info.take(&s->classId, KYT_INFO_FAMILY | KYT_INFO_NAME))
      return t.fail(KYT_HERE(kFile), st, kSuperClasses, true);
    if (int st = classReference(t, &s->classId, info.get())) return st;
  }
  return t.add("\n");
}

// The text after the checks of the arguments: 0, -1 or the reported code. The class
// information stays with the caller.
int classText(Target &t, const ValueCell *cls, int inherit, int isClass) {
  MethodContext *ctx = t.ctx();
  ClassInfoOwner info(ctx);
  if (int st = info.take(cls, KYT_INFO_FAMILY | KYT_INFO_NAME | KYT_INFO_DESCRIPTION | KYT_INFO_SIZE))
    return report(ctx, KYT_HERE(kFile), st, t.name(kClassText));
  const int built = vql_OtlClIsBld(ctx, cls);
  if (built != 0 && built != 1) return report(ctx, KYT_HERE(kFile), built, t.name(kClassText));
  if (!built && inherit)
    return report(ctx, KYT_HERE(kFile), msg::ClassNotBuilt, t.name(kClassText), Str{info->familyName},
                  Str{info->className});
  if (int st = t.add(isClass ? "defineClass " : "defineTuple ")) return st;
  if (int st = classReference(t, cls, info.get())) return st;
  if (int st = t.add("\n")) return st;
  if (isClass)
    if (int st = superClasses(t, cls)) return st;
  if (info->description)
    if (int st = t.addf("  description: \"%s\"\n", info->description)) return st;
  if (int st = t.add("{\n")) return st;
  if (int st = t.addf("  maxInstanceSize: %ld;\n", static_cast<long>(info->maxInstanceSize) * 4)) return st;
  if (int st = properties(t, cls, inherit, built)) return st;
  return t.add(t.isText() ? "};" : "};\n");
}

// ---- the entry points ----------------------------------------------------------------------------

int classTextEntry(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                   ValueCell *result) {
  const int isClass = self.classWord == ClassWord::COMPOSITE;
  if (self.method == std::string_view("CONVERTTOSTRING"))
    return vql_RovINfClsPrintToString(ctx, argv[0], argv[1], area, result, isClass);
  if (self.method == std::string_view("PRINTTOFILE")) return vql_RovINfClsPrint(ctx, argv[0], argv[1], argv[2], isClass);
  return vql_RovINfClsPrint(ctx, argv[0], nullptr, argv[1], isClass);
}

}  // namespace

int handleCLASSTEXT(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                    ValueCell *result) {
  return classTextEntry(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfClsPrint(MethodContext *ctx, const ValueCell *cls, const ValueCell *file,
                                  const ValueCell *inheritProp, int isClass) {
  print::Output to;
  if (int st = print::openOutput(ctx, kClassText.stream, file, &to)) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), kClassText.stream, inheritProp, "inheritProp")) return st;
  Target t(ctx, to.stream, to.name);
  int st = 0;
  if (isNil(cls)) t.add("NIL\n");
  else st = classText(t, cls, boolArg(inheritProp), isClass);
  std::fflush(to.stream);
  return st;
}

KYT_EXPORT int vql_RovINfClsPrintToString(MethodContext *ctx, const ValueCell *cls, const ValueCell *inheritProp,
                                          ResultArea *area, ValueCell *result, int isClass) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), kClassText.text, inheritProp, "inheritProp")) return st;
  if (isNil(cls)) {
    setNil(result);
    return 0;
  }
  TextBuffers buffers(ctx);
  if (int st = buffers.take(kBuffer, KYT_SITE_WORD(), KYT_SITE_WORD())) return st;
  Target whole(ctx, buffers.text(), buffers.piece());
  const int st = classText(whole, cls, boolArg(inheritProp), isClass);
  return buffers.assign(cls, area, result, st > 0 ? st : 0, whole.sink().cut());
}

KYT_EXPORT int printSuperClasses(MethodContext *ctx, const ValueCell *cls, FILE *stream) {
  Target t(ctx, stream, stream == stdout ? "stdout" : "");
  return superClasses(t, cls);
}

KYT_EXPORT int printProp(MethodContext *ctx, const ValueCell *cls, int inherit, int isBuilt, FILE *stream,
                         const char *targetName) {
  Target t(ctx, stream, targetName);
  return properties(t, cls, inherit, isBuilt);
}

KYT_EXPORT int printDataItem(MethodContext *ctx, const SelectorInfo *item, int isInstance, FILE *stream,
                             const char *targetName) {
  Target t(ctx, stream, targetName);
  return dataItem(t, item, isInstance);
}

KYT_EXPORT int printMethod(MethodContext *ctx, const SelectorInfo *m, int isBuilt, FILE *stream,
                           const char *targetName) {
  Target t(ctx, stream, targetName);
  return method(t, m, isBuilt);
}

KYT_EXPORT int printParameter(MethodContext *ctx, const ValueCell *definingClass, const ProcRef *procedure,
                              int isBuilt, FILE *stream, const char *targetName) {
  Target t(ctx, stream, targetName);
  return parameters(t, definingClass, procedure, isBuilt);
}

// The String twins append to a caller's text, composing in a piece buffer of their own.
template <class Body>
int appendTo(MethodContext *ctx, char *dst, Body body) {
  TextTarget t(ctx, dst);
  if (int st = t.take()) return st;
  return t.answer(body(t.get()));
}

extern "C" int printToStringSuperClasses(MethodContext *ctx, const ValueCell *cls, char *dst) {
  return appendTo(ctx, dst, [&](Target &t) { return superClasses(t, cls); });
}

extern "C" int printToStringProp(MethodContext *ctx, const ValueCell *cls, int inherit, int isBuilt, char *dst) {
  return appendTo(ctx, dst, [&](Target &t) { return properties(t, cls, inherit, isBuilt); });
}

extern "C" int printToStringDataItem(MethodContext *ctx, const SelectorInfo *item, int isInstance, char *dst) {
  return appendTo(ctx, dst, [&](Target &t) { return dataItem(t, item, isInstance); });
}

extern "C" int printToStringMethod(MethodContext *ctx, const SelectorInfo *m, int isBuilt, char *dst) {
  return appendTo(ctx, dst, [&](Target &t) { return method(t, m, isBuilt); });
}

extern "C" int printToStringParameter(MethodContext *ctx, const ValueCell *definingClass, const ProcRef *procedure,
                                      int isBuilt, char *dst) {
  return appendTo(ctx, dst, [&](Target &t) { return parameters(t, definingClass, procedure, isBuilt); });
}
