// The iterator routines behind every iterator entry point. Each takes the calling entry point's
// self-name last and does not use it: reports carry the routine's own name.
//
// Where the object table answers a status that a routine maps to a message, the routine reports
// the message and returns the object table's status (1183745 for a zero step), except for
// 1204993 and 1204698, which are returned as reported.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

int vql_RovINfCreateIterator(MethodContext *ctx, ValueCell *collection, ValueCell *fromTop,
                             ValueCell *result, const char *name);
int vql_RovINfDeleteIterator(MethodContext *ctx, ValueCell *collection, ValueCell *result,
                             const char *name);
int vql_RovINfAdvance(MethodContext *ctx, ValueCell *iterator, ValueCell *step, ValueCell *result,
                      const char *name);
int vql_RovINfDelete(MethodContext *ctx, ValueCell *iterator, ValueCell *result, const char *name);
int vql_RovINfGet(MethodContext *ctx, ValueCell *iterator, ValueCell *result, const char *name);
int vql_RovINfMoveFirst(MethodContext *ctx, ValueCell *iterator, ValueCell *result,
                        const char *name);
int vql_RovINfMoveLast(MethodContext *ctx, ValueCell *iterator, ValueCell *result,
                       const char *name);
int vql_RovINfRefVal(MethodContext *ctx, ValueCell *array, ValueCell *position, ValueCell *result,
                     const char *name);
int vql_RovINfCopy(MethodContext *ctx, ValueCell *iterator, ValueCell *result, const char *name);

#ifdef __cplusplus
}
#endif
