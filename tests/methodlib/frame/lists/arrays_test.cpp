// New and resized Arrays.
#include <cstring>

#include "lists_support.h"

namespace liststest {
namespace {

// The row holds plain numbers, and the test builds the cells from them with its own values(). Both
// the returned status and the reports are listed because they are compared separately.
struct NewArrayCase {
  const char *what;
  int elementClass;  // 0: a NIL class object
  int count;         // -1: NIL
  enum Fill { Integer, String, Decimal, Nil } fill;
  int precision;     // -1: NIL
  int scale;         // -1: NIL
  int status;
  std::vector<std::string> reports;
  std::string array;  // the result as text
};

// Adds the parameter to the Lists fixture without changing it, so the plain TEST_F tests below can
// go on using Lists.
class NewArray : public Lists, public ::testing::WithParamInterface<NewArrayCase> {};

TEST_P(NewArray, Answers) {
  const NewArrayCase &c = GetParam();
  ValueCell cls = c.elementClass ? values().classObject(c.elementClass) : values().nil();
  ValueCell count = c.count < 0 ? values().nil() : integer(c.count);
  // Each kind of fill has one fixed value: 12, "ab", or 1.5 as a Decimal(3,1). The expected texts
  // of the table depend on these.
  ValueCell fill = c.fill == NewArrayCase::Integer  ? integer(12)
                   : c.fill == NewArrayCase::String ? values().string("ab")
                   : c.fill == NewArrayCase::Decimal ? values().decimal("1.5", 3, 1)
                                                     : values().nil();
  ValueCell precision = c.precision < 0 ? values().nil() : integer(c.precision);
  ValueCell scale = c.scale < 0 ? values().nil() : integer(c.scale);
  ValueCell result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetNewArray)(ctx, &cls, &count, &fill, &precision, &scale, 0, &result);
  });
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(reportsOf(r), c.reports);
  EXPECT_EQ(show(result), c.array);
}

const std::string kName = "[vql_RovINfSetNewArray]";
// A NIL class makes the answer NIL with status 0, whereas a NIL count is an error. Precision and
// scale matter for Decimal elements alone; there the precision runs from 1 to 18 and the scale may
// not exceed it. The fill is converted to that type: 12 as (5,2) is 12.00, stored as the digits
// 01200 and the sign c, and 1.5 as (4,3) is stored as 01500c. As (2,1) there is room for one digit
// before the point, so 12 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewArray,
    ::testing::Values(
        NewArrayCase{"integers", KYT_INTEGER, 3, NewArrayCase::Integer, -1, -1, 0, {}, "[12, 12, 12]"},
        NewArrayCase{"strings", KYT_STRING, 2, NewArrayCase::String, -1, -1, 0, {}, "[\"ab\", \"ab\"]"},
        NewArrayCase{"no class", 0, 3, NewArrayCase::Integer, -1, -1, 0, {}, "NIL"},
        NewArrayCase{"no count", KYT_INTEGER, -1, NewArrayCase::Integer, -1, -1, 1204993,
                     {"E 1204993 required argument is NIL " + kName + " {\"elementNumber\"}"}, "<untouched>"},
        NewArrayCase{"count 0", KYT_INTEGER, 0, NewArrayCase::Integer, -1, -1, 1204570,
                     {"E 1204570 a new Array needs at least one element " + kName}, "<untouched>"},
        NewArrayCase{"fill of another class", KYT_INTEGER, 2, NewArrayCase::String, -1, -1, 1184115,
                     {"E 1184115 the value cannot be an element of the collection " + kName}, "<untouched>"},
        NewArrayCase{"decimals from an Integer", KYT_DECIMAL, 2, NewArrayCase::Integer, 5, 2, 0, {},
                     "[decimal(5,2) 01200c, decimal(5,2) 01200c]"},
        NewArrayCase{"decimals from a Decimal", KYT_DECIMAL, 1, NewArrayCase::Decimal, 4, 3, 0, {},
                     "[decimal(4,3) 01500c]"},
        NewArrayCase{"no precision", KYT_DECIMAL, 2, NewArrayCase::Integer, -1, 2, 1204993,
                     {"E 1204993 required argument is NIL " + kName + " {\"precision\"}"}, "<untouched>"},
        NewArrayCase{"no scale", KYT_DECIMAL, 2, NewArrayCase::Integer, 5, -1, 1204993,
                     {"E 1204993 required argument is NIL " + kName + " {\"scale\"}"}, "<untouched>"},
        NewArrayCase{"scale above precision", KYT_DECIMAL, 2, NewArrayCase::Integer, 5, 6, 1205029,
                     {"E 1205029 Decimal precision or scale out of range " + kName + " {5, 6}"}, "<untouched>"},
        NewArrayCase{"precision 0", KYT_DECIMAL, 2, NewArrayCase::Integer, 0, 0, 1205029,
                     {"E 1205029 Decimal precision or scale out of range " + kName + " {0, 0}"}, "<untouched>"},
        NewArrayCase{"precision 19", KYT_DECIMAL, 2, NewArrayCase::Integer, 19, 2, 1205029,
                     {"E 1205029 Decimal precision or scale out of range " + kName + " {19, 2}"}, "<untouched>"},
        NewArrayCase{"fill not a number", KYT_DECIMAL, 2, NewArrayCase::String, 5, 2, 1204653,
                     {"E 1204653 argument value not allowed " + kName + " {\"value\"}"}, "<untouched>"},
        NewArrayCase{"fill too large", KYT_DECIMAL, 2, NewArrayCase::Integer, 2, 1, 1204997,
                     {"E 1204997 value out of range of the type " + kName + " {\"value\"}"}, "<untouched>"},
        NewArrayCase{"fill NIL", KYT_DECIMAL, 2, NewArrayCase::Nil, 5, 2, 1204996,
                     {"E 1204996 second operand or value invalid " + kName + " {\"value\"}"}, "<untouched>"}),
    [](const auto &info) { return nameOf(info.param.what); });

// Forces each answer of the conversion in turn, since real fills do not reach all of them. Two
// answers share the report 1204653, and a status outside the known four is passed on under its own
// number, without text or argument.
TEST_F(Lists, NewArrayOfDecimalsMapsEachConversionAnswer) {
  const struct {
    int converted;
    std::string report;
  } cases[] = {
      {KYTROV_NOT_A_NUMBER, "E 1204653 argument value not allowed [vql_RovINfSetNewArray] {\"value\"}"},
      {KYTROV_OUT_OF_RANGE, "E 1204997 value out of range of the type [vql_RovINfSetNewArray] {\"value\"}"},
      {KYTROV_NOT_CONVERTIBLE, "E 1204653 argument value not allowed [vql_RovINfSetNewArray] {\"value\"}"},
      {KYTROV_INVALID_VALUE, "E 1204996 second operand or value invalid [vql_RovINfSetNewArray] {\"value\"}"},
      {1193777, "E 1193777 (no text) [vql_RovINfSetNewArray]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.converted);
    ValueCell cls = values().classObject(KYT_DECIMAL), count = integer(2), fill = integer(1);
    ValueCell precision = integer(5), scale = integer(2), result = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Armed after the cells have been built and directly before the call under test, so that
      // building them cannot use up the forced failure.
      standin::failCall("vql_RvbConvert3", 1, c.converted);
      return LIST_OP(vql_RovINfSetNewArray)(ctx, &cls, &count, &fill, &precision, &scale, 0, &result);
    });
    EXPECT_EQ(reportsOf(r), std::vector<std::string>{c.report});
    EXPECT_TRUE(kythost::isUntouched(result));
  }
}

// Time and TimeStamp elements take the target's type-parameter word, as a resize of their Array
// does.
TEST_F(Lists, NewArrayOfTimesCarriesTheTargetsTypeParameters) {
  const DecimalTypeInfo type{'A', 7, 6, 0};
  uint32_t word = 0;
  // The word is the plain bytes of the type description, so the comparison below covers its fields
  // together.
  std::memcpy(&word, &type, sizeof word);
  for (int cls : {KYT_TIME, KYT_TIMESTAMP}) {
    SCOPED_TRACE(cls);
    // The target has to name the same class as the elements, so it is set anew on each pass.
    standin::setTarget(KYT_SYSTEM_FAMILY, static_cast<uint16_t>(cls), type);
    ValueCell classObject = values().classObject(cls), count = integer(2), nil = values().nil();
    ValueCell fill = cls == KYT_TIME ? values().time(10, 30, 0, 0) : values().timestamp(2024, 2, 29, 10, 30, 0, 0);
    ValueCell made = kythost::untouched(), resized = kythost::untouched();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      return LIST_OP(vql_RovINfSetNewArray)(ctx, &classObject, &count, &fill, &nil, &nil, 0, &made);
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(standin::typeParametersOf(made), word);
    // Resizes the Array just made from two elements to three, so the word is checked on both ways
    // of creating an Array.
    ValueCell three = integer(3);
    r = kyttest::scope([&](MethodContext *ctx) {
      return LIST_OP(vql_RovINfSetResize)(ctx, &made, &three, &fill, &resized, 0, 0);
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(standin::typeParametersOf(resized), word);
  }
  // The same kind of call as above with the target gone: it has to fail and leave the result
  // alone.
  standin::clearTarget();
  ValueCell classObject = values().classObject(KYT_TIME), count = integer(2), nil = values().nil();
  ValueCell fill = values().time(10, 30, 0, 0), result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetNewArray)(ctx, &classObject, &count, &fill, &nil, &nil, 0, &result);
  });
  EXPECT_EQ(r.status, KYT_ST_BAD_COLLECTION) << "no target to take the word from";
  EXPECT_TRUE(kythost::isUntouched(result));
}

// The list {-1} is a marker for EMPTY, so an Array holding the single element -1 cannot be written
// as a case.
struct ResizeCase {
  const char *what;
  std::vector<int> elements;  // {-1}: EMPTY
  int count;                  // -1: NIL
  int status;
  std::vector<std::string> reports;
  std::string array;
};

class Resize : public Lists, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(Resize, KeepsTheFirstElementsAndFills) {
  const ResizeCase &c = GetParam();
  // The elements of these cases are Integers, and the target is set to match them before the
  // resize.
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_INTEGER);
  const bool empty = c.elements == std::vector<int>{-1};
  ValueCell array = empty ? values().empty() : list(c.elements, -1, KYT_ARRAY);
  const std::string before = show(array);
  ValueCell count = c.count < 0 ? values().nil() : integer(c.count), fill = integer(9);
  ValueCell result = kythost::untouched();
  // Counted after the source Array was built, so that a failed resize must come back to exactly
  // this number.
  const int collections = standin::collectionCount();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetResize)(ctx, &array, &count, &fill, &result, 0, 0);
  });
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(reportsOf(r), c.reports);
  EXPECT_EQ(show(result), c.array);
  // The source must read the same afterwards, even when the size does not change: the answer goes
  // into a cell of its own.
  EXPECT_EQ(show(array), before);
  // Compared for failures alone, because a successful resize makes a new Array.
  if (c.status) {
    EXPECT_EQ(standin::collectionCount(), collections);
  }
}

// Growing from five to seven elements keeps the five and adds the fill 9 twice; shrinking to three
// drops the last two. From EMPTY there is nothing to keep, so both elements are the fill. A count
// of 0 has its own report here, 1204571, where a new Array gives 1204570.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resize,
    ::testing::Values(
        ResizeCase{"shrink", {1, 2, 3, 4, 5}, 3, 0, {}, "[1, 2, 3]"},
        ResizeCase{"grow", {1, 2, 3, 4, 5}, 7, 0, {}, "[1, 2, 3, 4, 5, 9, 9]"},
        ResizeCase{"same", {1, 2, 3}, 3, 0, {}, "[1, 2, 3]"},
        ResizeCase{"from EMPTY", {-1}, 2, 0, {}, "[9, 9]"},
        ResizeCase{"no count", {1, 2}, -1, 1204993,
                   {"E 1204993 required argument is NIL [vql_RovINfSetResize] {\"elementNumber\"}"}, "<untouched>"},
        ResizeCase{"count 0", {1, 2}, 0, 1204571,
                   {"E 1204571 a resized Array needs at least one element [vql_RovINfSetResize]"}, "<untouched>"}),
    [](const auto &info) { return nameOf(info.param.what); });

// A NIL Array is no error: the answer is NIL with status 0, although a valid count and fill are
// given.
TEST_F(Lists, ResizeOfNilIsNil) {
  ValueCell array = values().nil(), count = integer(2), fill = integer(9), result = kythost::untouched();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return LIST_OP(vql_RovINfSetResize)(ctx, &array, &count, &fill, &result, 0, 0);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(show(result), "NIL");
}

// A resize that fails after the new Array was made deletes it and leaves the result alone.
TEST_F(Lists, ResizeThatFailsLeavesNoArrayBehind) {
  standin::setTarget(KYT_SYSTEM_FAMILY, KYT_INTEGER);
  // The source has three elements, so count 2 shrinks it and count 5 needs two fills;
  // vql_OtlStAppend is therefore failed with the growing count. The same function can lead to
  // different reports: for vql_OtlStAddVal, -1 becomes 1204675 and a duplicate becomes 1205006.
  const struct {
    const char *function;
    int status;
    int count;
    std::string report;
  } cases[] = {
      {"vql_OtlStAddVal", -1, 2, "E 1204675 the object table refused the change [vql_RovINfSetResize]"},
      {"vql_OtlStAddVal", -1, 5, "E 1204675 the object table refused the change [vql_RovINfSetResize]"},
      {"vql_OtlStAppend", KYT_ST_BAD_COLLECTION, 5, "E 1204990 collection object invalid [vql_RovINfSetResize]"},
      {"vql_OtlStCloseScanNoErrMsg", KYT_ST_BAD_COLLECTION, 2, "E 1204990 collection object invalid [vql_RovINfSetResize]"},
      {"vql_OtlStAddVal", KYT_ST_DUPLICATE, 2, "E 1205006 element not added: already there [vql_RovINfSetResize]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.count));
    ValueCell array = list({1, 2, 3}, -1, KYT_ARRAY), count = integer(c.count), fill = integer(9);
    ValueCell result = kythost::untouched();
    // Taken once the source exists, so the equal count at the end means that the half-built Array
    // is gone and the source is still there.
    const int collections = standin::collectionCount();
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Makes the named object-table function fail with the case's status during the resize, after
      // the source was built without interference.
      standin::failCall(c.function, 1, c.status);
      return LIST_OP(vql_RovINfSetResize)(ctx, &array, &count, &fill, &result, 0, 0);
    });
    EXPECT_EQ(reportsOf(r), std::vector<std::string>{c.report});
    EXPECT_TRUE(kythost::isUntouched(result));
    EXPECT_EQ(standin::collectionCount(), collections);
  }
}

}  // namespace
}  // namespace liststest
