// The version lookups and the new version of the versioning methods, shared with the Version
// class (exported).
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// One property of an object's version manager (viaManager 1: vql_currentVersion, vql_versions,
// vql_lastVersion, vql_firstVersion) or of a Version (0: id, parents, children, createdTime);
// a NIL collection of Versions becomes a new empty Bag of Version. NIL for a NIL object. 0 or
// the reported code; word is the operation named in reports.
int vql_RovINfGetVersion(MethodContext *ctx, const ValueCell *object, int viaManager, const char *property,
                         ValueCell *result, const char *word);

// The Version of the object whose property ("id" Integer, "name" String, "createdTime"
// TimeStamp) matches key: the first equal one, or for a TimeStamp the latest not created after
// it. NIL when none does (or the object has no versions). 0 or the reported code.
int vql_RovINfGetVersionBy(MethodContext *ctx, const ValueCell *object, const ValueCell *key, ResultArea *area,
                           const char *property, ValueCell *result, const char *word);

// A new Version of the object (kind 2 a class object, 1 an instance), named by name (NIL: none);
// first is passed to the version manager as it comes, integer NIL as 0.
int vql_RovINfVersionUp(MethodContext *ctx, const ValueCell *object, int kind, const ValueCell *first,
                        const ValueCell *name, const ValueCell *integer, ValueCell *result);

#ifdef __cplusplus
}
#endif
