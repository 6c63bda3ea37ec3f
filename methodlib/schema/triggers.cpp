// The triggers of a class: their names, the source of one (alone, or after a "defineTrigger "
// head that restates its declaration) and the trigger-information tuples (kytmethod/classinfo.h).
#define KYT_SITE_OFFSET 1000  // shares its file number with the class introspection
#include <kytmethod/checks.h>
#include <kytmethod/classinfo.h>
#include <kytmethod/classtext.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/edit_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <server/kyt.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "entry.h"
#include "owners.h"
#include "print_out.h"

namespace kyt {

namespace {

constexpr int kFile = file::ClassIntrospection;
constexpr const char *kPropSetTrgr = "vql_propSetTrgr";
constexpr int32_t kTextBuffer = 65536;

// The fields of the trigger flag word.
constexpr uint32_t kLevelMask = 0x3800000, kInstanceLevel = 0x800000, kClassLevel = 0x1000000;
// Each field is compared in place, without shifting. For example the word 0x820923 holds 0x800000
// (instance level), 0x20000 (instance scope), 0x800 (for each instance), 0x100 (before), 0x20
// (c++) and 3 (update).
constexpr uint32_t kTimingMask = 0x700, kBefore = 0x100, kAfter = 0x200;
constexpr uint32_t kEventMask = 0xF, kOnNew = 1, kOnDelete = 2, kOnUpdate = 3, kOnReferNil = 4;
constexpr uint32_t kScopeMask = 0xE0000, kScopeInstance = 0x20000, kScopeClass = 0x40000;
// Only the value kNamesProperties is tested: it decides whether an update trigger's source head
// lists property names.
constexpr uint32_t kNamesMask = 0x1C000000, kNamesProperties = 0x8000000;
constexpr uint32_t kGranularityMask = 0x3800, kForEachInstance = 0x800, kForEachStatement = 0x1000;
constexpr uint32_t kLanguageMask = 0xF0;
constexpr uint32_t kModeMask = 0x1C000, kModeFirst = 0x4000, kModeSecond = 0x8000;

// One field of the flag word as the information tuple gives it: the value its bits map to, or
// the masked bits unchanged when they hold none of the listed values.
struct FieldMap {
  // The bits as they stand in the word, under the mask that goes with the table.
  uint32_t bits;
  int32_t value;
};
// The table size N is deduced from the array, so a row can be added to a table without a change
// here. With kTimings, 0x200 gives 1, while 0x300 matches no row and comes back as 768.
template <size_t N>
int32_t infoField(uint32_t word, uint32_t mask, const FieldMap (&map)[N]) {
  const uint32_t bits = word & mask;
  for (const FieldMap &m : map)
    if (m.bits == bits) return m.value;
  // A field with no bits set ends here as 0, unless its table lists 0. For the level that equals
  // the value of class, and for the timing that of before; the scope is kept from this by a test
  // in vql_propSetTrgr.
  return static_cast<int32_t>(bits);
}
constexpr FieldMap kLevels[] = {{kInstanceLevel, 1}, {kClassLevel, 0}};
constexpr FieldMap kTimings[] = {{kBefore, 0}, {kAfter, 1}};
// The event codes do not shift evenly: 1, 2 and 3 become 0, 1 and 2, but 4 stays 4, so 3 is not
// among the listed values.
constexpr FieldMap kEvents[] = {{kOnNew, 0}, {kOnDelete, 1}, {kOnUpdate, 2}, {kOnReferNil, 4}};
constexpr FieldMap kScopes[] = {{kScopeInstance, 48}, {kScopeClass, 32}};
constexpr FieldMap kGranularities[] = {{kForEachInstance, 0}, {kForEachStatement, 1}};
constexpr FieldMap kModes[] = {{kModeFirst, 0}, {kModeSecond, 1}};

// The language word of the flag word; null for an unknown code.
const char *languageWord(uint32_t word) {
  // The mask leaves the code in bits 4 to 7, which is why the cases are multiples of 16.
  switch (word & kLanguageMask) {
    case 16: return "c";
    case 32: return "c++";
    case 48: return "merl";
    default: return nullptr;
  }
}

// The trigger list of a class, given back node by node when the owner leaves scope.
class TriggerList {
 public:
  explicit TriggerList(MethodContext *ctx) : ctx_(ctx) {}
  // A copy would hold the same head, and the nodes would be freed twice.
  TriggerList(const TriggerList &) = delete;
  TriggerList &operator=(const TriggerList &) = delete;
  ~TriggerList() {
    for (TriggerNode *n = head_; n;) {
      // The link has to be read before the node that holds it is freed.
      TriggerNode *next = n->next;
      vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, n);
      n = next;
    }
  }
  // Own and inherited triggers, or the class's own; the object table's status.
  int take(const ValueCell *cls, bool inherited) {
    // To be called once for each owner: a second call would overwrite head_ and the first list
    // would never be freed.
    return inherited ? vql_OtlClGetAllTriggers(ctx_, cls, &head_) : vql_OtlClGetOwnTriggers(ctx_, cls, &head_);
  }
  const TriggerNode *get() const { return head_; }

 private:
  MethodContext *ctx_;
  TriggerNode *head_ = nullptr;
};

// ---- GETTRIGGERNAMES ---------------------------------------------------------------------------

int triggerNames(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  // Not NIL here, because handleTRIGGERS has answered that case already.
  const ValueCell *cls = argv[0];
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "inherit")) return st;
  const bool inherit = boolArg(argv[1]);
  // Only the list with inherited triggers needs a built class; the class's own triggers are listed
  // without this test.
  if (inherit) {
    bool built = false;
    if (int st = builtTest(ctx, cls, self.reportName, KYT_HERE(kFile), &built)) return st;
    if (!built) return report(ctx, KYT_HERE(kFile), msg::NotBuilt, self.reportName);
  }
  TriggerList triggers(ctx);
  if (int st = triggers.take(cls, inherit)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  // Made only after the list was obtained, so a failed take leaves the result untouched. A class
  // whose list is empty gets an empty Bag, not NIL.
  if (int st = newStringBag(ctx, result))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  for (const TriggerNode *t = triggers.get(); t; t = t->next) {
    // The object table copies the name.
    const ValueCell name = cellOf(KYT_STRING, const_cast<char *>(t->name));
    if (int st = vql_OtlStAddVal(ctx, result, &name, 0)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  }
  return 0;
}

// ---- GETTRIGGERSOURCE --------------------------------------------------------------------------

// The trigger text in a 65,536-byte work buffer: every piece goes in character by character, so
// that a text longer than 65,535 characters is cut at exactly that many.
class TriggerText {
 public:
  // Takes no memory yet. take must succeed before any other method is used, since until then there
  // is no buffer and sink_ is empty.
  explicit TriggerText(MethodContext *ctx) : ctx_(ctx), buffer_(ctx, KYT_WORK_AREA_POOL) {}
  int take() {
    if (int st = KYT_TAKE_INTO(buffer_, kTextBuffer)) return st;
    buffer_.get()[0] = '\0';
    // The sink can be set up only now, because it needs the address of the buffer just taken.
    sink_.emplace(buffer_.get(), print::Sink::Pieces{});
    return 0;
  }
  // The text must not be null, as its first character is read at once.
  void add(const char *s) {
    while (*s) sink_->put(*s++);
  }
  // Meant for short words: the formatted piece holds at most 127 characters, and a longer one
  // would be shortened without being counted by cut. Texts of open length, such as the source and
  // the description, go through add instead.
  void addf(const char *format, const char *s) {
    char piece[128];
    std::snprintf(piece, sizeof piece, format, s);
    add(piece);
  }
  print::Sink &sink() { return *sink_; }
  char *text() { return buffer_.get(); }
  bool cut() const { return sink_->cut(); }
  // The text as the String result, warned 1205256 when cut.
  int assign(const ValueCell *cls, ResultArea *area, ValueCell *result) {
    return vql_RovINfPrintToStringAssignArea(ctx_, cls, area, result, text(), nullptr, cut() ? 1 : 0);
  }

 private:
  MethodContext *ctx_;
  Area buffer_;
  std::optional<print::Sink> sink_;
};

// The property names of a trigger found directly: its procedure object's property list as a
// collection of String, each element's text in scan order with nothing between them. A trigger
// without a property list names none. 0 or the reported code.
int propertyNames(MethodContext *ctx, const char *name, ProcObject &proc, TriggerText &out) {
  ValueInfoItem &list = proc.item(KYT_PROC_PROPERTIES);
  if (!(list.flags & KYT_VI_INLINE_MULTI)) return 0;
  const ValueCell string{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
  ValueCell names{};
  // The collection belongs to the procedure object, which gives it back.
  if (int st = vql_OtlInner2Set(ctx, &string, 0, 128, &list, &names)) return report(ctx, KYT_HERE(kFile), st, name);
  print::Scan scan(ctx, &names);
  if (const int st = scan.open()) {
    // An empty collection is no error; the trigger then names no property.
    if (st == KYT_ST_NO_ELEMENTS) return 0;
    return report(ctx, KYT_HERE(kFile), st == KYT_ST_BAD_COLLECTION ? msg::InvalidCollection : st, name);
  }
  for (;;) {
    print::Element e(ctx);
    bool warned = false;
    const int st = e.fetch(&names, KYT_STRING, &warned, KYT_HERE(kFile), name);
    // The regular way out of the loop; any other status that is not 0 is a failure.
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, name);
    // Elements that are not a String or carry no text are passed over, since add needs one. The
    // names "a" and "b" come out as "ab".
    if (e.cell()->classNumber == KYT_STRING && e.cell()->payload.p) out.add(static_cast<const char *>(e.cell()->payload.p));
  }
  // Closed explicitly so that a failure of the close is reported too.
  if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// "defineTrigger ", the result type, the class and the trigger's level and name, then its
// timing, event, granularity, language and description lines, and "{" source "};". listed: the
// node through which the trigger was found, or null when it was found directly. 0 or the
// reported code.
int triggerText(MethodContext *ctx, const char *name, const ValueCell *cls, const char *trigger,
                const TriggerNode *listed, ProcObject &proc, TriggerText &out) {
  const uint32_t word = proc.item(KYT_PROC_TRIGGER_FLAGS).value.payload.u;
  out.add("defineTrigger ");
  // The result type.
  const char *family = proc.text(KYT_PROC_RESULT_FAMILY), *className = proc.text(KYT_PROC_RESULT_CLASS);
  // Starts as the Void class. When the names say systemCF and Void, neither branch below assigns
  // anything and this value makes isVoid true without a lookup.
  ValueCell resultClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_EMPTY}};
  const bool voidNames = family && className && std::strcmp(family, "systemCF") == 0 && std::strcmp(className, "Void") == 0;
  // A declared result class wins over the two names; the names are looked up only when nothing is
  // declared and they do not spell Void.
  if (!proc.absent(KYT_PROC_RESULT_DECLARED)) {
    resultClass = proc.item(KYT_PROC_RESULT_DECLARED).value;
  } else if (!voidNames) {
    if (int st = vql_OtlClClassName2Oid(ctx, family, className, &resultClass)) return report(ctx, KYT_HERE(kFile), st, name);
  }
  // A declared class can be the Void class as well, so the test looks at the cell and not at how
  // it was found.
  const bool isVoid = resultClass.family == KYT_SYSTEM_FAMILY && resultClass.classNumber == KYT_CLASS_OBJECT &&
                      resultClass.payload.i == KYT_EMPTY;
  if (isVoid) {
    out.add("Void");
  } else {
    const uint32_t flags = proc.item(KYT_PROC_RESULT_FLAGS).value.payload.u;
    const int32_t arraySize = proc.item(KYT_PROC_RESULT_ARRAY_SIZE).value.payload.i;
    if (flags & KYT_SEL_COLLECTION) {
      // The collection kind is written as a prefix that opens "<", closed after the element type.
      // An Array shows its size: 5 gives "systemCF::Array[5]<" and 0 gives "systemCF::Array[]<".
      if ((flags & KYT_COLLECTION_KIND_MASK) != KYT_ARRAY) {
        out.addf("%s<", print::kindWordOf(flags));
      } else if (arraySize) {
        // Large enough for any 32-bit size: 16 characters before the number, at most 11 for it, 2
        // after it and the terminator make 30.
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "systemCF::Array[%ld]<", static_cast<long>(arraySize));
        out.add(prefix);
      } else {
        out.add("systemCF::Array[]<");
      }
    }
    unsigned char typeParams[4];
    const uint32_t typeWord = proc.item(KYT_PROC_RESULT_TYPE).value.payload.u;
    // typeClassText wants the type parameters as four bytes, so the word is copied in the order it
    // has in memory.
    std::memcpy(typeParams, &typeWord, sizeof typeParams);
    const int length = proc.absent(KYT_PROC_RESULT_LENGTH) ? 0 : proc.item(KYT_PROC_RESULT_LENGTH).value.payload.i;
    char type[1024];
    // The type is composed in a buffer of its own and then added to the text as one string.
    print::Sink piece(type, sizeof type);
    if (int st = typeClassText(ctx, &resultClass, family, className, typeParams, length, piece))
      return report(ctx, KYT_HERE(kFile), st, name);
    out.add(type);
    // Comes before the closing ">", because it belongs to the element type and not to the
    // collection.
    if (flags & KYT_SEL_CLASS_OBJECT) out.add(" class");
    if (flags & KYT_SEL_COLLECTION) out.add(">");
  }
  // The class, the level and the name.
  out.add(" ");
  ClassInfoOwner info(ctx);
  if (int st = info.take(cls, KYT_INFO_FAMILY | KYT_INFO_NAME | KYT_INFO_DESCRIPTION | KYT_INFO_SIZE))
    return report(ctx, KYT_HERE(kFile), st, name);
  // Writes into the text buffer directly, past the sink. A positive status is a failure and ends
  // the text; a negative one means that the class text was cut.
  const int st = printToStringClass(ctx, cls, info.get(), out.text());
  if (st > 0) return st;
  // The sink has not seen the characters just written. It must find the new end before the next
  // add, or its position would no longer match the text.
  out.sink().resync();
  if (st < 0) out.sink().markCut();
  out.add("::");
  out.add((word & kLevelMask) == kInstanceLevel ? "instance" : "class");
  out.add(":");
  // A name that is a reserved word is put in single quotes, as in class:'name'.
  const bool quoted = vql_RovwCheckReservedWord(ctx, trigger) != 0;
  if (quoted) out.add("'");
  out.add(trigger);
  if (quoted) out.add("'");
  out.add("\n");
  // Timing and event.
  out.add((word & kTimingMask) == kBefore ? "        before\n" : "        after\n");
  const uint32_t scope = word & kScopeMask;
  const uint32_t event = word & kEventMask;
  if (event == kOnNew) out.add("        new\n");
  if (event == kOnDelete) out.add("        delete\n");
  if (event == kOnUpdate || event == kOnReferNil) {
    if (event == kOnUpdate) out.add(scope == kScopeInstance ? "        update(instance:" : "        update(class:");
    else out.add(scope == kScopeInstance ? "        referNIL(instance:" : scope == kScopeClass ? "        referNIL(class:" : "        referNIL(");
    // A referNIL trigger always lists its properties, an update trigger only when the word says
    // so. Update with instance scope and the property text "p" gives "update(instance:p)"; without
    // the names bits it gives "update(instance:)".
    if (event == kOnReferNil || (word & kNamesMask) == kNamesProperties) {
      // A trigger found through the list has its property text ready in the node; one found
      // directly has it read from the procedure object.
      if (listed) out.add(listed->properties ? listed->properties : "");
      else if (int st = propertyNames(ctx, name, proc, out)) return st;
    }
    out.add(")\n");
  }
  // Granularity, language and description.
  out.addf("        for each %s\n", (word & kGranularityMask) == kForEachInstance ? "instance" : "statement");
  if (const char *language = languageWord(word)) out.addf("        language: \"%s\"\n", language);
  else out.add("asdf");
  // Null when the trigger has no description, and then the whole line is left out.
  if (const char *description = proc.text(KYT_PROC_DESCRIPTION)) {
    out.add("        description: \"");
    out.add(description);
    out.add("\"\n");
  }
  out.add("{");
  // Cannot be null here: triggerSource answers NIL for a trigger without source before it calls
  // this function.
  out.add(proc.text(KYT_PROC_SOURCE));
  out.add("};");
  return 0;
}

// Checks the name, finds the trigger's procedure, reads its procedure object and composes the
// text. Only the last step depends on controlBlock; the search and the NIL answer for a missing
// source are the same for both forms.
int triggerSource(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  const char *name = self.reportName;
  const ValueCell *cls = argv[0];
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "triggerName")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "controlBlock")) return st;
  const char *trigger = static_cast<const char *>(argv[1]->payload.p);
  // The form of the name is checked before any search, so a malformed name gets its own message
  // instead of NoSuchTrigger.
  switch (vql_RovINfCheckMethodName(ctx, trigger)) {
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::TriggerNameForm, name, Str{trigger});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::TriggerNameLength, name, Str{trigger});
    case KYT_NAME_RESERVED: return report(ctx, KYT_HERE(kFile), msg::TriggerNameReserved, name, Str{trigger});
    default: break;
  }
  // Found directly among the class's own triggers, or else through the list of all of them.
  ProcRef procedure{};
  // Declared at this level and not inside the branch, because listed points into its nodes and
  // triggerText still reads them at the end.
  TriggerList all(ctx);
  const TriggerNode *listed = nullptr;
  // Only the answer that the class has no such trigger of its own leads to the wider search; any
  // other failure is reported as it is.
  if (const int st = vql_OtlPcTrigger2Ins(ctx, cls, trigger, &procedure); st == KYT_ST_TRIGGER_NOT_OWN) {
    const int lst = all.take(cls, true);
    // A class without any triggers is not a failure of the search: the list stays empty and the
    // message below says that the trigger does not exist.
    if (lst != 0 && lst != KYT_ST_NO_TRIGGERS) return report(ctx, KYT_HERE(kFile), lst, name);
    // Stops at the first node with the name, so the order of the list decides between triggers of
    // the same name.
    for (const TriggerNode *t = all.get(); t && !listed; t = t->next)
      if (std::strcmp(t->name, trigger) == 0) listed = t;
    if (!listed) return report(ctx, KYT_HERE(kFile), msg::NoSuchTrigger, name, Str{trigger});
    procedure = listed->procedure;
  } else if (st) {
    return report(ctx, KYT_HERE(kFile), st, name);
  }
  ProcObject proc(ctx);
  if (int st = vql_OtlPcGetProcIns(ctx, cls, &procedure, proc.slot())) return report(ctx, KYT_HERE(kFile), st, name);
  // A trigger without source answers NIL and 0, whichever form was asked for.
  if (!proc.text(KYT_PROC_SOURCE)) {
    setNil(result);
    return 0;
  }
  TriggerText out(ctx);
  if (int st = out.take()) return st;
  // With controlBlock false the result is the bare source; with true it is the source inside its
  // restated declaration.
  if (!boolArg(argv[2])) out.add(proc.text(KYT_PROC_SOURCE));
  else if (int st = triggerText(ctx, name, cls, trigger, listed, proc, out)) return st;
  return out.assign(cls, area, result);
}

// ---- GETTRIGGERINFO ----------------------------------------------------------------------------

int triggerInfo(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  const ValueCell *cls = argv[0];
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "inheritInfo")) return st;
  const bool inherit = boolArg(argv[1]);
  bool built = false;
  // Made for the class's own triggers too, unlike in triggerNames, so a failing test stops both
  // forms. An unbuilt class is refused only when inherited triggers are wanted.
  if (int st = builtTest(ctx, cls, self.reportName, KYT_HERE(kFile), &built)) return st;
  if (inherit && !built) return report(ctx, KYT_HERE(kFile), msg::NotBuilt, self.reportName);
  TriggerList triggers(ctx);
  if (int st = triggers.take(cls, inherit)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  const ValueCell tupleClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_TRIGGER_INFO}};
  const uint8_t noType[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &tupleClass, 8, 0, noType, 4, 0, KYT_BAG, 0, result))
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  // The rows are added by the exported function below, which reports its own failures, so its
  // status is returned as it is. An empty list leaves the Bag empty.
  return vql_propSetTrgr(ctx, triggers.get(), result, cls, built);
}

// Ties a method name to its body for the search in handleTRIGGERS.
struct Member {
  std::string_view method;
  Handler body;
};
constexpr Member kMembers[] = {
    {"GETTRIGGERNAMES", triggerNames},
    {"GETTRIGGERSOURCE", triggerSource},
    {"GETTRIGGERINFO", triggerInfo},
};

}  // namespace

int handleTRIGGERS(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                   ValueCell *result) {
  // A NIL class answers NIL before its arguments are looked at.
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  // The whole name has to match; one that is not in the table goes on to handlePENDING.
  for (const Member &m : kMembers)
    if (m.method == self.method) return m.body(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

// Adds one tuple of ten fields to the collection for each trigger in the list. A single value
// information block serves all rows and is freed at the end, so once it is taken every path has to
// reach the last lines: a failure leaves the loop and does not return from inside it.
KYT_EXPORT int vql_propSetTrgr(MethodContext *ctx, const TriggerNode *list, const ValueCell *result,
                               const ValueCell *cls, int) {
  OidValueInfo *info = nullptr;
  if (int st = vql_OtlGetOidvalinfo(ctx, 10, &info)) return report(ctx, KYT_HERE(kFile), st, kPropSetTrgr);
  // Built once: it takes its class number from the collection's cell and points at info, so each
  // refill of the fields is seen by the next add.
  const ValueCell tuple = infoTuple(result, info);
  Fields f(info);
  int st = 0;
  for (const TriggerNode *t = list; t && st == 0; t = t->next) {
    // A trigger of this name gets no row, although triggerNames does list it.
    if (std::strcmp(t->name, "oid") == 0) continue;
    // One owner for each row. The description and the property item placed in the fields come from
    // this object, so the row must be added before the owner leaves scope.
    ProcObject proc(ctx);
    if ((st = vql_OtlPcGetProcIns(ctx, cls, &t->procedure, proc.slot()))) {
      st = report(ctx, KYT_HERE(kFile), st, kPropSetTrgr);
      break;
    }
    const uint32_t word = proc.item(KYT_PROC_TRIGGER_FLAGS).value.payload.u;
    // Resets all ten items, so that no value of the previous trigger can remain.
    f.clear();
    f.string(1, t->name);
    // The word 0x820923, for example, gives level 1, timing 0, event 2, scope 48, granularity 0
    // and mode 0.
    f.integer(2, infoField(word, kLevelMask, kLevels));
    f.integer(3, infoField(word, kTimingMask, kTimings));
    f.integer(4, infoField(word, kEventMask, kEvents));
    // Without scope bits the field is NIL, where infoField would have given 0.
    if (word & kScopeMask) f.integer(5, infoField(word, kScopeMask, kScopes));
    else f.nilInteger(5);
    // The property list is copied as a whole item, flags and size included; Fields::item then
    // replaces its position with 6.
    f.item(6, proc.item(KYT_PROC_PROPERTIES));
    f.integer(7, infoField(word, kGranularityMask, kGranularities));
    const char *language = languageWord(word);
    f.string(8, language ? language : "asdf");
    f.integer(9, infoField(word, kModeMask, kModes));
    f.string(10, proc.text(KYT_PROC_DESCRIPTION));
    // The loop condition tests st, so a failed add ends the loop and its reported status is
    // returned after the block is freed.
    if ((st = vql_OtlStAddVal(ctx, result, &tuple, 0))) st = report(ctx, KYT_HERE(kFile), st, kPropSetTrgr);
  }
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, info);
  return st;
}
