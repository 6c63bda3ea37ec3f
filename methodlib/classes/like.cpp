// Pattern matching: the two readers that turn a pattern and a subject into units, the matcher,
// and String LIKE and ODBC_LIKE.
//
// The matcher keeps one retry point, the latest many wildcard, instead of a stack of them: on a
// mismatch it lengthens that wildcard's run by one unit and goes on after it. Lengthening an
// earlier run can never help once the latest one cannot (anything that matches after the
// earlier run also matches after the latest one, started further left), so when the latest run
// reaches the end of the subject the answer is no. This takes O(n x m) steps for a subject of n
// and a pattern of m units, where retrying every earlier run takes exponential time.
#define KYT_SITE_OFFSET 2000  // shares its file number with the other String sources
#include <kytmethod/strings.h>

#include <cstring>
#include <string_view>

#include "strings_internal.h"

namespace kyt::strings {

namespace {

constexpr int kPending = 127;  // many wildcards that one path may pass with subject left

constexpr StringUnit kEnd{0, 0};
constexpr StringUnit kMany{92, 42};
constexpr StringUnit kOne{92, 63};

constexpr bool same(StringUnit a, StringUnit b) { return a.first == b.first && a.second == b.second; }

bool startsWith(const char *text, const char *prefix, size_t length) {
  return length && std::strncmp(text, prefix, length) == 0;
}

size_t lengthOf(const char *s) { return s ? std::strlen(s) : 0; }

enum class Reading { ByChar, ByByte };

// The units of a subject: one per byte, or by character a byte of 128 or more with the byte
// after it. A lead byte right before the terminator stands alone.
void readSubject(const unsigned char *s, StringUnit *out, Reading how) {
  while (*s) {
    if (how == Reading::ByChar && *s >= 128 && s[1]) {
      *out++ = StringUnit{s[0], s[1]};
      s += 2;
    } else {
      *out++ = StringUnit{0, *s++};
    }
  }
  *out = kEnd;
}

// The units of a pattern; false for an escape that is followed by none of escape, many, one.
bool readPattern(const char *p, StringUnit *out, const char *escape, const char *many,
                 const char *one, Reading how) {
  const size_t escapeLength = lengthOf(escape), manyLength = lengthOf(many), oneLength = lengthOf(one);
  while (*p) {
    const auto b = static_cast<unsigned char>(*p);
    if (startsWith(p, escape, escapeLength)) {
      p += escapeLength;
      const char *literal = startsWith(p, escape, escapeLength) ? escape
                            : startsWith(p, many, manyLength)   ? many
                            : startsWith(p, one, oneLength)     ? one
                                                                : nullptr;
      if (!literal) return false;
      *out++ = StringUnit{0, static_cast<unsigned char>(*literal)};
      p += std::strlen(literal);
    } else if (startsWith(p, many, manyLength)) {
      *out++ = kMany;
      p += manyLength;
    } else if (startsWith(p, one, oneLength)) {
      *out++ = kOne;
      p += oneLength;
    } else if (b >= 128 && p[1]) {
      // The second byte of a two-byte character is never a wildcard or an escape.
      const auto second = static_cast<unsigned char>(p[1]);
      if (how == Reading::ByChar) {
        *out++ = StringUnit{b, second};
      } else {
        *out++ = StringUnit{0, b};
        *out++ = StringUnit{0, second};
      }
      p += 2;
    } else {
      *out++ = StringUnit{0, b};
      ++p;
    }
  }
  *out = kEnd;
  return true;
}

// Both readers: the unit buffers, taken and returned here, and the matcher's answer.
int readAndMatch(MethodContext *ctx, const char *subject, const char *pattern, const char *escape,
                 const char *many, const char *one, Reading how) {
  Area patternUnits(ctx, KYT_RESULT_AREA_POOL), subjectUnits(ctx, KYT_RESULT_AREA_POOL);
  const size_t patternLength = std::strlen(pattern), subjectLength = std::strlen(subject);
  if (int st = KYT_TAKE_INTO(patternUnits, static_cast<int32_t>(patternLength * 2 + 2))) return st;
  if (int st = KYT_TAKE_INTO(subjectUnits, static_cast<int32_t>(subjectLength * 2 + 2))) return st;
  auto *p = patternUnits.get<StringUnit>();
  auto *s = subjectUnits.get<StringUnit>();
  if (!readPattern(pattern, p, escape, many, one, how)) return -1;
  readSubject(reinterpret_cast<const unsigned char *>(subject), s, how);
  return matchUnits(s, p, kPending);
}

}  // namespace

int matchUnits(const StringUnit *s, const StringUnit *p, int bound) {
  size_t P = 0, S = 0;
  bool retry = false;           // a many wildcard has been passed with subject left
  size_t retryP = 0, retryS = 0; // that wildcard and where its run starts now
  int passed = 0, retryPassed = 0;
  for (;;) {
    if (same(p[P], kEnd)) {
      if (same(s[S], kEnd)) return 1;
    } else if (same(s[S], kEnd)) {
      // A many wildcard matches the empty rest.
      if (same(p[P], kMany)) {
        ++P;
        continue;
      }
    } else if (same(p[P], kMany)) {
      if (passed == bound) return -2;
      retry = true;
      retryP = P;
      retryS = S;
      retryPassed = ++passed;
      ++P;
      continue;
    } else if (same(p[P], kOne) || same(p[P], s[S])) {
      ++P;
      ++S;
      continue;
    }
    // A mismatch: the latest run grows by one unit while there is subject left for it.
    if (!retry || same(s[retryS], kEnd)) return 0;
    S = ++retryS;
    P = retryP + 1;
    passed = retryPassed;
  }
}

// LIKE (receiver, pattern, escapeCharacter) with "*" and "?", two-byte characters; ODBC_LIKE
// (receiver, pattern, escape) with "%" and "_", byte by byte, and SQL's NIL for NIL LIKE NIL.
int like(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
         ValueCell *result) {
  const bool odbc = std::string_view(self.method) == "ODBC_LIKE";
  const char *name = self.reportName;
  const ValueCell *receiver = argv[0], *pattern = argv[1], *escape = argv[2];
  if (isNil(pattern)) {
    *result = isNil(receiver) && !odbc ? vql_TrueOid : vql_NilOid;
    return 0;
  }
  if (isNil(receiver)) {
    *result = vql_FalseOid;
    return 0;
  }
  const char *escapeText = isNil(escape) ? nullptr : text(escape);
  if (escapeText && std::strlen(escapeText) != 1) {
    if (odbc) return report(ctx, KYT_HERE(file::OdbcLike), msg::BadEscapeLength, name);
    return report(ctx, KYT_HERE(file::StringText), msg::BadEscapeLength, name, Str{"escapeCharacter"});
  }
  const char *many = odbc ? "%" : "*";
  const int answer =
      odbc ? vql_RovINfStringMatchByByte(ctx, text(receiver), text(pattern), escapeText, many, "_")
           : vql_RovINfStringMatchByChar(ctx, text(receiver), text(pattern), escapeText, many, "?");
  switch (answer) {
    case 1: *result = vql_TrueOid; return 0;
    case 0: *result = vql_FalseOid; return 0;
    case -1:
      return report(ctx, odbc ? KYT_HERE(file::OdbcLike) : KYT_HERE(file::StringText),
                    msg::BadEscapeSequence, name);
    case -2:
      return report(ctx, odbc ? KYT_HERE(file::OdbcLike) : KYT_HERE(file::StringText),
                    msg::TooManyPending, name, Str{many}, Num{kPending + 1});
    default:
      return answer;  // a failed allocation, reported where it failed
  }
}

}  // namespace kyt::strings

using namespace kyt;
using namespace kyt::strings;

KYT_EXPORT int vql_RovINfStringMatchByChar(MethodContext *ctx, const char *subject,
                                           const char *pattern, const char *escape,
                                           const char *many, const char *one) {
  return readAndMatch(ctx, subject, pattern, escape, many, one, Reading::ByChar);
}

KYT_EXPORT int vql_RovINfStringMatchByByte(MethodContext *ctx, const char *subject,
                                           const char *pattern, const char *escape,
                                           const char *many, const char *one) {
  return readAndMatch(ctx, subject, pattern, escape, many, one, Reading::ByByte);
}

KYT_EXPORT int vql_RovINfStringMatch(MethodContext *, const StringUnit *subject,
                                     const StringUnit *pattern) {
  return matchUnits(subject, pattern, kPending);
}
