// The printers of Date, Time and TimeStamp values and of their collections, on a stream and as
// text: one parameterised printer, a row per class for where the classes differ.
#include <kytmethod/collections.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>
#include <kytmethod/timecore.h>
#include <server/kyt.h>
#include <server/portkit.h>
#include <server/valuelib.h>

#include <cstdio>
#include <cstring>

#include "date_frame.h"

namespace kyt::chrono {

namespace {

constexpr int32_t kLargestBody = sizeof(TimeStampValue);

const char *dateFormat(const LocaleRecord *l) { return l->dateFormat ? l->dateFormat : ""; }
const char *timeFormat(const LocaleRecord *l) { return l->timeFormat ? l->timeFormat : ""; }
int length(const char *text) { return static_cast<int>(std::strlen(text)); }

// The work block is sized from the format, not from the text: a format of 10 characters gives 11
// bytes, the last for the zero. A text that does not fit comes back as a code from the conversion.
int dateTextSize(const LocaleRecord *l) { return length(dateFormat(l)) + 1; }
int timeTextSize(const LocaleRecord *l) { return length(timeFormat(l)) + 1; }
// The two extra bytes are the blank between date and time and the closing zero: formats of 8 and
// 10 characters give 20.
int timeStampTextSize(const LocaleRecord *l) {
  return length(timeFormat(l)) + length(dateFormat(l)) + 2;
}

int dateText(MethodContext *, const void *body, char *buffer, int size, const LocaleRecord *l) {
  return vql_DateToString(static_cast<const DateValue *>(body), buffer, size, l);
}
int timeText(MethodContext *ctx, const void *body, char *buffer, int size, const LocaleRecord *l) {
  const auto *t = static_cast<const TimeValue *>(body);
  return vql_RovINfTimeToString(ctx, &t->time, t->precision, buffer, size, l);
}

// A text that did not fit carries the format and the size; any other code the format.
void reportDateText(MethodContext *ctx, const char *name, int code, const LocaleRecord *l, int size) {
  vql_RovINfErrorDate(ctx, name, code, const_cast<char *>(dateFormat(l)), &size);
}
void reportTimeText(MethodContext *ctx, const char *name, int code, const LocaleRecord *l, int size) {
  vql_RovINfErrorTime(ctx, name, code, const_cast<char *>(timeFormat(l)), &size);
}

}  // namespace

// The rows are constant-initialised, so code that runs during static initialisation can already
// use them.
constinit const ChronoClass kDate{KYT_DATE, "rovdate", 8, 8, false, msg::DateSetTextTooLong,
                        "vql_RovINfPrintDate", "vql_RovINfPrintToStringDate", "dateSetToString",
                        "print", vql_RovINfErrorDate, dateTextSize, dateText, reportDateText, dateFormat};
constinit const ChronoClass kTime{KYT_TIME, "rovtime", 24, 24, true, msg::TimeSetTextTooLong,
                        "vql_RovINfPrintTime", "VQL_MTD_TIME_I_CONVERTTOSTRING", "timeSetToString",
                        "printToFile", vql_RovINfErrorTime, timeTextSize, timeText, reportTimeText, timeFormat};
// timeStampText reports its own failures, so reportText stays null to prevent a second report;
// with no format either, reportLoopEnd sends a null insert.
constinit const ChronoClass kTimeStamp{KYT_TIMESTAMP, "timestamp", 36, 32, true,
                             msg::TimeSetTextTooLong, "vql_RovINfPrintTimeStamp",
                             "VQL_MTD_TIMESTAMP_I_CONVERTTOSTRING", "timeStampSetToString",
                             "printToFile", vql_RovINfErrorTime, timeStampTextSize, timeStampText,
                             nullptr, nullptr};

int sessionLocale(MethodContext *ctx, const ChronoClass &cls, const char *name, LocaleRecord **locale) {
  // Whatever status the locale lookup gave, callers see msg::NoLocale; by then it has been
  // reported and must not be reported again.
  if (vql_RvbGetLocale(ctx, locale, name) == 0) return 0;
  cls.router(ctx, name, msg::NoLocale, nullptr, nullptr);
  return msg::NoLocale;
}

namespace {

// The text of one value into a work block of the class's text size; its failure reported under
// name.
int valueText(MethodContext *ctx, const ChronoClass &cls, const void *body, const LocaleRecord *locale,
              const char *name, Area &block) {
  const int size = cls.textSize(locale);
  if (int st = KYT_TAKE_INTO(block, size)) return st;
  const int st = cls.text(ctx, body, block.get(), size, locale);
  if (st && cls.reportText) cls.reportText(ctx, name, st, locale, size);
  return st;
}

// Writes text whole, or reports the short write as a file error under name.
int writeText(MethodContext *ctx, const char *text, FILE *stream, const char *name,
              const char *operation, const char *fileName) {
  // The "%s" keeps percent signs in the text from being read as directives. fprintf returns a
  // negative number on error and otherwise the characters written, so both an error and a count
  // below the text's length end in the report.
  const int written = std::fprintf(stream, "%s", text);
  if (written >= 0 && written >= length(text)) return 0;
  vql_RovINfFileError(ctx, name, msg::FileSystemError, operation, fileName);
  return msg::FileSystemError;
}

}  // namespace

int printOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, FILE *stream,
             const char *fileName) {
  if (isNil(value)) {
    SIputrec("NIL", stream);
    return 0;
  }
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, cls, cls.printName, &locale)) return st;
  Area block(ctx, KYT_WORK_AREA_POOL);
  if (int st = valueText(ctx, cls, value->payload.p, locale, cls.printName, block)) return st;
  return writeText(ctx, block.get(), stream, cls.printName, cls.shortWrite, fileName);
}

int textOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, ResultArea *area,
            ValueCell *result, char *destination, int toBuffer) {
  if (isNil(value)) {
    // Four bytes: the three letters and the zero. destination comes without a capacity, so its
    // owner must provide room, here for NIL and below for up to textSize bytes.
    if (toBuffer) std::memcpy(destination, "NIL", 4);
    else setNil(result);
    return 0;
  }
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, cls, cls.textName, &locale)) return st;
  Area block(ctx, KYT_WORK_AREA_POOL);
  if (int st = valueText(ctx, cls, value->payload.p, locale, cls.textName, block)) return st;
  if (toBuffer) {
    std::memcpy(destination, block.get(), std::strlen(block.get()) + 1);
    return 0;
  }
  // A caller's area too small for the text gets it cut, as every String result.
  return stringResult(ctx, cls.textName, area, result, block.get(), std::strlen(block.get()));
}

namespace {

bool endOfElements(int st) { return st == KYT_ST_END_OF_SCAN || st == KYT_ST_NO_ELEMENTS; }

// The element scan of a chronological printer, opened as vql_RovINfOpenSet opens it and closed
// on every way out; a close that fails is the printer's failure when nothing failed before.
class ElementScan {
 public:
  ElementScan(MethodContext *ctx, const ChronoClass &cls, ValueCell *collection, const char *name)
      : ctx_(ctx), cls_(cls), collection_(collection), name_(name) {}
  ElementScan(const ElementScan &) = delete;
  ElementScan &operator=(const ElementScan &) = delete;
  // After an explicit close this does nothing. On an early return it closes the scan; a failure of
  // that close is still reported, but its code is lost.
  ~ElementScan() { close(0); }
  int open() {
    const int st = vql_RovINfOpenSet(ctx_, collection_, name_);
    open_ = st == 0;
    return st;
  }
  // The next element into cell, its body in the element area or a block of the object table's.
  int next(ValueCell *cell, char (&body)[kLargestBody]) {
    // Releases the previous element before body is filled again. On the first call the cell is
    // still NIL, which is why both loops start it that way.
    freeHandedOut(ctx_, *cell, body);
    ResultArea area{1, 0, cls_.areaBytes, body};
    ValueCell fetched{};
    const int st = vql_OtlStGet(ctx_, collection_, &area, &fetched, 1, 0);
    if (st) return st;
    // A copy of what an element keeps, so that the printer reads a whole body.
    ValueCell element = fetched;
    // The object table may answer with a block of its own instead of body. That block is copied
    // and released at once, so a cell leaving here is NIL or points at body, and the later
    // freeHandedOut calls cannot meet the same block twice.
    if (!isNil(&fetched) && fetched.payload.p != body) {
      // Clearing first leaves zeros past keptBytes instead of remains of the previous element.
      std::memset(body, 0, sizeof body);
      std::memcpy(body, fetched.payload.p, static_cast<size_t>(cls_.keptBytes));
      element.payload.p = body;
      // fetched still carries the block's address while element already points at the copy, so it
      // is fetched that must be released, and only after the memcpy.
      freeHandedOut(ctx_, fetched);
    }
    *cell = element;
    return 0;
  }
  // status, or the close's failure reported when status is 0.
  int close(int status) {
    if (!open_) return status;
    open_ = false;
    const int st = vql_OtlStCloseScan(ctx_, collection_);
    // A scan that has already ended or gone counts as closed. An earlier status wins: if printing
    // failed, that code is returned and the close's failure goes unreported.
    if (st == 0 || st == KYT_ST_NO_ELEMENTS || st == KYT_ST_NO_SCAN || status) return status;
    cls_.router(ctx_, name_, st, nullptr, nullptr);
    return st;
  }

 private:
  MethodContext *ctx_;
  const ChronoClass &cls_;
  ValueCell *collection_;
  const char *name_;
  bool open_ = false;
};

// A failure that ended the elements and was not reported yet: with the format as insert.
void reportLoopEnd(MethodContext *ctx, const ChronoClass &cls, const char *name, int st,
                   const LocaleRecord *locale) {
  cls.router(ctx, name, st, cls.format ? const_cast<char *>(cls.format(locale)) : nullptr, nullptr);
}

}  // namespace

int printSet(MethodContext *ctx, const ChronoClass &cls, ValueCell *collection, FILE *stream,
             const char *methodName, const char *fileName, const char *kindWord) {
  // NIL and empty collections are finished before the locale is fetched, so they print even in a
  // session where that would fail.
  if (isNil(collection) || isEmpty(collection)) {
    if (isNil(collection)) SIputrec("NIL", stream);
    else SIputrec(vql_RovwOptCheckDebug(ctx, "boo", cls.source, "isempty", nullptr)
                      ? "EMPTY[VoidOid]" : "EMPTY", stream);
    SIputrec("\n", stream);
    std::fflush(stream);
    return 0;
  }
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, cls, methodName, &locale)) return st;
  // Opened before the block is taken, so the return on a failed take closes the scan through the
  // destructor.
  ElementScan scan(ctx, cls, collection, methodName);
  if (int st = scan.open()) return st;
  Area block(ctx, KYT_WORK_AREA_POOL);
  const int size = cls.textSize(locale);
  if (int st = KYT_TAKE_INTO(block, size)) return st;

  SIputrec(kindWord, stream);
  SIputrec("{", stream);
  alignas(8) char body[kLargestBody] = {};
  ValueCell element{0, KYT_NIL, 0, {}};
  bool reported = false;
  int st = 0;
  // st leaves the loop holding the reason it ended: a scan code, a text code or a failed write.
  // For one date text T and a NIL in a Set the stream gets Set{ T, NIL }.
  for (bool first = true; (st = scan.next(&element, body)) == 0; first = false) {
    SIputrec(first ? " " : ", ", stream);
    if (isNil(&element)) {
      SIputrec("NIL", stream);
      continue;
    }
    if ((st = cls.text(ctx, element.payload.p, block.get(), size, locale)) != 0) {
      if (cls.reportText) cls.reportText(ctx, methodName, st, locale, size);
      reported = true;  // the class reports its own codes otherwise
      break;
    }
    if ((st = writeText(ctx, block.get(), stream, methodName, "print", fileName)) != 0) {
      reported = true;
      break;
    }
  }
  freeHandedOut(ctx, element, body);
  // The brace, line end and flush come after a failure too, so a broken-off collection still ends
  // its line.
  SIputrec(" }\n", stream);
  std::fflush(stream);
  if (endOfElements(st)) st = 0;
  else if (st && !reported) reportLoopEnd(ctx, cls, methodName, st, locale);
  return scan.close(st);
}

namespace {

// A collection's text in a buffer of size bytes: each piece goes in only while the text and its
// zero still fit; the first that does not ends the text.
class Text {
 public:
  Text(char *buffer, int size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
  }
  bool put(const char *piece) {
    const int n = static_cast<int>(std::strlen(piece));
    // The >= reserves the byte for the zero. With size 10 and 6 characters in place, NIL fits (9 <
    // 10) but a piece of 4 does not (10). After one refusal full_ stays set, so a shorter later
    // piece cannot slip in behind a gap.
    if (full_ || length_ + n >= size_) return !(full_ = true);
    std::memcpy(buffer_ + length_, piece, static_cast<size_t>(n) + 1);
    length_ += n;
    return true;
  }
  bool full() const { return full_; }
  const char *text() const { return size_ > 0 ? buffer_ : ""; }
  int used() const { return length_; }

 private:
  char *buffer_;
  int size_;
  int length_ = 0;
  bool full_ = false;
};

// The text of a collection's elements after its kind word: 0, or the reported code.
int setText(MethodContext *ctx, const ChronoClass &cls, ValueCell *collection, const char *kindWord,
            Text &out) {
  const char *name = cls.setTextName;
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, cls, name, &locale)) return st;
  ElementScan scan(ctx, cls, collection, name);
  if (int st = scan.open()) return st;
  Area block(ctx, KYT_WORK_AREA_POOL);
  const int size = cls.textSize(locale);
  if (int st = KYT_TAKE_INTO(block, size)) return st;
  // No room even for the opening isn't a failure of setText: the scan is closed with 0, and
  // collectionText sees full() and sends the warning.
  if (!out.put(kindWord) || !out.put("{")) return scan.close(0);
  alignas(8) char body[kLargestBody] = {};
  ValueCell element{0, KYT_NIL, 0, {}};
  int st = 0;
  bool reported = false;
  // full() is tested before next, so nothing more is fetched once a piece was refused; st is then
  // still 0. That is why the puts of NIL and of a value can ignore their result.
  for (bool first = true; !out.full() && (st = scan.next(&element, body)) == 0; first = false) {
    if (!out.put(first ? " " : ", ")) break;
    if (isNil(&element)) {
      out.put("NIL");
      continue;
    }
    if ((st = cls.text(ctx, element.payload.p, block.get(), size, locale)) != 0) {
      if (cls.reportText) cls.reportText(ctx, name, st, locale, size);
      reported = true;
      break;
    }
    out.put(block.get());
  }
  freeHandedOut(ctx, element, body);
  if (endOfElements(st)) st = 0;
  else if (st && !reported) reportLoopEnd(ctx, cls, name, st, locale);
  // Left out when the text was cut or an element failed. If this very piece doesn't fit, put marks
  // the text full and the warning follows.
  if (st == 0 && !out.full()) out.put(" }");
  return scan.close(st);
}

// The Bag, Set, Array and List CONVERTTOSTRING: the text, or as much of it as fits the caller's
// area (and 65,535 characters), the rest cut with a warning.
int collectionText(MethodContext *ctx, const ChronoClass &cls, ValueCell *collection,
                   const char *kindWord, ResultArea *area, ValueCell *result, const char *name) {
  if (isNil(collection) && !cls.nilSetAsText) {
    setNil(result);
    return 0;
  }
  // 65536 is 65,535 characters and the zero. A caller's area of 100 bytes gives at most 99
  // characters; without an area the upper limit applies.
  const int size = area ? (area->capacity < 65536 ? area->capacity : 65536) : 65536;
  Area block(ctx, KYT_WORK_AREA_POOL);
  // At least one byte is taken for a capacity of 0 or less, but Text gets the real size, so it
  // refuses the text and the warning is sent.
  if (int st = KYT_TAKE_INTO(block, size > 0 ? size : 1)) return st;
  Text out(block.get(), size);
  if (isNil(collection)) out.put("NIL");
  else if (isEmpty(collection)) out.put("EMPTY");
  else if (int st = setText(ctx, cls, collection, kindWord, out)) return st;
  // Running out of room is a warning, not a failure: the router gets the size that was too small,
  // and the cut text still becomes the result.
  if (out.full()) {
    int reportedSize = size;
    cls.router(ctx, cls.setTextName, cls.overflow, &reportedSize, nullptr);
  }
  return stringResult(ctx, name, area, result, out.text(), static_cast<size_t>(out.used()));
}

}  // namespace

int collectionMethod(MethodContext *ctx, const ChronoClass &cls, const EntryFacts &entry,
                     ValueCell **argv, ResultArea *area, ValueCell *result) {
  ValueCell *collection = argv[0];
  if (!std::strcmp(entry.method, "CONVERTTOSTRING"))
    return collectionText(ctx, cls, collection, entry.kindWord, area, result, entry.name);
  const bool toFile = !std::strcmp(entry.method, "PRINTTOFILE");
  print::Output out;
  if (int st = print::openOutput(ctx, entry.name, toFile ? argv[1] : nullptr, &out)) return st;
  return printSet(ctx, cls, collection, out.stream, entry.name, out.name, entry.kindWord);
}

int appendOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, char *dst) {
  // -1 only tells the caller that dst has no room and isn't reported here, unlike the codes of the
  // locale and of the text.
  if (isNil(value)) return vql_StringEndCheck(ctx, dst, "NIL", "", 0) ? -1 : 0;
  LocaleRecord *locale = nullptr;
  if (int st = sessionLocale(ctx, cls, cls.textName, &locale)) return st;
  Area block(ctx, KYT_WORK_AREA_POOL);
  if (int st = valueText(ctx, cls, value->payload.p, locale, cls.textName, block)) return st;
  return vql_StringEndCheck(ctx, dst, block.get(), "", 0) ? -1 : 0;
}

}  // namespace kyt::chrono

// ---- the rows of the print engines' class printers ---------------------------------------------

namespace kyt::print {

namespace {
// Any number other than KYT_DATE and KYT_TIME yields the TimeStamp row, so a further class needs
// its own case here before it is instantiated below.
constexpr const chrono::ChronoClass &classOf(int classNumber) {
  return classNumber == KYT_DATE ? chrono::kDate : classNumber == KYT_TIME ? chrono::kTime : chrono::kTimeStamp;
}
}  // namespace

template <int ClassNumber>
int chronoPrint(MethodContext *ctx, const ValueCell *value, const Style &, FILE *stream,
                const char *fileName, const ValueCell *) {
  return chrono::printOne(ctx, classOf(ClassNumber), value, stream, fileName);
}

template <int ClassNumber>
int chronoText(MethodContext *ctx, const ValueCell *value, const Style &, ResultArea *area,
               ValueCell *result, char *dst, int append) {
  // The append mode writes to dst and can answer -1; otherwise dst is ignored and the text becomes
  // the result, hence the null destination and 0.
  if (append) return chrono::appendOne(ctx, classOf(ClassNumber), value, dst);
  return chrono::textOne(ctx, classOf(ClassNumber), value, area, result, nullptr, 0);
}

// The template bodies are visible only in this source, so these instantiations give other sources
// something to link against; a class left out would fail at link time.
template int chronoPrint<KYT_DATE>(MethodContext *, const ValueCell *, const Style &, FILE *, const char *, const ValueCell *);
template int chronoPrint<KYT_TIME>(MethodContext *, const ValueCell *, const Style &, FILE *, const char *, const ValueCell *);
template int chronoPrint<KYT_TIMESTAMP>(MethodContext *, const ValueCell *, const Style &, FILE *, const char *, const ValueCell *);
template int chronoText<KYT_DATE>(MethodContext *, const ValueCell *, const Style &, ResultArea *, ValueCell *, char *, int);
template int chronoText<KYT_TIME>(MethodContext *, const ValueCell *, const Style &, ResultArea *, ValueCell *, char *, int);
template int chronoText<KYT_TIMESTAMP>(MethodContext *, const ValueCell *, const Style &, ResultArea *, ValueCell *, char *, int);

}  // namespace kyt::print
