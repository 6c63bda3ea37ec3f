// The product's name and version (server/include/server/valuelib.h).
#include <server/valuelib.h>

#include <cstring>

#include "../standin/internal.h"

extern "C" {

// Copies fixed texts into the caller's buffer, which must hold 13 bytes for the name and 4 for the
// version, terminators included.
int vql_PkgGetProdName(char *buffer) {
  if (int st = standin::enter("vql_PkgGetProdName")) return st;
  std::strcpy(buffer, "kyt stand-in");
  return 0;
}

int vql_PkgGetVersionName(char *buffer) {
  if (int st = standin::enter("vql_PkgGetVersionName")) return st;
  std::strcpy(buffer, "1.0");
  return 0;
}

}  // extern "C"
