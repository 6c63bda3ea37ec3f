// Session C_ODBC_GETINFORMATIONS: the information table as tuples, the reserved words, the
// column descriptors and the per-call slot, each failing step; the table's types against the
// standard ODBC header; and the Composite conversion of an object to its bytes.
#include <sqlext.h>

#include <kytmethod/odbc.h>

#include "odbc_support.h"

namespace {

using odbctest::Outcome;
using odbctest::outcomeOf;

// The table, text, slot, failing-step and ODBC header tests go through this entry point. The
// descriptor copy is tested by calling vql_RovINfGetDefProp directly, and the Composite conversion
// names its own two methods.
constexpr const char *kMethod = "VQL_MTD_SESSION_C_ODBC_GETINFORMATIONS";

// rowsOf has a side effect the tests rely on: it fills words while it renders the tuples. A test
// must therefore call rowsOf before it reads words, because indexing a missing type would quietly
// give an empty string.
class OdbcInformation : public kyttest::StandIn {
 protected:
  // The tuples of the result; the word lists shown by their length and kept apart by type.
  std::vector<std::string> rowsOf(const ValueCell &collection) {
    std::vector<std::string> out;
    for (const standin::Value &t : standin::Value::of(collection).items) {
      // Work on a copy, since the body is blanked below while t must keep the full text for its
      // length.
      standin::Value shown = t;
      // A third field longer than 100 characters counts as a word list. In the expected table this
      // picks out types 89 and 1091; the other texts are short and are compared literally.
      if (shown.items.size() == 3 && shown.items[2].body.size() > 100) {
        words[shown.items[0].cell.payload.i] = shown.items[2].body;
        shown.items[2].body = "";
        // With its body blanked the tuple renders as [89, NIL, ""], 13 characters long. Position
        // 13 - 3 = 10 is the opening quote, so replacing two characters swaps the empty quotes for
        // the count and gives [89, NIL, words(3034)].
        out.push_back(odbctest::text(shown).replace(odbctest::text(shown).size() - 3, 2,
                                                    "words(" + std::to_string(t.items[2].body.size()) + ")"));
      } else {
        out.push_back(odbctest::text(shown));
      }
    }
    return out;
  }
  // Keyed by information type, the first field of the tuple, so the two lists stay apart: 89 and
  // 1091.
  std::map<int32_t, std::string> words;
};

// Fields are the information type, a number and a text; a row fills either the number or the text
// and leaves the other NIL. An empty text, as in type 47, is still a String and not NIL. The order
// is not numeric (73 and 21 come first, 71 sits between 61 and 62) and is part of what is
// compared. Other tests address these rows by position, so inserting one shifts their indexes too.
const std::vector<std::string> kRows = {
      "[73, NIL, \"Y\"]",
      "[21, NIL, \"N\"]",
      "[16, NIL, \"systemCF\"]",
      "[17, NIL, \"kyt stand-in 1.0\"]",
      "[18, NIL, \"02.00.0001\"]",
      "[19, NIL, \"Y\"]",
      "[20, NIL, \"N\"]",
      "[22, -1, NIL]",
      "[23, 1, NIL]",
      "[24, 1, NIL]",
      "[26, 8, NIL]",
      "[27, NIL, \"N\"]",
      "[28, 3, NIL]",
      "[29, NIL, \"'\"]",
      "[30, 32, NIL]",
      "[31, 32, NIL]",
      "[32, 32, NIL]",
      "[33, 0, NIL]",
      "[34, 0, NIL]",
      "[35, 32, NIL]",
      "[36, NIL, \"N\"]",
      "[38, NIL, \"N\"]",
      "[46, 2, NIL]",
      "[72, 8, NIL]",
      "[47, NIL, \"\"]",
      "[48, 0, NIL]",
      "[49, 0, NIL]",
      "[50, 0, NIL]",
      "[51, 0, NIL]",
      "[52, 0, NIL]",
      "[53, 0, NIL]",
      "[54, 0, NIL]",
      "[55, 0, NIL]",
      "[56, 0, NIL]",
      "[57, 0, NIL]",
      "[58, 0, NIL]",
      "[59, 0, NIL]",
      "[60, 0, NIL]",
      "[61, 0, NIL]",
      "[71, 0, NIL]",
      "[62, 0, NIL]",
      "[63, 0, NIL]",
      "[64, 0, NIL]",
      "[65, 0, NIL]",
      "[66, 0, NIL]",
      "[67, 0, NIL]",
      "[68, 0, NIL]",
      "[69, 0, NIL]",
      "[70, 0, NIL]",
      "[1001, 1, NIL]",
      "[1011, 63, NIL]",
      "[1021, 65536, NIL]",
      "[1022, 65536, NIL]",
      "[1041, 15, NIL]",
      "[1042, 2, NIL]",
      "[1043, 15, NIL]",
      "[1044, 15, NIL]",
      "[1071, 1, NIL]",
      "[1072, 30, NIL]",
      "[86, 3, NIL]",
      "[88, 3, NIL]",
      "[89, NIL, words(3034)]",
      "[113, NIL, \"Y\"]",
      "[97, 30, NIL]",
      "[98, 1, NIL]",
      "[99, 30, NIL]",
      "[100, 0, NIL]",
      "[101, 0, NIL]",
      "[102, 0, NIL]",
      "[104, 0, NIL]",
      "[103, NIL, \"Y\"]",
      "[106, 1024, NIL]",
      "[107, 8, NIL]",
      "[111, NIL, \"N\"]",
      "[85, 0, NIL]",
      "[94, NIL, \"N\"]",
      "[112, 131072, NIL]",
      "[108, 65535, NIL]",
      "[82, 0, NIL]",
      "[78, 0, NIL]",
      "[1045, 65536, NIL]",
      "[1101, NIL, \"Y\"]",
      "[1091, NIL, words(3016)]",
      "[1073, NIL, \"N\"]",
      "[1074, NIL, \"N\"]",
      "[1075, NIL, \"Y\"]",
      "[1046, 255, NIL]",
};

TEST_F(OdbcInformation, OneTupleForEachRowOfTheTableInItsOrder) {
  const auto r = kyttest::call(kMethod, {values().classObject(8)});
  // Reports are compared before the status, so that a failing call shows its messages and not just
  // a number.
  ASSERT_EQ(outcomeOf(r).reports, std::vector<std::string>{});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(rowsOf(r.result), kRows);
  // The result is declared a Bag, although the comparison above also pins the order in which the
  // tuples were added.
  EXPECT_EQ(standin::Value::of(r.result).collectionKind, static_cast<uint32_t>(KYT_BAG));

  // Both lists were stored by the rowsOf call above. Type 89 has the longer one, 1091 the shorter.
  const std::string &all = words[89], &plain = words[1091];
  EXPECT_EQ(all.substr(0, 30), "VQL_SHARE,VQL_EXCLUSIVE,as,at,");
  EXPECT_EQ(all.substr(all.size() - 18), ",instanceUniqueSet");
  EXPECT_NE(plain.find("sum,VQL_,Void"), std::string::npos);
  EXPECT_NE(plain.find(",schema,"), std::string::npos);
  // The shorter list lacks exactly these upper-case words. With one comma each they take 5 + 6 + 7
  // = 18 characters, which is the difference between 3034 and 3016. The search is case-sensitive
  // and the commas force whole words, so "schema" can stay in the shorter list while "SCHEMA" is
  // absent.
  for (const char *three : {",TRUE,", ",FALSE,", ",SCHEMA,"}) {
    EXPECT_EQ(plain.find(three), std::string::npos) << three;
    EXPECT_NE(all.find(three), std::string::npos) << three;
  }

  // The column descriptors the call left as the target tuple.
  std::vector<standin::Column> columns;
  // Stop here if no target tuple was kept, since the comparison below would have no columns to
  // describe.
  ASSERT_TRUE(standin::keptTargetTuple(&columns));
  std::vector<std::string> described;
  for (const standin::Column &c : columns)
    described.push_back(c.name + " " + c.family + " " + c.className + " flags " + std::to_string(c.flags) +
                        " size " + std::to_string(c.size) + " type " + std::to_string(c.typeParams));
  // 8240 is 0x2030 and 48 is 0x30: the Integer columns carry the extra bit 0x2000 and a size of 4,
  // while the String column has neither.
  EXPECT_EQ(described, (std::vector<std::string>{"functionNumber systemCF Integer flags 8240 size 4 type 0",
                                                 "supportLevel1 systemCF Integer flags 8240 size 4 type 0",
                                                 "supportLevel2 systemCF String flags 48 size 0 type 0"}));
}

TEST_F(OdbcInformation, TheTextsOfTheProductAndTheSystemFamily) {
  struct Case {
    const char *label;
    std::vector<kythost::InjectedFault> faults;
    const char *product;
  };
  // The product text is made from two lookups, but it falls back as a whole: if either one fails,
  // the same fixed text replaces both parts, with status 0 and no report.
  const Case cases[] = {
      {"both lookups", {}, "[17, NIL, \"kyt stand-in 1.0\"]"},
      {"the name failing", {{"vql_PkgGetProdName", 1, 1}}, "[17, NIL, \"VQLII Dud2.0\"]"},
      {"the version failing", {{"vql_PkgGetVersionName", 1, 1}}, "[17, NIL, \"VQLII Dud2.0\"]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const auto r = kyttest::call(kMethod, {values().classObject(8)}, {.faults = c.faults});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.reports.empty());
    const std::vector<std::string> rows = rowsOf(r.result);
    // Indexes count from 0 here, so 2 and 3 are the third and fourth rows. The family row must
    // stay the same whichever product lookup fails.
    EXPECT_EQ(rows[2], "[16, NIL, \"systemCF\"]");
    EXPECT_EQ(rows[3], c.product);
  }
}

TEST_F(OdbcInformation, ASecondCallFreesTheBlockOfTheFirst) {
  const kythost::CallOptions once{.sweepAllocations = false};
  // Counts are taken relative to this starting value, so blocks already in the pool don't matter.
  const int before = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  ASSERT_EQ(kyttest::call(kMethod, {values().classObject(8)}, once).status, 0);
  void *first = standin::methodSlot();
  ASSERT_NE(first, nullptr);
  // One block outlives the call because the slot still refers to it.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), before + 1);
  ASSERT_EQ(kyttest::call(kMethod, {values().classObject(8)}, once).status, 0);
  EXPECT_NE(standin::methodSlot(), nullptr);
  // Without the release the count would now be before + 2. The count decides and not the address,
  // as an allocator may hand the same address out again.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), before + 1) << "the first block went back";
}

TEST_F(OdbcInformation, AFailingStepIsReportedOnceWhereItFails) {
  struct Case {
    kythost::InjectedFault fault;
    const char *where;
  };
  // The text completes the location in the report: the routine that reports the failure, then its
  // file number. Steps that build the tuples report from file 34, those that make and store the
  // descriptors from file 35. A failed set creation is reported by the entry method itself.
  const Case cases[] = {
      {{"vql_OtlStGetSchemainfo", 1, KYT_ST_NO_INFO}, "vql_schmSet] @34"},
      {{"vql_OtlStGenSetBySchema", 1, KYT_ST_NO_INFO}, "VQL_MTD_SESSION_C_ODBC_GETINFORMATIONS] @34"},
      {{"vql_OtlStSetPropNames", 1, KYT_ST_NO_INFO}, "vql_SetPropNames] @34"},
      {{"vql_OtlGetOidvalinfo", 1, KYT_ST_NO_INFO}, "vql_propSet] @34"},
      {{"vql_OtlCFInfoGet", 1, KYT_ST_NO_INFO}, "vql_propSet] @34"},
      {{"vql_OtlStAddVal", 5, KYT_ST_NO_INFO}, "vql_propSet] @34"},
      {{"vql_OtlGetForMethod", 1, KYT_ST_NO_INFO}, "vql_RovINfGetDefProp] @35"},
      {{"vql_OtlClGetClassInfo", 3, KYT_ST_NO_INFO}, "vql_RovINfGetDefProp] @35"},
      {{"vql_OtlCFGetName", 2, KYT_ST_NO_INFO}, "vql_RovINfGetDefProp] @35"},
      {{"vql_OtlPutTargetTuple", 1, KYT_ST_NO_INFO}, "vql_RovINfGetDefProp] @35"},
      {{"vql_OtlPutForMethod", 1, KYT_ST_NO_INFO}, "vql_RovINfGetDefProp] @35"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault.function);
    const int collections = standin::collectionCount();
    const auto r = kyttest::call(kMethod, {values().classObject(8)}, {.faults = {c.fault}});
    // The whole list of reports is compared, so a second report from a caller further up would
    // fail the test as well.
    EXPECT_EQ(outcomeOf(r), (Outcome{KYT_ST_NO_INFO, "untouched",
                                     {std::string("E 1183753 no value information or key description can be made [") + c.where}}));
    EXPECT_EQ(standin::collectionCount(), collections) << "the tuple collection went";
    // The slot must stay empty even when the last step, storing the block with
    // vql_OtlPutForMethod, is the one that fails.
    EXPECT_EQ(standin::methodSlot(), nullptr);
  }
}

TEST_F(OdbcInformation, DescriptorsCopiedFromExistingOnesKeepTheirTextsWithinTheSlots) {
  // The routine is looked up by its symbol name, and the cast takes its type from the header's
  // declaration, so a changed signature is noticed when this test is compiled.
  auto *getDefProp = reinterpret_cast<decltype(&vql_RovINfGetDefProp)>(
      kyttest::host().library().symbol("vql_RovINfGetDefProp"));
  ASSERT_NE(getDefProp, nullptr);
  // The long name has 39 characters before its terminator, enough to exceed the 36 that the copy
  // keeps.
  char longName[] = "aColumnNameOfFortyCharactersInAllXXXXXX", fam[] = "hr", cls[] = "Person", shortName[] = "b";
  // Two descriptors linked through next, the second ending the list. The first gives typeParams 7,
  // size 40 and arraySize 2, distinct numbers so that a mixed-up field shows.
  ColumnDesc existing[2] = {{&existing[1], longName, 0x30, fam, cls, 7, 40, 2, {}},
                            {nullptr, shortName, 0x2030, fam, cls, 0, 4, 0, {}}};
  const auto r = kyttest::scope([&](MethodContext *ctx) { return getDefProp(ctx, nullptr, nullptr, existing); },
                                {.sweepAllocations = false});
  ASSERT_EQ(r.status, 0);
  auto *columns = static_cast<ColumnDesc *>(standin::methodSlot());
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(std::string(columns[0].name), std::string(longName, 36));
  EXPECT_STREQ(columns[0].className, "Person");
  // The copy must link to its own second element; a next pointer copied as it stood would lead
  // back into existing.
  EXPECT_EQ(columns[0].next, &columns[1]);
  EXPECT_EQ(columns[1].next, nullptr);
  // Descriptors and texts share one block: the texts begin directly behind the two descriptors.
  EXPECT_EQ(columns[0].name, reinterpret_cast<char *>(&columns[2]));
  // With three text slots for a column, the second column's class name is slot 1 * 3 + 2 = 5,
  // counted from the first column's name.
  EXPECT_EQ(columns[1].className, columns[0].name + 5 * KYT_COLUMN_SLOT);
  EXPECT_EQ(columns[0].size, 40);
  EXPECT_EQ(columns[0].typeParams, 7u);
  EXPECT_EQ(columns[0].arraySize, 2);
  EXPECT_STREQ(columns[1].name, "b");
}

// Rows below type 1000 are the standard information types, in the table's order.
TEST_F(OdbcInformation, TheStandardTypesAndValuesOfTheOdbcHeader) {
  // Rows count from 1, as in the table. In the second list below, type holds the expected number
  // of the row and not its information type.
  struct Row {
    int row;
    int type;
  };
  // Rows 50 to 59 and 81 to 87 are left out because their types are 1000 or more. That leaves 49 +
  // 21 = 70 entries.
  const Row standard[] = {
      {1, SQL_INTEGRITY}, {2, SQL_PROCEDURES}, {3, SQL_DATABASE_NAME}, {4, SQL_DBMS_NAME}, {5, SQL_DBMS_VER},
      {6, SQL_ACCESSIBLE_TABLES}, {7, SQL_ACCESSIBLE_PROCEDURES}, {8, SQL_CONCAT_NULL_BEHAVIOR},
      {9, SQL_CURSOR_COMMIT_BEHAVIOR}, {10, SQL_CURSOR_ROLLBACK_BEHAVIOR}, {11, SQL_DEFAULT_TXN_ISOLATION},
      {12, SQL_EXPRESSIONS_IN_ORDERBY}, {13, SQL_IDENTIFIER_CASE}, {14, SQL_IDENTIFIER_QUOTE_CHAR},
      {15, SQL_MAX_COLUMN_NAME_LEN}, {16, SQL_MAX_CURSOR_NAME_LEN}, {17, SQL_MAX_OWNER_NAME_LEN},
      {18, SQL_MAX_PROCEDURE_NAME_LEN}, {19, SQL_MAX_QUALIFIER_NAME_LEN}, {20, SQL_MAX_TABLE_NAME_LEN},
      {21, SQL_MULT_RESULT_SETS}, {22, SQL_OUTER_JOINS}, {23, SQL_TXN_CAPABLE}, {24, SQL_TXN_ISOLATION_OPTION},
      {25, SQL_USER_NAME}, {26, SQL_CONVERT_FUNCTIONS}, {27, SQL_NUMERIC_FUNCTIONS}, {28, SQL_STRING_FUNCTIONS},
      {29, SQL_SYSTEM_FUNCTIONS}, {30, SQL_TIMEDATE_FUNCTIONS}, {31, SQL_CONVERT_BIGINT}, {32, SQL_CONVERT_BINARY},
      {33, SQL_CONVERT_BIT}, {34, SQL_CONVERT_CHAR}, {35, SQL_CONVERT_DATE}, {36, SQL_CONVERT_DECIMAL},
      {37, SQL_CONVERT_DOUBLE}, {38, SQL_CONVERT_FLOAT}, {39, SQL_CONVERT_INTEGER}, {40, SQL_CONVERT_LONGVARBINARY},
      {41, SQL_CONVERT_LONGVARCHAR}, {42, SQL_CONVERT_NUMERIC}, {43, SQL_CONVERT_REAL}, {44, SQL_CONVERT_SMALLINT},
      {45, SQL_CONVERT_TIME}, {46, SQL_CONVERT_TIMESTAMP}, {47, SQL_CONVERT_TINYINT}, {48, SQL_CONVERT_VARBINARY},
      {49, SQL_CONVERT_VARCHAR}, {60, SQL_ALTER_TABLE}, {61, SQL_GROUP_BY}, {62, SQL_KEYWORDS},
      {63, SQL_LIKE_ESCAPE_CLAUSE}, {64, SQL_MAX_COLUMNS_IN_GROUP_BY}, {65, SQL_MAX_COLUMNS_IN_INDEX},
      {66, SQL_MAX_COLUMNS_IN_ORDER_BY}, {67, SQL_MAX_COLUMNS_IN_SELECT}, {68, SQL_MAX_COLUMNS_IN_TABLE},
      {69, SQL_MAX_INDEX_SIZE}, {70, SQL_MAX_ROW_SIZE}, {71, SQL_MAX_ROW_SIZE_INCLUDES_LONG},
      {72, SQL_MAX_TABLES_IN_SELECT}, {73, SQL_MAX_USER_NAME_LEN}, {74, SQL_NEED_LONG_DATA_LEN},
      {75, SQL_NULL_COLLATION}, {76, SQL_SPECIAL_CHARACTERS}, {77, SQL_MAX_BINARY_LITERAL_LEN},
      {78, SQL_MAX_CHAR_LITERAL_LEN}, {79, SQL_BOOKMARK_PERSISTENCE}, {80, SQL_LOCK_TYPES},
  };
  const Row values[] = {
      {9, SQL_CB_CLOSE}, {10, SQL_CB_CLOSE}, {11, SQL_TXN_SERIALIZABLE}, {24, SQL_TXN_SERIALIZABLE},
      {13, SQL_IC_SENSITIVE}, {23, SQL_TC_ALL}, {60, SQL_AT_ADD_COLUMN | SQL_AT_DROP_COLUMN},
      {61, SQL_GB_NO_RELATION}, {75, SQL_NC_HIGH},
  };
  // The local array named values hides the fixture's method of that name, hence this->.
  const auto r = kyttest::call(kMethod, {this->values().classObject(8)}, {.sweepAllocations = false});
  ASSERT_EQ(r.status, 0);
  const std::vector<standin::Value> rows = standin::Value::of(r.result).items;
  // The lookups below index without a bounds check, so a wrong row count has to end the test here.
  ASSERT_EQ(rows.size(), 87u);
  // Reads the integer payload without looking at the class, so it suits fields that hold an
  // Integer: the type in field 0, and field 1 in the rows listed in values.
  auto field = [&](int row, int at) { return rows[static_cast<size_t>(row - 1)].items[static_cast<size_t>(at)].cell.payload.i; };
  int below = 0;
  for (int row = 1; row <= 87; ++row) below += field(row, 0) < 1000;
  // Ties the list to the table: a new row with a type below 1000 fails here until it is added to
  // standard.
  EXPECT_EQ(below, static_cast<int>(std::size(standard)));
  for (const Row &s : standard) EXPECT_EQ(field(s.row, 0), s.type) << "row " << s.row;
  for (const Row &v : values) EXPECT_EQ(field(v.row, 1), v.type) << "row " << v.row;
}

// ---- the object's cell as bytes ---------------------------------------------------------------

TEST_F(OdbcInformation, AnObjectBecomesTheEightBytesOfItsCell) {
  // The bytes are the family, the class and the payload in little-endian order: 3 gives 0300, 1000
  // (0x03e8) gives e803 and 0x12345678 gives 78563412. The third field of the cell is not among
  // them.
  const ValueCell object{3, 1000, 0, {.u = 0x12345678}};
  const std::string warned = "W 1205170 ByteSequence result cut to the area's capacity [vql_RovINfOdbcConvertToByteSequence] @32";
  struct Case {
    const char *label;
    int capacity;  // -1: no area; -2: an area without a buffer
    Outcome expected;
  };
  // The warning starts one byte early: capacity 8 still delivers the eight bytes but warns, and 9
  // is the smallest listed capacity that doesn't. A negative capacity acts like 0, and so does an
  // area without a buffer.
  const Case cases[] = {
      {"without an area", -1, {0, "ByteSequence \"0300e80378563412\"", {}}},
      {"capacity 9", 9, {0, "ByteSequence \"0300e80378563412\"", {}}},
      {"capacity 8", 8, {0, "ByteSequence \"0300e80378563412\"", {warned}}},
      {"capacity 4", 4, {0, "ByteSequence \"0300e803\"", {warned}}},
      {"capacity 0", 0, {0, "ByteSequence \"\"", {warned}}},
      {"capacity -3", -3, {0, "ByteSequence \"\"", {warned}}},
      {"no buffer", -2, {0, "ByteSequence \"\"", {warned}}},
  };
  for (const char *method : {"VQL_MTD_COMPOSITE_I_ODBC_CONVERTTOBYTESEQUENCE", "VQL_MTD_COMPOSITE_C_ODBC_CONVERTTOBYTESEQUENCE"})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.label);
      // The filler byte makes a write beyond the permitted length visible.
      std::vector<char> buffer(16, '\x55');
      ResultArea area{0, 0, c.capacity == -2 ? 16 : c.capacity, c.capacity == -2 ? nullptr : buffer.data()};
      const auto r = kyttest::call(method, {object}, {.area = c.capacity == -1 ? nullptr : &area});
      EXPECT_EQ(outcomeOf(r), c.expected);
      if (c.capacity >= 0) {
        const auto *v = static_cast<const ByteSequenceValue *>(r.result.payload.p);
        EXPECT_EQ(reinterpret_cast<const char *>(v->bytes), buffer.data()) << "the bytes are in the area";
        // The index is the smaller of the capacity and 8: for capacity 4 it checks byte 4, for
        // capacity 9 byte 8, which must stay untouched although it lies inside the area.
        EXPECT_EQ(buffer[std::max(c.capacity, 0) < 8 ? std::max(c.capacity, 0) : 8], '\x55') << "nothing past them";
      }
    }
  // A class object is converted like other objects: family 1, class 1, and the class number 1025
  // (0x0401) as payload, giving 01040000.
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_COMPOSITE_C_ODBC_CONVERTTOBYTESEQUENCE", {values().classObject(1025)})),
            (Outcome{0, "ByteSequence \"0100010001040000\"", {}}));
  EXPECT_EQ(outcomeOf(kyttest::call("VQL_MTD_COMPOSITE_I_ODBC_CONVERTTOBYTESEQUENCE", {values().nil()})),
            (Outcome{0, "NIL", {}}));
}

}  // namespace
