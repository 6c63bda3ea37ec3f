// The name and value checks that the schema methods, the sorts and the Version class share:
// splitting a qualified property name, the name verdicts, whether a value fits a property's
// declared type, empty sets of class references, the conversion of a collection into a
// property's kind and element class, and the read of one named property of an instance.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// "family::class::property", "class::property" or "property" into three 33-byte buffers (empty
// parts for what the name leaves out); 0, or 1183745 for a malformed name (a part empty or longer
// than 32 characters, or a third "::").
int vql_RovINfAnaPropName(MethodContext *ctx, const char *name, char *familyOut, char *classOut,
                          char *propertyOut);

// Name verdicts, for the caller to report: 0 valid, 1 bad characters or form, 2 bad length,
// 3 reserved word. The method-name check accepts the reserved word "end"; the parameter-name
// check counts the runtime's form answer 4 as a bad length.
enum { KYT_NAME_VALID = 0, KYT_NAME_BAD_FORM = 1, KYT_NAME_BAD_LENGTH = 2, KYT_NAME_RESERVED = 3 };
int vql_RovINfCheckClassFamilyName(MethodContext *ctx, const char *name);
int vql_RovINfCheckClassName(MethodContext *ctx, const char *name);
int vql_RovINfCheckPropName(MethodContext *ctx, const char *name);
int vql_RovINfCheckIndexName(MethodContext *ctx, const char *name);
int vql_RovINfCheckMethodName(MethodContext *ctx, const char *name);
int vql_RovINfCheckParamName(MethodContext *ctx, const char *name);

// 0 when the value fits the property's declared type, 1183745 when it does not, or an
// object-table status. Reports nothing.
int vql_RovINfCheckValueType(MethodContext *ctx, const ValueCell *value, const SelectorInfo *property);

// An empty Bag of class references (element class Composite, or the target class); the
// object-table status unreported.
int vql_RovINfGenSetOid(MethodContext *ctx, ValueCell *result);
int vql_RovINfGenSetOid2(MethodContext *ctx, ValueCell *result);

// One-item value information {position 1, size 8, flags 0x1A000, {1, 193, 0}}; the object-table
// status unreported.
int vql_RovINfPinOidValInfo(MethodContext *ctx, OidValueInfo **out);

// A new, registered collection of the property's kind and element class with the elements of
// collection (NIL gives NIL, EMPTY gives EMPTY). 0 or the reported code; on a failure the result
// is left as it came.
int vql_RovINfNilSetConvert(MethodContext *ctx, const ValueCell *value, const ValueCell *collection,
                            const SelectorInfo *property, ValueCell *result);

// Reads one property of an object: classForm 0 looks it up on the object's class, nonzero on
// its class's version manager; from selectors (a list) when given. 0 or the reported code.
int vql_RovINfRefInsProp(MethodContext *ctx, const ValueCell *object, int classForm,
                         const SelectorInfo *selectors, const char *propertyName, ValueCell *out);

#ifdef __cplusplus
}
#endif
