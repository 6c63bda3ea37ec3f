// Message codes of the collection engine, beside the shared ones of messages.h.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t BadDirection = 1204575;       // GET direction outside 1 to 6
inline constexpr int32_t NotSortable = 1204663;        // element class has no sort key or sum; insert "sort" or "sum"
inline constexpr int32_t ValueRefused = 1204994;       // a value given where the direction takes none
inline constexpr int32_t NotPresent = 1205007;         // element to remove is not there
inline constexpr int32_t BadOrder = 1205009;           // sort order outside 1 to 2
inline constexpr int32_t ScanAlreadyOpen = 1205010;    // a scan is open already
inline constexpr int32_t NotAggregable = 1205012;      // elements without an order or a sum (object table 1184094)
inline constexpr int32_t NoAverage = 1205013;          // no value to average (object table 1184093)
// Sorting instances by their properties.
inline constexpr int32_t KeyNotSortable = 1205008;     // the key's kind or type cannot be sorted by
inline constexpr int32_t KeyNotSingleValued = 1205153; // sort key is no single-valued instance property
// Tuples.
inline constexpr int32_t NoTupleClass = 1183825;       // no tuple class for the target's columns

}  // namespace kyt::msg
#endif
