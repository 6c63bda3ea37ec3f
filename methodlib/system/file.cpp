// The File class: opening, reading and writing a text file line by line, its name, flushing and
// closing.
#define KYT_SITE_OFFSET 1000  // shares its file number with the file error reports
#include <kytmethod/print_messages.h>
#include <kytmethod/strings.h>
#include <server/portkit.h>

#include <algorithm>
#include <cstdio>

#include "sysframe.h"

namespace kyt {

namespace sys {

int pathFits(MethodContext *ctx, const char *name, const char *path) {
  if (std::strlen(path) < sizeof(FileRecord::name)) return 0;
  vql_RovINfFileError(ctx, name, msg::FileNotOpenForUse, path, "");
  return msg::FileNotOpenForUse;
}

int openFile(MethodContext *ctx, const char *name, const char *path, const char *mode,
             ValueCell *result) {
  Area block(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(block, sizeof(FileRecord))) return st;
  auto *record = block.get<FileRecord>();
  *record = FileRecord{};
  std::snprintf(record->name, sizeof record->name, "%s", path);
  LOCATION location{};
  if (LOfroms(1, record->name, &location) != 0 || SIfopen(&location, mode, 3, 1, &record->stream) != 0) {
    vql_RovINfFileError(ctx, name, msg::FileSystemError, "open", path);
    return msg::FileSystemError;
  }
  *result = cellOf(KYT_FILE, static_cast<void *>(block.keep<FileRecord>()));
  return 0;
}

}  // namespace sys

namespace {

constexpr int32_t kLineBuffer = KYT_STRING_LIMIT + 1;

// The record of a File receiver; a NIL receiver gives a NIL result.
FileRecord *receiver(ValueCell **argv, ValueCell *result) {
  if (!isNil(argv[0])) return print::fileRecord(argv[0]);
  setNil(result);
  return nullptr;
}

// A text of length bytes as the String result, cut to the caller's area or to 65,535.
int textResult(MethodContext *ctx, const char *name, ResultArea *area, ValueCell *result,
               const char *text, size_t length) {
  int len = static_cast<int>(length);
  char *out = nullptr;
  if (int st = vql_RovINfstringGetArea(ctx, name, &out, area, &len)) return st;
  // An area without room hands back a read-only empty text, which stays as it is.
  if (!area || area->capacity > 0) {
    std::memcpy(out, text, static_cast<size_t>(len));
    out[len] = '\0';
  }
  *result = cellOf(KYT_STRING, static_cast<void *>(out));
  return 0;
}

// The next line of the File as the String result: without its line end (GETSTRING) or with it
// (CONVERTTOSTRING), NIL at the end of the file. A line that cannot become the result is put
// back, so that the next read finds it again.
int readLine(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
             ValueCell *result, const char *operation, int maxLength, bool keepLineEnd) {
  FileRecord *record = receiver(argv, result);
  if (!record) return 0;
  const char *name = self.reportName;
  Area buffer(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(buffer, kLineBuffer)) return st;
  if (int st = vql_RovINfFileReadStatus(ctx, name, operation, record)) return st;
  const long at = std::ftell(record->stream);
  char *line = buffer.get();
  line[0] = '\0';
  int count = 0;
  if (SIread(record->stream, maxLength, &count, line) == SI_END_OF_FILE) {
    setNil(result);
    return 0;
  }
  size_t n = static_cast<size_t>(std::clamp(count, 0, maxLength));
  if (!keepLineEnd && n && line[n - 1] == '\n') --n;
  const int st = textResult(ctx, name, area, result, line, n);
  if (st && at >= 0) std::fseek(record->stream, at, SEEK_SET);
  return st;
}

int getString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
              ValueCell *result) {
  return readLine(self, ctx, argv, area, result, "getString", KYT_STRING_LIMIT - 1, false);
}

int convertToString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                    ValueCell *result) {
  return readLine(self, ctx, argv, area, result, "convertToString", KYT_STRING_LIMIT, true);
}

int open(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
         ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(file::File), name, argv[1], "fileName")) return st;
  if (int st = requireArg(ctx, KYT_HERE(file::File), name, argv[2], "mode")) return st;
  const char *path = sys::textOf(argv[1]);
  if (int st = sys::pathFits(ctx, name, path)) return st;
  const std::string_view mode = sys::textOf(argv[2]);
  if (mode != "r" && mode != "w" && mode != "a") {
    vql_RovINfFileError(ctx, name, msg::FileNameRefused, sys::textOf(argv[2]), "");
    return msg::FileNameRefused;
  }
  return sys::openFile(ctx, name, path, sys::textOf(argv[2]), result);
}

int putString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
              ValueCell *result) {
  FileRecord *record = receiver(argv, result);
  if (!record) return 0;
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(file::File), name, argv[1], "string")) return st;
  if (int st = vql_RovINfFileWriteStatus(ctx, name, "putString", record)) return st;
  const char *text = sys::textOf(argv[1]);
  if (std::fprintf(record->stream, "%s", text) != static_cast<int>(std::strlen(text))) {
    vql_RovINfFileError(ctx, name, msg::FileSystemError, "putString", record->name);
    return msg::FileSystemError;
  }
  return 0;
}

int getFileName(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  FileRecord *record = receiver(argv, result);
  if (!record) return 0;
  const size_t length = strnlen(record->name, sizeof record->name);
  if (length == 0) {
    setNil(result);
    return 0;
  }
  return textResult(ctx, self.reportName, area, result, record->name, length);
}

// A write that the stream could not pass on is reported, not lost.
int flush(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
          ValueCell *result) {
  FileRecord *record = receiver(argv, result);
  if (!record || !record->stream) return 0;
  if (std::fflush(record->stream) != 0) {
    vql_RovINfFileError(ctx, self.reportName, msg::FileSystemError, "flush", record->name);
    return msg::FileSystemError;
  }
  return 0;
}

// The record is closed whatever the stream answers (stream null, name empty), so that later
// calls find it not open; the record itself stays, since the File value may outlive the close.
int close(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
          ValueCell *result) {
  FileRecord *record = receiver(argv, result);
  if (!record) return 0;
  int answer = 0;
  if (record->stream) {
    const int failed = std::fclose(record->stream);
    record->stream = nullptr;
    if (failed) {
      vql_RovINfFileError(ctx, self.reportName, msg::FileSystemError, "close", record->name);
      answer = msg::FileSystemError;
    }
  }
  record->name[0] = '\0';
  return answer;
}

constexpr sys::Member kMembers[] = {
    {"OPEN", open},
    {"CLOSE", close},
    {"GETSTRING", getString},
    {"PUTSTRING", putString},
    {"GETFILENAME", getFileName},
    {"FLUSH", flush},
    {"CONVERTTOSTRING", convertToString},
    {"OPENOLD", sys::openOld},
    {"CLOSEOLD", sys::closeOld},
};

}  // namespace

int handleFILE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
               ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt
