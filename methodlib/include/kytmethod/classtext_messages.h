// Message codes of the class-definition text, the class introspection and the index listing,
// beside the shared ones of messages.h.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t BadLevel = 1204567;          // an information level other than 0 and 1
inline constexpr int32_t ClassNotBuilt = 1205030;     // the class text of a class not built (family, class)
inline constexpr int32_t NotBuilt = 1205031;          // inherited selectors of a class not built
inline constexpr int32_t NoIndex = 1205070;           // warning: the class has no index
inline constexpr int32_t DeletedDefaultClass = 1205257;  // warning: the default's declared class was deleted
inline constexpr int32_t UnknownDefaultClass = 1205258;  // warning: the class of a default is not found by its names

}  // namespace kyt::msg
#endif
