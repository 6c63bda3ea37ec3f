// Boolean and ByteSequence through their entry points: the Boolean's text, and the
// ByteSequence's length, concatenation and both text forms at the String limit.
#include <kytmethod/print.h>
#include <kytmethod/scalars.h>

#include "support.h"

namespace {

using classtest::Outcome;
using classtest::outcomeOf;
using kyttest::StandIn;

// Byte i holds i + 1 modulo 256, so a run starts 01 02 03 and has a zero byte at index 255. Longer
// sequences therefore contain zeros, and a routine that stopped at the first zero instead of using
// the length would be caught.
std::string bytesOfLength(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i + 1);
  return s;
}

// A result of another class, such as NIL or an untouched cell, gives an empty string instead of
// having its payload read as characters.
std::string textOf(const kythost::CallResult &r) {
  return r.result.classNumber == KYT_STRING ? static_cast<const char *>(r.result.payload.p) : "";
}

class Booleans : public StandIn {};

TEST_F(Booleans, TextsAndTheArea) {
  auto &v = values();
  const char *m = "VQL_MTD_BOOLEAN_I_CONVERTTOSTRING";
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.boolean(true)})), (Outcome{0, "\"TRUE\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.boolean(false)})), (Outcome{0, "\"FALSE\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.nil()})), (Outcome{0, "NIL", {}}));
  // Three bytes hold two characters and the terminator, so "FALSE" comes back as "FA".
  char buffer[3];
  ResultArea area{0, 0, sizeof buffer, buffer};
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.boolean(false)}, {.area = &area})), (Outcome{0, "\"FA\"", {}}))
      << "cut without a warning";
  using PrintFn = int(MethodContext *, const ValueCell *, ResultArea *, ValueCell *);
  // The print routine turns NIL into the text "NIL", while the conversion method above passes NIL
  // on as a value.
  ValueCell result = kythost::untouched(), nil = v.nil();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return classtest::shared<PrintFn>("vql_RovINfPrintToStringBoolean")(ctx, &nil, nullptr, &result);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(classtest::shown(result), "\"NIL\"");
}

class Bytes : public StandIn {};

TEST_F(Bytes, LengthAndConcatenation) {
  auto &v = values();
  const char *cat = "VQL_MTD_BYTESEQUENCE_I_BYTESEQUENCECAT";
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_BYTESEQUENCE_I_LENGTH", {v.bytes("")})), (Outcome{0, "Integer 0", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_BYTESEQUENCE_I_LENGTH", {v.nil()})), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(cat, {v.bytes("\x01\x02"), v.bytes("\xab")})), (Outcome{0, "ByteSequence \"0102ab\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(cat, {v.bytes("\x01"), v.nil()})), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(cat, {v.nil(), v.bytes("\x01")})), (Outcome{0, "NIL", {}}));

  struct Size { size_t a, b; Outcome expected; };
  // The limit is on the sum: 40000 + 25536 = 65536 bytes still succeeds, and one byte more is an
  // error that leaves the result cell untouched.
  const Size sizes[] = {
      {40000, 25536, {0, "", {}}},
      {40000, 25537, {1205141, "untouched",
                      {"E 1205141 ByteSequence result longer than 65,536 bytes [VQL_MTD_BYTESEQUENCE_I_BYTESEQUENCECAT] @47"}}},
  };
  for (const Size &s : sizes) {
    SCOPED_TRACE(s.a + s.b);
    auto r = kyttest::call(cat, {v.bytes(bytesOfLength(s.a)), v.bytes(bytesOfLength(s.b))});
    Outcome o = outcomeOf(r);
    // The payload is only a ByteSequence when the call succeeded. Its bytes are compared directly
    // here, and the shown result is then blanked to match the empty text in the table.
    if (r.status == 0) {
      auto *value = static_cast<const ByteSequenceValue *>(r.result.payload.p);
      ASSERT_EQ(value->length, s.a + s.b);
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(value->bytes), value->length),
                bytesOfLength(s.a) + bytesOfLength(s.b));
      o.result = "";
    }
    EXPECT_EQ(o, s.expected);
  }
}

TEST_F(Bytes, ConcatenationIntoAnArea) {
  auto &v = values();
  const char *cat = "VQL_MTD_BYTESEQUENCE_I_BYTESEQUENCECAT";
  struct Into { int capacity; size_t a, b; const char *shown; bool warned; };
  // With an area the joined length is no error, even at 65537 bytes: the result is cut to the
  // capacity with a warning. For 6 + 6 bytes in an area of 10, all six of the first and four of
  // the second remain. A negative capacity counts as no room, giving an empty sequence and the
  // warning.
  for (const Into &c : {Into{10, 40000, 25537, "0102030405060708090a", true},
                        Into{10, 4, 3, "01020304010203", false},
                        Into{10, 6, 6, "01020304050601020304", true},
                        Into{-5, 2, 2, "", true}}) {
    SCOPED_TRACE(c.capacity);
    char buffer[16] = {};
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = kyttest::call(cat, {v.bytes(bytesOfLength(c.a)), v.bytes(bytesOfLength(c.b))}, {.area = &area});
    std::vector<std::string> warning;
    if (c.warned)
      warning.push_back("W 1205170 ByteSequence result cut to the area's capacity [VQL_MTD_BYTESEQUENCE_I_BYTESEQUENCECAT] @47");
    EXPECT_EQ(outcomeOf(r), (Outcome{0, std::string("ByteSequence \"") + c.shown + "\"", warning}));
    // The value must point into the caller's buffer itself, also when nothing was written to it.
    EXPECT_EQ(static_cast<const ByteSequenceValue *>(r.result.payload.p)->bytes, reinterpret_cast<uint8_t *>(buffer));
  }
}

TEST_F(Bytes, TheTwoTextForms) {
  auto &v = values();
  const char *m = "VQL_MTD_BYTESEQUENCE_I_CONVERTTOSTRING";
  // Seventeen bytes show every separator of the spaced form: one space between pairs, two after
  // the eighth, and a new line after the sixteenth.
  const ValueCell seventeen = v.bytes(bytesOfLength(17));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {seventeen, v.boolean(false)})),
            (Outcome{0, "\"01 02 03 04 05 06 07 08  09 0a 0b 0c 0d 0e 0f 10\n11\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.bytes("\x01\x02\xab"), v.boolean(true)})), (Outcome{0, "\"X\"0102ab\"\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.bytes(""), v.boolean(true)})), (Outcome{0, "\"X\"\"\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.bytes(""), v.boolean(false)})), (Outcome{0, "\"\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.nil(), v.boolean(true)})), (Outcome{0, "NIL", {}}));
  // A NIL receiver alone gives NIL, but a NIL format is an error even then, so the format is
  // tested before the receiver.
  EXPECT_EQ(outcomeOf(kyttest::call(m, {v.nil(), v.nil()})),
            (Outcome{1204993, "untouched",
                     {"E 1204993 required argument is NIL [VQL_MTD_BYTESEQUENCE_I_CONVERTTOSTRING] @2 {\"format\"}"}}));
  // Six bytes leave room for X"010 and the terminator. The literal is cut in the middle of a pair,
  // and no warning is reported.
  char buffer[6];
  ResultArea area{0, 0, sizeof buffer, buffer};
  EXPECT_EQ(outcomeOf(kyttest::call(m, {seventeen, v.boolean(true)}, {.area = &area})), (Outcome{0, "\"X\"010\"", {}}));
}

// Both forms stay within 65,535 characters: the literal is whole up to 32,766 bytes, beyond it
// the pairs that fit without the closing quote; the spaced form ends on its last whole pair.
TEST_F(Bytes, TextsAtTheStringLimit) {
  auto &v = values();
  const char *m = "VQL_MTD_BYTESEQUENCE_I_CONVERTTOSTRING";
  const std::string cut = "W 1205256 text cut at 65,535 characters [RovINfPrintToStringAssignArea] @47";
  // A literal takes 2n + 3 characters, so 32766 bytes give exactly 65535. One byte more leaves X"
  // and 32766 pairs, 65534 characters. In the spaced form 16 bytes take 49 characters with their
  // line end: 21399 bytes are 1337 such lines, 65513 characters, and seven pairs of 20 characters,
  // 65533 in all. The next pair needs three more and would pass the limit.
  struct Limit { size_t n; bool literal; size_t length; bool cut; };
  for (const Limit &c : {Limit{32766, true, 65535, false}, Limit{32767, true, 65534, true},
                         Limit{40000, true, 65534, true}, Limit{21399, false, 65533, false},
                         Limit{21400, false, 65533, true}, Limit{32766, false, 65533, true},
                         Limit{32767, false, 65533, true}}) {
    SCOPED_TRACE(testing::Message() << c.n << (c.literal ? " literal" : " spaced"));
    auto r = kyttest::call(m, {v.bytes(bytesOfLength(c.n)), v.boolean(c.literal)}, {.sweepAllocations = false});
    const std::string text = textOf(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(text.size(), c.length);
    EXPECT_EQ(classtest::reported(r), c.cut ? std::vector<std::string>{cut} : std::vector<std::string>{});
    // The closing quote is the sign of a whole literal, so it must be there exactly when no cut
    // was reported.
    if (c.literal) EXPECT_EQ(text.back() == '"', !c.cut);
    else EXPECT_NE(text.back(), ' ') << "a whole pair ends it";
  }
}

TEST_F(Bytes, AppendingToAPrintBuffer) {
  using ByteSeqFn = int(MethodContext *, const ValueCell *, int, ResultArea *, ValueCell *, char *, int);
  auto *text = classtest::shared<ByteSeqFn>("vql_RovINfPrintToStringByteSeq");
  ValueCell b = values().bytes("\x0a\xff"), nil = values().nil();
  // The text is added behind what the buffer already holds, and tail is what the buffer must end
  // with. X"0aff" has seven characters, so after 65530 it would reach 65537: the answer is -1 and
  // the old contents stay as they were.
  struct Append { const ValueCell *value; size_t already; int status; std::string tail; };
  for (const Append &c : {Append{&b, 0, 0, "X\"0aff\""}, Append{&nil, 3, 0, "NIL"},
                          Append{&b, 65530, -1, "ddddd"}, Append{&b, 65535, -1, "ddddd"}}) {
    SCOPED_TRACE(c.already);
    // The extra 16 bytes lie beyond the 65535 characters and terminator the routine may use. Zero
    // filling also ends the string right after the d's.
    std::vector<char> dst(65536 + 16, '\0');
    std::fill(dst.begin(), dst.begin() + static_cast<long>(c.already), 'd');
    ValueCell result = kythost::untouched();
    // A text that did not fit (-1) is its caller's to report.
    auto r = kyttest::departingScope([&](MethodContext *ctx) { return text(ctx, c.value, 1, nullptr, &result, dst.data(), 1); },
                                     {.unreportedStatus = true});
    EXPECT_EQ(r.status, c.status);
    const std::string whole = dst.data();
    EXPECT_EQ(whole.size(), std::min<size_t>(c.already + (c.status ? 0 : c.tail.size()), 65535));
    EXPECT_EQ(whole.substr(whole.size() - c.tail.size()), c.tail);
    // The text goes to the buffer alone, so the result cell must keep its initial mark.
    EXPECT_TRUE(kythost::isUntouched(result));
  }
}

TEST_F(Bytes, PrintAndPrintToFileTakeTheFormat) {
  auto &v = values();
  // Nine bytes are enough to show the double space after the eighth pair.
  ValueCell b = v.bytes(bytesOfLength(9));
  auto r = kyttest::call("VQL_MTD_BYTESEQUENCE_I_PRINT", {b, v.boolean(false)});
  EXPECT_EQ(r.output, "01 02 03 04 05 06 07 08  09\n");
  r = kyttest::call("VQL_MTD_BYTESEQUENCE_I_PRINT", {v.nil(), v.boolean(true)});
  EXPECT_EQ(r.output, "NIL\n");
  r = kyttest::call("VQL_MTD_BYTESEQUENCE_I_PRINT", {v.nil(), v.nil()});
  EXPECT_EQ(outcomeOf(r), (Outcome{1204993, "untouched",
                                   {"E 1204993 required argument is NIL [VQL_MTD_BYTESEQUENCE_I_PRINT] @2 {\"format\"}"}}));
  // The failed call must not print "NIL" or even a line end before it reports the format.
  EXPECT_EQ(r.output, "");
  // With a valid format, the missing file is found by the shared print routine, whose name the
  // report carries.
  r = kyttest::call("VQL_MTD_BYTESEQUENCE_I_PRINTTOFILE", {b, v.nil(), v.boolean(true)});
  EXPECT_EQ(outcomeOf(r), (Outcome{1204993, "untouched",
                                   {"E 1204993 required argument is NIL [vql_RovINfPrintValue] @44 {\"file\"}"}}));
  // When both are NIL the method reports the format under its own name, before the shared routine
  // looks at the file.
  r = kyttest::call("VQL_MTD_BYTESEQUENCE_I_PRINTTOFILE", {b, v.nil(), v.nil()});
  EXPECT_EQ(classtest::reported(r).at(0),
            "E 1204993 required argument is NIL [VQL_MTD_BYTESEQUENCE_I_PRINTTOFILE] @2 {\"format\"}");
}

// The collection texts and the single-value text of a ByteSequence come from the same routine.
TEST_F(Bytes, CollectionAndPropertyTextsAgree) {
  auto &v = values();
  ValueCell bytes = v.bytes("\x01\x02");
  ValueCell bag = v.collection(KYT_BAG, KYT_BYTESEQUENCE, {bytes});
  auto r = kyttest::call("VQL_MTD_BYTESEQUENCE_IB_CONVERTTOSTRING", {bag, v.boolean(true)});
  EXPECT_EQ(textOf(r), "Bag{ X\"0102\" }");
  using SingleFn = int(MethodContext *, const ValueCell *, const ValueCell *, char *);
  std::vector<char> dst(65536, '\0');
  // The single-value routine is also given a cell that carries the declared class number, as a
  // property's text is made from a value and its declaration.
  ValueCell declared{KYT_SYSTEM_FAMILY, 1, 0, {.i = KYT_BYTESEQUENCE}};
  kyttest::scope([&](MethodContext *ctx) {
    return classtest::shared<SingleFn>("vql_RovINfPrintToStringSingle")(ctx, &bytes, &declared, dst.data());
  });
  EXPECT_STREQ(dst.data(), "X\"0102\"");
}

}  // namespace
