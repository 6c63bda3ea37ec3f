// The numeric helpers that the Short, Integer, Float, Real and Decimal methods share: rounding,
// floor and ceiling to a significance, the packed decimal representation with its constructor
// and conversions, Real result storage, and the error routers.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Floor and ceiling of x to a multiple of significance, in the class of x (numericClass: 131,
// 133, 135, 194 or 195; a Decimal keeps its precision and scale). The answer is copied into
// **result, its body taken with area. 0, 1204538 (significance 0), 1204927 (an arithmetic step
// failed) or the area failure code, each reported.
int vql_RovINfFloor(MethodContext *ctx, const ValueCell *x, const ValueCell *significance,
                    ResultArea *area, ValueCell **result, short numericClass);
int vql_RovINfCeil(MethodContext *ctx, const ValueCell *x, const ValueCell *significance,
                   ResultArea *area, ValueCell **result, short numericClass);

// x rounded to places, halves away from zero, into *out: 0, or 1204998 reported when the scaled
// value or the answer leaves the double range (*out then untouched).
int vql_RovINfroundTo(MethodContext *ctx, double x, int places, double *out);
// The same, answering the number: 1204998.0 after the overflow report. Callers that must tell
// an overflow from a genuine 1204998.0 use vql_RovINfroundTo.
double vql_RovINfround(MethodContext *ctx, double x, int places);
// x cut toward zero at places; reports nothing.
double vql_RovINftrunc(MethodContext *ctx, double x, int places);

// A new Decimal of the given precision and scale from the result pool: the header and a digit
// block of precision / 2 + 1 bytes, not initialised. With an area the descriptor itself is
// filled ({1, 0, 10, the digit block}). 0, or the area failure code (nothing kept).
int vql_RovINfdefDecProperties(MethodContext *ctx, DecimalValue **header, unsigned char **digits,
                               int precision, int scale, ResultArea *area);

// Packed digits of length bytes (1 to 10) to the 20-character digit string and back. The
// string: digits right-aligned in positions 0..18, the sign '+' or '-' at 19, no terminator.
void vql_RovINfdecimalToString(MethodContext *ctx, const unsigned char *packed,
                               char digitString[20], int length);
void vql_RovINfstringToDecimal(MethodContext *ctx, unsigned char **packed,
                               const char digitString[20], int length);

// Digit string cut toward zero at places (negative places clear digits left of the point);
// a zero keeps the plus sign.
void vql_RovINfdecimalTrunc(MethodContext *ctx, char digitString[20], DecimalTypeInfo *type,
                            int places);
// Digit string rounded at places, halves away from zero; *newPrecision is the precision, one
// more when the carry runs out of the first digit. 0, or 1204510 reported ("places") when places
// exceeds the scale, the string untouched.
int vql_RovINfdecimalRound(MethodContext *ctx, char digitString[20], DecimalTypeInfo *type,
                           int places, int *newPrecision);

// Packed digits to a double (sign nibble 0xD negative, any other positive).
void vql_RovINfdecimalToDouble(MethodContext *ctx, const unsigned char *packed, int length,
                               int scale, double *out);
// x as packed digits of length bytes at scale, cut toward zero from the shortest decimal text
// that reads back as x. 0, or 1205409 reported under methodName when it does not fit the field's
// 2 x length - 1 digit positions (the field then keeps the lowest digits). The field's length
// does not tell an even precision from the odd one above it: a caller that knows the precision
// also refuses a value with one digit more than an even precision holds.
int vql_RovINfdoubleToDecimal(MethodContext *ctx, double x, unsigned char *packed, int length,
                              int scale, const char *methodName);

// Where a Real result's 8 bytes go: the area's buffer when its capacity holds them, else a new
// result-pool block. 0, or the area failure code.
int vql_RovINfdoubleGetArea(MethodContext *ctx, double **body, ResultArea *area);

// Error routers: report code under methodName with argName as insert where the code takes one;
// a code they do not list is not reported.
void vql_RovINfDecimalError(MethodContext *ctx, const char *methodName, int code, const char *argName);
void vql_RovINfIntError(MethodContext *ctx, const char *methodName, int code, const char *argName);
void vql_RovINfRealError(MethodContext *ctx, const char *methodName, int code, const char *argName);

// Debug dump of a Decimal's type and packed bytes to standard error.
int printDecimal(void *unused, const DecimalValue *value);

#ifdef __cplusplus
}
#endif
