// What the Date, Time and TimeStamp sources share: result bodies that go back to the pool on
// failure, and the session's zone as records take it.
#pragma once

#include <kytmethod/date_messages.h>
#include <kytmethod/dates.h>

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

}  // namespace kyt::chrono
