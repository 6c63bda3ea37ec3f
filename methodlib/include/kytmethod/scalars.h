// The shared operations of the scalar value classes: the texts of single values as String
// results, and the statistics of numeric collections.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The text of one value as a String result: "NIL" for NIL, else the text that PRINT writes
// (Short and Integer "%d", Float "%.7g", Real "%.15g", Decimal the value library's, Boolean TRUE
// or FALSE), in the caller's area (cut to capacity-1) or a new block. 0, or the area failure code.
// A cut in the area is warned (1205169) except for Boolean; a Decimal without a text gives
// "??decimal??" and reports 1205000, still answering 0.
int vql_RovINfPrintToStringShort(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                 ValueCell *result);
int vql_RovINfPrintToStringInteger(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                   ValueCell *result);
int vql_RovINfPrintToStringFloat(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                 ValueCell *result);
int vql_RovINfPrintToStringReal(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                ValueCell *result);
int vql_RovINfPrintToStringDecimal(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                   ValueCell *result);
int vql_RovINfPrintToStringBoolean(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                   ValueCell *result);

// The text of a ByteSequence: format 1 the literal X"0a1b", any other the spaced pairs (a blank
// between bytes, two at every eighth, a line break at every sixteenth). Kept within 65,535
// characters: the literal whole up to 32,766 bytes, else the pairs that fit without the closing
// quote; the spaced form cut after its last whole pair. append 0: the String result (warning
// 1205256 when cut), 0 or the area failure code. append 1: added to dst, a print-to-string
// buffer; 0, or -1 when it did not fit.
int vql_RovINfPrintToStringByteSeq(MethodContext *ctx, const ValueCell *value, int format,
                                   ResultArea *area, ValueCell *result, char *dst, int append);

// Statistics of the non-NIL values of a Bag, Set, Array or List whose elements are of
// elementClass (131, 133, 135, 194, 195), into **result: the median as a Real, the population
// standard deviation in the element class (a Decimal of the call's target type), the most
// frequent value (the first in the collection's own order among equally frequent ones) or NIL
// when no value occurs twice. 0 or the code reported: 1204542 without values.
int vql_RovINfMedian(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                     ValueCell **result, short elementClass);
int vql_RovINfStdDev(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                     ValueCell **result, short elementClass);
int vql_RovINfMode(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                   ValueCell **result, short elementClass);

#ifdef __cplusplus
}
#endif
