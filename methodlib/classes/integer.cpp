// Short and Integer: texts, absolute value, rounding and truncating to negative places, floor and
// ceiling, and for Integer the exponential, logarithms, powers and roots as Reals.
#define KYT_SITE_OFFSET 1000  // shares its file numbers with the routers and the template
#include <kytmethod/scalars.h>

#include <cmath>

#include "value_methods.h"

namespace kyt {

namespace {

using values::Call;
using values::Method;

// The two widths: the class, its range, the file numbers of its mathematics and of the rest.
struct Integral {
  short cls;
  int64_t least, most;
  int math, other;
  const char *printName;
};
constexpr Integral kShort{KYT_SHORT, INT16_MIN, INT16_MAX, file::ShortMath, file::ShortClass,
                          "vql_RovINfPrintToStringShort"};
constexpr Integral kInteger{KYT_INTEGER, INT32_MIN, INT32_MAX, file::IntegerMath,
                            file::IntegerClass, "vql_RovINfPrintToStringInteger"};

const Integral &widthOf(const Call &c) {
  return c.self.classWord == ClassWord::SHORT ? kShort : kInteger;
}
int64_t valueOf(const Integral &w, const ValueCell *c) {
  return w.cls == KYT_SHORT ? c->payload.s : c->payload.i;
}
ValueCell cellOfWidth(const Integral &w, int64_t v) {
  return cellOf(static_cast<uint16_t>(w.cls),
                w.cls == KYT_SHORT ? int32_t{static_cast<int16_t>(v)} : static_cast<int32_t>(v));
}

// v rounded (halves away from zero) or cut toward zero at places below 0, exactly. Beyond 18
// places no power of ten is left below the magnitude of a 32-bit value: the answer is 0.
int64_t atPlaces(int64_t v, int places, bool round) {
  if (places < -18) return 0;
  int64_t p = 1;
  for (int i = 0; i < -places; ++i) p *= 10;
  const int64_t m = v < 0 ? -v : v;
  int64_t q = m / p;
  if (round && 2 * (m % p) >= p) ++q;
  return v < 0 ? -q * p : q * p;
}

int roundOrTrunc(const Call &c, bool round) {
  const Integral &w = widthOf(c);
  const int64_t v = valueOf(w, c.receiver());
  const int32_t places = intArg(c.argv[1]);
  if (places >= 0) {
    *c.result = cellOfWidth(w, v);
    return 0;
  }
  // Where 10^places is no longer a double, the double rounding reports its overflow itself.
  if (round && std::pow(10.0, places) == 0.0) {
    double ignored = 0;
    return vql_RovINfroundTo(c.ctx, static_cast<double>(v), places, &ignored);
  }
  const int64_t r = atPlaces(v, places, round);
  if (r < w.least || r > w.most) return report(c.ctx, location(w.math, KYT_SITE_OFFSET + __LINE__), msg::Overflow, c.name());
  *c.result = cellOfWidth(w, r);
  return 0;
}

int convertToString(const Call &c) {
  return values::convertNumber(c.ctx, c.name(), widthOf(c).cls, c.receiver(), c.area, c.result);
}

int printToString(const Call &c) {
  const Integral &w = widthOf(c);
  return values::printNumber(c.ctx, w.printName, w.cls, c.receiver(), c.area, c.result);
}

int absolute(const Call &c) {
  const Integral &w = widthOf(c);
  const int64_t v = valueOf(w, c.receiver());
  // The most negative value has no counterpart in the width and comes back as it was.
  *c.result = cellOfWidth(w, v < 0 && v != w.least ? -v : v);
  return 0;
}

int roundTo(const Call &c) { return roundOrTrunc(c, true); }
int truncTo(const Call &c) { return roundOrTrunc(c, false); }

int floorTo(const Call &c) { return values::floorOf(c, widthOf(c).cls); }
int ceilTo(const Call &c) { return values::ceilOf(c, widthOf(c).cls); }

// ---- Integer mathematics, answered as Reals ------------------------------------------------------

constexpr int kMath = file::IntegerMath;

double integerOf(const Call &c) { return c.receiver()->payload.i; }

// A finite operand whose answer is no longer a double overflows.
int realAnswer(const Call &c, double v) {
  if (std::isinf(v)) return report(c.ctx, KYT_HERE(kMath), msg::Overflow, c.name());
  return values::realResult(c.ctx, c.area, c.result, v);
}

int exponential(const Call &c) { return realAnswer(c, std::exp(integerOf(c))); }

int naturalLog(const Call &c) {
  double v = 0;
  if (int st = values::naturalLog(c.ctx, c.name(), vql_RovINfIntError, integerOf(c), &v)) return st;
  return values::realResult(c.ctx, c.area, c.result, v);
}

int logarithm(const Call &c) {
  const double x = std::fabs(integerOf(c));
  double v = 0;
  if (int st = values::logarithm(c.ctx, c.name(), vql_RovINfIntError, x, x,
                                 values::numberArg(c.ctx, c.argv[1]), &v))
    return st;
  return values::realResult(c.ctx, c.area, c.result, v);
}

int power(const Call &c) {
  double v = 0;
  if (int st = values::power(c.ctx, c.name(), integerOf(c), values::numberArg(c.ctx, c.argv[1]), &v))
    return st;
  return realAnswer(c, v);
}

int squareRoot(const Call &c) {
  double v = 0;
  if (int st = values::squareRoot(c.ctx, c.name(), vql_RovINfIntError, integerOf(c), &v)) return st;
  return values::realResult(c.ctx, c.area, c.result, v);
}

// The value as a Julian day number.
int toDate(const Call &c) { return values::julianToDate(c, integerOf(c)); }
int toTimeStamp(const Call &c) { return values::julianToTimeStamp(c, integerOf(c), true); }

// Short's mathematics beyond ROUND and TRUNC are no-ops of the catalogue; these rows are
// Integer's, and a Short row of the same word never reaches them.
constexpr Method kMethods[] = {
    {"CONVERTTOSTRING", convertToString, file::IntegerClass},
    {"PRINTTOSTRING", printToString, file::IntegerClass, nullptr, true},
    {"ABS", absolute, kMath},
    {"ROUND", roundTo, kMath, "places"},
    {"TRUNC", truncTo, kMath, "places"},
    {"FLOOR", floorTo, kMath, "significance"},
    {"CEIL", ceilTo, kMath, "significance"},
    {"EXP", exponential, kMath},
    {"LN", naturalLog, kMath},
    {"LOG", logarithm, kMath, "base"},
    {"POWER", power, kMath, "exponent"},
    {"SQRT", squareRoot, kMath},
    {"CONVERTTODATE", toDate, kMath},
    {"CONVERTTOTIMESTAMP", toTimeStamp, kMath},
};
constexpr Method kShortMethods[] = {
    {"CONVERTTOSTRING", convertToString, file::ShortClass},
    {"PRINTTOSTRING", printToString, file::ShortClass, nullptr, true},
    {"ABS", absolute, file::ShortMath},
    {"ROUND", roundTo, file::ShortMath, "places"},
    {"TRUNC", truncTo, file::ShortMath, "places"},
    {"FLOOR", floorTo, file::ShortMath, "significance"},
    {"CEIL", ceilTo, file::ShortMath, "significance"},
};

}  // namespace

int handleINTEGRAL(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                   ValueCell *result) {
  if (self.classWord == ClassWord::SHORT)
    return values::run(kShortMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
  return values::run(kMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintToStringShort(MethodContext *ctx, const ValueCell *value,
                                            ResultArea *area, ValueCell *result) {
  return values::printNumber(ctx, kShort.printName, KYT_SHORT, value, area, result);
}

KYT_EXPORT int vql_RovINfPrintToStringInteger(MethodContext *ctx, const ValueCell *value,
                                              ResultArea *area, ValueCell *result) {
  return values::printNumber(ctx, kInteger.printName, KYT_INTEGER, value, area, result);
}
