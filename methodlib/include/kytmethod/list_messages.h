// Message codes of arrays, lists and iterators, beside the shared ones of messages.h.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t BadArraySize = 1204570;       // NEWARRAY: element count 0 or less
inline constexpr int32_t BadResizeSize = 1204571;      // RESIZE: element count 0 or less
inline constexpr int32_t NoSuchPosition = 1204617;     // no element at the Array position (object table 1184118)
inline constexpr int32_t PastTheEnd = 1204686;         // warning: the position moved past the end
inline constexpr int32_t NoCurrentElement = 1204698;   // the list has no current element
inline constexpr int32_t OutsideList = 1204700;        // position outside the list
inline constexpr int32_t BadIterator = 1204735;        // not a valid iterator (object table 1184119)
inline constexpr int32_t ZeroStep = 1204739;           // an iterator cannot advance by 0
inline constexpr int32_t FillOutOfRange = 1204997;     // the fill value does not fit the Decimal type
inline constexpr int32_t BadDecimalType = 1205029;     // precision or scale out of range; inserts both
inline constexpr int32_t NothingToRemove = 1205414;    // removal by position from a list without elements
inline constexpr int32_t InsertRefusedReason = 1205448;  // reason: the value cannot go into the list
inline constexpr int32_t InsertRefused = 1205449;      // the list refused the value

}  // namespace kyt::msg
#endif
