// Default values as text: COMPOSITE C GETPROPDEFAULTASSTRING answers a Bag of literals, one per
// default element, and the parameter defaults of the method information are written as one text
// (kytmethod/defaults.h).
#define KYT_SITE_OFFSET 2000  // shares its file number with the class introspection
#include <kytmethod/checks.h>
#include <kytmethod/classtext_messages.h>
#include <kytmethod/defaults.h>
#include <kytmethod/edit_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/scalars.h>
#include <kytmethod/strings.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "entry.h"
#include "edits.h"
#include "owners.h"
#include "print_out.h"

namespace kyt {

namespace {

constexpr int kFile = file::ClassIntrospection;
// Names that the reports and warnings below carry, so a failure shows the helper that met it.
// propDefault hands such a code on without reporting it a second time.
constexpr const char *kMulti = "vql_getPropDefaultAsStringMulti";
constexpr const char *kSingle = "vql_getPropDefaultAsStringSingle";
constexpr const char *kTuple = "vql_getPropDefaultAsStringTuple";
constexpr const char *kLink = "vql_getPropDefaultAsStringLink";
constexpr const char *kDeleted = "vql_getPropDefaultDeleted";
constexpr const char *kAssign = "RovINfGetDefaultAsStringAssignArea";
constexpr const char *kDfltValMulti = "vql_RovINfGetDfltValMulti";
// Twice the 65,536 bytes that a text of 65,535 characters and its terminator needs; the bounded
// writers stop at kLimit, well inside the buffer.
constexpr int32_t kTextBuffer = 131072;
constexpr size_t kLimit = KYT_STRING_LIMIT;

// True only when the whole cell matches the zero id, payload included. The schema code here takes
// such a class id as not yet resolved and looks the class up by its names.
bool isZero(const ValueCell &c) { return std::memcmp(&c, &vql_ZeroOid, sizeof c) == 0; }
bool isVoidClass(const ValueCell &c) {
  return c.family == KYT_SYSTEM_FAMILY && c.classNumber == KYT_CLASS_OBJECT && c.payload.i == KYT_EMPTY;
}

// A work buffer for one text, given back when it leaves scope.
class Work {
 public:
  // Takes no memory yet: take() has to succeed before text() is used, and it leaves an empty text
  // because the writers append.
  explicit Work(MethodContext *ctx) : area_(ctx, KYT_WORK_AREA_POOL) {}
  int take() {
    if (int st = KYT_TAKE_INTO(area_, kTextBuffer)) return st;
    area_.get()[0] = '\0';
    return 0;
  }
  char *text() { return area_.get(); }
  // A bounded sink over the buffer: at most 65,535 characters.
  print::Sink sink() { return print::Sink(area_.get(), kLimit + 1); }

 private:
  Area area_;
};

// Adds a String made by RovINfGetDefaultAsStringAssignArea to the result and gives its body back
// unless it is the caller's area: the object table copies what it adds. 1184057 gives 1205006.
int addText(MethodContext *ctx, const char *name, ResultArea *area, const ValueCell *result, ValueCell &text) {
  const int st = vql_OtlStAddVal(ctx, result, &text, 0);
  // Done before the status is looked at, so a refused add gives the body back too. With a caller's
  // area nothing is freed: the cell then points into that area, or at a constant empty text.
  if (!area) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, text.payload.p);
  if (st == KYT_ST_DUPLICATE) return report(ctx, KYT_HERE(kFile), msg::NotAddedDuplicate, name);
  if (st) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// Gives back a value read from the schema: a collection is deleted (unless NIL or EMPTY), a tuple's
// value information freed once, any other value's body released.
void releaseValue(MethodContext *ctx, ValueCell *v, uint32_t flags) {
  if (isNil(v) || isEmpty(v)) return;
  // The collection test comes first because a collection of tuples carries both flags, and its
  // value is a collection, not tuple value information.
  if (flags & KYT_SEL_COLLECTION) vql_OtlStDelSet(ctx, v);
  else if (flags & KYT_SEL_TUPLE) vql_OtlFreeOidvalinfo(ctx, static_cast<OidValueInfo *>(v->payload.p));
  else vql_OtlFreeOid(ctx, v);
}

// A writer's code; its -1 (no room) cannot arise in an empty work text.
int positive(int st) { return st > 0 ? st : 0; }

// Whether the declared class writes its default as a reference text.
bool writesReference(const ValueCell *declared) {
  switch (print::declaredClassNumber(declared)) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_REAL: case KYT_DECIMAL: case KYT_BOOLEAN:
    case KYT_STRING: case KYT_BYTESEQUENCE: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP: case KYT_LOCALE:
    case KYT_FILE:
      return false;
    default:
      return true;
  }
}

// The literal of one value by the declared class (a system class by number, else a reference)
// into the work text, *cut when it was cut at 65,535 characters. 0 or the reported code.
int literal(MethodContext *ctx, const ValueCell *value, const ValueCell *declared, char *text, bool *cut) {
  text[0] = '\0';
  switch (print::declaredClassNumber(declared)) {
    case KYT_SHORT: return positive(vql_RovINfPrintToStringShort2(ctx, value, text));
    case KYT_INTEGER: return positive(vql_RovINfPrintToStringInteger2(ctx, value, text));
    case KYT_FLOAT: return positive(vql_RovINfPrintToStringFloat2(ctx, value, text));
    case KYT_REAL: return positive(vql_RovINfPrintToStringReal2(ctx, value, text));
    case KYT_DECIMAL: return positive(vql_RovINfPrintToStringDecimal2(ctx, value, text));
    case KYT_BOOLEAN:
      // NIL is tested first, since a Boolean default has three texts, and boolArg is asked only
      // about a value that is not NIL.
      std::strcpy(text, isNil(value) ? "NIL" : boolArg(value) ? "TRUE" : "FALSE");
      return 0;
    case KYT_STRING: {
      if (isNil(value)) return std::strcpy(text, "NIL"), 0;
      print::Sink out(text, kLimit + 1);
      print::quotedText(out, static_cast<const char *>(value->payload.p));
      *cut = out.cut();
      return 0;
    }
    case KYT_BYTESEQUENCE: {
      if (isNil(value)) return std::strcpy(text, "NIL"), 0;
      // Each pair goes in whole, so the text stops before a pair would pass 65,535 characters.
      print::Sink out(text, kLimit + 1);
      print::byteText(out, static_cast<const ByteSequenceValue *>(value->payload.p), true);
      *cut = out.cut();
      return 0;
    }
    case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      return positive(vql_RovINfPrintToStringChronoDefault(ctx, value, nullptr, nullptr, text, 1));
    case KYT_LOCALE: return positive(vql_RovINfPrintToStringLocaleDefault(ctx, value, nullptr, nullptr, text, 1));
    case KYT_FILE: return positive(vql_RovINfPrintToStringFileDefault(ctx, value, nullptr, nullptr, text, 1));
    default: return linkText(ctx, value, text);
  }
}

}  // namespace

// The reference text of a default: "NIL", alias::00001::0000001025 for a class object,
// alias::01025::0000001234 for an object, systemCF::00133 for a system class, the markers of a
// deleted class or instance, or family::class(unknown class). Always 0.
int linkText(MethodContext *ctx, const ValueCell *reference, char *text) {
  // Writes from the start of text, not at its end, so a caller that is building a longer text has
  // to give it a buffer of its own, as vql_RovINfGetDfltValSingle does.
  text[0] = '\0';
  if (isNil(reference)) return std::strcpy(text, "NIL"), 0;
  // Answered before any lookup: this cell stands for no class that the schema could describe, so
  // its number is written alone, padded to five places.
  if (isVoidClass(*reference)) return std::snprintf(text, 32, "%5d", KYT_EMPTY), 0;
  const bool classObject = reference->classNumber == KYT_CLASS_OBJECT;
  // The class to look up. For a class object its number is the payload; for an instance it is the
  // cell's class number, and the payload is the instance's own number. Class number 1025 with
  // payload 1234 looks up class 1025 and keeps 1234 for the end of the text.
  ValueCell cls{reference->family, KYT_CLASS_OBJECT, 0, {}};
  cls.payload.i = classObject ? reference->payload.i : reference->classNumber;
  // Leaves text untouched when it fails, so each branch below can write its own marker from the
  // start.
  const int st = vql_getPropDefaultAsStringTypeClass(ctx, &cls, text, "?", "?", classObject);
  if (st == KYT_ST_CLASS_UNKNOWN) {
    std::strcpy(text, classObject ? "<<<deleted-class>>>" : "<<<deleted-instance>>>");
  } else if (st) {
    std::snprintf(text, 64, "%u::%u(unknown class)", reference->family, reference->classNumber);
  } else if (!classObject) {
    // Only an instance still lacks its number: alias::01025 becomes alias::01025::0000001234. The
    // ten digits and two colons make 12 characters, within the bound of 16.
    std::snprintf(text + std::strlen(text), 16, "::%010ld", static_cast<long>(reference->payload.i));
  }
  return 0;
}

}  // namespace kyt

using namespace kyt;

// Writes the class part of a reference text: systemCF::number for a system class, otherwise the
// family's alias and the number. The buffer is written only after the lookups have succeeded, so
// on a failure it still holds what the caller put there. Failures are answered, not reported;
// linkText turns them into markers.
KYT_EXPORT int vql_getPropDefaultAsStringTypeClass(MethodContext *ctx, const ValueCell *cls, char *buffer,
                                                   const char *familyName, const char *className, int classObject) {
  // A copy, because the lookup by name fills in the id and the caller's cell is const.
  ValueCell id = *cls;
  if (isZero(id)) {
    // A zero id with neither name leaves nothing to search for; one name is enough to try the
    // lookup.
    if (!familyName && !className) return KYT_ST_CLASS_UNKNOWN;
    if (int st = vql_OtlClClassName2Oid(ctx, familyName, className, &id)) return st;
  }
  ClassInfoOwner info(ctx);
  if (int st = info.take(&id, KYT_INFO_FAMILY)) return st;
  const long number = id.payload.i;
  // System classes take the short form even when classObject is set, and no alias is looked up for
  // them: class 133 gives systemCF::00133.
  if (std::strcmp(info->familyName, "systemCF") == 0) {
    std::sprintf(buffer, "%s::%05ld", "systemCF", number);
    return 0;
  }
  ClassFamilyRecord family{};
  if (int st = vql_OtlCFGetName(ctx, info->familyName, &family)) return st;
  // An alias that is also a reserved word is put in single quotes so that it still reads as a
  // name.
  const bool quoted = vql_RovwCheckReservedWord(ctx, family.alias) != 0;
  std::sprintf(buffer, quoted ? "'%s'::" : "%s::", family.alias);
  // A class object is written as an instance of class 00001 with its number in ten digits;
  // otherwise the number is the class part itself, in five. Class 1025 gives 00001::0000001025 or
  // 01025.
  if (classObject) std::sprintf(buffer + std::strlen(buffer), "00001::%010ld", number);
  else std::sprintf(buffer + std::strlen(buffer), "%05ld", number);
  return 0;
}

// Makes the String cell for a finished text. With an area the cell points into it, so the next
// text written there replaces this one; without one the cell owns a new body, which addText gives
// back. cut tells that the text had already been shortened at 65,535 characters.
KYT_EXPORT int RovINfGetDefaultAsStringAssignArea(MethodContext *ctx, const ValueCell *, ResultArea *area,
                                                  ValueCell *out, char *text, int cut, int *cutReported) {
  const size_t n = std::strlen(text);
  if (area) {
    if (area->capacity > 0) {
      // One byte stays for the terminator: a capacity of 10 and a text of 12 characters keep 9 and
      // put the terminator at index 9. This shortening gives no warning here.
      const size_t room = static_cast<size_t>(area->capacity) - 1;
      std::memcpy(area->buffer, text, std::min(n, room));
      area->buffer[std::min(n, room)] = '\0';
      *out = cellOf(KYT_STRING, area->buffer);
    } else {
      *out = cellOf(KYT_STRING, const_cast<char *>(""));
    }
  } else {
    // Taken from the result area pool because addText frees it to that pool; the two have to stay
    // the same.
    char *body = nullptr;
    if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(n + 1), &body)) return st;
    std::memcpy(body, text, n + 1);
    *out = cellOf(KYT_STRING, body);
  }
  // The flag belongs to the caller and lives through all the elements of one default, so a
  // collection with several cut texts warns once.
  if (cut && !*cutReported) {
    warn(ctx, KYT_HERE(kFile), msg::PrintTextCut, kAssign);
    *cutReported = 1;
  }
  return 0;
}

KYT_EXPORT int vql_RovINfGetDefaultAsStringBoolean(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                                   ValueCell *out, int *cutReported) {
  // Room for the longest word, FALSE, with its terminator; cut is therefore passed as 0.
  char text[8];
  std::strcpy(text, isNil(value) ? "NIL" : boolArg(value) ? "TRUE" : "FALSE");
  return RovINfGetDefaultAsStringAssignArea(ctx, value, area, out, text, 0, cutReported);
}

// Quoted form only; format is not read.
KYT_EXPORT int vql_RovINfGetDefaultAsStringString(MethodContext *ctx, const ValueCell *value, int, ResultArea *area,
                                                  ValueCell *out, int *cutReported) {
  Work work(ctx);
  if (int st = work.take()) return st;
  bool cut = false;
  // A class cell for String, made here so that literal takes its String case whatever class the
  // property declares.
  const ValueCell string{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
  // The answer is not needed: the String case has no failing path and tells of a shortened text
  // through cut alone.
  literal(ctx, value, &string, work.text(), &cut);
  return RovINfGetDefaultAsStringAssignArea(ctx, value, area, out, work.text(), cut, cutReported);
}

// The X"..." form only; format is not read.
KYT_EXPORT int vql_RovINfGetDefaultAsStringByteSeq(MethodContext *ctx, const ValueCell *value, int, ResultArea *area,
                                                   ValueCell *out, int *cutReported) {
  Work work(ctx);
  if (int st = work.take()) return st;
  bool cut = false;
  const ValueCell bytes{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_BYTESEQUENCE}};
  // As with String, this case of literal answers 0 on each path, so only cut is carried on.
  literal(ctx, value, &bytes, work.text(), &cut);
  return RovINfGetDefaultAsStringAssignArea(ctx, value, area, out, work.text(), cut, cutReported);
}

KYT_EXPORT int vql_getPropDefaultAsStringLink(MethodContext *ctx, const ValueCell *reference, ResultArea *area,
                                              ValueCell *out) {
  // Holds the longest text linkText writes; a shorter caller's area is dealt with by stringResult.
  char text[160];
  linkText(ctx, reference, text);
  return stringResult(ctx, kLink, area, out, text, std::strlen(text));
}

KYT_EXPORT int vql_getPropDefaultDeleted(MethodContext *ctx, ResultArea *area, ValueCell *result, int mark) {
  const char *marker = mark == -1 ? "\"???\"" : "\"<<<deleted-class>>>\"";
  ValueCell text{};
  if (int st = stringResult(ctx, kDeleted, area, &text, marker, std::strlen(marker))) return st;
  return addText(ctx, kDeleted, area, result, text);
}

// Adds the literal of one value to result. The declared class picks the form, except that a value
// that is itself a class object is written as a reference whatever was declared. A NIL under a
// declared reference class also goes that way and comes out as NIL.
KYT_EXPORT int vql_getPropDefaultAsStringSingle(MethodContext *ctx, const ValueCell *value, const ValueCell *declared,
                                                ResultArea *area, ValueCell *result, int *cutReported) {
  Work work(ctx);
  if (int st = work.take()) return st;
  bool cut = false;
  ValueCell text{};
  // A reference text is cut to the area with its own warning; the other literals silently.
  if (value->classNumber == KYT_CLASS_OBJECT || writesReference(declared)) {
    if (int st = vql_getPropDefaultAsStringLink(ctx, value, area, &text)) return st;
    return addText(ctx, kSingle, area, result, text);
  }
  if (int st = literal(ctx, value, declared, work.text(), &cut)) return st;
  if (int st = RovINfGetDefaultAsStringAssignArea(ctx, value, area, &text, work.text(), cut, cutReported)) return st;
  return addText(ctx, kSingle, area, result, text);
}

KYT_EXPORT int vql_getPropDefaultAsStringTuple(MethodContext *ctx, const ValueCell *tuple, ResultArea *area,
                                               ValueCell *result, int *cutReported) {
  Work work(ctx);
  if (int st = work.take()) return st;
  // The one text of a tuple: a failing writer has reported, and nothing is added.
  const int st = vql_RovINfPrintToStringTuple(ctx, tuple, nullptr, nullptr, work.text(), 1);
  // Positive codes stop here, while -1 means that the text filled up: what was written is still
  // added, and the -1 becomes the cut flag below.
  if (st > 0) return st;
  ValueCell text{};
  if (int ast = RovINfGetDefaultAsStringAssignArea(ctx, tuple, area, &text, work.text(), st == -1, cutReported))
    return ast;
  return addText(ctx, kTuple, area, result, text);
}

// Adds one text per element to the Bag in result. Since the Bag copies what it is given, all the
// elements can pass through the same area one after the other.
KYT_EXPORT int vql_getPropDefaultAsStringMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *declared,
                                               uint32_t flags, ResultArea *area, ValueCell *result, int *cutReported) {
  if (isNil(collection) || isEmpty(collection)) {
    // A NIL or EMPTY collection is answered as that value and not as a Bag, so the Bag made
    // beforehand is deleted before its cell is overwritten.
    vql_OtlStDelSet(ctx, result);
    *result = isNil(collection) ? vql_NilOid : ValueCell{0, KYT_EMPTY, 0, {}};
    return 0;
  }
  print::Scan scan(ctx, collection);
  // A collection that turns out to have no elements is no error: the Bag stays as it is, without
  // texts.
  if (const int st = scan.open()) return st == KYT_ST_NO_ELEMENTS ? 0 : report(ctx, KYT_HERE(kFile), st, kMulti);
  const bool tuples = (flags & KYT_SEL_TUPLE) != 0;
  const int elementClass = print::declaredClassNumber(declared);
  for (;;) {
    print::Element e(ctx, tuples);
    bool warned = false;
    const int st = e.fetch(collection, elementClass, &warned, KYT_HERE(kFile), kMulti);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, kMulti);
    const int wst = tuples ? vql_getPropDefaultAsStringTuple(ctx, e.cell(), area, result, cutReported)
                           : vql_getPropDefaultAsStringSingle(ctx, e.cell(), declared, area, result, cutReported);
    // Stops at the first failing element; the texts added before it stay in the Bag.
    if (wst) return wst;
  }
  if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, kMulti);
  return 0;
}

// Appends one value to dst. Unlike literal it goes by the value's own class number and not by the
// declared class, and it keeps -1 for a full text, which vql_RovINfGetDfltValMulti needs to end
// its loop.
KYT_EXPORT int vql_RovINfGetDfltValSingle(MethodContext *ctx, const ValueCell *value, const ValueCell *, char *dst,
                                          int *pos) {
  int st = 0;
  switch (value->classNumber) {
    case KYT_NIL: st = vql_StringEndCheck(ctx, dst, "NIL", "", 0) ? -1 : 0; break;
    case KYT_SHORT: st = vql_RovINfPrintToStringShort2(ctx, value, dst); break;
    case KYT_INTEGER: st = vql_RovINfPrintToStringInteger2(ctx, value, dst); break;
    case KYT_FLOAT: st = vql_RovINfPrintToStringFloat2(ctx, value, dst); break;
    case KYT_BOOLEAN: st = vql_RovINfPrintToStringBoolean2(ctx, value, dst); break;
    case KYT_REAL: st = vql_RovINfPrintToStringReal2(ctx, value, dst); break;
    case KYT_DECIMAL: st = vql_RovINfPrintToStringDecimal2(ctx, value, dst); break;
    case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      st = vql_RovINfPrintToStringChronoDefault(ctx, value, nullptr, nullptr, dst, 1);
      break;
    case KYT_STRING: st = vql_RovINfPrintToStringString(ctx, value, 1, nullptr, nullptr, dst, 1); break;
    case KYT_BYTESEQUENCE: st = vql_RovINfPrintToStringByteSeq(ctx, value, 1, nullptr, nullptr, dst, 1); break;
    default:
      // A reference writes the text GETPROPDEFAULTASSTRING gives it.
      if (value->classNumber == KYT_CLASS_OBJECT || value->family != KYT_SYSTEM_FAMILY) {
        char text[160];
        // Built aside first, since linkText would start by emptying dst and lose the text written
        // so far.
        linkText(ctx, value, text);
        st = vql_StringEndCheck(ctx, dst, text, "", 0) ? -1 : 0;
      }
      break;
  }
  *pos = static_cast<int>(std::strlen(dst));
  return st;
}

namespace {

// A text appended at the end of dst as far as it fits within 65,535 characters: 0, or 1205003
// when not all of it fitted. *pos follows the end.
int appendSome(char *dst, int *pos, const char *text) {
  const size_t used = std::strlen(dst), n = std::strlen(text);
  // Guards the unsigned subtraction when dst is already at the limit. With 65,533 characters used
  // the room is 2, so "NIL" leaves "NI" and the answer is 1205003.
  const size_t room = kLimit > used ? kLimit - used : 0;
  std::memcpy(dst + used, text, std::min(n, room));
  dst[used + std::min(n, room)] = '\0';
  *pos = static_cast<int>(used + std::min(n, room));
  return n > room ? msg::StringTooLong : 0;
}

}  // namespace

// Appends a whole collection to dst: the kind word, then the elements between braces with commas,
// so elements a and b give {a,b} after the word. A full text ends the work and answers 1205003
// without a report from here; other failures return at once.
KYT_EXPORT int vql_RovINfGetDfltValMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *declared, char *dst,
                                         int *pos, uint32_t flags) {
  if (isNil(collection)) return appendSome(dst, pos, "NIL");
  if (isEmpty(collection)) return appendSome(dst, pos, "EMPTY");
  print::Scan scan(ctx, collection);
  const int opened = scan.open();
  // Having no elements is let through: opened stays nonzero, which skips the loop and the close,
  // and the text ends in { }.
  if (opened && opened != KYT_ST_NO_ELEMENTS) return report(ctx, KYT_HERE(kFile), opened, kDfltValMulti);
  // The collection bit is added so that the word names the collection even when the caller's flags
  // describe only the element.
  int full = appendSome(dst, pos, print::kindWordOf(flags | KYT_SEL_COLLECTION));
  bool any = false;
  const bool tuples = (flags & KYT_SEL_TUPLE) != 0;
  const int elementClass = print::declaredClassNumber(declared);
  while (!opened && !full) {
    print::Element e(ctx, tuples);
    bool warned = false;
    const int st = e.fetch(collection, elementClass, &warned, KYT_HERE(kFile), kDfltValMulti);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, kDfltValMulti);
    // The separator goes in before the element: the brace for the first one, a comma for the later
    // ones. A comma is thus written only once a further element has been fetched.
    if (vql_StringEndCheck(ctx, dst, any ? "," : "{", "", 0)) {
      full = msg::StringTooLong;
      break;
    }
    any = true;
    const int wst = tuples ? vql_RovINfPrintToStringTuple(ctx, e.cell(), nullptr, nullptr, dst, 1)
                           : vql_RovINfGetDfltValSingle(ctx, e.cell(), declared, dst, pos);
    if (wst > 0) return wst;
    // Ends the loop by its condition, so that the position and the close of the scan below are
    // still reached.
    if (wst < 0) full = msg::StringTooLong;
  }
  // A full text gets no closing brace. any tells whether the opening one is already there.
  if (!full && vql_StringEndCheck(ctx, dst, any ? "}" : "{ }", "", 0)) full = msg::StringTooLong;
  *pos = static_cast<int>(std::strlen(dst));
  if (!opened)
    if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, kDfltValMulti);
  return full;
}

namespace kyt {
namespace {

// The result replaced by NIL or EMPTY: the Bag made for the texts goes.
int replaceResult(MethodContext *ctx, ValueCell *result, const ValueCell &by) {
  vql_OtlStDelSet(ctx, result);
  *result = by;
  return 0;
}

// Checks the arguments, makes the Bag, finds the property, reads its value, settles the declared
// class, and hands both to the writer for a collection, a tuple or a single value. The order
// matters: a refused argument returns before the Bag exists, and later exits that answer NIL have
// to delete it.
int propDefault(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  const char *name = self.reportName;
  const ValueCell *cls = argv[0];
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "propType")) return st;
  const int32_t type = intArg(argv[1]);
  // The accepted types are the selector kind bits themselves, which is why the argument can be
  // compared with the masked flags further down.
  if (type != KYT_SEL_CLASS_DATA && type != KYT_SEL_INSTANCE_DATA) return report(ctx, KYT_HERE(kFile), msg::BadPropType, name);
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "propName")) return st;
  const char *prop = static_cast<const char *>(argv[2]->payload.p);
  switch (vql_RovINfCheckPropName(ctx, prop)) {
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::PropNameForm, name, Str{prop});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::PropNameLength, name, Str{prop});
    case KYT_NAME_RESERVED: return report(ctx, KYT_HERE(kFile), msg::PropNameReserved, name, Str{prop});
    default: break;
  }
  if (int st = newStringBag(ctx, result))
    return report(ctx, KYT_HERE(kFile), st, name);
  // Gives the selector description back on every return below; s points into it and is valid only
  // as long as item is.
  schema::HeldSelector item{ctx};
  if (const int st = vql_OtlClGetSelector(ctx, cls, prop, nullptr, type == KYT_SEL_CLASS_DATA ? 2 : 1, 2, 1, &item.info)) {
    if (st == KYT_ST_NO_SELECTOR || st == KYT_ST_NO_SELECTOR_HERE)
      return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{prop});
    return report(ctx, KYT_HERE(kFile), st, name);
  }
  const SelectorInfo *s = item.info;
  const uint32_t flags = s->flags;
  // A property found under the name but of the other kind counts as not found.
  if ((flags & KYT_SEL_KIND_MASK) != static_cast<uint32_t>(type))
    return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{prop});
  // Both 0 and 1 are good answers: the class is known, built or not. An unknown class is not a
  // failure of the call; it adds the deleted-class marker, warns and answers 0.
  const int built = vql_OtlClIsBld(ctx, &s->declaredClass);
  if (built == KYT_ST_CLASS_UNKNOWN) {
    if (int st = vql_getPropDefaultDeleted(ctx, area, result, 0)) return st;
    warn(ctx, KYT_HERE(kFile), msg::DeletedDefaultClass, name);
    return 0;
  }
  if (built != 0 && built != 1) return report(ctx, KYT_HERE(kFile), built, name);
  ValueCell v{0, KYT_NIL, 0, {}};
  // Class data has its value read from the receiver's class. For instance data the default is
  // asked of the class that defines the property, which can differ from the receiver when the
  // property is inherited.
  if (type == KYT_SEL_CLASS_DATA) {
    if (int st = vql_OtlClRefClassProp(ctx, cls, prop, &v)) return report(ctx, KYT_HERE(kFile), st, name);
  } else if (!(flags & KYT_SEL_HAS_DEFAULT)) {
    // Having no default is answered as NIL, not as an empty Bag, which would look like a
    // collection without elements.
    return replaceResult(ctx, result, vql_NilOid);
  } else if (const int st = vql_OtlClGetDefault(ctx, &s->definingClass, prop, 0, &v)) {
    if (st == KYT_ST_NO_DEFAULT) return replaceResult(ctx, result, vql_NilOid);
    return report(ctx, KYT_HERE(kFile), st, name);
  }
  ValueCell declared = s->declaredClass;
  if (isZero(declared))
    if (const int st = vql_OtlClClassName2Oid(ctx, s->declaredFamily, s->declaredClassName, &declared)) {
      // From here v holds a value read from the schema, so it is given back before either way out.
      releaseValue(ctx, &v, flags);
      if (type == KYT_SEL_CLASS_DATA) return report(ctx, KYT_HERE(kFile), st, name);
      if (int dst = vql_getPropDefaultDeleted(ctx, area, result, -1)) return dst;
      warn(ctx, KYT_HERE(kFile), msg::UnknownDefaultClass, name);
      return 0;
    }
  // One flag for the whole call, handed down through each writer, so the warning about a cut text
  // comes at most once.
  int cutReported = 0;
  int st = 0;
  // The collection test comes before the NIL test because vql_getPropDefaultAsStringMulti replaces
  // the Bag for NIL and EMPTY itself, and before the tuple test because a collection of tuples has
  // both flags.
  if (flags & KYT_SEL_COLLECTION) st = vql_getPropDefaultAsStringMulti(ctx, &v, &declared, flags, area, result, &cutReported);
  else if (isNil(&v)) return replaceResult(ctx, result, vql_NilOid);
  else if (flags & KYT_SEL_TUPLE) st = vql_getPropDefaultAsStringTuple(ctx, &v, area, result, &cutReported);
  else st = vql_getPropDefaultAsStringSingle(ctx, &v, &declared, area, result, &cutReported);
  releaseValue(ctx, &v, flags);
  return st == -1 ? 0 : st;
}

}  // namespace

int handleDEFAULTS(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  // A NIL receiver answers NIL before the arguments are looked at, so a bad property type or name
  // is not reported for it.
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  return propDefault(self, ctx, argv, area, result);
}

}  // namespace kyt
