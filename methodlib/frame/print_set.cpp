// PRINT and PRINTTOFILE of collections: the kind word and the elements between braces, laid
// out by element class, on standard output or a File's stream.
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>
#include <server/kyt.h>

#include <cstdio>

#include "collections_engine.h"
#include "frame.h"

namespace {

using namespace kyt;
using namespace kyt::print;

// Writes a collection to standard output or a File's stream as NIL, EMPTY, or a kind word with the
// elements between the braces of a layout, and ends the line. The entry function settles the cases
// that need no scan, then opens a Scan, fetches one Element per turn and hands it to printElement,
// which picks the writer by the layout's form. The Sink and the class printers write to the same
// FILE in turn, so the order of the calls is the order of the text.
constexpr int kFile = file::ValuePrint;
constexpr const char *kName = "vql_RovINfPrintSet";

using F = ElementForm;

constexpr StatusRow kOpenRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};

// The mark stays an empty string unless the debug option is on, so normal output is the bare word.
// collection may be null here.
void printEmpty(MethodContext *ctx, Sink &out, const ValueCell *collection) {
  char mark[48];
  emptyMark(ctx, collection, mark);
  out.text("EMPTY");
  out.text(mark);
}

int printElement(MethodContext *ctx, Sink &out, const Output &to, const Layout &layout,
                 const ValueCell *element, int format) {
  if (isNil(element)) {
    out.text(layout.print.nil);
    return 0;
  }
  Style style{.name = kName, .format = format, .indent = "    "};
  switch (layout.form) {
    case F::Value:
      if (element->classNumber == KYT_STRING) {
        const char *text = static_cast<const char *>(element->payload.p);
        if (format == 1) quotedText(out, text);
        else out.text(text);
      } else {
        // A Decimal that cannot be converted prints as a placeholder and the scan goes on; nothing
        // is reported for it.
        char text[kNumberText];
        out.text(numberText(ctx, element->classNumber, element, text) ? text : "??decimal??");
      }
      return 0;
    case F::Bytes:
      byteText(out, static_cast<const ByteSequenceValue *>(element->payload.p), format == 1);
      return 0;
    case F::Locale:
      style.allSelectors = 0;
      [[fallthrough]];
    case F::Instance:
      // The stream separators of these layouts hold no newline, so it is written here; a NIL
      // element carries it in its own text.
      out.put('\n');
      return classPrinter(KYT_COMPOSITE).print(ctx, element, style, to.stream, to.name, to.file);
    case F::ClassObject:
      // The indent is written here, so the style's own is emptied to keep it from being applied
      // twice.
      out.text("\n    ");
      style.indent = "";
      return classPrinter(KYT_CLASS_OBJECT).print(ctx, element, style, to.stream, to.name, to.file);
    case F::Version:
      return classPrinter(KYT_VERSION).print(ctx, element, style, to.stream, to.name, to.file);
  }
  return 0;
}

}  // namespace

KYT_EXPORT int vql_RovINfPrintSet(MethodContext *ctx, ValueCell *collection, const ValueCell *file,
                                  int elementClass, int format, const char *kindWord) {
  Output to;
  if (int st = openOutput(ctx, kName, file, &to)) return st;
  Sink out(to.stream);
  // Every way out after the File check ends the line and flushes.
  auto finish = [&](int st) {
    out.put('\n');
    std::fflush(to.stream);
    return st;
  };
  if (collection && isNil(collection)) {
    out.text("NIL");
    return finish(0);
  }
  // No cell at all prints as EMPTY, its debug mark telling the two apart.
  if (!collection || isEmpty(collection)) {
    printEmpty(ctx, out, collection);
    return finish(0);
  }
  // The element class is known before the scan is opened: nothing to close when it has no layout.
  const Layout *layout = findLayout(elementClass, format);
  if (!layout)
    return finish(report(ctx, KYT_HERE(kFile), msg::NotPrintable, kName, Str{file ? "printToFile" : "print"}));

  Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) {
      printEmpty(ctx, out, collection);
      return finish(0);
    }
    return finish(reportMapped(ctx, KYT_HERE(kFile), kName, st, kOpenRows));
  }
  // Written only after the open has succeeded, so that a collection found to have no elements
  // prints EMPTY without a kind word before it.
  out.text(kindWord);
  bool any = false;
  bool warned = false;
  for (;;) {
    Element element(ctx);
    const int st = element.fetch(collection, elementClass, &warned, KYT_HERE(kFile), kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return finish(report(ctx, KYT_HERE(kFile), st, kName));
    // The separator goes ahead of its element, the first one opening the brace: Integers 1, 2 and
    // 3 give "{ 1, 2, 3 }".
    out.text(any ? layout->print.between : layout->print.first);
    any = true;
    if (int failed = printElement(ctx, out, to, *layout, element.cell(), format)) return finish(failed);
  }
  // A scan that opens but delivers nothing still needs its opening brace; with the value layout
  // the result is "{ }".
  if (!any) out.text("{");
  out.text(layout->print.last);
  if (int st = scan.close()) return finish(report(ctx, KYT_HERE(kFile), st, kName));
  return finish(0);
}
