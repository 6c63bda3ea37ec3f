// The value library's calendar: proleptic Gregorian dates of the years 1 to 9999, counted by
// their Julian day number, with the arithmetic, parts, truncation and rounding by unit.
#include <server/valuelib.h>

#include <server/standin.h>

#include "calendar.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace valuelib {

// Does date arithmetic by turning a civil date into a count of days or months, working on that
// integer and turning it back. Both conversions work in 400-year cycles of 146097 days with years
// that begin on March 1, which puts the leap day last. The entry points that calculate from a date
// validate it through read first, and those that store one go through write, which refuses years
// outside 1 to 9999. Steps in between may therefore pass that range for a moment.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 10 and 11 of the year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives (-1 - 399) / 400 = -1, where plain division would
  // give 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from March 1, with month lengths from integer division: April 1 gives
  // (153 * 1 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Shifts the count so that 1970-01-01 is day 0: era 4 gives 584388, the day within it is 135080,
  // and together they make 719468.
  return era * 146097 + doe - 719468;
}

Civil civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that 365 divides evenly into years. On the cycle's
  // last day, 146096 - 100 + 4 - 1 = 145999 gives year 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return Civil{yoe + era * 400 + (m <= 2), m, d};
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t daysInMonth(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must lie within 1 to 12, as it indexes the table.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

int64_t julianDay(const Civil &c) { return daysFromCivil(c.year, c.month, c.day) + kUnixJulianDay; }
Civil civilOfJulianDay(int64_t jdn) { return civilFromDays(jdn - kUnixJulianDay); }

int check(int year, int month, int day, int era) {
  if (year < 1 || year > 9999) return VALUELIB_BAD_YEAR;
  if (month < 1 || month > 12) return VALUELIB_BAD_MONTH;
  // Has to follow the month test, because daysInMonth indexes its table by month.
  if (day < 1 || day > daysInMonth(year, month)) return VALUELIB_BAD_DAY;
  if (era != 1) return VALUELIB_BAD_ERA;
  return 0;
}

int read(const DateValue *d, Civil &c) {
  if (int st = check(d->year, d->month, d->day, d->era)) return st;
  c = Civil{d->year, d->month, d->day};
  return 0;
}

int write(DateValue *d, const Civil &c) {
  // On refusal *d stays unchanged; on success the calendar and era still keep their values.
  if (c.year < 1 || c.year > 9999) return VALUELIB_DATE_OUT_OF_RANGE;
  d->year = static_cast<int16_t>(c.year);
  d->month = static_cast<uint8_t>(c.month);
  d->day = static_cast<uint8_t>(c.day);
  return 0;
}

char sessionCalendar() { return standin::locale().calendar; }

}  // namespace valuelib

namespace {

using namespace valuelib;

// months after c, the day cut to the last of its month; years beyond 64 bits cannot arise
// from a 32-bit count of quarters.
Civil plusMonths(const Civil &c, int64_t months) {
  // Months counted from January of year 0. For 2024-01-31 plus 1 the index is 24289, which gives
  // year 2024, month 2, and the day is cut to 29.
  const int64_t index = c.year * 12 + (c.month - 1) + months;
  // Rounds down for a negative index, so that the month computed next stays within 1 to 12.
  Civil out{index >= 0 ? index / 12 : (index - 11) / 12, 0, 0};
  out.month = index - out.year * 12 + 1;
  // Outside 1 to 9999 the length of the month does not matter to a stored date, since write
  // refuses the year.
  const int64_t last = out.year >= 1 && out.year <= 9999 ? daysInMonth(out.year, out.month) : 31;
  out.day = c.day < last ? c.day : last;
  return out;
}

// The date changes only if the result passes write; a wrong unit or year leaves it as it was.
int move(DateValue *date, int64_t quantity, int unit) {
  Civil c;
  if (int st = read(date, c)) return st;
  Civil out;
  switch (unit) {
    case VALUELIB_YEAR: out = plusMonths(c, quantity * 12); break;
    case VALUELIB_QUARTER: out = plusMonths(c, quantity * 3); break;
    case VALUELIB_MONTH: out = plusMonths(c, quantity); break;
    case VALUELIB_WEEK: out = civilOfJulianDay(julianDay(c) + quantity * 7); break;
    case VALUELIB_DAY: out = civilOfJulianDay(julianDay(c) + quantity); break;
    default: return VALUELIB_NO_DATE_UNIT;
  }
  return write(date, out);
}

// Whole months from b to a, a not before b: the most n with b + n months not past a.
int64_t monthsUpTo(const Civil &b, const Civil &a) {
  int64_t n = (a.year - b.year) * 12 + (a.month - b.month);
  // The calendar months overcount when the last one is not complete: from January 31 to February
  // 28, 2024 the count starts at 1, but one month on is February 29, so it drops to 0.
  if (n > 0 && julianDay(plusMonths(b, n)) > julianDay(a)) --n;
  return n;
}

// Day number 2440588, 1970-01-01, leaves 3 when divided by 7 and so gives 4, a Thursday.
int64_t isoWeekday(int64_t jdn) { return jdn % 7 + 1; }  // Monday 1 ... Sunday 7

int64_t isoWeek(int64_t jdn) {
  // A week belongs to the year of its Thursday. Friday 2021-01-01 has its Thursday on 2020-12-31,
  // day 365 counted from 0, so its week is 365 / 7 + 1 = 53.
  const int64_t thursday = jdn - (isoWeekday(jdn) - 1) + 3;
  const Civil t = civilOfJulianDay(thursday);
  const int64_t dayOfYear = thursday - julianDay(Civil{t.year, 1, 1});
  return dayOfYear / 7 + 1;
}

// The first day of the unit period that holds c, as a Julian day number, and the length of the
// period in months (0 for a week).
struct Period {
  Civil first;
  int64_t months;
};

bool periodOf(const Civil &c, int unit, Period &p) {
  switch (unit) {
    case VALUELIB_YEAR: p = {{c.year, 1, 1}, 12}; return true;
    // August gives 7 / 3 * 3 + 1 = 7, so the quarter starts in July.
    case VALUELIB_QUARTER: p = {{c.year, (c.month - 1) / 3 * 3 + 1, 1}, 3}; return true;
    case VALUELIB_MONTH: p = {{c.year, c.month, 1}, 1}; return true;
    case VALUELIB_WEEK: {
      const int64_t jdn = julianDay(c);
      p = {civilOfJulianDay(jdn - (isoWeekday(jdn) - 1)), 0};
      return true;
    }
    // A day ends here as well as an unknown unit; callers test the range of unit first, so that
    // false can only mean a day.
    default: return false;
  }
}

// The first day of the next period after the one that starts at first.
Civil nextPeriod(const Period &p) {
  return p.months ? plusMonths(p.first, p.months) : civilOfJulianDay(julianDay(p.first) + 7);
}

}  // namespace

extern "C" {

int vql_DateIsValid2(int year, int month, int day, int era, int *) {
  if (int st = standin::enter("vql_DateIsValid2")) return st;
  return check(year, month, day, era);
}

int vql_DateGetCurrentDate(DateValue *out) {
  if (int st = standin::enter("vql_DateGetCurrentDate")) return st;
  int32_t seconds = 0, microseconds = 0;
  standin::clock(seconds, microseconds);
  const LocaleRecord &l = standin::locale();
  const int64_t zh = static_cast<int16_t>(l.zoneHours);
  int64_t zm = static_cast<int8_t>(l.zoneMinutes);
  if ((zh > 0 && zm < 0) || (zh < 0 && zm > 0)) zm = -zm;  // the minutes follow the hours' sign
  const int64_t local = static_cast<int64_t>(seconds) + zh * 3600 + zm * 60;
  // Rounds down, so that one second before 1970 falls on day -1 and not on day 0.
  const int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const Civil c = civilFromDays(day);
  DateValue d{sessionCalendar(), 1, 0, 0, 0, 0};
  if (int st = write(&d, c)) return st;
  *out = d;
  return 0;
}

int vql_DateAdd(MethodContext *, DateValue *date, int quantity, int unit) {
  if (int st = standin::enter("vql_DateAdd")) return st;
  return move(date, quantity, unit);
}

int vql_DateSubtract(MethodContext *, DateValue *date, int quantity, int unit) {
  if (int st = standin::enter("vql_DateSubtract")) return st;
  // Widened before the sign changes, since the negative of INT_MIN does not fit an int.
  return move(date, -static_cast<int64_t>(quantity), unit);
}

int vql_DateDifference(MethodContext *, const DateValue *a, const DateValue *b, int unit, int *out) {
  if (int st = standin::enter("vql_DateDifference")) return st;
  Civil x, y;
  if (int st = read(a, x)) return st;
  if (int st = read(b, y)) return st;
  const int64_t days = julianDay(x) - julianDay(y);
  // Counted from the earlier date to the later and then given its sign, because monthsUpTo needs
  // its second date not before the first.
  const int64_t months = days >= 0 ? monthsUpTo(y, x) : -monthsUpTo(x, y);
  switch (unit) {
    case VALUELIB_DAY: *out = static_cast<int>(days); return 0;
    // Cuts toward zero, so 10 days either way make one week, 1 or -1.
    case VALUELIB_WEEK: *out = static_cast<int>(days / 7); return 0;
    case VALUELIB_MONTH: *out = static_cast<int>(months); return 0;
    case VALUELIB_QUARTER: *out = static_cast<int>(months / 3); return 0;
    case VALUELIB_YEAR: *out = static_cast<int>(months / 12); return 0;
    default: return VALUELIB_NO_DATE_UNIT;
  }
}

int vql_DatePart(const DateValue *date, int unit, const LocaleRecord *, int *out) {
  if (int st = standin::enter("vql_DatePart")) return st;
  Civil c;
  if (int st = read(date, c)) return st;
  switch (unit) {
    case VALUELIB_YEAR: *out = static_cast<int>(c.year); return 0;
    case VALUELIB_QUARTER: *out = static_cast<int>((c.month - 1) / 3 + 1); return 0;
    case VALUELIB_MONTH: *out = static_cast<int>(c.month); return 0;
    case VALUELIB_WEEK: *out = static_cast<int>(isoWeek(julianDay(c))); return 0;
    case VALUELIB_DAY: *out = static_cast<int>(c.day); return 0;
    default: return VALUELIB_NO_DATE_UNIT;
  }
}

int vql_DateTruncate(DateValue *date, int unit, int type, const LocaleRecord *) {
  if (int st = standin::enter("vql_DateTruncate")) return st;
  Civil c;
  if (int st = read(date, c)) return st;
  if (unit < VALUELIB_YEAR || unit > VALUELIB_DAY) return VALUELIB_NO_DATE_UNIT;
  // 0 asks for the first day of the period, INT_MAX for its last.
  if (type != 0 && type != INT_MAX) return VALUELIB_BAD_DATE_TYPE;
  Period p;
  if (!periodOf(c, unit, p)) return 0;  // a day is its own period
  // The last day is the one before the next period, which spares a table of lengths: February 2024
  // ends at March 1 less one day, the 29th. For the year 9999 the next period starts in 10000, but
  // write sees only 9999-12-31.
  return write(date, type == 0 ? p.first : civilOfJulianDay(julianDay(nextPeriod(p)) - 1));
}

int vql_DateRound(DateValue *date, const LocaleRecord *, int unit, int *) {
  if (int st = standin::enter("vql_DateRound")) return st;
  Civil c;
  if (int st = read(date, c)) return st;
  if (unit < VALUELIB_YEAR || unit > VALUELIB_DAY) return VALUELIB_NO_DATE_UNIT;
  Period p;
  if (!periodOf(c, unit, p)) return 0;
  // Up from the middle: July 1, the 16th of a quarter's second month or of a month, Thursday.
  bool up = false;
  switch (unit) {
    case VALUELIB_YEAR: up = c.month >= 7; break;
    // August 15 goes back to July 1, while August 16 goes on to October 1.
    case VALUELIB_QUARTER: up = c.month - p.first.month > 1 || (c.month - p.first.month == 1 && c.day >= 16); break;
    case VALUELIB_MONTH: up = c.day >= 16; break;
    default: up = isoWeekday(julianDay(c)) >= 4; break;
  }
  // Rounding up in the last period of 9999 reaches the year 10000, which write refuses.
  return write(date, up ? nextPeriod(p) : p.first);
}

int vql_DateCompare(const DateValue *a, const DateValue *b, const char *op) {
  if (int st = standin::enter("vql_DateCompare")) return st;
  // Packs the fields into one number that orders as the date does, as months stay below 16 and
  // days below 32: 2024-03-05 becomes 1036389. The fields are not checked, and era and calendar
  // take no part.
  const int64_t x = (a->year * 16 + a->month) * 32 + a->day;
  const int64_t y = (b->year * 16 + b->month) * 32 + b->day;
  if (!op) return 0;
  if (!std::strcmp(op, "==")) return x == y;
  if (!std::strcmp(op, "!=")) return x != y;
  if (!std::strcmp(op, "<")) return x < y;
  if (!std::strcmp(op, "<=")) return x <= y;
  if (!std::strcmp(op, ">")) return x > y;
  if (!std::strcmp(op, ">=")) return x >= y;
  return 0;
}

int vql_DateToJulianDayNo(const DateValue *date, double *out) {
  if (int st = standin::enter("vql_DateToJulianDayNo")) return st;
  Civil c;
  if (int st = read(date, c)) return st;
  *out = static_cast<double>(julianDay(c));
  return 0;
}

int vql_JulianDayNoToDate(DateValue *out, double value) {
  if (int st = standin::enter("vql_JulianDayNoToDate")) return st;
  // Must come before the range test: a NaN makes both comparisons false and would reach the cast.
  if (!std::isfinite(value)) return VALUELIB_DATE_OUT_OF_RANGE;
  // Takes the nearest whole day, halves upward: 2440587.5 becomes 2440588, 1970-01-01.
  const double day = std::floor(value + 0.5);
  if (day < kFirstJulianDay || day > kLastJulianDay) return VALUELIB_DATE_OUT_OF_RANGE;
  DateValue d{sessionCalendar(), 1, 0, 0, 0, 0};
  if (int st = write(&d, civilOfJulianDay(static_cast<int64_t>(day)))) return st;
  *out = d;
  return 0;
}

}  // extern "C"
