// CREATEINDEX, DROPINDEX, ADDSUPER and REMOVESUPER through the checked call on the fixture `hr`:
// each refusal in its order, the warnings, the schema-change word, and the model read back.
#include "edits_support.h"

namespace {

using edits::outcome;

using edits::Case;

// Reads direct superclasses back from the model, because an outcome text alone cannot show what an
// edit left in the class record.
class Supers : public edits::EditTest {
 protected:
  // Joins the class numbers in record order with single spaces, so one string comparison checks
  // content, order and count together; a class without superclasses gives an empty string.
  std::string supers(const ValueCell &c) {
    std::string out;
    for (const ValueCell &s : record(c).supers) out += (out.empty() ? "" : " ") + std::to_string(s.payload.i);
    return out;
  }
};

TEST_F(Supers, CreateIndexKeysTheClassThatDefinesTheProperty) {
  // The quotes are part of the string because it serves twice: as the argument text of the row and
  // as the quoted name expected in the report.
  const std::string long33 = "\"" + std::string(33, 'i') + "\"";
  // The last field of a row is the expected schema-change word. A name in use expects 1 because
  // that refusal comes from the schema call itself, while the argument checks before it leave 0.
  // The NIL receiver row passes two NIL arguments and still expects no report, so the receiver is
  // looked at before the arguments.
  run("CREATEINDEX", {
      {"index NIL", kPerson, "NIL \"age\"", R"(1204993: E1204993 "index")", 0},
      {"a bad name", kPerson, "\"1x\" \"age\"", R"(1205079: E1205079 "1x")", 0},
      {"a long name", kPerson, long33 + " \"age\"", "1205080: E1205080 " + long33, 0},
      {"a reserved name", kPerson, "\"select\" \"age\"", R"(1205023: E1205023 "select")", 0},
      {"dataItem NIL", kPerson, "\"i\" NIL", R"(1204993: E1204993 "dataItem")", 0},
      {"a bad property name", kPerson, "\"i\" \"1x\"", R"(1205075: E1205075 "1x")", 0},
      {"no such property", kPerson, "\"i\" \"nobody\"", R"(1205042: E1205042 "nobody")", 0},
      {"a name in use", kPerson, "\"idx1\" \"age\"", R"(1205050: E1205050 "idx1")", 1},
      {"over an inherited property", kManager, "\"byName\" \"name\"", "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL", "0:", 0},
  });
  // The index is entered on Manager, the receiver, although the property belongs to Person; only
  // its key class points to the defining class.
  const standin::Index &made = record(kManager).indexes.back();
  EXPECT_EQ(made.name, "byName");
  EXPECT_EQ(made.properties, std::vector<std::string>{"name"});
  ASSERT_EQ(made.keyClasses.size(), 1u);
  EXPECT_EQ(made.keyClasses[0].payload.i, 1025);  // Person defines it
}

TEST_F(Supers, DropIndexRefusesInOrderAndDrops) {
  // The row for Student must come before the drop: while idx1 still exists on Person, the refusal
  // shows that inherited indexes are not searched.
  run("DROPINDEX", {
      {"index NIL", kPerson, "NIL", R"(1204993: E1204993 "index")", 0},
      {"a bad name", kPerson, "\"1x\"", R"(1205079: E1205079 "1x")", 0},
      {"no such index", kPerson, "\"none\"", R"(1205051: E1205051 "none")", 1},
      {"a superclass's", kStudent, "\"idx1\"", R"(1205051: E1205051 "idx1")", 1},
      {"dropped", kPerson, "\"idx1\"", "0:", 1},
  });
  // Stops the test here on a wrong count, since the next line reads element 0.
  ASSERT_EQ(record(kPerson).indexes.size(), 1u);
  EXPECT_EQ(record(kPerson).indexes[0].name, "idx2");
}

TEST_F(Supers, AddSuperWarnsAndGoesOn) {
  // Must precede the run, whose deleted-class row expects a warning and then the error; the name
  // that is simply unknown gives the error alone.
  standin::editModel().cls(3, 1029)->deleted = true;  // Draft
  // Rows share one model, so the order counts: the alias row gets its warning only because the row
  // before it added Person. Reports repeat the family name as it was passed, "hr", and use "fam"
  // when it was NIL. The cycle report names the receiver, Person, not the class passed.
  run("ADDSUPER", {
      {"a bad family name", kDept, "\"1x\" \"Person\"", R"(1205071: E1205071 "1x")", 0},
      {"className NIL", kDept, "NIL NIL", R"(1204993: E1204993 "className")", 0},
      {"a bad class name", kDept, "NIL \"1x\"", R"(1205073: E1205073 "1x")", 0},
      {"a system class", kDept, "\"systemCF\" \"Integer\"", R"(1205037: E1205037 "systemCF" "Integer")", 0},
      {"no type", kDept, "\"hr\" \"Tuple\"", R"(1205252: E1205252 "Tuple")", 0},
      {"another family", kDept, "\"fin\" \"Ledger\"", R"(1205065: E1205065 "fin")", 0},
      {"the family's own Composite", kDept, "\"systemCF\" \"Composite\"",
       R"(0: W1205068 "systemCF" "Composite")", 1},
      {"a cycle", kPerson, "NIL \"Student\"", R"(1204430: E1204430 "fam" "Person")", 1},
      {"a class the family lacks", kDept, "NIL \"Nobody\"", "1183808: E1183808", 1},
      {"a deleted class", kDept, "NIL \"Draft\"", R"(1183808: W1204807 "fam" "Draft" / E1183808)", 1},
      {"added", kDept, "NIL \"Person\"", "0:", 1},
      {"by the family's alias, once more", kDept, "\"hr\" \"Person\"", R"(0: W1205068 "hr" "Person")", 1},
  });
  // The whole list is compared, so 1025 by itself also shows that the repeated add made no second
  // entry.
  EXPECT_EQ(supers(kDept), "1025");
  const auto r = edit("ADDSUPER", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL");
  EXPECT_EQ(outcome(r), "0:");
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

TEST_F(Supers, RemoveSuperWarnsWhereThereIsNothingToRemove) {
  // Unlike ADDSUPER, a system class or another family's class is only a warning here. The
  // Composite row relies on Person still being the direct superclass, so the removal comes last.
  run("REMOVESUPER", {
      {"a bad family name", kStudent, "\"1x\" \"Person\"", R"(1205071: E1205071 "1x")", 0},
      {"className NIL", kStudent, "NIL NIL", R"(1204993: E1204993 "className")", 0},
      {"no type", kStudent, "\"hr\" \"Procedure\"", R"(1205252: E1205252 "Procedure")", 0},
      {"no such family", kStudent, "\"nope\" \"Person\"", R"(0: W1205069 "nope" "Person")", 0},
      {"a class the family lacks", kStudent, "NIL \"Nobody\"", R"(0: W1205069 "fam" "Nobody")", 1},
      {"the family's Composite, not a direct one", kStudent, "\"systemCF\" \"Composite\"",
       R"(0: W1205069 "systemCF" "Composite")", 1},
      {"a system class", kStudent, "\"systemCF\" \"Integer\"", R"(0: W1205069 "systemCF" "Integer")", 1},
      {"another family's class", kStudent, "\"fin\" \"Ledger\"", R"(0: W1205069 "fin" "Ledger")", 1},
      {"removed", kStudent, "\"hr\" \"Person\"", "0:", 1},
  });
  // Taking Person away does not leave the list empty: class 4 stands there afterwards.
  EXPECT_EQ(supers(kStudent), "4");
  // Student had this property through Person, so its position is gone together with the
  // superclass.
  EXPECT_EQ(standin::model().position(record(kStudent), "name"), 0);
  const auto r = edit("REMOVESUPER", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL");
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

}  // namespace
