// kythost with the schema fixture as a user writes it: class objects by name or number, objects,
// tuples and collections of tuples, and how the results show them.
#include <sstream>

#include "checked.h"
#include "scripts.h"
#include "script.h"

namespace {

using kyttest::StandIn;

using kyttest::runScript;

// Feeds literals to simple calls such as UNION and COUNT, so that the results show how the
// literals resolve against the loaded schema. A script must load hr before a literal names one of
// its classes, as the first error of the second test shows.
class SchemaScripts : public StandIn {};

// Loading hr a second time is accepted silently. CLASS(3, 4) is shown by name as hr::Composite and
// CLASS(196) as systemCF::String, but 1999 has no class and shows its number. The bag union keeps
// duplicates, so the tuple {1, 2} appears twice.
TEST_F(SchemaScripts, ClassesObjectsAndTuplesOfTheFixture) {
  const auto [out, err] = runScript(
      "@fixture hr\n"
      "@fixture hr\n"
      "VQL_MTD_COMPOSITE_CB_UNION BAG(1){CLASS(hr::Person), CLASS(fam::from)} "
      "BAG(1){CLASS(3, 4), CLASS(196), CLASS(systemCF::Void), CLASS(fin::Ledger), CLASS(3, 1999)}\n"
      "VQL_MTD_COMPOSITE_IB_COUNT BAG{OBJ(hr::Person, 1), OBJ(hr::Student, 2)}\n"
      "VQL_MTD_TUPLE_IB_UNION TUPLES(hr::Point){{1, 2}} TUPLES(hr::Point){{3, 4}, {1, 2}}\n"
      "VQL_MTD_TUPLE_IB_ADD TUPLES(hr::Addr){} TUPLE(hr::Addr){5, NIL}\n");
  EXPECT_EQ(out,
            "line 3: VQL_MTD_COMPOSITE_CB_UNION -> status 0\n"
            "  result: Bag{hr::Person, hr::'from', hr::Composite, systemCF::String, Void, fin::Ledger, class 1999}\n"
            "line 4: VQL_MTD_COMPOSITE_IB_COUNT -> status 0\n"
            "  result: 2\n"
            "line 5: VQL_MTD_TUPLE_IB_UNION -> status 0\n"
            "  result: Bag{tuple(1032)[1, 2], tuple(1032)[3, 4], tuple(1032)[1, 2]}\n"
            "line 6: VQL_MTD_TUPLE_IB_ADD -> status 0\n"
            "  result: Bag{tuple(1031)[5, NIL]}\n");
  EXPECT_EQ(err, "");
}

// The first element fixes the class of a collection: the Student, class 1026, comes first, so the
// Person after it is refused. In the last line, column 47 is the parenthesis after Person, where a
// colon was due. A refused line makes no call, hence the empty output.
TEST_F(SchemaScripts, BadLiteralsSayWhy) {
  const auto [out, err] = runScript(
      "VQL_MTD_COMPOSITE_IB_COUNT BAG{OBJ(hr::Person, 1)}\n"
      "@fixture hr\n"
      "VQL_MTD_COMPOSITE_IB_COUNT BAG{OBJ(hr::Nobody, 1)}\n"
      "VQL_MTD_COMPOSITE_IB_COUNT BAG{OBJ(hr::Person, 0)}\n"
      "VQL_MTD_COMPOSITE_IB_COUNT BAG{OBJ(hr::Student, 2), OBJ(hr::Person, 1)}\n"
      "VQL_MTD_TUPLE_IB_COUNT TUPLES(hr::Point){{1}}\n"
      "VQL_MTD_TUPLE_IB_COUNT TUPLES(hr::Person){}\n"
      "VQL_MTD_COMPOSITE_CB_COUNT BAG(1){CLASS(Person)}\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "line 1: no class family hr\n"
            "line 3: no class hr::Nobody\n"
            "line 4: an object's number counts from 1\n"
            "line 5: every element of a collection has its class 1026\n"
            "line 6: Point has 2 fields\n"
            "line 7: Person is no tuple class\n"
            "line 8: expected ':' at column 47\n");
}

}  // namespace
