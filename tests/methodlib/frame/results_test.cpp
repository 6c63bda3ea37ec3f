// Results and areas: the frame's checks, the result-area rules, the print-text guard.
#include <kytmethod/kytmethod.h>

#include "checked.h"
#include "frame.h"

namespace {

using kyttest::StandIn;

// The cast to F is unchecked, so F has to match the exported function's signature exactly. A
// symbol that cannot be found is recorded as a failure under its name.
template <class F>
F *shared(const char *name) {
  auto *p = reinterpret_cast<F *>(kyttest::host().library().symbol(name));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

class FrameChecks : public StandIn {};

TEST_F(FrameChecks, NilRequiredArgumentIsReportedWithItsName) {
  ValueCell nil = values().nil(), flag = values().boolean(true);
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return kyt::requireArg(ctx, kyt::location(17, 42), "VQL_MTD_BOOLEAN_IS_ADD", &nil, "isUnique");
  });
  EXPECT_EQ(r.status, 1204993);
  // The location is (1000 + 17) * 10000 + 42 = 10170042, and the insert in braces is the argument
  // name handed to requireArg.
  EXPECT_EQ(kyttest::described(r), (std::vector<std::string>{
      "E 1204993 required argument is NIL [VQL_MTD_BOOLEAN_IS_ADD] @10170042 {\"isUnique\"}"}));
  // The second half passes a cell that is not NIL through the same check, which then answers 0
  // whatever name and location it was given.
  r = kyttest::scope([&](MethodContext *ctx) {
    return kyt::requireArg(ctx, 1, "x", &flag, "isUnique");
  });
  EXPECT_EQ(r.status, 0);
}

TEST_F(FrameChecks, PayloadsAreReadByTheirWidth) {
  ValueCell c{1, KYT_BOOLEAN, 0, {}};
  // The lowest byte is 0xFF and the bytes above it differ, so each reader gives another number:
  // one byte gives -1, two bytes give 0x56FF, which stays positive because its top bit is clear,
  // and four bytes give the whole value.
  c.payload.u = 0x123456FF;
  EXPECT_EQ(kyt::boolArg(&c), -1) << "the first byte, sign-extended";
  EXPECT_EQ(kyt::shortArg(&c), 0x56FF);
  EXPECT_EQ(kyt::intArg(&c), 0x123456FF);
  // setNil has to write the payload as well as the family and class number, so the cell starts
  // from the untouched marker and all three are read back.
  ValueCell out = kythost::untouched();
  kyt::setNil(&out);
  EXPECT_EQ(out.family, 0);
  EXPECT_EQ(out.classNumber, KYT_NIL);
  EXPECT_EQ(out.payload.i, 0);
}

TEST_F(FrameChecks, LocationCodesFollowTheRule) {
  EXPECT_EQ(kyt::location(17, 42), 10170042);
  // The division drops the four site digits and leaves 1000 plus the file number, here 1000 + 61 =
  // 1061, so the check does not depend on where in the file the macro stands.
  EXPECT_EQ(KYT_HERE(61) / 10000, 1061);
}

TEST_F(FrameChecks, AFailedAreaEndsWithTheRuntimesCode) {
  // The address is a mark that is compared and not dereferenced. If KYT_TAKE stored anything on
  // failure, even null, the last check would see it.
  char *block = reinterpret_cast<char *>(0x1);
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The failure is armed inside the scope, so it hits the first allocation made after this
    // point, the one KYT_TAKE asks for. The test injects its own failure, and the allocation sweep
    // is switched off.
    standin::failAllocation(1);
    return KYT_TAKE(ctx, KYT_WORK_AREA_POOL, 16, &block);
  }, {.sweepAllocations = false});
  EXPECT_EQ(r.status, KYTROV_NO_AREA);
  EXPECT_EQ(block, reinterpret_cast<char *>(0x1)) << "nothing written through the block pointer";
}

// ---- String and ByteSequence results --------------------------------------------------------------

struct StringCase {
  const char *name;
  size_t length;
  // This value goes into the area as it stands, so zero and negative rows test an area that exists
  // but has no room, which is a different case from no area at all.
  int capacity;  // -100: no area
  size_t keptLength;
  std::vector<int32_t> warnings;
};

class StringResults : public StandIn, public ::testing::WithParamInterface<StringCase> {};

// A text that does not fit is cut and reported, but the status stays 0 in all rows. The loss shows
// up in the warnings and in the kept length.
TEST_P(StringResults, FollowTheAreaRules) {
  const StringCase &c = GetParam();
  std::string text(c.length, 'a');
  // Eight '#' bytes follow the stated capacity as a guard. With a capacity of zero or less the
  // buffer still has those eight, so the area's pointer is valid and a stray write can be seen.
  std::vector<char> buffer(c.capacity > 0 ? static_cast<size_t>(c.capacity) + 8 : 8, '#');
  // The 7 and 9 are marks: the call may use the capacity and the pointer, but has to leave state
  // and reserved as it found them.
  ResultArea area{7, 9, c.capacity, buffer.data()};
  ValueCell result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return kyt::stringResult(ctx, "VQL_MTD_STRING_I_LEFT", c.capacity == -100 ? nullptr : &area,
                             &result, text.data(), text.size());
  });
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(result.classNumber, KYT_STRING);
  // strlen also proves the terminator is there. For an area without room it reads an empty string
  // that lies outside the buffer, since buffer[0] must still be '#' below.
  EXPECT_EQ(std::strlen(static_cast<char *>(result.payload.p)), c.keptLength);
  std::vector<int32_t> warnings;
  for (const auto &rep : r.reports) warnings.push_back(rep.code);
  EXPECT_EQ(warnings, c.warnings);
  if (c.capacity != -100) {
    EXPECT_EQ(area.state, 7);
    EXPECT_EQ(area.reserved, 9);
    // A negative capacity is turned into 0 before the conversion, because as a size_t it would
    // become huge and the guard loop would check nothing.
    size_t room = c.capacity > 0 ? static_cast<size_t>(c.capacity) : 0;
    for (size_t i = room; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past capacity at " << i;
    if (c.capacity > 0) EXPECT_EQ(result.payload.p, buffer.data());
    else EXPECT_EQ(buffer[0], '#');
  } else if (result.payload.p) {
    // Without an area the text lies in a block from the result pool that now belongs to the
    // caller, so the test gives it back.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
  }
}

// The terminator counts against an area's capacity: 4 characters fit into 5 bytes, while 5
// characters are cut to 4 with 1205169. A new block holds up to 65535 characters, and one more is
// cut to that length with 1205003.
INSTANTIATE_TEST_SUITE_P(
    Frame, StringResults,
    ::testing::Values(StringCase{"NewBlock", 10, -100, 10, {}},
                      StringCase{"NewBlockAtLimit", 65535, -100, 65535, {}},
                      StringCase{"NewBlockPastLimit", 65536, -100, 65535, {1205003}},
                      StringCase{"AreaFits", 4, 5, 4, {}},
                      StringCase{"AreaExactlyFull", 5, 5, 4, {1205169}},
                      StringCase{"AreaCut", 10, 5, 4, {1205169}},
                      StringCase{"AreaOfOne", 3, 1, 0, {1205169}},
                      StringCase{"AreaOfZero", 3, 0, 0, {1205169}},
                      StringCase{"AreaNegative", 3, -4, 0, {1205169}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BytesCase {
  const char *name;
  size_t length;
  int capacity;  // -100: no area
  int status;
  uint32_t keptLength;
  std::vector<int32_t> reports;
};

class BytesResults : public StandIn, public ::testing::WithParamInterface<BytesCase> {};

// Unlike a string, an overlong byte sequence without an area is refused instead of cut. With an
// area it is cut, and the status stays 0.
TEST_P(BytesResults, FollowTheAreaRules) {
  const BytesCase &c = GetParam();
  std::string bytes(c.length, '\x5a');
  std::vector<char> buffer(c.capacity > 0 ? static_cast<size_t>(c.capacity) + 8 : 8, '#');
  ResultArea area{0, 0, c.capacity, buffer.data()};
  ValueCell result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return kyt::bytesResult(ctx, "VQL_MTD_BYTESEQUENCE_I_BYTESEQUENCECAT",
                            c.capacity == -100 ? nullptr : &area, &result,
                            reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  });
  EXPECT_EQ(r.status, c.status);
  std::vector<int32_t> codes;
  for (const auto &rep : r.reports) codes.push_back(rep.code);
  EXPECT_EQ(codes, c.reports);
  // A refused call must leave the result cell alone, so there is no value to read or free and the
  // test stops here.
  if (c.status) {
    EXPECT_TRUE(kythost::isUntouched(result));
    return;
  }
  auto *v = static_cast<ByteSequenceValue *>(result.payload.p);
  EXPECT_EQ(v->length, c.keptLength);
  size_t room = c.capacity > 0 ? static_cast<size_t>(c.capacity) : 0;
  if (c.capacity != -100) {
    EXPECT_EQ(reinterpret_cast<char *>(v->bytes), buffer.data());
    for (size_t i = room; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
  } else {
    // The bytes go back before the descriptor, because their address is read out of it. With a
    // caller's area the bytes are not ours to free, but the descriptor still comes from the result
    // pool.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, v->bytes);
  }
  vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, v);
}

// There is no terminator to make room for, so 5 bytes fill an area of 5 without a report, where a
// string of 5 loses a character. The limit for a new block is 65536 bytes, and 65537 give 1205141.
INSTANTIATE_TEST_SUITE_P(
    Frame, BytesResults,
    ::testing::Values(BytesCase{"NewBlock", 3, -100, 0, 3, {}},
                      BytesCase{"NewBlockAtLimit", 65536, -100, 0, 65536, {}},
                      BytesCase{"NewBlockPastLimit", 65537, -100, 1205141, 0, {1205141}},
                      BytesCase{"AreaExactlyFull", 5, 5, 0, 5, {}},
                      BytesCase{"AreaCut", 9, 5, 0, 5, {1205170}},
                      BytesCase{"AreaOfZero", 2, 0, 0, 0, {1205170}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the print-text guard ------------------------------------------------------------------------

struct EndCheckCase {
  const char *name;
  size_t already;
  size_t text;
  const char *separator;
  int reserve;
  // An answer of 1 does not tell whether the text was appended; the next field does.
  int answer;
  bool appended;
};

class EndCheck : public StandIn, public ::testing::WithParamInterface<EndCheckCase> {};

TEST_P(EndCheck, AppendsWhileItFits) {
  const EndCheckCase &c = GetParam();
  auto *check = shared<int(MethodContext *, char *, const char *, const char *, int)>("vql_StringEndCheck");
  // The zero fill terminates the run of 'd' characters written next, and the 16 spare bytes leave
  // room past the limit.
  std::vector<char> dst(65536 + 16, '\0');
  std::memset(dst.data(), 'd', c.already);
  std::string text(c.text, 't');
  int answer = -9;
  kyttest::scope([&](MethodContext *ctx) {
    answer = check(ctx, dst.data(), text.c_str(), c.separator, c.reserve);
    return 0;
  });
  EXPECT_EQ(answer, c.answer);
  size_t expected = c.already + (c.appended ? std::strlen(c.separator) + c.text : 0);
  EXPECT_EQ(std::strlen(dst.data()), expected);
}

// The text is appended when already + separator + text is at most 65535, and the answer is 0 when
// the reserve fits as well. So 65529 + 2 + 4 = 65535 is appended with answer 0, a reserve of 1
// turns the answer into 1, and starting from 65530 nothing is appended.
INSTANTIATE_TEST_SUITE_P(
    Frame, EndCheck,
    ::testing::Values(EndCheckCase{"FullTextNoReserve", 0, 65535, "", 0, 0, true},
                      EndCheckCase{"FullTextWithReserve", 0, 65535, "", 2, 1, true},
                      EndCheckCase{"OnePastTheLimit", 0, 65536, "", 0, 1, false},
                      EndCheckCase{"SeparatorCounts", 65530, 4, ", ", 0, 1, false},
                      EndCheckCase{"SeparatorFits", 65529, 4, ", ", 0, 0, true},
                      EndCheckCase{"ReserveOnlyWarns", 65529, 4, ", ", 1, 1, true},
                      EndCheckCase{"EmptyText", 100, 0, "", 0, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- assigning a finished print text ---------------------------------------------------------------

using AssignFn = int(MethodContext *, const ValueCell *, ResultArea *, ValueCell *, char *, int32_t *, int);

TEST_F(StandIn, AssignIntoASmallAreaGivesThePrefixWithoutWarning) {
  auto *assign = shared<AssignFn>("vql_RovINfPrintToStringAssignArea");
  char text[] = "0123456789";
  char buffer[8] = "#######";
  // The area claims 5 of the buffer's 8 bytes, so four characters and the terminator fill it and
  // buffer[5] is the first byte that must keep its '#'.
  ResultArea area{0, 0, 5, buffer};
  ValueCell result = kythost::untouched(), value = values().nil();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return assign(ctx, &value, &area, &result, text, nullptr, 0);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(result.classNumber, KYT_STRING);
  EXPECT_EQ(result.payload.p, buffer);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(buffer[5], '#');
}

TEST_F(StandIn, AssignACutTextIntoANewBlockWarnsOnce) {
  auto *assign = shared<AssignFn>("vql_RovINfPrintToStringAssignArea");
  char text[] = "{ 1, 2";
  ValueCell result = kythost::untouched(), value = values().nil();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    // The final argument of 1 is what brings the warning: the text itself is short, and the calls
    // that pass 0 in its place expect no cut report.
    return assign(ctx, &value, nullptr, &result, text, nullptr, 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(kyttest::described(r).size(), 1u);
  EXPECT_EQ(r.reports[0].code, 1205256);
  EXPECT_EQ(r.reports[0].name, "RovINfPrintToStringAssignArea");
  EXPECT_STREQ(static_cast<char *>(result.payload.p), "{ 1, 2");
  // The result has to be a copy, because the text handed in is a local array of the caller.
  EXPECT_NE(result.payload.p, text);
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 1);
}

TEST_F(StandIn, AssignIntoAnAreaWithoutRoomWritesNothing) {
  auto *assign = shared<AssignFn>("vql_RovINfPrintToStringAssignArea");
  for (int capacity : {0, -1, -1000}) {
    SCOPED_TRACE(capacity);
    char text[] = "abc";
    // The area points into the middle of the guard, so a write just before it is caught as well as
    // one at its start.
    char guard[4] = {'#', '#', '#', '#'};
    ResultArea area{0, 0, capacity, guard + 2};
    ValueCell result = kythost::untouched(), value = values().nil();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      return assign(ctx, &value, &area, &result, text, nullptr, 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(static_cast<char *>(result.payload.p), "");
    EXPECT_EQ(std::string(guard, 4), "####");
    EXPECT_STREQ(text, "abc");
  }
}

}  // namespace
