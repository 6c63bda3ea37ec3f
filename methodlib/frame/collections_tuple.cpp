// Collections of tuples, as far as the collection engine needs them: a new empty collection of
// the class of a tuple value, and the check for an argument of the generic Tuple class.
#include "collections_engine.h"

namespace kyt {

namespace {
constexpr int kFile = file::TuplePrint;
constexpr StatusRow kClassRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidOperand, KYT_HERE(kFile), "values"}};
constexpr StatusRow kGenRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
}  // namespace

int genVoidTupleSet(MethodContext *ctx, const ValueCell *tuple, uint32_t kindFlags, int arraySize,
                    ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfGenVoidTupleSet";
  // The class of a NIL value comes from the target's columns, which only the tuple classes know.
  if (isNil(tuple)) return report(ctx, KYT_HERE(kFile), msg::NotSupported, kName);
  // The class of a value {family, N, ...} is {family, 1, N}; that of a class object {family, 0, 1}.
  const bool classObject = tuple->classNumber == KYT_CLASS_OBJECT;
  ValueCell cls{tuple->family, static_cast<uint16_t>(classObject ? KYT_CLASS_OF_CLASS : KYT_CLASS_OBJECT), 0, {}};
  cls.payload.i = classObject ? int32_t{KYT_CLASS_OBJECT} : int32_t{tuple->classNumber};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &cls, 0, 0, nullptr, 1, 0, kindFlags, arraySize, result))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kGenRows);
  vql_RvbStReg(ctx, result);
  return 0;
}

int nilTupleSetCheck(MethodContext *ctx, const ValueCell *, ValueCell **argument, ValueCell *) {
  static constexpr const char *kName = "vql_RovINfNilTupleSetCheck";
  ValueCell cls{};
  if (int st = vql_OtlStGetClass(ctx, *argument, &cls)) return reportMapped(ctx, KYT_HERE(kFile), kName, st, kClassRows);
  const bool genericTuple = cls.family == KYT_SYSTEM_FAMILY && cls.classNumber == KYT_CLASS_OBJECT &&
                            cls.payload.i == KYT_TUPLE;
  // Converting generic tuples into the receiver's tuple class needs the tuples' value
  // information, which comes with the tuple print helpers.
  if (genericTuple) return report(ctx, KYT_HERE(kFile), msg::NotSupported, kName);
  return 0;
}

}  // namespace kyt
