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

// ---- settings, files and memory ----------------------------------------------------------------

// The value of a named setting in *value, null when it is not set; a setting set to nothing is
// an empty text, not null. Stand-in: the instrument's settings (standin::setSetting, kythost's
// @setting), never the environment; the text stays good until the setting changes.
void NMgtAt(const char *name, char **value);

// Where a file lies. Stand-in: the path as given, which must outlive the location.
typedef struct LOCATION {
  const char *path;
} LOCATION;

// The location of path (kind 1: a file path); 0. Stand-in: a null path answers 1.
int LOfroms(int kind, char *path, LOCATION *out);

// Opens the file at location with the stdio mode ("r", "w", "a", "w+" ...); type and length (3
// and 1: a text file of records) are accepted as they come. 0 and the stream in *out; nonzero
// with errno set and *out untouched when the file cannot be opened.
int SIfopen(LOCATION *location, const char *mode, int type, int length, FILE **out);

enum { SI_END_OF_FILE = 9900 };
// Reads the next record: the bytes up to and with the next line feed, at most maxLength, into
// buffer (which holds maxLength + 1), zero-terminated, their number in *count; 9900 and nothing
// read at the end of the file. Stand-in: a read error counts as the end; it answers nothing else.
int SIread(FILE *stream, int maxLength, int *count, char *buffer);

// Gives back a block that the data manager handed out (a journal reply); 0, or nonzero (and
// recorded as misuse) for any other pointer. A null block does nothing.
int MEfree(void *block);

#ifdef __cplusplus
}

#include <optional>
#include <string>
#include <string_view>

// The instrument's settings, for the host and the tests.
namespace standin {
void setSetting(std::string_view name, std::optional<std::string> value);  // none: unset
void clearSettings();
}  // namespace standin
#endif
