// The collection engine's Array and List operations: new and resized Arrays, and the List's
// current element, which the list operations move, insert at, replace and remove.
//
// Each answers 0 or the code it reported, once, under its own name. The in-place operations
// change the List object and write its cell back into both *list and *result.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// An Array of elementNumber copies of fill, of the class object's class; precision and scale
// are read for Decimal only.
int vql_RovINfSetNewArray(MethodContext *ctx, ValueCell *classObject, ValueCell *elementNumber,
                          ValueCell *fill, ValueCell *precision, ValueCell *scale,
                          uint32_t elementFlags, ValueCell *result);
// A new Array of elementNumber elements: the first ones of array, then copies of fill.
int vql_RovINfSetResize(MethodContext *ctx, ValueCell *array, ValueCell *elementNumber,
                        ValueCell *fill, ValueCell *result, uint32_t elementFlags, int tuple);
// mode 0 at the current element (insertDir TRUE before it), 1 first, 2 last, 3 at position.
int vql_RovINfSetInsert(MethodContext *ctx, ValueCell *list, ValueCell *element,
                        ValueCell *insertDir, ValueCell *result, uint32_t elementFlags, int isList,
                        int tuple, int mode, ValueCell *position);
int vql_RovINfSetReplaceCurrent(MethodContext *ctx, ValueCell *list, ValueCell *value,
                                ValueCell *result, int atPosition, ValueCell *position);
// mode 0 the current element, 1 the first, 2 the last, 3 at position.
int vql_RovINfSetRemoveElement(MethodContext *ctx, ValueCell *list, ValueCell *result,
                               uint32_t elementFlags, int mode, ValueCell *position);
// op 0 head, 1 tail, 2 next, 3 previous, 4 position, 5 skip forward, 6 skip backward: a Boolean.
int vql_RovINfListOpe(MethodContext *ctx, ValueCell *list, ValueCell *argument, int op,
                      ValueCell *result);
// The current element, or the one at position (0 first); NIL when there is none.
int vql_RovINfListGet(MethodContext *ctx, ValueCell *list, ResultArea *area, ValueCell *out,
                      int atPosition, ValueCell *position);
// A Boolean; TRUE leaves the list on the element found.
int vql_RovINfListSearch(MethodContext *ctx, ValueCell *list, ValueCell *value, ValueCell *result);

#ifdef __cplusplus
}
#endif
