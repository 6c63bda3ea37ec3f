// The shared operations of the Date, Time and TimeStamp classes: building values, their result
// storage and the routers that report their codes. The numeric and String conversions to dates
// and times build on them.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Date --------------------------------------------------------------------------------------

// A Date of the session's calendar code and era 1: 0, 1204498 when era is not 1 (AD), 1204497
// without a session locale, or the value library's code for a date that does not exist; each
// reported under "vql_RovINfDateConstruct". out is written only on success.
int vql_RovINfDateConstruct(MethodContext *ctx, int year, int month, int day, int era, DateValue *out);

// The Date printers of the print-to-string and print engines: the text by the session's date
// format, copied to destination (toBuffer 1) or made the String result (cut to a caller's area
// with a warning); "NIL" for NIL (as text, or a NIL result). 0 or the reported code.
int vql_RovINfPrintToStringDate(MethodContext *ctx, const ValueCell *date, ResultArea *area,
                                ValueCell *result, char *destination, int toBuffer);
int vql_RovINfPrintDate(MethodContext *ctx, const ValueCell *date, FILE *stream, const char *fileName);
// A collection of Dates: the kind word, then "{", the elements each after " " or ", ", and " }"
// and a line end; "NIL" or "EMPTY" (with the debug mark) on a line of their own. Reports under
// methodName; 0 or the reported code, the text written so far staying written.
int vql_RovINfPrintDateSet(MethodContext *ctx, ValueCell *collection, FILE *stream,
                           const char *methodName, const char *fileName, const char *kindName);

// Reports a date code once under methodName, with the inserts its code takes: extra1 a string
// (or, for 1204501, an int *), extra2 a second string (1204488) or an int * (1204477).
void vql_RovINfErrorDate(MethodContext *ctx, const char *methodName, int code, void *extra1,
                         void *extra2);

// Result storage. Each gives the caller's buffer when the area's capacity holds the body (a Date
// 8 bytes, a Time 28, a TimeStamp 36, an Integer 4, a Real 8), else a new block of the result
// pool that the caller owns. 0, or the area failure code (reported).
int vql_RovINfDateGetArea(MethodContext *ctx, void **out, ResultArea *area);
int vql_RovINfTimeGetArea(MethodContext *ctx, void **out, ResultArea *area);
int vql_RovINfTimeStampGetArea(MethodContext *ctx, void **out, ResultArea *area);
int vql_RovINfIntGetArea(MethodContext *ctx, int **out, ResultArea *area);
int vql_RovINfRealGetArea(MethodContext *ctx, double **out, ResultArea *area);

// Storage for a text of *length bytes (its zero included): with an area its buffer, the length
// cut to the capacity (warning 1205169 under methodName); without one a new result-pool block,
// a length above 65,536 cut to it (warning 1205003). 0, or the area failure code.
int vql_RovINf2StringGetArea(MethodContext *ctx, char **out, ResultArea *area, int *length,
                             const char *methodName);

// ---- Time --------------------------------------------------------------------------------------

// A time record of the session's zone: a RELATIVE one holds the Greenwich hour and minute of
// the local time given, with the day that conversion crossed in *dayCarry; a FIXED one the time
// as given (carry 0). 0, 1204497 without a session locale, or the first field out of range
// (1204518 ... 1204523); each reported under "vql_RovINfTimeConstruct". out is written only on
// success.
int vql_RovINfTimeConstruct(MethodContext *ctx, int hour, int minute, int second, int microsecond,
                            int zoneKind, TimeRecord *out, int *dayCarry);

// The Time printers, as the Date printers, by the session's time format.
int vql_RovINfPrintToStringTime(MethodContext *ctx, const ValueCell *time, ResultArea *area,
                                ValueCell *result, char *destination, int toBuffer);
int vql_RovINfPrintTime(MethodContext *ctx, const ValueCell *time, FILE *stream, const char *fileName);
// A trace line of the value on standard error.
void vql_RovINfDumpTime(void *unused, const TimeValue *time);

// Reports a time code once under methodName, with the inserts its code takes: extra1 a string
// (or, for 1204537, an int *), extra2 a second string (1204532) or an int * (1204536).
void vql_RovINfErrorTime(MethodContext *ctx, const char *methodName, int code, void *extra1,
                         void *extra2);

// ---- TimeStamp ---------------------------------------------------------------------------------

// The TimeStamp printers: its local date by the date format, a blank, its time by the time format.
int vql_RovINfPrintToStringTimeStamp(MethodContext *ctx, const ValueCell *timestamp,
                                     ResultArea *area, ValueCell *result, char *destination,
                                     int toBuffer);
int vql_RovINfPrintTimeStamp(MethodContext *ctx, const ValueCell *timestamp, FILE *stream,
                             const char *fileName);
void vql_RovINfDumpTimeStamp(void *unused, const TimeStampValue *value);

#ifdef __cplusplus
}
#endif
