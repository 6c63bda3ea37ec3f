// The two forms of an instance, link or tuple text (print_out.h).
#include "print_out.h"

#include <kytmethod/classtext.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/tuples.h>
#include <server/portkit.h>

#include <cstring>

namespace kyt::print {

// A null stream or stdout leaves the record and cell unfilled; for any other stream the name is
// cut to the record's field, and a null name becomes empty.
StreamFile::StreamFile(FILE *stream, const char *fileName) : none_(!stream || stream == stdout) {
  if (none_) return;
  std::snprintf(record_.name, sizeof record_.name, "%s", fileName ? fileName : "");
  record_.stream = stream;
  cell_ = ValueCell{KYT_SYSTEM_FAMILY, KYT_FILE, 0, {}};
  // The cell points into this same object, so it must not be used after the StreamFile is gone.
  cell_.payload.p = &record_;
}

Out::Out(MethodContext *ctx, const Form &form, FILE *stream, const char *fileName)
    : ctx_(ctx), form_(form), stream_(stream), fileName_(fileName), file_(stream, fileName) {}

Out::Out(MethodContext *ctx, const Form &form, char *dst)
    : ctx_(ctx), form_(form), dst_(dst), file_(nullptr, nullptr) {}

// On a stream the reserve is ignored and the result is always true. In the text form a cut is
// final: later pieces are refused even if they are short enough to fit, so the text never resumes
// after a gap.
bool Out::add(const char *text, const char *separator, int reserve) {
  if (stream_) {
    if (*separator) SIputrec(separator, stream_);
    SIputrec(text, stream_);
    return true;
  }
  if (cut_) return false;
  if (vql_StringEndCheck(ctx_, dst_, text, separator, reserve)) cut_ = true;
  return !cut_;
}

bool Out::name(const char *text, const char *suffix, const char *separator, int reserve) {
  // One piece, so that a cut never leaves half a name.
  char piece[2 * KYT_NAME_FIELD + 16];
  // A name that is a reserved word is put in quotes.
  const char *quote = vql_RovwCheckReservedWord(ctx_, text) ? "'" : "";
  std::snprintf(piece, sizeof piece, "%s%.*s%s%s", quote, KYT_NAME_FIELD, text, quote, suffix);
  return add(piece, separator, reserve);
}

// The text printers append to dst_ themselves, so their -1 has to be recorded here for later calls
// to stop as well. Other codes pass through without marking a cut.
int Out::written(int status) {
  if (status == -1) cut_ = true;
  return status;
}

int Out::link(const ValueCell *reference) {
  if (stream_) return vql_RovINfPrintLink(ctx_, reference, stream_, fileName_);
  if (cut_) return -1;
  return written(vql_RovINfPrintToStringLink(ctx_, reference, dst_));
}

int Out::single(const ValueCell *value, const ValueCell *declaredClass) {
  if (stream_) return vql_RovINfPrintSingle(ctx_, value, declaredClass, stream_, fileName_);
  if (cut_) return -1;
  return written(vql_RovINfPrintToStringSingle(ctx_, value, declaredClass, dst_));
}

int Out::multi(ValueCell *collection, const ValueCell *elementClass, uint32_t flags, int arraySize) {
  if (stream_) return vql_RovINfPrintMulti(ctx_, collection, elementClass, flags, arraySize, stream_, fileName_);
  if (cut_) return -1;
  return written(vql_RovINfPrintToStringMulti(ctx_, collection, elementClass, dst_, flags, arraySize));
}

int Out::tuple(const ValueCell *tuple) {
  if (stream_) return vql_RovINfPrintTuple(ctx_, tuple, file_.cell(), 0);
  if (cut_) return -1;
  return written(vql_RovINfPrintToStringTuple(ctx_, tuple, nullptr, nullptr, dst_, 1));
}

int Out::typeClass(const ValueCell *classId, const ValueCell *owner) {
  if (stream_) return vql_RovINfPrintTypeClass(ctx_, classId, stream_, fileName_);
  if (cut_) return -1;
  // Composed apart, so that a class that cannot be named adds nothing; class and family names
  // are at most 32 characters each.
  char text[1024];
  Sink piece(text, sizeof text);
  // A non-zero status leaves dst_ untouched, which lets linkText write its own marker or numbers
  // instead.
  if (int st = typeClassText(ctx_, classId, "?", "?", nullptr, 0, piece)) return st;
  if (piece.cut()) return written(-1);
  // An instance's class is not written without room for its serial behind it.
  int reserve = 0;
  if (owner->classNumber != KYT_CLASS_OBJECT) {
    char serial[16];
    // The same subtraction as in linkText, so the lengths agree: a payload of 1030 gives "::6" and
    // reserves 3.
    reserve = std::snprintf(serial, sizeof serial, "::%u", static_cast<uint32_t>(owner->payload.i - 1024));
  }
  // Tested before anything is added; a total exactly at the limit still passes.
  if (std::strlen(dst_) + std::strlen(text) + static_cast<size_t>(reserve) > KYT_STRING_LIMIT) return written(-1);
  return add(text) ? 0 : -1;
}

namespace {
struct KindWord {
  uint32_t kind;
  const char *word;
};
constexpr KindWord kKindWords[] = {
    {KYT_BAG, "Bag"}, {KYT_SET, "Set"}, {KYT_ARRAY, "Array"}, {KYT_LIST, "List"}};
}  // namespace

const char *kindWordOf(uint32_t flags) {
  // The other flag bits are masked off first. The word carries no space, so a list prints as
  // "List{ a, b }"; an unmatched kind leaves just the braces.
  for (const KindWord &k : kKindWords)
    if ((flags & KYT_COLLECTION_KIND_MASK) == k.kind) return k.word;
  return "";
}

}  // namespace kyt::print
