// The test whether a value's class fits a property's declared class, which the value check and
// the in-place property edits share.
#pragma once

#include <kytmethod/records.h>

namespace kyt {

// The property's declared class, by its identifier or its names; 1183745 when the names name
// none, another object-table status passed on.
int declaredClassOf(MethodContext *ctx, const SelectorInfo *p, ValueCell *out);
// 0 when a value of class valueClass fits the declared class: the same system class, the same
// class, or a superclass that is the declared class (any family's Composite for a Composite);
// 1183745 when it does not, or the status of the superclass query.
int classFits(MethodContext *ctx, const ValueCell &valueClass, const ValueCell &declared);

}  // namespace kyt
