// Session C_ODBC_GETINFORMATIONS: the driver's information table as a collection of tuples
// {functionNumber, supportLevel1, supportLevel2}, one a row, with the column descriptors.
#include <kytmethod/odbc.h>
#include <server/kyt.h>
#include <server/valuelib.h>

#include <cstdio>

#include "collections_engine.h"
#include "odbc_internal.h"

namespace kyt::odbc {

namespace {

constexpr int kFile = file::OdbcSession;
constexpr int32_t kTextBuffer = KYT_STRING_LIMIT + 1;
constexpr int kFields = 3;

// The schema of the tuples: two Integers and a String.
int schmSet(MethodContext *ctx, SchemaInfo **schema) {
  if (int st = vql_OtlStGetSchemainfo(ctx, kFields, schema)) return report(ctx, KYT_HERE(kFile), st, "vql_schmSet");
  const int32_t classes[kFields] = {KYT_INTEGER, KYT_INTEGER, KYT_STRING};
  for (int i = 0; i < kFields && i < (*schema)->fieldCount; ++i) {
    SchemaField &f = (*schema)->fields[i];
    f.classId = ValueCell{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {}};
    f.classId.payload.i = classes[i];
    f.size = classes[i] == KYT_STRING ? 0 : 4;
    f.flags = classes[i] == KYT_STRING ? KYT_VI_STRING : KYT_VI_FIXED;
  }
  return 0;
}

// The field names, in nodes the caller keeps.
struct PropNames {
  NAMELIST nodes[kFields];
  char texts[kFields][16];
};
int setPropNames(MethodContext *ctx, const ValueCell *collection, PropNames *names) {
  static constexpr const char *kNames[kFields] = {"functionNumber", "supportLevel1", "supportLevel2"};
  for (int i = 0; i < kFields; ++i) {
    std::strcpy(names->texts[i], kNames[i]);
    names->nodes[i] = NAMELIST{i + 1 < kFields ? &names->nodes[i + 1] : nullptr, names->texts[i]};
  }
  if (int st = vql_OtlStSetPropNames(ctx, collection, names->nodes))
    return report(ctx, KYT_HERE(kFile), st, "vql_SetPropNames");
  return 0;
}

// The product's name and version; a text of its own when either cannot be had.
void getProductName(MethodContext *, char *buffer, size_t size) {
  char product[260] = {}, version[260] = {};
  if (vql_PkgGetProdName(product) != 0 || vql_PkgGetVersionName(version) != 0) {
    std::snprintf(buffer, size, "%s", "VQLII Dud2.0");
    return;
  }
  product[sizeof product - 1] = version[sizeof version - 1] = '\0';
  std::snprintf(buffer, size, "%s %s", product, version);
}

template <size_t N>
void wordsInto(char *buffer, const std::array<char, N> &words) {
  const size_t n = std::min<size_t>(N - 1, KYT_STRING_LIMIT);
  std::memcpy(buffer, words.data(), n);
  buffer[n] = '\0';
}

// The text of a row, built at the start of buffer; *none when the row has no text.
int rowText(MethodContext *ctx, const char *name, const InfoRow &row, char *buffer, bool *none) {
  *none = false;
  switch (row.type) {
    case kFamilyText: {
      auto *family = reinterpret_cast<ClassFamilyInfo *>(buffer);
      if (int st = vql_OtlCFInfoGet(ctx, "systemCF", family)) return report(ctx, KYT_HERE(kFile), st, name);
      family->directory[sizeof family->directory - 1] = '\0';
      std::memmove(buffer, family->directory, std::strlen(family->directory) + 1);
      return 0;
    }
    case kProductText: getProductName(ctx, buffer, kTextBuffer); return 0;
    case kAllWords: wordsInto(buffer, kAllWordsText); return 0;
    case kPlainWords: wordsInto(buffer, kPlainWordsText); return 0;
    default:
      *none = !row.text;
      if (row.text) std::strcpy(buffer, row.text);
      return 0;
  }
}

// One tuple a row of the table, added to the collection: one value information block and one
// text buffer serve every row, since the collection keeps a copy of each tuple.
int infoPropSet(MethodContext *ctx, const ValueCell *collection) {
  static constexpr const char *kName = "vql_propSet";
  OidValueInfo *info = nullptr;
  if (int st = vql_OtlGetOidvalinfo(ctx, kFields, &info)) return report(ctx, KYT_HERE(kFile), st, kName);
  Area infoBlock(ctx, KYT_RESULT_AREA_POOL);
  *infoBlock.slot() = info;
  Area buffer(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(buffer, kTextBuffer)) return st;
  ValueCell tuple{collection->family, static_cast<uint16_t>(collection->payload.u & 0xFFFF), 0, {}};
  tuple.payload.p = info;
  ValueInfoItem *items = info->items;
  for (const InfoRow &row : kInfoTable) {
    items[0] = ValueInfoItem{1, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, row.type)};
    items[1] = row.integer == kNil ? ValueInfoItem{2, 4, KYT_VI_FIXED | KYT_VI_NIL, vql_NilOid}
                                   : ValueInfoItem{2, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, row.integer)};
    bool none = false;
    if (int st = rowText(ctx, kName, row, buffer.get(), &none)) return st;
    items[2] = none ? ValueInfoItem{3, 0, KYT_VI_STRING | KYT_VI_NIL, vql_NilOid}
                    : ValueInfoItem{3, 0, KYT_VI_STRING, cellOf(KYT_STRING, buffer.get())};
    if (int st = vql_OtlStAddVal(ctx, collection, &tuple, 0)) return report(ctx, KYT_HERE(kFile), st, kName);
  }
  return 0;
}

}  // namespace

int getInformations(const EntryPoint &self, MethodContext *ctx, ValueCell **, ResultArea *,
                    ValueCell *result) {
  SchemaInfo *schema = nullptr;
  if (int st = schmSet(ctx, &schema)) return st;
  Area schemaBlock(ctx, KYT_RESULT_AREA_POOL);
  *schemaBlock.slot() = schema;
  NewCollection rows(ctx);
  if (int st = vql_OtlStGenSetBySchema(ctx, 0, schema, 4, 0, 0, 0, &rows.cell)) {
    rows.cell = vql_NilOid;
    return report(ctx, KYT_HERE(kFile), st, self.reportName);
  }
  PropNames names;
  if (int st = setPropNames(ctx, &rows.cell, &names)) return st;
  if (int st = infoPropSet(ctx, &rows.cell)) return st;
  if (int st = vql_RovINfGetDefProp(ctx, schema, names.nodes, nullptr)) return st;
  *result = rows.keep();
  return 0;
}

}  // namespace kyt::odbc
