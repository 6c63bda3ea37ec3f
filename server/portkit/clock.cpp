// The clock: the instrument's time, broken into the server's fixed text form.
#include <server/portkit.h>

#include "../standin/internal.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Both tables follow the numbering of struct tm, where January and Sunday are 0.
constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char *kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}  // namespace

extern "C" {

// There is no way to return a status, so that of enter is dropped and the clock is read
// regardless.
void TMnow(SYSTIME *now) {
  standin::enter("TMnow");
  standin::clock(now->seconds, now->microseconds);
}

// Gives UTC, as in "Thu Jan 01 1970 00:00:00": 24 characters and a terminator. The caller's buffer
// must offer the 28 bytes named to snprintf.
void TMbreak(const SYSTIME *time, char *text) {
  standin::enter("TMbreak");
  const time_t seconds = time->seconds;
  struct tm parts{};
  gmtime_r(&seconds, &parts);
  std::snprintf(text, 28, "%s %s %02d %04d %02d:%02d:%02d", kDays[parts.tm_wday],
                kMonths[parts.tm_mon], parts.tm_mday, parts.tm_year + 1900, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
}

// Compares three characters with case: "March" gives 3, while "MAR" returns 1 and leaves month
// alone.
int TM_lookup_month(const char *text, int *month) {
  if (int st = standin::enter("TM_lookup_month")) return st;
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(text, kMonths[i], 3) == 0) {
      *month = i + 1;
      return 0;
    }
  return 1;
}

}  // extern "C"
