// What the value library's date sources share: civil dates and their day numbers.
#pragma once

#include <kytmethod/records.h>

#include <cstdint>

namespace valuelib {

struct Civil {
  int64_t year, month, day;
};

inline constexpr int64_t kUnixJulianDay = 2440588;  // 1970-01-01
inline constexpr int64_t kFirstJulianDay = 1721426;  // 0001-01-01
inline constexpr int64_t kLastJulianDay = 5373484;   // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d);
Civil civilFromDays(int64_t days);
int64_t julianDay(const Civil &c);
Civil civilOfJulianDay(int64_t jdn);
int64_t daysInMonth(int64_t y, int64_t m);

// 0, or the code of the first wrong field of a date (year, month, day, era).
int check(int year, int month, int day, int era);
// The civil date of a date value, or the code of its first wrong field.
int read(const DateValue *d, Civil &c);
// Stores c in d when its year lies within 1 to 9999, else VALUELIB_DATE_OUT_OF_RANGE.
int write(DateValue *d, const Civil &c);
// The calendar code of the session's locale, for the dates the library makes itself.
char sessionCalendar();

}  // namespace valuelib
