// Settings, files and the data manager's memory of the portability library
// (server/include/server/portkit.h).
#include <server/portkit.h>

#include <cerrno>
#include <cstring>

#include "../standin/internal.h"

extern "C" {

void NMgtAt(const char *name, char **value) {
  standin::enter("NMgtAt");
  // The result points into the stored setting and is no copy, so it must not be written through. A
  // null name counts as unset.
  const auto &settings = standin::world().system.settings;
  auto found = name ? settings.find(std::string_view(name)) : settings.end();
  *value = found == settings.end() ? nullptr : const_cast<char *>(found->second.c_str());
}

int LOfroms(int, char *path, LOCATION *out) {
  if (int st = standin::enter("LOfroms")) return st;
  if (!path) return 1;
  // Only the pointer is kept: the path's buffer must outlive the location.
  out->path = path;
  return 0;
}

int SIfopen(LOCATION *location, const char *mode, int, int, FILE **out) {
  if (int st = standin::enter("SIfopen")) return st;
  if (!location || !location->path || !mode) {
    // Sets errno so that this failure gives a reason as a failed fopen does.
    errno = EINVAL;
    return 1;
  }
  FILE *stream = std::fopen(location->path, mode);
  if (!stream) return 1;
  *out = stream;
  return 0;
}

// Reads up to and including a newline. The buffer needs maxLength + 1 bytes, for the terminator.
int SIread(FILE *stream, int maxLength, int *count, char *buffer) {
  if (int st = standin::enter("SIread")) return st;
  int n = 0;
  while (n < maxLength) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  *count = n;
  // A last line without a newline still returns 0; the end is reported by the next call, which
  // reads nothing. A maxLength of 0 is not taken for the end.
  return n == 0 && maxLength > 0 ? SI_END_OF_FILE : 0;
}

// Journalled, but never made to fail: a free that failed would leave the block behind.
int MEfree(void *block) {
  standin::enter("MEfree");
  if (!block) return 0;
  if (standin::takeBackMemory(block)) return 0;
  standin::noteMisuse("MEfree: block was never handed out by the data manager, or was freed already");
  return 1;
}

}  // extern "C"
