// Message codes of the value classes' shared numeric and time routines.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

// Numbers.
inline constexpr int32_t AngleOutOfRange = 1204508;      // argument outside -1 to 1 (acos, asin)
inline constexpr int32_t ArgOutOfRange = 1204504;         // listed by the routers, produced by none
inline constexpr int32_t LogOfZero = 1204509;            // logarithm of 0
inline constexpr int32_t PlacesAboveScale = 1204510;     // places greater than the scale
inline constexpr int32_t NegativeBaseFraction = 1204513; // negative base with a fractional exponent
inline constexpr int32_t ZeroBaseExponent = 1204514;     // base 0, exponent not greater than 0
inline constexpr int32_t LogBaseNotAllowed = 1204515;    // logarithm base not allowed
inline constexpr int32_t SqrtOfNegative = 1204516;       // square root of a negative value
inline constexpr int32_t ArgOutOfRange2 = 1204517;         // listed by the routers, produced by none
inline constexpr int32_t SignificanceZero = 1204538;     // significance 0
inline constexpr int32_t NoValues = 1204542;             // no values to work on
inline constexpr int32_t PrecisionOrStep = 1204927;      // precision above 18 or a failing step
inline constexpr int32_t DecimalDoesNotFit = 1205409;    // value does not fit the Decimal field

// Times.
inline constexpr int32_t BadFormatOrder = 1204486;       // misplaced separator or literal, bad letter
inline constexpr int32_t BadToEnd = 1204502;             // toEnd neither 0 nor the largest int
inline constexpr int32_t BadHour = 1204518;
inline constexpr int32_t BadMinute = 1204519;
inline constexpr int32_t BadSecond = 1204520;
inline constexpr int32_t BadMicrosecond = 1204521;
inline constexpr int32_t BadZoneKind = 1204523;
inline constexpr int32_t NoTimeFormat = 1204527;         // the locale has no time format
inline constexpr int32_t FieldNotDoubled = 1204528;      // II or SS not doubled
inline constexpr int32_t FilledFromClock = 1204529;      // parsed, some fields from the clock
inline constexpr int32_t NoFieldFound = 1204530;         // no field of the pattern in the text
inline constexpr int32_t HourContradictsAmPm = 1204531;
inline constexpr int32_t TextDoesNotMatch = 1204532;
inline constexpr int32_t HourWithoutAmPm = 1204533;      // a G hour read without AM/PM
inline constexpr int32_t AmPmMatchesNeither = 1204534;
inline constexpr int32_t AmPmMatchesBoth = 1204535;
inline constexpr int32_t BufferTooSmall = 1204536;       // or an AM/PM word above 63 characters
inline constexpr int32_t BadHourForm = 1204539;
inline constexpr int32_t DifferenceTooLarge = 1204540;   // microsecond difference beyond 32 bits
inline constexpr int32_t UnitNotHandled = 1204541;

}  // namespace kyt::msg

namespace kyt::file {
inline constexpr int BooleanClass = 1;
inline constexpr int ByteSequenceClass = 2;
inline constexpr int IntegerClass = 11;
inline constexpr int RealText = 15;
inline constexpr int DecimalText = 21;
inline constexpr int DecimalClass = 41;
inline constexpr int ShortClass = 51;
inline constexpr int FloatText = 52;
inline constexpr int ShortMath = 62;
inline constexpr int FloatMath = 63;
inline constexpr int IntegerMath = 39;
inline constexpr int RealMath = 40;
inline constexpr int TimeClass = 38;
inline constexpr int NumericHelpers = 43;
}  // namespace kyt::file
#endif
