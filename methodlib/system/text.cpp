// The information texts of the system classes, on a stream and in a buffer, and the stream of
// their PRINTTOFILE methods.
#include <cstdarg>
#include <cstdio>

#include "sysframe.h"

namespace kyt::sys {

void Text::add(const char *format, ...) {
  // Every piece is a label and one field of a server record, each of bounded size.
  char piece[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n <= 0) return;
  if (!buffered_) {
    sink_.text(piece);
    return;
  }
  if (lineEndDue_) sink_.put('\n');
  size_t length = std::strlen(piece);
  lineEndDue_ = piece[length - 1] == '\n';
  if (lineEndDue_) piece[--length] = '\0';
  sink_.text(piece);
}

int fileOutput(MethodContext *ctx, int32_t location, const char *name, const ValueCell *file,
               print::Output *out) {
  if (int st = requireArg(ctx, location, name, file, "file")) return st;
  return print::openOutput(ctx, name, file, out);
}

}  // namespace kyt::sys
