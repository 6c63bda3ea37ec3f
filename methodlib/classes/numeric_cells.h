// The work cells of the numeric routines: numeric values with bodies of their own, their copies,
// and the report of a failing step.
#pragma once

#include <kytmethod/classes_messages.h>
#include <kytmethod/numeric.h>

#include <cstring>

#include "frame.h"

namespace kyt {

// A numeric cell with a body of its own: an 8-byte Real body or a Decimal header and digits,
// returned to the result pool when the owner leaves scope unless kept.
class NumericCell {
 public:
  explicit NumericCell(MethodContext *ctx) : ctx_(ctx), body_(ctx, KYT_RESULT_AREA_POOL),
                                            digits_(ctx, KYT_RESULT_AREA_POOL) {}
  NumericCell(const NumericCell &) = delete;
  NumericCell &operator=(const NumericCell &) = delete;
  ValueCell cell{};

  // makeNumericOid: a cell of the class, its body taken with area (NULL for work cells). A
  // Decimal is zero with the plus sign; a Real body is not written, since it may be the caller's.
  int make(short numericClass, int precision, int scale, ResultArea *area) {
    cell = cellOf(static_cast<uint16_t>(numericClass), int32_t{0});
    if (numericClass == KYT_REAL) {
      double *body = nullptr;
      if (int st = takeReal(&body, area)) return st;
      cell.payload.p = body;
    } else if (numericClass == KYT_DECIMAL) {
      DecimalValue *header = nullptr;
      unsigned char *digits = nullptr;
      if (int st = vql_RovINfdefDecProperties(ctx_, &header, &digits, precision, scale, area))
        return st;
      *body_.slot() = header;
      *digits_.slot() = digits;
      std::memset(digits, 0, header->type.length);
      digits[header->type.length - 1] = KYT_DECIMAL_PLUS;
      cell.payload.p = header;
    }
    return 0;
  }
  void keep() {
    body_.keep();
    digits_.keep();
  }

 private:
  int takeReal(double **body, ResultArea *area) {
    if (int st = vql_RovINfdoubleGetArea(ctx_, body, area)) return st;
    if (!area || *body != reinterpret_cast<double *>(area->buffer)) *body_.slot() = *body;
    return 0;
  }
  MethodContext *ctx_;
  Area body_;    // the Real body or the Decimal header, when from the pool
  Area digits_;  // the Decimal digits
};

// copyNumericOid: NIL stays NIL; inline payloads; the 8 Real bytes; a Decimal's type and digits
// (the target's digit block holds at least the source's length).
inline void copyNumericOid(const ValueCell &from, ValueCell *to) {
  if (isNil(&from)) {
    *to = from;
    return;
  }
  switch (from.classNumber) {
    case KYT_REAL:
      *static_cast<double *>(to->payload.p) = *static_cast<const double *>(from.payload.p);
      break;
    case KYT_DECIMAL: {
      auto *src = static_cast<const DecimalValue *>(from.payload.p);
      auto *dst = static_cast<DecimalValue *>(to->payload.p);
      dst->type = src->type;
      std::memcpy(dst->digits, src->digits, src->type.length);
      break;
    }
    default: to->payload = from.payload;
  }
  to->family = from.family;
  to->classNumber = from.classNumber;
}

// Reports a failing step under the calling routine's name: 1204538 and 1204542 as they are,
// anything else as 1204927 with the operation word.
inline constexpr struct { int32_t status; bool withName; } kStatRows[] = {
    {msg::SignificanceZero, true},
    {msg::NoValues, false},
};
inline int numericStatError(MethodContext *ctx, int32_t location, const char *name, int status,
                            const char *argName) {
  for (const auto &row : kStatRows)
    if (row.status == status)
      return row.withName ? report(ctx, location, status, name, Str{argName})
                          : report(ctx, location, status, name);
  return report(ctx, location, msg::PrecisionOrStep, name, Str{argName});
}

}  // namespace kyt
