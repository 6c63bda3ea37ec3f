// What the array, list and iterator tests share: the library's operations as it exports them,
// Integer lists written as numbers with their current element marked, reports without locations.
#pragma once

#include <kytmethod/iterators.h>
#include <kytmethod/lists.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <string>
#include <vector>

#include "checked.h"

namespace liststest {

template <class F>
F *op(const char *name) {
  auto *p = reinterpret_cast<F *>(kyttest::host().library().symbol(name));
  if (!p) ADD_FAILURE() << "not exported: " << name;
  return p;
}
#define LIST_OP(name) (::liststest::op<decltype(::name)>(#name))

// The checked call of an entry point whose nth call of a stand-in function answers status, armed
// anew for every run of the call.
kythost::CallResult callFailing(const std::string &method, const char *function, int status,
                                std::vector<ValueCell> args);

// A test name from a case's description: "at -1" -> "at__1".
std::string nameOf(const char *what);

// Reports as the stand-in describes them, without the location code.
std::vector<std::string> reportsOf(const kythost::CallResult &r);

// "[1, *2, 3]": the elements in order, the current one marked; "NIL", "EMPTY" or "TRUE" for
// cells that are no collection.
std::string show(kythost::Values &values, const ValueCell &cell);

class Lists : public kyttest::StandIn {
 protected:
  // A List of Integers, positioned on the element at current (-1: none).
  ValueCell list(std::vector<int> elements, int current = -1, int kind = KYT_LIST);
  ValueCell integer(int v) { return values().integer(v); }
  std::string show(const ValueCell &cell) { return liststest::show(values(), cell); }
};

}  // namespace liststest
