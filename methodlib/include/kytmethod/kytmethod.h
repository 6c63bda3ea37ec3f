// What the method library exports besides its entry points: the data words the server reads
// at load, and the shared operations that code outside the library may call.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const int32_t oversion;            // 1010
extern const int32_t mnum;                // 2249
extern const MethodEntry advc[2249];      // entry i: the method of identifier i+1

// Appends separator and text to dst while the result stays within 65,535 characters less
// reserve: 0 when it fit, 1 when the caller should stop (the text may still have been added).
int vql_StringEndCheck(MethodContext *ctx, char *dst, const char *text, const char *separator,
                       int reserve);

// Turns a finished print text into a String result, in the caller's area or a new block;
// truncated 1 reports that the text was cut at 65,535 characters. 0, or the area failure code.
int vql_RovINfPrintToStringAssignArea(MethodContext *ctx, const ValueCell *value,
                                      ResultArea *area, ValueCell *result, char *text,
                                      int32_t *scratch, int truncated);

// Copies the 44-byte version record of the library to destination; 0.
int vql_RovfGetMethodVersion(MethodContext *ctx, void *destination);

#ifdef __cplusplus
}
#endif
