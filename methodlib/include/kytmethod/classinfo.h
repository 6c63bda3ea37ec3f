// Class introspection: the property-information tuples of a class's data items and methods,
// which COMPOSITE C GETPROPINFO and TUPLE C GETPROPINFO answer.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// A Bag of property-information tuples, one for each data item and method of the class (its
// inherited ones with inheritProp TRUE, which needs the class built): class 214 of 11 fields
// (level 0) or 215 of 17 (level 1). A NIL class gives a NIL result. 0 or the reported code; on a
// failure the tuples added so far stay in the result.
int vql_RovINfGetPropInfo(MethodContext *ctx, const ValueCell *cls, const ValueCell *inheritProp,
                          const ValueCell *level, ValueCell *result);

// Adds one property-information tuple for each selector of the list from first on (an instance
// data item "oid" aside) to the collection result: kindCode is the list's selectorKind (48
// instance data, 32 class data, 80 instance methods, 64 class methods, 96 ... 208 the collection
// method kinds); isBuilt 0 takes the stored type names. 0 or the reported code.
int vql_propSet(MethodContext *ctx, const SelectorInfo *first, const ValueCell *result, const ValueCell *cls,
                int kindCode, int isBuilt, int level);

// The signature of one method as a Bag of method-information tuples, one for the result
// (position 0) and one per parameter: class 216 of 9 fields (level 0) or 217 of 14 (level 1).
// argv: the class, methodType (a selectorKind, 64 to 240), methodName, inheritMethod (FALSE: the
// class's own methods only), level. A NIL class gives a NIL result. 0 or the reported code.
int vql_RovINfGetMethodInfo(MethodContext *ctx, ValueCell **argv, ValueCell *result);
// The stored source of a method of the class (procType 64 to 208) as a String, NIL without one.
int vql_RovINfGetMethodSource(MethodContext *ctx, const ValueCell *cls, const ValueCell *procType,
                              const ValueCell *procName, ResultArea *area, ValueCell *result);
// The name of the method's compiled function: the family identifier, the class number and the
// procedure's label, "%s%04X%04X".
int vql_RovINfGetFunctionName(MethodContext *ctx, const ValueCell *cls, const ValueCell *procType,
                              const ValueCell *procName, ResultArea *area, ValueCell *result);

// Adds one trigger-information tuple (class 218, ten fields) for each trigger of the list, a
// trigger named "oid" aside, to the collection result, from each trigger's procedure object:
// name, level, timing, event, scope, property list, granularity, language, mode, description.
// 0 or the reported code.
int vql_propSetTrgr(MethodContext *ctx, const TriggerNode *list, const ValueCell *result,
                    const ValueCell *cls, int isBuilt);

#ifdef __cplusplus
}
#endif
