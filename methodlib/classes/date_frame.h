// What the Date, Time and TimeStamp sources share: result bodies that go back to the pool on
// failure, and the session's zone as records take it.
#pragma once

#include <kytmethod/date_messages.h>
#include <kytmethod/dates.h>

#include <cstdio>

#include "frame.h"

namespace kyt::chrono {

// A result body: the caller's buffer, or a result-pool block that goes back to the pool when
// the owner leaves scope unless kept.
class Body {
 public:
  using Take = int (*)(MethodContext *, void **, ResultArea *);
  explicit Body(MethodContext *ctx) : ctx_(ctx) {}
  Body(const Body &) = delete;
  Body &operator=(const Body &) = delete;
  ~Body() {
    if (pooled_ && block_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, block_);
  }
  int take(Take fn, ResultArea *area) {
    if (int st = fn(ctx_, &block_, area)) return st;
    pooled_ = !area || block_ != area->buffer;
    return 0;
  }
  template <class T>
  T *get() const { return static_cast<T *>(block_); }
  // The body now belongs to the result.
  void *keep() {
    void *p = block_;
    block_ = nullptr;
    return p;
  }

 private:
  MethodContext *ctx_;
  void *block_ = nullptr;
  bool pooled_ = false;
};

// The caller's buffer when the area holds size bytes, else a new result-pool block.
inline int resultBody(MethodContext *ctx, ResultArea *area, int32_t size, int32_t *siteWord,
                      void **out) {
  if (area && area->buffer && area->capacity >= size) {
    *out = area->buffer;
    return 0;
  }
  return takeArea(ctx, KYT_RESULT_AREA_POOL, size, siteWord, out);
}

// The session zone as records keep it: the low 16 bits of the hours, the low 8 of the minutes.
inline int16_t zoneHoursOf(const LocaleRecord *l) { return static_cast<int16_t>(l->zoneHours); }
inline int8_t zoneMinutesOf(const LocaleRecord *l) { return static_cast<int8_t>(l->zoneMinutes); }

// The zone kind as the trace routines write it.
inline const char *zoneKindText(int kind, char (&other)[24]) {
  if (kind == KYT_ZONE_RELATIVE) return " RELATIVE";
  if (kind == KYT_ZONE_FIXED) return " FIXED";
  std::snprintf(other, sizeof other, "OTHER %d", kind);
  return other;
}

// ---- the classes' texts ----------------------------------------------------------------------

using Router = void (*)(MethodContext *, const char *, int, void *, void *);

// What the printers of one chronological class need of it: the text of one value, its sizes, its
// names and router, and where its collection printers differ from the others'.
struct ChronoClass {
  int classNumber;
  const char *source;       // the source word of the runtime's debug option
  int32_t areaBytes;        // the area a collection's element is fetched into
  int32_t keptBytes;        // what an element keeps of the body
  bool nilSetAsText;        // a NIL collection as text: "NIL", or a NIL result
  int32_t overflow;         // the warning of a collection text that does not fit
  const char *printName;    // one value to a stream
  const char *textName;     // one value as text
  const char *setTextName;  // a collection as text
  const char *shortWrite;   // the operation a short write of one value reports
  Router router;
  // The bytes of one value's text and its zero, by the session's formats.
  int (*textSize)(const LocaleRecord *locale);
  // One value's text into buffer of size bytes: 0 or a code, reported by reportText under the
  // caller's name; a class without reportText reports its own codes.
  int (*text)(MethodContext *ctx, const void *body, char *buffer, int size, const LocaleRecord *locale);
  void (*reportText)(MethodContext *ctx, const char *name, int code, const LocaleRecord *locale,
                     int size);
  const char *(*format)(const LocaleRecord *locale);  // the format reports carry, or null
};

extern const ChronoClass kDate, kTime, kTimeStamp;

// The session locale, or 1204497 reported through the class's router under name.
int sessionLocale(MethodContext *ctx, const ChronoClass &cls, const char *name, LocaleRecord **locale);

// One value on a stream: "NIL", or its text written whole (a short write reported as a file error
// under the class's print name). 0 or the reported code.
int printOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, FILE *stream,
             const char *fileName);
// One value as text: copied to destination (toBuffer 1) or made the String result (a NIL value
// gives "NIL", or a NIL result). 0 or the reported code.
int textOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, ResultArea *area,
            ValueCell *result, char *destination, int toBuffer);
// One value's text appended to dst through the 65,535-character guard: 0, -1 when it does not
// fit, or the reported code.
int appendOne(MethodContext *ctx, const ChronoClass &cls, const ValueCell *value, char *dst);
// A collection on a stream, its elements between braces. 0 or the reported code.
int printSet(MethodContext *ctx, const ChronoClass &cls, ValueCell *collection, FILE *stream,
             const char *methodName, const char *fileName, const char *kindWord);

// The Bag, Set, Array and List PRINT, PRINTTOFILE and CONVERTTOSTRING of a class.
struct EntryFacts {
  const char *name;      // the reported self-name
  const char *method;    // PRINT, PRINTTOFILE or CONVERTTOSTRING
  const char *kindWord;  // "Bag", "Set", "Array" or "List"
};
int collectionMethod(MethodContext *ctx, const ChronoClass &cls, const EntryFacts &entry,
                     ValueCell **argv, ResultArea *area, ValueCell *result);

// The TimeStamp's text: its local date and its time, one blank between; each failure reported
// under "vql_RovINfPrintTimeStamp".
int timeStampText(MethodContext *ctx, const void *body, char *buffer, int size,
                  const LocaleRecord *locale);
// A TimeStamp's date moved to the local date of its stored time; failures reported under
// "timeStampDateToLocal".
int timeStampDateToLocal(MethodContext *ctx, TimeStampValue *value);

}  // namespace kyt::chrono
