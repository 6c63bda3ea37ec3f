// The method-language runtime, as the method library calls it.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Records one failure or warning: location code, message code, the reporting routine's name,
// then InsertTag/value pairs (20 and 24 a char *, 61 an int) ended by tag 0. Answers 0.
// Stand-in: an unknown tag ends the list and is recorded as misuse.
int vql_RvbError(MethodContext *ctx, int32_t location, int32_t code, const char *name, ...);

// Reports that the pool had no area to give and answers the code the method fails with:
// KYTROV_NO_AREA, with the pool number as its insert (the stand-in's choice of code).
int vql_RvbErrArea(MethodContext *ctx, int pool);

// Reports a failed privilege or owner call. The caller goes on to return 0.
int vql_RvbSecError(MethodContext *ctx, int32_t location, int32_t code, const char *name);

// Records a detail reason for the error that the caller reports next; the list ends with 0.
// Stand-in: kept apart from the reports, so it never counts as one.
int vql_RvbSetReason(MethodContext *ctx, int32_t location, int32_t reason, const char *name, ...);

// Lets the object table's reason stand as the method's error: recorded as a report of code.
int vql_RvbHoldReason(MethodContext *ctx, int32_t code);

// 0 and the session's locale record, which stays the runtime's and is changed in place.
int vql_RvbGetLocale(MethodContext *ctx, LocaleRecord **record, const char *name);

// Registers a collection just created from a class; 0. Stand-in: journalled only.
int vql_RvbStReg(MethodContext *ctx, ValueCell *collection);

// Nonzero when the debug option named by the words (ended by a null pointer) is on.
// Stand-in: options are set with standin::setDebugOption("boo/printset/isempty").
int vql_RovwOptCheckDebug(MethodContext *ctx, const char *word, ...);

// The cells of NIL, TRUE and FALSE, copied whole into results.
extern const ValueCell vql_NilOid;
extern const ValueCell vql_TrueOid;
extern const ValueCell vql_FalseOid;

// The code that vql_RvbErrArea reports and answers.
enum { KYTROV_NO_AREA = 1193001 };

// ---- conversion ----------------------------------------------------------------------------------

// Statuses of the conversions, answered unreported for the caller to report.
enum KytrovConvertStatus {
  KYTROV_NOT_A_NUMBER = 1204920,     // the value is of no number class
  KYTROV_OUT_OF_RANGE = 1204921,     // the value does not fit the target type
  KYTROV_NOT_CONVERTIBLE = 1204922,  // no such target class, or its type parameters are out of range
  KYTROV_INVALID_VALUE = 1204955     // NIL, EMPTY or a value without a body
};

// Converts a Short, Integer, Float, Real or Decimal value to the named system class (only
// "Decimal" of family "systemCF" here) of the given precision and scale: a new Decimal whose
// header and digits come from the result pool and belong to the caller.
// Stand-in: a fraction longer than the scale is rounded half away from zero.
int vql_RvbConvert3(MethodContext *ctx, const ValueCell *value, const char *family,
                    const char *className, int precision, int scale, int zero, ValueCell *result,
                    int zero2, int zero3, int one);

#ifdef __cplusplus
}
#endif
