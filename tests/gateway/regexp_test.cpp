/*
 * Checks the regular expression matcher at two levels: the C-style functions that compile a
 * pattern, run it and give pointers to each group, and the Regexp class, which copies the groups
 * into a RegexpMatch. Tables of patterns and texts fix which match is found and what each group
 * holds, with a group that took no part kept apart from one that matched nothing. Bad patterns and
 * null arguments end the process with a message, so those cases run as death tests.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Regexp.h"

namespace {

using Group = std::optional<std::string>;  // nullopt: the group took no part

struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
    // For a pattern that should not match, this list is not looked at.
    std::vector<Group> groups;  // group 0 (the whole match), then 1, 2, ...; the rest took no part
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " on " << c.text; }

class GatewayRegexpMatch : public ::testing::TestWithParam<MatchCase> {};

// Compiles and runs one pattern, then compares all ten groups, so a group set by mistake beyond
// those listed is found as well.
TEST_P(GatewayRegexpMatch, FindsTheLeftmostLongestAndItsGroups) {
    const MatchCase& c = GetParam();
    // The caller owns the compiled program and releases it with free, not delete. The group
    // pointers are read from it after the run, so it must live until the loop is done.
    RegexpProgram* program = regexpCompile(c.pattern);
    ASSERT_EQ(regexpExecute(program, c.text), c.matches ? 1 : 0);
    if (c.matches) {
        for (int g = 0; g < 10; ++g) {
            SCOPED_TRACE(g);
            const char* start = regexpGroupStart(program, g);
            const char* end = regexpGroupEnd(program, g);
            Group expected = g < static_cast<int>(c.groups.size()) ? c.groups[g] : std::nullopt;
            // A null start or end means that the group took no part. Equal pointers give an empty
            // string, which is a different result: "(a|)b" on "b" sets group 1 to "", while
            // "(x|y)?z" on "z" leaves it unset.
            Group found = start && end ? Group(std::string(start, end)) : std::nullopt;
            EXPECT_EQ(found, expected);
        }
    }
    std::free(program);
}

// Repeats take as much as they can and give back when the rest needs it: in "a*abc" on "aaabc" the
// star ends with two letters. A repeated group keeps its last round, so "(a|b)*c" on "abac" gives
// "a". A "]" placed first in a set and a "-" at either end are plain characters.
INSTANTIATE_TEST_SUITE_P(
    Table, GatewayRegexpMatch,
    ::testing::Values(
        MatchCase{"^(.+)=(.*)$", "a=b=c", true, {"a=b=c", "a=b", "c"}},
        MatchCase{"^(.+)=(.*)$", "a=", true, {"a=", "a", ""}},
        MatchCase{"^(.+)=(.*)$", "=x", false, {}},
        MatchCase{"^(.+)=(.*)$", "novalue", false, {}},
        MatchCase{"^(.*)BM_SES_ID_PC1=([0-9]+)", "x=1; BM_SES_ID_PC1=42; BM_SES_ID_PC1=7", true,
                  {"x=1; BM_SES_ID_PC1=42; BM_SES_ID_PC1=7", "x=1; BM_SES_ID_PC1=42; ", "7"}},
        MatchCase{"(a|b)*c", "abac", true, {"abac", "a"}},
        MatchCase{"x$", "xy", false, {}},
        MatchCase{"x$", "axx", true, {"x"}},
        MatchCase{"^", "abc", true, {""}},
        MatchCase{"^ab", "cab", false, {}},
        MatchCase{"a+b", "caaab", true, {"aaab"}},
        MatchCase{"ab*", "abbbc", true, {"abbb"}},
        MatchCase{"ab*c", "ac", true, {"ac"}},
        MatchCase{"ab?c", "abc", true, {"abc"}},
        MatchCase{"ab?c", "abbc", false, {}},
        MatchCase{".*x", "axbxc", true, {"axbx"}},
        MatchCase{"a.c", "a\nc", true, {"a\nc"}},
        MatchCase{"[a-c]+", "xxbcay", true, {"bca"}},
        MatchCase{"[^a-c]+", "abxyc", true, {"xy"}},
        MatchCase{"[]a]+", "b]a]b", true, {"]a]"}},
        MatchCase{"[a-]+", "b-a-b", true, {"-a-"}},
        MatchCase{"[-a]+", "b-a-b", true, {"-a-"}},
        MatchCase{"[^]]+", "]ab]", true, {"ab"}},
        MatchCase{"a\\.b", "axb a.b", true, {"a.b"}},
        MatchCase{"a\\*", "a*", true, {"a*"}},
        MatchCase{"(ab)+", "xababx", true, {"abab", "ab"}},
        MatchCase{"(ab)*c", "ababc", true, {"ababc", "ab"}},
        MatchCase{"(a)(b)?c", "ac", true, {"ac", "a", std::nullopt}},
        MatchCase{"abc|abd", "xabd", true, {"abd"}},
        MatchCase{"(x|y)?z", "z", true, {"z", std::nullopt}},
        MatchCase{"(x|y)?z", "yz", true, {"yz", "y"}},
        MatchCase{"h(e|a)llo", "hallo", true, {"hallo", "a"}},
        MatchCase{"(a|)b", "b", true, {"b", ""}},
        MatchCase{"abcd*", "xabcdd", true, {"abcdd"}},
        MatchCase{"abcd*", "xabc", true, {"abc"}},
        MatchCase{"a*abc", "aaabc", true, {"aaabc"}},
        MatchCase{"(((((((((a)))))))))", "a", true, {"a", "a", "a", "a", "a", "a", "a", "a", "a", "a"}},
        MatchCase{"", "abc", true, {""}},
        MatchCase{"x*", "", true, {""}}));

// Slot 0 holds group 1, not the whole match. Copying stops at the first group without a part, even
// if later ones matched: "(a)(b)?(c)" on "ac" fills slot 0 with "a" and leaves "c" out.
TEST(GatewayRegexp, MatchCopiesGroupsUpToTheFirstThatTookNoPart) {
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<std::string> slots;
    } cases[] = {
        {"^(.+)=(.*)$", "k=v=w", {"k=v", "w"}},
        {"^(.+)=(.*)$", "k=", {"k", ""}},
        {"(a)|(b)(c)", "bc", {"", "", ""}},
        {"(x)?(y)", "y", {"", ""}},
        {"(a)(b)?(c)", "ac", {"a", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Regexp regexp(c.pattern);
        // The caller owns the result of match(), so it is put in a unique_ptr at once.
        std::unique_ptr<RegexpMatch> match(regexp.match(c.text));
        ASSERT_TRUE(match);
        for (int slot = 0; slot < RegexpMatch::slotCount; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(match->group(slot), slot < static_cast<int>(c.slots.size()) ? c.slots[slot] : "");
        }
    }
    Regexp regexp("^(.+)=(.*)$");
    // No match is reported by a null pointer, not by an object with empty slots: the "+" needs at
    // least one character before the "=".
    EXPECT_EQ(regexp.match("=v"), nullptr);
}

struct ErrorCase {
    const char* name;
    std::string pattern;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class GatewayRegexpError : public ::testing::TestWithParam<ErrorCase> {};

// EXPECT_EXIT runs the statement in a child process, so the exit does not end the test program. Eq
// compares the child's whole error output, which means that even an added line break would fail.
TEST_P(GatewayRegexpError, EndsTheProcessWithItsMessage) {
    const ErrorCase& c = GetParam();
    EXPECT_EXIT(Regexp regexp(c.pattern.c_str()), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("regexp(3): ") + c.message));
}

// Nine groups are the limit, since group 0 is the whole match; the match table has the case that
// just fits. A repeat is refused when its operand could match nothing, as in "(a*)*".
INSTANTIATE_TEST_SUITE_P(
    Table, GatewayRegexpError,
    ::testing::Values(ErrorCase{"ten groups", "((((((((((a))))))))))", "too many ()"},
                      ErrorCase{"nested repeat", "a**", "nested *?+"},
                      ErrorCase{"nested optional", "a?+", "nested *?+"},
                      ErrorCase{"empty operand", "(a*)*", "*+ operand could be empty"},
                      ErrorCase{"empty operand of plus", "(^)+", "*+ operand could be empty"},
                      ErrorCase{"backward range", "[z-a]", "invalid [] range"},
                      ErrorCase{"open set", "[abc", "unmatched []"},
                      ErrorCase{"trailing backslash", "ab\\", "trailing \\"},
                      ErrorCase{"leading star", "*a", "?+* follows nothing"},
                      ErrorCase{"star after bar", "a|*", "?+* follows nothing"},
                      ErrorCase{"open group", "(ab", "unmatched ()"},
                      ErrorCase{"stray close", "ab)", "unmatched ()"},
                      ErrorCase{"too big", std::string(40000, 'a'), "regexp too big"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(GatewayRegexpErrorNull, NullPatternIsFatal) {
    EXPECT_EXIT(regexpCompile(nullptr), ::testing::ExitedWithCode(1), ::testing::Eq("regexp(3): NULL argument"));
    // Compiled in the parent with a valid pattern, so the failure can come only from the null
    // text. The exit happens in the child, and the parent still has to free its program.
    RegexpProgram* program = regexpCompile("a");
    EXPECT_EXIT(regexpExecute(program, nullptr), ::testing::ExitedWithCode(1),
                ::testing::Eq("regexp(3): NULL parameter"));
    std::free(program);
}

}  // namespace
