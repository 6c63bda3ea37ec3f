// The checks on a File before it is written or read, and the file error reports that every
// file method shares.
#include <kytmethod/print.h>
#include <kytmethod/print_messages.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "frame.h"

namespace {

constexpr int kFile = kyt::file::FileErrors;

// Whether the record's stream is open, and its descriptor's access mode when it is. The mode is
// read from the descriptor (O_ACCMODE), never from the permission bits, which say nothing of
// how the file was opened.
bool openMode(const FileRecord *file, int *mode) {
  if (!file || !file->stream) return false;
  const int fd = fileno(file->stream);
  struct stat st;
  if (fd < 0 || (fstat(fd, &st) != 0 && errno == EBADF)) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  *mode = flags & O_ACCMODE;
  return true;
}

const char *nameOf(const FileRecord *file) { return file ? file->name : ""; }

// One check: the word of the refused use, the access mode that refuses it, and the word of
// that mode.
struct Use {
  const char *word;
  int refusedMode;
  const char *modeWord;
};
constexpr Use kWrite{"write", O_RDONLY, "read"};
constexpr Use kRead{"read", O_WRONLY, "write or append"};

int check(MethodContext *ctx, const char *methodName, const char *operationName,
          FileRecord *file, const Use &use) {
  int mode = 0;
  if (!openMode(file, &mode)) {
    vql_RovINfFileError(ctx, methodName, kyt::msg::FileNotOpen, use.word, nameOf(file));
    return kyt::msg::FileNotOpen;
  }
  if (mode == use.refusedMode) {
    vql_RovINfFileError(ctx, methodName, kyt::msg::FileWrongMode, operationName, use.modeWord);
    return kyt::msg::FileWrongMode;
  }
  return 0;
}

}  // namespace

using namespace kyt;

KYT_EXPORT int vql_RovINfFileWriteStatus(MethodContext *ctx, const char *methodName,
                                         const char *operationName, FileRecord *file) {
  return check(ctx, methodName, operationName, file, kWrite);
}

KYT_EXPORT int vql_RovINfFileReadStatus(MethodContext *ctx, const char *methodName,
                                        const char *operationName, FileRecord *file) {
  return check(ctx, methodName, operationName, file, kRead);
}

KYT_EXPORT void vql_RovINfFileError(MethodContext *ctx, const char *methodName, int code,
                                    const char *text1, const char *text2) {
  // Each code is reported at a site of its own.
  switch (code) {
    case msg::FileNotOpenForUse:
      report(ctx, KYT_HERE(kFile), code, methodName, Str{text1});
      return;
    case msg::FileNameRefused:
      report(ctx, KYT_HERE(kFile), code, methodName, Str{text1});
      return;
    case msg::FileWrongMode:
      report(ctx, KYT_HERE(kFile), code, methodName, Str{text1}, Str{text2});
      return;
    case msg::FileNotOpen:
      report(ctx, KYT_HERE(kFile), code, methodName, Str{text1}, Str{text2});
      return;
    case msg::FileSystemError: {
      const int err = errno;
      report(ctx, KYT_HERE(kFile), code, methodName, Str{text1}, Str{text2}, Num{err},
             Str{std::strerror(err)});
      return;
    }
    default:
      return;
  }
}
