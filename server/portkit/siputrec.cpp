/*
 * Writes a text without its terminator; a short write returns 1.
 */
#include <server/portkit.h>

#include <cstdio>
#include <cstring>

extern "C" int SIputrec(const char *text, FILE *stream) {
  const size_t n = std::strlen(text);
  return std::fwrite(text, 1, n, stream) == n ? 0 : 1;
}
