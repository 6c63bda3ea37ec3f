// The type-spec checker: one table of type descriptions, each with what the property profile
// (ADDPROPERTY) and the method profile (a methodInfo tuple at position 1) make of it.
#include "typespec.h"

#include <cstdio>

#include "edits_support.h"

namespace {

using kyt::schema::checkType;
using kyt::schema::kMethodProfile;
using kyt::schema::kPropertyProfile;
using kyt::schema::Profile;
using kyt::schema::TypeArgs;
using kyt::schema::TypeSpec;

// Turns one row of text into the nine cells of a type description, runs checkType on them and
// flattens the outcome into one string, so that a row can hold its expected outcomes as plain
// literals. An accepted type shows what was filled into the TypeSpec; a refused one shows the
// report's code and inserts.
class TypeSpecs : public edits::EditTest {
 protected:
  // "ok family::class 0xflags [type bytes] length elementNum", or the refusal's report.
  std::string check(const Profile &profile, const std::string &fields) {
    // The fields must stand in the order in which args takes them. The vector has to stay alive
    // until checkType is done, since args holds pointers into it.
    const std::vector<ValueCell> c = cells(fields);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_EQ(c.size(), 9u) << fields;
    // Stops before c[8] would be read past the end of a short row. The empty string equals no
    // expected outcome, so the comparison fails as well.
    if (c.size() != 9u) return "";
    // The last member is the tuple's position, which the method profile puts first in some of its
    // reports: a NIL family gives E1204578 1 "CFName" there, but E1204993 "CFName" without a
    // position in the property profile.
    const TypeArgs args{&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], 1};
    // Declared outside the lambda because it is read after the scope has ended, and then only for
    // status 0.
    TypeSpec t;
    const auto r = kyttest::scope([&](MethodContext *ctx) { return checkType(ctx, "probe", profile, args, &t); });
    // A nonzero status is a refusal. Only the last report is compared, and a refusal that made
    // none gives a text that no row expects, where back() on an empty vector would be undefined.
    if (r.status) return r.reports.empty() ? "no report" : edits::brief(r.reports.back());
    char text[160];
    // With %#x a zero prints as plain 0 and other values get the 0x prefix, so the rows read 0 or
    // 0x2000. Decimal 18, 18 fills the four type bytes with 65, 10, 18, 18 and leaves length and
    // elementNum at 0.
    std::snprintf(text, sizeof text, "ok %s::%s %#x [%d,%d,%d,%d] %d %d", t.family, t.className, t.flags,
                  t.typeParams[0], t.typeParams[1], t.typeParams[2], t.typeParams[3], t.length, t.elementNum);
    return text;
  }
};

// The profiles differ in codes, flags, accepted types and the order of their tests. Locale and
// File pass only as method types, and so does Void, which must then come without a family. The row
// of hr's Tuple with isClass NIL shows the order: the property profile answers with the missing
// isClass, the method profile with the failed lookup.
TEST_F(TypeSpecs, OneTableInBothProfiles) {
  struct Case {
    const char *what;
    // The names given need not be the ones that come back: Long is answered as Integer, Double as
    // Real, and hr's Composite as systemCF::Composite.
    const char *fields;  // CFName className isClass isSet precision scale elementNum parameterized CF and class
    // A required value that is NIL gives E1204993 in this profile, and a value that must not be
    // given E1204994, each with the argument's name.
    const char *property;
    // The same two cases give E1204578 and E1204657 here, with the position before the name.
    const char *method;
  };
  // Flags add up over the rows. In accepted rows isClass TRUE brings 0x8000 and isSet TRUE brings
  // 0x100, so the List of class objects is 0x8000 + 0x100 + 0x1800000 = 0x1808100. Date keeps
  // 0x2000 in both profiles, while Integer and Real have it only as property types. Limits are
  // tested from both sides: String 65536 passes and 65537 does not, Time 6 passes and 7 does not,
  // Decimal 18, 18 passes and 19, 0 does not.
  const Case cases[] = {
      // Names, their order and their lookup.
      {"CFName NIL", R"(NIL "Person" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1204993 "CFName")", R"(E1204578 1 "CFName")"},
      {"a bad family name", R"("1x" "Person" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205071 "1x")", R"(E1205071 "1x")"},
      {"className NIL", R"("hr" NIL FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1204993 "className")", R"(E1204578 1 "className")"},
      {"a reserved class name", R"("hr" "from" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205017 "from")", R"(E1205017 "from")"},
      {"isClass NIL", R"("hr" "Person" NIL FALSE NIL NIL NIL NIL NIL)", R"(E1204993 "isClass")", R"(E1204578 1 "isClass")"},
      {"isSet NIL", R"("hr" "Person" FALSE NIL NIL NIL NIL NIL NIL)", R"(E1204993 "isSet")", R"(E1204578 1 "isSet")"},
      {"a user class", R"("hr" "Person" FALSE FALSE NIL NIL NIL NIL NIL)", "ok hr::Person 0 [0,0,0,0] 0 0",
       "ok hr::Person 0 [0,0,0,0] 0 0"},
      {"its class objects", R"("hr" "Person" TRUE FALSE NIL NIL NIL NIL NIL)", "ok hr::Person 0x8000 [0,0,0,0] 0 0",
       "ok hr::Person 0x8000 [0,0,0,0] 0 0"},
      {"a family's Composite", R"("hr" "Composite" FALSE FALSE NIL NIL NIL NIL NIL)",
       "ok systemCF::Composite 0 [0,0,0,0] 0 0", "ok systemCF::Composite 0 [0,0,0,0] 0 0"},
      {"a class the family lacks", R"("hr" "Nobody" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205036 "hr" ^"Nobody")",
       R"(E1205035 "hr" ^"Nobody")"},
      {"no such family", R"("nope" "Person" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205033 "nope")", R"(E1205032 "nope")"},
      // A method's type is looked up before what its family may name is tested.
      {"a user family's Tuple", R"("hr" "Tuple" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205252 "Tuple")",
       R"(E1205035 "hr" ^"Tuple")"},
      {"that with isClass NIL", R"("hr" "Tuple" NIL FALSE NIL NIL NIL NIL NIL)", R"(E1204993 "isClass")",
       R"(E1205035 "hr" ^"Tuple")"},
      {"a tuple class", R"("hr" "Point" FALSE FALSE NIL NIL NIL NIL NIL)", "ok hr::Point 0x801 [0,0,0,0] 0 0",
       "ok hr::Point 0 [0,0,0,0] 0 0"},
      {"a tuple class's objects", R"("hr" "Point" TRUE FALSE NIL NIL NIL NIL NIL)", R"(E1205062 "Point")",
       "ok hr::Point 0x8000 [0,0,0,0] 0 0"},
      // The system classes a type may name.
      {"Long", R"("systemCF" "Long" FALSE FALSE NIL NIL NIL NIL NIL)", "ok systemCF::Integer 0x2000 [0,0,0,0] 0 0",
       "ok systemCF::Integer 0 [0,0,0,0] 0 0"},
      {"Long's class objects", R"("systemCF" "Long" TRUE FALSE NIL NIL NIL NIL NIL)", R"(E1205062 "Long")",
       R"(E1205062 1 "Long")"},
      {"Double", R"("systemCF" "Double" FALSE FALSE NIL NIL NIL NIL NIL)", "ok systemCF::Real 0x2000 [0,0,0,0] 0 0",
       "ok systemCF::Real 0 [0,0,0,0] 0 0"},
      {"Date", R"("systemCF" "Date" FALSE FALSE NIL NIL NIL NIL NIL)", "ok systemCF::Date 0x2000 [0,0,0,0] 0 0",
       "ok systemCF::Date 0x2000 [0,0,0,0] 0 0"},
      {"Composite's class objects", R"("systemCF" "Composite" TRUE FALSE NIL NIL NIL NIL NIL)",
       "ok systemCF::Composite 0x8000 [0,0,0,0] 0 0", "ok systemCF::Composite 0x8000 [0,0,0,0] 0 0"},
      {"Locale", R"("systemCF" "Locale" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205063 "Locale")",
       "ok systemCF::Locale 0 [0,0,0,0] 0 0"},
      {"File", R"("systemCF" "File" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205063 "File")",
       "ok systemCF::File 0 [0,0,0,0] 0 0"},
      {"systemCF's Tuple", R"("systemCF" "Tuple" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205063 "Tuple")",
       R"(E1205063 1 "Tuple")"},
      {"Void without a family", R"(NIL "Void" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1204993 "CFName")",
       "ok systemCF::Void 0 [0,0,0,0] 0 0"},
      {"Void with a family", R"("systemCF" "Void" FALSE FALSE NIL NIL NIL NIL NIL)", R"(E1205063 "Void")",
       R"(E1204657 1 "CFName")"},
      {"Void with a precision", R"(NIL "Void" FALSE FALSE 3 NIL NIL NIL NIL)", R"(E1204993 "CFName")",
       R"(E1204657 1 "precision")"},
      // Precision, scale and length by the type.
      {"Decimal 18, 18", R"("systemCF" "Decimal" FALSE FALSE 18 18 NIL NIL NIL)",
       "ok systemCF::Decimal 0x2000 [65,10,18,18] 0 0", "ok systemCF::Decimal 0 [65,10,18,18] 0 0"},
      {"Decimal 19, 0", R"("systemCF" "Decimal" FALSE FALSE 19 0 NIL NIL NIL)", "E1205029 19 0", "E1205029 19 0"},
      {"Decimal 4, 5", R"("systemCF" "Decimal" FALSE FALSE 4 5 NIL NIL NIL)", "E1205029 4 5", "E1205029 4 5"},
      {"Decimal 0, 0", R"("systemCF" "Decimal" FALSE FALSE 0 0 NIL NIL NIL)", "E1205029 0 0", "E1205029 0 0"},
      {"Decimal without precision", R"("systemCF" "Decimal" FALSE FALSE NIL 2 NIL NIL NIL)", R"(E1204993 "precision")",
       R"(E1204578 1 "precision")"},
      {"Decimal without scale", R"("systemCF" "Decimal" FALSE FALSE 10 NIL NIL NIL NIL)", R"(E1204993 "scale")",
       R"(E1204578 1 "scale")"},
      {"String without length", R"("systemCF" "String" FALSE FALSE NIL NIL NIL NIL NIL)",
       "ok systemCF::String 0 [0,0,0,0] 0 0", "ok systemCF::String 0 [0,0,0,0] 0 0"},
      {"String 65536", R"("systemCF" "String" FALSE FALSE 65536 NIL NIL NIL NIL)",
       "ok systemCF::String 0 [0,0,0,0] 65536 0", "ok systemCF::String 0 [0,0,0,0] 65536 0"},
      {"String 65537", R"("systemCF" "String" FALSE FALSE 65537 NIL NIL NIL NIL)", R"(E1205147 "precision")",
       R"(E1205147 "precision")"},
      {"ByteSequence 0", R"("systemCF" "ByteSequence" FALSE FALSE 0 NIL NIL NIL NIL)", R"(E1205147 "precision")",
       R"(E1205147 "precision")"},
      {"String with a scale", R"("systemCF" "String" FALSE FALSE 10 2 NIL NIL NIL)", R"(E1204994 "scale")",
       R"(E1204657 1 "scale")"},
      {"a Set of String with a length", R"("systemCF" "String" FALSE TRUE 10 NIL NIL NIL NIL)", "E1205184", "E1205184"},
      {"TimeStamp without precision", R"("systemCF" "TimeStamp" FALSE FALSE NIL NIL NIL NIL NIL)",
       "ok systemCF::TimeStamp 0x2000 [0,32,0,6] 0 0", "ok systemCF::TimeStamp 0x2000 [0,32,0,6] 0 0"},
      {"Time without precision", R"("systemCF" "Time" FALSE FALSE NIL NIL NIL NIL NIL)",
       "ok systemCF::Time 0x2000 [0,24,0,0] 0 0", "ok systemCF::Time 0x2000 [0,24,0,0] 0 0"},
      {"Time 6", R"("systemCF" "Time" FALSE FALSE 6 NIL NIL NIL NIL)", "ok systemCF::Time 0x2000 [0,24,0,6] 0 0",
       "ok systemCF::Time 0x2000 [0,24,0,6] 0 0"},
      {"Time 7", R"("systemCF" "Time" FALSE FALSE 7 NIL NIL NIL NIL)", R"(E1204576 "precision")",
       R"(E1204576 "precision")"},
      {"Time with a scale", R"("systemCF" "Time" FALSE FALSE 3 0 NIL NIL NIL)", R"(E1204994 "scale")",
       R"(E1204657 1 "scale")"},
      {"Integer with a precision", R"("systemCF" "Integer" FALSE FALSE 4 NIL NIL NIL NIL)", R"(E1204994 "precision")",
       R"(E1204657 1 "precision")"},
      {"a user class with a scale", R"("hr" "Person" FALSE FALSE NIL 1 NIL NIL NIL)", R"(E1204994 "scale")",
       R"(E1204657 1 "scale")"},
      // Collection kinds and element counts.
      {"a default Bag", R"("systemCF" "Integer" FALSE TRUE NIL NIL NIL NIL NIL)", "ok systemCF::Integer 0x2100 [0,0,0,0] 0 0",
       "ok systemCF::Integer 0x101 [0,0,0,0] 0 0"},
      {"a Set", R"("systemCF" "String" FALSE TRUE NIL NIL NIL "systemCF" "Set")",
       "ok systemCF::String 0x800100 [0,0,0,0] 0 0", "ok systemCF::String 0x800100 [0,0,0,0] 0 0"},
      {"a List of class objects", R"("hr" "Person" TRUE TRUE NIL NIL NIL "systemCF" "List")",
       "ok hr::Person 0x1808100 [0,0,0,0] 0 0", "ok hr::Person 0x1808100 [0,0,0,0] 0 0"},
      {"an Array of 5", R"("systemCF" "Date" FALSE TRUE NIL NIL 5 "systemCF" "Array")",
       "ok systemCF::Date 0x1002100 [0,0,0,0] 0 5", "ok systemCF::Date 0x1002100 [0,0,0,0] 0 5"},
      {"an Array of 0", R"("systemCF" "Date" FALSE TRUE NIL NIL 0 "systemCF" "Array")", "E1204570", "E1204570"},
      {"an Array without count", R"("systemCF" "Date" FALSE TRUE NIL NIL NIL "systemCF" "Array")",
       R"(E1204993 "elementNum")", R"(E1204578 1 "elementNum")"},
      {"a count without an Array", R"("systemCF" "Date" FALSE TRUE NIL NIL 3 "systemCF" "Set")",
       R"(E1204994 "elementNum")", R"(E1204657 1 "elementNum")"},
      {"a kind class without family", R"("systemCF" "Date" FALSE TRUE NIL NIL NIL NIL "Set")",
       R"(E1204993 "parameterizedCFName")", R"(E1204578 1 "parameterizedCFName")"},
      {"a kind of another family", R"("systemCF" "Date" FALSE TRUE NIL NIL NIL "hr" "Set")", R"(E1204701 "hr")",
       R"(E1204701 "hr")"},
      {"a kind family without class", R"("systemCF" "Date" FALSE TRUE NIL NIL NIL "systemCF" NIL)",
       R"(E1204993 "parameterizedClassName")", R"(E1204578 1 "parameterizedClassName")"},
      {"no such kind", R"("systemCF" "Date" FALSE TRUE NIL NIL NIL "systemCF" "Stack")", R"(E1204702 "Stack")",
       R"(E1204702 "Stack")"},
      {"a kind of no collection", R"("systemCF" "Date" FALSE FALSE NIL NIL NIL "systemCF" NIL)",
       R"(E1204994 "parameterizedCFName")", R"(E1204657 1 "parameterizedCFName")"},
      {"a kind class of no collection", R"("systemCF" "Date" FALSE FALSE NIL NIL NIL NIL "Set")",
       R"(E1204994 "parameterizedClassName")", R"(E1204657 1 "parameterizedClassName")"},
      {"a count of no collection", R"("systemCF" "Date" FALSE FALSE NIL NIL 2 NIL NIL)", R"(E1204994 "elementNum")",
       R"(E1204657 1 "elementNum")"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows all the rows that differ.
  for (const Case &c : cases) {
    // The comparisons below are shared by the whole table, so only this trace tells which row
    // failed.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check(kPropertyProfile, c.fields), c.property);
    EXPECT_EQ(check(kMethodProfile, c.fields), c.method);
  }
}

// A name in a cell longer than a name field is refused by its check before it is kept.
TEST_F(TypeSpecs, NamesAreCheckedBeforeTheyAreKept) {
  // Made of letters only, so that the length alone is the ground for refusal.
  const std::string long33(33, 'a');
  // A name that is too long has a code for each place, E1205072 for the family and E1205074 for
  // the class, apart from the E1205071 that "1x" gets for its characters. The report quotes all 33
  // letters, so the name reaches it uncut.
  EXPECT_EQ(check(kMethodProfile, "\"" + long33 + "\" \"Person\" FALSE FALSE NIL NIL NIL NIL NIL"),
            "E1205072 \"" + long33 + "\"");
  // The family is a good one here, which leaves the class name as the only thing to refuse.
  EXPECT_EQ(check(kPropertyProfile, "\"hr\" \"" + long33 + "\" FALSE FALSE NIL NIL NIL NIL NIL"),
            "E1205074 \"" + long33 + "\"");
}

}  // namespace
