// Class families: the information text of a family, which FAMILYMANAGER C PRINT and
// PRINTTOFILE write.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Prints the family's information (name, alias, store name and method directory, one line
// each) to the File, or to standard output when file is null, and flushes it. A NIL receiver
// prints nothing; a NIL File or family name is refused with 1204993, a family name that fails
// its check (the reserved names "vql_workCF" and "vql_trCF" pass) with its code, an unknown
// family with 1205032. 0 or the reported code.
int vql_RovINfPrintFamily(MethodContext *ctx, const ValueCell *receiver, const ValueCell *file,
                          const ValueCell *familyName);

#ifdef __cplusplus
}
#endif
