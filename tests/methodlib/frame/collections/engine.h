// What the collection engine's tests share: the operations as the library exports them,
// collections written as letters of one element class, and results as text.
#pragma once

#include <kytmethod/collections.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "checked.h"

namespace enginetest {

template <class F>
F *op(const char *name) {
  auto *p = reinterpret_cast<F *>(kyttest::host().library().symbol(name));
  if (!p) ADD_FAILURE() << "not exported: " << name;
  return p;
}

#define KYT_OP(name) (::enginetest::op<decltype(::name)>(#name))

// An element class of the tests: four values a < b < c < d, and a second spelling of each that
// is equal by value (a Decimal of another scale; the same value again for the others).
struct ElementClass {
  const char *name;
  int cls;
  std::function<ValueCell(kythost::Values &, int index, bool otherForm)> make;
  std::vector<std::string> texts;  // how each of a..d reads in a result
};

const std::vector<ElementClass> &elementClasses();
inline void PrintTo(const ElementClass &c, std::ostream *os) { *os << c.name; }

// The text of a value: collections as "Bag{1, 2}", Decimals by value ("1.5"), Dates "2001-02-03".
std::string show(kythost::Values &values, const ValueCell &cell);

// Reports without their location codes, which move with the source.
std::vector<std::string> reportsOf(const kythost::CallResult &r);

class Engine : public kyttest::StandIn, public ::testing::WithParamInterface<ElementClass> {
 protected:
  void SetUp() override;
  const ElementClass &element() const { return GetParam(); }
  // "abB": a collection of kind with the elements a, b and b in its other form; "" a collection
  // without elements.
  ValueCell of(int kind, std::string_view letters, bool otherForm = false);
  ValueCell one(char letter, bool otherForm = false);
  // Letters in an expected text replaced by the element class's texts: "Bag{a, b}" -> "Bag{1, 2}".
  std::string expect(std::string_view pattern) const;
  std::string show(const ValueCell &cell) { return enginetest::show(values(), cell); }

 public:
  // Operands as kind and letters (of), or kNil, kEmpty, kValue (one) and kOther (its other form).
  std::vector<ValueCell> operands(std::initializer_list<std::pair<int, const char *>> list);
};

inline constexpr int kNil = -1, kEmpty = -2, kValue = -3, kOther = -4;

std::string described(const std::string &name, int code, const std::string &insert = "");

// Runs an operation through the checked call as one that leaves a scan open: op gets the context
// and the cell.
kythost::CallResult leavingOpen(int (*op)(MethodContext *, ValueCell **, ResultArea *, ValueCell *),
                                const ValueCell &collection);

constexpr int kBag = KYT_BAG, kSet = KYT_SET, kArray = KYT_ARRAY, kList = KYT_LIST;

}  // namespace enginetest
