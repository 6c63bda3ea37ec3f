// PRINT and PRINTTOFILE of single values: the value's text on standard output or a File's
// stream, ended by a flush.
#define KYT_SITE_OFFSET 2000  // shares its file number with other sources
#include <kytmethod/print.h>

#include <cstdio>

#include "frame.h"

namespace kyt::print {

namespace {
constexpr int kFile = file::ValuePrint;
}

int openOutput(MethodContext *ctx, const char *name, const ValueCell *file, Output *out) {
  *out = Output{stdout, "stdout", nullptr};
  if (!file) return 0;
  if (isNil(file)) return report(ctx, KYT_HERE(kFile), msg::NilArgument, name, Str{"file"});
  // Only a File holds a file record; anything else would be read as one.
  if (file->classNumber != KYT_FILE || !file->payload.p)
    return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, name, Str{"file"});
  FileRecord *record = fileRecord(file);
  if (int st = vql_RovINfFileWriteStatus(ctx, name, "printToFile", record)) return st;
  *out = Output{record->stream, record->name, file};
  return 0;
}

}  // namespace kyt::print

using namespace kyt;
using namespace kyt::print;

KYT_EXPORT int vql_RovINfPrintValue(MethodContext *ctx, const ValueCell *value,
                                    const ValueCell *file, int quoted, int noView, int newline) {
  static constexpr const char *kName = "vql_RovINfPrintValue";
  Output out;
  if (int st = openOutput(ctx, kName, file, &out)) return st;
  Sink sink(out.stream);
  const int cls = value->classNumber;
  if (isNil(value)) {
    sink.text("NIL");
  } else if (isNumberClass(cls)) {
    char text[kNumberText];
    if (!numberText(ctx, cls, value, text)) {
      // The text of a Decimal the value library cannot convert ends the line whatever newline says.
      sink.text("??decimal??\n");
      std::fflush(out.stream);
      return 0;
    }
    sink.text(text);
  } else if (cls == KYT_STRING) {
    const char *text = static_cast<const char *>(value->payload.p);
    if (quoted) quotedText(sink, text);
    else sink.text(text);
  } else if (cls == KYT_BYTESEQUENCE) {
    classPrinter(cls).print(ctx, value, Style{.name = kName, .format = quoted != 0 ? 1 : 0},
                            out.stream, out.name, out.file);
  } else {
    Style style{.name = kName, .format = quoted, .indent = "", .view = nullptr,
                .noView = cls == KYT_LOCALE ? 1 : noView, .allSelectors = cls == KYT_LOCALE ? 0 : 1};
    if (int st = classPrinter(KYT_COMPOSITE).print(ctx, value, style, out.stream, out.name, out.file)) {
      std::fflush(out.stream);
      return st;
    }
  }
  if (newline) sink.put('\n');
  std::fflush(out.stream);
  return 0;
}
