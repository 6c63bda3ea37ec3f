// The server's valuelib library, as the method library calls it. Filled function by function as
// the methods that call it are built.
//
// Numbers. Short, Integer and Decimal values are exact; Float and Real are binary. An operation
// whose operands and output are all exact computes exactly; one that involves a Float or a Real
// computes in double and then stores the answer in the output's class.
//
// Storing a number in a class, the same for the arithmetic and for vql_Cnv2op:
//  - Short and Integer: the value cut toward zero; outside the class's range is status 8.
//  - Float: the nearest float; beyond the float range status 8; a nonzero value that becomes 0
//    status 4.
//  - Real: the nearest double (exact operands give the double nearest their decimal value).
//  - Decimal: the output's precision and scale are kept; the value is cut toward zero at the scale;
//    more integer digits than precision - scale is status 8; a nonzero value that becomes 0 is
//    status 4, with the zero stored. A binary value is first written as the shortest decimal text
//    that reads back as the same double, so 0.57 is 0.57 and not the binary value below it.
//    Zero is always stored with the plus sign.
// Sign nibbles read as everywhere: 0xD is minus, every other nibble plus.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Statuses of the value library.
enum {
  VALUELIB_EXACT = 0,
  VALUELIB_UNDERFLOW = 4,
  VALUELIB_OVERFLOW = 8,
  // Stand-in's choice: the answer when an operand is no number, or a divisor is zero.
  VALUELIB_NOT_A_NUMBER = 1194001,
  VALUELIB_DIVIDE_BY_ZERO = 1194002,
};

// out = left op right, written in out's class: its inline payload, the 8-byte body of a Real, or
// the digits of a Decimal (out's precision and scale kept). Either operand may be out itself.
// Answers 0, VALUELIB_UNDERFLOW or VALUELIB_OVERFLOW (out not written on overflow),
// VALUELIB_NOT_A_NUMBER or VALUELIB_DIVIDE_BY_ZERO. Div cuts an exact quotient toward zero at
// out's scale; Mod is the remainder of the truncating division, with the sign of left.
int vql_OperateExecAdd(MethodContext *ctx, const ValueCell *left, const ValueCell *right, ValueCell *out);
int vql_OperateExecSub(MethodContext *ctx, const ValueCell *left, const ValueCell *right, ValueCell *out);
int vql_OperateExecMul(MethodContext *ctx, const ValueCell *left, const ValueCell *right, ValueCell *out);
int vql_OperateExecDiv(MethodContext *ctx, const ValueCell *left, const ValueCell *right, ValueCell *out);
int vql_OperateExecMod(MethodContext *ctx, const ValueCell *left, const ValueCell *right, ValueCell *out);

// Converts source into the class preset in target. Answers nonzero (VALUELIB_NOT_A_NUMBER) when
// source cannot be converted; otherwise 0 with *status 0, 4 (underflow) or 8 (overflow; target
// not written).
//  - into String: target's payload is a buffer of at least 24 characters for a Short, Integer
//    or Decimal source and 32 for a Float or Real one. Numbers are written as text: Short and Integer in
//    decimal, Decimal with exactly its scale of fraction digits ("-12.34", "0.050", "123"),
//    Float and Real as "%.17g" shortened to the fewest digits that read back the same.
//  - from String: the text is an optional sign, digits with an optional point, and for Float and
//    Real targets an optional exponent; blanks around it are allowed. Anything else is refused.
//  - numbers between the numeric classes by the rule above.
int vql_Cnv2op(MethodContext *ctx, int *status, const ValueCell *source, ValueCell *target);

// The object table's comparison of two values: 1 equal, 5 a less than b, 3 a greater. Numbers
// of any numeric classes compare by value (a Decimal whatever its scale); other cells compare by
// class and payload. Stand-in: kept with the numbers until the object table carries it.
int vql_OtlDataCmp(MethodContext *ctx, const ValueCell *a, const ValueCell *b);

#ifdef __cplusplus
}
#endif
