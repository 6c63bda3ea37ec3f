// The owner, privileges, lock mode and library of a class, and the locks of an object, through
// the checked call on the fixture hr: scripts with whole expected texts, every refusal that goes
// to the security reporter, every row of the lock maps by fault injection, and the shared
// privilege list in its class and family forms.
#include <kytmethod/privileges.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <string>

#include "checked.h"
#include "schema_support.h"
#include "scripts.h"

namespace {

std::string run(const std::string &lines) { return kyttest::runWithoutSites("@fixture hr\n" + lines); }

// Common start of the class method names. The tests copy it into a std::string, because two
// character pointers cannot be joined with +.
constexpr const char *kC = "VQL_MTD_VQL_COMPOSITE2_C_";

// A Bag of privilege tuples as kythost shows it.
std::string shown(const ValueCell &bag) {
  // Builds the same form the scripts print, such as tuple(224)["bob", "read", TRUE, "fam",
  // "Person", 1], so lists read directly and lists read through a script can be compared by eye.
  std::string out = "Bag{";
  for (const ValueCell &t : kyttest::host().values().elementsOf(bag)) {
    // "Bag{" is four characters long, so a longer text means that an element has been written
    // already and a comma is due.
    out += out.size() > 4 ? ", " : "";
    out += "tuple(" + std::to_string(t.classNumber) + ")[";
    // The payload is taken as an item list without a test, so the Bag must hold nothing but
    // tuples.
    const auto *info = static_cast<const OidValueInfo *>(t.payload.p);
    for (int32_t i = 0; i < info->count; ++i) {
      const ValueCell &v = info->items[i].value;
      out += i ? ", " : "";
      // Strings get quotes and Booleans become words here. Everything else, such as NIL or an
      // Integer, is left to the host's renderer.
      if (v.classNumber == KYT_STRING) out += "\"" + std::string(static_cast<const char *>(v.payload.p)) + "\"";
      else if (v.classNumber == KYT_BOOLEAN) out += v.payload.b ? "TRUE" : "FALSE";
      else out += kythost::render(v);
    }
    out += "]";
  }
  return out + "}";
}

class Privileges : public schematest::WithFixture {};

// One script whose calls build on each other, so their order matters: a privilege is added, added
// again, listed, removed and listed once more.
TEST_F(Privileges, OwnerAndPrivilegesOfAClass) {
  const std::string c = kC;
  // The same ADDPRIVILEGE twice answers 1 and then 0, as the second changes nothing. A negative
  // privilege given NIL as its last argument is listed with 0, and removing it with 1 answers 0
  // and leaves it in the second list. The refused fin::Ledger gives an S report with status 0 and
  // a NIL result, while a NIL argument gives an E report and an error status. With a NIL receiver
  // the NIL arguments go unreported.
  EXPECT_EQ(run(c + "GETOWNERNAME CLASS(hr::Person)\n" +
                c + "GETOWNERNAME CLASS(systemCF::Integer)\n" +
                c + "GETOWNERNAME NIL\n" +
                c + "ADDPRIVILEGE CLASS(hr::Person) \"bob\" \"read\" 3\n" +
                c + "ADDPRIVILEGE CLASS(hr::Person) \"bob\" \"read\" 3\n" +
                c + "ADDNEGATIVEPRIVILEGE CLASS(hr::Person) \"eve\" \"write\" NIL\n" +
                c + "GETPRIVINFO CLASS(hr::Person) FALSE\n" +
                c + "REMOVEPRIVILEGE CLASS(hr::Person) \"bob\" \"read\" 3\n" +
                c + "REMOVENEGATIVEPRIVILEGE CLASS(hr::Person) \"eve\" \"write\" 1\n" +
                c + "GETPRIVINFO CLASS(hr::Person) NIL\n" +
                c + "GETPRIVINFO CLASS(hr::Dept) TRUE\n" +
                c + "ADDPRIVILEGE CLASS(fin::Ledger) \"bob\" \"read\" 3\n" +
                c + "ADDPRIVILEGE CLASS(hr::Person) NIL \"read\" 3\n" +
                c + "REMOVEPRIVILEGE CLASS(hr::Person) \"bob\" NIL 3\n" +
                c + "ADDPRIVILEGE NIL NIL NIL NIL\n"),
            "line 2: VQL_MTD_VQL_COMPOSITE2_C_GETOWNERNAME -> status 0\n"
            "  result: \"ann\"\n"
            "line 3: VQL_MTD_VQL_COMPOSITE2_C_GETOWNERNAME -> status 0\n"
            "  result: NIL\n"
            "line 4: VQL_MTD_VQL_COMPOSITE2_C_GETOWNERNAME -> status 0\n"
            "  result: NIL\n"
            "line 5: VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 6: VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE -> status 0\n"
            "  result: 0\n"
            "line 7: VQL_MTD_VQL_COMPOSITE2_C_ADDNEGATIVEPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 8: VQL_MTD_VQL_COMPOSITE2_C_GETPRIVINFO -> status 0\n"
            "  result: Bag{tuple(224)[\"bob\", \"read\", TRUE, \"fam\", \"Person\", 3], "
            "tuple(224)[\"eve\", \"write\", FALSE, \"fam\", \"Person\", 0]}\n"
            "line 9: VQL_MTD_VQL_COMPOSITE2_C_REMOVEPRIVILEGE -> status 0\n"
            "  result: 1\n"
            "line 10: VQL_MTD_VQL_COMPOSITE2_C_REMOVENEGATIVEPRIVILEGE -> status 0\n"
            "  result: 0\n"
            "line 11: VQL_MTD_VQL_COMPOSITE2_C_GETPRIVINFO -> status 0\n"
            "  result: Bag{tuple(224)[\"eve\", \"write\", FALSE, \"fam\", \"Person\", 0]}\n"
            "line 12: VQL_MTD_VQL_COMPOSITE2_C_GETPRIVINFO -> status 0\n"
            "  result: Bag{}\n"
            "line 13: VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE -> status 0\n"
            "  result: NIL\n"
            "  report: S 1224866 reading the value is refused [VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE]\n"
            "line 14: VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE -> status 1204993\n"
            "  result: NIL\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE] {\"roleOrUser\"}\n"
            "line 15: VQL_MTD_VQL_COMPOSITE2_C_REMOVEPRIVILEGE -> status 1204993\n"
            "  result: NIL\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_C_REMOVEPRIVILEGE] "
            "{\"operation\"}\n"
            "line 16: VQL_MTD_VQL_COMPOSITE2_C_ADDPRIVILEGE -> status 0\n"
            "  result: NIL\n");
}

// Runs the class calls and then the object locks in one script, so that a lock status can be read
// before and after the checkout that changes it.
TEST_F(Privileges, LockModeLibraryAndLocks) {
  const std::string c = kC;
  // Object 1 has no lock status at first. After the checkout it shows "lt1" and "main", and the
  // repeated checkout with TRUE only warns, with status 0. Object 4 is refused, and its status
  // names another holder, "lt9" and "grp". LOADLIBRARY differs from its neighbours on a NIL
  // receiver: it reports 1183808, where CHECKOUT returns NIL with status 0.
  EXPECT_EQ(run(c + "SETLOCKMODE CLASS(hr::Person) 1\n" +
                c + "SETLOCKMODE CLASS(hr::Person) 2\n" +
                c + "SETLOCKMODE CLASS(hr::Person) NIL\n" +
                c + "SETLOCKMODE CLASS(hr::Draft) 0\n" +
                c + "LOADLIBRARY CLASS(hr::Person)\n" +
                c + "LOADLIBRARY CLASS(fin::Ledger)\n" +
                c + "LOADLIBRARY NIL\n" +
                "VQL_MTD_COMPOSITE_I_GETLOCKSTATUS OBJ(hr::Person, 1)\n"
                "VQL_MTD_COMPOSITE_I_CHECKOUT OBJ(hr::Person, 1) FALSE\n"
                "VQL_MTD_COMPOSITE_I_CHECKOUT OBJ(hr::Person, 1) TRUE\n"
                "VQL_MTD_COMPOSITE_I_GETLOCKSTATUS OBJ(hr::Person, 1)\n"
                "VQL_MTD_COMPOSITE_I_CHECKOUT OBJ(hr::Person, 4) FALSE\n"
                "VQL_MTD_COMPOSITE_I_GETLOCKSTATUS OBJ(hr::Person, 4)\n"
                "VQL_MTD_COMPOSITE_I_CHECKOUT OBJ(hr::Person, 4) NIL\n"
                "VQL_MTD_COMPOSITE_I_CHECKOUT NIL NIL\n"
                "VQL_MTD_COMPOSITE_I_GETLOCKSTATUS OBJ(hr::Person, 3)\n"),
            "line 2: VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE -> status 0\n"
            "  result: NIL\n"
            "line 3: VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE -> status 1204653\n"
            "  result: NIL\n"
            "  report: E 1204653 argument value not allowed [VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE] {\"mode\"}\n"
            "line 4: VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE -> status 1204993\n"
            "  result: NIL\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE] {\"mode\"}\n"
            "line 5: VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE -> status 1204958\n"
            "  result: NIL\n"
            "  report: E 1204958 the class is not built [VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE]\n"
            "line 6: VQL_MTD_VQL_COMPOSITE2_C_LOADLIBRARY -> status 0\n"
            "line 7: VQL_MTD_VQL_COMPOSITE2_C_LOADLIBRARY -> status 1183777\n"
            "  report: E 1183777 library not found [vql_OtlPcLoadLibrary] {\"lib/fin/fin.so\"}\n"
            "line 8: VQL_MTD_VQL_COMPOSITE2_C_LOADLIBRARY -> status 1183808\n"
            "  report: E 1183808 no such class, or the class was deleted [vql_OtlPcLoadLibrary]\n"
            "line 9: VQL_MTD_COMPOSITE_I_GETLOCKSTATUS -> status 0\n"
            "  result: NIL\n"
            "line 10: VQL_MTD_COMPOSITE_I_CHECKOUT -> status 0\n"
            "line 11: VQL_MTD_COMPOSITE_I_CHECKOUT -> status 0\n"
            "  report: W 1204699 the object is checked out already [VQL_MTD_COMPOSITE_CHECKOUT]\n"
            "line 12: VQL_MTD_COMPOSITE_I_GETLOCKSTATUS -> status 0\n"
            "  result: tuple(221)[\"lt1\", \"main\"]\n"
            "line 13: VQL_MTD_COMPOSITE_I_CHECKOUT -> status 1204683\n"
            "  report: E 1204683 the object is locked [VQL_MTD_COMPOSITE_CHECKOUT] {\"checkout\"}\n"
            "line 14: VQL_MTD_COMPOSITE_I_GETLOCKSTATUS -> status 0\n"
            "  result: tuple(221)[\"lt9\", \"grp\"]\n"
            "line 15: VQL_MTD_COMPOSITE_I_CHECKOUT -> status 1204993\n"
            "  report: E 1204993 required argument is NIL [VQL_MTD_COMPOSITE_CHECKOUT] {\"overwrite\"}\n"
            "line 16: VQL_MTD_COMPOSITE_I_CHECKOUT -> status 0\n"
            "  result: NIL\n"
            "line 17: VQL_MTD_COMPOSITE_I_GETLOCKSTATUS -> status 1183942\n"
            "  result: NIL\n"
            "  report: E 1183942 the instance was deleted [VQL_MTD_COMPOSITE_I_GETLOCKSTATUS]\n");
  // The mode 1 of the first call is still there, so the refused calls with 2 and NIL left the
  // class unchanged.
  EXPECT_EQ(standin::model().cls(3, 1025)->lockMode, 1);
}

// Each answer of the layer that goes to the security reporter: one report, status 0, NIL.
TEST_F(Privileges, RefusalsGoToTheSecurityReporter) {
  // Made once and shared by the rows, since every row calls with the same class, user and
  // operation and varies only the method and the function that fails.
  const ValueCell person = cls(1025), bob = values().string("bob"), read = values().string("read");
  struct Case {
    std::string method;
    std::vector<ValueCell> args;
    const char *function;
  };
  const std::string c = kC;
  // Methods that call the layer more than once appear once for each function listed, because a
  // refusal at any of these steps must end the same way. The positive and negative forms of adding
  // both go through vql_OtlScAddPrivilege.
  const Case cases[] = {
      {c + "GETOWNERNAME", {person}, "vql_OtlClGetClassInfo"},
      {c + "GETOWNERNAME", {person}, "vql_OtlScGetOwnerName"},
      {c + "ADDPRIVILEGE", {person, bob, read, values().integer(1)}, "vql_OtlClGetClassInfo"},
      {c + "ADDPRIVILEGE", {person, bob, read, values().integer(1)}, "vql_OtlScAddPrivilege"},
      {c + "ADDNEGATIVEPRIVILEGE", {person, bob, read, values().integer(1)}, "vql_OtlScAddPrivilege"},
      {c + "REMOVEPRIVILEGE", {person, bob, read, values().integer(1)}, "vql_OtlScRemovePrivilege"},
      {c + "REMOVENEGATIVEPRIVILEGE", {person, bob, read, values().integer(1)}, "vql_OtlClGetClassInfo"},
      {c + "GETPRIVINFO", {person, flag(true)}, "vql_OtlClGetClassInfo"},
      {c + "GETPRIVINFO", {person, flag(true)}, "vql_OtlScGetPrivInfo"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.method + " " + k.function);
    // The named function is made to answer 1224866, so the refusal arises on hr::Person, which the
    // plain scripts can read without one.
    auto r = kyttest::call(k.method, k.args, {.faults = {{k.function, 1, 1224866}}});
    // The caller sees success with NIL, so the report is the only trace of the refusal.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(kythost::render(r.result), "NIL");
    // The report carries the name of the called method as its site, not the name of the function
    // that failed.
    EXPECT_EQ(kyttest::describedWithoutSites(r),
              std::vector<std::string>{"S 1224866 reading the value is refused [" + k.method + "]"});
  }
}

// Every row of the lock maps and the failures the privilege list and the lock tuple report
// themselves, by the status a stand-in function is made to answer.
TEST_F(Privileges, EveryRowOfTheMaps) {
  // ann serves the CHECKOUT rows and dan the GETLOCKSTATUS rows. Both are objects of class 3,
  // 1025, the class that person stands for.
  const ValueCell person = cls(1025), ann = values().object(3, 1025, 1025), dan = values().object(3, 1025, 1028);
  // Gives the privilege list one entry. With an empty list there would be no element to add, and
  // the row that makes vql_OtlStAddVal fail would have nothing to act on.
  ASSERT_EQ(kyttest::call(std::string(kC) + "ADDPRIVILEGE",
                          {person, values().string("bob"), values().string("read"), values().integer(1)})
                .status,
            0);
  struct Case {
    std::string method;
    std::vector<ValueCell> args;
    const char *function;
    int status;
    const char *report;  // without its site
  };
  const std::string c = kC;
  // The lock maps turn both 1183772 and 1183773 into 1204683 with the operation's name as
  // argument. A status outside the map, such as 1183999, is reported under its own number. The
  // site tells who reports: failures while building the privilege list or the lock tuple carry the
  // helper's name, not the method's.
  const Case cases[] = {
      {"VQL_MTD_COMPOSITE_I_CHECKOUT", {ann, flag(false)}, "vql_OtlLTCheckOut", 1183772,
       "E 1204683 the object is locked [VQL_MTD_COMPOSITE_CHECKOUT] {\"checkout\"}"},
      {"VQL_MTD_COMPOSITE_I_CHECKOUT", {ann, flag(false)}, "vql_OtlLTCheckOut", 1183773,
       "E 1204683 the object is locked [VQL_MTD_COMPOSITE_CHECKOUT] {\"checkout\"}"},
      {"VQL_MTD_COMPOSITE_I_CHECKOUT", {ann, flag(false)}, "vql_OtlLTCheckOut", 1183999,
       "E 1183999 (no text) [VQL_MTD_COMPOSITE_CHECKOUT]"},
      {"VQL_MTD_COMPOSITE_I_GETLOCKSTATUS", {dan}, "vql_OtlLTGetLockInfo", 1183772,
       "E 1204683 the object is locked [VQL_MTD_COMPOSITE_I_GETLOCKSTATUS] {\"getLockStatus\"}"},
      {"VQL_MTD_COMPOSITE_I_GETLOCKSTATUS", {dan}, "vql_OtlLTGetLockInfo", 1183773,
       "E 1204683 the object is locked [VQL_MTD_COMPOSITE_I_GETLOCKSTATUS] {\"getLockStatus\"}"},
      {"VQL_MTD_COMPOSITE_I_GETLOCKSTATUS", {dan}, "vql_OtlGetOidvalinfo", 1183999,
       "E 1183999 (no text) [vql_LTGetLockPropSet]"},
      {c + "SETLOCKMODE", {person, values().integer(0)}, "vql_OtlClSetLockMode", 1183808,
       "E 1183808 no such class, or the class was deleted [VQL_MTD_VQL_COMPOSITE2_C_SETLOCKMODE]"},
      {c + "GETPRIVINFO", {person, flag(false)}, "vql_OtlStGenSetFromClass", 1183999,
       "E 1183999 (no text) [vql_RovINfGetPrivInfo]"},
      {c + "GETPRIVINFO", {person, flag(false)}, "vql_OtlGetOidvalinfo", 1183999,
       "E 1183999 (no text) [vql_RovINfGetPrivInfo]"},
      {c + "GETPRIVINFO", {person, flag(false)}, "vql_OtlStAddVal", 1183999,
       "E 1183999 (no text) [vql_RovINfGetPrivInfo]"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.method + " " + k.function + " " + std::to_string(k.status));
    auto r = kyttest::call(k.method, k.args, {.faults = {{k.function, 1, k.status}}});
    // Exactly one report is required, both because a failure must not be reported twice and
    // because the next line reads the first one.
    ASSERT_EQ(r.reports.size(), 1u);
    // The status returned is the mapped one. For an injected 1183772 the caller gets 1204683, the
    // same code as in the report.
    EXPECT_EQ(r.status, r.reports[0].code);
    EXPECT_EQ(kyttest::describedWithoutSites(r), std::vector<std::string>{k.report});
  }
  // A refused long-transaction check ends CHECKOUT with its status, unreported.
  auto r = kyttest::call("VQL_MTD_COMPOSITE_I_CHECKOUT", {ann, flag(false)}, {.faults = {{"vql_RvbLTIOCheck", 1, 1183961}}});
  // The status comes back as injected, without passing through the lock map, and the next line
  // checks that nothing was reported on the way.
  EXPECT_EQ(r.status, 1183961);
  EXPECT_TRUE(r.reports.empty());
  // A built test that answers neither 1 nor 0 lets SETLOCKMODE go on.
  r = kyttest::call(c + "SETLOCKMODE", {person, values().integer(0)}, {.faults = {{"vql_OtlClIsBld", 1, 1183999}}});
  // With the answer 1183999 the lock mode is still set. Only a clear "not built" stops the call,
  // as hr::Draft shows with 1204958 in the script above.
  EXPECT_EQ(r.status, 0);
}

// The shared list in its class and family forms, as the library exports it.
TEST_F(Privileges, TheSharedListOfAClassOrAFamily) {
  // Taken from the library's exports and not linked directly, so it can be missing. The assertion
  // below stops the test before a null function pointer is called.
  auto *getPrivInfo = KYT_EXPORTED(vql_RovINfGetPrivInfo);
  ASSERT_NE(getPrivInfo, nullptr);
  int32_t changed = 0, aux = 0;
  MethodContext *ctx = standin::context();
  // A null class with an empty class name puts the entry on the family. The last argument 0 makes
  // it negative, so it is listed with FALSE, and the 9 becomes the last field of the tuple.
  ASSERT_EQ(vql_OtlScAddPrivilege(ctx, nullptr, "fam", "", "eve", "delete", 9, &changed, &aux, 0), 0);
  const ValueCell person = cls(1025);
  // The entry of the class itself: the last argument 1 makes it positive, listed as TRUE. Two
  // entries that differ in every shown field but the family make it plain which form of the list
  // returned which.
  ASSERT_EQ(vql_OtlScAddPrivilege(ctx, &person, "fam", "Person", "bob", "read", 1, &changed, &aux, 1), 0);
  struct Case {
    const ValueCell *cls;
    const char *className;
    char flag;
    const char *text;
  };
  // With a class and flag 0 only the class's entry is listed. Flag 1 adds the family's entry after
  // it. Without a class the family's entry stands alone. A family entry shows NIL where the class
  // name would be, although it was added with an empty string.
  const Case cases[] = {
      {&person, "Person", 0, "Bag{tuple(224)[\"bob\", \"read\", TRUE, \"fam\", \"Person\", 1]}"},
      {&person, "Person", 1,
       "Bag{tuple(224)[\"bob\", \"read\", TRUE, \"fam\", \"Person\", 1], "
       "tuple(224)[\"eve\", \"delete\", FALSE, \"fam\", NIL, 9]}"},
      {nullptr, "", 0, "Bag{tuple(224)[\"eve\", \"delete\", FALSE, \"fam\", NIL, 9]}"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    // Declared outside the scope because the Bag is deleted inside it. Only the text outlives the
    // call.
    std::string text;
    auto r = kyttest::scope([&](MethodContext *c) {
      // Starts as NIL, so the cell holds a defined value even when the call fails before writing a
      // list.
      ValueCell result = vql_NilOid;
      const int st = getPrivInfo(c, k.cls, "fam", k.className, k.flag, &result);
      if (st == 0) {
        // The order matters: the elements must be rendered before vql_OtlStDelSet gives the set
        // up.
        text = shown(result);
        vql_OtlStDelSet(c, &result);
      }
      // Handing the status to the scope makes a failed call show up in r.status, with text left
      // empty.
      return st;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(text, k.text);
  }
  // The query's own refusal comes back unreported, for the caller's security report.
  auto r = kyttest::departingScope(
      [&](MethodContext *c) {
        // The family "nofam" has no entry in this test and is refused by the query. The set is not
        // deleted here, since no list is expected from a refused call.
        ValueCell result = vql_NilOid;
        return getPrivInfo(c, nullptr, "nofam", "", 0, &result);
      },
      {.unreportedStatus = true});
  // The status of the query reaches the caller unmapped. The option unreportedStatus above goes
  // with this: an error status without a report is what this case expects, and the calling method
  // makes the report.
  EXPECT_EQ(r.status, 1184335);
}

}  // namespace
