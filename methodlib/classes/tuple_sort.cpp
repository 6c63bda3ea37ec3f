// Sorting collections of tuples by one field (SORT) or by up to thirty in turn (MULTISORT): the
// fields are found by name in the collection's schema, and the object table sorts.
#define KYT_SITE_OFFSET 1000  // shares its file number with the tuple texts
#include <kytmethod/checks.h>
#include <kytmethod/collection_messages.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>
#include <server/kytrov.h>

#include <cstdio>

#include "collections_engine.h"
#include "tuple_text.h"

namespace kyt {

namespace {

constexpr int kFile = file::TupleClass;
constexpr int kMaxPairs = 30;

constexpr StatusRow kBadCollection[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kBadSchema[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kSortRows[] = {{KYT_ST_BAD_SORT_KEY, msg::KeyNotSortable, KYT_HERE(kFile)},
                                   {KYT_ST_OUTSIDE_FAMILY, msg::KeyNotSortable, KYT_HERE(kFile)}};
constexpr StatusRow kNoKeyInfo[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)}};
constexpr StatusRow kMultiSortRows[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)},
                                        {KYT_ST_BAD_SORT_KEY, msg::KeyNotSortable, KYT_HERE(kFile)}};

// What the receiver says before anything else: true when the result is set already (NIL,
// EMPTY, no elements) or the scan left open could not be closed (*status the reported code).
bool receiverDecides(MethodContext *ctx, const char *name, ValueCell *collection, ValueCell *result, int *status) {
  *status = 0;
  if (isNil(collection)) return setNil(result), true;
  if (isEmpty(collection)) return *result = emptyCell(), true;
  bool none = false;
  if ((*status = closeLeftover(ctx, KYT_HERE(kFile), name, collection, none, kBadCollection))) return true;
  if (none) return *result = emptyCell(), true;
  return false;
}

// The characters of a field name: a String's (a value of another class has none to read).
int fieldName(MethodContext *ctx, const char *name, const ValueCell *cell, const char *argument, const char **out) {
  if (cell->classNumber != KYT_STRING || !cell->payload.p)
    return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, name, Str{argument});
  *out = static_cast<const char *>(cell->payload.p);
  return 0;
}

// The property-name check's verdict as the sorts report it.
int checkName(MethodContext *ctx, const char *name, const char *field) {
  switch (vql_RovINfCheckPropName(ctx, field)) {
    case KYT_NAME_VALID: return 0;
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::BadPropertyName, name, Str{field});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::BadPropertyNameLength, name, Str{field});
    default: return report(ctx, KYT_HERE(kFile), msg::ReservedPropertyName, name, Str{field});
  }
}

int checkOrder(MethodContext *ctx, const char *name, int32_t order) {
  return order < 1 || order > 2 ? report(ctx, KYT_HERE(kFile), msg::BadOrder, name) : 0;
}

// The place of the named field in the schema: 0, or 1205042 reported with the name.
int findField(MethodContext *ctx, const char *name, const print::TupleSchema &schema, const char *field,
              int32_t *at) {
  *at = schema.find(field);
  return *at < 0 ? report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{field}) : 0;
}

// The key description of a multi-key sort, a result-pool block given back when the owner leaves
// scope.
class SortKeys {
 public:
  explicit SortKeys(MethodContext *ctx) : ctx_(ctx) {}
  SortKeys(const SortKeys &) = delete;
  SortKeys &operator=(const SortKeys &) = delete;
  ~SortKeys() {
    if (keys_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, keys_);
  }
  MultiSortKeyInfo **slot() { return &keys_; }
  MultiSortKeyInfo *get() const { return keys_; }

 private:
  MethodContext *ctx_;
  MultiSortKeyInfo *keys_ = nullptr;
};

}  // namespace

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfTupleSetSort(MethodContext *ctx, ValueCell *collection, ValueCell *dataItem,
                                      ValueCell *order, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfTupleSetSort";
  int st = 0;
  if (receiverDecides(ctx, kName, collection, result, &st)) return st;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, dataItem, "dataItem")) return nil;
  const char *field = nullptr;
  if (int bad = fieldName(ctx, kName, dataItem, "dataItem", &field)) return bad;
  if (int bad = checkName(ctx, kName, field)) return bad;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, order, "order")) return nil;
  if (int bad = checkOrder(ctx, kName, intArg(order))) return bad;

  print::TupleSchema schema(ctx);
  if (int failed = schema.load(collection)) return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kBadSchema);
  int32_t at = 0;
  if (int none = findField(ctx, kName, schema, field, &at)) return none;
  const SchemaField &key = schema.field(at);
  ValueCell sorted{};
  if (int failed = vql_OtlStSort(ctx, 0, collection, key.classId, vql_RovwGetMaxVpsize(ctx), at + 1, intArg(order), 0,
                                 &sorted))
    return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kSortRows);
  *result = sorted;
  return 0;
}

KYT_EXPORT int vql_RovINfTupleSetMultiSort(MethodContext *ctx, ValueCell **argv, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfTupleSetMultiSort";
  int st = 0;
  if (receiverDecides(ctx, kName, argv[0], result, &st)) return st;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, argv[1], "propName1")) return nil;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, argv[2], "order1")) return nil;

  // The keys in order: pair 1, then each later pair that names a field, up to the thirtieth pair
  // or the end of the argument vector.
  struct Key {
    const ValueCell *name;
    int32_t order;
  };
  Key keys[kMaxPairs];
  int keyCount = 0;
  for (int pair = 1; pair <= kMaxPairs && argv[2 * pair - 1] && argv[2 * pair]; ++pair) {
    const ValueCell *name = argv[2 * pair - 1];
    const ValueCell *order = argv[2 * pair];
    if (isNil(name)) continue;
    if (isNil(order)) {
      char argument[24];
      std::snprintf(argument, sizeof argument, "order%d", pair);
      return report(ctx, KYT_HERE(kFile), msg::NilArgument, kName, Str{argument});
    }
    keys[keyCount++] = Key{name, intArg(order)};
  }

  print::TupleSchema schema(ctx);
  if (int failed = schema.load(argv[0])) return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kBadSchema);
  SortKeys described(ctx);
  if (int failed = vql_OtlStGetMuSokeyinfo(ctx, keyCount, 0, described.slot()))
    return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kNoKeyInfo);
  for (int k = 0; k < keyCount; ++k) {
    char argument[24];
    std::snprintf(argument, sizeof argument, "propName%d", k + 1);
    const char *field = nullptr;
    if (int bad = fieldName(ctx, kName, keys[k].name, argument, &field)) return bad;
    if (int bad = checkName(ctx, kName, field)) return bad;
    if (int bad = checkOrder(ctx, kName, keys[k].order)) return bad;
    int32_t at = 0;
    if (int none = findField(ctx, kName, schema, field, &at)) return none;
    const SchemaField &key = schema.field(at);
    if (int failed = vql_OtlStPinMuSokeyinfo(ctx, described.get(), key.classId, key.size, keys[k].order, at + 1, k))
      return report(ctx, KYT_HERE(kFile), failed, kName);
  }
  ValueCell sorted{};
  if (int failed = vql_OtlStMultiSort(ctx, 0, argv[0], described.get(), 0, &sorted))
    return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kMultiSortRows);
  *result = sorted;
  return 0;
}
