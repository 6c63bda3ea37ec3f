// Tuples and collections of tuples: new collections of a tuple class, the conversion of generic
// tuples into a receiver's tuple class, and the tuple texts on a stream and as print-to-string
// text, one builder over the two forms of print_out.h. Also the class printers' row of tuples.
#include <kytmethod/collection_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <cstdio>
#include <cstring>

#include "collections_engine.h"
#include "print_out.h"
#include "tuple_text.h"

namespace kyt::print {

namespace {

constexpr int kFile = file::TuplePrint;
// A Form carries the name and the file number that an Out reports under, so the shared builder
// tupleText reports as whichever entry point called it.
constexpr Out::Form kTupleStream{"vql_RovINfPrintTuple", file::TuplePrint, 0};
constexpr Out::Form kTupleSetStream{"vql_RovINfTupleSetPrint", file::TuplePrint, 0};
// The text of one tuple is the Tuple class's, and reports in its file.
constexpr Out::Form kTupleText{"vql_RovINfPrintToStringTuple", file::TupleClass, 0};

// Room for the text of one tuple while it is built. A text that outgrows it is cut and ends as -1,
// not as an error.
constexpr int32_t kTextBuffer = 131072;

constexpr StatusRow kBadCollection[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
// The same status as in the table above, but the collection tested is the method's argument, so
// the message names the operand.
constexpr StatusRow kBadValues[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidOperand, KYT_HERE(kFile), "values"}};
constexpr StatusRow kNoValueInfo[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)}};
constexpr StatusRow kOpenRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
                                   {KYT_ST_SCAN_OPEN, msg::ScanAlreadyOpen, KYT_HERE(kFile)}};
constexpr StatusRow kFetchRows[] = {{KYT_ST_DUPLICATE, msg::NotAddedDuplicate, KYT_HERE(kFile)}};
constexpr StatusRow kAddRows[] = {{KYT_ST_DUPLICATE, msg::NotAddedDuplicate, KYT_HERE(kFile)},
                                  {KYT_ST_NOT_ADDED, msg::NotConverted, KYT_HERE(kFile)},
                                  {KYT_ST_REFUSED, msg::ChangeRefused, KYT_HERE(kFile)}};

// Turns a tuple's cell into the cell of its class: the class number moves into the payload,
// KYT_CLASS_OBJECT takes its place and the family stays. A tuple of class number 57 gives a class
// object with payload 57. This is the form that schema.load and the collection calls take.
ValueCell classOf(const ValueCell &tuple) {
  ValueCell c{tuple.family, KYT_CLASS_OBJECT, 0, {}};
  c.payload.i = tuple.classNumber;
  return c;
}

// All three parts must match, because class numbers count only within a family: a class of another
// family may have the same number as KYT_TUPLE.
bool isGenericTuple(const ValueCell &cls) {
  return cls.family == KYT_SYSTEM_FAMILY && cls.classNumber == KYT_CLASS_OBJECT && cls.payload.i == KYT_TUPLE;
}

// Looks at the class a field declares, not at a value. It is asked before an inline collection is
// converted and chooses between the two size words there.
bool holdsText(const ValueCell &cls) {
  return cls.family == KYT_SYSTEM_FAMILY && cls.classNumber == KYT_CLASS_OBJECT &&
         (cls.payload.i == KYT_STRING || cls.payload.i == KYT_BYTESEQUENCE);
}

}  // namespace

// Builds the text through out, so streams and strings share one layout. Answers 0 for a whole
// text, -1 when out takes no more and a positive status for a failure, which callers must keep
// apart. It may change the tuple: inline collections are replaced by real ones. deleteConverted
// says whether those are deleted again after printing.
int tupleText(MethodContext *ctx, const ValueCell *tuple, const TupleSchema &schema, Out &out,
              bool deleteConverted) {
  auto *info = static_cast<OidValueInfo *>(tuple->payload.p);
  if (!out.add("[")) return -1;
  const NAMELIST *name = schema.names();
  // The name list runs beside the fields and may be shorter. Once it ends, name stays null and the
  // field names of the schema are used.
  for (int32_t i = 0; i < schema.count(); ++i, name = name ? name->next : nullptr) {
    const SchemaField &field = schema.field(i);
    const char *fieldName = name && name->name ? name->name : field.name;
    // The separator goes before each field but the first, so two fields a and b holding 1 and 2
    // read [a: 1, b: 2].
    if (!out.name(fieldName, ": ", i ? ", " : "", 1)) return -1;
    // A tuple may carry no value information, or fewer items than its class has fields. The fields
    // left over print the local NIL cell, so info is never read past its count.
    ValueInfoItem *item = info && i < info->count ? &info->items[i] : nullptr;
    ValueCell nil = vql_NilOid;
    ValueCell *value = item ? &item->value : &nil;
    int st = 0;
    if (field.flags & KYT_SEL_COLLECTION) {
      bool converted = false;
      // The field holds its elements inline in one block, which out.multi cannot print, so a
      // collection is made from it first. If that fails, the item is still unchanged.
      if (item && (item->flags & KYT_VI_INLINE_MULTI)) {
        ValueCell made = vql_NilOid;
        if (int failed = vql_OtlInner2Set(ctx, &field.classId, static_cast<int>(field.flags & KYT_SEL_CLASS_OBJECT),
                                          holdsText(field.classId) ? 128 : 4, item, &made))
          return out.fail(KYT_SITE(), failed);
        // The inline block was handed to us; the item holds the new collection from now on.
        vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, item->value.payload.p);
        item->value = made;
        // Without this a second print of the same tuple would take the new collection for an
        // inline block and convert and free it again.
        item->flags &= ~static_cast<uint32_t>(KYT_VI_INLINE_MULTI);
        converted = true;
      }
      st = out.multi(value, &field.classId, field.flags, field.arraySize);
      // Done before st is looked at, so the collection goes even when its text was cut or failed.
      // The item is then set to NIL so that it does not name a deleted collection.
      if (converted && deleteConverted) {
        vql_OtlStDelSet(ctx, value);
        *value = vql_NilOid;
      }
    } else if (field.flags & KYT_SEL_TUPLE) {
      // A tuple field is a tuple, not a reference: its payload is its value information.
      st = out.tuple(value);
    } else {
      st = out.single(value, &field.classId);
    }
    // Stops at the first cut or failure, leaving the text without its closing bracket.
    if (st) return st;
  }
  return out.add("]") ? 0 : -1;
}

// Fits the tuple printer into the class printers' table. The stream and its name are not used,
// since vql_RovINfPrintTuple finds them again from the File cell. The newline word is 0 because
// the line belongs to the caller.
int printTuple(MethodContext *ctx, const ValueCell *value, const Style &, FILE *, const char *,
               const ValueCell *file) {
  return vql_RovINfPrintTuple(ctx, value, file, 0);
}

int textTuple(MethodContext *ctx, const ValueCell *value, const Style &, ResultArea *area,
              ValueCell *result, char *dst, int append) {
  return vql_RovINfPrintToStringTuple(ctx, value, area, result, dst, append);
}

}  // namespace kyt::print

using namespace kyt;
using namespace kyt::print;

// Makes an empty collection whose element class comes from one of three sources: the statement's
// target when tuple is NIL, class objects when a class object is given, and otherwise the class of
// the tuple itself.
KYT_EXPORT int vql_RovINfGenVoidTupleSet(MethodContext *ctx, const ValueCell *tuple, uint32_t kindFlags,
                                         int arraySize, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfGenVoidTupleSet";
  ValueCell cls{};
  if (isNil(tuple)) {
    // The target's columns name the tuple class, which the runtime finds or makes; without
    // columns the target has a tuple class of its own.
    ColumnDesc *columns = nullptr;
    if (int st = vql_OtlGetTargetTuple(ctx, &columns)) return report(ctx, KYT_HERE(kFile), st, kName);
    if (columns) {
      const ValueCell *made = vql_RovvGenTupleClass(ctx, columns, 0);
      if (!made) return report(ctx, KYT_HERE(kFile), msg::NoTupleClass, kName);
      cls = *made;
    } else if (int st = vql_OtlGetTargetUsrTuple(ctx, &cls)) {
      return report(ctx, KYT_HERE(kFile), st, kName);
    }
  } else if (tuple->classNumber == KYT_CLASS_OBJECT) {
    // The given class object is itself an example of an element, so the new collection holds class
    // objects of its family.
    cls = ValueCell{tuple->family, KYT_CLASS_OF_CLASS, 0, {}};
    cls.payload.i = KYT_CLASS_OBJECT;
  } else {
    cls = classOf(*tuple);
  }
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &cls, 0, 0, nullptr, 1, 0, kindFlags, arraySize, result))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadCollection);
  // Only a collection that was really made is registered; the failing way out above returns first.
  vql_RvbStReg(ctx, result);
  return 0;
}

// Leaves *argument alone unless its elements are generic tuples. Otherwise it is redirected to
// scratch, which then holds a new collection, so scratch must live as long as the caller uses the
// argument.
KYT_EXPORT int vql_RovINfNilTupleSetCheck(MethodContext *ctx, const ValueCell *receiver, ValueCell **argument,
                                          ValueCell *scratch) {
  static constexpr const char *kName = "vql_RovINfNilTupleSetCheck";
  ValueCell cls{};
  if (int st = vql_OtlStGetClass(ctx, *argument, &cls)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadValues);
  if (!isGenericTuple(cls)) return 0;
  if (int st = vql_RovINfNilTupleSetConvert(ctx, receiver, *argument, scratch)) return st;
  *argument = scratch;
  return 0;
}

KYT_EXPORT int vql_RovINfNilTupleSetConvert(MethodContext *ctx, const ValueCell *receiver, ValueCell *argument,
                                            ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfNilTupleSetConvert";
  ValueCell cls{};
  if (int st = vql_OtlStGetClass(ctx, receiver, &cls)) return report(ctx, KYT_HERE(kFile), st, kName);
  uint32_t kind = 0;
  int32_t count = 0;
  if (int st = vql_OtlStGetCollectionType(ctx, argument, &kind, &count)) return report(ctx, KYT_HERE(kFile), st, kName);
  // Deleted on every way out but success; result stays as it came until then.
  NewCollection fresh(ctx);
  // The element class is the receiver's, but kind and count are the argument's: converting a List
  // for a Set receiver gives a List.
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &cls, 0, 0, nullptr, 4, 0, kind, count, &fresh.cell))
    return report(ctx, KYT_HERE(kFile), st, kName);
  vql_RvbStReg(ctx, &fresh.cell);

  bool none = false;
  if (int st = closeLeftover(ctx, KYT_HERE(kFile), kName, argument, none, kBadCollection)) return st;
  if (!none) {
    // An argument without elements is no failure. The loop is skipped and the result is an empty
    // collection of the receiver's class.
    const int opened = vql_OtlStOpenScan(ctx, argument, 1);
    if (opened != 0 && opened != KYT_ST_NO_ELEMENTS) return reportMapped(ctx, KYT_HERE(kFile), kName, opened, kOpenRows);
    none = opened == KYT_ST_NO_ELEMENTS;
  }
  if (!none) {
    // The argument's scan is closed on every way out.
    struct Close {
      MethodContext *ctx;
      ValueCell *collection;
      bool open = true;
      ~Close() {
        if (open) vql_OtlStCloseScan(ctx, collection);
      }
    } close{ctx, argument};
    for (;;) {
      ValueCell element = vql_NilOid;
      const int st = vql_OtlStGet(ctx, argument, nullptr, &element, 1, 1);
      if (st == KYT_ST_END_OF_SCAN) break;
      if (st) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kFetchRows);
      // The status is kept and tested only after the element is freed, so a refused element does
      // not leave its value information behind.
      const int added = vql_OtlStAddVal(ctx, &fresh.cell, &element, 1);
      // The element came with value information of its own.
      vql_OtlFreeOid(ctx, &element);
      if (added) return reportMapped(ctx, KYT_HERE(kFile), kName, added, kAddRows);
    }
    // Cleared before the call, so the destructor does not close the scan a second time, even if
    // this close fails.
    close.open = false;
    if (int st = vql_OtlStCloseScan(ctx, argument)) return report(ctx, KYT_HERE(kFile), st, kName);
  }
  *result = fresh.keep();
  return 0;
}

KYT_EXPORT int vql_RovINfPrintTuple(MethodContext *ctx, const ValueCell *tuple, const ValueCell *file,
                                    int newline) {
  Output to;
  if (int st = openOutput(ctx, kTupleStream.name, file, &to)) return st;
  Out out(ctx, kTupleStream, to.stream, to.name);
  // A failure always ends the line; a whole text only when asked to.
  auto finish = [&](int st) {
    if (st || newline == 1) out.add("\n");
    std::fflush(to.stream);
    return st;
  };
  if (isNil(tuple)) {
    out.add("NIL");
    return finish(0);
  }
  TupleSchema schema(ctx);
  const ValueCell cls = classOf(*tuple);
  if (int st = schema.load(&cls)) return finish(out.fail(KYT_SITE(), st));
  // The false keeps collections made from inline fields in the tuple, which belongs to the caller
  // and may be printed again.
  return finish(tupleText(ctx, tuple, schema, out, false));
}

// Prints the kind word and a brace, one tuple a line indented by two blanks, and the closing brace
// on its own line. An empty collection prints EMPTY and its mark instead, without kind word or
// braces.
KYT_EXPORT int vql_RovINfTupleSetPrint(MethodContext *ctx, ValueCell *collection, const ValueCell *file,
                                       const char *kindWord) {
  Output to;
  if (int st = openOutput(ctx, kTupleSetStream.name, file, &to)) return st;
  Out out(ctx, kTupleSetStream, to.stream, to.name);
  // Every way out after the File check ends the line and flushes.
  auto finish = [&](int st) {
    out.add("\n");
    std::fflush(to.stream);
    return st;
  };
  auto empty = [&] {
    char mark[48];
    emptyMark(ctx, collection, mark, "tplmisc");
    out.add("EMPTY");
    out.add(mark);
    return finish(0);
  };
  if (isNil(collection)) {
    out.add("NIL");
    return finish(0);
  }
  // Tested before the schema is loaded, so a collection known to be empty needs no class
  // information. One found empty only when the scan opens gets the same text.
  if (isEmpty(collection)) return empty();
  TupleSchema schema(ctx);
  if (int st = schema.load(collection))
    return finish(reportMapped(ctx, out.at(KYT_SITE()), out.name(), st, kBadCollection));
  Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) return empty();
    return finish(reportMapped(ctx, out.at(KYT_SITE()), out.name(), st, kBadCollection));
  }
  // Written only after the scan is open, because until then the collection may still turn out
  // empty.
  out.add(kindWord);
  out.add("{");
  ScanInfo info(ctx);
  if (int st = vql_OtlStGetScanOidvalinfo(ctx, collection, info.slot()))
    return finish(reportMapped(ctx, out.at(KYT_SITE()), out.name(), st, kNoValueInfo));
  bool any = false;
  for (;;) {
    // Each fetch refills the scan's information, the payload of the element cell.
    Fetched element(ctx, info.get());
    const int st = vql_OtlStGet(ctx, collection, nullptr, &element.cell, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return finish(out.fail(KYT_SITE(), st));
    // The comma belongs to the element before, so it is written only when another fetch has
    // succeeded and the last tuple has none after it.
    out.add(any ? ",\n  " : "\n  ");
    any = true;
    if (isNil(&element.cell)) {
      out.add("NIL");
      continue;
    }
    // The true deletes each collection made from an inline field straight after printing, since
    // the next fetch refills the information that holds it.
    if (int printed = tupleText(ctx, &element.cell, schema, out, true)) return finish(printed);
  }
  out.add("\n}");
  // Closed by hand on the normal way out, so that a failing close is reported and returned.
  if (int st = scan.close()) return finish(out.fail(KYT_SITE(), st));
  return finish(0);
}

// With append the text goes to the end of dst and result is not touched; otherwise it becomes a
// String result. Append answers -1 for a cut text, the other form answers 0 and warns.
KYT_EXPORT int vql_RovINfPrintToStringTuple(MethodContext *ctx, const ValueCell *tuple, ResultArea *area,
                                            ValueCell *result, char *dst, int append) {
  if (isNil(tuple)) {
    if (append) return vql_StringEndCheck(ctx, dst, "NIL", "", 0) ? -1 : 0;
    // A local array and not a literal, because vql_RovINfPrintToStringAssignArea cuts its text in
    // place: with an area of capacity 2 it writes a terminator over the I.
    char text[] = "NIL";
    return vql_RovINfPrintToStringAssignArea(ctx, tuple, area, result, text, nullptr, 0);
  }
  Area work(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(work, kTextBuffer)) return st;
  char *text = work.get();
  text[0] = '\0';
  Out out(ctx, kTupleText, text);
  TupleSchema schema(ctx);
  const ValueCell cls = classOf(*tuple);
  if (int st = schema.load(&cls)) return out.fail(KYT_SITE(), st);
  const int st = tupleText(ctx, tuple, schema, out, false);
  if (append) {
    // Appended before st is tested, so a failed build still leaves its partial text in dst. With
    // reserve 0, a text that does not fit is left out whole.
    const bool fits = vql_StringEndCheck(ctx, dst, text, "", 0) == 0;
    if (st > 0) return st;  // what was built stays in the caller's text
    return fits && st == 0 ? 0 : -1;
  }
  // A failing call makes no result.
  if (st > 0) return st;
  // A cut of -1 becomes truncated 1, which only warns; the shortened text is still a result.
  return vql_RovINfPrintToStringAssignArea(ctx, tuple, area, result, text, nullptr, st == -1);
}
