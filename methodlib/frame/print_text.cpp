// The texts that the stream printers and the print-to-string engine share, so that PRINT and
// CONVERTTOSTRING of a value cannot drift apart, and the placeholder of the class printers.
#define KYT_SITE_OFFSET 1000  // shares its file number with other sources
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>
#include <server/portkit.h>
#include <server/valuelib.h>

#include <cstdio>
#include <cstring>

#include "frame.h"

namespace kyt::print {

namespace {
// Renders values as characters for a stream, a plain buffer of fixed capacity, or a string that
// grows piece by piece under the 65,535-character limit. Sink hides which of the three is in use,
// and quotedText and byteText write through it and stop once it is cut. In both buffer modes cut_
// is final: nothing is added after it is set, and what is there stays null-terminated. numberText
// and emptyMark work apart from Sink and fill a small array of their caller.
constexpr int kFile = file::ValuePrint;

// A character and the letter that follows the backslash in its place.
struct Escape {
  char from;
  char to;
};
constexpr Escape kEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\v', 'v'},
                               {'\f', 'f'}, {'\r', 'r'}, {'"', '"'},  {'\\', '\\'}};
}  // namespace

// Continues the text already in the buffer, which must therefore be null-terminated on entry.
Sink::Sink(char *text, Pieces) : buffer_(text), length_(std::strlen(text)), pieces_(true) {}

// In pieces mode separator and text go in together or not at all. A plain buffer takes them one
// after the other, so a cut can leave the separator alone at the end; a stream takes both and
// ignores reserve.
bool Sink::add(const char *s, const char *separator, int reserve) {
  const size_t n = std::strlen(s), m = std::strlen(separator);
  if (stream_) {
    if (m) SIputrec(separator, stream_);
    SIputrec(s, stream_);
    return true;
  }
  if (cut_) return false;
  if (!pieces_) {
    piece(separator, m);
    piece(s, n);
    return !cut_;
  }
  // Tested ahead of full_, so that adding nothing does not mark a whole text as cut.
  if (n + m == 0) return true;
  // After a piece that took the room of its reserve, whatever comes is left out.
  if (full_) {
    cut_ = true;
    return false;
  }
  // The guard's arithmetic, signed: the limit less what is there, the separator and the reserve.
  const long room = static_cast<long>(KYT_STRING_LIMIT) - static_cast<long>(length_) - static_cast<long>(m);
  if (static_cast<long>(n) > room) {
    cut_ = true;
    return false;
  }
  // With room 10 and reserve 2, a text of 8 leaves full_ false; one of 9 or 10 still goes in, but
  // the next piece that is not empty cuts the text. One of 11 was refused above.
  full_ = static_cast<long>(n) > room - reserve;
  std::memcpy(buffer_ + length_, separator, m);
  std::memcpy(buffer_ + length_ + m, s, n);
  length_ += m + n;
  buffer_[length_] = '\0';
  return true;
}

// Needed after other code has appended to the same buffer directly. It counts on from the old end,
// so that code must leave the earlier text in place and end its own with a null.
void Sink::resync() {
  if (pieces_) length_ += std::strlen(buffer_ + length_);
}

void Sink::put(char c) {
  if (stream_) {
    std::putc(c, stream_);
    return;
  }
  if (pieces_) {
    const char one[2] = {c, '\0'};
    add(one);
    return;
  }
  // The capacity includes the terminating null: with 4 bytes, three characters fit and the fourth
  // sets cut_.
  if (cut_ || length_ + 1 >= capacity_) {
    cut_ = true;
    return;
  }
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
}

// A plain buffer takes as many characters as fit, whereas pieces mode takes the string whole or
// not at all.
void Sink::text(const char *s) {
  if (stream_) {
    SIputrec(s, stream_);
    return;
  }
  if (pieces_) {
    add(s);
    return;
  }
  while (*s && !cut_) put(*s++);
}

// n alone bounds the run, so s needs no terminating null. A buffer takes all n characters or none,
// which keeps an escape such as \001 from being split.
void Sink::piece(const char *s, size_t n) {
  if (stream_) {
    std::fwrite(s, 1, n, stream_);
    return;
  }
  if (pieces_) {
    if (n == 0) return;
    if (cut_ || full_ || length_ + n > KYT_STRING_LIMIT) {
      cut_ = true;
      return;
    }
    std::memcpy(buffer_ + length_, s, n);
    length_ += n;
    buffer_[length_] = '\0';
    return;
  }
  if (cut_ || length_ + n >= capacity_) {
    cut_ = true;
    return;
  }
  std::memcpy(buffer_ + length_, s, n);
  length_ += n;
  buffer_[length_] = '\0';
}

void quotedText(Sink &out, const char *text) {
  out.put('"');
  // Read as unsigned, since a byte above 127 could otherwise be negative and pass for a control
  // character below 32.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p && !out.cut(); ++p) {
    const Escape *escape = nullptr;
    for (const Escape &e : kEscapes)
      if (static_cast<unsigned char>(e.from) == *p) escape = &e;
    char piece[4] = {static_cast<char>(*p)};
    size_t n = 1;
    if (escape) {
      piece[0] = '\\';
      piece[1] = escape->to;
      n = 2;
    } else if (*p < 32 || *p == 127) {
      piece[0] = '\\';
      // Three octal digits, always padded: 27 becomes \033 and 127 becomes \177. All four places
      // of the array are then used, without a null, so the length goes along with it.
      piece[1] = static_cast<char>('0' + (*p >> 6));
      piece[2] = static_cast<char>('0' + ((*p >> 3) & 7));
      piece[3] = static_cast<char>('0' + (*p & 7));
      n = 4;
    }
    out.piece(piece, n);
  }
  out.put('"');
}

void byteText(Sink &out, const ByteSequenceValue *bytes, bool quoted) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (quoted) out.text("X\"");
  for (uint32_t i = 0; i < bytes->length && !out.cut(); ++i) {
    // Unquoted bytes are set sixteen to a line with a wider gap in the middle: a newline precedes
    // byte 16, two spaces precede bytes 8 and 24, one space the others. Quoted digits run
    // together.
    const char *separator = quoted || i == 0 ? "" : i % 16 == 0 ? "\n" : i % 8 == 0 ? "  " : " ";
    // Room is asked for the separator and both digits at once, so a cut never leaves half a byte
    // or a dangling separator.
    if (!out.room(std::strlen(separator) + 2)) {
      out.markCut();
      break;
    }
    out.text(separator);
    out.put(kDigits[bytes->bytes[i] >> 4]);
    out.put(kDigits[bytes->bytes[i] & 15]);
  }
  if (quoted && !out.cut()) out.put('"');
}

// Lists the same classes that numberText has a case for; a class added to one belongs in the
// other.
bool isNumberClass(int classNumber) {
  switch (classNumber) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_BOOLEAN: case KYT_REAL:
    case KYT_DECIMAL:
      return true;
    default:
      return false;
  }
}

// The payload is read without a NIL test, for a Real even through its pointer, so callers must
// sort out NIL first. False means that there is no usable text.
bool numberText(MethodContext *ctx, int cls, const ValueCell *value, char (&buffer)[kNumberText]) {
  switch (cls) {
    case KYT_SHORT:
      std::snprintf(buffer, sizeof buffer, "%d", value->payload.s);
      return true;
    case KYT_INTEGER:
      std::snprintf(buffer, sizeof buffer, "%d", value->payload.i);
      return true;
    case KYT_FLOAT:
      // Seven digits hide the noise of widening to double: 0.1f prints as 0.1 and not as
      // 0.100000001.
      std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value->payload.f));
      return true;
    case KYT_REAL:
      std::snprintf(buffer, sizeof buffer, "%.15g", *static_cast<const double *>(value->payload.p));
      return true;
    case KYT_BOOLEAN:
      std::snprintf(buffer, sizeof buffer, "%s", value->payload.b ? "TRUE" : "FALSE");
      return true;
    case KYT_DECIMAL: {
      // The cell points at the caller's buffer, so the conversion has its target there and no copy
      // follows. Both the return value and status must be 0 for success.
      ValueCell text = cellOf(KYT_STRING, static_cast<void *>(buffer));
      int status = 0;
      buffer[0] = '\0';
      return vql_Cnv2op(ctx, &status, value, &text) == 0 && status == 0;
    }
    default:
      buffer[0] = '\0';
      return false;
  }
}

void emptyMark(MethodContext *ctx, const ValueCell *collection, char (&buffer)[48],
               const char *source) {
  // Cleared first, so that the caller can print the buffer whether or not the debug option is on.
  buffer[0] = '\0';
  if (!vql_RovwOptCheckDebug(ctx, "boo", source, "isempty", nullptr)) return;
  if (!collection)
    std::snprintf(buffer, sizeof buffer, "[NULL]");
  else if (isEmpty(collection))
    std::snprintf(buffer, sizeof buffer, "[VoidOid]");
  else
    std::snprintf(buffer, sizeof buffer, "[%d::%d::%d]", collection->family,
                  collection->classNumber, collection->payload.i);
}

int printPending(MethodContext *ctx, const ValueCell *, const Style &style, FILE *, const char *,
                 const ValueCell *) {
  return report(ctx, KYT_HERE(kFile), msg::NotSupported, style.name);
}

// Leaves the result and the buffer untouched; the caller gets only the reported code.
int textPending(MethodContext *ctx, const ValueCell *, const Style &style, ResultArea *,
                ValueCell *, char *, int) {
  return report(ctx, KYT_HERE(kFile), msg::NotSupported, style.name);
}

}  // namespace kyt::print
