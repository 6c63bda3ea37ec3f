// The stand-in value library: arithmetic in the output's class, conversions with their
// statuses, and comparison by value across the numeric classes.
#include <server/valuelib.h>

#include <cstring>
#include <string>

#include "checked.h"

namespace {

using kyttest::StandIn;

// A cell of any numeric class with a body of its own, built from text.
struct Num {
  // For KYT_REAL and KYT_DECIMAL the payload points at real or dec in this same object. The other
  // classes used here need no body, so their payload is left for the conversion to fill.
  ValueCell cell{};
  double real = 0;
  // Ten bytes hold the largest precision used here: 18 / 2 + 1 = 10. A precision of 20 would need
  // 11.
  uint8_t digits[10]{};
  DecimalValue dec{};

  // The value is produced by vql_Cnv2op from text, so every test here also leans on that
  // conversion. A failed conversion fails the test with the text as its message but still returns
  // the cell.
  static Num of(uint16_t cls, const char *text, int precision = 0, int scale = 0) {
    Num n;
    n.cell = ValueCell{1, cls, 0, {}};
    // The body must be attached before the conversion, which writes the number through this
    // pointer.
    if (cls == KYT_REAL) n.cell.payload.p = &n.real;
    if (cls == KYT_DECIMAL) {
      // The length allows two digits a byte plus a half byte for the sign: precision 5 takes 3
      // bytes, and precision 6 takes 4 with one half byte to spare.
      n.dec = DecimalValue{{'A', static_cast<uint8_t>(precision / 2 + 1),
                            static_cast<uint8_t>(precision), static_cast<uint8_t>(scale)},
                           n.digits};
      n.cell.payload.p = &n.dec;
    }
    ValueCell src{1, KYT_STRING, 0, {}};
    src.payload.p = const_cast<char *>(text);
    // Starting from -1 shows up a call that returns 0 without ever setting its status.
    int status = -1;
    EXPECT_EQ(vql_Cnv2op(standin::context(), &status, &src, &n.cell), 0) << text;
    EXPECT_EQ(status, 0) << text;
    return n;
  }
  // The output starts as a valid zero of the wanted class and scale, so a refused operation leaves
  // something readable, such as "0.0" for scale 1.
  static Num out(uint16_t cls, int precision = 0, int scale = 0) {
    Num n = of(cls, "0", precision, scale);
    return n;
  }
  // Copying moves the bodies, so the cell must point into the copy.
  Num(const Num &o) : cell(o.cell), real(o.real), dec(o.dec) {
    std::memcpy(digits, o.digits, sizeof digits);
    // Until this runs, the copied cell and dec still point into the source object.
    relink();
  }
  Num() = default;
  void relink() {
    if (cell.classNumber == KYT_REAL) cell.payload.p = &real;
    if (cell.classNumber == KYT_DECIMAL) {
      dec.digits = digits;
      cell.payload.p = &dec;
    }
  }
  // Any refusal, by return value or by status, becomes the word "refused", so it shows up as a
  // mismatch in the caller's comparison.
  std::string text() const {
    char buffer[32] = "";
    ValueCell dst{1, KYT_STRING, 0, {}};
    dst.payload.p = buffer;
    int status = -1;
    if (vql_Cnv2op(standin::context(), &status, &cell, &dst) != 0 || status != 0) return "refused";
    return buffer;
  }
  // Shows the raw decimal bytes, sign included, which text() cannot reveal. Only a KYT_DECIMAL
  // cell has a length here; for other classes the result is empty.
  std::string packed() const {
    std::string s;
    char hex[4];
    for (int i = 0; i < dec.type.length; ++i) {
      std::snprintf(hex, sizeof hex, "%02X", digits[i]);
      s += hex;
    }
    return s;
  }
};

using OpFn = int (*)(MethodContext *, const ValueCell *, const ValueCell *, ValueCell *);

class ValueArithmetic : public StandIn {};

TEST_F(ValueArithmetic, WritesTheResultInTheOutputsClass) {
  struct Case {
    const char *what;
    OpFn op;
    // The class, precision and scale of out decide the form of the result, whatever the operands
    // are.
    Num left, right, out;
    const char *expected;
  };
  // Quotients are cut toward zero and the remainder follows from that: -7 / 2 gives -3, leaving -7
  // + 6 = -1, while 7 by -2 leaves 1. For decimals, 123.45 less 1234 times 0.1 leaves 0.05. The
  // sum of 0.1 and 0.2 is asked for at scale 17 because doubles would show 0.30000000000000004
  // there.
  const Case cases[] = {
      {"int + int", vql_OperateExecAdd, Num::of(KYT_INTEGER, "7"), Num::of(KYT_INTEGER, "5"),
       Num::out(KYT_INTEGER), "12"},
      {"short - int into short", vql_OperateExecSub, Num::of(KYT_SHORT, "7"),
       Num::of(KYT_INTEGER, "10"), Num::out(KYT_SHORT), "-3"},
      {"decimal - decimal keeps out's scale", vql_OperateExecSub,
       Num::of(KYT_DECIMAL, "123.45", 5, 2), Num::of(KYT_DECIMAL, "0.05", 5, 2),
       Num::out(KYT_DECIMAL, 5, 2), "123.40"},
      {"decimal mod decimal", vql_OperateExecMod, Num::of(KYT_DECIMAL, "123.45", 5, 2),
       Num::of(KYT_DECIMAL, "0.1", 2, 1), Num::out(KYT_DECIMAL, 5, 2), "0.05"},
      {"mod takes the sign of left", vql_OperateExecMod, Num::of(KYT_INTEGER, "-7"),
       Num::of(KYT_INTEGER, "2"), Num::out(KYT_INTEGER), "-1"},
      {"mod of positive left by negative right", vql_OperateExecMod, Num::of(KYT_INTEGER, "7"),
       Num::of(KYT_INTEGER, "-2"), Num::out(KYT_INTEGER), "1"},
      {"real mod", vql_OperateExecMod, Num::of(KYT_REAL, "-7.5"), Num::of(KYT_REAL, "2"),
       Num::out(KYT_REAL), "-1.5"},
      {"decimal times integer", vql_OperateExecMul, Num::of(KYT_DECIMAL, "1.25", 3, 2),
       Num::of(KYT_INTEGER, "3"), Num::out(KYT_DECIMAL, 4, 2), "3.75"},
      {"decimal division cut at out's scale", vql_OperateExecDiv,
       Num::of(KYT_DECIMAL, "10", 2, 0), Num::of(KYT_INTEGER, "3"), Num::out(KYT_DECIMAL, 6, 4),
       "3.3333"},
      {"negative division cut toward zero", vql_OperateExecDiv, Num::of(KYT_INTEGER, "-7"),
       Num::of(KYT_INTEGER, "2"), Num::out(KYT_INTEGER), "-3"},
      {"exact decimals stay exact", vql_OperateExecAdd, Num::of(KYT_DECIMAL, "0.1", 2, 1),
       Num::of(KYT_DECIMAL, "0.2", 2, 1), Num::out(KYT_DECIMAL, 18, 17), "0.30000000000000000"},
      {"real into decimal from its shortest text", vql_OperateExecAdd, Num::of(KYT_REAL, "0.57"),
       Num::of(KYT_INTEGER, "0"), Num::out(KYT_DECIMAL, 4, 2), "0.57"},
      {"float plus short into real", vql_OperateExecAdd, Num::of(KYT_FLOAT, "0.5"),
       Num::of(KYT_SHORT, "2"), Num::out(KYT_REAL), "2.5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const and the operation needs a writable output. The copy relinks its cells, so
    // the result lands in k's own body.
    Case k = c;
    EXPECT_EQ(k.op(standin::context(), &k.left.cell, &k.right.cell, &k.out.cell), 0);
    EXPECT_EQ(k.out.text(), c.expected);
  }
}

// Here the output is also the left operand, then both operands at once. An operation that wrote
// its output before it had finished reading would miss 123.40 or 36.
TEST_F(ValueArithmetic, AnOperandMayBeTheOutput) {
  Num x = Num::of(KYT_DECIMAL, "123.45", 5, 2), r = Num::of(KYT_DECIMAL, "0.05", 5, 2);
  ASSERT_EQ(vql_OperateExecSub(standin::context(), &x.cell, &r.cell, &x.cell), 0);
  EXPECT_EQ(x.text(), "123.40");
  Num i = Num::of(KYT_INTEGER, "6");
  ASSERT_EQ(vql_OperateExecMul(standin::context(), &i.cell, &i.cell, &i.cell), 0);
  EXPECT_EQ(i.text(), "36");
}

// Operations report a failure as their return value, unlike vql_Cnv2op, which reports overflow
// through its status. One output holding 42 goes through three refusals and is checked once at the
// end. For decimals, 99.9 + 99.9 = 199.8 needs four digits where precision 3 allows three.
TEST_F(ValueArithmetic, RefusesWhatItCannotComputeAndLeavesTheOutput) {
  Num big = Num::of(KYT_INTEGER, "2147483647"), one = Num::of(KYT_INTEGER, "1");
  Num zero = Num::of(KYT_INTEGER, "0");
  Num out = Num::of(KYT_INTEGER, "42");
  EXPECT_EQ(vql_OperateExecAdd(standin::context(), &big.cell, &one.cell, &out.cell), VALUELIB_OVERFLOW);
  EXPECT_EQ(vql_OperateExecDiv(standin::context(), &one.cell, &zero.cell, &out.cell), VALUELIB_DIVIDE_BY_ZERO);
  EXPECT_EQ(vql_OperateExecMod(standin::context(), &one.cell, &zero.cell, &out.cell), VALUELIB_DIVIDE_BY_ZERO);
  Num d = Num::of(KYT_DECIMAL, "99.9", 3, 1), dout = Num::out(KYT_DECIMAL, 3, 1);
  EXPECT_EQ(vql_OperateExecAdd(standin::context(), &d.cell, &d.cell, &dout.cell), VALUELIB_OVERFLOW);
  EXPECT_EQ(out.text(), "42");
  EXPECT_EQ(dout.text(), "0.0");
}

class ValueConversion : public StandIn {};

TEST_F(ValueConversion, TextOfEachNumericClass) {
  EXPECT_EQ(Num::of(KYT_DECIMAL, "-12.34", 4, 2).text(), "-12.34");
  // Text is padded to the cell's scale, so 0.05 at scale 3 reads 0.050.
  EXPECT_EQ(Num::of(KYT_DECIMAL, "0.05", 3, 3).text(), "0.050");
  EXPECT_EQ(Num::of(KYT_DECIMAL, "-0.00", 3, 2).text(), "0.00") << "no negative zero";
  EXPECT_EQ(Num::of(KYT_DECIMAL, "123456789012345678", 18, 0).text(), "123456789012345678");
  EXPECT_EQ(Num::of(KYT_DECIMAL, "-0.123456789012345678", 18, 18).text(), "-0.123456789012345678");
  EXPECT_EQ(Num::of(KYT_SHORT, "-32768").text(), "-32768");
  EXPECT_EQ(Num::of(KYT_REAL, "1e-300").text(), "1e-300");
  // The shortest text is taken for a float; the same value widened to a double would print as
  // 0.10000000149011612.
  EXPECT_EQ(Num::of(KYT_FLOAT, "0.1").text(), "0.1");
}

// The last half byte is the sign, C for plus and D for minus. An even number of digits gets a
// leading zero half byte to fill the first byte.
TEST_F(ValueConversion, PacksDigitsWithTheirSign) {
  EXPECT_EQ(Num::of(KYT_DECIMAL, "123.456", 6, 3).packed(), "0123456C");
  EXPECT_EQ(Num::of(KYT_DECIMAL, "-12.34", 4, 2).packed(), "01234D");
  EXPECT_EQ(Num::of(KYT_DECIMAL, "7", 1, 0).packed(), "7C");
}

TEST_F(ValueConversion, StatusesOfStringsAndNumbers) {
  struct Case {
    const char *text;
    uint16_t cls;
    int precision, scale;
    // The answer is the return value and tells whether the text reads as a number at all; the
    // status tells whether that number fits the target.
    int answer, status;
  };
  // An exponent is accepted for KYT_REAL but refused for KYT_INTEGER. A fraction lost on the way
  // to an integer leaves status 0, while 0.001 at scale 2, which would become zero, gives an
  // underflow.
  const Case cases[] = {
      {"99999999999", KYT_INTEGER, 0, 0, 0, VALUELIB_OVERFLOW},
      {"-2147483648", KYT_INTEGER, 0, 0, 0, 0},
      {"1.5", KYT_INTEGER, 0, 0, 0, 0},
      {"1e5", KYT_INTEGER, 0, 0, VALUELIB_NOT_A_NUMBER, 0},
      {"1e5", KYT_REAL, 0, 0, 0, 0},
      {"1e999", KYT_REAL, 0, 0, 0, VALUELIB_OVERFLOW},
      {"1e-50", KYT_FLOAT, 0, 0, 0, VALUELIB_UNDERFLOW},
      {"12a", KYT_DECIMAL, 3, 0, VALUELIB_NOT_A_NUMBER, 0},
      {".", KYT_DECIMAL, 1, 0, VALUELIB_NOT_A_NUMBER, 0},
      {"1000", KYT_DECIMAL, 3, 0, 0, VALUELIB_OVERFLOW},
      {"0.001", KYT_DECIMAL, 3, 2, 0, VALUELIB_UNDERFLOW},
      {"  -5  ", KYT_DECIMAL, 1, 0, 0, 0},
      {"123456789012345678901234567890123456789012", KYT_DECIMAL, 18, 0, 0, VALUELIB_OVERFLOW},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Num n = Num::out(c.cls, c.precision, c.scale);
    ValueCell src{1, KYT_STRING, 0, {}};
    src.payload.p = const_cast<char *>(c.text);
    int status = -1;
    EXPECT_EQ(vql_Cnv2op(standin::context(), &status, &src, &n.cell), c.answer);
    // For a refused text the status is not compared, so the 0 in those rows is only a filler.
    if (c.answer == 0) {
      EXPECT_EQ(status, c.status);
    }
  }
}

TEST_F(ValueConversion, NumbersBetweenClasses) {
  int status = -1;
  Num r = Num::of(KYT_REAL, "0.57"), d = Num::out(KYT_DECIMAL, 4, 2);
  ASSERT_EQ(vql_Cnv2op(standin::context(), &status, &r.cell, &d.cell), 0);
  EXPECT_EQ(d.text(), "0.57") << "from the shortest text of the double, not its binary value";
  Num back = Num::out(KYT_REAL);
  ASSERT_EQ(vql_Cnv2op(standin::context(), &status, &d.cell, &back.cell), 0);
  // Exact equality is intended: the decimal 0.57 must come back as the very double that the
  // literal gives.
  EXPECT_EQ(back.real, 0.57);
  Num s = Num::out(KYT_SHORT);
  // 40000 fits an integer but exceeds 32767, the top of a short.
  Num big = Num::of(KYT_INTEGER, "40000");
  ASSERT_EQ(vql_Cnv2op(standin::context(), &status, &big.cell, &s.cell), 0);
  EXPECT_EQ(status, VALUELIB_OVERFLOW);
  // Cut at scale 2, -0.001 leaves no digits, so both the underflow and the sign of the resulting
  // zero can be checked.
  Num neg = Num::of(KYT_REAL, "-0.001"), z = Num::out(KYT_DECIMAL, 3, 2);
  ASSERT_EQ(vql_Cnv2op(standin::context(), &status, &neg.cell, &z.cell), 0);
  EXPECT_EQ(status, VALUELIB_UNDERFLOW);
  EXPECT_EQ(z.packed(), "000C") << "the zero keeps the plus sign";
}

TEST_F(ValueConversion, ComparesAcrossClassesByValue) {
  // The expected codes describe a against b: 1 for equal, 3 for greater and 5 for less. Scale
  // plays no part, so 1.50 equals 1.5.
  struct Case { Num a, b; int expected; };
  const Case cases[] = {
      {Num::of(KYT_DECIMAL, "1.50", 3, 2), Num::of(KYT_DECIMAL, "1.5", 2, 1), 1},
      {Num::of(KYT_DECIMAL, "0.00", 3, 2), Num::of(KYT_INTEGER, "0"), 1},
      {Num::of(KYT_DECIMAL, "-0.01", 3, 2), Num::of(KYT_INTEGER, "0"), 5},
      {Num::of(KYT_SHORT, "3"), Num::of(KYT_REAL, "2.5"), 3},
      {Num::of(KYT_FLOAT, "-2"), Num::of(KYT_INTEGER, "-2"), 1},
  };
  for (const Case &c : cases) {
    Case k = c;
    EXPECT_EQ(vql_OtlDataCmp(standin::context(), &k.a.cell, &k.b.cell), c.expected)
        << k.a.text() << " vs " << k.b.text();
  }
}

}  // namespace
