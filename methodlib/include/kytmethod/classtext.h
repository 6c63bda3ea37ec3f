// Writers of the class-definition text that the value printers share: the text of a declared
// type, and the reference to a class, on a stream and appended to a print-to-string buffer.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The type text of a declared class, by its identifier (an all-zero one, or none: by the names
// given): "Void", "systemCF::Name" (with "Decimal[p,s]", "String[n]", "Time[p]" from the type
// bytes and the length), or "alias::Name" with reserved words in single quotes. 0, 1183808 (the
// class is unknown) or the status of the class lookup; nothing is written on a failure. Reports
// nothing.
int printTypeClass(MethodContext *ctx, const ValueCell *classOid, const char *familyName,
                   const char *className, const unsigned char *typeParams, int length, FILE *stream,
                   const char *targetName);
// printTypeClass with "?" for both names, no type bytes and no length.
int vql_RovINfPrintTypeClass(MethodContext *ctx, const ValueCell *classOid, FILE *stream,
                             const char *targetName);

// The same text appended to dst: 0, -1 when it does not fit (nothing is appended), or a code.
// When owner is an instance (its classNumber word not 1) the text must leave room for the
// "::serial" its caller appends.
int printToStringTypeClass(MethodContext *ctx, const ValueCell *classOid, const char *familyName,
                           const char *className, const unsigned char *typeParams, int length,
                           const ValueCell *owner, char *dst);
int vql_RovINfPrintToStringTypeClass(MethodContext *ctx, const ValueCell *classOid,
                                     const ValueCell *owner, char *dst);

// The reference to a class in a class text: "systemCF::Name" for a system class, else the
// family's alias and the class name, each quoted when a reserved word. 0 or the reported code.
int printClass(MethodContext *ctx, const ValueCell *classCell, const ClassInfo *info, FILE *stream);
// Appended to dst: 0, -1 when it does not fit, or the reported code.
int printToStringClass(MethodContext *ctx, const ValueCell *classCell, const ClassInfo *info, char *dst);

// ---- the class-definition text ------------------------------------------------------------------
//
// "defineClass " (isClass 1, with the superclass line) or "defineTuple ", the class, its
// description and size, then its data items and methods by section, with types, marks, defaults
// and descriptions. The stream writers write to stream (targetName names it: "stdout" or the
// File's name) and answer 0 or the reported code, leaving written what they wrote; before
// reporting an object-table failure they end the line on standard output when that is where the
// text goes. inherit (inheritProp) 1 takes the inherited selectors, 0 the class's own.

// To standard output (file null) or to the File; PRINT ends the text with a newline and a flush.
int vql_RovINfClsPrint(MethodContext *ctx, const ValueCell *cls, const ValueCell *file,
                       const ValueCell *inheritProp, int isClass);
// The same text without its last newline as a String result: cut at 65,535 characters with
// warning 1205256; on a failure the text built so far is the result and the code is answered.
int vql_RovINfClsPrintToString(MethodContext *ctx, const ValueCell *cls, const ValueCell *inheritProp,
                               ResultArea *area, ValueCell *result, int isClass);
// "  super: " and the direct superclasses joined by ", ", a newline; nothing without any.
int printSuperClasses(MethodContext *ctx, const ValueCell *cls, FILE *stream);
// Every section of the class's selectors; isBuilt 0 types the methods' parameters by their names.
int printProp(MethodContext *ctx, const ValueCell *cls, int inherit, int isBuilt, FILE *stream,
              const char *targetName);
// One data item: type, name, then mandatory, default (isInstance 1 only), description and unique.
int printDataItem(MethodContext *ctx, const SelectorInfo *item, int isInstance, FILE *stream,
                  const char *targetName);
// One method: result type, name, parameters in brackets, description.
int printMethod(MethodContext *ctx, const SelectorInfo *method, int isBuilt, FILE *stream,
                const char *targetName);
// The parameters of a method's procedure, joined by ", ", each with its default after ":=".
int printParameter(MethodContext *ctx, const ValueCell *definingClass, const ProcRef *procedure,
                   int isBuilt, FILE *stream, const char *targetName);

// ---- the index listing -------------------------------------------------------------------------

// "indexName       :" and the name of each index on a line, then "    propName    :" and its
// properties joined by ","; to standard output (file null) or to the File. A NIL class gives a
// NIL result; a class without an index warns 1205070 and writes nothing. 0 or the reported code.
int vql_RovINfPrintIndex(MethodContext *ctx, const ValueCell *cls, const ValueCell *file, ValueCell *result);
// Gives back a name list of the object table: every name, then every node, or (mode 1, the nodes
// being one block) the head alone.
void freeNAMELIST(MethodContext *ctx, NAMELIST *head, int mode);

#ifdef __cplusplus
}

namespace kyt {
namespace print {
class Sink;
}
// The type text of printTypeClass into out, for writers that compose it with more text: 0,
// 1183808 or the class lookup's status, none of them reported. It takes no area, so a status is
// always the lookup's.
int typeClassText(MethodContext *ctx, const ValueCell *classOid, const char *familyName,
                  const char *className, const unsigned char *typeParams, int length, print::Sink &out);
}  // namespace kyt
#endif
