// The Version class: deleting and recalling a Version, the values it stored as a tuple, its id,
// parents, children and creation time, and its text, printed and as a String, alone and in
// collections. Also the class printer of Version values for the print engines.
#define KYT_SITE_OFFSET 1000  // shares its file number with the versioning methods
#include <kytmethod/checks.h>
#include <kytmethod/collection_messages.h>
#include <kytmethod/collections.h>
#include <kytmethod/dates.h>
#include <kytmethod/manage_messages.h>
#include <kytmethod/strings.h>
#include <kytmethod/versions.h>
#include <server/kyt.h>

#include <cstdio>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::Versioning;
// Failures met while the text is built are reported under this name, even when the text was asked
// for as a String.
constexpr const char *kPrintName = "vql_RovINfPrintVersion";
constexpr const char *kSetToInt = "vql_RovINfSetVerToSetInt";
constexpr const char *kNameVal = "vql_VersionSetNameVal";
constexpr const char *kPropSet = "vql_VersionPropSet";
// A class is named by a cell of class KYT_CLASS_OBJECT whose payload holds the class number; this
// one serves the selector lookup for the text.
constexpr ValueCell kVersionClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_VERSION}};
constexpr ValueCell kIntegerClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_INTEGER}};

// One status map row: the version manager's answer, the code reported at a site of its own, and
// whether the operation word goes with it.
struct Mapped {
  // from is compared with the version manager's status, and to is the code reported in its place.
  int32_t from, to;
  bool word;
  int32_t at;
};

// A mapped answer, or any other reported as it came at otherAt.
int mapped(MethodContext *ctx, int32_t st, std::span<const Mapped> rows, int32_t otherAt, const char *name,
           const char *word) {
  // The first row that matches decides. With kDeleteMap, KYTROV_VERSION_IN_USE is reported as
  // VersionNotDeleted without a word, while KYTROV_VERSIONING_SUSPENDED becomes
  // VersioningSuspended and carries "delete".
  for (const Mapped &r : rows)
    if (r.from == st) return r.word ? report(ctx, r.at, r.to, name, Str{word}) : report(ctx, r.at, r.to, name);
  // Callers come here only with a nonzero status, so what falls through the rows is a failure.
  return report(ctx, otherAt, st, name);
}

// ---- the text ------------------------------------------------------------------------------------

// The text of a Version appended to dst, each line after indent; the full form's children line
// ends with a newline only when lastLineEnd. 0, -1 (cut) or the reported code.
int versionText(MethodContext *ctx, const ValueCell *version, int full, const char *indent, bool lastLineEnd,
                char *dst) {
  // The lists must outlive the last use of own, which points into them; their owner frees them on
  // each way out.
  sys::Lists lists(ctx);
  if (int st = vql_OtlClGetAllSelectors(ctx, &kVersionClass, KYT_SEL_INSTANCE_DATA, lists.slot()))
    return report(ctx, KYT_HERE(kFile), st, kPrintName);
  const SelectorInfo *own = lists.instanceData();
  // Values read below stay in here until the function returns, so a later step that fails needs no
  // cleanup of its own.
  sys::HandedOut read(ctx);
  // A nonzero answer from the append becomes -1, the mark of a cut text. Callers test for st > 0
  // and so tell a cut from a reported code.
  auto add = [&](const char *text) { return vql_StringEndCheck(ctx, dst, text, "", 0) ? -1 : 0; };
  auto label = [&](const char *text) {
    char line[128];
    // Each label is 16 characters long, so an indent of up to 111 characters fits beside it and
    // the terminator in the 128 bytes.
    std::snprintf(line, sizeof line, "%s%s", indent, text);
    return add(line);
  };
  auto property = [&](const ValueCell *of, int classForm, const SelectorInfo *from, const char *name, ValueCell **out) {
    *out = read.next();
    // The cell comes from read before the call, so what lands in it is already owned.
    return vql_RovINfRefInsProp(ctx, of, classForm, from, name, *out);
  };
  ValueCell *value = nullptr, *manager = nullptr;
  // From here on the first nonzero status stops the remaining steps, and dst keeps what was
  // appended up to then.
  int st = label("version id    : ");
  if (!st) st = property(version, 0, own, "id", &value);
  if (!st) st = vql_RovINfPrintToStringInteger2(ctx, value, dst);
  if (!st) st = add("\n");
  if (!st) st = label("version name  : ");
  if (!st) st = property(version, 0, own, "name", &value);
  if (!st) st = vql_RovINfPrintToStringString(ctx, value, 0, nullptr, nullptr, dst, 1);
  if (!st) st = add("\n");
  if (!st) st = label("target object : ");
  // The target object is two steps away: the Version's manager, then the manager's vql_dataObject.
  // The second read passes no selectors because own describes the Version class, not the
  // manager's.
  if (!st) st = property(version, 0, own, "manager", &manager);
  if (!st) st = property(manager, 1, nullptr, "vql_dataObject", &value);
  if (!st) st = vql_RovINfPrintToStringLink(ctx, value, dst);
  if (!st) st = add("\n");
  // The short form ends here with three lines, each with its newline; lastLineEnd plays no part in
  // it.
  if (st || !full) return st;
  st = label("comment       : ");
  if (!st) st = property(version, 0, own, "comment", &value);
  if (!st) st = vql_RovINfPrintToStringString(ctx, value, 1, nullptr, nullptr, dst, 1);
  if (!st) st = add("\n");
  if (!st) st = label("created at    : ");
  if (!st) st = property(version, 0, own, "createdTime", &value);
  if (!st) st = print::classPrinter(KYT_TIMESTAMP).text(ctx, value, print::Style{kPrintName}, nullptr, nullptr, dst, 1);
  if (!st) st = add("\n");
  for (const char *related : {"parents", "children"}) {
    // Catches a failure from the lines above as well as one from the parents round, before another
    // label is written.
    if (st) break;
    st = label(std::string_view(related) == "parents" ? "parents       : " : "children      : ");
    if (!st) st = property(version, 0, own, related, &value);
    // Starts as NIL so that the test before the delete holds when the conversion fails, since
    // vql_RovINfSetVerToSetInt writes its output only on success.
    ValueCell ids = vql_NilOid;
    // The line shows the ids of the related Versions, so the collection is first turned into a Set
    // of Integers; own fits here too, as the elements are Versions.
    if (!st) st = vql_RovINfSetVerToSetInt(ctx, value, &ids, own);
    if (!st) st = vql_RovINfPrintToStringSet(ctx, &ids, nullptr, nullptr, KYT_INTEGER, 0, "", dst, 1);
    // The id Set belongs to this function and goes whether or not it could be printed.
    if (!isNil(&ids)) vql_OtlStDelSet(ctx, &ids);
    // The parents line needs its newline in both cases because the children line follows it.
    if (!st && (lastLineEnd || std::string_view(related) == "parents")) st = add("\n");
  }
  return st;
}

// The Version's whole text on a stream, built as the String form is, then written and flushed.
int printVersionTo(MethodContext *ctx, const ValueCell *version, FILE *stream, int full, const char *indent) {
  // A NIL Version prints as a bare NIL line, without the indent and whatever the form.
  if (isNil(version)) {
    std::fputs("NIL\n", stream);
    std::fflush(stream);
    return 0;
  }
  Area text(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(text, sys::kTextBuffer)) return st;
  // The text is built by appending, so the buffer has to begin as an empty string.
  text.get()[0] = '\0';
  const int st = versionText(ctx, version, full, indent, true, text.get());
  // Nothing reaches the stream after a reported failure. A cut text (-1) is still written as far
  // as it fits, and the call returns 0.
  if (st > 0) return st;
  std::fputs(text.get(), stream);
  std::fflush(stream);
  return 0;
}

// ---- the methods ----------------------------------------------------------------------------------

constexpr Mapped kDeleteMap[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::VersionedClassGone, false, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_OFF, msg::VersioningOff, false, KYT_HERE(kFile)},
    {KYTROV_VERSION_IN_USE, msg::VersionNotDeleted, false, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_SUSPENDED, msg::VersioningSuspended, true, KYT_HERE(kFile)},
};
// Answers of a recall outside a long transaction; recallVersion uses kLongRecallMap for one
// inside.
constexpr Mapped kRecallMap[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::VersionedClassGone, false, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_OFF, msg::VersioningOff, false, KYT_HERE(kFile)},
    {KYTROV_RECALL_IN_QUERY, msg::RecallInQuery, true, KYT_HERE(kFile)},
    {KYTROV_VERSIONING_SUSPENDED, msg::VersioningSuspended, true, KYT_HERE(kFile)},
};
// Three different lock answers give the same message, each from a row of its own. Other answers,
// such as versioning being off, are not mapped here and are reported as they came.
constexpr Mapped kLongRecallMap[] = {
    {KYTROV_LOCKED_ELSEWHERE, msg::ObjectLocked, true, KYT_HERE(kFile)},
    {KYTROV_LOCK_REFUSED, msg::ObjectLocked, true, KYT_HERE(kFile)},
    {KYTROV_NOT_CHECKED_OUT, msg::ObjectLocked, true, KYT_HERE(kFile)},
};

// A class method that deletes the Version it is handed as argv[0].
int deleteVersion(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // On success result is not written; only a NIL Version sets it.
  if (int st = vql_OtlVMDelete(ctx, argv[0])) return mapped(ctx, st, kDeleteMap, KYT_HERE(kFile), self.reportName, "delete");
  return 0;
}

// Recalls through the long transaction when the session is inside one, else through the version
// manager; each path has its own status map.
int recallVersion(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // The flag is required even where it will not be used. The NIL test on the Version comes first,
  // so a NIL Version with a NIL flag gives NIL and no error.
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "overwrite")) return st;
  int inside = 0;
  if (int st = vql_OtlLTCheck(ctx, &inside)) return report(ctx, KYT_HERE(kFile), st, name);
  // Outside a long transaction the overwrite flag has nothing to say.
  if (inside == 1) {
    if (int st = vql_OtlLTRecall(ctx, argv[0], static_cast<char>(boolArg(argv[1]))))
      return mapped(ctx, st, kLongRecallMap, KYT_HERE(kFile), name, "recall");
    return 0;
  }
  if (int st = vql_OtlVMRecall(ctx, argv[0], 0)) return mapped(ctx, st, kRecallMap, KYT_HERE(kFile), name, "recall");
  return 0;
}

// One body for the methods that only read a property: Property selects it and Word is handed on
// with the call. GETPARENTS, for example, runs it with "parents" and "getParents".
template <const char *Property, const char *Word>
int versionProperty(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  return vql_RovINfGetVersion(ctx, argv[0], 0, Property, result, Word);
}
// Named arrays, because a string literal cannot be a template argument.
constexpr char kId[] = "id", kParents[] = "parents", kChildren[] = "children";
constexpr char kGetId[] = "getId", kGetParents[] = "getParents", kGetChildren[] = "getChildren";

// The result only when the lookup succeeded.
int getTimeStamp(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  ValueCell found = vql_NilOid;
  if (int st = vql_RovINfGetVersion(ctx, argv[0], 0, "createdTime", &found, "getTimeStamp")) return st;
  *result = found;
  return 0;
}

// Serves PRINT and PRINTTOFILE, both in the full form without an indent. A null file pointer means
// standard output, while a NIL File from PRINTTOFILE is a real cell and is refused further down.
int print(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const bool toFile = self.method == std::string_view("PRINTTOFILE");
  return vql_RovINfPrintVersion(ctx, argv[0], toFile ? argv[1] : nullptr, 1, "");
}

// The null destination asks for a String result instead of an append to a buffer.
int convert(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfPrintToStringVersion(ctx, argv[0], area, result, 1, "", nullptr);
}

// Writes a collection of Versions as a String, with the word for its kind chosen from the entry
// point.
int convertSet(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  static constexpr const char *kWords[] = {"Bag", "Set", "Array", "List"};
  const int kind = self.kind == Kind::IB ? 0 : self.kind == Kind::IS ? 1 : self.kind == Kind::IA ? 2 : 3;
  return vql_RovINfPrintToStringVersionSet(ctx, argv[0], area, result, kWords[kind]);
}

// ---- GETPROPVALUES ----------------------------------------------------------------------------------

// A copy of a value's body in the result pool, so that the tuple owns what its items hold: 0 or
// the area failure.
int ownBody(MethodContext *ctx, ValueCell &cell, std::vector<void *> &blocks) {
  // Copies size bytes into a fresh block and redirects the pointer only afterwards, as from is
  // often the very pointer being replaced. Each block is noted in blocks so that propSet can give
  // it back when a later copy fails.
  auto take = [&](size_t size, const void *from, void **to) {
    void *block = nullptr;
    if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(size), &block)) return st;
    std::memcpy(block, from, size);
    blocks.push_back(block);
    *to = block;
    return 0;
  };
  // A null body has nothing to copy and stays as it is.
  if (!cell.payload.p) return 0;
  switch (cell.classNumber) {
    // The terminator is copied too: "abc" takes 4 bytes.
    case KYT_STRING: return take(std::strlen(static_cast<char *>(cell.payload.p)) + 1, cell.payload.p, &cell.payload.p);
    case KYT_REAL: return take(8, cell.payload.p, &cell.payload.p);
    case KYT_DATE: return take(sizeof(DateValue), cell.payload.p, &cell.payload.p);
    case KYT_TIME: return take(sizeof(TimeValue), cell.payload.p, &cell.payload.p);
    case KYT_TIMESTAMP: return take(sizeof(TimeStampValue), cell.payload.p, &cell.payload.p);
    // A Decimal has two parts, so the digits are copied first and a local head is pointed at them
    // before it is copied itself. The cell changes only once both copies exist; if the second
    // fails, the digits are already in blocks.
    case KYT_DECIMAL: {
      DecimalValue d = *static_cast<DecimalValue *>(cell.payload.p);
      void *digits = nullptr;
      if (int st = take(d.type.length, d.digits, &digits)) return st;
      d.digits = static_cast<uint8_t *>(digits);
      return take(sizeof d, &d, &cell.payload.p);
    }
    // Two parts again, copied in the order used for a Decimal: the bytes, then the head that
    // points at them.
    case KYT_BYTESEQUENCE: {
      ByteSequenceValue b = *static_cast<ByteSequenceValue *>(cell.payload.p);
      void *bytes = nullptr;
      if (int st = take(b.length ? b.length : 1, b.bytes, &bytes)) return st;
      b.bytes = static_cast<uint8_t *>(bytes);
      return take(sizeof b, &b, &cell.payload.p);
    }
    default: return 0;
  }
}

// The column entries of the nodes: the property's name, and the family and class names of its
// declared class on the versioned object's class. 0 or the reported code.
int setNameVal(MethodContext *ctx, const ValueCell *object, const VersionPropNode *nodes, ColumnDesc *entries,
               char *slots) {
  const bool classObject = object->classNumber == KYT_CLASS_OBJECT;
  // The selector is looked up on a class. A versioned object that is itself a class is used
  // directly; for another one the class cell is made from its family and class number.
  const ValueCell cls = classObject ? *object : ValueCell{object->family, KYT_CLASS_OBJECT, 0, {.i = object->classNumber}};
  size_t i = 0;
  // i keeps step with the list, so entries needs one element and slots three names' room for each
  // node; getPropValues sizes both from the same count.
  for (const VersionPropNode *n = nodes; n; n = n->next, ++i) {
    SelectorInfo *selector = nullptr;
    if (int st = vql_OtlClGetSelector(ctx, &cls, n->name, nullptr, classObject ? 2 : 1, 2, 7, &selector))
      return report(ctx, KYT_HERE(kFile), st, kNameVal);
    // Frees the selector at the end of each round and on the returns inside it, which is why its
    // names are copied into the slots.
    struct Release {
      MethodContext *ctx;
      SelectorInfo *s;
      ~Release() { vql_OtlClFreeInheritinfo(ctx, s); }
    } release{ctx, selector};
    // Each node has three slots: property name, family, class. The node with i = 2 therefore uses
    // slots 6, 7 and 8.
    char *slot = slots + i * 3 * KYT_VERSION_SLOT;
    std::snprintf(slot, KYT_VERSION_SLOT, "%s", n->name);
    ClassInfo *info = nullptr;
    if (int st = vql_OtlClGetClassInfo(ctx, &selector->declaredClass, KYT_INFO_FAMILY | KYT_INFO_NAME, &info)) {
      // Without class information the names recorded in the selector serve instead; the failure is
      // reported only when one of the two is absent.
      if (!selector->declaredFamily || !selector->declaredClassName) return report(ctx, KYT_HERE(kFile), st, kNameVal);
      std::snprintf(slot + KYT_VERSION_SLOT, KYT_VERSION_SLOT, "%s", selector->declaredFamily);
      std::snprintf(slot + 2 * KYT_VERSION_SLOT, KYT_VERSION_SLOT, "%s", selector->declaredClassName);
    } else {
      std::snprintf(slot + KYT_VERSION_SLOT, KYT_VERSION_SLOT, "%s", info->familyName);
      std::snprintf(slot + 2 * KYT_VERSION_SLOT, KYT_VERSION_SLOT, "%s", info->className);
      vql_OtlClFreeClassInfo(ctx, info);
    }
    ColumnDesc &e = entries[i];
    e = ColumnDesc{};
    // The entries lie in an array but are also chained, and the last one ends the chain with null.
    e.next = n->next ? &entries[i + 1] : nullptr;
    e.name = slot;
    e.flags = n->item.flags | KYT_VI_STRING;
    e.familyName = slot + KYT_VERSION_SLOT;
    e.className = slot + 2 * KYT_VERSION_SLOT;
    std::memcpy(&e.typeParams, selector->typeParams, sizeof e.typeParams);
    e.size = selector->size;
    e.arraySize = selector->arraySize;
  }
  return 0;
}

// The tuple of the tuple class: one item per node, each at the column it fills.
int propSet(MethodContext *ctx, const ValueCell *tupleClass, const VersionPropNode *nodes, int32_t count,
            ValueCell *result) {
  // count must equal the number of nodes, since it sizes the items that the loop fills.
  OidValueInfo *info = nullptr;
  if (int st = vql_OtlGetOidvalinfo(ctx, count, &info)) return report(ctx, KYT_HERE(kFile), st, kPropSet);
  std::vector<void *> blocks;
  int32_t i = 0;
  for (const VersionPropNode *n = nodes; n; n = n->next, ++i) {
    info->items[i] = n->item;
    // Positions count from 1, so items[0] fills column 1.
    info->items[i].position = i + 1;
    // Until this call the copied item still points at the body in the node list; afterwards the
    // tuple has its own.
    if (int st = ownBody(ctx, info->items[i].value, blocks)) {
      // Undoes the bodies copied so far and the value block; result has not been written yet.
      for (void *b : blocks) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, b);
      vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
      return st;
    }
  }
  *result = ValueCell{tupleClass->family, static_cast<uint16_t>(tupleClass->payload.i), 0, {.p = info}};
  return 0;
}

// The nodes of the names in a collection of Strings, in the names' order, into one block.
int chosenNodes(const char *name, MethodContext *ctx, ValueCell *names, const VersionPropNode *all, Area &chosen,
                int32_t *count) {
  int st = vql_OtlStOpenScan(ctx, names, 1);
  // A scan already open on the collection is closed and opened anew, so that reading begins at the
  // first name.
  if (st == KYT_ST_SCAN_OPEN) {
    if ((st = vql_OtlStCloseScan(ctx, names))) return report(ctx, KYT_HERE(kFile), st, name);
    st = vql_OtlStOpenScan(ctx, names, 1);
  }
  // An empty collection is no error: the count is 0 and getPropValues answers NIL.
  if (st == KYT_ST_NO_ELEMENTS) return *count = 0, 0;
  if (st) return report(ctx, KYT_HERE(kFile), st, name);
  // Closes the scan on the early returns below. The normal way out clears open first and closes
  // the scan itself, so that a failure to close can be reported and the scan is not closed twice.
  struct Close {
    MethodContext *ctx;
    ValueCell *c;
    bool open = true;
    ~Close() {
      if (open) vql_OtlStCloseScan(ctx, c);
    }
  } close{ctx, names};
  ValueCell n{};
  if ((st = vql_OtlStCount(ctx, names, &n)))
    return st == KYT_ST_BAD_COLLECTION ? report(ctx, KYT_HERE(kFile), msg::InvalidOperand, name, Str{"props"})
                                       : report(ctx, KYT_HERE(kFile), st, name);
  *count = n.payload.i;
  if (*count == 0) return 0;
  if ((st = KYT_TAKE_INTO(chosen, static_cast<int32_t>(*count * sizeof(VersionPropNode))))) return st;
  auto *nodes = chosen.get<VersionPropNode>();
  for (int32_t i = 0;; ++i) {
    ValueCell text{};
    st = vql_OtlStGet(ctx, names, nullptr, &text, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, name);
    const VersionPropNode *found = nullptr;
    // Names are compared exactly, including case. A name given twice gets two nodes.
    for (const VersionPropNode *a = all; a && !found; a = a->next)
      if (std::strcmp(a->name, sys::textOf(&text)) == 0) found = a;
    if (!found) {
      // The message needs the name, so the report comes before its text is given back.
      const int code = report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{sys::textOf(&text)});
      freeHandedOut(ctx, text);
      return code;
    }
    freeHandedOut(ctx, text);
    // Keeps the writes inside the block, which was sized from the count.
    if (i >= *count) break;
    // The copy is shallow: its name and value still belong to the full list, which must outlive
    // the chosen nodes.
    nodes[i] = *found;
    // The copied link would lead on into the full list, so it is set anew. Names b, a over the
    // list a, b, c give the chain b, a, end.
    nodes[i].next = i + 1 < *count ? &nodes[i + 1] : nullptr;
  }
  close.open = false;
  if ((st = vql_OtlStCloseScan(ctx, names))) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// Goes from the Version through its manager to the versioned object, fetches the stored values,
// narrows them to the wanted names, describes them as columns, and builds a tuple of the class
// generated from those columns.
int getPropValues(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  const ValueCell *version = argv[0];
  if (isNil(version)) {
    setNil(result);
    return 0;
  }
  sys::HandedOut read(ctx);
  ValueCell *manager = read.next(), *object = read.next();
  if (int st = vql_RovINfRefInsProp(ctx, version, 0, nullptr, "manager", manager)) return st;
  if (int st = vql_RovINfRefInsProp(ctx, manager, 1, nullptr, "vql_dataObject", object)) return st;
  // The nodes borrow from this block, also when they are chosen copies, so it has to stay until
  // propSet has copied the values.
  Area list(ctx, KYT_RESULT_AREA_POOL);
  if (int st = vql_OtlVMGetPropValues(ctx, version, reinterpret_cast<VersionPropNode **>(list.slot())))
    return report(ctx, KYT_HERE(kFile), st, name);
  const VersionPropNode *nodes = list.get<VersionPropNode>();
  // An empty collection of names and a NIL one differ: empty gives NIL, while NIL below asks for
  // the stored properties without a selection.
  if (isEmpty(argv[1])) {
    setNil(result);
    return 0;
  }
  int32_t count = 0;
  Area chosen(ctx, KYT_RESULT_AREA_POOL);
  if (!isNil(argv[1])) {
    if (int st = chosenNodes(name, ctx, argv[1], nodes, chosen, &count)) return st;
    // With a count of 0 no block was taken, so there is nothing to get.
    nodes = count ? chosen.get<VersionPropNode>() : nullptr;
  } else {
    for (const VersionPropNode *n = nodes; n; n = n->next) ++count;
  }
  if (!nodes || count == 0) {
    setNil(result);
    return 0;
  }
  // For 2 properties this is 2 column entries and 6 name slots. The entries point into the slots,
  // so both are needed until the tuple class has been generated.
  Area entries(ctx, KYT_RESULT_AREA_POOL), slots(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(entries, static_cast<int32_t>(count * sizeof(ColumnDesc)))) return st;
  if (int st = KYT_TAKE_INTO(slots, static_cast<int32_t>(count * 3 * KYT_VERSION_SLOT))) return st;
  if (int st = setNameVal(ctx, object, nodes, entries.get<ColumnDesc>(), slots.get())) return st;
  const ValueCell *tupleClass = vql_RovvGenTupleClass(ctx, entries.get<ColumnDesc>(), 0);
  // No tuple class: the runtime's answer passes on as it comes.
  if (!tupleClass) return msg::NoTupleClass;
  // Columns and items come from the same node list in the same order, which is what makes each
  // item's position match its column.
  return propSet(ctx, tupleClass, nodes, count, result);
}

// CONVERTTOSTRING is not listed because handleVERSION settles it before the table is searched; a
// word found in neither place goes to handlePENDING.
constexpr sys::Member kMembers[] = {
    {"DELETE", deleteVersion},
    {"RECALL", recallVersion},
    {"GETPROPVALUES", getPropValues},
    {"GETID", versionProperty<kId, kGetId>},
    {"GETPARENTS", versionProperty<kParents, kGetParents>},
    {"GETCHILDREN", versionProperty<kChildren, kGetChildren>},
    {"GETTIMESTAMP", getTimeStamp},
    {"PRINT", print},
    {"PRINTTOFILE", print},
};

}  // namespace

int handleVERSION(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  // The kind decides between the text of a single Version and that of a collection.
  if (self.method == std::string_view("CONVERTTOSTRING"))
    return self.kind == Kind::I ? convert(self, ctx, argv, area, result) : convertSet(self, ctx, argv, area, result);
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

// The class printer of Version values: the engines' style gives the form and the indent.
namespace print {
int printVersion(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream, const char *,
                 const ValueCell *) {
  return printVersionTo(ctx, value, stream, style.full, style.indent);
}
// With append the text joins dst in the form the style asks for. Otherwise it becomes a String in
// the full form, whatever style.full says.
int textVersion(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area, ValueCell *result,
                char *dst, int append) {
  return vql_RovINfPrintToStringVersion(ctx, value, area, result, append ? style.full : 1, style.indent,
                                        append ? dst : nullptr);
}
}  // namespace print

}  // namespace kyt

using namespace kyt;

// A null file pointer means standard output. A given File is checked and opened before the Version
// is looked at, so a bad File is reported even for a NIL Version.
KYT_EXPORT int vql_RovINfPrintVersion(MethodContext *ctx, const ValueCell *version, const ValueCell *file, int full,
                                      const char *indent) {
  print::Output out{stdout, "stdout", nullptr};
  if (file) {
    if (int st = requireArg(ctx, KYT_HERE(kFile), kPrintName, file, "file")) return st;
    if (int st = print::openOutput(ctx, kPrintName, file, &out)) return st;
  }
  return printVersionTo(ctx, version, out.stream, full, indent);
}

// Works in two ways. With a destination it appends there, leaves area and result alone, and
// returns 0, -1 for a cut, or the reported code; without one it builds a String result.
KYT_EXPORT int vql_RovINfPrintToStringVersion(MethodContext *ctx, const ValueCell *version, ResultArea *area,
                                              ValueCell *result, int full, const char *indent, char *destination) {
  if (destination) {
    // In the append form NIL brings its line end, as the Version text does there.
    if (isNil(version)) return vql_StringEndCheck(ctx, destination, "NIL\n", "", 0) ? -1 : 0;
    return versionText(ctx, version, full, indent, true, destination);
  }
  Area text(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(text, sys::kTextBuffer)) return st;
  text.get()[0] = '\0';
  // The text form drops the last line end: a NIL Version is "NIL".
  const int st = isNil(version) ? 0 : versionText(ctx, version, full, indent, false, text.get());
  // Only a reported code stops here; a cut text goes on and is flagged in the last argument of the
  // assignment.
  if (st > 0) return st;
  if (isNil(version)) std::strcpy(text.get(), "NIL");
  return vql_RovINfPrintToStringAssignArea(ctx, nullptr, area, result, text.get(), nullptr, st == -1 ? 1 : 0);
}

// Builds a new Set of the ids of the Versions in collection. The caller owns it and must delete
// it; out is written only on success.
KYT_EXPORT int vql_RovINfSetVerToSetInt(MethodContext *ctx, const ValueCell *collection, ValueCell *out,
                                        const SelectorInfo *selectors) {
  const bool none = isNil(collection) || isEmpty(collection);
  ValueCell n{};
  if (!none)
    if (int st = vql_OtlStCount(ctx, collection, &n)) return report(ctx, KYT_HERE(kFile), st, kSetToInt);
  constexpr uint8_t kNoTypeParameters[4] = {};
  ValueCell ids{};
  // The Set is made before the emptiness test, so a NIL or empty collection yields an empty Set
  // and not NIL.
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &kIntegerClass, 4, 0, kNoTypeParameters, 4, 0, KYT_SET, 0, &ids))
    return report(ctx, KYT_HERE(kFile), st, kSetToInt);
  vql_RvbStReg(ctx, &ids);
  // The Set goes again on a failure: the caller never sees it.
  auto failed = [&](int code) {
    vql_OtlStDelSet(ctx, &ids);
    return code;
  };
  if (none || n.payload.i == 0) return *out = ids, 0;
  int st = vql_OtlStOpenScan(ctx, collection, 1);
  if (st == KYT_ST_SCAN_OPEN) {
    if ((st = vql_OtlStCloseScan(ctx, collection))) return failed(report(ctx, KYT_HERE(kFile), st, kSetToInt));
    st = vql_OtlStOpenScan(ctx, collection, 1);
  }
  if (st == KYT_ST_NO_ELEMENTS) return *out = ids, 0;
  if (st) return failed(report(ctx, KYT_HERE(kFile), st, kSetToInt));
  // For failures while the scan is open: it closes the scan, then drops the Set. Before the scan
  // opens, or when closing it fails, failed is used alone.
  auto closeAnd = [&](int code) {
    vql_OtlStCloseScan(ctx, collection);
    return failed(code);
  };
  for (;;) {
    ValueCell version{}, id{};
    st = vql_OtlStGet(ctx, collection, nullptr, &version, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return closeAnd(report(ctx, KYT_HERE(kFile), st, kSetToInt));
    if ((st = vql_RovINfRefInsProp(ctx, &version, 0, selectors, "id", &id))) return closeAnd(st);
    // A repeated id is an error, not merged silently: for ids 3, 5, 3 the third add reports
    // NotAddedDuplicate and the Set is deleted.
    switch (st = vql_OtlStAddVal(ctx, &ids, &id, 1)) {
      case 0: break;
      case KYT_ST_DUPLICATE: return closeAnd(report(ctx, KYT_HERE(kFile), msg::NotAddedDuplicate, kSetToInt));
      case KYT_ST_NOT_ADDED: return closeAnd(report(ctx, KYT_HERE(kFile), msg::NotAdded, kSetToInt));
      default: return closeAnd(report(ctx, KYT_HERE(kFile), st, kSetToInt));
    }
  }
  // A scan that cannot be closed also costs the finished Set, so out is assigned only after this
  // step.
  if ((st = vql_OtlStCloseScan(ctx, collection))) return failed(report(ctx, KYT_HERE(kFile), st, kSetToInt));
  *out = ids;
  return 0;
}

// Hands the collection to the general Set printer with the Version class and the kind's word,
// lending it a work buffer for the text.
KYT_EXPORT int vql_RovINfPrintToStringVersionSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                                 ValueCell *result, const char *kindWord) {
  Area text(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(text, sys::kTextBuffer)) return st;
  text.get()[0] = '\0';
  // The engine reports its own failures; a cut text is a whole answer.
  const int st = vql_RovINfPrintToStringSet(ctx, collection, area, result, KYT_VERSION, 0, kindWord, text.get(), 0);
  // Only -1 turns into success; other codes pass through without a second report.
  return st == -1 ? 0 : st;
}
