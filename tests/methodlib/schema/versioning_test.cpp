// Object versioning and the Composite instance methods through the checked call on the fixture
// hr: a versioned object's life, the TimeStamp search before, at and between versions, the
// refusals of every switch, every row of the answer maps by fault injection, and the in-place
// property edits with their conversions and type tests.
#include <string>

#include "checked.h"
#include "schema_support.h"
#include "scripts.h"

namespace {

std::string run(const std::string &lines) {
  return kyttest::runWithoutSites("@fixture hr\n@clock TS\"2024-02-29 13:45:00\"\n" + lines);
}

// Adds no state of its own to WithFixture; it only gives the versioning tests a suite name.
class Versioning : public schematest::WithFixture {};

constexpr const char *kC = "VQL_MTD_VQL_COMPOSITE2_C_";
constexpr const char *kI = "VQL_MTD_VQL_COMPOSITE2_I_";

// One script takes hr::Person from versioning off to on, suspended, on again and off, and each
// step builds on the ones before it. The first value of GETVERSIONINGINFO tells the state: 0 off,
// 1 on, 2 suspended. Right after the start the object has no version, which gives an empty Bag and
// a NIL current version but no error. After the end the maximum count 2 is still answered, while
// reading the versions is refused with 1204677.
TEST_F(Versioning, AVersionedObjectsLife) {
  // Copied into std::string because a char pointer and a literal cannot be joined with +.
  const std::string c = kC, i = kI;
  // GETVERSIONBYTIME picks the newest version made at or before the given time. The first is made
  // at 2024-02-29 13:45:00, the second, after the clock is moved, at 2024-03-01 10:00:00. So
  // 2024-02-01 gives NIL, 13:45:00 exactly and 20:00:00 that day give the first, and 2030 gives
  // the second. GETVERSION goes by an id counted from 1: id 2 is Version::11, and id 3 is NIL
  // without an error. With a maximum of 2 the third version pushes out the oldest; ids are not
  // renumbered, so id 1 then gives NIL.
  EXPECT_EQ(run(c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                c + "STARTVERSIONING CLASS(hr::Person) 1 FALSE\n" +
                c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                i + "GETALLVERSIONS OBJ(hr::Person, 1)\n" +
                i + "GETCURRENTVERSION OBJ(hr::Person, 1)\n" +
                i + "VERSIONUP OBJ(hr::Person, 1) \"first\" \"v1\" NIL\n" +
                "@clock TS\"2024-03-01 10:00:00\"\n" +
                i + "VERSIONUP OBJ(hr::Person, 1) NIL NIL 5\n" +
                i + "GETALLVERSIONS OBJ(hr::Person, 1)\n" +
                i + "GETVERSION OBJ(hr::Person, 1) 2\n" +
                i + "GETVERSION OBJ(hr::Person, 1) 3\n" +
                i + "GETVERSIONBYNAME OBJ(hr::Person, 1) \"v1\"\n" +
                i + "GETVERSIONBYTIME OBJ(hr::Person, 1) TS\"2024-02-01 00:00:00\"\n" +
                i + "GETVERSIONBYTIME OBJ(hr::Person, 1) TS\"2024-02-29 13:45:00\"\n" +
                i + "GETVERSIONBYTIME OBJ(hr::Person, 1) TS\"2024-02-29 20:00:00\"\n" +
                i + "GETVERSIONBYTIME OBJ(hr::Person, 1) TS\"2030-01-01 00:00:00\"\n" +
                i + "GETFIRSTVERSION OBJ(hr::Person, 1)\n" +
                i + "GETLASTVERSION OBJ(hr::Person, 1)\n" +
                c + "SETMAXVERSIONCOUNT CLASS(hr::Person) 2\n" +
                i + "VERSIONUP OBJ(hr::Person, 1) NIL \"v3\" NIL\n" +
                i + "GETALLVERSIONS OBJ(hr::Person, 1)\n" +
                i + "GETVERSION OBJ(hr::Person, 1) 1\n" +
                c + "VERSIONUP CLASS(hr::Person) NIL \"c1\" NIL\n" +
                c + "GETLASTVERSIONS CLASS(hr::Person)\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) TRUE SET{\"name\", \"age\"}\n" +
                c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) FALSE SET{\"nosuch\"}\n" +
                c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                c + "SUSPENDVERSIONING CLASS(hr::Person)\n" +
                c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                i + "GETCURRENTVERSION OBJ(hr::Person, 1)\n" +
                c + "RESUMEVERSIONING CLASS(hr::Person)\n" +
                c + "ENDVERSIONING CLASS(hr::Person)\n" +
                c + "GETVERSIONINGINFO CLASS(hr::Person)\n" +
                i + "GETALLVERSIONS OBJ(hr::Person, 1)\n"),
            "line 3: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[0, NIL, NIL, NIL, NIL]\n"
            "line 4: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 0\n"
            "line 5: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[1, 1, FALSE, NIL, NIL]\n"
            "line 6: VQL_MTD_VQL_COMPOSITE2_I_GETALLVERSIONS -> status 0\n"
            "  result: Bag{}\n"
            "line 7: VQL_MTD_VQL_COMPOSITE2_I_GETCURRENTVERSION -> status 0\n"
            "  result: NIL\n"
            "line 8: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 0\n"
            "  result: systemCF::Version::10\n"
            "line 10: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 0\n"
            "  result: systemCF::Version::11\n"
            "line 11: VQL_MTD_VQL_COMPOSITE2_I_GETALLVERSIONS -> status 0\n"
            "  result: Bag{systemCF::Version::10, systemCF::Version::11}\n"
            "line 12: VQL_MTD_VQL_COMPOSITE2_I_GETVERSION -> status 0\n"
            "  result: systemCF::Version::11\n"
            "line 13: VQL_MTD_VQL_COMPOSITE2_I_GETVERSION -> status 0\n"
            "  result: NIL\n"
            "line 14: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYNAME -> status 0\n"
            "  result: systemCF::Version::10\n"
            "line 15: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME -> status 0\n"
            "  result: NIL\n"
            "line 16: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME -> status 0\n"
            "  result: systemCF::Version::10\n"
            "line 17: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME -> status 0\n"
            "  result: systemCF::Version::10\n"
            "line 18: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME -> status 0\n"
            "  result: systemCF::Version::11\n"
            "line 19: VQL_MTD_VQL_COMPOSITE2_I_GETFIRSTVERSION -> status 0\n"
            "  result: systemCF::Version::10\n"
            "line 20: VQL_MTD_VQL_COMPOSITE2_I_GETLASTVERSION -> status 0\n"
            "  result: systemCF::Version::11\n"
            "line 21: VQL_MTD_VQL_COMPOSITE2_C_SETMAXVERSIONCOUNT -> status 0\n"
            "line 22: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 0\n"
            "  result: systemCF::Version::12\n"
            "line 23: VQL_MTD_VQL_COMPOSITE2_I_GETALLVERSIONS -> status 0\n"
            "  result: Bag{systemCF::Version::11, systemCF::Version::12}\n"
            "line 24: VQL_MTD_VQL_COMPOSITE2_I_GETVERSION -> status 0\n"
            "  result: NIL\n"
            "line 25: VQL_MTD_VQL_COMPOSITE2_C_VERSIONUP -> status 0\n"
            "  result: systemCF::Version::14\n"
            "line 26: VQL_MTD_VQL_COMPOSITE2_C_GETLASTVERSIONS -> status 0\n"
            "  result: systemCF::Version::14\n"
            "line 27: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 0\n"
            "line 28: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[1, 1, TRUE, Set{\"name\", \"age\"}, 2]\n"
            "line 29: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 0\n"
            "line 30: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[1, 1, FALSE, NIL, 2]\n"
            "line 31: VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING -> status 0\n"
            "line 32: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[2, 1, FALSE, NIL, 2]\n"
            "line 33: VQL_MTD_VQL_COMPOSITE2_I_GETCURRENTVERSION -> status 0\n"
            "  result: systemCF::Version::12\n"
            "line 34: VQL_MTD_VQL_COMPOSITE2_C_RESUMEVERSIONING -> status 0\n"
            "line 35: VQL_MTD_VQL_COMPOSITE2_C_ENDVERSIONING -> status 0\n"
            "line 36: VQL_MTD_VQL_COMPOSITE2_C_GETVERSIONINGINFO -> status 0\n"
            "  result: tuple(219)[0, NIL, NIL, NIL, 2]\n"
            "line 37: VQL_MTD_VQL_COMPOSITE2_I_GETALLVERSIONS -> status 1204677\n"
            "  report: E 1204677 versioning is off [vql_RovINfGetVersion]\n");
}

// The steps are ordered by the state they need. Bad calls of STARTVERSIONING come first and leave
// versioning off, as the SUSPENDVERSIONING after them shows with 1204677. A good start then turns
// it on for the refusals that need it, such as 1204678 for a second start. The suspension comes
// last because it stops VERSIONUP with 1204679; reading stays possible in that state, as the life
// test shows with GETCURRENTVERSION.
TEST_F(Versioning, RefusalsOfTheSwitchesAndFetches) {
  const std::string c = kC, i = kI;
  // A NIL class goes before the tests of the other arguments: STARTVERSIONING NIL 7 NIL has status
  // 0 although mode 2 is refused for a class, and SETMAXVERSIONCOUNT NIL 1 passes although 1 is
  // too low for one. AUTOVERSIONING tests the property names when it is turned on and refuses
  // "nosuch"; when it is turned off, in the life test, the same name is accepted and no list is
  // kept. Versioning is on for each class by itself, so the object of hr::Dept is refused with
  // 1204677 while hr::Person is started.
  EXPECT_EQ(run(c + "STARTVERSIONING CLASS(hr::Person) 2 TRUE\n" +
                c + "STARTVERSIONING CLASS(hr::Person) 1 NIL\n" +
                c + "STARTVERSIONING CLASS(hr::Point) 0 TRUE\n" +
                c + "SUSPENDVERSIONING CLASS(hr::Person)\n" +
                c + "STARTVERSIONING NIL 7 NIL\n" +
                c + "SETMAXVERSIONCOUNT NIL 1\n" +
                c + "AUTOVERSIONING NIL NIL\n" +
                c + "STARTVERSIONING CLASS(hr::Person) 0 TRUE\n" +
                c + "STARTVERSIONING CLASS(hr::Person) 0 TRUE\n" +
                c + "SETMAXVERSIONCOUNT CLASS(hr::Person) 1\n" +
                c + "SETMAXVERSIONCOUNT CLASS(hr::Person) NIL\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) NIL SET{\"name\"}\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) TRUE SET{\"nosuch\"}\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) TRUE SET{\"9lives\"}\n" +
                c + "AUTOVERSIONING CLASS(hr::Person) TRUE EMPTY\n" +
                i + "GETVERSION OBJ(hr::Person, 1) \"1\"\n" +
                i + "GETVERSION OBJ(hr::Person, 1) NIL\n" +
                i + "GETVERSIONBYTIME OBJ(hr::Person, 1) NIL\n" +
                i + "GETVERSIONBYNAME NIL \"v\"\n" +
                i + "GETALLVERSIONS OBJ(hr::Person, 3)\n" +
                i + "VERSIONUP OBJ(hr::Person, 1) NIL \"9v\" NIL\n" +
                i + "VERSIONUP OBJ(hr::Dept, 6) NIL NIL NIL\n" +
                c + "SUSPENDVERSIONING CLASS(hr::Person)\n" +
                c + "SUSPENDVERSIONING CLASS(hr::Person)\n" +
                i + "VERSIONUP OBJ(hr::Person, 1) NIL NIL NIL\n"),
            "line 3: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 1204653\n"
            "  report: E 1204653 argument value not allowed [VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING] {\"mode\"}\n"
            "line 4: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING] {\"delta\"}\n"
            "line 5: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 1204433\n"
            "  report: E 1204433 method not supported []\n"
            "line 6: VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING -> status 1204677\n"
            "  report: E 1204677 versioning is off [VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING]\n"
            "line 7: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 0\n"
            "line 8: VQL_MTD_VQL_COMPOSITE2_C_SETMAXVERSIONCOUNT -> status 0\n"
            "  result: NIL\n"
            "line 9: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 0\n"
            "line 10: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 0\n"
            "line 11: VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING -> status 1204678\n"
            "  report: E 1204678 versioning is started already [VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING]\n"
            "line 12: VQL_MTD_VQL_COMPOSITE2_C_SETMAXVERSIONCOUNT -> status 1204695\n"
            "  report: E 1204695 the maximum version count is 1 or less [VQL_MTD_VQL_COMPOSITE2_C_SETMAXVERSIONCOUNT] "
            "{\"maxCount\"}\n"
            "line 13: VQL_MTD_VQL_COMPOSITE2_C_SETMAXVERSIONCOUNT -> status 0\n"
            "line 14: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING] {\"start\"}\n"
            "line 15: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 1205042\n"
            "  report: E 1205042 no such property [VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING] {\"nosuch\"}\n"
            "line 16: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 1205075\n"
            "  report: E 1205075 bad characters in the property name [VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING] "
            "{\"9lives\"}\n"
            "line 17: VQL_MTD_VQL_COMPOSITE2_C_AUTOVERSIONING -> status 0\n"
            "line 18: VQL_MTD_VQL_COMPOSITE2_I_GETVERSION -> status 1204996\n"
            "  report: E 1204996 second operand or value invalid [vql_RovINfGetVersionBy] {\"id\"}\n"
            "line 19: VQL_MTD_VQL_COMPOSITE2_I_GETVERSION -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [vql_RovINfGetVersionBy] {\"id\"}\n"
            "line 20: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYTIME] {\"time\"}\n"
            "line 21: VQL_MTD_VQL_COMPOSITE2_I_GETVERSIONBYNAME -> status 0\n"
            "  result: NIL\n"
            "line 22: VQL_MTD_VQL_COMPOSITE2_I_GETALLVERSIONS -> status 1204680\n"
            "  report: E 1204680 the object's version manager cannot be had [vql_RovINfGetVersion]\n"
            "line 23: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 1204696\n"
            "  report: E 1204696 bad characters in the version name [vql_RovINfVersionUp] {\"9v\"}\n"
            "line 24: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 1204677\n"
            "  report: E 1204677 versioning is off [vql_RovINfVersionUp]\n"
            "line 25: VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING -> status 0\n"
            "line 26: VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING -> status 1204679\n"
            "  report: E 1204679 versioning is suspended [VQL_MTD_VQL_COMPOSITE2_C_SUSPENDVERSIONING] "
            "{\"suspendVersioning\"}\n"
            "line 27: VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP -> status 1204679\n"
            "  report: E 1204679 versioning is suspended [vql_RovINfVersionUp] {\"newVersion\"}\n");
}

// Every row of the maps, by the status the version manager is made to answer.
TEST_F(Versioning, EveryRowOfTheMaps) {
  const ValueCell person = cls(1025), ann = values().object(3, 1025, 1025), nil = values().nil();
  // The rows count on versioning being on and on the object having a version to find. ASSERT ends
  // the test here if that fails, since the rows would then say nothing about the maps.
  ASSERT_EQ(kyttest::call("VQL_MTD_VQL_COMPOSITE2_C_STARTVERSIONING", {person, values().integer(0), flag(true)}).status, 0);
  // Called with the object alone, where the scripts pass three more arguments, so the trailing
  // ones may be left out.
  ASSERT_EQ(kyttest::call("VQL_MTD_VQL_COMPOSITE2_I_VERSIONUP", {ann}).status, 0);
  struct Case {
    // Holds its own text because the names are joined from a prefix and an operation; a char
    // pointer into such a temporary would dangle once the table is built.
    std::string method;
    std::vector<ValueCell> args;
    // A function that the method calls on its way, whose answer is replaced by status.
    const char *function;
    int status;
    // What the caller gets, both as the call's status and as the code of the report. Status
    // 1183999 comes back unchanged from places such as ENDVERSIONING, but it turns into 1204503
    // behind vql_OtlVMGetVMIns and into 1204703 behind vql_OtlVMVersionUp.
    int code;
    // With 1204679 the insert names the operation that was stopped, so GETCURRENTVERSION and
    // GETLASTVERSION differ here for the same answer of vql_OtlVMGetVMIns.
    const char *insert;  // "" for none
    // GETVERSION calls vql_OtlClGetSelector more than once, and the answer 1205042 with "id"
    // belongs to the second call, so those rows set 2.
    int nth = 1;         // the call of function that answers status
  };
  const std::string c = kC, i = kI;
  // The STARTVERSIONING rows run although versioning is on already. The replaced answer of
  // vql_OtlVMStart decides, so 1183808 gives 1204676 and not the 1204678 of an ordinary second
  // start. A new row has to leave versioning on and the version in place, because the rows after
  // it need both. AUTOVERSIONING is given a Set with one name where the count of the Set or the
  // lookup of its member is to fail, and nil where neither matters.
  const Case cases[] = {
      {c + "SUSPENDVERSIONING", {person}, "vql_OtlVMSuspend", 1183808, 1204676, ""},
      {c + "RESUMEVERSIONING", {person}, "vql_OtlVMResume", 1183818, 1204677, ""},
      {c + "ENDVERSIONING", {person}, "vql_OtlVMEnd", 1183936, 1204679, "endVersioning"},
      {c + "RESUMEVERSIONING", {person}, "vql_OtlVMResume", 1183936, 1204679, "resumeVersioning"},
      {c + "AUTOVERSIONING", {person, flag(true), nil}, "vql_OtlVMAutoVersioning", 1183936, 1204679, "autoVersioning"},
      {c + "SETMAXVERSIONCOUNT", {person, nil}, "vql_OtlVMSetMaxVersionCount", 1183936, 1204679, "setMaxVersionCount"},
      {c + "ENDVERSIONING", {person}, "vql_OtlVMEnd", 1183999, 1183999, ""},
      {c + "STARTVERSIONING", {person, values().integer(1), flag(false)}, "vql_OtlVMStart", 1183808, 1204676, ""},
      {c + "STARTVERSIONING", {person, values().integer(1), flag(false)}, "vql_OtlVMStart", 1183818, 1204677, ""},
      {c + "STARTVERSIONING", {person, values().integer(1), flag(false)}, "vql_OtlVMStart", 1183999, 1183999, ""},
      {c + "GETVERSIONINGINFO", {person}, "vql_OtlVMGetVersionInfo", 1183999, 1183999, ""},
      {c + "GETVERSIONINGINFO", {person}, "vql_OtlGetOidvalinfo", 1183999, 1183999, ""},
      {c + "AUTOVERSIONING", {person, flag(true), values().collection(KYT_SET, KYT_STRING, {values().string("name")})}, "vql_OtlStCount", 1184078,
       1204996, "propNames"},
      {c + "AUTOVERSIONING", {person, flag(true), values().collection(KYT_SET, KYT_STRING, {values().string("name")})}, "vql_OtlClGetSelector",
       1183999, 1183999, ""},
      {i + "GETCURRENTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183769, 1204680, ""},
      {i + "GETCURRENTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183968, 1204680, ""},
      {i + "GETCURRENTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183818, 1204677, ""},
      {i + "GETCURRENTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183936, 1204679, "getCurrentVersion"},
      {i + "GETLASTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183936, 1204679, "getLastVersion"},
      {i + "GETCURRENTVERSION", {ann}, "vql_OtlVMGetVMIns", 1183999, 1204503, ""},
      {i + "VERSIONUP", {ann}, "vql_OtlVMVersionUp", 1183808, 1204676, ""},
      {i + "VERSIONUP", {ann}, "vql_OtlVMVersionUp", 1183818, 1204677, ""},
      {i + "VERSIONUP", {ann}, "vql_OtlVMVersionUp", 1183999, 1204703, ""},
      {i + "GETVERSION", {ann, values().integer(1)}, "vql_OtlClGetSelector", 1183836, 1205042, "id", 2},
      {i + "GETVERSION", {ann, values().integer(1)}, "vql_OtlClGetSelector", 1183999, 1183999, "", 2},
      {i + "GETVERSION", {ann, values().integer(1)}, "vql_OtlStOpenScan", 1183999, 1183999, ""},
      {i + "GETVERSION", {ann, values().integer(1)}, "vql_OtlStGet", 1183999, 1183999, ""},
      {i + "GETVERSIONBYTIME", {ann, values().timestamp(2024, 2, 29, 0, 0, 0, 0)}, "vql_RvbGetLocale", 1183999, 1183999, ""},
  };
  for (const Case &k : cases) {
    // Method names repeat in the table, so the function and the status are added to tell the rows
    // apart.
    SCOPED_TRACE(k.method + " " + k.function + " " + std::to_string(k.status));
    // The fault is passed with this one call and holds for the nth time the function is called in
    // it.
    auto r = kyttest::call(k.method, k.args, {.faults = {{k.function, k.nth, k.status}}});
    EXPECT_EQ(r.status, k.code);
    // One report and no more: the method puts its own code in place of the lower status instead of
    // adding a second report. The check also guards the index below. As ASSERT leaves the test,
    // the rows after a failing one are not run.
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, k.code);
    // An empty insert points at its terminating zero, which makes this false; the report must then
    // have no inserts at all.
    if (*k.insert) {
      // Checked before the index is used, and it also catches an insert too many.
      ASSERT_EQ(r.reports[0].inserts.size(), 1u);
      EXPECT_EQ(r.reports[0].inserts[0].text, k.insert);
    } else {
      EXPECT_TRUE(r.reports[0].inserts.empty());
    }
  }
}

// A suite of its own for copying, deleting, printing and in-place edits, on the same fixture base
// and through the same run().
class Instances : public schematest::WithFixture {};

// Shows one copy from its making to its end. The first delete succeeds and the second is refused
// with 1183942, which proves that the instance is gone. Copying object 3 gets the same code, so
// the fixture holds it as a deleted instance. NIL in place of the object gives status 0 and a NIL
// result.
TEST_F(Instances, CopyDeleteClassAndPrint) {
  // The copy gets an object number of its own, 9, which the script keeps in c and passes on as $c;
  // printing it shows that the name, age and tags were carried over. The expected text for vql0792
  // carries the name VQL_MTD_COMPOSITE_I_GETINSTOCLASS, under which that function answers. It
  // gives an object's class, and NIL for NIL. The last step passes NIL where the other PRINT call
  // passes TRUE, and this is refused instead of being taken as FALSE.
  EXPECT_EQ(run("c = VQL_MTD_COMPOSITE_I_COPY OBJ(hr::Person, 1)\n"
                "VQL_MTD_COMPOSITE_I_PRINT $c TRUE\n"
                "VQL_MTD_COMPOSITE_I_DELETE $c\n"
                "VQL_MTD_COMPOSITE_I_DELETE $c\n"
                "VQL_MTD_COMPOSITE_I_COPY OBJ(hr::Person, 3)\n"
                "VQL_MTD_COMPOSITE_I_COPY NIL\n"
                "VQL_MTD_COMPOSITE_I_DELETE NIL\n"
                "vql0792 OBJ(hr::Manager, 5)\n"
                "vql0792 CLASS(hr::Manager)\n"
                "vql0792 NIL\n"
                "VQL_MTD_COMPOSITE_I_PRINT OBJ(hr::from, 8) NIL\n"),
            "line 3: VQL_MTD_COMPOSITE_I_COPY -> status 0\n"
            "  result: hr::Person::9\n"
            "line 4: VQL_MTD_COMPOSITE_I_PRINT -> status 0\n"
            "  output: hr::Person::9 {\n"
            "  output:     name = \"Ann\",\n"
            "  output:     age = 41,\n"
            "  output:     tags = Set{ \"a\", \"b\" },\n"
            "  output:     scores = NIL,\n"
            "  output:     lucky = NIL\n"
            "  output: }\n"
            "line 5: VQL_MTD_COMPOSITE_I_DELETE -> status 0\n"
            "line 6: VQL_MTD_COMPOSITE_I_DELETE -> status 1183942\n"
            "  report: E 1183942 the instance was deleted [VQL_MTD_COMPOSITE_I_DELETE]\n"
            "line 7: VQL_MTD_COMPOSITE_I_COPY -> status 1183942\n"
            "  report: E 1183942 the instance was deleted [VQL_MTD_COMPOSITE_I_COPY]\n"
            "line 8: VQL_MTD_COMPOSITE_I_COPY -> status 0\n"
            "  result: NIL\n"
            "line 9: VQL_MTD_COMPOSITE_I_DELETE -> status 0\n"
            "  result: NIL\n"
            "line 10: VQL_MTD_COMPOSITE_I_GETINSTOCLASS -> status 0\n"
            "  result: hr::Manager\n"
            "line 11: VQL_MTD_COMPOSITE_I_GETINSTOCLASS -> status 0\n"
            "  result: {3, 0, 1}\n"
            "line 12: VQL_MTD_COMPOSITE_I_GETINSTOCLASS -> status 0\n"
            "  result: NIL\n"
            "line 13: VQL_MTD_COMPOSITE_I_PRINT -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_I_PRINT] {\"targetClass\"}\n");
}

// The calls work on the same two objects in turn, so a result can depend on the calls before it.
// The PRINT calls at the end prove that the refused edits changed nothing: Person 1 ends with
// lucky = Set{ 3 } and tags = Set{ "b" }, Manager 5 with grades = Set{ 1, 2, 7 }.
TEST_F(Instances, DirectAddAndRemove) {
  // The blank at the end of each name separates it from the arguments joined on below.
  const std::string add = "VQL_MTD_COMPOSITE_I_DIRECTADD ", rm = "VQL_MTD_COMPOSITE_I_DIRECTREMOVE ";
  // 2.5 is stored as 3, so adding 3 right after it is a duplicate and gets 1205152. EMPTY and NIL
  // as the element have codes of their own, 1204995 and 1204652, while a tuple or a String does
  // not fit the property and gets 1205151. Integer 7 goes into grades after conversion, but 700000
  // is out of range for it. Removing "zz", which tags does not hold, is no error, unlike adding a
  // value that is there already. A NIL object gives status 0 and no edit.
  EXPECT_EQ(run(add + "OBJ(hr::Person, 1) \"lucky\" 2.5\n" +         // converted before the test
                add + "OBJ(hr::Person, 1) \"lucky\" 3\n" +
                add + "OBJ(hr::Person, 1) \"lucky\" EMPTY\n" +
                add + "OBJ(hr::Person, 1) \"lucky\" NIL\n" +
                add + "OBJ(hr::Person, 1) \"lucky\" TUPLE(hr::Point){1, 2}\n" +
                add + "OBJ(hr::Person, 1) \"lucky\" \"x\"\n" +
                add + "OBJ(hr::Person, 1) \"name\" \"x\"\n" +
                add + "OBJ(hr::Person, 1) \"count\" 1\n" +
                add + "OBJ(hr::Person, 1) \"scores\" 1\n" +
                add + "OBJ(hr::Person, 1) \"nosuch\" 1\n" +
                add + "OBJ(hr::Person, 1) \"select\" 1\n" +
                add + "OBJ(hr::Person, 1) NIL 1\n" +
                add + "OBJ(hr::Manager, 5) \"grades\" 7\n" +      // an Integer into a Set of Short
                add + "OBJ(hr::Manager, 5) \"grades\" 700000\n" +
                add + "NIL \"grades\" 7\n" +
                rm + "OBJ(hr::Person, 1) \"tags\" \"a\"\n" +
                rm + "OBJ(hr::Person, 1) \"tags\" \"zz\"\n" +
                "VQL_MTD_COMPOSITE_I_PRINT OBJ(hr::Person, 1) TRUE\n" +
                "VQL_MTD_COMPOSITE_I_PRINT OBJ(hr::Manager, 5) TRUE\n"),
            "line 3: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 0\n"
            "line 4: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205152\n"
            "  report: E 1205152 the Set holds the value already [VQL_MTD_COMPOSITE_I_DIRECTADD]\n"
            "line 5: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1204995\n"
            "  report: E 1204995 required argument is EMPTY [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"element\"}\n"
            "line 6: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1204652\n"
            "  report: E 1204652 element not added [VQL_MTD_COMPOSITE_I_DIRECTADD]\n"
            "line 7: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205151\n"
            "  report: E 1205151 the value does not fit the property [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"lucky\"}\n"
            "line 8: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205151\n"
            "  report: E 1205151 the value does not fit the property [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"lucky\"}\n"
            "line 9: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205154\n"
            "  report: E 1205154 no collection-valued instance property [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"name\"}\n"
            "line 10: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205154\n"
            "  report: E 1205154 no collection-valued instance property [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"count\"}\n"
            "line 11: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1204619\n"
            "  report: E 1204619 the property is Array-valued [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"scores\"}\n"
            "line 12: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205042\n"
            "  report: E 1205042 no such property [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"nosuch\"}\n"
            "line 13: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1205019\n"
            "  report: E 1205019 the property name is a reserved word [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"select\"}\n"
            "line 14: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"propName\"}\n"
            "line 15: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 0\n"
            "line 16: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 1204997\n"
            "  report: E 1204997 value out of range of the type [VQL_MTD_COMPOSITE_I_DIRECTADD] {\"element\"}\n"
            "line 17: VQL_MTD_COMPOSITE_I_DIRECTADD -> status 0\n"
            "line 18: VQL_MTD_COMPOSITE_I_DIRECTREMOVE -> status 0\n"
            "line 19: VQL_MTD_COMPOSITE_I_DIRECTREMOVE -> status 0\n"
            "line 20: VQL_MTD_COMPOSITE_I_PRINT -> status 0\n"
            "  output: hr::Person::1 {\n"
            "  output:     name = \"Ann\",\n"
            "  output:     age = 41,\n"
            "  output:     tags = Set{ \"b\" },\n"
            "  output:     scores = NIL,\n"
            "  output:     lucky = Set{ 3 }\n"
            "  output: }\n"
            "line 21: VQL_MTD_COMPOSITE_I_PRINT -> status 0\n"
            "  output: hr::Manager::5 {\n"
            "  output:     name = \"Cy\",\n"
            "  output:     age = 50,\n"
            "  output:     tags = NIL,\n"
            "  output:     scores = NIL,\n"
            "  output:     lucky = NIL,\n"
            "  output:     level = NIL,\n"
            "  output:     grades = Set{ 1, 2, 7 }\n"
            "  output: }\n");
}

// Makes the functions under the instance methods answer chosen statuses and checks which code each
// method turns them into. It works like EveryRowOfTheMaps, but does not look at inserts.
TEST_F(Instances, TheMapsOfTheInstanceMethods) {
  // The property lucky takes integers, so the value 1 in the rows gives no refusal of its own and
  // the fault alone decides the outcome.
  const ValueCell ann = values().object(3, 1025, 1025), lucky = values().string("lucky");
  struct Case {
    // A plain pointer is enough here, because the names are whole literals that live as long as
    // the program.
    const char *method;
    std::vector<ValueCell> args;
    const char *function;
    int status;
    int code;
  };
  // The code depends on the method as well as on the status: 1183954 becomes 1205192 on adding and
  // 1205193 on removing, and 1183808 becomes 1204439 here but 1204676 in the versioning table. The
  // other way round, 1183896 and 1183955 both end as 1205237 for a copy. Two failures of
  // vql_RvbConvert3 are kept apart, 1205151 for a value that does not fit the property and 1204996
  // for an invalid one. 1183999 comes back unchanged.
  const Case cases[] = {
      {"VQL_MTD_COMPOSITE_I_COPY", {ann}, "vql_OtlIsCopyIns", 1183896, 1205237},
      {"VQL_MTD_COMPOSITE_I_COPY", {ann}, "vql_OtlIsCopyIns", 1183955, 1205237},
      {"VQL_MTD_COMPOSITE_I_DELETE", {ann}, "vql_OtlIsDelIns", 1183894, 1205191},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_OtlIsAddMltInsProp", 1184710, 1205152},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_OtlIsAddMltInsProp", 1183954, 1205192},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_OtlClGetClassInfo", 1183808, 1204439},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_RvbConvert3", 1204922, 1205151},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_RvbConvert3", 1204955, 1204996},
      {"VQL_MTD_COMPOSITE_I_DIRECTADD", {ann, lucky, values().integer(1)}, "vql_OtlPinOidvalinfo", 1183999, 1183999},
      {"VQL_MTD_COMPOSITE_I_DIRECTREMOVE", {ann, lucky, values().integer(1)}, "vql_OtlIsRmvMltInsProp", 1183954, 1205193},
      {"VQL_MTD_COMPOSITE_I_DIRECTREMOVE", {ann, lucky, values().integer(1)}, "vql_OtlIsRmvMltInsProp", 1183999, 1183999},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + k.function + " " + std::to_string(k.status));
    // The fault is fixed on the first call of the function; a row for a later call would need a
    // field like nth in the versioning table.
    auto r = kyttest::call(k.method, k.args, {.faults = {{k.function, 1, k.status}}});
    EXPECT_EQ(r.status, k.code);
    // Has to hold before reports[0] is read, and it makes sure that the method reports a failure
    // only once.
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, k.code);
  }
}

}  // namespace
