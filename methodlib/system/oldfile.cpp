// The older File entry points, exported by name only: OPENOLD opens for reading and writing and
// truncates, CLOSEOLD closes the stream.
#define KYT_SITE_OFFSET 9000  // shares its file number with the stubs, whose sites are catalogue rows
#include "sysframe.h"

namespace kyt::sys {

namespace {
constexpr const char *kName = "File.open";
}

int openOld(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *result) {
  if (int st = requireArg(ctx, KYT_HERE(file::OldFile), kName, argv[1], "File")) return st;
  const char *path = textOf(argv[1]);
  if (int st = pathFits(ctx, kName, path)) return st;
  return openFile(ctx, kName, path, "w+", result);
}

int closeOld(const EntryPoint &, MethodContext *, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  FileRecord *record = print::fileRecord(argv[0]);
  if (record->stream) std::fclose(record->stream);
  record->stream = nullptr;
  return 0;
}

}  // namespace kyt::sys
