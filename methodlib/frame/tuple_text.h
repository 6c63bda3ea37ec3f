// What the tuple texts of the frame and of the Tuple class share: the schema and field names of a
// tuple class or collection of tuples, the text of one tuple, and the value information a scan of
// tuples refills at each fetch.
#pragma once

#include <kytmethod/records.h>
#include <server/arealib.h>
#include <server/kyt.h>

#include <cstring>

#include "frame.h"
#include "print_out.h"

namespace kyt::print {

// The schema and the field names of a tuple class or of a collection of tuples, given back to
// the result pool when the owner leaves scope.
class TupleSchema {
 public:
  explicit TupleSchema(MethodContext *ctx) : ctx_(ctx) {}
  TupleSchema(const TupleSchema &) = delete;
  TupleSchema &operator=(const TupleSchema &) = delete;
  ~TupleSchema() {
    // Each name has a block of its own; the nodes share one.
    for (NAMELIST *n = names_; n; n = n->next)
      if (n->name) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, n->name);
    if (names_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, names_);
    if (schema_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, schema_);
  }
  // 0 or the object table's status, unreported.
  int load(const ValueCell *of) {
    if (int st = vql_OtlStGetSchema(ctx_, of, &schema_)) return st;
    return vql_OtlStGetPropNames(ctx_, of, &names_);
  }
  int32_t count() const { return schema_ ? schema_->fieldCount : 0; }
  const SchemaField &field(int32_t i) const { return schema_->fields[i]; }
  const NAMELIST *names() const { return names_; }
  // The place of the field of that name, exactly as named, in field order; -1 for none.
  int32_t find(const char *name) const {
    const NAMELIST *n = names_;
    for (int32_t i = 0; i < count(); ++i, n = n ? n->next : nullptr) {
      const char *fieldName = n && n->name ? n->name : schema_->fields[i].name;
      if (std::strcmp(fieldName, name) == 0) return i;
    }
    return -1;
  }

 private:
  MethodContext *ctx_;
  SchemaInfo *schema_ = nullptr;
  NAMELIST *names_ = nullptr;
};

// "[name: value, ...]" of one tuple into out: 0, -1 (a text cut) or the reported code. A
// multi-valued field still held inline becomes a collection first, which the tuple's item holds
// from then on; deleteConverted deletes it once written (the tuples of a scan, whose information
// the next fetch refills).
int tupleText(MethodContext *ctx, const ValueCell *tuple, const TupleSchema &schema, Out &out,
              bool deleteConverted);

// The value information a scan of a tuple collection refills at each fetch, given back when the
// owner leaves scope.
class ScanInfo {
 public:
  explicit ScanInfo(MethodContext *ctx) : ctx_(ctx) {}
  ScanInfo(const ScanInfo &) = delete;
  ScanInfo &operator=(const ScanInfo &) = delete;
  ~ScanInfo() {
    if (info_) vql_OtlFreeOidvalinfo(ctx_, info_);
  }
  OidValueInfo **slot() { return &info_; }
  OidValueInfo *get() const { return info_; }

 private:
  MethodContext *ctx_;
  OidValueInfo *info_ = nullptr;
};

// A tuple fetched from a collection: when it came with information of its own instead of the
// scan's, that goes back through the object table.
class Fetched {
 public:
  Fetched(MethodContext *ctx, OidValueInfo *scanInfo) : ctx_(ctx), scanInfo_(scanInfo) {
    cell.payload.p = scanInfo;
  }
  Fetched(const Fetched &) = delete;
  Fetched &operator=(const Fetched &) = delete;
  ~Fetched() {
    if (!isNil(&cell) && cell.payload.p && cell.payload.p != scanInfo_) vql_OtlFreeOid(ctx_, &cell);
  }
  ValueCell cell{0, KYT_NIL, 0, {}};

 private:
  MethodContext *ctx_;
  OidValueInfo *scanInfo_;
};

}  // namespace kyt::print
