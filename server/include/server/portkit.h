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

#ifdef __cplusplus
}
#endif
