// The collection engine's shared operations: membership, set algebra, scans, aggregates and
// sorting of Bags, Sets, Arrays and Lists held by the object table.
//
// Each answers 0 or the code it reported, once, under its own name. NIL and EMPTY operands are
// answered by each operation's own rule; collections are never changed in place except by the
// DIRECT operations, and a whole-collection operation first ends a scan left open on its operands.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- membership and set algebra -----------------------------------------------------------------

// ADD (single 1: element is one value) and APPEND (single 0: element is a collection whose
// elements are appended): a new collection of kindFlags in result; an EMPTY receiver stands for
// a new empty collection of the call's target class. tuple 1 for collections of tuples.
int vql_RovINfSetAdd(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                     uint32_t elementFlags, ValueCell *result, int isUnique, uint32_t kindFlags,
                     int arraySize, int single, int tuple);
// A new collection without one occurrence of element; EMPTY when none is left.
int vql_RovINfSetRemove(MethodContext *ctx, ValueCell *collection, ValueCell *element,
                        uint32_t elementFlags, ValueCell *result);
int vql_RovINfSetCount(MethodContext *ctx, ValueCell *collection, ValueCell *result);
int vql_RovINfSetUnique(MethodContext *ctx, ValueCell *collection, ValueCell *result);
// kindFlags: the kind of the copy made when one operand is EMPTY or has no elements.
int vql_RovINfSetUnion(MethodContext *ctx, ValueCell *a, ValueCell *b, ValueCell *result,
                       uint32_t kindFlags);
int vql_RovINfSetIntersection(MethodContext *ctx, ValueCell *a, ValueCell *b, ValueCell *result);
int vql_RovINfSetDifference(MethodContext *ctx, ValueCell *a, ValueCell *b, ValueCell *result,
                            uint32_t kindFlags);
int vql_RovINfSetCopy(MethodContext *ctx, ValueCell *collection, ValueCell *result,
                      uint32_t kindFlags);
// Deletes the collection object; result is not written.
int vql_RovINfSetDelete(MethodContext *ctx, ValueCell *collection, ValueCell *result);
// Turns a collection without elements into EMPTY, deleting its object; others are left alone.
int vql_RovINfVoidSet2Empty(MethodContext *ctx, ValueCell *cell);
// In place. isUnique: the Set methods' Boolean cell, NULL for the other kinds.
int vql_RovINfSetDirectAdd(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                           uint32_t elementFlags, ValueCell *result, uint32_t kindFlags,
                           int arraySize, ValueCell *isUnique);
int vql_RovINfSetDirectRemove(MethodContext *ctx, ValueCell *receiver, ValueCell *element,
                              uint32_t elementFlags, ValueCell *result);
// HASELEMENT, HASSUBSET and ISSUBSET: a Boolean, whether whole holds part.
int vql_RovINfSetMember(MethodContext *ctx, ValueCell *whole, ValueCell *part, ValueCell *result,
                        int partIsCollection, int receiverIsWhole, int keepArgumentScan);
// HASSAMEELEMENTS: a Boolean.
int vql_RovINfSetHasSame(MethodContext *ctx, ValueCell *a, ValueCell *b, int isList,
                         ValueCell *result);
// A new empty collection, registered with the runtime; elementClass NULL: the target's class.
int vql_RovINfGenVoidSet(MethodContext *ctx, uint32_t elementFlags, uint32_t kindFlags,
                         int arraySize, const ValueCell *elementClass, ValueCell *result);

// ---- scans, aggregates and sorting ----------------------------------------------------------------

// OPEN leaves the collection's scan open; CLOSE ends it. result is not written.
int vql_RovINfSetOpen(MethodContext *ctx, ValueCell *collection, ValueCell *result, int fromTop);
int vql_RovINfSetClose(MethodContext *ctx, ValueCell *collection, ValueCell *result);
// The next element into out (NIL past the end). direction and value: the List GET's Integer
// cells, NULL for Bags and Sets (isList 0).
int vql_RovINfSetGet(MethodContext *ctx, ValueCell *collection, ResultArea *area, ValueCell *out,
                     ValueCell *direction, ValueCell *value, int isList);
// A Boolean: whether the scan is past its end.
int vql_RovINfSetEoi(MethodContext *ctx, ValueCell *collection, ValueCell *result, int step);
// A sorted copy; order 1 or 2 in an Integer cell.
int vql_RovINfSetSort(MethodContext *ctx, ValueCell *collection, ValueCell *order,
                      int elementClass, ValueCell *result);
int vql_RovINfSetMaxMin(MethodContext *ctx, ValueCell *collection, ResultArea *area, int isMax,
                        ValueCell *result);
// elementClass 131, 133, 135, 194 or 195: the class of the typed zero of an EMPTY collection.
int vql_RovINfSetSum(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                     int elementClass, ValueCell *result);
int vql_RovINfSetAverage(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                         ValueCell *result);

// Helpers that report under the caller's name. OpenSet opens the scan from the top, closing and
// reopening one left open; it stays open for the caller.
int vql_RovINfOpenSet(MethodContext *ctx, ValueCell *collection, const char *name);
int vql_RovINfSortSet(MethodContext *ctx, ValueCell *collection, int order, int elementClass,
                      int keyWidth, const char *name, ValueCell **result);
int vql_RovINfMinSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                     const char *name, ValueCell **result);
int vql_RovINfMaxSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                     const char *name, ValueCell **result);

#ifdef __cplusplus
}
#endif
