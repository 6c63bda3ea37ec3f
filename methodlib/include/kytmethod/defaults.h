// Default values as text: the literals of a data item's default (COMPOSITE C
// GETPROPDEFAULTASSTRING), one String per element, and the one-text form of a method parameter's
// default that the method information writes.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- literals, each added to the Bag of String result -------------------------------------------
//
// cutReported lives for the whole call: warning 1205256 is reported at most once however many
// texts were cut at 65,535 characters. Each text goes into the caller's area (cut to its
// capacity-1) or a result-pool block, which goes back once the object table has copied it.

// Every element of a collection default (tuples by their text, the others by the declared
// class); NIL and EMPTY replace the result. 0 or the reported code.
int vql_getPropDefaultAsStringMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *declared,
                                    uint32_t flags, ResultArea *area, ValueCell *result, int *cutReported);
// One value by its declared class: a number's text, TRUE or FALSE, a quoted String with its
// escapes, X"0aff", a date or time by the session's formats, or the reference text. 0 or the
// reported code (1205006 when the object table refuses the text).
int vql_getPropDefaultAsStringSingle(MethodContext *ctx, const ValueCell *value, const ValueCell *declared,
                                     ResultArea *area, ValueCell *result, int *cutReported);
// "[name: value, ...]" of a tuple, or "NIL".
int vql_getPropDefaultAsStringTuple(MethodContext *ctx, const ValueCell *tuple, ResultArea *area,
                                    ValueCell *result, int *cutReported);
// The reference text as a String: "NIL", a::00001::0000001025 (a class object), a::01025::0000001234
// (an object), systemCF::00133, "  165" (Void), <<<deleted-class>>>, <<<deleted-instance>>> or
// "family::class(unknown class)"; cut to the area's capacity-1 with warning 1205169. 0.
int vql_getPropDefaultAsStringLink(MethodContext *ctx, const ValueCell *reference, ResultArea *area,
                                   ValueCell *out);
// The class part of a reference text into buffer: 0, 1183808 or the class lookup's status
// (unreported). classObject 1 gives alias::00001::%010ld, 0 alias::%05ld; systemCF::%05ld for a
// system class. A zero class identifier is looked up by the names (both null: 1183808).
int vql_getPropDefaultAsStringTypeClass(MethodContext *ctx, const ValueCell *cls, char *buffer,
                                        const char *familyName, const char *className, int classObject);
// One element "\"???\"" (mark -1) or "\"<<<deleted-class>>>\"" added to the result.
int vql_getPropDefaultDeleted(MethodContext *ctx, ResultArea *area, ValueCell *result, int mark);
// The literal helpers: TRUE, FALSE or NIL; the quoted String; the X"..." form. 0.
int vql_RovINfGetDefaultAsStringBoolean(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                        ValueCell *out, int *cutReported);
int vql_RovINfGetDefaultAsStringString(MethodContext *ctx, const ValueCell *value, int format,
                                       ResultArea *area, ValueCell *out, int *cutReported);
int vql_RovINfGetDefaultAsStringByteSeq(MethodContext *ctx, const ValueCell *value, int format,
                                        ResultArea *area, ValueCell *out, int *cutReported);
// text as the String out, in the area (cut to its capacity-1, no warning) or a new result-pool
// block; 1205256 when cut is set and no cut was reported yet in this call. 0 or the area code.
int RovINfGetDefaultAsStringAssignArea(MethodContext *ctx, const ValueCell *value, ResultArea *area,
                                       ValueCell *out, char *text, int cut, int *cutReported);

// ---- a parameter's default as one text ---------------------------------------------------------

// Appends the text of one value by its own class ("NIL", numbers, Booleans, dates and times,
// quoted Strings, X"..." byte sequences, reference texts) at the end of dst, a text of at most
// 65,535 characters; *pos follows the end. 0, -1 (it did not fit; nothing appended) or the code.
int vql_RovINfGetDfltValSingle(MethodContext *ctx, const ValueCell *value, const ValueCell *declared, char *dst,
                               int *pos);
// Appends a collection: "NIL", "EMPTY", or the kind word of flags, "{", the elements joined by
// ",", "}" ("{ }" without elements). 0, 1205003 (the text reached 65,535 characters; unreported)
// or the reported code.
int vql_RovINfGetDfltValMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *declared, char *dst,
                              int *pos, uint32_t flags);

#ifdef __cplusplus
}

namespace kyt {
// The reference text of vql_getPropDefaultAsStringLink into text (160 bytes). Always 0.
int linkText(MethodContext *ctx, const ValueCell *reference, char *text);
}  // namespace kyt
#endif
