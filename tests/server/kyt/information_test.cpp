// The stand-in's side of the ODBC driver: NIL elements that the instrument puts into
// collections, SUM and AVERAGE into a prepared Decimal, tuple collections made from a schema and
// their field names, family descriptions, the per-call slot and the target tuple, and the
// product's name.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/schema.h>
#include <server/valuelib.h>

#include <cstring>

#include "checked.h"

namespace {

class Information : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // The number of blocks now in the result pool. Tests end by expecting 0, so each result with a
  // body outside its cell has to be freed before that.
  int blocks() { return standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL); }
  std::string texts(const ValueCell &c) {
    std::string out;
    for (const ValueCell &e : values().elementsOf(c)) out += (out.empty() ? "" : " ") + kythost::render(e);
    return out;
  }
  // A prepared Decimal header: type 'A', no digits.
  ValueCell prepared(DecimalValue &header, int precision, int scale) {
    // A packed decimal holds two digits a byte, with the sign in the last half byte, so precision
    // 12 needs 12 / 2 + 1 = 7 bytes. The cell points at the caller's header, which must outlive
    // it.
    header = DecimalValue{{'A', static_cast<uint8_t>(precision / 2 + 1), static_cast<uint8_t>(precision),
                           static_cast<uint8_t>(scale)},
                          nullptr};
    ValueCell c{KYT_SYSTEM_FAMILY, KYT_DECIMAL, 0, {}};
    c.payload.p = &header;
    return c;
  }
};

TEST_F(Information, NilElementsCountMeetAndSortFirstAndAggregatesSkipThem) {
  kythost::Values &v = values();
  const ValueCell nil = v.nil();
  // Two of the four elements are NIL. Count includes them and gives 4, while the maximum, minimum,
  // sum and average below work on 3 and 1 alone.
  const ValueCell bag = v.collection(KYT_BAG, KYT_INTEGER, {v.integer(3), nil, v.integer(1), nil});
  ValueCell out{};
  ASSERT_EQ(vql_OtlStCount(ctx(), &bag, &out), 0);
  EXPECT_EQ(out.payload.i, 4);
  // The two NILs are equal to each other, so one is kept, and the elements stay in the order in
  // which they were first met.
  ASSERT_EQ(vql_OtlStUnique(ctx(), 0, &bag, 1, &out), 0);
  EXPECT_EQ(texts(out), "3 NIL 1");
  // Order 1 is ascending and 2 descending. NIL comes first in both, so the descending result is
  // not simply the ascending one reversed.
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    ASSERT_EQ(vql_OtlStSort(ctx(), 0, &bag, standin::classId(1, KYT_INTEGER), 4, 1, order, 0, &out), 0);
    EXPECT_EQ(texts(out), order == 1 ? "NIL NIL 1 3" : "NIL NIL 3 1");
  }
  ASSERT_EQ(vql_OtlStMax(ctx(), &bag, 0, nullptr, &out), 0);
  EXPECT_EQ(out.payload.i, 3);
  ASSERT_EQ(vql_OtlStMin(ctx(), &bag, 0, nullptr, &out), 0);
  EXPECT_EQ(out.payload.i, 1);
  ASSERT_EQ(vql_OtlStSum(ctx(), &bag, 0, nullptr, &out), 0);
  EXPECT_EQ(out.payload.i, 4);
  // The sum 4 is divided by the two elements that have a value, which gives 2; dividing by all
  // four would give 1. The Real result has its body in the result pool and is freed here, whereas
  // the Integer results lie in the cell.
  ASSERT_EQ(vql_OtlStAverage(ctx(), &bag, nullptr, &out), 0);
  EXPECT_EQ(kythost::render(out), "2");  // a Real: the NILs are not divided by
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, out.payload.p);

  // Nothing but NIL: no value, in every class the aggregates take.
  for (const ValueCell &nils : {v.collection(KYT_BAG, KYT_INTEGER, {nil, nil}), v.collection(KYT_BAG, KYT_REAL, {nil}),
                                v.collection(KYT_BAG, KYT_DECIMAL, {nil}), v.collection(KYT_BAG, KYT_STRING, {nil})}) {
    SCOPED_TRACE(kythost::render(nils));
    EXPECT_EQ(vql_OtlStMax(ctx(), &nils, 0, nullptr, &out), KYT_ST_NO_VALUE);
    // Strings have a maximum and a minimum but are not summed or averaged, so the String bag stops
    // here.
    if (values().elementClassOf(nils)->payload.i == KYT_STRING) continue;
    EXPECT_EQ(vql_OtlStSum(ctx(), &nils, 0, nullptr, &out), KYT_ST_NO_VALUE);
    EXPECT_EQ(vql_OtlStAverage(ctx(), &nils, nullptr, &out), KYT_ST_NO_VALUE);
  }
  // Adds still refuse NIL.
  EXPECT_EQ(vql_OtlStAddVal(ctx(), &bag, &nil, 0), KYT_ST_NOT_ADDED);
  EXPECT_EQ(blocks(), 0);
}

TEST_F(Information, PreparedDecimalResultsAreFilledAtTheirPrecisionAndScale) {
  kythost::Values &v = values();
  // The elements have different scales and one is NIL. The sum is 1.25 - 0.125 + 2 = 3.125 and the
  // average 3.125 / 3 = 1.041666..., which the cases below cut to the scale prepared.
  const ValueCell bag = v.collection(KYT_BAG, KYT_DECIMAL,
                                     {v.nil(), v.decimal("1.25", 16, 2), v.decimal("-0.125", 10, 3), v.decimal("2", 5, 0)});
  struct Case {
    bool average;
    int precision, scale;
    int status;
    const char *digits;  // the packed bytes filled in
  };
  const Case cases[] = {
      {false, 18, 2, 0, "0000000000000000312c"},  // 3.125 cut to 3.12
      {false, 18, 4, 0, "0000000000000031250c"},
      {true, 12, 6, 0, "0000001041666c"},       // 1.041666..., cut toward zero
      {false, 1, 1, KYT_ST_OVERFLOW, ""},       // 3.1 needs two digits
      {false, 3, 1, 0, "031c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.precision) + "," + std::to_string(c.scale));
    DecimalValue header{};
    ValueCell out = prepared(header, c.precision, c.scale);
    // The area starts without a buffer, so the call has to provide one. The SUM and AVERAGE calls
    // take the same area and header, and the case picks between them.
    ResultArea area{0, 0, 0, nullptr};
    const int st = c.average ? vql_OtlStAverage(ctx(), &bag, &area, &out) : vql_OtlStSum(ctx(), &bag, 0, &area, &out);
    EXPECT_EQ(st, c.status);
    if (st) {
      // On overflow no digits are attached to the header, so the case ends with nothing to free.
      EXPECT_EQ(header.digits, nullptr);
      continue;
    }
    EXPECT_EQ(out.payload.p, &header) << "the prepared header is the result";
    EXPECT_EQ(kythost::render(out), "decimal(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ") " + c.digits);
    // The area and the header share one block, which is why it is freed once. It has ten bytes
    // whatever the precision of the case: precision 18 needs 18 / 2 + 1 = 10, while precision 3
    // uses two of them.
    EXPECT_EQ(area.buffer, reinterpret_cast<char *>(header.digits));
    EXPECT_EQ(area.capacity, 10);
    vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, header.digits);
  }

  // Integers and Floats into Decimal(12,2), negative averages cut toward zero.
  const ValueCell ints = v.collection(KYT_BAG, KYT_INTEGER, {v.integer(-1), v.integer(-1), v.integer(0)});
  const ValueCell floats = v.collection(KYT_BAG, KYT_FLOAT, {v.floatValue(1.5f), v.nil(), v.floatValue(2.25f)});
  const ValueCell big = v.collection(KYT_BAG, KYT_FLOAT, {v.floatValue(3e10f)});  // 10^10 or more
  struct Average {
    ValueCell bag;
    int status;
    const char *text;
  };
  for (const Average &a : {Average{ints, 0, "decimal(12,2) 0000000000066d"}, Average{floats, 0, "decimal(12,2) 0000000000187c"},
                           Average{big, KYT_ST_OVERFLOW, ""}}) {
    DecimalValue header{};
    ValueCell out = prepared(header, 12, 2);
    // No area is passed this time, so the header's pointer is the only hold on the digits, and
    // they are freed through it.
    ASSERT_EQ(vql_OtlStAverage(ctx(), &a.bag, nullptr, &out), a.status);
    if (a.status) continue;
    EXPECT_EQ(kythost::render(out), a.text);
    vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, header.digits);
  }
  EXPECT_EQ(blocks(), 0);
}

TEST_F(Information, TupleCollectionsFromASchemaAndTheirFieldNames) {
  SchemaInfo *schema = nullptr;
  ASSERT_EQ(vql_OtlStGetSchemainfo(ctx(), 2, &schema), 0);
  ASSERT_EQ(schema->fieldCount, 2);
  // The schema and its fields are a single block, so the one free near the end of the test
  // releases them all.
  EXPECT_EQ(blocks(), 1);
  schema->fields[0].classId = standin::classId(1, KYT_INTEGER);
  schema->fields[0].size = 4;
  schema->fields[0].flags = KYT_VI_FIXED;
  schema->fields[1].classId = standin::classId(1, KYT_STRING);
  schema->fields[1].flags = KYT_VI_STRING;
  ValueCell first{}, second{};
  ASSERT_EQ(vql_OtlStGenSetBySchema(ctx(), 0, schema, 4, 0, 0, 0, &first), 0);
  // The low 16 bits of the collection's identifier carry its element class. Below, a second
  // collection has the same low bits and yet a different identifier, so the rest of it tells the
  // collections apart.
  const int32_t cls = first.payload.i & 0xFFFF;
  EXPECT_GE(cls, 900);
  EXPECT_EQ(kythost::render(*values().elementClassOf(first)), "class " + std::to_string(cls));
  NAMELIST names[2] = {{&names[1], const_cast<char *>("no")}, {nullptr, const_cast<char *>("label")}};
  ASSERT_EQ(vql_OtlStSetPropNames(ctx(), &first, names), 0);
  NAMELIST *read = nullptr;
  ASSERT_EQ(vql_OtlStGetPropNames(ctx(), &first, &read), 0);
  EXPECT_STREQ(read->name, "no");
  EXPECT_STREQ(read->next->name, "label");
  // The two names are blocks of their own, but the nodes are one block that goes with read. The
  // names must therefore be freed first, while the nodes that point to them can still be read.
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, read->next->name);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, read->name);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, read);

  // The same schema finds the same class; a tuple added is kept as a copy.
  ASSERT_EQ(vql_OtlStGenSetBySchema(ctx(), 0, schema, 4, 0, 0, 0, &second), 0);
  EXPECT_EQ(second.payload.i & 0xFFFF, cls);
  EXPECT_NE(second.payload.i, first.payload.i);
  char text[8] = "one";
  ValueInfoItem items[2] = {{1, 4, KYT_VI_FIXED, values().integer(1)}, {2, 0, KYT_VI_STRING, {}}};
  items[1].value = ValueCell{KYT_SYSTEM_FAMILY, KYT_STRING, 0, {}};
  items[1].value.payload.p = text;
  OidValueInfo info{2, items};
  ValueCell tuple{KYT_SYSTEM_FAMILY, static_cast<uint16_t>(cls), 0, {}};
  // The tuple's cell carries the class made from the schema and points at value information on the
  // stack, with the items numbered from 1.
  tuple.payload.p = &info;
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &second, &tuple, 0), 0);
  // The buffer and the first item are reused for the second tuple. The first must still read "one"
  // afterwards, which holds only if the add copied the text and not the pointer.
  std::strcpy(text, "two");
  items[0].value = values().integer(2);
  ASSERT_EQ(vql_OtlStAddVal(ctx(), &second, &tuple, 0), 0);
  const standin::Value kept = standin::Value::of(second);
  ASSERT_EQ(kept.items.size(), 2u);
  EXPECT_EQ(kept.items[0].items[1].body, "one");
  EXPECT_EQ(kept.items[1].items[1].body, "two");

  struct Refusal {
    const char *label;
    std::vector<const char *> names;
    int status;
  };
  for (const Refusal &r : {Refusal{"too few", {"a"}, KYT_ST_NO_INFO}, Refusal{"twice", {"a", "a"}, KYT_ST_NO_INFO},
                           Refusal{"empty", {"a", ""}, KYT_ST_NO_INFO}}) {
    SCOPED_TRACE(r.label);
    // The vector gets its full size before the nodes are linked, because growing it would move
    // them and break the pointers to the next node.
    std::vector<NAMELIST> list(r.names.size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = {i + 1 < list.size() ? &list[i + 1] : nullptr, const_cast<char *>(r.names[i])};
    EXPECT_EQ(vql_OtlStSetPropNames(ctx(), &first, list.data()), r.status);
  }
  const ValueCell integers = values().collection(KYT_BAG, KYT_INTEGER, {values().integer(1)});
  EXPECT_EQ(vql_OtlStSetPropNames(ctx(), &integers, names), KYT_ST_NOT_TUPLE_CLASS);
  // No class has this number in family 1, so the schema is refused as a whole although its first
  // field is still good.
  schema->fields[1].classId = standin::classId(1, 777);
  EXPECT_EQ(vql_OtlStGenSetBySchema(ctx(), 0, schema, 4, 0, 0, 0, &first), KYT_ST_NO_INFO);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, schema);
  EXPECT_EQ(blocks(), 0);
}

TEST_F(Information, FamiliesTheSlotTheTargetTupleAndTheProduct) {
  ClassFamilyInfo family{};
  ASSERT_EQ(vql_OtlCFInfoGet(ctx(), "hr", &family), 0);
  EXPECT_STREQ(family.directory, "lib/hr");
  EXPECT_EQ(vql_OtlCFInfoGet(ctx(), "nosuch", &family), KYT_ST_NO_FAMILY);

  // The pointer starts with a value that is not null, so the null read back must have been written
  // by the call: the slot is empty at first.
  void *block = reinterpret_cast<void *>(1);
  ASSERT_EQ(vql_OtlGetForMethod(ctx(), &block), 0);
  EXPECT_EQ(block, nullptr);
  int word = 0;
  ASSERT_EQ(vql_OtlPutForMethod(ctx(), &word), 0);
  // Restoring a snapshot leaves the slot pointing at word, while the reset further down clears
  // both the slot and the kept target tuple.
  const standin::Snapshot before = standin::snapshot();
  standin::restore(before);
  EXPECT_EQ(standin::methodSlot(), &word) << "the slot lives beside the world";

  EXPECT_FALSE(standin::keptTargetTuple(nullptr));
  char name[] = "n", fam[] = "systemCF", cls[] = "Integer";
  ColumnDesc column{nullptr, name, 0x2030, fam, cls, 0, 4, 0, {}};
  ASSERT_EQ(vql_OtlPutTargetTuple(ctx(), &column), 0);
  // The caller's name is changed after the call, yet the kept column still says "n": the strings
  // are copied, so the caller may reuse its buffers.
  name[0] = 'x';
  std::vector<standin::Column> kept;
  ASSERT_TRUE(standin::keptTargetTuple(&kept));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "n");
  EXPECT_EQ(kept[0].className, "Integer");
  EXPECT_EQ(kept[0].flags, 0x2030u);
  standin::reset();
  EXPECT_EQ(standin::methodSlot(), nullptr);
  EXPECT_FALSE(standin::keptTargetTuple(nullptr));

  char product[260], version[260];
  ASSERT_EQ(vql_PkgGetProdName(product), 0);
  ASSERT_EQ(vql_PkgGetVersionName(version), 0);
  EXPECT_EQ(std::string(product) + " " + version, "kyt stand-in 1.0");
}

}  // namespace
