// The stand-in's version manager, locks and instance changes on their own, on the fixture hr:
// the states of a class's versioning, Versions and their managers as objects of the model, the
// oldest dropped at a full count, END dropping them all, and the statuses of each function.
#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>
#include <server/valuelib.h>

#include <algorithm>
#include <cstring>

#include "checked.h"

namespace {

using standin::Value;

// Drives the versioning, locking and instance calls against a model loaded with the hr fixture,
// then reads their effects back from that same model. The calls hand back cells whose payload is
// an object's serial, and prop() turns such a serial into a property value. The person and ann
// cells are built when the fixture object is constructed, which is before SetUp has loaded hr.
class VersionManager : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }
  MethodContext *ctx() { return standin::context(); }
  // A property of an object of the model.
  Value prop(int32_t serial, const char *name) {
    // Three outcomes stay apart: a missing object gives the string (gone), a property that is
    // unknown or beyond the stored values gives nil, and otherwise the stored value comes back.
    // The class of a live object must be in the model, since the result of cls is dereferenced.
    const standin::SchemaModel &m = standin::model();
    const standin::Instance *obj = m.instance(serial);
    if (!obj) return Value::string("(gone)");
    const int32_t p = m.position(*m.cls(obj->family, obj->classNumber), name);
    // Positions count from 1, so position 1 reads values[0].
    return p > 0 && obj->values.size() >= static_cast<size_t>(p) ? obj->values[static_cast<size_t>(p - 1)] : Value::nil();
  }
  const ValueCell person = standin::classId(3, 1025);
  const ValueCell ann = Value::object(3, 1025, 1025).cell;
};

// The order of the calls matters: the class goes from off to on, to suspended and back to on, and
// a status is checked in the state that yields it.
TEST_F(VersionManager, StatesAndTheirStatuses) {
  const ValueCell point = standin::classId(3, 1032), gone = standin::classId(3, 1999);
  ValueCell result{};
  EXPECT_EQ(vql_OtlVMSuspend(ctx(), &person), KYTROV_VERSIONING_OFF);
  EXPECT_EQ(vql_OtlVMResume(ctx(), &person), KYTROV_VERSIONING_OFF);
  EXPECT_EQ(vql_OtlVMGetVMIns(ctx(), &ann, &result), KYTROV_VERSIONING_OFF);
  EXPECT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 1, &vql_NilOid, nullptr, 0, &result), KYTROV_VERSIONING_OFF);
  EXPECT_EQ(vql_OtlVMStart(ctx(), &point, 0, 0), KYTROV_NOT_VERSIONABLE);
  EXPECT_EQ(vql_OtlVMStart(ctx(), &gone, 0, 0), KYT_ST_CLASS_UNKNOWN);
  ASSERT_EQ(vql_OtlVMStart(ctx(), &person, KYT_VM_MODE1, 0), 0);
  EXPECT_EQ(vql_OtlVMStart(ctx(), &person, 0, 0), KYTROV_VERSIONING_ON);
  // With versioning on, the state no longer answers first: an argument of 2 is refused as
  // malformed, and a deleted object gets its own status.
  EXPECT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 2, &vql_NilOid, nullptr, 0, &result), KYT_ST_MALFORMED);
  const ValueCell deleted = Value::object(3, 1025, 1027).cell;
  EXPECT_EQ(vql_OtlVMVersionUp(ctx(), &deleted, 1, &vql_NilOid, nullptr, 0, &result), KYT_ST_INSTANCE_DELETED);
  ASSERT_EQ(vql_OtlVMSuspend(ctx(), &person), 0);
  EXPECT_EQ(vql_OtlVMSuspend(ctx(), &person), KYTROV_VERSIONING_SUSPENDED);
  EXPECT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 1, &vql_NilOid, nullptr, 0, &result), KYTROV_VERSIONING_SUSPENDED);
  EXPECT_EQ(vql_OtlVMGetVMIns(ctx(), &ann, &result), 0);  // read while suspended
  // The VersionUp calls on ann so far were refused, yet a manager is handed back for it.
  EXPECT_EQ(result.classNumber, KYT_VERSION_MANAGER);
  uint32_t flags = 0;
  int32_t max = 0;
  ValueCell names{};
  ASSERT_EQ(vql_OtlVMGetVersionInfo(ctx(), &person, &flags, &names, &max), 0);
  // Suspending adds its bit and leaves the on bit and the start mode in place.
  EXPECT_EQ(flags, uint32_t{KYT_VM_ON | KYT_VM_SUSPENDED | KYT_VM_MODE1});
  EXPECT_EQ(names.classNumber, KYT_NIL);
  ASSERT_EQ(vql_OtlVMResume(ctx(), &person), 0);
  EXPECT_EQ(vql_OtlVMResume(ctx(), &person), 0);  // on already: nothing to do
  EXPECT_EQ(vql_RovwGetMaxVpsize(ctx()), 65536);
  standin::setMaxVpsize(4096);
  EXPECT_EQ(vql_RovwGetMaxVpsize(ctx()), 4096);
  standin::setMaxVpsize(65536);
}

TEST_F(VersionManager, VersionsAreObjectsAndAFullCountDropsTheOldest) {
  ASSERT_EQ(vql_OtlVMStart(ctx(), &person, 0, KYT_VM_NO_DELTA), 0);
  // The limit of 2 is set before the versions are made, so that the third one below meets a full
  // count.
  ASSERT_EQ(vql_OtlVMSetMaxVersionCount(ctx(), &person, 2), 0);
  standin::setClock(1709214300, 250);  // 2024-02-29 13:45:00.000250
  const ValueCell comment = values().string("first");
  ValueCell v1{}, v2{}, v3{};
  ASSERT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 1, &comment, "v1", 0, &v1), 0);
  ASSERT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 1, &vql_NilOid, nullptr, 0, &v2), 0);
  EXPECT_EQ(prop(v1.payload.i, "id"), Value::integer(1));
  EXPECT_EQ(prop(v1.payload.i, "name"), Value::string("v1"));
  EXPECT_EQ(prop(v1.payload.i, "comment"), Value::string("first"));
  EXPECT_EQ(prop(v2.payload.i, "name"), Value::nil());
  // The links run both ways: v2 names v1 as parent and v1 names v2 as child, so dropping v1 has to
  // change v2 as well.
  EXPECT_EQ(prop(v2.payload.i, "parents").items.at(0).cell.payload.i, v1.payload.i);
  EXPECT_EQ(prop(v1.payload.i, "children").items.at(0).cell.payload.i, v2.payload.i);
  EXPECT_EQ(prop(v1.payload.i, "vql_dataObject").cell.payload.i, 1025);
  const Value created = prop(v1.payload.i, "createdTime");
  ASSERT_EQ(created.cell.classNumber, KYT_TIMESTAMP);
  TimeStampValue ts{};
  // The smaller of the two sizes bounds the copy, so neither buffer is overrun and a shorter body
  // leaves the tail of ts zero.
  std::memcpy(&ts, created.body.data(), std::min(created.body.size(), sizeof ts));
  EXPECT_EQ(ts.date.year, 2024);
  EXPECT_EQ(ts.date.month, 2);
  EXPECT_EQ(ts.date.day, 29);
  EXPECT_EQ(ts.time.hour, 13);
  EXPECT_EQ(ts.time.minute, 45);
  EXPECT_EQ(ts.time.microsecond, 250u);
  // The third goes in with the oldest gone: from the list, the marks, and its child's parents.
  ASSERT_EQ(vql_OtlVMVersionUp(ctx(), &ann, 1, &vql_NilOid, "v3", 0, &v3), 0);
  // Ids keep counting after a drop: the third version is 3 although two remain.
  EXPECT_EQ(prop(v3.payload.i, "id"), Value::integer(3));
  EXPECT_EQ(prop(v1.payload.i, "id"), Value::string("(gone)"));
  // Losing its one parent turns the property to nil, not to an empty collection.
  EXPECT_EQ(prop(v2.payload.i, "parents"), Value::nil());
  const standin::VersionManager *vm = standin::model().managerOf(ann);
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(prop(vm->serial, "vql_versions").items.size(), 2u);
  EXPECT_EQ(prop(vm->serial, "vql_firstVersion").cell.payload.i, v2.payload.i);
  EXPECT_EQ(prop(vm->serial, "vql_currentVersion").cell.payload.i, v3.payload.i);
  EXPECT_EQ(standin::model().versions.size(), 2u);
  // END drops the manager and its Versions; the count stays.
  const int32_t manager = vm->serial;
  ASSERT_EQ(vql_OtlVMEnd(ctx(), &person), 0);
  EXPECT_EQ(standin::model().instance(manager), nullptr);
  EXPECT_EQ(standin::model().instance(v3.payload.i), nullptr);
  EXPECT_TRUE(standin::model().versions.empty());
  EXPECT_EQ(standin::model().cls(3, 1025)->versioning.maxCount, 2);
}

// Three result codes are pinned here: 5 when the first instant is earlier, 1 when both are the
// same, 3 when the first is later.
TEST_F(VersionManager, TimeStampsCompareByInstant) {
  TimeStampValue a{}, b{};
  a.precision = b.precision = 6;
  // The era has to outrank the year number: 4713 is greater than 1, yet this date is the earlier
  // one.
  a.date = DateValue{'G', 0, 4713, 1, 1, 0};  // 4713 BC
  b.date = DateValue{'G', 1, 1, 1, 1, 0};
  ValueCell x{1, KYT_TIMESTAMP, 0, {}}, y{1, KYT_TIMESTAMP, 0, {}};
  // The cells point at a and b, so later changes to a reach the next comparison without building
  // the cells again.
  x.payload.p = &a;
  y.payload.p = &b;
  EXPECT_EQ(vql_OtlDataCmp(ctx(), &x, &y), 5);
  a = b;
  a.time.hour = 1;
  a.time.zoneKind = KYT_ZONE_FIXED;
  a.time.zoneHours = 1;  // 01:00 one hour east is midnight Greenwich
  EXPECT_EQ(vql_OtlDataCmp(ctx(), &x, &y), 1);
  a.time.microsecond = 1;
  EXPECT_EQ(vql_OtlDataCmp(ctx(), &x, &y), 3);
}

// In the fixture dan is already locked by lt9 while cy is free. The lock info of cy must be read
// before its check-out, as a free object answers status 0 with a null info.
TEST_F(VersionManager, LocksOfLongTransactions) {
  const ValueCell dan = Value::object(3, 1025, 1028).cell, cy = Value::object(3, 1027, 1029).cell;
  const ValueCell deleted = Value::object(3, 1025, 1027).cell;
  LongTransactionInfo *info = nullptr;
  EXPECT_EQ(vql_OtlLTCheckOut(ctx(), &dan, 0), KYTROV_LOCKED_ELSEWHERE);
  EXPECT_EQ(vql_OtlLTCheckOut(ctx(), &deleted, 0), KYT_ST_INSTANCE_DELETED);
  ASSERT_EQ(vql_OtlLTGetLockInfo(ctx(), &cy, &info), 0);
  EXPECT_EQ(info, nullptr);
  ASSERT_EQ(vql_OtlLTCheckOut(ctx(), &cy, 1), 0);
  EXPECT_EQ(vql_OtlLTCheckOut(ctx(), &cy, 1), KYTROV_HELD_HERE);
  ASSERT_EQ(vql_OtlLTGetLockInfo(ctx(), &dan, &info), 0);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->name, "lt9");
  EXPECT_STREQ(info->group, "grp");
  // The caller frees both blocks; savePoints goes first because its address is read from info.
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, info->savePoints);
  vql_FreeArea(ctx(), KYT_RESULT_AREA_POOL, info);
}

TEST_F(VersionManager, InstancesCopiedDeletedAndChangedInPlace) {
  ValueCell copy{};
  ASSERT_EQ(vql_OtlIsCopyIns(ctx(), &ann, &copy), 0);
  // nextSerial has moved past the copy, so the serial just given out is one below it.
  EXPECT_EQ(copy.payload.i, standin::model().nextSerial - 1);
  EXPECT_EQ(prop(copy.payload.i, "name"), Value::string("Ann"));
  ASSERT_EQ(vql_OtlIsDelIns(ctx(), &copy, 1), 0);
  EXPECT_EQ(vql_OtlIsDelIns(ctx(), &copy, 1), KYT_ST_INSTANCE_DELETED);
  EXPECT_EQ(vql_OtlIsCopyIns(ctx(), &copy, &copy), KYT_ST_INSTANCE_DELETED);

  SelectorInfo *tags = nullptr;
  ASSERT_EQ(vql_OtlClGetSelector(ctx(), &person, "tags", nullptr, 1, 1, 2, &tags), 0);
  ValueInfoItem item{};
  // info refers to item, so setting item.value below changes what the next add or remove passes.
  OidValueInfo info{1, &item};
  ASSERT_EQ(vql_OtlPinOidvalinfo(ctx(), tags, 0, &info), 0);
  item.value = values().string("a");
  EXPECT_EQ(vql_OtlIsAddMltInsProp(ctx(), &ann, &info, 0, 0, 1, tags, 1), KYT_ST_ALREADY_THERE);
  item.value = vql_NilOid;
  EXPECT_EQ(vql_OtlIsAddMltInsProp(ctx(), &ann, &info, 0, 0, 1, tags, 1), KYT_ST_NOT_ADDED);
  item.value = values().string("c");
  ASSERT_EQ(vql_OtlIsAddMltInsProp(ctx(), &ann, &info, 0, 0, 1, tags, 1), 0);
  item.value = values().string("a");
  ASSERT_EQ(vql_OtlIsRmvMltInsProp(ctx(), &ann, &info, 0, 0, tags, 1), 0);
  EXPECT_EQ(vql_OtlIsRmvMltInsProp(ctx(), &ann, &info, 0, 0, tags, 1), KYT_ST_NOT_THERE);
  // The set held a and b; adding c and removing a leaves b and c, and the refused adds of a and
  // nil left no trace.
  EXPECT_EQ(prop(1025, "tags"), Value::collection(KYT_SET, standin::classId(1, KYT_STRING),
                                                  {Value::string("b"), Value::string("c")}));
  vql_OtlClFreeInheritinfo(ctx(), tags);
}

}  // namespace
