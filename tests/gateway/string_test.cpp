/*
 * Pins down the String class: how its buffer grows, how it compares and converts, and who owns
 * what it returns. Most tests walk a table of cases and name the current one with SCOPED_TRACE.
 * Methods that build a new String return it on the heap, so the tests wrap it in Owned, while
 * copyChars returns a raw buffer that goes back through System::release.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/String.h"
#include "core/System.h"

namespace {

using Owned = std::unique_ptr<String>;

// A text made at once gets the next multiple of 64 above its length; one that grows piece by
// piece at least doubles its buffer, so that building it costs time in proportion to its length.
TEST(GatewayString, CapacityIsAMultipleOf64AboveTheLength) {
    struct Case {
        int length;
        int made;   // made from the text, or appended to an empty text at once
        int grown;  // appended one character at a time
    } cases[] = {{0, 64, 64},       {1, 64, 64},       {63, 64, 64},         {64, 128, 128},
                 {127, 128, 128},   {128, 192, 256},   {1000, 1024, 1024},   {70000, 70016, 131072}};
    // The capacity must exceed the length to leave room for the terminating NUL, so 63 characters
    // fit in 64 bytes but 64 need 128. At 128 characters the paths part: made at once the text
    // takes 192, grown by single characters it doubles from 128 to 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        String made(std::string(c.length, 'x').c_str());
        EXPECT_EQ(made.capacity(), c.made);
        String grown;
        for (int i = 0; i < c.length; ++i) grown.appendChar('x');
        EXPECT_EQ(grown.capacity(), c.grown);
        String appended;
        appended.append(std::string(c.length, 'x').c_str());
        EXPECT_EQ(appended.capacity(), c.made);
        EXPECT_EQ(std::string(appended.getChars()), std::string(c.length, 'x'));
        EXPECT_EQ(std::string(grown.getChars()), std::string(c.length, 'x'));
    }
}

// The source lies in the buffer being replaced, so its bytes must be copied before the old buffer
// goes. The text grows from 60 to 120, then the 20 characters from offset 100 make 140. That
// passes 128, and doubling gives the 256 that clear keeps.
TEST(GatewayString, AppendingToItsOwnTextSurvivesTheMove) {
    String text(std::string(60, 'a').c_str());
    text.append(text);
    text.append(text.getChars() + 100);
    EXPECT_EQ(std::string(text.getChars()), std::string(140, 'a'));
    text.clear();
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(text.capacity(), 256);
    EXPECT_STREQ(text.getChars(), "");
}

// The leading x shows that the digits are appended, and c.text + 1 skips it to check the
// constructor from int. INT_MIN is there because its negation does not fit in an int.
TEST(GatewayString, AppendIntWritesDecimalDigits) {
    struct Case {
        int number;
        const char* text;
    } cases[] = {{0, "x0"}, {7, "x7"}, {-5, "x-5"}, {1205169, "x1205169"},
                 {INT_MAX, "x2147483647"}, {INT_MIN, "x-2147483648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        String text("x");
        text.appendInt(c.number);
        EXPECT_STREQ(text.getChars(), c.text);
        EXPECT_STREQ(String(c.number).getChars(), c.text + 1);
    }
}

// Null and "" differ: a null prefix matches any text here, while "" is not a prefix even of "". In
// equals, null matches the empty text. Case is ignored only for the value 1, so 2 compares
// exactly.
TEST(GatewayString, EqualsAndStartsWith) {
    struct Case {
        const char* text;
        const char* other;
        int ignoreCase;
        bool equals;
        bool startsWith;
    } cases[] = {
        {"", nullptr, 0, true, true},
        {"", "", 0, true, false},
        {"", "a", 0, false, false},
        {"a", nullptr, 0, false, true},
        {"Abc", "aBC", 1, true, true},
        {"Abc", "aBC", 2, false, false},
        {"Abc", "aBC", 0, false, false},
        {"QUEUED 3", "QUEUED", 0, false, true},
        {"queued 3", "QUEUED", 1, false, true},
        {"USE", "USE 5", 0, false, false},
        {"abc", "abc", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.other ? c.other : "null"));
        String text(c.text);
        EXPECT_EQ(text.equals(c.other, c.ignoreCase), c.equals);
        EXPECT_EQ(text.startsWith(c.other, c.ignoreCase), c.startsWith);
    }
}

// Positions out of range are harmless: substring gives an empty text past the end and starts at 0
// for a negative index, and charAt gives NUL.
TEST(GatewayString, PiecesPositionsAndNumbers) {
    EXPECT_STREQ(Owned(String("USE").substring(4))->getChars(), "");
    EXPECT_STREQ(Owned(String("USE").substring(3))->getChars(), "");
    EXPECT_STREQ(Owned(String("USE 17").substring(4))->getChars(), "17");
    EXPECT_STREQ(Owned(String("abc").substring(-2))->getChars(), "abc");
    EXPECT_EQ(String("ab/").indexOf('/'), 2);
    EXPECT_EQ(String("abc").indexOf('/'), -1);
    EXPECT_EQ(String("abc").charAt(1), 'b');
    EXPECT_EQ(String("abc").charAt(3), '\0');
    EXPECT_EQ(String("abc").charAt(-1), '\0');
    EXPECT_STREQ(Owned(String("C:\\Gateway\\TEMP\\x").replaceChar('\\', '/'))->getChars(), "C:/Gateway/TEMP/x");

    // toLong skips leading spaces, stops at the first character that is no digit, gives 0 without
    // digits and clamps to the limits of long on overflow.
    struct Case {
        const char* text;
        long value;
    } numbers[] = {{"17", 17}, {"  -17x", -17}, {"+5", 5}, {"x1", 0}, {"", 0},
                   {"99999999999999999999", LONG_MAX}, {"-99999999999999999999", LONG_MIN}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).toLong(), c.value);
    }

    String source("copy me");
    char* copy = source.copyChars();
    source.clear();
    EXPECT_STREQ(copy, "copy me");
    System::release(copy);
}

TEST(GatewayString, CopiesAreIndependent) {
    String a("first");
    String b(a);
    String c;
    c = a;
    // The longer text still fits in the 64-byte buffer, so nothing is reallocated and a buffer
    // shared with b or c would show the change.
    a.append(" changed");
    EXPECT_STREQ(a.getChars(), "first changed");
    EXPECT_STREQ(b.getChars(), "first");
    EXPECT_STREQ(c.getChars(), "first");
}

}  // namespace
