// Where an instance, link or tuple text goes: a stream, written as it comes (PRINT), or a
// print-to-string text appended to a caller's buffer through the 65,535-character guard
// (CONVERTTOSTRING). The value writers of both forms hang off it, so that one text builder
// serves PRINT and CONVERTTOSTRING and the two cannot drift apart.
#pragma once

#include <kytmethod/print.h>

#include <cstdio>

#include "frame.h"

// The site number of a report on this source line, for builders whose form chooses the file
// number at run time (Out::at); like KYT_HERE, it keeps report sites below line 1000.
#define KYT_SITE() ([]() constexpr { static_assert(__LINE__ < 1000, "report sites stay below line 1000"); \
                                     return __LINE__; }())

namespace kyt::print {

// The File value of a stream other than standard output, for the printers that take one: a
// record with a copy of the stream's name and the stream. None for standard output or no stream.
class StreamFile {
 public:
  StreamFile(FILE *stream, const char *fileName);
  StreamFile(const StreamFile &) = delete;
  StreamFile &operator=(const StreamFile &) = delete;
  const ValueCell *cell() const { return none_ ? nullptr : &cell_; }

 private:
  bool none_;
  FileRecord record_{};
  ValueCell cell_{};
};

class Out {
 public:
  // Which routine a text belongs to: the name its reports carry, the file number of their
  // location codes and the offset of its sites in that file.
  struct Form {
    const char *name;
    int file;
    int siteOffset;
  };

  // On a stream, named fileName in reports.
  Out(MethodContext *ctx, const Form &form, FILE *stream, const char *fileName);
  // Appended to dst, a buffer of at least 65,536 bytes.
  Out(MethodContext *ctx, const Form &form, char *dst);
  Out(const Out &) = delete;
  Out &operator=(const Out &) = delete;

  MethodContext *context() const { return ctx_; }
  bool toStream() const { return stream_ != nullptr; }
  FILE *stream() const { return stream_; }
  const char *fileName() const { return fileName_; }
  char *text() const { return dst_; }
  const char *name() const { return form_.name; }

  // separator, then text. A text keeps within the limit less reserve; false once it is cut, and
  // nothing is added after that.
  bool add(const char *text, const char *separator = "", int reserve = 0);
  // A name (in single quotes when the runtime says it is a reserved word) and suffix, as one
  // piece.
  bool name(const char *text, const char *suffix, const char *separator = "", int reserve = 0);
  bool cut() const { return cut_; }
  // 0 while the text is whole, -1 once it is cut.
  int status() const { return cut_ ? -1 : 0; }

  int32_t at(int site) const { return location(form_.file, form_.siteOffset + site); }
  // Reports code at the site under the form's name and gives it back.
  template <class... Inserts>
  int fail(int site, int32_t code, Inserts... inserts) {
    return report(ctx_, at(site), code, form_.name, inserts...);
  }

  // The value writers of the form: 0, -1 (the text is cut; marked) or the writer's code.
  int link(const ValueCell *reference);
  int single(const ValueCell *value, const ValueCell *declaredClass);
  int multi(ValueCell *collection, const ValueCell *elementClass, uint32_t flags, int arraySize);
  int tuple(const ValueCell *tuple);
  // The class text of a link: 0, -1, or the class lookup's status, unreported. owner is the
  // reference (an instance keeps room behind its class for its serial).
  int typeClass(const ValueCell *classId, const ValueCell *owner);

 private:
  int written(int status);  // marks a cut text

  MethodContext *ctx_;
  Form form_;
  FILE *stream_ = nullptr;
  const char *fileName_ = "stdout";
  char *dst_ = nullptr;
  bool cut_ = false;
  StreamFile file_;
};

// The kind word of a collection's kind bits: "Bag", "Set", "Array", "List".
const char *kindWordOf(uint32_t flags);

}  // namespace kyt::print
