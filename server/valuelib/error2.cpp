// The value library's report of a deleted instance (server/include/server/valuelib.h).
#include <server/valuelib.h>

#include "../standin/internal.h"

extern "C" int vql_Error2(int32_t, int, int32_t *, int, char *) {
  return standin::enter("vql_Error2");
}
