// A double written into a Decimal's own digits, held to the Decimal's precision.
#pragma once

#include <kytmethod/records.h>

namespace kyt {

// vql_RovINfdoubleToDecimal into value's digits at its length and scale. That routine knows the
// field's length only, whose 2 x length - 1 digit positions hold an odd precision whole but one
// digit more than an even one: here a value with more digits than the precision does not fit
// either. 0, or 1205409 reported once under methodName, the field keeping the value's lowest
// digits that the precision holds.
int doubleToDecimalValue(MethodContext *ctx, double x, DecimalValue *value, const char *methodName);

}  // namespace kyt
