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

#ifdef __cplusplus
}
#endif
