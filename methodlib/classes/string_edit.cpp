// String editing: cutting, padding, trimming, searching, replacing, case and blanks; the result
// buffer that these methods share with other classes, and their error router.
//
// Positions and counts are bytes. Case, white-space trims and SQUEEZE test characters by the
// current locale: in a locale whose characters can take several bytes, each character is kept
// whole and only one-byte characters are tested or changed.
#include <kytmethod/strings.h>
#include <server/kyt.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "collections_engine.h"
#include "routers.h"
#include "strings_internal.h"

namespace kyt::strings {

namespace {

constexpr int kFile = file::StringEdit;

// What an area without room gives: an empty text that is never written.
constexpr char kNoRoom[1] = "";

constexpr RouterRow kErrorRows[] = {{msg::OutOfRange, true},     {msg::ArgOutOfRange, true},
                                    {msg::EmptyPadString, true}, {msg::AngleOutOfRange, true},
                                    {msg::LogOfZero, true}};

// ---- characters by the current locale ----------------------------------------------------------

bool multibyte() { return MB_CUR_MAX > 1; }

// The bytes of the character at s, of the left bytes there: 1 in a single-byte locale, and for a
// byte that starts no valid character.
size_t charLength(const char *s, size_t left, std::mbstate_t &state) {
  if (!multibyte() || left == 0) return 1;
  const size_t n = std::mbrlen(s, left, &state);
  if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
    state = std::mbstate_t{};
    return 1;
  }
  return n;
}

enum class Test { Space, Upper, Lower };

// A one-byte character of the class, always taken as unsigned.
bool is(Test t, unsigned char b) {
  if (multibyte()) {
    const wint_t w = std::btowc(b);
    if (w == WEOF) return false;
    return t == Test::Space ? std::iswspace(w) : t == Test::Upper ? std::iswupper(w) : std::iswlower(w);
  }
  return t == Test::Space ? std::isspace(b) : t == Test::Upper ? std::isupper(b) : std::islower(b);
}

// The characters of a text one after another: where each starts and how many bytes it has.
class Characters {
 public:
  Characters(const char *s, size_t n) : s_(s), n_(n) {}
  bool more() const { return at_ < n_; }
  size_t at() const { return at_; }
  size_t length() { return charLength(s_ + at_, n_ - at_, state_); }
  // A one-byte character of the class.
  bool single(Test t, size_t len) const { return len == 1 && is(t, static_cast<unsigned char>(s_[at_])); }
  void next(size_t len) { at_ += len; }

 private:
  const char *s_;
  size_t n_;
  size_t at_ = 0;
  std::mbstate_t state_{};
};

// The longest start of the n bytes at s, at most limit bytes, that cuts no character.
size_t wholeCharacters(const char *s, size_t n, size_t limit) {
  if (!multibyte()) return std::min(n, limit);
  Characters c(s, n);
  size_t whole = 0;
  while (c.more()) {
    const size_t len = c.length();
    if (c.at() + len > limit) break;
    c.next(len);
    whole = c.at();
  }
  return whole;
}

// ---- results --------------------------------------------------------------------------------------

int clampLength(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

// A result of the n bytes at s: cut at the helper's length, keeping whole characters where
// whole is set.
int copyResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
               const char *s, size_t n, bool whole = false) {
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, name, area, n, &out, &len)) return st;
  const size_t kept = whole ? wholeCharacters(s, n, static_cast<size_t>(len)) : static_cast<size_t>(len);
  std::memcpy(out, s, kept);
  giveText(result, out, static_cast<int>(kept));
  return 0;
}

// Pieces written one after another, never beyond the helper's length.
class Writer {
 public:
  Writer(char *out, int len) : out_(out), room_(static_cast<size_t>(len)) {}
  void add(const char *s, size_t n) {
    n = std::min(n, room_ - length_);
    std::memcpy(out_ + length_, s, n);
    length_ += n;
  }
  // n bytes of the pad text repeated from its first byte.
  void repeat(const char *s, size_t sn, size_t n) {
    for (size_t i = 0; i < n && length_ < room_; ++i) out_[length_++] = s[i % sn];
  }
  bool full() const { return length_ == room_; }
  int length() const { return static_cast<int>(length_); }

 private:
  char *out_;
  size_t room_;
  size_t length_ = 0;
};

// 1204503 reported through the router with the argument's name.
int negative(MethodContext *ctx, const char *name, const char *argName) {
  vql_RovINfStringError(ctx, name, msg::OutOfRange, argName);
  return msg::OutOfRange;
}

}  // namespace

int resultBuffer(MethodContext *ctx, const char *name, ResultArea *area, size_t n, char **out,
                 int *len) {
  *len = clampLength(n);
  return vql_RovINfstringGetArea(ctx, name, out, area, len);
}

void giveText(ValueCell *result, char *out, int len) {
  if (out != kNoRoom) out[len] = '\0';
  *result = cellOf(KYT_STRING, out);
}

// ---- LEFT, RIGHT, SUBSTRING, INSERT ------------------------------------------------------------

int left(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
         ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "n")) return st;
  if (intArg(argv[1]) < 0) return negative(ctx, name, "n");
  const char *s = text(argv[0]);
  return copyResult(ctx, name, area, result, s, std::min(std::strlen(s), static_cast<size_t>(intArg(argv[1]))));
}

int right(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
          ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "n")) return st;
  if (intArg(argv[1]) < 0) return negative(ctx, name, "n");
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s);
  char *out = nullptr;
  int len = 0;
  const size_t count = std::min(length, static_cast<size_t>(intArg(argv[1])));
  if (int st = resultBuffer(ctx, name, area, count, &out, &len)) return st;
  // A lowered count keeps the rightmost bytes.
  std::memcpy(out, s + length - static_cast<size_t>(len), static_cast<size_t>(len));
  giveText(result, out, len);
  return 0;
}

int substring(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "startPosition")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "len")) return st;
  const int32_t start = intArg(argv[1]), count = intArg(argv[2]);
  if (count < 0) return negative(ctx, name, "len");
  if (start < 0) return negative(ctx, name, "startPosition");
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s);
  if (static_cast<size_t>(start) >= length) {
    setNil(result);
    return 0;
  }
  return copyResult(ctx, name, area, result, s + start,
                    std::min(static_cast<size_t>(count), length - static_cast<size_t>(start)));
}

int insert(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
           ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "string")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "startPosition")) return st;
  if (intArg(argv[2]) < 0) return negative(ctx, name, "startPosition");
  const char *s = text(argv[0]), *piece = text(argv[1]);
  const size_t length = std::strlen(s), pieceLength = std::strlen(piece);
  const size_t start = std::min(length, static_cast<size_t>(intArg(argv[2])));
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, name, area, length + pieceLength, &out, &len)) return st;
  Writer w(out, len);
  w.add(s, start);
  w.add(piece, pieceLength);
  w.add(s + start, length - start);
  giveText(result, out, w.length());
  return 0;
}

// ---- case, pads, trims, blanks ---------------------------------------------------------------------

int changeCase(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
               ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const bool lower = std::string_view(self.method) == "CONVERTTOLOWER";
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s);
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, self.reportName, area, length, &out, &len)) return st;
  const size_t kept = wholeCharacters(s, length, static_cast<size_t>(len));
  Characters c(s, kept);
  while (c.more()) {
    const size_t at = c.at(), n = c.length();
    std::memcpy(out + at, s + at, n);
    if (c.single(lower ? Test::Upper : Test::Lower, n))
      out[at] = static_cast<char>(static_cast<unsigned char>(s[at]) + (lower ? 32 : -32));
    c.next(n);
  }
  giveText(result, out, static_cast<int>(kept));
  return 0;
}

// LEFTPAD and RIGHTPAD (len, padString): the text padded to len with the pad text repeated,
// never shortened.
int pad(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
        ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const bool leftPad = std::string_view(self.method) == "LEFTPAD";
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "len")) return st;
  const int32_t wanted = intArg(argv[1]);
  const char *padText = isNil(argv[2]) ? " " : text(argv[2]);
  auto emptyPad = [&] {
    vql_RovINfStringError(ctx, name, msg::EmptyPadString, "padString");
    return msg::EmptyPadString;
  };
  // The two test their arguments in opposite orders.
  if (leftPad) {
    if (wanted < 0) return negative(ctx, name, "len");
    if (!*padText) return emptyPad();
  } else {
    if (!*padText) return emptyPad();
    if (wanted < 0) return negative(ctx, name, "len");
  }
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s), padLength = std::strlen(padText);
  char *out = nullptr;
  int len = 0;
  const size_t target = std::max(length, static_cast<size_t>(wanted));
  if (int st = resultBuffer(ctx, name, area, target, &out, &len)) return st;
  const size_t part = std::min(length, static_cast<size_t>(len));
  Writer w(out, len);
  if (leftPad) w.repeat(padText, padLength, static_cast<size_t>(len) - part);
  w.add(s, part);
  if (!leftPad) w.repeat(padText, padLength, static_cast<size_t>(len) - part);
  giveText(result, out, w.length());
  return 0;
}

// LEFTTRIM and RIGHTTRIM (trim): NIL trims white space; a text trims its whole repetitions.
int trim(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
         ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const bool fromLeft = std::string_view(self.method) == "LEFTTRIM";
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s);
  size_t from = 0, to = length;
  if (isNil(argv[1])) {
    Characters c(s, length);
    bool found = false;
    while (c.more()) {
      const size_t n = c.length();
      if (!c.single(Test::Space, n)) {
        if (!found) from = c.at();
        found = true;
        to = c.at() + n;
        if (fromLeft) break;
      }
      c.next(n);
    }
    if (!found) from = to = fromLeft ? length : 0;
    if (fromLeft) to = length;
    else from = 0;
  } else if (const char *t = text(argv[1]); *t) {
    const size_t tl = std::strlen(t);
    size_t i = 0;
    if (fromLeft) {
      while (i < length && s[i] == t[i % tl]) ++i;
      from = i - i % tl;
    } else {
      while (i < length && s[length - 1 - i] == t[tl - 1 - i % tl]) ++i;
      to = length - (i - i % tl);
    }
  }
  return copyResult(ctx, self.reportName, area, result, s + from, to - from, isNil(argv[1]));
}

int squeeze(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
            ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *s = text(argv[0]);
  const size_t length = std::strlen(s);
  // One walk to measure the text, one to write it within the helper's length.
  auto walk = [&](auto emit) {
    Characters c(s, length);
    bool blank = false, any = false;
    while (c.more()) {
      const size_t n = c.length();
      if (c.single(Test::Space, n)) {
        blank = any;
      } else {
        if (blank && !emit(" ", 1)) return;
        if (!emit(s + c.at(), n)) return;
        blank = false;
        any = true;
      }
      c.next(n);
    }
  };
  size_t total = 0;
  walk([&](const char *, size_t n) { total += n; return true; });
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, self.reportName, area, total, &out, &len)) return st;
  size_t written = 0;
  walk([&](const char *piece, size_t n) {
    if (written + n > static_cast<size_t>(len)) return false;  // no character is cut
    std::memcpy(out + written, piece, n);
    written += n;
    return true;
  });
  giveText(result, out, static_cast<int>(written));
  return 0;
}

// ---- searching --------------------------------------------------------------------------------------

namespace {
constexpr StatusRow kAddRows[] = {{KYT_ST_DUPLICATE, msg::NotAddedDuplicate, KYT_HERE(kFile)}};

// The next occurrence of n bytes at or after from, in linear time; null when there is none.
const char *find(const char *s, size_t length, size_t from, const char *what, size_t n) {
  return static_cast<const char *>(memmem(s + from, length - from, what, n));
}
}  // namespace

int replace(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
            ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "string1")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[3], "replaceAll")) return st;
  const char *s = text(argv[0]), *old = text(argv[1]);
  const char *with = isNil(argv[2]) ? "" : text(argv[2]);
  const bool all = boolArg(argv[3]) != 0;
  const size_t length = std::strlen(s), oldLength = std::strlen(old), withLength = std::strlen(with);
  // The largest text the replacements can make, in 64 bits: it may pass any 32-bit count.
  uint64_t size = length;
  if (oldLength && withLength >= oldLength)
    size = length + static_cast<uint64_t>(length / oldLength) * (withLength - oldLength);
  char *out = nullptr;
  int len = 0;
  if (int st = resultBuffer(ctx, name, area, std::min<uint64_t>(size, INT_MAX), &out, &len)) return st;
  Writer w(out, len);
  size_t at = 0;
  while (oldLength && !w.full()) {
    const char *hit = find(s, length, at, old, oldLength);
    if (!hit) break;
    const size_t offset = static_cast<size_t>(hit - s);
    w.add(s + at, offset - at);
    w.add(with, withLength);
    at = offset + oldLength;
    if (!all) break;
  }
  w.add(s + at, length - at);
  giveText(result, out, w.length());
  return 0;
}

int position(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
             ValueCell *result) {
  if (nilReceiver(argv, result)) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "string")) return st;
  // Without a call target the type parameters stay cleared.
  DecimalTypeInfo typeParameters{};
  vql_OtlGetTargetDecimal(ctx, &typeParameters);
  const ValueCell integerClass{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_INTEGER}};
  NewCollection bag(ctx);
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &integerClass, 4, 4, &typeParameters, 1, 0,
                                        KYT_BAG, 0, &bag.cell))
    return report(ctx, KYT_HERE(kFile), st, name);
  const char *s = text(argv[0]), *what = text(argv[1]);
  const size_t length = std::strlen(s), n = std::strlen(what);
  for (size_t at = 0; n && at < length;) {
    const char *hit = find(s, length, at, what, n);
    if (!hit) break;
    const ValueCell element = cellOf(KYT_INTEGER, static_cast<int32_t>(hit - s));
    if (int st = vql_OtlStAddVal(ctx, &bag.cell, &element, 0))
      return reportMapped(ctx, KYT_HERE(kFile), name, st, kAddRows);
    at = static_cast<size_t>(hit - s) + n;  // occurrences do not overlap
  }
  *result = bag.keep();
  return 0;
}

}  // namespace kyt::strings

using namespace kyt;

KYT_EXPORT int vql_RovINfstringGetArea(MethodContext *ctx, const char *methodName, char **out,
                                       ResultArea *area, int *len) {
  if (*len < 0) *len = 0;
  if (area) {
    if (area->capacity <= 0) {
      warn(ctx, KYT_HERE(strings::kFile), msg::StringCutToArea, methodName);
      *len = 0;
      *out = const_cast<char *>(strings::kNoRoom);
      return 0;
    }
    if (*len >= area->capacity) {
      warn(ctx, KYT_HERE(strings::kFile), msg::StringCutToArea, methodName);
      *len = area->capacity - 1;
    }
    *out = area->buffer;
    return 0;
  }
  if (*len > KYT_STRING_LIMIT) {
    *len = KYT_STRING_LIMIT;
    warn(ctx, KYT_HERE(strings::kFile), msg::StringTooLong, methodName);
  }
  return KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, *len + 1, out);
}

KYT_EXPORT void vql_RovINfStringError(MethodContext *ctx, const char *methodName, int code,
                                      const char *argumentName) {
  route(ctx, KYT_HERE(strings::kFile), strings::kErrorRows, methodName, code, argumentName);
}
