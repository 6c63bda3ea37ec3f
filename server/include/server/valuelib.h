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
// Stand-in: a status armed by standin::failStatusWord("vql_Cnv2op", ...) is answered in
// *status with target untouched.
int vql_Cnv2op(MethodContext *ctx, int *status, const ValueCell *source, ValueCell *target);

// The object table's comparison of two values: 1 equal, 5 a less than b, 3 a greater. Numbers
// of any numeric classes compare by value (a Decimal whatever its scale); other cells compare by
// class and payload. Stand-in: kept with the numbers until the object table carries it.
int vql_OtlDataCmp(MethodContext *ctx, const ValueCell *a, const ValueCell *b);

// ---- dates ---------------------------------------------------------------------------------------
//
// The stand-in's calendar: proleptic Gregorian whatever the calendar code, years 1 to 9999 of era
// 1 (AD) only, days counted by the integer Julian day number (2000-01-01 is 2451545). Every
// function answers 0 or one of the codes below, and leaves its output untouched on a failure.
//
// Units: 1 year, 2 quarter, 3 month, 4 week (ISO, Monday to Sunday), 5 day; any other unit is
// VALUELIB_NO_DATE_UNIT. A date handed in that is no date answers vql_DateIsValid2's code.
//
// The date format: YYYY (the year in four digits), YY (its last two), MM and DD (two digits, a
// leading zero); any other character stands for itself. A run of Y, M or D of any other length is
// malformed. A date's text is exactly as long as its format, so strlen(format) + 1 bytes always
// hold it. Reading takes 1 to 4 digits for YYYY and 1 or 2 for the others, after blanks at the
// start of the text; each field once.
enum ValuelibDateStatus {
  VALUELIB_DATE_TEXT_TOO_LONG = 1204477,  // the buffer is shorter than the text and its zero
  VALUELIB_BAD_YEAR = 1204480,            // year outside 1 to 9999
  VALUELIB_BAD_MONTH = 1204481,
  VALUELIB_BAD_DAY = 1204482,             // no such day in the month
  VALUELIB_BAD_ERA = 1204483,             // era other than 1
  VALUELIB_DATE_OUT_OF_RANGE = 1204484,   // the answer leaves the years 1 to 9999
  VALUELIB_BAD_DATE_FORMAT = 1204486,     // writing: a malformed Y, M or D run, or no format
  VALUELIB_BAD_DATE_READ_FORMAT = 1204487,  // reading: malformed, missing or repeated field
  VALUELIB_DATE_NO_MATCH = 1204488,       // the text does not match the format
  VALUELIB_YEAR_COMPLETED = 1204492,      // read with YY: 00-49 taken as 20xx, 50-99 as 19xx
  VALUELIB_BAD_DATE_TYPE = 1204502,       // truncation type neither 0 nor 2147483647
  VALUELIB_NO_DATE_UNIT = 1204541         // the unit is no date unit
};
enum ValuelibDateUnit {
  VALUELIB_YEAR = 1,
  VALUELIB_QUARTER = 2,
  VALUELIB_MONTH = 3,
  VALUELIB_WEEK = 4,
  VALUELIB_DAY = 5
};

// 0 when the date exists; else the first of year, month, day and era that is wrong. out is not
// written.
int vql_DateIsValid2(int year, int month, int day, int era, int *out);
// Today in the session's zone, by the stand-in's clock: all 8 bytes, era 1, the session
// locale's calendar code.
int vql_DateGetCurrentDate(DateValue *out);
// quantity units added to (subtracted from) the date; any 32-bit quantity. Years, quarters and
// months keep the day, cut to the month's last (01-31 plus one month is 02-29 in 2024).
int vql_DateAdd(MethodContext *ctx, DateValue *date, int quantity, int unit);
int vql_DateSubtract(MethodContext *ctx, DateValue *date, int quantity, int unit);
// a - b in whole units: days; weeks toward zero; months the most n with b + n months not past a
// (when a is before b, minus the months from a to b); quarters and years those months / 3 and
// / 12 toward zero.
int vql_DateDifference(MethodContext *ctx, const DateValue *a, const DateValue *b, int unit, int *out);
// The year, quarter (1..4), month, ISO week (1..53) or day of the month.
int vql_DatePart(const DateValue *date, int unit, const LocaleRecord *locale, int *out);
// The first (type 0) or last (type 2147483647) day of the date's year, quarter, month or ISO
// week; a day stays as it is.
int vql_DateTruncate(DateValue *date, int unit, int type, const LocaleRecord *locale);
// The nearest start of a year (up from July 1), quarter (up from the 16th of its second month),
// month (up from the 16th) or ISO week (up from Thursday); a day stays. out is not written.
int vql_DateRound(DateValue *date, const LocaleRecord *locale, int unit, int *out);
// Nonzero when a op b holds on year, month and day, op one of == != < <= > >=; 0 for any other op.
int vql_DateCompare(const DateValue *a, const DateValue *b, const char *op);
// The Julian day number as a whole double.
int vql_DateToJulianDayNo(const DateValue *date, double *out);
// The date of Julian day number floor(value + 0.5), 1721426 (0001-01-01) to 5373484
// (9999-12-31); VALUELIB_DATE_OUT_OF_RANGE outside them, for an infinity or not a number.
// Era 1, the session locale's calendar code.
int vql_JulianDayNoToDate(DateValue *out, double value);
// The date's text by the locale's date format, terminated, into buffer of size bytes.
int vql_DateToString(const DateValue *date, char *buffer, int size, const LocaleRecord *locale);
// Reads a date by the locale's date format; *rest (when rest is not null) points after the
// text read. VALUELIB_YEAR_COMPLETED is a warning: the date is written.
int vql_StringToDate(DateValue *out, const char *text, const LocaleRecord *locale, const char **rest);

// The value library's report of a deleted instance met while reading a property: called with the
// reporting site's location code, a per-site word and a 1664-byte scratch buffer. Stand-in:
// journalled only; answers 0.
int vql_Error2(int32_t location, int zero, int32_t *siteWord, int zero2, char *scratch);

// The product's name and version, each a terminated text of at most 259 characters in a
// 260-byte buffer. Stand-in: "kyt stand-in" and "1.0"; 0.
int vql_PkgGetProdName(char *buffer);
int vql_PkgGetVersionName(char *buffer);

#ifdef __cplusplus
}
#endif
