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
