// The shared rules of the scalar classes' own methods: the method tables, Real results, the
// texts of numbers, and the domain checks of the logarithms, powers and roots.
#include "value_methods.h"

#include <cmath>
#include <cstdio>

namespace kyt::values {

namespace {
// Finds a class's own method by its word and runs it, and holds the number routines such methods
// share. The run function settles a NIL receiver and a missing argument first, so a table routine
// meets a NIL receiver only where its row says so. The logarithm, power and root routines report a
// refused value themselves and answer the same code, with *out set only when they answer 0.
constexpr int32_t kScratch = KYT_STRING_LIMIT + 1;  // a print-to-string text of one value
}

int run(std::span<const Method> table, const EntryPoint &self, MethodContext *ctx,
        ValueCell **argv, ResultArea *area, ValueCell *result, int nilArgumentSite) {
  for (const Method &m : table) {
    if (m.word != self.method) continue;
    // This test precedes the argument's, so a NIL receiver with a NIL argument gives NIL and no
    // report.
    if (isNil(argv[0]) && !m.takesNil) {
      setNil(result);
      return 0;
    }
    // Reached with a NIL receiver too when the row takes NIL, so such a method still gets its
    // required argument checked.
    if (m.argument)
      if (int st = requireArg(ctx, location(m.file, nilArgumentSite), self.reportName, argv[1],
                              m.argument))
        return st;
    return m.run(Call{self, ctx, argv, area, result});
  }
  return handlePENDING(self, ctx, argv, area, result);
}

int realResult(MethodContext *ctx, ResultArea *area, ValueCell *result, double v) {
  double *body = nullptr;
  if (int st = vql_RovINfdoubleGetArea(ctx, &body, area)) return st;
  *body = v;
  *result = cellOf(KYT_REAL, static_cast<void *>(body));
  return 0;
}

double numberArg(MethodContext *ctx, const ValueCell *c) {
  switch (c->classNumber) {
    case KYT_SHORT: return c->payload.s;
    case KYT_INTEGER: return c->payload.i;
    case KYT_FLOAT: return c->payload.f;
    case KYT_REAL: return realOf(c);
    case KYT_DECIMAL: {
      const auto *d = static_cast<const DecimalValue *>(c->payload.p);
      double v = 0;
      vql_RovINfdecimalToDouble(ctx, d->digits, d->type.length, d->type.scale, &v);
      return v;
    }
    // NaN makes ordered comparisons false, so range checks written as "v < 0" let it through.
    default: return std::nan("");
  }
}

int convertNumber(MethodContext *ctx, const char *name, int cls, const ValueCell *value,
                  ResultArea *area, ValueCell *result) {
  char text[print::kNumberText];
  print::numberText(ctx, cls, value, text);
  return stringResult(ctx, name, area, result, text, std::strlen(text));
}

int printNumber(MethodContext *ctx, const char *name, int cls, const ValueCell *value,
                ResultArea *area, ValueCell *result) {
  Area scratch(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(scratch, kScratch)) return st;
  char text[print::kNumberText] = "NIL";
  if (!isNil(value)) print::numberText(ctx, cls, value, text);
  std::snprintf(scratch.get(), kScratch, "%s", text);
  return stringResult(ctx, name, area, result, scratch.get(), std::strlen(scratch.get()));
}

int floorOf(const Call &c, short cls) {
  // The routine wants the address of a result pointer, so it gets a local copy.
  ValueCell *out = c.result;
  return vql_RovINfFloor(c.ctx, c.receiver(), c.argv[1], c.area, &out, cls);
}

int ceilOf(const Call &c, short cls) {
  ValueCell *out = c.result;
  return vql_RovINfCeil(c.ctx, c.receiver(), c.argv[1], c.area, &out, cls);
}

int naturalLog(MethodContext *ctx, const char *name, Router router, double v, double *out) {
  if (v == 0) {
    router(ctx, name, msg::LogOfZero, "ln");
    return msg::LogOfZero;
  }
  *out = std::log(std::fabs(v));
  return 0;
}

int logarithm(MethodContext *ctx, const char *name, Router router, double v, double tested,
              double base, double *out) {
  int st = 0;
  if (v == 0) {
    router(ctx, name, msg::LogOfZero, "log");
    st = msg::LogOfZero;
  }
  // Negating base > 0 refuses NaN along with 0 and negative bases. Base 1 passes only when tested
  // is 1; the result is then set to 0.0, since the quotient would be 0/0.
  if (!(base > 0) || (base == 1.0 && tested != 1.0)) {
    router(ctx, name, msg::LogBaseNotAllowed, "base");
    st = msg::LogBaseNotAllowed;
  }
  if (st) return st;
  *out = base == 1.0 ? 0.0 : std::log(std::fabs(v)) / std::log(base);
  return 0;
}

int power(MethodContext *ctx, const char *name, double v, double exponent, double *out) {
  int st = 0;
  // The difference from the floor finds fractions of either sign: -0.5 gives -0.5 - (-1) = 0.5,
  // while -2 gives 0.
  if (v < 0 && exponent - std::floor(exponent) > 0) st = msg::NegativeBaseFraction;
  else if (v == 0 && exponent <= 0) st = msg::ZeroBaseExponent;
  if (st) {
    vql_RovINfRealError(ctx, name, st, nullptr);
    return st;
  }
  *out = std::pow(v, exponent);
  return 0;
}

int squareRoot(MethodContext *ctx, const char *name, Router router, double v, double *out) {
  if (v < 0) {
    router(ctx, name, msg::SqrtOfNegative, nullptr);
    return msg::SqrtOfNegative;
  }
  *out = std::sqrt(v);
  return 0;
}

}  // namespace kyt::values
