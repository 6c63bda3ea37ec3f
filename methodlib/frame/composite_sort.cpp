// Sorting collections of instances by one property (SORT) or by up to thirty in turn
// (MULTISORT). A property may lie at another place in each class of the collection's family, so
// the key is described once per class, the target class first, and the object table sorts.
#include <kytmethod/checks.h>
#include <kytmethod/collection_messages.h>
#include <server/kyt.h>

#include <cstdio>

#include "collections_engine.h"

namespace kyt {

namespace {

constexpr int kFile = file::CompositeSort;
constexpr int kMaxKeys = 30;

constexpr StatusRow kBadReceiver[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kSortRows[] = {{KYT_ST_BAD_SORT_KEY, msg::KeyNotSortable, KYT_HERE(kFile)},
                                   {KYT_ST_OUTSIDE_FAMILY, msg::KeyNotSortable, KYT_HERE(kFile)},
                                   {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kMultiSortRows[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)},
                                        {KYT_ST_BAD_SORT_KEY, msg::KeyNotSortable, KYT_HERE(kFile)},
                                        {KYT_ST_OUTSIDE_FAMILY, msg::KeyNotSortable, KYT_HERE(kFile)},
                                        {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kNoKeyInfo[] = {{KYT_ST_NO_INFO, msg::NoValueInfo, KYT_HERE(kFile)}};

// What the receiver says before anything else is looked at: 1 when the result is set already
// (NIL, EMPTY, no elements), 0 to go on, or the reported code.
int receiverRule(MethodContext *ctx, const char *name, ValueCell *collection, ValueCell *result, int *status) {
  *status = 0;
  if (isNil(collection)) return *result = ValueCell{0, KYT_NIL, 0, {}}, 1;
  if (isEmpty(collection)) return *result = emptyCell(), 1;
  bool none = false;
  if ((*status = closeLeftover(ctx, KYT_HERE(kFile), name, collection, none, kBadReceiver))) return 1;
  if (none) return *result = emptyCell(), 1;
  return 0;
}

// The text of a key's name: a String's characters (anything else has none to read).
int keyName(MethodContext *ctx, const char *name, const ValueCell *cell, const char *argument, const char **out) {
  if (cell->classNumber != KYT_STRING || !cell->payload.p)
    return report(ctx, KYT_HERE(kFile), msg::InvalidOperand, name, Str{argument});
  *out = static_cast<const char *>(cell->payload.p);
  return 0;
}

// The property-name check's verdict as the sorts report it.
int checkName(MethodContext *ctx, const char *name, const char *property) {
  switch (vql_RovINfCheckPropName(ctx, property)) {
    case KYT_NAME_VALID: return 0;
    case KYT_NAME_BAD_FORM: return report(ctx, KYT_HERE(kFile), msg::BadPropertyName, name, Str{property});
    case KYT_NAME_BAD_LENGTH: return report(ctx, KYT_HERE(kFile), msg::BadPropertyNameLength, name, Str{property});
    default: return report(ctx, KYT_HERE(kFile), msg::ReservedPropertyName, name, Str{property});
  }
}

int checkOrder(MethodContext *ctx, const char *name, int32_t order) {
  return order < 1 || order > 2 ? report(ctx, KYT_HERE(kFile), msg::BadOrder, name) : 0;
}

// The classes of a sort: the target class, then all its subclasses; the server's part of the
// list goes back when the owner leaves scope.
class Family {
 public:
  explicit Family(MethodContext *ctx) : ctx_(ctx) {}
  Family(const Family &) = delete;
  Family &operator=(const Family &) = delete;
  ~Family() {
    if (head_.next) vql_OtlFreeOidList(ctx_, head_.next);
  }
  // 0 or the object table's status, unreported.
  int load(const ValueCell &target) {
    head_.classId = target;
    if (int st = vql_OtlClGetSubClasses(ctx_, &target, &head_.next)) return st;
    for (const OidListNode *n = &head_; n; n = n->next) ++count_;
    return 0;
  }
  const OidListNode *first() const { return &head_; }
  int32_t count() const { return count_; }

 private:
  MethodContext *ctx_;
  OidListNode head_{nullptr, {}};
  int32_t count_ = 0;
};

// A selector, given back when the owner leaves scope or is given another.
class Selector {
 public:
  explicit Selector(MethodContext *ctx) : ctx_(ctx) {}
  Selector(const Selector &) = delete;
  Selector &operator=(const Selector &) = delete;
  ~Selector() { reset(); }
  SelectorInfo **slot() {
    reset();
    return &info_;
  }
  const SelectorInfo *operator->() const { return info_; }
  void reset() {
    if (info_) vql_OtlClFreeInheritinfo(ctx_, info_);
    info_ = nullptr;
  }

 private:
  MethodContext *ctx_;
  SelectorInfo *info_ = nullptr;
};

// A key description of the object table's, a result-pool block given back when the owner leaves
// scope.
template <class T>
class Keys {
 public:
  explicit Keys(MethodContext *ctx) : ctx_(ctx) {}
  Keys(const Keys &) = delete;
  Keys &operator=(const Keys &) = delete;
  ~Keys() {
    if (keys_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, keys_);
  }
  T **slot() { return &keys_; }
  T *get() const { return keys_; }

 private:
  MethodContext *ctx_;
  T *keys_ = nullptr;
};

// The selector of the key's property in one class of the family: 0, or the reported code (a
// class without the property gives 1205042 with its name).
int keySelector(MethodContext *ctx, const char *name, const ValueCell &cls, const char *property,
                const ValueCell *scope, int switch1, Selector &selector) {
  const int st = vql_OtlClGetSelector(ctx, &cls, property, scope, 1, switch1, 1, selector.slot());
  if (st == KYT_ST_NO_SELECTOR || st == KYT_ST_NO_SELECTOR_HERE)
    return report(ctx, KYT_HERE(kFile), msg::NoSuchProperty, name, Str{property});
  if (st) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

}  // namespace

int sortObject(MethodContext *ctx, ValueCell *collection, const ValueCell *targetClass,
               const char *propertyName, int order, ValueCell *result) {
  static constexpr const char *kName = "sortObject";
  Family family(ctx);
  if (int st = family.load(*targetClass)) return report(ctx, KYT_HERE(kFile), st, kName);
  Keys<SortKeyInfo> keys(ctx);
  if (int st = vql_OtlStGetSokeyinfo(ctx, family.count(), keys.slot())) return report(ctx, KYT_HERE(kFile), st, kName);

  ValueCell keyClass{};
  int32_t keySize = 0;
  Selector selector(ctx);
  int32_t i = 0;
  for (const OidListNode *c = family.first(); c; c = c->next, ++i) {
    if (int st = keySelector(ctx, kName, c->classId, propertyName, targetClass, 1, selector))
      return st;
    if (i == 0) {
      keyClass = selector->declaredClass;
      keySize = selector->size;
    }
    const uint32_t kind = selector->flags & KYT_SEL_KIND_MASK;
    if (kind >= 0x40 && kind <= 0x70) return report(ctx, KYT_HERE(kFile), msg::KeyNotSortable, kName);
    if (int st = vql_OtlStPinSokeyinfo(ctx, keys.get(), &c->classId, selector->position, 0, selector->flags,
                                       selector->typeParams, i))
      return report(ctx, KYT_HERE(kFile), st, kName);
    selector.reset();
  }
  ValueCell sorted{};
  if (int st = vql_OtlStOidSort(ctx, 0, collection, keyClass, keySize, keys.get(), order, 0, &sorted))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kSortRows);
  *result = sorted;
  return 0;
}

int vql_RovINfCompositeSort(MethodContext *ctx, ValueCell *collection, ValueCell *dataItem, ValueCell *order,
                            ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfCompositeSort";
  int st = 0;
  if (receiverRule(ctx, kName, collection, result, &st)) return st;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, dataItem, "dataItem")) return nil;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, order, "order")) return nil;
  const char *property = nullptr;
  if (int bad = keyName(ctx, kName, dataItem, "dataItem", &property)) return bad;
  if (int bad = checkName(ctx, kName, property)) return bad;
  ValueCell target{};
  if (int failed = vql_OtlGetTargetClass(ctx, &target)) return report(ctx, KYT_HERE(kFile), failed, kName);
  if (int bad = checkOrder(ctx, kName, intArg(order))) return bad;
  return sortObject(ctx, collection, &target, property, intArg(order), result);
}

int vql_RovINfCompoisteSort(MethodContext *ctx, ValueCell **argv, ValueCell *result) {
  static constexpr const char *kName = "vql_RovINfCompoisteSort";
  int st = 0;
  if (receiverRule(ctx, kName, argv[0], result, &st)) return st;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, argv[1], "propName1")) return nil;
  if (int nil = requireArg(ctx, KYT_HERE(kFile), kName, argv[2], "order1")) return nil;

  // The keys in order: pair 1, then each later pair that names a property. Exactly argv[1] to
  // argv[60] are read.
  struct Key {
    const ValueCell *name;
    int32_t order;
  };
  Key keys[kMaxKeys];
  int keyCount = 0;
  for (int pair = 1; pair <= kMaxKeys; ++pair) {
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

  ValueCell target{};
  if (int failed = vql_OtlGetTargetClass(ctx, &target)) return report(ctx, KYT_HERE(kFile), failed, kName);
  Family family(ctx);
  if (int failed = family.load(target)) return report(ctx, KYT_HERE(kFile), failed, kName);
  Keys<MultiSortKeyInfo> described(ctx);
  if (int failed = vql_OtlStGetMuSokeyinfo(ctx, keyCount, family.count(), described.slot()))
    return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kNoKeyInfo);

  Selector selector(ctx);
  for (int k = 0; k < keyCount; ++k) {
    if (int bad = checkOrder(ctx, kName, keys[k].order)) return bad;
    const char *property = nullptr;
    char argument[24];
    std::snprintf(argument, sizeof argument, "propName%d", k + 1);
    if (int bad = keyName(ctx, kName, keys[k].name, argument, &property)) return bad;
    if (int bad = checkName(ctx, kName, property)) return bad;
    int32_t i = 0;
    for (const OidListNode *c = family.first(); c; c = c->next, ++i) {
      if (int failed = keySelector(ctx, kName, c->classId, property, nullptr, 2, selector))
        return failed;
      // Only an instance property holding one value orders instances.
      if ((selector->flags & KYT_SEL_KIND_MASK) != KYT_SEL_INSTANCE_DATA || (selector->flags & KYT_SEL_COLLECTION))
        return report(ctx, KYT_HERE(kFile), msg::KeyNotSingleValued, kName, Str{property});
      if (int failed = vql_OtlStPinSokeyinfo(ctx, &described.get()->keys[k].classes, &c->classId, selector->position,
                                             0, selector->flags, selector->typeParams, i))
        return report(ctx, KYT_HERE(kFile), failed, kName);
      if (i == 0)
        if (int failed = vql_OtlStPinMuSokeyinfo(ctx, described.get(), selector->declaredClass, selector->size,
                                                 keys[k].order, 0, k))
          return report(ctx, KYT_HERE(kFile), failed, kName);
      selector.reset();
    }
  }
  ValueCell sorted{};
  if (int failed = vql_OtlStMultiOidSort(ctx, 0, argv[0], described.get(), 0, &sorted))
    return reportMapped(ctx, KYT_HERE(kFile), kName, failed, kMultiSortRows);
  *result = sorted;
  return 0;
}

}  // namespace kyt
