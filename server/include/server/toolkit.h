// The server's toolkit library, as the method library calls it. Filled function by function as
// the methods that call it are built.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// What vql_UtyDeleteCF answers. The library passes it on as it comes.
enum KytToolkitDeleteCF {
  KYT_UTY_DELETED = 0,        // the family is gone, with its classes, instances and versions
  KYT_UTY_NO_FAMILY = 1,      // no family of that name or alias
  KYT_UTY_SYSTEM_FAMILY = 2   // a system family, which stays
};

// Deletes a class family by name or alias. Stand-in: a null name is no family.
int vql_UtyDeleteCF(MethodContext *ctx, const char *family);

#ifdef __cplusplus
}
#endif
