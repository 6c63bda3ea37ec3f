// ADDMETHOD, REMOVEMETHOD, REPLACEMETHODSOURCE and REMOVETRIGGER through the checked call on the
// fixture `hr`: each refusal in its order, the schema-change word, and what the model reads back.
#include "edits_support.h"

namespace {

using edits::outcome;

using edits::Case;

// The result tuple of a String method, and a parameter n of Integer.
const std::string kResult = R"({0, "systemCF", "String", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})";
// On its own this tuple is refused, because a list of one tuple has only position 0 to fill.
// Beside kResult it makes a complete signature.
const std::string kParam = R"({1, "systemCF", "Integer", "n", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})";
// Wraps comma-separated tuples in one TUPLES literal of hr::MethodSpec, so a row can join kResult
// and further tuples with ", " and still pass a single argument.
std::string spec(const std::string &tuples) { return "TUPLES(hr::MethodSpec){" + tuples + "}"; }
// A method of type 80 named greet with these tuples.
std::string greet(const std::string &tuples) { return "80 \"greet\" NIL " + spec(tuples); }

// Adds to the edit fixture a way from a selector to the procedure behind it, where the result
// type, parameters, language and source are read back.
class Methods : public edits::EditTest {
 protected:
  // Finds the selector on the class itself and follows its procedure id into the model. Both
  // pointers are dereferenced unchecked, so call it only once the method is known to exist. The
  // kind is the methodType number of the script: 80 is 0x50 and 64 is 0x40.
  const standin::Procedure &procedureOf(const ValueCell &c, const char *name, uint32_t kind) {
    return *standin::model().procedure(own(c, name, kind)->procedure);
  }
};

// Nearly every row breaks one rule. Where a row breaks two, the expected text shows which test
// comes first, so the rows pin the order of the checks as well as their codes.
TEST_F(Methods, AddMethodRefusesInOrder) {
  // The two extra classes go into the editable model before the rows run, because the scripts name
  // them as hr::Spec10 and hr::SpecB.
  standin::SchemaModel &m = standin::editModel();
  using namespace standin::types;
  // Method descriptions of ten fields, and of a Boolean position.
  standin::Schema(m).tupleClass(3, 1061, "Spec10")
      .data("position", integer()).data("CFName", string()).data("className", string())
      .data("paramName", string()).data("isClass", boolean()).data("isSet", boolean())
      .data("precision", integer()).data("scale", integer()).data("elementNum", integer())
      .data("parameterizedCFName", string());
  // Has the full eleven fields and differs only in the type of position, so its refusal comes from
  // the field's type and not from the field count that Spec10 gets wrong.
  standin::Schema(m).tupleClass(3, 1062, "SpecB")
      .data("position", boolean()).data("CFName", string()).data("className", string())
      .data("paramName", string()).data("isClass", boolean()).data("isSet", boolean())
      .data("precision", integer()).data("scale", integer()).data("elementNum", integer())
      .data("parameterizedCFName", string()).data("parameterizedClassName", string());
  // Will hold a set generated from a class but given no elements. The row "no elements" expects
  // the same 1204995 for it as for EMPTY, while BAG{1}, which has an element of the wrong sort,
  // gives 1204577.
  ValueCell none{};
  const ValueCell specClass = edits::cls(3, 1033);
  kyttest::scope([&](MethodContext *ctx) {
    return vql_OtlStGenSetFromClass(ctx, 0, &specClass, 8, 0, nullptr, 4, 0, KYT_BAG, 0, &none);
  });
  // The cell is filled inside the scope above, so it is stored under its name only afterwards. The
  // script then reaches it as $none.
  vars()["none"] = none;
  // d257 carries its own quotes because it stands as a whole script argument. long33 has none,
  // because it is spliced between quotes inside a tuple and again in the expected text.
  const std::string d257 = "\"" + std::string(257, 'd') + "\"", long33(33, 'p');
  // Positions are tested for range before they are tested for gaps: a lone tuple at 1024 is also
  // past the last tuple, yet 1204573 is expected and not 1204574. In "the name before isClass"
  // both fields are NIL and paramName is the one reported. The last row passes a NIL methodType
  // that would be refused on kPerson, so its "0:" shows that a NIL receiver ends the call before
  // the arguments are looked at.
  run("ADDMETHOD", {
      {"methodType NIL", kPerson, "NIL \"greet\" NIL " + spec(kResult), R"(1204993: E1204993 "methodType")", 0},
      {"methodType 65", kPerson, "65 \"greet\" NIL " + spec(kResult), "1205025: E1205025", 0},
      {"methodType 224", kPerson, "224 \"greet\" NIL " + spec(kResult), "1205025: E1205025", 0},
      {"methodName NIL", kPerson, "80 NIL NIL " + spec(kResult), R"(1204993: E1204993 "methodName")", 0},
      {"a bad name", kPerson, "80 \"1x\" NIL " + spec(kResult), R"(1205077: E1205077 "1x")", 0},
      {"a reserved name", kPerson, "80 \"select\" NIL " + spec(kResult), R"(1205021: E1205021 "select")", 0},
      {"a description of 257", kPerson, "80 \"greet\" " + d257 + " " + spec(kResult), "1204572: E1204572", 0},
      {"methodInfo NIL", kPerson, "80 \"greet\" NIL NIL", R"(1204993: E1204993 "methodInfo")", 0},
      {"methodInfo EMPTY", kPerson, "80 \"greet\" NIL EMPTY", R"(1204995: E1204995 "methodInfo")", 0},
      {"no tuples", kPerson, "80 \"greet\" NIL BAG{1}", "1204577: E1204577", 0},
      {"ten fields", kPerson, "80 \"greet\" NIL TUPLES(hr::Spec10){{0, NIL, \"Void\", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL}}",
       "1204577: E1204577", 0},
      {"a Boolean position", kPerson,
       "80 \"greet\" NIL TUPLES(hr::SpecB){{FALSE, NIL, \"Void\", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL}}",
       "1204577: E1204577", 0},
      {"no elements", kPerson, "80 \"greet\" NIL $none", R"(1204995: E1204995 "methodInfo")", 0},
      {"position NIL", kPerson, greet(R"({NIL, NIL, "Void", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1205427: E1205427 "position")", 0},
      {"position 1024", kPerson, greet(R"({1024, NIL, "Void", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       "1204573: E1204573", 0},
      {"position -1", kPerson, greet(R"({-1, NIL, "Void", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"), "1204573: E1204573", 0},
      {"a position twice", kPerson, greet(kResult + ", " + kResult), "1204574: E1204574", 0},
      {"a position past the last tuple", kPerson, greet(kParam), "1204574: E1204574", 0},
      {"a parameter without a name", kPerson,
       greet(kResult + R"(, {1, "systemCF", "Integer", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1204578: E1204578 1 "paramName")", 0},
      {"a bad parameter name", kPerson,
       greet(kResult + R"(, {1, "systemCF", "Integer", "1x", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1205428: E1205428 "1x")", 0},
      {"a parameter name too long for its slot", kPerson,
       greet(kResult + R"(, {1, "systemCF", "Integer", ")" + long33 + R"(", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       "1205429: E1205429 \"" + long33 + "\"", 0},
      {"a reserved parameter name", kPerson,
       greet(kResult + R"(, {1, "systemCF", "Integer", "select", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1205430: E1205430 "select")", 0},
      {"two parameters of one name", kPerson,
       greet(kParam + ", " + kResult + R"(, {2, "systemCF", "String", "n", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1204664: E1204664 "n")", 0},
      {"the name before isClass", kPerson,
       greet(kResult + R"(, {1, "systemCF", "Integer", NIL, NIL, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1204578: E1204578 1 "paramName")", 0},
      {"Void with a family", kPerson, greet(R"({0, "systemCF", "Void", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})"),
       R"(1204657: E1204657 0 "CFName")", 0},
      {"Void with a precision", kPerson, greet(R"({0, NIL, "Void", NIL, FALSE, FALSE, 3, NIL, NIL, NIL, NIL})"),
       R"(1204657: E1204657 0 "precision")", 0},
      {"a name the class has", kPerson, "80 \"rename\" NIL " + spec(kResult), R"(1205045: E1205045 "rename")", 1},
      {"a name a superclass has", kStudent, "80 \"rename\" NIL " + spec(kResult), R"(1205044: E1205044 "rename")", 1},
      {"the reserved word end", kPerson, "80 \"end\" NIL " + spec(kResult), "0:", 1},
      {"NIL receiver", ValueCell{0, KYT_NIL, 0, {}}, "NIL", "0:", 0},
  });
}

// Follows one method with a result and four parameters from the script to the model, checking that
// each tuple's fields land in the type of its own position.
TEST_F(Methods, AddedMethodsReadBackWithTheirParametersInPositionOrder) {
  // Positions out of order: the chain is in position order all the same.
  const std::string tuples =
      R"({2, "systemCF", "Time", "when", FALSE, FALSE, 3, NIL, NIL, NIL, NIL}, )"
      R"({0, "systemCF", "Decimal", NIL, FALSE, FALSE, 18, 18, NIL, NIL, NIL}, )"
      R"({4, "systemCF", "Integer", "days", FALSE, TRUE, NIL, NIL, 3, "systemCF", "Array"}, )"
      R"({1, "hr", "Person", "who", TRUE, TRUE, NIL, NIL, NIL, NIL, NIL}, )"
      R"({3, "systemCF", "String", "note", FALSE, FALSE, 10, NIL, NIL, NIL, NIL})";
  // The tuples arrive as positions 2, 0, 4, 1, 3. Five tuples fill 0 to 4 without a gap, which is
  // what makes the list acceptable in this order.
  const auto r = edit("ADDMETHOD", kPerson, "80 \"plan\" \"plans a meeting\" " + spec(tuples));
  ASSERT_EQ(outcome(r), "0:");
  EXPECT_EQ(r.schemaChangeFlags, uint32_t{KYT_SCHEMA_EDITED});
  // A successful ADDMETHOD leaves the result cell as it was, so success shows only in the status
  // and in the schema-change word.
  EXPECT_TRUE(kythost::isUntouched(r.result));
  const standin::Selector &s = *own(kPerson, "plan", 0x50);
  EXPECT_EQ(s.description, "plans a meeting");
  const standin::Procedure &p = procedureOf(kPerson, "plan", 0x50);
  // The Decimal's precision 18 and scale 18 are the last two numbers in the brackets, and the word
  // 0x50 is the method's own type, 80.
  EXPECT_EQ(typeText(p.result), "systemCF::Decimal=1,195 0x50 [65,10,18,18] 0 0");
  // ADDMETHOD takes no language and no source. A new method reads back as merl with no source
  // until REPLACEMETHODSOURCE sets them.
  EXPECT_EQ(p.language, "merl");
  EXPECT_FALSE(p.source);
  // Listed in position order, not in the order of the tuples above. A precision lands in different
  // places: 3 for the Time is inside the brackets, 10 for the String is the number after them. The
  // elementNum 3 of the Array is the last number.
  const char *parameters[][2] = {
      {"who", "hr::Person=3,1025 0x88101 [0,0,0,0] 0 0"},          // a default Bag: kind word 1
      {"when", "systemCF::Time=1,191 0x2000 [0,24,0,3] 0 0"},
      {"note", "systemCF::String=1,196 0x0 [0,0,0,0] 10 0"},
      {"days", "systemCF::Integer=1,133 0x1080100 [0,0,0,0] 0 3"},
  };
  // Four and not five, because position 0 becomes the result. The assertion also guards the
  // indexing in the loop.
  ASSERT_EQ(p.parameters.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(parameters[i][0]);
    EXPECT_EQ(p.parameters[i].name, parameters[i][0]);
    EXPECT_EQ(typeText(p.parameters[i].type), parameters[i][1]);
    EXPECT_FALSE(p.parameters[i].defaultValue);
  }
}

// Adds methods of type 64 that have only a result tuple, so each type text can be compared without
// parameters in the way.
TEST_F(Methods, ResultsOfEveryShape) {
  struct Shape {
    const char *name;
    std::string result;
    const char *type;
  };
  // Long reads back as systemCF::Integer. Of these words 0x100 is set just where isSet is TRUE,
  // and 0x8000 just where isClass is TRUE. Void is the one row without a family name, since a
  // family given with Void is refused.
  const Shape shapes[] = {
      {"none", R"({0, NIL, "Void", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})", "systemCF::Void=1,165 0x40 [0,0,0,0] 0 0"},
      {"aLong", R"({0, "systemCF", "Long", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})", "systemCF::Integer=1,133 0x40 [0,0,0,0] 0 0"},
      {"aBag", R"({0, "systemCF", "Date", NIL, FALSE, TRUE, NIL, NIL, NIL, NIL, NIL})", "systemCF::Date=1,190 0x2141 [0,0,0,0] 0 0"},
      {"aFile", R"({0, "systemCF", "File", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})", "systemCF::File=1,25 0x40 [0,0,0,0] 0 0"},
      {"classes", R"({0, "systemCF", "Composite", NIL, TRUE, TRUE, NIL, NIL, NIL, "systemCF", "Set"})",
       "systemCF::Composite=1,4 0x808140 [0,0,0,0] 0 0"},
  };
  // The methods all go onto the same class, so each shape needs a name of its own or the next
  // ADDMETHOD would be refused as a duplicate.
  for (const Shape &s : shapes) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(outcome(edit("ADDMETHOD", kPerson, std::string("64 \"") + s.name + "\" NIL " + spec(s.result))), "0:");
    const standin::Procedure &p = procedureOf(kPerson, s.name, 0x40);
    EXPECT_EQ(typeText(p.result), s.type);
    EXPECT_TRUE(p.parameters.empty());
  }
}

// The two tuples name different classes. If reading the second overwrote the names kept from the
// first, the result type of "find" would come out as String.
TEST_F(Methods, KeptNamesAreCopiesAndTheMapNamesTheLastTuple) {
  const std::string tuples = R"({0, "hr", "Person", NIL, FALSE, FALSE, NIL, NIL, NIL, NIL, NIL}, )"
                             R"({1, "systemCF", "String", "s", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})";
  ASSERT_EQ(outcome(edit("ADDMETHOD", kPerson, "80 \"find\" NIL " + spec(tuples))), "0:");
  EXPECT_EQ(typeText(procedureOf(kPerson, "find", 0x50).result), "hr::Person=3,1025 0x50 [0,0,0,0] 0 0");
  // The layer is made to answer 1183882 when the method is added. The refusal then names systemCF
  // and String, which come from the last tuple, although hr::Person was read first.
  const auto r = edit("ADDMETHOD", kPerson, "80 \"seek\" NIL " + spec(tuples), {{"vql_OtlClAddMethod", 1, 1183882}});
  EXPECT_EQ(outcome(r), R"(1205036: E1205036 "systemCF" ^"String")");
}

// Fills the whole range: 1024 tuples, one result and 1023 parameters, each with its own name
// because equal names are refused.
TEST_F(Methods, AllPositionsUpTo1023) {
  std::string tuples = kResult;
  for (int p = 1; p < 1024; ++p)
    tuples += ", {" + std::to_string(p) + R"(, "systemCF", "Integer", "p)" + std::to_string(p) +
              R"(", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})";
  ASSERT_EQ(outcome(edit("ADDMETHOD", kPerson, "80 \"wide\" NIL " + spec(tuples))), "0:");
  const standin::Procedure &p = procedureOf(kPerson, "wide", 0x50);
  ASSERT_EQ(p.parameters.size(), 1023u);
  // Position p sits at index p - 1, so p1 is at 0 and p1023 at 1022.
  EXPECT_EQ(p.parameters[0].name, "p1");
  EXPECT_EQ(p.parameters[1022].name, "p1023");
  // One more tuple cannot have a position of its own.
  tuples += R"(, {1024, "systemCF", "Integer", "q", FALSE, FALSE, NIL, NIL, NIL, NIL, NIL})";
  // The list now has 1025 tuples without a gap, and it is position 1024 itself that is refused.
  // The method has a new name because "wide" already exists.
  EXPECT_EQ(outcome(edit("ADDMETHOD", kPerson, "80 \"wider\" NIL " + spec(tuples))), "1204573: E1204573");
}

// Here both arguments are tested for NIL before the type is judged, so "65 NIL" reports
// methodName. The rows share one model, and the removal stands last because the rows before it
// need "rename" to exist on Person.
TEST_F(Methods, RemoveMethodRefusesInOrderAndRemoves) {
  run("REMOVEMETHOD", {
      {"methodType NIL first", kPerson, "NIL NIL", R"(1204993: E1204993 "methodType")", 0},
      {"methodName NIL before the type's test", kPerson, "65 NIL", R"(1204993: E1204993 "methodName")", 0},
      {"methodType 65", kPerson, "65 \"rename\"", "1205025: E1205025", 0},
      {"a bad name", kPerson, "80 \"1x\"", R"(1205077: E1205077 "1x")", 0},
      {"no such method", kPerson, "80 \"nobody\"", R"(1205043: E1205043 "nobody")", 1},
      {"another kind", kPerson, "64 \"rename\"", R"(1205043: E1205043 "rename")", 1},
      {"a superclass's", kStudent, "80 \"rename\"", R"(1205187: E1205187 "rename")", 1},
      {"removed", kPerson, "80 \"rename\"", "0:", 1},
  });
  EXPECT_EQ(own(kPerson, "rename", 0x50), nullptr);
  // Both arguments are NIL and would be refused on a class. A NIL receiver gives status 0 and a
  // NIL result instead.
  const auto r = edit("REMOVEMETHOD", ValueCell{0, KYT_NIL, 0, {}}, "NIL NIL");
  EXPECT_EQ(outcome(r), "0:");
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

// The order differs from REMOVEMETHOD: the type is judged before methodName is tested for NIL, so
// "65 NIL" gives 1205025 here. An unknown method is reported with the text "replaceMethodSource",
// not with the name that was asked for.
TEST_F(Methods, ReplaceMethodSourceByLanguageWord) {
  run("REPLACEMETHODSOURCE", {
      {"methodType NIL", kPerson, "NIL \"rename\" \"x\" \"c\"", R"(1204993: E1204993 "methodType")", 0},
      {"the type's test before methodName NIL", kPerson, "65 NIL \"x\" \"c\"", "1205025: E1205025", 0},
      {"no Iterator methods", kPerson, "240 \"rename\" \"x\" \"c\"", "1205025: E1205025", 0},
      {"methodName NIL", kPerson, "80 NIL \"x\" \"c\"", R"(1204993: E1204993 "methodName")", 0},
      {"a bad name", kPerson, "80 \"1x\" \"x\" \"c\"", R"(1205077: E1205077 "1x")", 0},
      {"methodSource NIL", kPerson, "80 \"rename\" NIL \"c\"", R"(1204993: E1204993 "methodSource")", 0},
      {"langMode NIL", kPerson, "80 \"rename\" \"x\" NIL", R"(1204993: E1204993 "langMode")", 0},
      {"no such language", kPerson, "80 \"rename\" \"x\" \"java\"", R"(1204745: E1204745 "java")", 0},
      {"no such method", kPerson, "80 \"nobody\" \"x\" \"c\"", R"(1205043: E1205043 "replaceMethodSource")", 0},
      {"in c", kPerson, "80 \"rename\" \"x := 1;\" \"c\"", "0:", 1},
      {"a class method in merl", kPerson, "64 \"make\" \"return self;\" \"merl\"", "0:", 1},
      {"an inherited one in c++", kManager, "80 \"rename\" \"y();\" \"c++\"", "0:", 1},
  });
  // Read after all the rows have run, so each procedure shows the last source written to it.
  const standin::Procedure &rename = procedureOf(kPerson, "rename", 0x50), &make = procedureOf(kPerson, "make", 0x40);
  // Written through kManager, yet found on Person's own procedure: replacing an inherited method
  // changes the superclass's source and replaces the "x := 1;" set two rows earlier.
  EXPECT_EQ(rename.language, "c++");
  EXPECT_EQ(rename.source, "y();");
  EXPECT_EQ(make.language, "merl");
  EXPECT_EQ(make.source, "return self;");
}

// The name rules match those for methods, with codes of their own. "select" is refused as
// reserved, while "end" passes and fails only because no such trigger exists. Student's row must
// come before the removal, since it needs "t" still on Person.
TEST_F(Methods, RemoveTriggerByTheMethodNameRule) {
  const std::string long33 = "\"" + std::string(33, 't') + "\"";
  run("REMOVETRIGGER", {
      {"triggerName NIL", kPerson, "NIL", R"(1204993: E1204993 "triggerName")", 0},
      {"a bad name", kPerson, "\"1x\"", R"(1204581: E1204581 "1x")", 0},
      {"a long name", kPerson, long33, "1204582: E1204582 " + long33, 0},
      {"a reserved name", kPerson, "\"select\"", R"(1204583: E1204583 "select")", 0},
      {"end passes the check", kPerson, "\"end\"", R"(1204584: E1204584 "end")", 1},
      {"a superclass's", kStudent, "\"t\"", R"(1204585: E1204585 "t")", 1},
      {"removed", kPerson, "\"t\"", "0:", 1},
  });
  // Only "t" may go. The size is asserted first because the next line indexes the list.
  ASSERT_EQ(record(kPerson).triggers.size(), 1u);
  EXPECT_EQ(record(kPerson).triggers[0].name, "u");
  const auto r = edit("REMOVETRIGGER", ValueCell{0, KYT_NIL, 0, {}}, "NIL");
  EXPECT_EQ(r.result.classNumber, KYT_NIL);
}

}  // namespace
