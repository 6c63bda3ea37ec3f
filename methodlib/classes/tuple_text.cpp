// The text of a collection of tuples (CONVERTTOSTRING of Tuple Bags, Sets, Arrays and Lists):
// the kind word, "{", each element on a line of its own after two blanks, "\n}".
#define KYT_SITE_OFFSET 2000  // shares its file number with the tuple sorts and texts
#include <kytmethod/collection_messages.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <cstring>

#include "collections_engine.h"
#include "tuple_text.h"

namespace kyt {

namespace {

constexpr int kFile = file::TupleClass;
constexpr const char *kName = "vql_RovINfPrintToStringSetTuple";
// The tuples' own texts report under this operation's name, at sites of their own.
constexpr print::Out::Form kElementText{kName, file::TupleClass, 3000};

constexpr int32_t kTextBuffer = 65536;
constexpr int32_t kPieceBuffer = 131072;
// Room kept behind every piece for the closing "\n}".
constexpr size_t kReserve = 2;

constexpr StatusRow kBadCollection[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kNoValueInfo[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)}};

// The collection's text, its length kept as it grows so that a text costs its length: pieces go
// in whole, within 65,535 characters less the reserve, or the text is cut before them.
class Text {
 public:
  explicit Text(char *buffer) : buffer_(buffer) { buffer_[0] = '\0'; }
  bool add(const char *separator, const char *piece, size_t reserve) {
    if (cut_) return false;
    const size_t m = std::strlen(separator), n = std::strlen(piece);
    if (length_ + m + n + reserve > KYT_STRING_LIMIT) return !(cut_ = true);
    std::memcpy(buffer_ + length_, separator, m);
    std::memcpy(buffer_ + length_ + m, piece, n + 1);
    length_ += m + n;
    return true;
  }
  char *text() const { return buffer_; }
  bool cut() const { return cut_; }
  void markCut() { cut_ = true; }

 private:
  char *buffer_;
  size_t length_ = 0;
  bool cut_ = false;
};

int assign(MethodContext *ctx, const ValueCell *collection, ResultArea *area, ValueCell *result, char *text,
           bool cut) {
  return vql_RovINfPrintToStringAssignArea(ctx, collection, area, result, text, nullptr, cut ? 1 : 0);
}

int assignEmpty(MethodContext *ctx, const ValueCell *collection, ResultArea *area, ValueCell *result) {
  char empty[] = "EMPTY";
  return assign(ctx, collection, area, result, empty, false);
}

}  // namespace

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintToStringSetTuple(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                               ValueCell *result, const char *kindWord) {
  if (isNil(collection)) return setNil(result), 0;
  if (isEmpty(collection)) return assignEmpty(ctx, collection, area, result);
  print::TupleSchema schema(ctx);
  if (int st = schema.load(collection)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kBadCollection);
  print::Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) return assignEmpty(ctx, collection, area, result);
    return report(ctx, KYT_HERE(kFile), st, kName);
  }
  print::ScanInfo info(ctx);
  if (int st = vql_OtlStGetScanOidvalinfo(ctx, collection, info.slot()))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kNoValueInfo);

  Area textArea(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(textArea, kTextBuffer)) return st;
  Area pieceArea(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(pieceArea, kPieceBuffer)) return st;
  Text text(textArea.get());
  text.add("", kindWord, kReserve);
  text.add("", "{", kReserve);
  bool any = false;
  while (!text.cut()) {
    print::Fetched element(ctx, info.get());
    const int st = vql_OtlStGet(ctx, collection, nullptr, &element.cell, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    // A failing call hands over no text: its block would be left to nobody.
    if (st) return report(ctx, KYT_HERE(kFile), st, kName);
    const char *separator = any ? ",\n  " : "\n  ";
    any = true;
    if (isNil(&element.cell)) {
      text.add(separator, "NIL", kReserve);
      continue;
    }
    // Each tuple is composed apart and goes in as one piece.
    char *piece = pieceArea.get();
    piece[0] = '\0';
    print::Out out(ctx, kElementText, piece);
    const int written = print::tupleText(ctx, &element.cell, schema, out, true);
    if (written > 0) return written;
    text.add(separator, piece, kReserve);
    if (written < 0) text.markCut();
  }
  if (!text.cut()) text.add("", "\n}", 0);
  if (int st = scan.close()) return report(ctx, KYT_HERE(kFile), st, kName);
  const bool cut = text.cut();
  if (int st = assign(ctx, collection, area, result, text.text(), cut)) return st;
  return cut ? -1 : 0;
}
