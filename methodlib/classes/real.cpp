// Float and Real: texts, absolute value, pi, the trigonometric functions, rounding and truncating
// to places, floor and ceiling, and for Real the exponential, logarithms, powers and roots.
// A Float computes in double and keeps its answer narrowed to single precision.
#define KYT_SITE_OFFSET 1000  // shares its file numbers with the routers and the template
#include <kytmethod/scalars.h>

#include <cmath>

#include "value_methods.h"

namespace kyt {

namespace {

using values::Call;
using values::Method;

bool isFloat(const Call &c) { return c.self.classWord == ClassWord::FLOAT; }
int mathFile(const Call &c) { return isFloat(c) ? file::FloatMath : file::RealMath; }

double valueOf(const Call &c) {
  return isFloat(c) ? static_cast<double>(c.receiver()->payload.f) : values::realOf(c.receiver());
}

// v in the receiver's class: narrowed into the cell, or in a Real body.
int answer(const Call &c, double v) {
  if (!isFloat(c)) return values::realResult(c.ctx, c.area, c.result, v);
  ValueCell out = cellOf(KYT_FLOAT, int32_t{0});
  out.payload.f = static_cast<float>(v);
  *c.result = out;
  return 0;
}

// An answer that is no longer a double, from operands that were, overflows.
int finiteAnswer(const Call &c, bool finiteOperands, double v) {
  if (finiteOperands && std::isinf(v))
    return report(c.ctx, location(mathFile(c), KYT_SITE_OFFSET + __LINE__), msg::Overflow, c.name());
  return answer(c, v);
}

int convertToString(const Call &c) {
  return values::convertNumber(c.ctx, c.name(), isFloat(c) ? KYT_FLOAT : KYT_REAL, c.receiver(),
                               c.area, c.result);
}

int printToString(const Call &c) {
  return isFloat(c) ? vql_RovINfPrintToStringFloat(c.ctx, c.receiver(), c.area, c.result)
                    : vql_RovINfPrintToStringReal(c.ctx, c.receiver(), c.area, c.result);
}

int absolute(const Call &c) { return answer(c, std::fabs(valueOf(c))); }
int pi(const Call &c) { return answer(c, 2 * std::asin(1.0)); }

template <double (*F)(double)>
int function(const Call &c) { return answer(c, F(valueOf(c))); }

// acos and asin of a value outside -1 to 1 are refused.
template <double (*F)(double)>
int arcFunction(const Call &c, const char *word) {
  const double v = valueOf(c);
  if (v > 1.0 || v < -1.0) {
    vql_RovINfRealError(c.ctx, c.name(), msg::AngleOutOfRange, word);
    return msg::AngleOutOfRange;
  }
  return answer(c, F(v));
}
int arcCos(const Call &c) { return arcFunction<std::acos>(c, "acos"); }
int arcSin(const Call &c) { return arcFunction<std::asin>(c, "asin"); }

int roundTo(const Call &c) {
  double v = 0;
  if (int st = vql_RovINfroundTo(c.ctx, valueOf(c), intArg(c.argv[1]), &v)) return st;
  return answer(c, v);
}

// Where 10^places is 0 nothing is left of the value; where it is infinite every digit stays.
int truncTo(const Call &c) {
  const int places = intArg(c.argv[1]);
  const double scale = std::pow(10.0, places);
  const double v = valueOf(c);
  if (scale == 0) return answer(c, 0.0);
  if (std::isinf(scale)) return answer(c, v);
  return answer(c, vql_RovINftrunc(c.ctx, v, places));
}

int floorTo(const Call &c) { return values::floorOf(c, isFloat(c) ? KYT_FLOAT : KYT_REAL); }
int ceilTo(const Call &c) { return values::ceilOf(c, isFloat(c) ? KYT_FLOAT : KYT_REAL); }

// ---- Real mathematics -------------------------------------------------------------------------

int exponential(const Call &c) {
  const double v = valueOf(c);
  return finiteAnswer(c, std::isfinite(v), std::exp(v));
}

int naturalLog(const Call &c) {
  double v = 0;
  if (int st = values::naturalLog(c.ctx, c.name(), vql_RovINfRealError, valueOf(c), &v)) return st;
  return answer(c, v);
}

// The base-1 rule tests the value itself, before its sign is dropped.
int logarithm(const Call &c) {
  const double x = valueOf(c);
  double v = 0;
  if (int st = values::logarithm(c.ctx, c.name(), vql_RovINfRealError, x, x,
                                 values::numberArg(c.ctx, c.argv[1]), &v))
    return st;
  return answer(c, v);
}

int power(const Call &c) {
  const double x = valueOf(c), exponent = values::numberArg(c.ctx, c.argv[1]);
  double v = 0;
  if (int st = values::power(c.ctx, c.name(), x, exponent, &v)) return st;
  return finiteAnswer(c, std::isfinite(x) && std::isfinite(exponent), v);
}

int squareRoot(const Call &c) {
  double v = 0;
  if (int st = values::squareRoot(c.ctx, c.name(), vql_RovINfRealError, valueOf(c), &v)) return st;
  return answer(c, v);
}

// The value as a Julian day number with its fraction.
int toDate(const Call &c) { return values::julianToDate(c, valueOf(c)); }
int toTime(const Call &c) { return values::julianToTime(c, valueOf(c)); }
int toTimeStamp(const Call &c) { return values::julianToTimeStamp(c, valueOf(c), false); }

double cosine(double v) { return std::cos(v); }
double sine(double v) { return std::sin(v); }
double tangent(double v) { return std::tan(v); }
double arcTangent(double v) { return std::atan(v); }

// Float's EXP, LOG, LN, POWER and SQRT are no-ops of the catalogue and never reach these rows.
#define KYT_FLOATING_METHODS(TEXT, MATH)                                      \
  {"CONVERTTOSTRING", convertToString, TEXT},                                 \
  {"PRINTTOSTRING", printToString, TEXT, nullptr, true},                      \
  {"ABS", absolute, MATH},                                                    \
  {"PI", pi, MATH, nullptr, true},                                            \
  {"COS", function<cosine>, MATH},                                            \
  {"ACOS", arcCos, MATH},                                                     \
  {"SIN", function<sine>, MATH},                                              \
  {"ASIN", arcSin, MATH},                                                     \
  {"TAN", function<tangent>, MATH},                                           \
  {"ATAN", function<arcTangent>, MATH},                                       \
  {"ROUND", roundTo, MATH, "places"},                                         \
  {"TRUNC", truncTo, MATH, "places"},                                         \
  {"FLOOR", floorTo, MATH, "significance"},                                   \
  {"CEIL", ceilTo, MATH, "significance"}

constexpr Method kFloatMethods[] = {KYT_FLOATING_METHODS(file::FloatText, file::FloatMath)};
constexpr Method kRealMethods[] = {
    KYT_FLOATING_METHODS(file::RealText, file::RealMath),
    {"EXP", exponential, file::RealMath},
    {"LN", naturalLog, file::RealMath},
    {"LOG", logarithm, file::RealMath, "base"},
    {"POWER", power, file::RealMath, "exponent"},
    {"SQRT", squareRoot, file::RealMath},
    {"CONVERTTODATE", toDate, file::RealMath},
    {"CONVERTTOTIME", toTime, file::RealMath, "type"},
    {"CONVERTTOTIMESTAMP", toTimeStamp, file::RealMath},
};

}  // namespace

int handleFLOATING(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                   ValueCell *result) {
  if (self.classWord == ClassWord::FLOAT)
    return values::run(kFloatMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
  return values::run(kRealMethods, self, ctx, argv, area, result, KYT_SITE_OFFSET + __LINE__);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfPrintToStringFloat(MethodContext *ctx, const ValueCell *value,
                                            ResultArea *area, ValueCell *result) {
  return values::printNumber(ctx, "vql_RovINfPrintToStringFloat", KYT_FLOAT, value, area, result);
}

KYT_EXPORT int vql_RovINfPrintToStringReal(MethodContext *ctx, const ValueCell *value,
                                           ResultArea *area, ValueCell *result) {
  return values::printNumber(ctx, "vql_RovINfPrintToStringReal", KYT_REAL, value, area, result);
}
