// CONVERTTOSTRING of collections and of multi-valued properties: the text PRINT writes,
// without the final newline, kept within 65,535 characters.
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>
#include <server/kyt.h>

#include <cstring>

#include "collections_engine.h"
#include "frame.h"
#include "print_out.h"

namespace {

using namespace kyt;
using namespace kyt::print;

// Builds the text of a collection in memory, to be appended to a caller's buffer or made a String
// result. vql_RovINfPrintToStringSet gathers the text in a work area of its own and delivers it at
// the end through give, while vql_RovINfPrintToStringMulti, for properties, appends straight to
// dst as it scans. Both walk the collection with Scan and Element, and both use kCut to tell a
// text stopped at the limit from a failure that was reported.
constexpr int kFile = file::CollectionPrintToString;
// The 65,535 characters of the limit and one byte for the terminating null.
constexpr int32_t kSetBuffer = KYT_STRING_LIMIT + 1;
// Twice the size of the set's own buffer, so an element that overruns this one could not have
// fitted there either.
constexpr int32_t kElementBuffer = 131072;
// The same -1 that the class printers' text routines give for a cut text, so their results can be
// passed on unchanged.
constexpr int kCut = -1;

using F = ElementForm;

constexpr StatusRow kOpenRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};

// Room kept behind every element for the closing text.
constexpr int kReserve = 2;

int append(MethodContext *ctx, char *dst, const char *text, const char *separator = "",
           int reserve = 0) {
  return vql_StringEndCheck(ctx, dst, text, separator, reserve) ? kCut : 0;
}

// A finished text, appended to dst or made the String result; cut marks a text that stopped
// at the limit.
int give(MethodContext *ctx, ValueCell *collection, ResultArea *area, ValueCell *result,
         char *dst, int toBuffer, char *text, bool cut) {
  // The append stands first in the condition, so a text already cut is still delivered before kCut
  // is returned.
  if (toBuffer) return append(ctx, dst, text) || cut ? kCut : 0;
  if (int st = vql_RovINfPrintToStringAssignArea(ctx, collection, area, result, text, nullptr, cut))
    return st;
  return cut ? kCut : 0;
}

// The text of one element into work: 0, kCut, or the code its printer reported.
int appendElement(MethodContext *ctx, char *work, char *elementText, const Layout &layout,
                  const ValueCell *element, int format, const char *separator) {
  static constexpr const char *kName = "vql_RovINfPrintToStringSet";
  // These forms are rendered apart from work and then added with their separator in one guarded
  // append; the other forms let a class printer write into work directly.
  if (layout.form == F::Value || layout.form == F::Bytes) {
    const char *text = layout.text.nil;
    char number[kNumberText];
    bool full = false;
    if (isNil(element)) {
      // the layout's NIL text
    } else if (layout.form == F::Bytes) {
      // full has to be remembered: a text cut in this buffer is still a proper string, and the
      // guard could not tell it from a whole one.
      Sink out(elementText, kElementBuffer);
      byteText(out, static_cast<const ByteSequenceValue *>(element->payload.p), format == 1);
      full = out.cut();
      text = elementText;
    } else if (element->classNumber == KYT_STRING) {
      text = static_cast<const char *>(element->payload.p);
      if (format == 1) {
        Sink out(elementText, kElementBuffer);
        quotedText(out, text);
        full = out.cut();
        text = elementText;
      }
    } else if (numberText(ctx, element->classNumber, element, number)) {
      text = number;
    } else {
      // Nothing is added for this element, not even its separator, and the caller gives up the
      // whole text, where the stream printer writes a placeholder and goes on.
      return report(ctx, KYT_HERE(kFile), msg::DecimalNotConverted, kName);
    }
    // A text that filled its buffer cannot be whole within the limit either.
    return append(ctx, work, text, separator, kReserve) || full ? kCut : 0;
  }
  // An empty text with a separator adds the separator alone, so that the class printer can
  // continue right behind it.
  if (append(ctx, work, "", separator, kReserve)) return kCut;
  if (isNil(element)) return append(ctx, work, layout.text.nil, "", kReserve);
  Style style{.name = kName, .indent = "    "};
  switch (layout.form) {
    case F::ClassObject:
      if (append(ctx, work, "    ", "", kReserve)) return kCut;
      style.indent = "";
      return classPrinter(KYT_CLASS_OBJECT).text(ctx, element, style, nullptr, nullptr, work, 1);
    case F::Locale:
      style.allSelectors = 0;
      [[fallthrough]];
    case F::Instance:
      return classPrinter(KYT_COMPOSITE).text(ctx, element, style, nullptr, nullptr, work, 1);
    // Of the six forms in the layout table only Version is left to arrive here.
    default:
      return classPrinter(KYT_VERSION).text(ctx, element, style, nullptr, nullptr, work, 1);
  }
}

}  // namespace

// Apart from the NIL and EMPTY words, dst is written only once the scan is over or the text is
// cut. A reported failure during the scan therefore leaves the caller's text as it was.
KYT_EXPORT int vql_RovINfPrintToStringSet(MethodContext *ctx, ValueCell *collection,
                                          ResultArea *area, ValueCell *result, int elementClass,
                                          int format, const char *kindWord, char *dst,
                                          int toBuffer) {
  static constexpr const char *kName = "vql_RovINfPrintToStringSet";
  // A local array rather than a literal, because the String assignment may cut its text in place.
  auto empty = [&] {
    char text[] = "EMPTY";
    return give(ctx, collection, area, result, dst, toBuffer, text, false);
  };
  if (isNil(collection)) {
    // A NIL collection answers 0 even when its word no longer fits the caller's text.
    if (toBuffer) append(ctx, dst, "NIL");
    else setNil(result);
    return 0;
  }
  if (isEmpty(collection)) return empty();
  // The element class is known before the scan is opened: nothing to close when it has no layout.
  const Layout *layout = findLayout(elementClass, format);
  if (!layout) return report(ctx, KYT_HERE(kFile), msg::NotPrintable, kName, Str{"convertToString"});

  Area work(ctx, KYT_WORK_AREA_POOL);
  // Filled only for the Value and Bytes forms; for the others appendElement does not use the
  // pointer it is handed.
  Area elementText(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(work, kSetBuffer)) return st;
  if (layout->form == F::Value || layout->form == F::Bytes)
    if (int st = KYT_TAKE_INTO(elementText, kElementBuffer)) return st;
  char *text = work.get();
  // Appending continues behind the text already present, so the area must begin as an empty
  // string.
  text[0] = '\0';

  Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) return empty();
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kOpenRows);
  }
  append(ctx, text, kindWord);
  bool any = false;
  bool warned = false;
  for (;;) {
    Element element(ctx);
    const int st = element.fetch(collection, elementClass, &warned, KYT_HERE(kFile), kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return report(ctx, KYT_HERE(kFile), st, kName);
    const int added = appendElement(ctx, text, elementText.get(), *layout, element.cell(), format,
                                    any ? layout->text.between : layout->text.first);
    any = true;
    // A cut is a result and not a failure: the scan is closed, its status ignored, and the part
    // that fitted is delivered without the closing text.
    if (added == kCut) {
      scan.close();
      return give(ctx, collection, area, result, dst, toBuffer, text, true);
    }
    if (added) return added;
  }
  // The closing text is two characters or fewer, which is what kReserve holds back. A value
  // collection that has grown to 65,533 characters still takes " }" and ends at exactly 65,535.
  bool cut = (!any && append(ctx, text, "{")) || append(ctx, text, layout->text.last);
  if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, kName);
  return give(ctx, collection, area, result, dst, toBuffer, text, cut);
}

// Uses fixed braces and commas for all classes instead of the layouts. What was appended to dst
// before a cut or a failure stays there.
KYT_EXPORT int vql_RovINfPrintToStringMulti(MethodContext *ctx, ValueCell *collection,
                                            const ValueCell *elementClass, char *dst,
                                            uint32_t propertyFlags, int) {
  static constexpr const char *kName = "vql_RovINfPrintToStringMulti";
  if (isNil(collection)) return append(ctx, dst, "NIL");
  if (isEmpty(collection)) return append(ctx, dst, "EMPTY");
  if (append(ctx, dst, kindWordOf(propertyFlags))) return kCut;
  // Open, fetch and close failures end the property's line.
  auto failed = [&](int32_t location, int st) {
    append(ctx, dst, "\n");
    return report(ctx, location, st, kName);
  };
  Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) return append(ctx, dst, "EMPTY");
    return failed(KYT_HERE(kFile), st);
  }
  // The declared class decides how elements are fetched: Real and Decimal need local storage
  // passed to the fetch.
  const int cls = declaredClassNumber(elementClass);
  bool any = false;
  bool warned = false;
  for (;;) {
    // For tuples the Element releases its cell through the object identifier call instead of as
    // handed-out storage.
    Element element(ctx, (propertyFlags & KYT_SEL_TUPLE) != 0);
    const int st = element.fetch(collection, cls, &warned, KYT_HERE(kFile), kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return failed(KYT_HERE(kFile), st);
    // No room is reserved here, so the closing brace can be cut even when the last element fitted;
    // kCut is returned then too.
    if (append(ctx, dst, any ? ", " : "{ ")) return kCut;
    any = true;
    const int printed =
        propertyFlags & KYT_SEL_TUPLE
            ? classPrinter(KYT_TUPLE).text(ctx, element.cell(), Style{.name = kName}, nullptr,
                                           nullptr, dst, 1)
            : vql_RovINfPrintToStringSingle(ctx, element.cell(), elementClass, dst);
    // Passed on as it came, whether a cut or a reported code, and without the newline that failed
    // adds.
    if (printed) return printed;
  }
  if (!any && append(ctx, dst, "{")) return kCut;
  if (append(ctx, dst, " }")) return kCut;
  if (int st = scan.close()) return failed(KYT_HERE(kFile), st);
  return 0;
}
