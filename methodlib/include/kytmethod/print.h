// The print engines: values and collections as text, written to standard output or to a File
// (PRINT, PRINTTOFILE), or built as a String result or appended to a caller's buffer
// (CONVERTTOSTRING and the texts of other classes).
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- printing to a stream ----------------------------------------------------------------------

// Writes one value to standard output (file null) or to the File's stream. quoted 1 gives the
// quoted String and ByteSequence forms; noView 1 prints an instance without the view of the
// call's target class; newline 1 ends the text with a newline. Every print ends with a flush.
// 0 or the reported code.
int vql_RovINfPrintValue(MethodContext *ctx, const ValueCell *value, const ValueCell *file,
                         int quoted, int noView, int newline);

// Writes a collection: the kind word ("Bag", "Set", "Array", "List"), then its elements laid
// out by elementClass; format 1 quotes String and ByteSequence elements. "NIL" or "EMPTY" for a
// collection without elements. 0 or the reported code.
int vql_RovINfPrintSet(MethodContext *ctx, ValueCell *collection, const ValueCell *file,
                       int elementClass, int format, const char *kindWord);

// "NIL" for NIL; any other value is reported (1204580) and nothing printed. Both answer 0.
int vql_RovINfPrintLocaleDefault(MethodContext *ctx, const ValueCell *value, FILE *stream);
int vql_RovINfPrintFileDefault(MethodContext *ctx, const ValueCell *value, FILE *stream);

// Whether a File may be written (read): 0, or 1204512 (not open) or 1204507 (open the other
// way), reported through vql_RovINfFileError under methodName.
int vql_RovINfFileWriteStatus(MethodContext *ctx, const char *methodName,
                              const char *operationName, FileRecord *file);
int vql_RovINfFileReadStatus(MethodContext *ctx, const char *methodName,
                             const char *operationName, FileRecord *file);

// Reports a file error with the inserts its code takes; codes without inserts of their own
// report nothing.
void vql_RovINfFileError(MethodContext *ctx, const char *methodName, int code, const char *text1,
                         const char *text2);

// ---- instances, links and property values on a stream ------------------------------------------------
//
// fileName names the stream in reports; the printers that need a File value for it get one made
// from the stream and fileName (none for standard output).

// An instance: indent, its link and " {", one line per property (indent and four blanks, the
// name, " = ", the value), then the indent and "}"; without properties the link and " {}". view:
// a class whose property names are the only ones printed, or NULL; allSelectors 0 prints the
// class's own properties only. 0 or the reported code; the text written stays.
int vql_RovINfPrintInstance(MethodContext *ctx, const ValueCell *instance, const ValueCell *view,
                            const char *indent, int allSelectors, FILE *stream,
                            const char *fileName);
// One property value by its declared class identifier {family, 1, class number}. 0 or the
// value printer's code.
int vql_RovINfPrintSingle(MethodContext *ctx, const ValueCell *value, const ValueCell *declaredClass,
                          FILE *stream, const char *fileName);
// An object reference: "NIL", a class object's class name, an instance's class name and
// "::" with its serial less 1024, or the markers of deleted and unknown classes. 0.
int vql_RovINfPrintLink(MethodContext *ctx, const ValueCell *reference, FILE *stream,
                        const char *fileName);
// A multi-valued property on one line: the kind word of propertyFlags, "{ ", the elements
// joined by ", ", " }". 0 or the reported code.
int vql_RovINfPrintMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *elementClass,
                         uint32_t propertyFlags, int arraySize, FILE *stream, const char *fileName);

// ---- print-to-string -------------------------------------------------------------------------------
//
// Every routine answers 0, a reported code, or -1 when the text was cut at 65,535 characters.
// An appending routine adds to dst, a caller's buffer of at least 65,536 bytes.

// The text of a collection as a String result (append 0) or added to dst (append 1).
int vql_RovINfPrintToStringSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                               ValueCell *result, int elementClass, int format,
                               const char *kindWord, char *dst, int append);

// Appends one value by its declared class identifier {family, 1, class number}.
int vql_RovINfPrintToStringSingle(MethodContext *ctx, const ValueCell *value,
                                  const ValueCell *declaredClass, char *dst);

// Appends a multi-valued property: the kind word of propertyFlags, then its elements.
int vql_RovINfPrintToStringMulti(MethodContext *ctx, ValueCell *collection,
                                 const ValueCell *elementClass, char *dst, uint32_t propertyFlags,
                                 int arraySize);

// The text of an instance, as a String result or appended to dst.
int vql_RovINfPrintToStringInstance(MethodContext *ctx, const ValueCell *instance,
                                    const ValueCell *view, const char *indent, ResultArea *area,
                                    ValueCell *result, char *dst, int append, int allSelectors);

// Appends the link text of an object reference.
int vql_RovINfPrintToStringLink(MethodContext *ctx, const ValueCell *reference, char *dst);

// Append one value of their class: "NIL" for NIL, else the number's text.
int vql_RovINfPrintToStringInteger2(MethodContext *ctx, const ValueCell *value, char *dst);
int vql_RovINfPrintToStringShort2(MethodContext *ctx, const ValueCell *value, char *dst);
int vql_RovINfPrintToStringFloat2(MethodContext *ctx, const ValueCell *value, char *dst);
int vql_RovINfPrintToStringReal2(MethodContext *ctx, const ValueCell *value, char *dst);
int vql_RovINfPrintToStringBoolean2(MethodContext *ctx, const ValueCell *value, char *dst);
int vql_RovINfPrintToStringDecimal2(MethodContext *ctx, const ValueCell *value, char *dst);

// Date, Time and TimeStamp values by their class; Locale and File values ("NIL", else 1204580).
// toBuffer 1 appends to dst, 0 makes the result.
int vql_RovINfPrintToStringChronoDefault(MethodContext *ctx, const ValueCell *value,
                                         ResultArea *area, ValueCell *result, char *dst,
                                         int toBuffer);
int vql_RovINfPrintToStringLocaleDefault(MethodContext *ctx, const ValueCell *value,
                                         ResultArea *area, ValueCell *result, char *dst,
                                         int toBuffer);
int vql_RovINfPrintToStringFileDefault(MethodContext *ctx, const ValueCell *value,
                                       ResultArea *area, ValueCell *result, char *dst,
                                       int toBuffer);

#ifdef __cplusplus
}  // extern "C"

namespace kyt::print {

// ---- the class printers ------------------------------------------------------------------------
//
// The texts of the classes that have printers of their own are reached by class number
// through one table. A class whose printer is still to be built has the placeholder in its row,
// which reports 1204433 under the engine's name and fails.

// What an engine hands a class printer besides the value.
struct Style {
  const char *name = "";            // the engine's name, under which the printer reports
  int format = 1;                   // String and ByteSequence texts: 1 quoted
  const char *indent = "";          // "" at the top, four blanks inside a collection
  const ValueCell *view = nullptr;  // instances: the view class identifier, or none
  int noView = 1;                   // instances: 0 prints through the target class's view
  int allSelectors = 1;             // instances: all properties (1) or the class's own (0)
  int full = 0;                     // Version values: the full text
};

// Writes one value to stream (named fileName in reports); file is the File cell of that stream,
// or null for standard output, for printers that check it themselves. 0 or a reported code.
using StreamPrinter = int (*)(MethodContext *ctx, const ValueCell *value, const Style &style,
                              FILE *stream, const char *fileName, const ValueCell *file);

// The text of one value: appended to dst (append 1; -1 when it does not fit) or made the String
// result in area or a new block (append 0). 0, -1 or a reported code.
using TextPrinter = int (*)(MethodContext *ctx, const ValueCell *value, const Style &style,
                            ResultArea *area, ValueCell *result, char *dst, int append);

struct ClassPrinter {
  int classNumber;
  StreamPrinter print;
  TextPrinter text;
};

// The ByteSequence class's text forms (style.format 1 the literal), on a stream and as text.
int printByteSequence(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                      const char *fileName, const ValueCell *file);
int textByteSequence(MethodContext *ctx, const ValueCell *value, const Style &style,
                     ResultArea *area, ValueCell *result, char *dst, int append);

// The placeholder of a printer still to be built.
int printPending(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                 const char *fileName, const ValueCell *file);
int textPending(MethodContext *ctx, const ValueCell *value, const Style &style,
                ResultArea *area, ValueCell *result, char *dst, int append);

// The String class's printers: the quoted form (format 1) or the raw text.
int printString(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                const char *fileName, const ValueCell *file);
int textString(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
               ValueCell *result, char *dst, int append);

// The Date, Time and TimeStamp printers, by class number: "NIL", or the value's text by the
// session's formats (appended through the 65,535-character guard, -1 when it does not fit).
template <int ClassNumber>
int chronoPrint(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                const char *fileName, const ValueCell *file);
template <int ClassNumber>
int chronoText(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
               ValueCell *result, char *dst, int append);

// Links and class names (a reference printed as its class and serial), instances and Locale
// values (the style's indent, view and selectors; noView 0 with no view takes the call's target
// class as the view), and tuples (the File cell as the engine has it, no newline).
int printLink(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
              const char *fileName, const ValueCell *file);
int textLink(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
             ValueCell *result, char *dst, int append);
int printInstance(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                  const char *fileName, const ValueCell *file);
int textInstance(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
                 ValueCell *result, char *dst, int append);
int printTuple(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
               const char *fileName, const ValueCell *file);
int textTuple(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
              ValueCell *result, char *dst, int append);

// Version values: the full or the short text (style.full), each line after style.indent.
int printVersion(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                 const char *fileName, const ValueCell *file);
int textVersion(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
                ValueCell *result, char *dst, int append);

// The rows by the class number that selects them. Links (class number 1) print a reference:
// a class object as its class name, an instance as its class name and serial, with the marker
// texts of deleted and unknown classes. Instances (class number 4) print Locale values too.
inline constexpr ClassPrinter kClassPrinters[] = {
    {KYT_CLASS_OBJECT, printLink, textLink},        // links and class names
    {KYT_COMPOSITE, printInstance, textInstance},   // instances: head, one line per property
    {KYT_TUPLE, printTuple, textTuple},             // tuples and tuple fields
    {KYT_VERSION, printVersion, textVersion},       // Version values
    {KYT_DATE, chronoPrint<KYT_DATE>, chronoText<KYT_DATE>},
    {KYT_TIME, chronoPrint<KYT_TIME>, chronoText<KYT_TIME>},
    {KYT_TIMESTAMP, chronoPrint<KYT_TIMESTAMP>, chronoText<KYT_TIMESTAMP>},
    {KYT_STRING, printString, textString},          // the String class's text form
    {KYT_BYTESEQUENCE, printByteSequence, textByteSequence},  // the ByteSequence class's text form
};

constexpr const ClassPrinter &classPrinter(int classNumber) {
  for (const ClassPrinter &row : kClassPrinters)
    if (row.classNumber == classNumber) return row;
  return kClassPrinters[1];  // every other class prints as an instance
}

// ---- where a print goes ----------------------------------------------------------------------

// The stream of a print and the name it carries in reports: "stdout", or the File's name.
struct Output {
  FILE *stream = nullptr;
  const char *name = "stdout";
  const ValueCell *file = nullptr;  // the File cell, null for standard output
};

// Standard output without a File; with one, its stream once vql_RovINfFileWriteStatus accepts
// it (a NIL File is refused with 1204993 "file"). 0 or the reported code.
int openOutput(MethodContext *ctx, const char *name, const ValueCell *file, Output *out);

// The system class a declared class identifier {family, 1, N} names, N up to 1024; -1 for any
// other identifier.
inline int declaredClassNumber(const ValueCell *declared) {
  if (declared->classNumber != 1 || declared->payload.i < 0 || declared->payload.i > 1024) return -1;
  return declared->payload.i;
}

inline FileRecord *fileRecord(const ValueCell *file) {
  return static_cast<FileRecord *>(file->payload.p);
}

// ---- text -------------------------------------------------------------------------------------

// Where a text goes: a stream, written as it comes; a bounded buffer that keeps a terminating
// zero and marks the text cut once it is full; or a print-to-string text in pieces.
//
// Piece mode keeps a text of at most 65,535 characters in a buffer of at least 65,536 bytes
// that may hold text already, and lets every piece in whole or not at all, as the guard
// vql_StringEndCheck does, but by the length it keeps instead of counting the text anew, so
// that a text costs its length. The first piece that does not fit ends the text, which is then
// marked cut. A piece that fits only in the room of its reserve still goes in and ends the text
// too: it is marked cut once a piece comes after it, and stays whole when it was the last. put,
// text and piece are pieces there, each with reserve 0.
class Sink {
 public:
  struct Pieces {};
  explicit Sink(FILE *stream) : stream_(stream) {}
  Sink(char *buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_) buffer_[0] = '\0';
  }
  Sink(char *text, Pieces);
  void put(char c);
  void text(const char *s);
  // Whether n more characters fit; a stream has room for any.
  bool room(size_t n) const {
    return stream_ || (pieces_ ? length_ + n <= KYT_STRING_LIMIT : length_ + n < capacity_);
  }
  void markCut() { cut_ = true; }
  // All n characters, or none: a piece that does not fit marks the text cut.
  void piece(const char *s, size_t n);
  // separator, then s, as one piece kept within the limit less reserve (piece mode; elsewhere
  // the reserve is not read). False when it was left out: the text is cut.
  bool add(const char *s, const char *separator = "", int reserve = 0);
  // Piece mode: takes in what a writer of its own appended to the text behind the sink.
  void resync();
  bool cut() const { return cut_; }
  size_t length() const { return length_; }
  bool toStream() const { return stream_ != nullptr; }
  FILE *stream() const { return stream_; }

 private:
  FILE *stream_ = nullptr;
  char *buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
  bool cut_ = false;
  bool pieces_ = false;
  bool full_ = false;  // piece mode: the room of a reserve was taken
};

// A String in double quotes with its escapes: \a \b \t \n \v \f \r \" \\, other characters
// below 32 and 127 as a backslash and three octal digits, the rest as they are. A buffer that
// fills keeps no half escape, and the closing quote only when it fits.
void quotedText(Sink &out, const char *text);
// A ByteSequence: quoted, X"0a1b..."; not quoted, "%02x" per byte spaced by one blank, two
// blanks at each 8th byte and a newline at each 16th. In a buffer each pair goes in whole with
// its separator, or the text is cut before it (and the closing quote left out).
void byteText(Sink &out, const ByteSequenceValue *bytes, bool quoted);

// The text of a number or Boolean of class cls (131, 133, 135, 136, 194, 195) into buffer; false
// for a Decimal that the value library does not convert.
inline constexpr size_t kNumberText = 64;
bool numberText(MethodContext *ctx, int cls, const ValueCell *value, char (&buffer)[kNumberText]);
bool isNumberClass(int classNumber);

// The debug mark after "EMPTY": "[VoidOid]", "[family::class::payload]" of a collection object
// without elements, "[NULL]" without a cell; "" unless the runtime's debug option
// boo/<source>/isempty is on (source "printset" for the collection printers, "rovprint" for
// the property printers, "tplmisc" for the tuple printers).
void emptyMark(MethodContext *ctx, const ValueCell *collection, char (&buffer)[48],
               const char *source = "printset");

// ---- collections --------------------------------------------------------------------------------

// How the elements of a collection are laid out, by element class (and format for
// ByteSequences), on a stream and as text: the text before the first element, between
// elements, after the last, and the text of a NIL element.
enum class ElementForm { Value, Bytes, Instance, Locale, ClassObject, Version };
struct LayoutText {
  const char *first;
  const char *between;
  const char *last;
  const char *nil;
};
struct Layout {
  int elementClass;
  int format;  // -1: either
  ElementForm form;
  LayoutText print;  // PRINT
  LayoutText text;   // CONVERTTOSTRING
};
// The layout of a collection's elements; null for an element class that has none.
const Layout *findLayout(int elementClass, int format);

// The scan of one collection, closed when the owner leaves scope unless closed before.
class Scan {
 public:
  Scan(MethodContext *ctx, ValueCell *collection) : ctx_(ctx), collection_(collection) {}
  Scan(const Scan &) = delete;
  Scan &operator=(const Scan &) = delete;
  ~Scan() { close(); }
  // From the top; a scan left open is closed and opened again once. The object table's status.
  int open();
  // 0, or the object table's status; nothing when no scan is open.
  int close();

 private:
  MethodContext *ctx_;
  ValueCell *collection_;
  bool open_ = false;
};

// One element fetched from a scan: Real and Decimal elements come into local areas, and the
// bodies the object table handed out go back to the result pool when the owner leaves scope.
class Element {
 public:
  // Tuple elements come with value information of their own, which goes back through the
  // object table (vql_OtlFreeOid).
  explicit Element(MethodContext *ctx, bool tuples = false) : ctx_(ctx), tuples_(tuples) {}
  Element(const Element &) = delete;
  Element &operator=(const Element &) = delete;
  ~Element();
  // The next element of the scan, past those read with a warning: the first of those is
  // reported at warnAt under name, and they are skipped. The object table's status.
  int fetch(ValueCell *collection, int elementClass, bool *warned, int32_t warnAt,
            const char *name);
  const ValueCell *cell() const { return &cell_; }

 private:
  MethodContext *ctx_;
  bool tuples_;
  ValueCell cell_{0, KYT_NIL, 0, {}};
  alignas(double) char real_[8] = {};
  char digits_[10] = {};
  ResultArea area_{};
  void release();
};

}  // namespace kyt::print
#endif
