// The object-table layer, as the method library calls it.
//
// Every function takes the context first and answers 0 or an object-table status
// (1183745 upward), -1 for a refused change, 8 for an overflowing sum or average.
// Every stand-in function passes its call through the instrument first
// (standin::enter): it is journalled, and an armed fault makes it answer that status.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// An all-zero class identifier: a declared class equal to it is resolved by name instead.
extern const ValueCell vql_ZeroOid;

#ifdef __cplusplus
}
#endif
