// Tuples and collections of tuples: new collections of a tuple class, the conversion of a
// collection of generic tuples into a receiver's tuple class, and the texts of a tuple and of a
// collection of tuples.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// A new, registered, empty collection of kindFlags whose element class is the class of tuple,
// or, for NIL, the tuple class of the target's columns (made by the runtime when needed) or the
// target's user tuple class. 0 or the reported code.
int vql_RovINfGenVoidTupleSet(MethodContext *ctx, const ValueCell *tuple, uint32_t kindFlags,
                              int arraySize, ValueCell *result);

// When *argument is a collection of the generic Tuple class {1, 1, 19}, converts it into a new
// collection of the receiver's element class in scratch and points *argument at scratch;
// otherwise leaves both alone. 0 or the reported code.
int vql_RovINfNilTupleSetCheck(MethodContext *ctx, const ValueCell *receiver, ValueCell **argument,
                               ValueCell *scratch);
// The conversion: a new collection of the receiver's element class, of the argument's kind, with
// the argument's elements. 0 or the reported code; on a failure result is left as it came.
int vql_RovINfNilTupleSetConvert(MethodContext *ctx, const ValueCell *receiver, ValueCell *argument,
                                 ValueCell *result);

// One tuple, "[name: value, ...]", on standard output (file null) or a File's stream; newline 1
// ends it with a newline. A multi-valued field still held inline becomes a collection of the
// tuple's value information on the way. 0 or the reported code.
int vql_RovINfPrintTuple(MethodContext *ctx, const ValueCell *tuple, const ValueCell *file,
                         int newline);
// A collection of tuples: the kind word, "{", each element on a line of its own after two
// blanks ("NIL" or its tuple text), "\n}", a newline. 0 or the reported code.
int vql_RovINfTupleSetPrint(MethodContext *ctx, ValueCell *collection, const ValueCell *file,
                            const char *kindWord);

// The text of one tuple: added to dst (append 1; -1 when it does not fit) or made the String
// result (append 0; a text cut at 65,535 characters carries warning 1205256). 0, -1 or the
// reported code; on a failure no result is made.
int vql_RovINfPrintToStringTuple(MethodContext *ctx, const ValueCell *tuple, ResultArea *area,
                                 ValueCell *result, char *dst, int append);

// The text of a collection of tuples as a String result: kindWord, "{", each element after
// "\n  " (the first) or ",\n  " ("NIL" or its tuple text), "\n}"; "EMPTY" for EMPTY and a
// collection without elements, NIL for NIL. A multi-valued field converted on the way is deleted
// once written. 0, -1 (the text was cut at 65,535 characters, with warning 1205256) or the
// reported code; a failing call makes no result.
int vql_RovINfPrintToStringSetTuple(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                    ValueCell *result, const char *kindWord);

// A new collection of the receiver's kind with its tuples sorted by the field named dataItem
// (order 1 ascending, 2 descending); NIL and EMPTY give themselves, a collection without
// elements EMPTY. 0 or the reported code.
int vql_RovINfTupleSetSort(MethodContext *ctx, ValueCell *collection, ValueCell *dataItem,
                           ValueCell *order, ValueCell *result);
// The same by the pairs (propNameN, orderN) of argv after the receiver, up to thirty or the
// vector's end (a null entry); a pair whose name is NIL is left out.
int vql_RovINfTupleSetMultiSort(MethodContext *ctx, ValueCell **argv, ValueCell *result);

#ifdef __cplusplus
}
#endif
