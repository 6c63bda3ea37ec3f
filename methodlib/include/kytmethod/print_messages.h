// Message codes of the print and print-to-string engines and of the file checks.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t FileNotOpenForUse = 1204427;    // file error: the file cannot be used
inline constexpr int32_t FileSystemError = 1204506;      // file error with the system's errno
inline constexpr int32_t FileWrongMode = 1204507;        // operation refused by the open mode
inline constexpr int32_t FileNameRefused = 1204511;      // file error on a name
inline constexpr int32_t FileNotOpen = 1204512;          // the file is not open
inline constexpr int32_t DefaultNotPrintable = 1204580;  // Locale or File value without a text
inline constexpr int32_t NotPrintable = 1204663;         // element class without a printer
inline constexpr int32_t DecimalNotConverted = 1205000;  // Decimal without a text

}  // namespace kyt::msg
#endif
