// What the tests of the class texts and the introspection share: the fixture hr loaded, its
// class objects, and a result as its text.
#pragma once

#include <server/schema.h>

#include <string>

#include "checked.h"

namespace schematest {

class WithFixture : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  // The class object of class number of the family hr.
  ValueCell cls(int number) { return values().classObject(3, number); }
  ValueCell flag(bool b) { return values().boolean(b); }
  // A String result's text; anything else in brackets, as the host renders it.
  static std::string text(const ValueCell &result) {
    return result.classNumber == KYT_STRING ? static_cast<const char *>(result.payload.p)
                                            : "(" + kythost::render(result) + ")";
  }
};

}  // namespace schematest
