/*
 * Holds one constant value cell with its fields set to zero.
 */
#include <server/kyt.h>

#include "../standin/internal.h"

extern "C" {
const ValueCell vql_ZeroOid = {0, 0, 0, {.i = 0}};
}
