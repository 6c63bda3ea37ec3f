// PRINT and CONVERTTOSTRING of collections: the layouts of every element class printed here,
// NIL, EMPTY and its debug marks, the scan's statuses, the 65,535-character limit.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/standin.h>
#include <server/valuelib.h>

#include <algorithm>
#include <cstring>

#include "print_support.h"

namespace {

using printtest::shared;
using Values = kythost::Values;

using PrintSetFn = int(MethodContext *, ValueCell *, const ValueCell *, int, int, const char *);
using ToStringSetFn = int(MethodContext *, ValueCell *, ResultArea *, ValueCell *, int, int,
                          const char *, char *, int);
using MultiFn = int(MethodContext *, ValueCell *, const ValueCell *, char *, uint32_t, int);

// The function is found by its name at run time, so the compiler cannot compare PrintSetFn with
// the real signature. A change to the parameters has to be made in the alias above as well.
PrintSetFn *printSet() { return shared<PrintSetFn>("vql_RovINfPrintSet"); }
ToStringSetFn *toStringSet() { return shared<ToStringSetFn>("vql_RovINfPrintToStringSet"); }

struct Printed {
  // The two calls are kept apart because they may differ for one collection: a failing PRINT can
  // leave part of its text behind, while CONVERTTOSTRING answers through its result cell.
  kythost::CallResult print;
  kythost::CallResult convert;
  std::string converted;  // the String result, or "(NIL)"
};

// PRINT to standard output and CONVERTTOSTRING into a new block, of the same collection.
Printed printBoth(ValueCell collection, int elementClass, int format, const char *kindWord) {
  // Takes the cell by value, so both calls work on this local copy of the cell and a caller can
  // pass a temporary such as values().empty().
  Printed p;
  p.print = kyttest::scope([&](MethodContext *ctx) {
    return printSet()(ctx, &collection, nullptr, elementClass, format, kindWord);
  });
  // The marked cell shows whether the call stored a result at all. If it stored neither NIL nor a
  // String, converted stays empty and the comparison with an expected text fails.
  ValueCell result = kythost::untouched();
  p.convert = printtest::appendingScope([&](MethodContext *ctx) {
    // With no result area and no text to append to, the String comes back in a block of the result
    // pool, which has to be freed below once its text is copied.
    return toStringSet()(ctx, &collection, nullptr, &result, elementClass, format, kindWord, nullptr, 0);
  });
  if (result.classNumber == KYT_NIL) {
    p.converted = "(NIL)";
  } else if (result.classNumber == KYT_STRING) {
    p.converted = static_cast<const char *>(result.payload.p);
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
  }
  return p;
}

struct SetCase {
  const char *name;
  // A function rather than a ready cell: the parameters are built when the tests are registered,
  // before there is a fixture whose values() could make the collection.
  std::function<ValueCell(Values &)> collection;
  int elementClass;
  // 1 asks for the quoted layout of Strings and ByteSequences, 0 for the plain one. The other
  // element classes are tried with 0 only.
  int format;
  const char *kindWord;
  std::string converted;  // PRINT writes the same text and a newline
};

// Holds one layout per case and checks it through both functions, so a change to an element's text
// has to reach PRINT and CONVERTTOSTRING alike.
class CollectionTexts : public kyttest::StandIn, public ::testing::WithParamInterface<SetCase> {};

TEST_P(CollectionTexts, PrintAndConvertToStringAgree) {
  const SetCase &c = GetParam();
  Printed p = printBoth(c.collection(values()), c.elementClass, c.format, c.kindWord);
  EXPECT_EQ(p.print.status, 0);
  EXPECT_TRUE(p.print.reports.empty());
  EXPECT_EQ(p.convert.status, 0);
  EXPECT_TRUE(p.convert.reports.empty());
  EXPECT_EQ(p.converted, c.converted);
  // NIL is the one case where the two differ: PRINT writes the word NIL, while CONVERTTOSTRING
  // returns a NIL cell, which printBoth turns into "(NIL)".
  EXPECT_EQ(p.print.output, (c.converted == "(NIL)" ? "NIL" : c.converted) + "\n");
}

std::vector<ValueCell> integers(Values &v, std::initializer_list<int> ns) {
  std::vector<ValueCell> out;
  for (int n : ns) out.push_back(v.integer(n));
  return out;
}

// The values are picked for their edges. Decimal 1.5 with scale 2 shows as 1.50, and the Real 1/3
// stops at 15 digits. Quoting turns a tab into \t and character 1 into the octal \001. Unquoted
// ByteSequences go on lines of their own, with a second space after the eighth byte, which is why
// one value has nine. A collection without elements gives EMPTY with neither kind word nor braces.
INSTANTIATE_TEST_SUITE_P(
    Collections, CollectionTexts,
    ::testing::Values(
        SetCase{"SetOfInteger", [](Values &v) { return v.collection(KYT_SET, KYT_INTEGER, integers(v, {1, 2, 3})); },
                KYT_INTEGER, 0, "Set", "Set{ 1, 2, 3 }"},
        SetCase{"BagOfShort", [](Values &v) { return v.collection(KYT_BAG, KYT_SHORT, {v.shortValue(-1), v.shortValue(-1)}); },
                KYT_SHORT, 0, "Bag", "Bag{ -1, -1 }"},
        SetCase{"ArrayOfFloat", [](Values &v) { return v.collection(KYT_ARRAY, KYT_FLOAT, {v.floatValue(0.1f), v.floatValue(1e-3f)}); },
                KYT_FLOAT, 0, "Array", "Array{ 0.1, 0.001 }"},
        SetCase{"ListOfReal", [](Values &v) { return v.collection(KYT_LIST, KYT_REAL, {v.real(1.0 / 3.0), v.real(2.5)}); },
                KYT_REAL, 0, "List", "List{ 0.333333333333333, 2.5 }"},
        SetCase{"SetOfBoolean", [](Values &v) { return v.collection(KYT_SET, KYT_BOOLEAN, {v.boolean(true), v.boolean(false)}); },
                KYT_BOOLEAN, 0, "Set", "Set{ TRUE, FALSE }"},
        SetCase{"BagOfDecimal", [](Values &v) { return v.collection(KYT_BAG, KYT_DECIMAL, {v.decimal("1.5", 5, 2), v.decimal("-0.25", 5, 2)}); },
                KYT_DECIMAL, 0, "Bag", "Bag{ 1.50, -0.25 }"},
        SetCase{"ListOfStringQuoted", [](Values &v) { return v.collection(KYT_LIST, KYT_STRING, {v.string("a\tb"), v.string("say \"hi\"\\"), v.string("\x01")}); },
                KYT_STRING, 1, "List", "List{ \"a\\tb\", \"say \\\"hi\\\"\\\\\", \"\\001\" }"},
        SetCase{"ListOfStringRaw", [](Values &v) { return v.collection(KYT_LIST, KYT_STRING, {v.string("a\tb"), v.string("c\"")}); },
                KYT_STRING, 0, "List", "List{ a\tb, c\" }"},
        SetCase{"BytesQuoted", [](Values &v) { return v.collection(KYT_ARRAY, KYT_BYTESEQUENCE, {v.bytes("\x01\x02"), v.bytes("\xff")}); },
                KYT_BYTESEQUENCE, 1, "Array", "Array{ X\"0102\", X\"ff\" }"},
        SetCase{"BytesSpaced", [](Values &v) { return v.collection(KYT_ARRAY, KYT_BYTESEQUENCE, {v.bytes("\x01\x02"), v.bytes(std::string(9, '\xab'))}); },
                KYT_BYTESEQUENCE, 0, "Array", "Array{\n01 02,\nab ab ab ab ab ab ab ab  ab\n}"},
        SetCase{"Nil", [](Values &v) { return v.nil(); }, KYT_INTEGER, 0, "Set", "(NIL)"},
        SetCase{"Empty", [](Values &v) { return v.empty(); }, KYT_INTEGER, 0, "Set", "EMPTY"},
        SetCase{"NoElements", [](Values &v) { return v.collection(KYT_SET, KYT_INTEGER, {}); },
                KYT_INTEGER, 0, "Set", "EMPTY"}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the three ways to have nothing to print: an EMPTY cell, a collection without elements and
// a null cell pointer. They look alike until the debug option tells them apart.
class EmptyMarks : public kyttest::StandIn {};

TEST_F(EmptyMarks, FollowEmptyWhenTheDebugOptionIsOn) {
  standin::setDebugOption("boo/printset/isempty", true);
  ValueCell none = values().collection(KYT_BAG, KYT_INTEGER, {});
  // The mark holds the collection's own family, class number and payload, so the expected text is
  // built from the cell and not written out as fixed numbers.
  const std::string objectMark = "EMPTY[" + std::to_string(none.family) + "::" +
                                 std::to_string(none.classNumber) + "::" +
                                 std::to_string(none.payload.i) + "]\n";
  struct Case { ValueCell cell; std::string printed; };
  // The EMPTY cell has no object to name and is marked VoidOid; the collection that exists but
  // holds nothing is marked with its three numbers.
  for (const Case &c : {Case{values().empty(), "EMPTY[VoidOid]\n"}, Case{none, objectMark}}) {
    SCOPED_TRACE(c.printed);
    Printed p = printBoth(c.cell, KYT_INTEGER, 0, "Bag");
    EXPECT_EQ(p.print.output, c.printed);
    EXPECT_EQ(p.converted, "EMPTY") << "CONVERTTOSTRING has no debug marks";
  }
}

TEST_F(EmptyMarks, NoCellAtAllPrintsEmpty) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    standin::setDebugOption("boo/printset/isempty", debug);
    // A null collection pointer is accepted and counts as EMPTY with status 0. The option is set
    // explicitly in both rounds, so the first does not depend on its default.
    auto r = kyttest::scope([](MethodContext *ctx) { return printSet()(ctx, nullptr, nullptr, KYT_INTEGER, 0, "Set"); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, debug ? "EMPTY[NULL]\n" : "EMPTY\n");
  }
}

class CollectionToFile : public kyttest::StandIn {};

TEST_F(CollectionToFile, WritesToTheFileAndRefusesAReadOnlyOne) {
  ValueCell set = values().collection(KYT_SET, KYT_STRING, {values().string("x")});
  printtest::TempFile out("w"), in("r");
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // Clearing belongs inside the body because scope can run it again with a failing allocation,
    // and text from an earlier run would otherwise still be in the file.
    out.clear();
    return printSet()(ctx, &set, out.cell(), KYT_STRING, 1, "Set");
  });
  EXPECT_EQ(r.status, 0);
  // With a file given, nothing may reach standard output as well.
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(out.contents(), "Set{ \"x\" }\n");
  r = kyttest::scope([&](MethodContext *ctx) { return printSet()(ctx, &set, in.cell(), KYT_STRING, 1, "Set"); });
  EXPECT_EQ(r.status, 1204507);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].name, "vql_RovINfPrintSet");
  // The first insert names the operation, which is printToFile because a file was passed, and the
  // second gives the mode the file was opened in.
  EXPECT_EQ(r.reports[0].inserts.at(0).text, "printToFile");
  EXPECT_EQ(r.reports[0].inserts.at(1).text, "read");
  EXPECT_EQ(in.contents(), "");
}

class CollectionScans : public kyttest::StandIn {
 protected:
  ValueCell set() { return values().collection(KYT_SET, KYT_INTEGER, integers(values(), {1, 2, 3})); }
};

TEST_F(CollectionScans, AScanLeftOpenIsClosedAndOpenedAgain) {
  ValueCell s = set();
  ASSERT_EQ(vql_OtlStOpenScan(standin::context(), &s, 1), 0);
  // Fetching one element moves the scan past 1. If printing went on from there, the text would
  // begin with 2, so the full text shows that the scan was started anew.
  ValueCell first{};
  ASSERT_EQ(vql_OtlStGet(standin::context(), &s, nullptr, &first, 1, 0), 0);
  Printed p = printBoth(s, KYT_INTEGER, 0, "Set");
  EXPECT_EQ(p.print.output, "Set{ 1, 2, 3 }\n");
  EXPECT_EQ(p.converted, "Set{ 1, 2, 3 }");
  // Asked of the original cell although printBoth worked on a copy: the scan belongs to the
  // collection, not to the cell that refers to it.
  EXPECT_FALSE(standin::scanIsOpen(s));
}

TEST_F(CollectionScans, AnElementReadWithAWarningDoesNotEndTheText) {
  ValueCell s = set();
  auto print = kyttest::scope([&](MethodContext *ctx) {
    // The second and third fetches answer with a warning but still deliver their elements. Both 2
    // and 3 must appear in the text, and the two warnings must add up to a single report with
    // status 0.
    standin::failCall("vql_OtlStGet", 2, 1183792);
    standin::failCall("vql_OtlStGet", 3, 1183792);
    return printSet()(ctx, &s, nullptr, KYT_INTEGER, 0, "Set");
  });
  EXPECT_EQ(print.status, 0);
  EXPECT_EQ(print.output, "Set{ 1, 2, 3 }\n");
  EXPECT_EQ(kyttest::described(print).size(), 1u) << "one warning for the collection";
  EXPECT_EQ(print.reports.at(0).code, 1205163);
  ValueCell result = kythost::untouched();
  auto convert = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall("vql_OtlStGet", 2, 1183792);
    return toStringSet()(ctx, &s, nullptr, &result, KYT_INTEGER, 0, "Set", nullptr, 0);
  });
  EXPECT_EQ(convert.status, 0);
  EXPECT_EQ(printtest::text(result), "Set{ 1, 2, 3 }");
  EXPECT_EQ(convert.reports.at(0).code, 1205163);
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
}

struct ScanFault {
  const char *name;
  const char *function;
  int nth;
  int status;
  int32_t reported;
  // What PRINT has written by the time it gives up. Even a failed call ends its line, so this is
  // at least a newline.
  std::string printed;
};

class CollectionScanFaults : public kyttest::StandIn, public ::testing::WithParamInterface<ScanFault> {};

TEST_P(CollectionScanFaults, AreReportedOnceAndCloseTheScan) {
  const ScanFault &c = GetParam();
  ValueCell s = values().collection(KYT_SET, KYT_INTEGER, integers(values(), {1, 2, 3}));
  auto print = kyttest::scope([&](MethodContext *ctx) {
    // Armed inside the body so that each run of it meets the fault again, and armed separately for
    // CONVERTTOSTRING below with the same call number.
    standin::failCall(c.function, c.nth, c.status);
    return printSet()(ctx, &s, nullptr, KYT_INTEGER, 0, "Set");
  });
  EXPECT_EQ(print.status, c.reported);
  EXPECT_EQ(print.output, c.printed);
  ValueCell result = kythost::untouched();
  auto convert = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall(c.function, c.nth, c.status);
    return toStringSet()(ctx, &s, nullptr, &result, KYT_INTEGER, 0, "Set", nullptr, 0);
  });
  EXPECT_EQ(convert.status, c.reported);
  // CONVERTTOSTRING hands over no partial text on such a fault, unlike PRINT, whose output cannot
  // be taken back.
  EXPECT_TRUE(kythost::isUntouched(result));
  EXPECT_FALSE(standin::scanIsOpen(s));
}

// In FetchFails the first fetch gives 1, so "Set{ 1" is already out when the second fails; a
// newline follows and the closing brace is left off. When the open fails, not even the kind word
// is written.
INSTANTIATE_TEST_SUITE_P(
    Collections, CollectionScanFaults,
    ::testing::Values(ScanFault{"OpenOnABadCollection", "vql_OtlStOpenScan", 1, 1184078, 1204990, "\n"},
                      ScanFault{"OpenRefused", "vql_OtlStOpenScan", 1, 1184094, 1184094, "\n"},
                      ScanFault{"FetchFails", "vql_OtlStGet", 2, 1184087, 1184087, "Set{ 1\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CollectionScans, AnElementClassWithoutALayoutIsRefusedBeforeTheScanOpens) {
  ValueCell s = set();
  printtest::TempFile out("w");
  struct Case { const ValueCell *file; const char *word; };
  for (const Case &c : {Case{nullptr, "print"}, Case{out.cell(), "printToFile"}}) {
    SCOPED_TRACE(c.word);
    // The list of calls is emptied for each round, so the count below covers this call alone.
    standin::clearCalls();
    auto r = kyttest::scope([&](MethodContext *ctx) { return printSet()(ctx, &s, c.file, KYT_DATE, 0, "Set"); });
    EXPECT_EQ(r.status, 1204663);
    EXPECT_EQ(r.reports.at(0).inserts.at(0).text, c.word);
    // The element class is checked before the scan is opened, so this refusal leaves no scan to
    // close.
    EXPECT_EQ(std::count(standin::calls().begin(), standin::calls().end(), "vql_OtlStOpenScan"), 0);
  }
  ValueCell result = kythost::untouched();
  standin::clearCalls();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return toStringSet()(ctx, &s, nullptr, &result, KYT_TIME, 0, "Set", nullptr, 0);
  });
  EXPECT_EQ(r.status, 1204663);
  EXPECT_EQ(r.reports.at(0).inserts.at(0).text, "convertToString");
  EXPECT_EQ(std::count(standin::calls().begin(), standin::calls().end(), "vql_OtlStOpenScan"), 0);
}

TEST_F(CollectionScans, ADecimalWithoutAText) {
  ValueCell bag = values().collection(KYT_BAG, KYT_DECIMAL, {values().decimal("1.5", 3, 1), values().decimal("2.5", 3, 1)});
  auto print = kyttest::scope([&](MethodContext *ctx) {
    // Only the second conversion fails: 1.5 gets its text and 2.5 does not. PRINT puts a
    // placeholder there and goes on to the closing brace with status 0, but CONVERTTOSTRING below
    // gives up with 1205000.
    standin::failCall("vql_Cnv2op", 2, VALUELIB_NOT_A_NUMBER);
    return printSet()(ctx, &bag, nullptr, KYT_DECIMAL, 0, "Bag");
  });
  EXPECT_EQ(print.status, 0);
  EXPECT_EQ(print.output, "Bag{ 1.5, ??decimal?? }\n");
  ValueCell result = kythost::untouched();
  auto convert = kyttest::scope([&](MethodContext *ctx) {
    standin::failCall("vql_Cnv2op", 2, VALUELIB_NOT_A_NUMBER);
    return toStringSet()(ctx, &bag, nullptr, &result, KYT_DECIMAL, 0, "Bag", nullptr, 0);
  });
  EXPECT_EQ(convert.status, 1205000);
  EXPECT_TRUE(kythost::isUntouched(result)) << "the result stays as it came";
  EXPECT_FALSE(standin::scanIsOpen(bag));
}

// ---- the limit ---------------------------------------------------------------------------------

class CollectionLimit : public kyttest::StandIn {
 protected:
  // 30,000 five-digit Integers: the text passes 65,535 characters after the 9,361st.
  ValueCell bag() {
    std::vector<ValueCell> elements;
    for (int n = 10000; n < 40000; ++n) elements.push_back(values().integer(n));
    return values().collection(KYT_BAG, KYT_INTEGER, elements);
  }
  static std::string cutText() {
    std::string t = "Bag{ 10000";
    // "Bag{ 10000" is 10 characters and each further element adds 7, so 9,360 more give 10 +
    // 65,520 = 65,530. One more would make 65,537, past the limit. The cut text has no closing
    // brace, though " }" would still fit.
    for (int n = 10001; n <= 19360; ++n) t += ", " + std::to_string(n);
    return t;
  }
};

TEST_F(CollectionLimit, ATextPastTheLimitIsCutAfterTheLastWholeElement) {
  ValueCell b = bag();
  const std::string expected = cutText();
  ASSERT_EQ(expected.size(), 65530u);
  struct Case { const char *name; int capacity; size_t kept; };
  // An area of 70,000 does not raise the limit. An area of 11 holds 10 characters and the
  // terminating null, which is exactly "Bag{ 10000", so the cut again falls after a whole element.
  for (const Case &c : {Case{"pool", 0, expected.size()}, Case{"area", 70000, expected.size()},
                        Case{"small area", 11, 10}}) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(static_cast<size_t>(c.capacity) + 1, '#');
    ResultArea area{0, 0, c.capacity, buffer.data()};
    ValueCell result = kythost::untouched();
    auto r = printtest::appendingScope([&](MethodContext *ctx) {
      return toStringSet()(ctx, &b, c.capacity ? &area : nullptr, &result, KYT_INTEGER, 0, "Bag", nullptr, 0);
    });
    // A cut text is a warning-like outcome: the status is -1 with one report, yet the result is
    // stored and usable, unlike after a failed fetch.
    EXPECT_EQ(r.status, -1);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, 1205256);
    EXPECT_EQ(printtest::text(result), expected.substr(0, c.kept));
    // With an area, the result points into the caller's buffer and must not be freed; without one,
    // it is a pool block that this test has to give back.
    if (c.capacity) EXPECT_EQ(result.payload.p, buffer.data());
    else vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
    EXPECT_FALSE(standin::scanIsOpen(b));
  }
  auto print = kyttest::scope([&](MethodContext *ctx) { return printSet()(ctx, &b, nullptr, KYT_INTEGER, 0, "Bag"); });
  // The terms are "Bag", "{ ", 30,000 numbers of five digits, 29,999 separators, " }" and the
  // newline: 210,006 characters in all.
  EXPECT_EQ(print.output.size(), 3 + 2 + 30000 * 5 + 29999 * 2 + 2 + 1u) << "PRINT has no limit";
}

TEST_F(CollectionLimit, OneQuotedStringLongerThanItsBufferIsCutNotOverrun) {
  // 65,535 control characters quote to 262,142 characters: four times the element buffer's half.
  ValueCell list = values().collection(KYT_LIST, KYT_STRING, {values().string(std::string(65535, '\x01'))});
  ValueCell result = kythost::untouched();
  auto r = printtest::appendingScope([&](MethodContext *ctx) {
    return toStringSet()(ctx, &list, nullptr, &result, KYT_STRING, 1, "List", nullptr, 0);
  });
  EXPECT_EQ(r.status, -1);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].code, 1205256);
  // The kind word goes in first, and the opening brace is added only together with an element that
  // fits. So "List" stands alone, without a brace or any part of the quoted string.
  EXPECT_EQ(printtest::text(result), "List") << "the element did not fit at all";
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
}

TEST_F(CollectionLimit, AppendingAddsToTheCallersText) {
  ValueCell s = values().collection(KYT_SET, KYT_INTEGER, integers(values(), {4, 5}));
  std::vector<char> dst(65536 + 16, '\0');
  std::memcpy(dst.data(), "versions: ", 10);
  std::string appended;
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // Ends the text after the 10 characters of "versions: " again before each run, so that a rerun
    // does not append to the result of the one before.
    dst[10] = '\0';
    // The last argument, 1, selects appending to dst. There is no result cell in this mode, so a
    // null pointer is passed for it.
    int st = toStringSet()(ctx, &s, nullptr, nullptr, KYT_INTEGER, 0, "Set", dst.data(), 1);
    if (st == 0) appended = dst.data();  // the reruns with a failing allocation add nothing
    return st;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(appended, "versions: Set{ 4, 5 }");
}

TEST_F(CollectionLimit, NilAppendedToAFullTextAnswersZero) {
  ValueCell nil = values().nil();
  std::vector<char> dst(65536 + 16, '\0');
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // Leaves room for one more character below the 65,535 limit. NIL needs three, so it is dropped
    // whole rather than cut to "N", and the status is still 0.
    std::memset(dst.data(), 'x', 65534);
    dst[65534] = '\0';
    return toStringSet()(ctx, &nil, nullptr, nullptr, KYT_INTEGER, 0, "Set", dst.data(), 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::strlen(dst.data()), 65534u) << "NIL did not fit";
}

// ---- multi-valued properties ----------------------------------------------------------------

class MultiValued : public kyttest::StandIn {};

TEST_F(MultiValued, AppendTheKindWordAndTheElements) {
  auto *multi = shared<MultiFn>("vql_RovINfPrintToStringMulti");
  // This function takes the element class as a cell whose payload is the class number, where the
  // other two take a plain int.
  const ValueCell integer{KYT_SYSTEM_FAMILY, 1, 0, {.i = KYT_INTEGER}};
  struct Case { const char *name; ValueCell cell; uint32_t flags; std::string text; };
  // The kind word comes from the flags and is appended before the elements are looked at, so a
  // collection without elements reads "BagEMPTY", where CONVERTTOSTRING gives "EMPTY". EMPTY and
  // NIL cells get no kind word, although their flags name a kind.
  const Case cases[] = {
      {"Set", values().collection(KYT_SET, KYT_INTEGER, integers(values(), {1, 2})), uint32_t{KYT_SEL_COLLECTION} | KYT_SET, "x = Set{ 1, 2 }"},
      {"List", values().collection(KYT_LIST, KYT_INTEGER, integers(values(), {7})), uint32_t{KYT_SEL_COLLECTION} | KYT_LIST, "x = List{ 7 }"},
      {"NoElements", values().collection(KYT_BAG, KYT_INTEGER, {}), uint32_t{KYT_SEL_COLLECTION} | KYT_BAG, "x = BagEMPTY"},
      {"Empty", values().empty(), KYT_ARRAY, "x = EMPTY"},
      {"Nil", values().nil(), KYT_ARRAY, "x = NIL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> dst(65536 + 16, '\0');
    ValueCell cell = c.cell;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Copying the prefix, with its terminating null, resets the text for each run, since the
      // function appends to whatever is there.
      std::strcpy(dst.data(), "x = ");
      return multi(ctx, &cell, &integer, dst.data(), c.flags, 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(dst.data(), c.text.c_str());
  }
}

TEST_F(MultiValued, AFetchFailureEndsTheLine) {
  auto *multi = shared<MultiFn>("vql_RovINfPrintToStringMulti");
  const ValueCell integer{KYT_SYSTEM_FAMILY, 1, 0, {.i = KYT_INTEGER}};
  ValueCell s = values().collection(KYT_SET, KYT_INTEGER, integers(values(), {1, 2}));
  std::vector<char> dst(65536 + 16, '\0');
  auto r = kyttest::scope([&](MethodContext *ctx) {
    dst[0] = '\0';
    // The text is built straight into the caller's buffer, so what came before the failure stays:
    // "Set{ 1", then a newline in place of the rest, just as PRINT leaves it. The scan must still
    // be closed.
    standin::failCall("vql_OtlStGet", 2, 1184087);
    return multi(ctx, &s, &integer, dst.data(), KYT_SET, 0);
  });
  EXPECT_EQ(r.status, 1184087);
  EXPECT_STREQ(dst.data(), "Set{ 1\n");
  EXPECT_FALSE(standin::scanIsOpen(s));
}

}  // namespace
