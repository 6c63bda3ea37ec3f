// String editing: a table per method (byte strings in the "C" locale), the result helper's two
// cuts, REPLACE and POSITION at their sizes, the object table's answers to POSITION, the error
// router, and case, trims and SQUEEZE in a UTF-8 locale.
#include <server/kyt.h>
#include <server/standin.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "strings_support.h"

namespace {

using kyttest::StandIn;
using strtest::call;
using strtest::reported;
using strtest::textOf;

// Drives the String editing methods with tables of receiver, arguments and expected text or
// report. The fixture's run() builds the entry point's name from the short method name, makes the
// call and checks either the text or the single report. Tests that need more than that, such as a
// caller's area, a failing object table or the elements of a Bag, make their calls themselves. The
// last fixture repeats part of the work under a UTF-8 locale, which it must put back to "C"
// because the other tables count on single bytes.
struct EditCase {
  const char *method;
  std::vector<ValueCell> args;  // receiver first
  std::string result;           // the text, "NIL", or "" with a report
  std::string report = {};
};

class Editing : public StandIn {
 protected:
  // Builds the whole expected report line, so a row names just the method and the argument at
  // fault. The argument's name tells which check came first when several arguments are bad.
  static std::string nilArg(const char *method, const char *arg) {
    return "E 1204993 required argument is NIL [VQL_MTD_STRING_I_" + std::string(method) + "] @42 {\"" + arg + "\"}";
  }
  static std::string negative(const char *method, const char *arg) {
    return "E 1204503 count, position, step or length out of range [VQL_MTD_STRING_I_" +
           std::string(method) + "] @42 {\"" + arg + "\"}";
  }
  // A row without a report must succeed silently with the given text. A row with one must give
  // exactly that report and leave the result cell unwritten; its result field then serves the
  // trace alone.
  void run(const std::vector<EditCase> &cases) {
    for (const EditCase &c : cases) {
      const std::string method = std::string("VQL_MTD_STRING_I_") + c.method;
      SCOPED_TRACE(method + " of " + kythost::render(c.args[0]) + " -> " + c.result);
      auto r = call(method.c_str(), c.args);
      if (c.report.empty()) {
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(textOf(r.result), c.result);
      } else {
        EXPECT_EQ(reported(r), std::vector<std::string>{c.report});
        EXPECT_TRUE(kythost::isUntouched(r.result));
      }
    }
  }
  ValueCell s(const char *text) { return values().string(text); }
  ValueCell i(int32_t v) { return values().integer(v); }
  ValueCell nil() { return values().nil(); }
};

TEST_F(Editing, CuttingAndInserting) {
  // Positions count from 0. A length past the end gives what is there, but a SUBSTRING starting at
  // the length, 5 in "hello", is NIL, while length 0 from position 0 is an empty text. INSERT past
  // the end appends. A NIL receiver wins over NIL arguments. The rows with two bad arguments fix
  // the order of the checks: SUBSTRING looks for NIL from the start position on, yet reports a
  // negative length before a negative start.
  run({
      {"LEFT", {s("abc"), i(5)}, "abc"},
      {"LEFT", {s("abc"), i(2)}, "ab"},
      {"LEFT", {s("abc"), i(0)}, ""},
      {"LEFT", {nil(), nil()}, "NIL"},
      {"LEFT", {s("abc"), i(-1)}, "", negative("LEFT", "n")},
      {"LEFT", {s("abc"), nil()}, "", nilArg("LEFT", "n")},
      {"RIGHT", {s("abc"), i(2)}, "bc"},
      {"RIGHT", {s("abc"), i(9)}, "abc"},
      {"RIGHT", {s("abc"), i(-5)}, "", negative("RIGHT", "n")},
      {"SUBSTRING", {s("hello"), i(1), i(3)}, "ell"},
      {"SUBSTRING", {s("hello"), i(5), i(1)}, "NIL"},
      {"SUBSTRING", {s("hello"), i(3), i(10)}, "lo"},
      {"SUBSTRING", {s("hello"), i(0), i(0)}, ""},
      {"SUBSTRING", {s("hello"), i(-1), i(-1)}, "", negative("SUBSTRING", "len")},
      {"SUBSTRING", {s("hello"), i(-1), i(2)}, "", negative("SUBSTRING", "startPosition")},
      {"SUBSTRING", {s("hello"), nil(), nil()}, "", nilArg("SUBSTRING", "startPosition")},
      {"SUBSTRING", {s("hello"), i(1), nil()}, "", nilArg("SUBSTRING", "len")},
      {"INSERT", {s("abc"), s("XY"), i(10)}, "abcXY"},
      {"INSERT", {s("abc"), s("XY"), i(1)}, "aXYbc"},
      {"INSERT", {s("abc"), s("XY"), i(0)}, "XYabc"},
      {"INSERT", {s("abc"), nil(), nil()}, "", nilArg("INSERT", "string")},
      {"INSERT", {s("abc"), s("XY"), nil()}, "", nilArg("INSERT", "startPosition")},
      {"INSERT", {s("abc"), s("XY"), i(-1)}, "", negative("INSERT", "startPosition")},
  });
}

TEST_F(Editing, PaddingTrimmingAndBlanks) {
  const std::string emptyPad = "E 1204505 pad text is empty [VQL_MTD_STRING_I_RIGHTPAD] @42 {\"padString\"}";
  // The fill repeats the pad text from its first character and may stop inside it: three bytes of
  // "xy" are "xyx". With an empty pad and a negative length, RIGHTPAD reports the pad and LEFTPAD
  // the length. Trimming with a text removes whole copies of it, so "aba" keeps its end under
  // RIGHTTRIM with "ab"; trimming with NIL removes white space. The characters @ [ ` { stand next
  // to the letter ranges in ASCII and catch a range that is one too wide.
  run({
      {"LEFTPAD", {s("ab"), i(5), s("xy")}, "xyxab"},
      {"RIGHTPAD", {s("ab"), i(5), nil()}, "ab   "},
      {"RIGHTPAD", {s("ab"), i(6), s("xyz")}, "abxyzx"},
      {"LEFTPAD", {s("abcdef"), i(3), s("x")}, "abcdef"},
      {"LEFTPAD", {s(""), i(3), s("-")}, "---"},
      {"RIGHTPAD", {s("ab"), i(-1), s("")}, "", emptyPad},
      {"LEFTPAD", {s("ab"), i(-1), s("")}, "", negative("LEFTPAD", "len")},
      {"LEFTPAD", {s("ab"), nil(), s("")}, "", nilArg("LEFTPAD", "len")},
      {"LEFTTRIM", {s("ababaX"), s("ab")}, "aX"},
      {"RIGHTTRIM", {s("xabab"), s("ab")}, "x"},
      {"RIGHTTRIM", {s("aba"), s("ab")}, "aba"},
      {"LEFTTRIM", {s("abab"), s("ab")}, ""},
      {"LEFTTRIM", {s("abc"), s("")}, "abc"},
      {"LEFTTRIM", {s(" \t\n\v\f\rx y \t"), nil()}, "x y \t"},
      {"RIGHTTRIM", {s(" \tx y \t\n\v\f\r"), nil()}, " \tx y"},
      {"LEFTTRIM", {s("  \t "), nil()}, ""},
      {"RIGHTTRIM", {s("  \t "), nil()}, ""},
      {"RIGHTTRIM", {nil(), nil()}, "NIL"},
      {"SQUEEZE", {s("  a \t b  ")}, "a b"},
      {"SQUEEZE", {s("a\n\nb\tc")}, "a b c"},
      {"SQUEEZE", {s(" \t ")}, ""},
      {"SQUEEZE", {s("")}, ""},
      {"CONVERTTOUPPER", {s("abC1\xc3\xa9z")}, "ABC1\xc3\xa9Z"},
      {"CONVERTTOLOWER", {s("ABc1@[`{Z")}, "abc1@[`{z"},
  });
}

TEST_F(Editing, Replacing) {
  // The search goes on behind the replaced part and does not look at the new text again: "aaaa"
  // with "aa" to "a" gives "aa", not "a". An empty search text changes nothing. A NIL replacement
  // deletes the matches, which is why the last row, with two NIL arguments, reports replaceAll.
  run({
      {"REPLACE", {s("aaa"), s("a"), s("bb"), values().boolean(true)}, "bbbbbb"},
      {"REPLACE", {s("aaa"), s("a"), s("bb"), values().boolean(false)}, "bbaa"},
      {"REPLACE", {s("abc"), s(""), s("x"), values().boolean(true)}, "abc"},
      {"REPLACE", {s("abcabc"), s("bc"), nil(), values().boolean(true)}, "aa"},
      {"REPLACE", {s("aaaa"), s("aa"), s("a"), values().boolean(true)}, "aa"},
      {"REPLACE", {s("abc"), s("x"), s("yy"), values().boolean(true)}, "abc"},
      {"REPLACE", {s("abc"), nil(), nil(), nil()}, "", nilArg("REPLACE", "string1")},
      {"REPLACE", {s("abc"), s("a"), nil(), nil()}, "", nilArg("REPLACE", "replaceAll")},
  });
}

// Sorts the elements because a Bag promises no order; without this a comparison would depend on
// how the object table stores them. The elements are read as Integers.
std::vector<int32_t> positions(kythost::Values &values, const kythost::CallResult &r) {
  std::vector<int32_t> out;
  for (const ValueCell &e : values.elementsOf(r.result)) out.push_back(e.payload.i);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Editing, PositionsOfEachOccurrence) {
  struct Case { const char *text, *what; std::vector<int32_t> at; };
  // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2, not at 1. Positions count bytes,
  // so the second two-byte character of the last row stands at 4. That row's literal is split in
  // two because an "a" straight after \xa9 would be read as one more hex digit.
  const Case cases[] = {
      {"abcabc", "bc", {1, 4}}, {"aaaa", "aa", {0, 2}}, {"abc", "", {}}, {"", "a", {}},
      {"abc", "abcd", {}},      {"a\xc3\xa9" "a\xc3\xa9", "\xc3\xa9", {1, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.what);
    // Taken before each call, since the collections of earlier rows still count.
    const int before = standin::collectionCount();
    auto r = call("VQL_MTD_STRING_I_POSITION", {s(c.text), s(c.what)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(positions(values(), r), c.at);
    EXPECT_EQ(standin::collectionCount(), before + 1) << "a Bag, even without elements";
  }
  EXPECT_EQ(reported(call("VQL_MTD_STRING_I_POSITION", {s("abc"), nil()})),
            std::vector<std::string>{nilArg("POSITION", "string")});
  EXPECT_EQ(textOf(call("VQL_MTD_STRING_I_POSITION", {nil(), nil()}).result), "NIL");
  // A call target's type parameters go to the Bag's creation; it works without one too.
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_INTEGER);
  EXPECT_EQ(positions(values(), call("VQL_MTD_STRING_I_POSITION", {s("xax"), s("x")})), (std::vector<int32_t>{0, 2}));
}

// The object table's failures: reported as they come, the add's 1184057 as 1205006; the Bag
// made on the way is deleted.
TEST_F(Editing, PositionPassesTheObjectTablesFailuresOn) {
  struct Case { const char *function; int nth, status; std::string report; };
  const std::string name = "[VQL_MTD_STRING_I_POSITION] @42";
  // The text "abab" holds "b" twice, at 1 and 3, so there are two adds to fail. Failing the second
  // one covers a Bag that already has an element.
  const Case cases[] = {
      {"vql_OtlStGenSetFromClass", 1, 1184078, "E 1184078 no collection behind the cell " + name},
      {"vql_OtlStAddVal", 1, 1184057, "E 1205006 element not added: already there " + name},
      {"vql_OtlStAddVal", 2, 1184115, "E 1184115 the value cannot be an element of the collection " + name},
      {"vql_OtlStAddVal", 1, -1, "E -1 the collection refuses changes " + name},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    const int before = standin::collectionCount();
    auto r = strtest::armedCall("VQL_MTD_STRING_I_POSITION", {s("abab"), s("b")},
                                [&] { standin::failCall(c.function, c.nth, c.status); });
    EXPECT_EQ(reported(r), std::vector<std::string>{c.report});
    // An unchanged count shows that no Bag stays behind, whether its creation failed or a later
    // add.
    EXPECT_EQ(standin::collectionCount(), before);
  }
  // A target the object table does not have is no failure.
  auto r = strtest::armedCall("VQL_MTD_STRING_I_POSITION", {s("abab"), s("b")},
                              [] { standin::failCall("vql_OtlGetTargetDecimal", 1, 1184078); });
  EXPECT_EQ(r.status, 0);
}

// Without an area a text is cut to 65,535 bytes with a warning; an area cuts it to its
// capacity - 1 (RIGHT keeps the rightmost bytes); an area without room gives an empty text.
TEST_F(Editing, TheHelpersTwoCuts) {
  const std::string big(70000, 'b');
  // A capacity of -1 means a call without an area, which is not the same as an area of capacity 0.
  struct Case { const char *method; std::vector<ValueCell> args; int capacity; std::string result, report; };
  const std::string cutToArea = " 1205169 String result cut to the area's capacity [VQL_MTD_STRING_I_";
  // LEFTPAD gives up fill and keeps the receiver: of 70,000 bytes, 65,533 dashes and "ab" remain,
  // and in an area of 5 "xyxabc" becomes "xabc". SQUEEZE shows the edge: "ab cd" needs five bytes
  // and the terminator, so 6 is enough and 5 cuts. LEFT with exactly 65,535 bytes reaches the
  // limit without a warning, though its receiver is longer.
  const Case cases[] = {
      {"LEFTPAD", {s("ab"), i(70000), s("-")}, -1, std::string(65533, '-') + "ab", "W 1205003 String result cut at 65,535 characters [VQL_MTD_STRING_I_LEFTPAD] @42"},
      {"RIGHTPAD", {s("ab"), i(70000), s("-")}, -1, "ab" + std::string(65533, '-'), "W 1205003 String result cut at 65,535 characters [VQL_MTD_STRING_I_RIGHTPAD] @42"},
      {"LEFT", {s(big.c_str()), i(65535)}, -1, std::string(65535, 'b'), ""},
      {"RIGHT", {s("abcdef"), i(4)}, 3, "ef", "W" + cutToArea + "RIGHT] @42"},
      {"LEFT", {s("abcdef"), i(4)}, 3, "ab", "W" + cutToArea + "LEFT] @42"},
      {"INSERT", {s("abc"), s("XYZ"), i(1)}, 5, "aXYZ", "W" + cutToArea + "INSERT] @42"},
      {"LEFTPAD", {s("abc"), i(6), s("xy")}, 5, "xabc", "W" + cutToArea + "LEFTPAD] @42"},
      {"RIGHTPAD", {s("abc"), i(6), s("xy")}, 5, "abcx", "W" + cutToArea + "RIGHTPAD] @42"},
      {"SQUEEZE", {s("  ab   cd  ")}, 5, "ab c", "W" + cutToArea + "SQUEEZE] @42"},
      {"SQUEEZE", {s("  ab   cd  ")}, 6, "ab cd", ""},
      {"REPLACE", {s("abc"), s("b"), s("XYZ"), values().boolean(true)}, 4, "aXY", "W" + cutToArea + "REPLACE] @42"},
      {"CONVERTTOUPPER", {s("abc")}, 0, "", "W" + cutToArea + "CONVERTTOUPPER] @42"},
      {"SUBSTRING", {s("abc"), i(0), i(3)}, 1, "", "W" + cutToArea + "SUBSTRING] @42"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.capacity));
    // At least one byte is allocated, so that the check for capacity 0 has a byte to look at; the
    // area itself still says 0.
    std::vector<char> buffer(static_cast<size_t>(std::max(c.capacity, 1)), '-');
    ResultArea area{0, 0, c.capacity, buffer.data()};
    auto r = call((std::string("VQL_MTD_STRING_I_") + c.method).c_str(), c.args, c.capacity >= 0 ? &area : nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(r.result), c.result);
    EXPECT_EQ(reported(r), c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    if (c.capacity > 0) {
      // The text must lie in the caller's own buffer; an equal text in another block would not do.
      EXPECT_EQ(r.result.payload.p, static_cast<void *>(buffer.data()));
    } else if (c.capacity == 0) {
      EXPECT_EQ(buffer[0], '-') << "nothing is written";
    }
  }
}

// The size of every 'a' of 65,535 replaced by 65,535 bytes passes 32 bits; it is cut to the
// limit, and the search stays linear however often the text repeats.
TEST_F(Editing, ReplaceAndPositionAtTheirLargestSizes) {
  // 65,535 times 65,535 is 4,294,836,225, well above the 2,147,483,647 an int32_t can hold, so a
  // size computed in that type would go wrong before the cut.
  const std::string as(65535, 'a'), xs(65535, 'x');
  auto r = call("VQL_MTD_STRING_I_REPLACE", {s(as.c_str()), s("a"), s(xs.c_str()), values().boolean(true)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(textOf(r.result), xs);
  EXPECT_EQ(reported(r), std::vector<std::string>{"W 1205003 String result cut at 65,535 characters [VQL_MTD_STRING_I_REPLACE] @42"});
  // The text has 65,534 times "a" and then "b"; the pattern has 30,000 and "b", so its one match
  // starts at 65,535 - 30,001 = 35,534. A search that starts afresh at each position would compare
  // some 30,000 bytes at each of them, over a thousand million in all.
  const std::string text = std::string(65533, 'a') + "ab";
  // The temporary pattern string lives until the end of the full statement, so the pointer from
  // c_str() holds for the whole call.
  r = call("VQL_MTD_STRING_I_REPLACE", {s(text.c_str()), s(std::string(30000, 'a').append("b").c_str()), s("!"), values().boolean(true)});
  EXPECT_EQ(textOf(r.result), std::string(35534, 'a') + "!");
  r = call("VQL_MTD_STRING_I_POSITION", {s(text.c_str()), s(std::string(30000, 'a').append("b").c_str())});
  EXPECT_EQ(positions(values(), r), (std::vector<int32_t>{35534}));
}

TEST_F(Editing, TheErrorRouterReportsItsOwnCodes) {
  using RouterFn = void(MethodContext *, const char *, int, const char *);
  auto *router = classtest::shared<RouterFn>("vql_RovINfStringError");
  // The first five codes are reported; the last two must pass through without a report.
  for (int code : {1204503, 1204504, 1204505, 1204508, 1204509, 1204506, 1205003}) {
    SCOPED_TRACE(code);
    // The router needs a MethodContext but is no method itself, so it runs in a scope of the host.
    auto r = kyttest::host().scope([&](MethodContext *ctx) {
      router(ctx, "VQL_MTD_FILE_I_GETSTRING", code, "arg");
      return 0;
    });
    const bool routed = code != 1204506 && code != 1205003;
    ASSERT_EQ(r.reports.size(), routed ? 1u : 0u);
    if (routed) {
      EXPECT_EQ(r.reports[0].code, code);
      // The report carries the name handed in, here one of another class, so callers outside
      // String can share the router.
      EXPECT_EQ(r.reports[0].name, "VQL_MTD_FILE_I_GETSTRING");
      EXPECT_EQ(r.reports[0].inserts, (std::vector<standin::Insert>{{KYT_INSERT_STRING, "arg", 0}}));
    }
  }
}

// In a locale of multibyte characters each character stays whole: only one-byte characters
// change case or count as white space, and no cut splits a character.
class Utf8Editing : public Editing {
 protected:
  // The locale belongs to the whole process. If the system lacks this one, the ASSERT ends the
  // setup and the test body does not run.
  void SetUp() override {
    Editing::SetUp();
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  }
  // Goes back to "C" before the base class cleans up; left in place, UTF-8 would change the
  // results of byte-based tests that run later.
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    Editing::TearDown();
  }
};

TEST_F(Utf8Editing, CharactersStayWhole) {
  const char *ideographicSpace = "\xe3\x80\x80";
  // The ideographic space is white space in Unicode but takes three bytes, so both trims stop at
  // it. Bytes that form no valid character, \xff\xfe, also stop a trim and stay as they are.
  run({
      {"CONVERTTOUPPER", {s("a\xc3\xa9z\xe2\x82\xac")}, "A\xc3\xa9Z\xe2\x82\xac"},
      {"CONVERTTOLOWER", {s("\xc3\x89Z\xf0\x9f\x98\x80Q")}, "\xc3\x89z\xf0\x9f\x98\x80q"},
      {"LEFTTRIM", {s((std::string(" \t") + ideographicSpace + "x").c_str()), nil()}, std::string(ideographicSpace) + "x"},
      {"RIGHTTRIM", {s((std::string("x\xc3\xa9") + ideographicSpace + " \n").c_str()), nil()}, std::string("x\xc3\xa9") + ideographicSpace},
      {"SQUEEZE", {s("  \xc3\xa9  \xe2\x82\xac\t\t")}, "\xc3\xa9 \xe2\x82\xac"},
      {"LEFTTRIM", {s("\xff\xfe x"), nil()}, "\xff\xfe x"},
  });
  // A cut keeps whole characters: three bytes of room take "a" and not half of the é.
  char buffer[3];
  // Three bytes leave two for text beside the terminator. "A" and the two-byte character would
  // need three, so just "A" fits; in the SQUEEZE call below one two-byte character fits exactly.
  ResultArea area{0, 0, 3, buffer};
  auto r = call("VQL_MTD_STRING_I_CONVERTTOUPPER", {s("a\xc3\xa9")}, &area);
  EXPECT_EQ(textOf(r.result), "A");
  r = call("VQL_MTD_STRING_I_SQUEEZE", {s(" \xc3\xa9\xc3\xa9")}, &area);
  EXPECT_EQ(textOf(r.result), "\xc3\xa9");
}

}  // namespace
