// The server's utilities (server/include/server/toolkit.h), on the schema model.
#include <server/toolkit.h>

#include "../standin/internal.h"

extern "C" {

int vql_UtyDeleteCF(MethodContext *, const char *family) {
  if (int st = standin::enter("vql_UtyDeleteCF")) return st;
  const standin::Family *f = family ? standin::model().familyNamed(family) : nullptr;
  if (!f) return KYT_UTY_NO_FAMILY;
  if (f->system) return KYT_UTY_SYSTEM_FAMILY;
  standin::editModel().dropFamily(f->number);
  return KYT_UTY_DELETED;
}

}  // extern "C"
