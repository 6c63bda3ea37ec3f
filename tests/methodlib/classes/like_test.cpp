// Pattern matching: LIKE and ODBC_LIKE with their readers, the NIL answers, escapes, two-byte
// characters, the bound on pending wildcards, and the matcher beside a literal backtracking one.
#include <server/standin.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "backtracking.h"
#include "strings_internal.h"
#include "strings_support.h"

namespace {

using kyttest::StandIn;
using strtest::call;
using strtest::reported;
using strtest::textOf;

constexpr const char *kLike = "VQL_MTD_STRING_I_LIKE";
// The tests compare these two as pointers, not as texts, so a table or loop has to use the
// constants themselves; an equal literal might not count as ODBC_LIKE.
constexpr const char *kOdbc = "VQL_MTD_STRING_I_ODBC_LIKE";

// The same pattern for ODBC_LIKE: '*' becomes '%' and '?' becomes '_'.
std::string odbcPattern(std::string p) {
  for (char &c : p) c = c == '*' ? '%' : c == '?' ? '_' : c;
  return p;
}

// Builds the argument cells for both methods. A null pointer stands for NIL, which keeps a missing
// pattern or escape apart from an empty one.
class Like : public StandIn {
 protected:
  ValueCell str(const char *s) { return s ? values().string(s) : values().nil(); }
  kythost::CallResult like(const char *method, const char *subject, const std::string *pattern,
                           const char *escape) {
    return call(method, {str(subject), pattern ? values().string(*pattern) : values().nil(), str(escape)});
  }
};

// The answers both readers agree on, each written with its own wildcards.
TEST_F(Like, AnswersOfBothReaders) {
  struct Case { const char *subject, *pattern, *escape; const char *answer; };
  const Case cases[] = {
      {"abc", "a*", nullptr, "TRUE"},      {"abc", "*c", nullptr, "TRUE"},
      {"abc", "a?c", nullptr, "TRUE"},     {"abc", "ab", nullptr, "FALSE"},
      {"", "*", nullptr, "TRUE"},          {"", "?", nullptr, "FALSE"},
      {"", "", nullptr, "TRUE"},           {"a", "", nullptr, "FALSE"},
      {"abc", "*b*", nullptr, "TRUE"},     {"abc", "***", nullptr, "TRUE"},
      {"abcbc", "*bc", nullptr, "TRUE"},   {"abcbd", "*bc", nullptr, "FALSE"},
      {"aXbXc", "*X*X*", nullptr, "TRUE"}, {"aXbc", "*X*X*", nullptr, "FALSE"},
      {"mississippi", "m*iss*ppi", nullptr, "TRUE"}, {"mississippi", "m*iss*pi*p", nullptr, "FALSE"},
      {"back\\slash", "*\\*", nullptr, "TRUE"}, {"ab", "a?*", nullptr, "TRUE"},
      {"a*c", "a!*c", "!", "TRUE"},        {"abc", "a!*c", "!", "FALSE"},
      {"a?c", "a!?c", "!", "TRUE"},        {"abc", "a!?c", "!", "FALSE"},
      {"a!c", "a!!c", "!", "TRUE"},        {"a!c", "a!*", "!", "FALSE"},
      {"AbC", "abc", nullptr, "FALSE"},
  };
  for (const Case &c : cases)
    for (const char *method : {kLike, kOdbc}) {
      const std::string pattern = method == kOdbc ? odbcPattern(c.pattern) : c.pattern;
      // The subject is translated as well, because some subjects hold a wildcard as plain text:
      // "a*c" against "a!*c" becomes "a%c" against "a!%c", and the answer stays TRUE.
      const std::string subject = method == kOdbc ? odbcPattern(c.subject) : c.subject;
      SCOPED_TRACE(std::string(method) + " '" + subject + "' '" + pattern + "'");
      auto r = like(method, subject.c_str(), &pattern, c.escape);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.reports.empty());
      EXPECT_EQ(textOf(r.result), c.answer);
    }
}

// A NIL subject or pattern settles the answer before the escape is examined: "too long" would be a
// fault by its length, yet nothing is reported. The methods differ when both are NIL, where LIKE
// answers TRUE and ODBC_LIKE NIL. A NIL subject against a real pattern is FALSE, not NIL.
TEST_F(Like, NilAnswersComeBeforeAnyOtherTest) {
  struct Case { const char *subject; const char *pattern; const char *like, *odbc; };
  const Case cases[] = {
      {nullptr, nullptr, "TRUE", "NIL"},
      {nullptr, "x", "FALSE", "FALSE"},
      {"x", nullptr, "NIL", "NIL"},
  };
  for (const Case &c : cases)
    for (const char *escape : {static_cast<const char *>(nullptr), "too long"}) {
      SCOPED_TRACE(std::string(c.subject ? c.subject : "NIL") + " " + (c.pattern ? c.pattern : "NIL"));
      const std::string pattern = c.pattern ? c.pattern : "";
      auto r = like(kLike, c.subject, c.pattern ? &pattern : nullptr, escape);
      EXPECT_EQ(textOf(r.result), c.like);
      EXPECT_TRUE(r.reports.empty());
      r = like(kOdbc, c.subject, c.pattern ? &pattern : nullptr, escape);
      EXPECT_EQ(textOf(r.result), c.odbc);
      EXPECT_TRUE(r.reports.empty());
    }
}

// An escape must be exactly one byte, so an empty one fails like a long one. Within the pattern it
// must be followed by itself or by a wildcard of the same method: "a!*" is a fault for ODBC_LIKE
// because * means nothing special there, and "ab!" because nothing follows.
TEST_F(Like, EscapeFaults) {
  struct Case { const char *method, *pattern, *escape; std::string report; };
  const Case cases[] = {
      {kLike, "a*", "!!", "E 1205142 escape is not one byte [VQL_MTD_STRING_I_LIKE] @18 {\"escapeCharacter\"}"},
      {kLike, "a*", "", "E 1205142 escape is not one byte [VQL_MTD_STRING_I_LIKE] @18 {\"escapeCharacter\"}"},
      {kOdbc, "a%", "!!", "E 1205142 escape is not one byte [VQL_MTD_STRING_I_ODBC_LIKE] @26"},
      {kLike, "ab!", "!", "E 1205143 escape followed by no escape or wildcard [VQL_MTD_STRING_I_LIKE] @18"},
      {kLike, "a!x", "!", "E 1205143 escape followed by no escape or wildcard [VQL_MTD_STRING_I_LIKE] @18"},
      {kOdbc, "a!*", "!", "E 1205143 escape followed by no escape or wildcard [VQL_MTD_STRING_I_ODBC_LIKE] @26"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.pattern + " " + c.escape);
    const std::string pattern = c.pattern;
    auto r = like(c.method, "abc", &pattern, c.escape);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(reported(r), std::vector<std::string>{c.report});
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// LIKE reads a byte of 128 or more and the next as one character; ODBC_LIKE reads bytes, and
// takes the byte after such a byte literally.
TEST_F(Like, TwoByteCharacters) {
  // The pair 82 A0 is one character to LIKE, so "?" matches it, and two bytes to ODBC_LIKE, which
  // needs "__". After the byte 82 a % or _ in an ODBC pattern is plain text: "\x82_" matches only
  // a real underscore, not "\x82x". LIKE takes "\x82*" as one character, so it does not match the
  // longer "\x82*abc".
  struct Case { const char *subject, *like, *likeAnswer, *odbc, *odbcAnswer; };
  const Case cases[] = {
      {"\x82\xa0", "?", "TRUE", "_", "FALSE"},
      {"\x82\xa0", "??", "FALSE", "__", "TRUE"},
      {"x\x82\xa0y", "x?y", "TRUE", "x_y", "FALSE"},
      {"\x82\xa0\x82\xa1", "*\x82\xa1", "TRUE", "%\x82\xa1", "TRUE"},
      // The second byte of a two-byte character is never a wildcard.
      {"\x82*", "\x82*", "TRUE", "\x82%", "FALSE"},
      {"\x82*abc", "\x82*", "FALSE", "\x82%", "FALSE"},
      {"\x82_", "\x82?", "FALSE", "\x82_", "TRUE"},
      {"\x82x", "\x82?", "FALSE", "\x82_", "FALSE"},
      {"\x82%", "\x82*", "FALSE", "\x82%", "TRUE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.subject)) + " " + testing::PrintToString(std::string(c.like)));
    const std::string like = c.like, odbc = c.odbc;
    // The prefix this-> is needed because the local string like hides the method of that name.
    EXPECT_EQ(textOf(this->like(kLike, c.subject, &like, nullptr).result), c.likeAnswer);
    EXPECT_EQ(textOf(this->like(kOdbc, c.subject, &odbc, nullptr).result), c.odbcAnswer);
  }
}

// A lead byte right before the terminator stands alone, and nothing past the terminator is
// read: the texts here end exactly at their last byte, so the sanitizer sees any overrun.
TEST_F(Like, ALeadByteAtTheEndStandsAlone) {
  using Reader = int(MethodContext *, const char *, const char *, const char *, const char *, const char *);
  // Expected answers are those of the readers themselves, 1 for a match and 0 for none, as they
  // are called here without LIKE around them.
  struct Case { const char *subject, *pattern; int byChar, byByte; };
  const Case cases[] = {
      {"ab\x82", "ab\x82", 1, 1}, {"ab\x82", "ab?", 1, 1}, {"ab\x82", "ab*", 1, 1},
      {"ab\x82", "ab", 0, 0},     {"\x82", "\x82", 1, 1},  {"\xff", "?", 1, 1},
      {"ab", "ab\x82", 0, 0},
  };
  // Copies the text with its terminator into a block of just that size. The caller frees it.
  auto exact = [](const char *s) {
    char *p = static_cast<char *>(std::malloc(std::strlen(s) + 1));
    std::memcpy(p, s, std::strlen(s) + 1);
    return p;
  };
  for (const char *name : {"vql_RovINfStringMatchByChar", "vql_RovINfStringMatchByByte"}) {
    // The readers are looked up by name and share one signature, so a single loop serves both;
    // only the wildcards passed in differ.
    auto *reader = classtest::shared<Reader>(name);
    const bool byChar = std::strcmp(name, "vql_RovINfStringMatchByChar") == 0;
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << name << " '" << c.subject << "' '" << c.pattern << "'");
      char *s = exact(c.subject), *p = exact(byChar ? c.pattern : odbcPattern(c.pattern).c_str());
      // The value -9 is outside the readers' answers of -2 to 1, so it can only mean that no run
      // has finished yet.
      int answer = -9;  // of the first run; the allocation sweep's runs fail
      kyttest::scope([&](MethodContext *ctx) {
        const int a = reader(ctx, s, p, nullptr, byChar ? "*" : "%", byChar ? "?" : "_");
        if (answer == -9) answer = a;
        // A match answers 1, which must not pass for a failing status, so 0 and 1 both go back as
        // 0. Anything larger is handed on as it is.
        return a > 1 ? a : 0;
      });
      EXPECT_EQ(answer, byChar ? c.byChar : c.byByte);
      std::free(s);
      std::free(p);
    }
  }
}

// With n = 2 this gives "*a*a". Each star is followed by a letter, so n stars need at least n
// letters in the subject.
std::string pairs(int n) {
  std::string p;
  for (int i = 0; i < n; ++i) p += "*a";
  return p;
}

// The limit is on wildcards met along one path while subject is left, not on those in the pattern.
// After 127 pairs have used up 127 letters, a further star is accepted, and 128 stars against an
// empty subject are too. Against "a" the same 128 stars followed by a letter are a fault.
TEST_F(Like, OnePathHoldsAtMost127PendingWildcards) {
  // An empty answer marks the cases that must end in error 1205144 instead of TRUE or FALSE.
  struct Case { const char *what; std::string subject, pattern; const char *answer; };
  const Case cases[] = {
      {"127 pairs", std::string(127, 'a'), pairs(127), "TRUE"},
      {"127 pairs, a longer subject", std::string(300, 'a'), pairs(127), "TRUE"},
      {"127 pairs, no match", std::string(300, 'a'), pairs(127) + "b", "FALSE"},
      {"a 128th wildcard with no subject left", std::string(127, 'a'), pairs(127) + "*", "TRUE"},
      {"128 wildcards, empty subject", "", std::string(128, '*'), "TRUE"},
      {"128 pairs", std::string(128, 'a'), pairs(128), ""},
      {"128 wildcards", "a", std::string(128, '*') + "a", ""},
  };
  for (const Case &c : cases)
    for (const char *method : {kLike, kOdbc}) {
      SCOPED_TRACE(std::string(method) + " " + c.what);
      const std::string pattern = method == kOdbc ? odbcPattern(c.pattern) : c.pattern;
      auto r = like(method, c.subject.c_str(), &pattern, nullptr);
      if (*c.answer) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(textOf(r.result), c.answer);
      } else {
        // The report names the method's own wildcard and the count of 128, one more than the 127
        // allowed.
        EXPECT_EQ(reported(r), (std::vector<std::string>{
                                   "E 1205144 more wildcards pending than the matcher holds [" +
                                   std::string(method) + "] @" + (method == kLike ? "18 {\"*\", 128}" : "26 {\"%\", 128}")}));
      }
    }
}

// The inputs that take a backtracking matcher exponential time end at once.
TEST_F(Like, TheWorstCasesOfBacktrackingAreLinear) {
  // For the first pattern a backtracking matcher would try every way to place eight letters among
  // 10000 before giving up. The runs of 100 stars stay below the limit of 127, so they get an
  // answer and not an error.
  struct Case { std::string subject, pattern; };
  const Case cases[] = {
      {std::string(10000, 'a'), "*a*a*a*a*a*a*a*a*b"},
      {std::string(65000, 'a'), std::string(100, '*') + "b"},
      {std::string(65000, 'a'), std::string(100, '*') + "a"},
  };
  for (const Case &c : cases)
    for (const char *method : {kLike, kOdbc}) {
      const std::string pattern = method == kOdbc ? odbcPattern(c.pattern) : c.pattern;
      SCOPED_TRACE(std::string(method) + " " + pattern.substr(0, 20));
      auto r = call(method, {values().string(c.subject), values().string(pattern), values().nil()});
      // The subjects hold nothing but a, so the last letter of the pattern decides the answer.
      EXPECT_EQ(textOf(r.result), c.pattern.back() == 'a' ? "TRUE" : "FALSE");
    }
}

// ---- the matcher beside the backtracking one -------------------------------------------------

std::vector<StringUnit> units(const std::string &text) {
  std::vector<StringUnit> out;
  for (char c : text)
    out.push_back(c == '*' ? StringUnit{92, 42} : c == '?' ? StringUnit{92, 63}
                                                           : StringUnit{0, static_cast<uint8_t>(c)});
  out.push_back(StringUnit{0, 0});
  return out;
}

// Every pattern over {a, b, *, ?} up to six units against every subject over {a, b} up to six,
// and random longer ones, with room for three pending wildcards: the same answers, -2 included.
TEST(Matcher, AnswersAsTheBacktrackingMatcherDoes) {
  // Lists every string over the alphabet up to the given length, shortest first, by extending
  // those already in the list. The loop goes by index since push_back may move the vector. For the
  // two calls below this gives 5461 patterns and 127 subjects, nearly 700000 pairs.
  auto all = [](const std::string &alphabet, size_t longest) {
    std::vector<std::string> out{""};
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i].size() < longest)
        for (char c : alphabet) out.push_back(out[i] + c);
    return out;
  };
  const auto patterns = all("ab*?", 6), subjects = all("ab", 6);
  // Indexed by answer + 2: slot 0 counts -2, slot 2 no match and slot 3 a match. Slot 1 stays
  // empty, as the matchers do not answer -1.
  int counts[4] = {};
  auto compare = [&](const std::string &subject, const std::string &pattern) {
    const auto s = units(subject), p = units(pattern);
    // With room for only three pending wildcards, patterns of a few units already reach the limit,
    // so the full enumeration covers the answer -2 as well.
    const int expected = backtrack::match(s.data(), p.data(), 3);
    ++counts[expected + 2];
    if (kyt::strings::matchUnits(s.data(), p.data(), 3) != expected)
      ADD_FAILURE() << "'" << subject << "' '" << pattern << "': " << expected;
  };
  for (const auto &pattern : patterns)
    for (const auto &subject : subjects) compare(subject, pattern);
  // A fixed seed, so that a mismatch among the random pairs comes up again on the next run.
  std::mt19937 random(17);
  for (int i = 0; i < 20000; ++i) {
    std::string subject, pattern;
    // Subjects of up to 15 letters and patterns of up to 11 units, kept short because the
    // backtracking matcher has to finish each of them.
    for (int n = random() % 16; n > 0; --n) subject += "ab"[random() % 2];
    // The star stands twice in the list, so two units in five are stars and the limit of three is
    // passed often.
    for (int n = random() % 12; n > 0; --n) pattern += "ab*?*"[random() % 5];
    compare(subject, pattern);
  }
  // Every answer came up, -2 and -1 aside (-1 is the readers').
  EXPECT_GT(counts[0], 1000);
  // The floors keep the comparison meaningful: agreement would prove little if nearly every pair
  // had the same answer.
  EXPECT_GT(counts[2], 1000);
  EXPECT_GT(counts[3], 1000);
}

}  // namespace
