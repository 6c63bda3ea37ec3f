// The column descriptors of the ODBC driver's target tuple: one result-pool block of the headers,
// chained in order, and then three 37-byte text slots a column (name, family, class).
#include <kytmethod/odbc.h>
#include <server/kyt.h>

#include "odbc_internal.h"

namespace kyt {

namespace {

constexpr int kFile = file::OdbcColumns;
constexpr const char *kName = "vql_RovINfGetDefProp";
constexpr size_t kSlots = KYT_COLUMN_SLOTS * KYT_COLUMN_SLOT;

// At most 36 characters of text, terminated, in a slot.
void slotText(char *slot, const char *text) {
  const size_t n = text ? strnlen(text, KYT_COLUMN_SLOT - 1) : 0;
  if (n) std::memcpy(slot, text, n);
  slot[n] = '\0';
}

// Headers chained in order, each pointing at its three slots.
ColumnDesc *layOut(char *block, int32_t n) {
  auto *columns = reinterpret_cast<ColumnDesc *>(block);
  char *slots = block + static_cast<size_t>(n) * sizeof(ColumnDesc);
  for (int32_t i = 0; i < n; ++i) {
    ColumnDesc &c = columns[i];
    c.next = i + 1 < n ? &columns[i + 1] : nullptr;
    c.name = slots + static_cast<size_t>(i) * kSlots;
    c.familyName = c.name + KYT_COLUMN_SLOT;
    c.className = c.familyName + KYT_COLUMN_SLOT;
  }
  return columns;
}

// A column of a schema field: its name, its class's family (as class texts write it) and name.
int describe(MethodContext *ctx, const SchemaField &field, const char *name, ColumnDesc &c) {
  slotText(c.name, name);
  ClassInfo *info = nullptr;
  if (int st = vql_OtlClGetClassInfo(ctx, &field.classId, KYT_INFO_FAMILY | KYT_INFO_NAME, &info))
    return report(ctx, KYT_HERE(kFile), st, kName);
  ClassFamilyRecord family{};
  const int st = vql_OtlCFGetName(ctx, info->familyName, &family);
  if (st == 0) {
    family.alias[sizeof family.alias - 1] = '\0';
    slotText(c.familyName, family.alias);
    slotText(c.className, info->className);
  }
  vql_OtlClFreeClassInfo(ctx, info);
  if (st) return report(ctx, KYT_HERE(kFile), st, kName);
  c.flags = field.flags;
  std::memcpy(&c.typeParams, field.typeParams, sizeof c.typeParams);
  c.size = field.size;
  c.arraySize = field.arraySize;
  return 0;
}

void copyColumn(const ColumnDesc &from, ColumnDesc &to) {
  slotText(to.name, from.name);
  slotText(to.familyName, from.familyName);
  slotText(to.className, from.className);
  to.flags = from.flags;
  to.typeParams = from.typeParams;
  to.size = from.size;
  to.arraySize = from.arraySize;
}

}  // namespace

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfGetDefProp(MethodContext *ctx, const SchemaInfo *schema, const NAMELIST *names,
                                    const ColumnDesc *existing) {
  // The block of the call before goes first.
  void *left = nullptr;
  if (int st = vql_OtlGetForMethod(ctx, &left)) return report(ctx, KYT_HERE(kFile), st, kName);
  if (left) {
    vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, left);
    if (int st = vql_OtlPutForMethod(ctx, nullptr)) return report(ctx, KYT_HERE(kFile), st, kName);
  }
  int32_t n = 0;
  if (existing)
    for (const ColumnDesc *c = existing; c; c = c->next) ++n;
  else if (schema && names)
    n = schema->fieldCount;
  Area block(ctx, KYT_RESULT_AREA_POOL);
  ColumnDesc *columns = nullptr;
  if (n > 0) {
    const size_t size = static_cast<size_t>(n) * (sizeof(ColumnDesc) + kSlots);
    if (int st = KYT_TAKE_INTO(block, static_cast<int32_t>(size))) return st;
    std::memset(block.get(), 0, size);
    columns = layOut(block.get(), n);
    const ColumnDesc *from = existing;
    const NAMELIST *name = names;
    for (int32_t i = 0; i < n; ++i) {
      if (existing) {
        copyColumn(*from, columns[i]);
        from = from->next;
      } else {
        if (int st = describe(ctx, schema->fields[i], name ? name->name : nullptr, columns[i])) return st;
        if (name) name = name->next;
      }
    }
  }
  if (int st = vql_OtlPutTargetTuple(ctx, columns)) return report(ctx, KYT_HERE(kFile), st, kName);
  if (int st = vql_OtlPutForMethod(ctx, columns)) return report(ctx, KYT_HERE(kFile), st, kName);
  block.keep();
  return 0;
}
