// Message codes of the Date, Time and TimeStamp classes and of the value library's dates.
#pragma once

#include <kytmethod/classes_messages.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t DateTextTooLong = 1204477;      // date text longer than its buffer
inline constexpr int32_t BadYear = 1204480;
inline constexpr int32_t BadMonth = 1204481;
inline constexpr int32_t BadDay = 1204482;
inline constexpr int32_t BadEra = 1204483;
inline constexpr int32_t DateOutOfRange = 1204484;       // outside the years 1 to 9999
inline constexpr int32_t DateNoMatch = 1204488;          // text does not match the date format
inline constexpr int32_t YearCompleted = 1204492;        // warning: a two-digit year completed
inline constexpr int32_t NoLocale = 1204497;             // the session locale is unavailable
inline constexpr int32_t EraNotAd = 1204498;             // era other than AD
inline constexpr int32_t DateSetTextTooLong = 1204501;   // warning: a Date collection's text cut
inline constexpr int32_t TimeSetTextTooLong = 1204537;   // warning: a Time or TimeStamp collection's text cut

}  // namespace kyt::msg

namespace kyt::file {
inline constexpr int DateClass = 37;
inline constexpr int TimeStampClass = 55;
}  // namespace kyt::file
#endif
