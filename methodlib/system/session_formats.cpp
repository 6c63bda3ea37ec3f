// The session locale's date and time formats and its time zone.
//
// The runtime's locale record keeps a pointer to each format text and never frees one. The
// library therefore sets each format to a terminated copy of its own, on the heap, and frees the
// copy that a later set replaces; the text the runtime started with is the runtime's, and a
// caller's area is never used, since the record outlives the call. The copies are the one thing
// the library keeps between calls: a chain of them, so that a set can tell its own copy from the
// runtime's text.
#define KYT_SITE_OFFSET 1000  // shares its file number with the collection helpers
#include <cstdlib>

#include "sysframe.h"

namespace kyt::sys {

namespace {

constexpr int kFile = file::SessionFormats;

struct FormatCopy {
  FormatCopy *next;
  char text[1];  // as long as the copy needs
};
constinit FormatCopy *formatCopies = nullptr;

char *copyFormat(const char *text, size_t length) {
  auto *copy = static_cast<FormatCopy *>(std::malloc(offsetof(FormatCopy, text) + length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy->text, text, length);
  copy->text[length] = '\0';
  copy->next = formatCopies;
  formatCopies = copy;
  return copy->text;
}

// Frees text when it is one of the library's copies; the runtime's own text stays.
void releaseFormat(const char *text) {
  for (FormatCopy **at = &formatCopies; *at; at = &(*at)->next)
    if ((*at)->text == text) {
      FormatCopy *mine = *at;
      *at = mine->next;
      std::free(mine);
      return;
    }
}

int setFormat(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, char *LocaleRecord::*format) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "format")) return st;
  LocaleRecord *locale = nullptr;
  if (int st = vql_RvbGetLocale(ctx, &locale, name)) return st;
  const char *text = textOf(argv[1]);
  size_t length = std::strlen(text);
  if (length > KYT_STRING_LIMIT) {
    length = KYT_STRING_LIMIT;
    warn(ctx, KYT_HERE(kFile), msg::StringTooLong, name);
  }
  char *copy = copyFormat(text, length);
  if (!copy) return vql_RvbErrArea(ctx, KYT_RESULT_AREA_POOL);
  const char *replaced = locale->*format;
  locale->*format = copy;
  releaseFormat(replaced);
  return 0;
}

}  // namespace

int setDateFormat(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return setFormat(self, ctx, argv, &LocaleRecord::dateFormat);
}

int setTimeFormat(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return setFormat(self, ctx, argv, &LocaleRecord::timeFormat);
}

// Hours within 23 and minutes within 59 either way; the readers give the minutes the sign of
// the hours, so (5, -30) reads +5:30 and (0, -30) -0:30.
int setTimeZone(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "hour")) return st;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[2], "minute")) return st;
  const int32_t hour = intArg(argv[1]), minute = intArg(argv[2]);
  if (hour < -23 || hour > 23) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, name, Str{"hour"});
  if (minute < -59 || minute > 59) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, name, Str{"minute"});
  LocaleRecord *locale = nullptr;
  if (int st = vql_RvbGetLocale(ctx, &locale, name)) return st;
  locale->zoneHours = hour;
  locale->zoneMinutes = minute;
  return 0;
}

}  // namespace kyt::sys
