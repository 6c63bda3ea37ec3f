// kythost with the schema fixture as a user tries the printers and sorts: instances shown by
// their links, printed and sorted; class objects and tuples printed.
#include "checked.h"
#include "scripts.h"

namespace {

// Builds its values from fixture objects and class names written in the script. The PRINT calls
// show up as output lines, while the conversion and the sorts give a result line, so one script
// covers both ways of showing an object.
class PrintScripts : public kyttest::StandIn {};

// Person 3 is deleted in the fixture, and the bag prints a marker in its place with status 0. Both
// sorts have to reorder their input: by age, Student 2 moves ahead of Person 1, and by name with a
// last argument of 2, Person 4 comes before Person 1. The head of Dept 6 is shown as the link
// hr::Person::1 and is not expanded.
TEST_F(PrintScripts, InstancesPrintAndSortTuplesAndClassesPrint) {
  const auto [out, err] = kyttest::runScript(
      "@fixture hr\n"
      "VQL_MTD_COMPOSITE_IS_PRINT SET{OBJ(hr::Dept, 6)}\n"
      "VQL_MTD_COMPOSITE_IB_PRINT BAG{OBJ(hr::Person, 3)}\n"
      "VQL_MTD_COMPOSITE_CB_CONVERTTOSTRING BAG(1){CLASS(hr::Person), CLASS(systemCF::String)}\n"
      "VQL_MTD_TUPLE_IB_PRINT TUPLES(hr::Point){{1, 2}, {3, NIL}}\n"
      "VQL_MTD_COMPOSITE_IB_SORT BAG{OBJ(hr::Person, 1), OBJ(hr::Student, 2), OBJ(hr::Manager, 5)} \"age\" 1\n"
      "VQL_MTD_COMPOSITE_IA_MULTISORT ARRAY{OBJ(hr::Person, 1), OBJ(hr::Person, 4)} \"name\" 2\n");
  EXPECT_EQ(out,
            "line 2: VQL_MTD_COMPOSITE_IS_PRINT -> status 0\n"
            "  output: Set{\n"
            "  output:     hr::Dept::6 {\n"
            "  output:         budget = 100,\n"
            "  output:         head = hr::Person::1,\n"
            "  output:         address = [no: 5, zip: 1234]\n"
            "  output:     }\n"
            "  output: }\n"
            "line 3: VQL_MTD_COMPOSITE_IB_PRINT -> status 0\n"
            "  output: Bag{\n"
            "  output:     <<<deleted-instance>>>\n"
            "  output: }\n"
            "line 4: VQL_MTD_COMPOSITE_CB_CONVERTTOSTRING -> status 0\n"
            "  result: \"Bag{\\n    hr::Person,\\n    systemCF::String\\n}\"\n"
            "line 5: VQL_MTD_TUPLE_IB_PRINT -> status 0\n"
            "  output: Bag{\n"
            "  output:   [x: 1, y: 2],\n"
            "  output:   [x: 3, y: NIL]\n"
            "  output: }\n"
            "line 6: VQL_MTD_COMPOSITE_IB_SORT -> status 0\n"
            "  result: Bag{hr::Student::2, hr::Person::1, hr::Manager::5}\n"
            "line 7: VQL_MTD_COMPOSITE_IA_MULTISORT -> status 0\n"
            "  result: Array{hr::Person::4, hr::Person::1}\n");
  EXPECT_EQ(err, "");
}

}  // namespace
