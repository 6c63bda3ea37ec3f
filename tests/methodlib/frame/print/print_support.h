// What the print tests share: the library's print operations by name, files to print to, and
// the checked call of an operation that reports and still answers 0.
#pragma once

#include <kytmethod/print.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "checked.h"

namespace printtest {

template <class F>
F *shared(const char *name) {
  auto *p = reinterpret_cast<F *>(kyttest::host().library().symbol(name));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

using PrintValueFn = int(MethodContext *, const ValueCell *, const ValueCell *, int, int, int);
using AppendFn = int(MethodContext *, const ValueCell *, char *);
using SingleFn = int(MethodContext *, const ValueCell *, const ValueCell *, char *);
using DefaultFn = int(MethodContext *, const ValueCell *, FILE *);
using TextDefaultFn = int(MethodContext *, const ValueCell *, ResultArea *, ValueCell *, char *, int);
using FileStatusFn = int(MethodContext *, const char *, const char *, FileRecord *);

inline PrintValueFn *printValue() { return shared<PrintValueFn>("vql_RovINfPrintValue"); }

// A file in the temporary folder, opened with the given mode; its File value for the library.
class TempFile {
 public:
  explicit TempFile(const char *mode) {
    std::snprintf(record_.name, sizeof record_.name, "/tmp/kytprint-XXXXXX");
    int fd = mkstemp(record_.name);
    if (fd >= 0) close(fd);
    record_.stream = std::fopen(record_.name, mode);
    cell_ = ValueCell{KYT_SYSTEM_FAMILY, KYT_FILE, 0, {}};
    cell_.payload.p = &record_;
  }
  ~TempFile() {
    if (record_.stream) std::fclose(record_.stream);
    unlink(record_.name);
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  const ValueCell *cell() const { return &cell_; }
  FileRecord *record() { return &record_; }
  // Empties the file, so that a rerun of the same call writes the same text.
  void clear() {
    if (record_.stream && ftruncate(fileno(record_.stream), 0) == 0) std::rewind(record_.stream);
  }
  std::string contents() const {
    std::string text;
    FILE *f = std::fopen(record_.name, "r");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }

 private:
  FileRecord record_{};
  ValueCell cell_{};
};

using kyttest::departingScope;

// An operation that reports an error and answers 0 all the same.
inline kythost::CallResult reportingScope(const std::function<int(MethodContext *)> &body) {
  return departingScope(body, kythost::Departures{.reportsAndSucceeds = true});
}

// An appending operation, whose -1 (the text did not fit) is its caller's to report.
inline kythost::CallResult appendingScope(const std::function<int(MethodContext *)> &body) {
  return departingScope(body, kythost::Departures{.unreportedStatus = true});
}

inline std::string text(const ValueCell &cell) {
  return cell.classNumber == KYT_STRING ? static_cast<const char *>(cell.payload.p) : "(not a String)";
}

}  // namespace printtest
