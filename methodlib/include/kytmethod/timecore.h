// The time-of-day core that the Time, TimeStamp and numeric conversions share: checks, zone
// conversions, arithmetic with the day carry, parts, differences, Julian fractions, the clock,
// and the session time format's writer and reader. These routines report nothing (apart from a
// bad comparison operator): each answers 0 or a message code for its caller to report.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Units shared with the value library's date operations.
enum TimeUnit {
  KYT_UNIT_DAY = 5,
  KYT_UNIT_HOUR = 6,
  KYT_UNIT_MINUTE = 7,
  KYT_UNIT_SECOND = 8,
  KYT_UNIT_MICROSECOND = 9,
  KYT_UNIT_ZONE_HOURS = 13,
  KYT_UNIT_ZONE_MINUTES = 14,
  KYT_UNIT_ZONE_KIND = 15
};
enum { KYT_TO_START = 0, KYT_TO_END = 2147483647 };

// 0, or the code of the first field out of range (1204518 hour ... 1204521 microsecond, 1204523
// zone kind).
int vql_RovINfTimeCheck(MethodContext *ctx, int hour, int minute, int second, int microsecond,
                        int zoneKind);

// Local hour and minute of a zone to Greenwich time and back; the day carry tells which way the
// time crossed midnight. Zone minutes follow the sign of the zone hours (5, -30 is +5:30).
void vql_RovINfLocalToGMT(MethodContext *ctx, int16_t hour, int8_t minute, int16_t zoneHours,
                          int8_t zoneMinutes, int16_t *hourOut, int8_t *minuteOut, int *dayCarry);
void vql_RovINfGMTToLocal(MethodContext *ctx, int16_t hour, int8_t minute, int16_t zoneHours,
                          int8_t zoneMinutes, int16_t *hourOut, int8_t *minuteOut, int *dayCarry);

// A record's local hour and minute (a RELATIVE record through the session zone) and back.
int vql_RovINfTimeToLocal(MethodContext *ctx, const TimeRecord *t, int16_t *hour, int8_t *minute,
                          int *dayCarry);
int vql_RovINfLocalToTime(MethodContext *ctx, int16_t hour, int8_t minute, TimeRecord *t,
                          int *dayCarry);

// Adds (subtracts) quantity units (6 hour, 7 minute, 8 second, 9 microsecond) in place; the days
// crossed go to *dayCarry. 0, or 1204541 with the record unchanged.
int vql_RovINfTimeAdd(MethodContext *ctx, TimeRecord *t, int *dayCarry, int quantity, int unit);
int vql_RovINfTimeSubtract(MethodContext *ctx, TimeRecord *t, int *dayCarry, int quantity, int unit);

// Moves the fields below unit to their start (toEnd 0) or end (toEnd 2147483647); 1204502 for
// any other toEnd, 1204541 for a unit other than 6, 7, 8.
int vql_RovINfTimeTruncate(MethodContext *ctx, TimeRecord *t, int *dayCarry, int unit, int toEnd);
// Rounds to the nearest unit (halves up).
int vql_RovINfTimeRound(MethodContext *ctx, TimeRecord *t, int *dayCarry, int unit);
// One part: 6 local hour, 7 local minute, 8 second, 9 microsecond, 13 zone hours, 14 zone
// minutes, 15 zone kind.
int vql_RovINfTimePart(MethodContext *ctx, const TimeRecord *t, int unit, int *value);
// a - b in unit on local times; 1204540 when the microseconds leave 32 bits.
int vql_RovINfTimeDifference(MethodContext *ctx, const TimeRecord *a, const TimeRecord *b, int unit,
                             int *value, int *carryDifference);
// 1 when hour, minute, second and microsecond agree under "==", else 0; any other operator is
// reported and answers 1204653, which a caller passes on (it is neither 0 nor 1).
int vql_RovINfTimeCompare(MethodContext *ctx, const TimeRecord *a, const TimeRecord *b,
                          const char *op);

// The part of the Julian day (which begins at noon) of the local time: 12:00 gives 0.
int vql_RovINfTimeToJulian(MethodContext *ctx, const TimeRecord *t, double *fraction, int *dayCarry);
// The time of day of a Julian day's fraction; 1204523 for a bad zone kind, 1204518 for a value
// below -1.5, infinite or not a number (nothing written).
int vql_RovINfJulianToTime(MethodContext *ctx, TimeRecord *t, int *dayCarry, double julian,
                           int zoneKind);

// digits read from count fraction digits, as microseconds (5 of count 1 is 500000).
void vql_RovINfTimeSetUSecs(MethodContext *ctx, int digits, int count, unsigned *microseconds);
// microseconds cut to precision digits (0 above 6).
void vql_RovINfTimeSetPrecision(MethodContext *ctx, unsigned microseconds, int precision,
                                unsigned *out);

// The current time: a FIXED local time, or a TimeStamp's RELATIVE Greenwich time with its date.
int vql_RovINfTimeGetCurrentTime(MethodContext *ctx, TimeValue *out, const LocaleRecord *locale);
int vql_RovINfTimeStampGetCurrentTime(MethodContext *ctx, TimeStampValue *out,
                                      const LocaleRecord *locale);

// ---- the session time format -------------------------------------------------------------------

// Writes time by the locale's time format into buffer of length bytes, terminated. 0, 1204527
// (no format), 1204536 (the buffer too small: the text before the element that did not fit is
// kept), or a format error. precision is not used: the pattern gives the fraction's width.
int vql_RovINfTimeToString(MethodContext *ctx, const TimeRecord *time, int precision, char *buffer,
                           int length, const LocaleRecord *locale);
// Reads text by the locale's time format into out; fields the text leaves out come from the
// clock (status 1204529, the record complete). *rest points at the text after the pattern.
int vql_RovINfStringToTime(MethodContext *ctx, TimeRecord *out, const char *text, int zoneKind,
                           const LocaleRecord *locale, char **rest, int *dayCarry);

// Pattern readers: each advances the pattern cursor over one element.
int vql_RovINfParseNumericFmt(MethodContext *ctx, char **cursor, int *qFlag, int *rFlag);
int vql_RovINfParseFixedFmt(MethodContext *ctx, char **cursor);
int vql_RovINfParseGenFmt(MethodContext *ctx, char **cursor, int letter, int maximum, int *run,
                          int *qFlag);
int vql_RovINfParseStrFmt(MethodContext *ctx, char **cursor, int *run, int *qFlag);

// Writers: each appends at *position and advances it.
int vql_RovINfFormatNumeric(MethodContext *ctx, int value, char *buffer, int length, int *position,
                            int qFlag, int rFlag);
int vql_RovINfFormatFixedNumeric(MethodContext *ctx, int value, char *buffer, int length,
                                 int *position, int digits);
int vql_RovINfFormatStr(MethodContext *ctx, const char *source, char *buffer, int length,
                        int *position, int width, int noPad);
int vql_RovINfCopyString(MethodContext *ctx, char **cursor, char *buffer, int length, int *position);

// Readers.
int vql_RovINfSkipWhiteSpace(MethodContext *ctx, char **cursor, int *count);
int vql_RovINfExtractNumericData(MethodContext *ctx, int *value, int *count, char **text,
                                 int maximumDigits);
int vql_RovINfMatchString(MethodContext *ctx, char **cursor, char **text);
int vql_RovINfMatchStr(MethodContext *ctx, int *index, char **text, int maximumLength,
                       char **candidates, int candidateCount);

#ifdef __cplusplus
}
#endif
