// The String twins of the class-text writers (kytmethod/classtext.h), inside the library only:
// each appends to dst, a text of at most 65,535 characters in a buffer of at least 65,536 bytes,
// and answers 0, -1 when the text is full (what did not fit is not there) or the reported code.
#pragma once

#include <kytmethod/records.h>

extern "C" {
int printToStringSuperClasses(MethodContext *ctx, const ValueCell *cls, char *dst);
int printToStringProp(MethodContext *ctx, const ValueCell *cls, int inherit, int isBuilt, char *dst);
int printToStringDataItem(MethodContext *ctx, const SelectorInfo *item, int isInstance, char *dst);
int printToStringMethod(MethodContext *ctx, const SelectorInfo *method, int isBuilt, char *dst);
int printToStringParameter(MethodContext *ctx, const ValueCell *definingClass, const ProcRef *procedure,
                           int isBuilt, char *dst);
}
