// The method frame: what every entry point and shared operation of the library uses to report,
// to take areas, to test its arguments and to hand back its result.
#pragma once

#include <kytmethod/messages.h>
#include <kytmethod/records.h>
#include <server/arealib.h>
#include <server/kytrov.h>

#include <cstring>
#include <tuple>

#define KYT_EXPORT extern "C" __attribute__((visibility("default")))

namespace kyt {

// ---- reports -----------------------------------------------------------------------------------

// Typed inserts of a report; each becomes one tag and value of the runtime's insert list.
struct Str { const char *text; };
struct ClassName { const char *text; };  // only right after the Str that names its family
struct Num { int32_t value; };

inline auto insertPair(Str s) { return std::make_tuple(int{KYT_INSERT_STRING}, s.text); }
inline auto insertPair(ClassName c) { return std::make_tuple(int{KYT_INSERT_CLASS}, c.text); }
inline auto insertPair(Num n) { return std::make_tuple(int{KYT_INSERT_INT}, int{n.value}); }

// Reports code once through the runtime and gives it back, so a site reads
// `return report(ctx, KYT_HERE(kFile), msg::X, name, Str{"element"});`.
template <class... Inserts>
int report(MethodContext *ctx, int32_t location, int32_t code, const char *name,
           Inserts... inserts) {
  std::apply([&](auto... args) { vql_RvbError(ctx, location, code, name, args..., 0); },
             std::tuple_cat(insertPair(inserts)...));
  return code;
}

// A warning is reported the same way, and the operation goes on to answer 0.
template <class... Inserts>
void warn(MethodContext *ctx, int32_t location, int32_t code, const char *name,
          Inserts... inserts) {
  report(ctx, location, code, name, inserts...);
}

// ---- areas -------------------------------------------------------------------------------------

// Takes a block; on failure reports through the runtime and answers the code it gives.
// Nothing is written through block on failure.
template <class T>
int takeArea(MethodContext *ctx, int pool, int32_t size, int32_t *siteWord, T **block) {
  void *p = nullptr;
  if (vql_GetArea(ctx, pool, size, siteWord, &p) != 0) return vql_RvbErrArea(ctx, pool);
  *block = static_cast<T *>(p);
  return 0;
}

// A block that goes back to its pool when the owner leaves scope, unless kept.
class Area {
 public:
  Area(MethodContext *ctx, int pool) : ctx_(ctx), pool_(pool) {}
  Area(const Area &) = delete;
  Area &operator=(const Area &) = delete;
  ~Area() { reset(); }

  template <class T = char>
  T *get() const { return static_cast<T *>(block_); }
  void **slot() { return &block_; }
  // The block now belongs to the result: the owner no longer frees it.
  template <class T = char>
  T *keep() {
    T *p = static_cast<T *>(block_);
    block_ = nullptr;
    return p;
  }
  void reset() {
    if (block_) vql_FreeArea(ctx_, pool_, block_);
    block_ = nullptr;
  }
  int pool() const { return pool_; }
  MethodContext *context() const { return ctx_; }

 private:
  MethodContext *ctx_;
  int pool_;
  void *block_ = nullptr;
};

int takeInto(Area &area, int32_t size, int32_t *siteWord);

}  // namespace kyt

// Every site that takes an area has a word of its own, zero at load.
#define KYT_SITE_WORD() ([]() -> int32_t * { static int32_t word = 0; return &word; }())
#define KYT_TAKE(ctx, pool, size, block) ::kyt::takeArea((ctx), (pool), (size), KYT_SITE_WORD(), (block))
#define KYT_TAKE_INTO(area, size) ::kyt::takeInto((area), (size), KYT_SITE_WORD())

namespace kyt {

// ---- cells and argument checks ---------------------------------------------------------------

inline bool isNil(const ValueCell *c) { return c->classNumber == KYT_NIL; }
inline bool isEmpty(const ValueCell *c) { return c->classNumber == KYT_EMPTY; }
inline void setNil(ValueCell *result) { *result = vql_NilOid; }

inline ValueCell cellOf(uint16_t classNumber, void *body) {
  ValueCell c{KYT_SYSTEM_FAMILY, classNumber, 0, {}};
  c.payload.p = body;
  return c;
}
inline ValueCell cellOf(uint16_t classNumber, int32_t value) {
  ValueCell c{KYT_SYSTEM_FAMILY, classNumber, 0, {}};
  c.payload.i = value;
  return c;
}

// A Boolean flag is the payload's first byte, sign-extended; Short its low 16 bits.
inline int boolArg(const ValueCell *c) { return c->payload.b; }
inline int16_t shortArg(const ValueCell *c) { return c->payload.s; }
inline int32_t intArg(const ValueCell *c) { return c->payload.i; }

// 0, or 1204993 reported with the argument's name when the argument is NIL.
inline int requireArg(MethodContext *ctx, int32_t location, const char *name,
                      const ValueCell *arg, const char *argName) {
  if (!isNil(arg)) return 0;
  return report(ctx, location, msg::NilArgument, name, Str{argName});
}

// Gives back the result-pool blocks of a value that the object table handed out (a body and the
// bytes or digits behind it), except the caller's own buffers named in keep; the cell becomes NIL.
inline void freeHandedOut(MethodContext *ctx, ValueCell &cell, const void *keep1 = nullptr,
                          const void *keep2 = nullptr) {
  auto giveBack = [&](void *block) {
    if (block && block != keep1 && block != keep2) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, block);
  };
  void *body = cell.payload.p;
  switch (cell.classNumber) {
    case KYT_BYTESEQUENCE: giveBack(static_cast<ByteSequenceValue *>(body)->bytes); giveBack(body); break;
    // The object table gives the digits a block of their own, even with a caller's area.
    case KYT_DECIMAL: giveBack(static_cast<DecimalValue *>(body)->digits); giveBack(body); break;
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP: case KYT_STRING: giveBack(body); break;
    default: break;
  }
  cell = ValueCell{0, KYT_NIL, 0, {}};
}

// ---- results -------------------------------------------------------------------------------------

// A String result by the rules of the result area (cuts and their warnings).
int stringResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
                 const char *text, size_t length);
// A ByteSequence result by the rules of the result area: the bytes, then those of second.
int bytesResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
                const uint8_t *bytes, size_t length, const uint8_t *second = nullptr,
                size_t secondLength = 0);

}  // namespace kyt
