// The server's portkit library, as the method library calls it. Filled function by function as
// the methods that call it are built.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes text to stream unchanged, with no newline added; 0, or nonzero when the stream took
// less than all of it.
int SIputrec(const char *text, FILE *stream);

// The clock as TMnow gives it: seconds since 1970-01-01 00:00:00 Greenwich time, and the
// microseconds within that second.
typedef struct SYSTIME {
  int32_t seconds;
  int32_t microseconds;
} SYSTIME;

// The current time. Stand-in: the instrument's clock (standin::setClock), never the host's.
void TMnow(SYSTIME *now);

// Writes the Greenwich time of a clock record as "Www Mmm dd yyyy hh:mm:ss" (24 characters and
// a terminating zero) into text, which holds 28 bytes: the month's three-letter abbreviation at
// offset 4, the day at 8, the year at 11, hour, minute and second at 16, 19 and 22.
void TMbreak(const SYSTIME *time, char *text);

// The month number 1..12 of a three-letter English abbreviation ("Jan" ... "Dec", case as
// written by TMbreak) in the low byte of *month; 0, or nonzero with *month untouched when the
// text starts with no month's abbreviation.
int TM_lookup_month(const char *text, int *month);

#ifdef __cplusplus
}
#endif
