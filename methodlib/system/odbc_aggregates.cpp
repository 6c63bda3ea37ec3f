// The aggregates of the ODBC driver: COUNT, MAX and MIN shared by the value classes, the Tuple
// COUNT with its own scan, and SUM and AVERAGE of the number classes. SQL's rules: NIL elements do
// not count, DISTINCT aggregates a copy without duplicates, and nothing to aggregate is NIL.
#define KYT_SITE_OFFSET 1000  // file 26 holds String ODBC_LIKE below 1000
#include <kytmethod/collection_messages.h>
#include <kytmethod/odbc.h>

#include <algorithm>
#include <array>

#include "collections_engine.h"
#include "odbc_internal.h"

// The site on this line in file f: the aggregates report under the file of their class.
#define ODBC_SITE(f) ::kyt::location((f), KYT_SITE_OFFSET + __LINE__)

namespace kyt::odbc {

namespace {

using Rows1 = std::array<StatusRow, 1>;

Rows1 closeRows(int f) { return {{{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, ODBC_SITE(f)}}}; }
Rows1 infoRows(int f) { return {{{KYT_ST_NO_INFO, msg::NoValueInfo, ODBC_SITE(f)}}}; }
std::array<StatusRow, 2> extremeRows(int f) {
  return {{{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, ODBC_SITE(f)},
           {KYT_ST_NOT_ORDERED, msg::NotAggregable, ODBC_SITE(f)}}};
}
// SUM and AVERAGE; the refusal of an element class is mapped for the averages of Short, Integer
// and Float, and passed on as it came for the others.
std::array<StatusRow, 3> totalRows(int f, bool mapsRefusal) {
  return {{{KYT_ST_OVERFLOW, msg::Overflow, ODBC_SITE(f)},
           {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, ODBC_SITE(f)},
           {KYT_ST_NOT_ORDERED, mapsRefusal ? msg::NotAggregable : KYT_ST_NOT_ORDERED, ODBC_SITE(f)}}};
}

// The start every aggregate shares. 0 with answered set when the result is there already (NIL,
// or for COUNT the Integer 0, of a NIL or EMPTY collection or one without elements); otherwise 0
// to go on, or the code reported.
int begin(MethodContext *ctx, const Reporter &r, ValueCell **argv, bool isCount, ValueCell *result,
          bool &answered) {
  answered = true;
  const ValueCell *c = argv[0];
  if (isNil(c)) {
    setNil(result);
    return 0;
  }
  bool none = isEmpty(c);
  if (!none) {
    const Rows1 rows = closeRows(r.file);
    if (int st = closeLeftover(ctx, ODBC_SITE(r.file), r.name, c, none, rows)) return st;
  }
  if (none) {
    if (isCount) *result = cellOf(KYT_INTEGER, 0);
    else setNil(result);
    return 0;
  }
  if (int st = requireArg(ctx, ODBC_SITE(r.file), r.name, argv[1], "uniqueFlag")) return st;
  answered = false;
  return 0;
}

// What an aggregate runs over: the receiver, or for DISTINCT a copy without duplicates, which
// goes when the aggregate is done whatever its outcome.
class Operand {
 public:
  explicit Operand(MethodContext *ctx) : ctx_(ctx), copy_(ctx) {}
  int take(const Reporter &r, const ValueCell *receiver, bool distinct) {
    cell_ = receiver;
    if (!distinct) return 0;
    if (int st = vql_OtlStUnique(ctx_, 0, receiver, 1, &copy_.cell)) {
      copy_.cell = vql_NilOid;
      return report(ctx_, ODBC_SITE(r.file), st, r.name);
    }
    cell_ = &copy_.cell;
    return 0;
  }
  const ValueCell *cell() const { return cell_; }
  // After a successful or NIL aggregate the copy is deleted, and a failing deletion is the answer.
  int finish(const Reporter &r) {
    if (cell_ != &copy_.cell) return 0;
    cell_ = nullptr;
    const ValueCell copy = copy_.keep();
    if (int st = vql_OtlStDelSet(ctx_, &copy)) return report(ctx_, ODBC_SITE(r.file), st, r.name);
    return 0;
  }

 private:
  MethodContext *ctx_;
  NewCollection copy_;
  const ValueCell *cell_ = nullptr;
};

// The collection's element scan, closed on every path out; close() gives the closing status.
class Scan {
 public:
  Scan(MethodContext *ctx, const ValueCell *c) : ctx_(ctx), c_(c) {}
  Scan(const Scan &) = delete;
  Scan &operator=(const Scan &) = delete;
  ~Scan() {
    if (open_) vql_OtlStCloseScan(ctx_, c_);
  }
  int open() {
    const int st = vql_OtlStOpenScan(ctx_, c_, 1);
    open_ = st == 0;
    return st;
  }
  int close() {
    open_ = false;
    return vql_OtlStCloseScan(ctx_, c_);
  }

 private:
  MethodContext *ctx_;
  const ValueCell *c_;
  bool open_ = false;
};

// The value information a tuple scan refills, given back on every path out.
class ScanInfo {
 public:
  explicit ScanInfo(MethodContext *ctx) : ctx_(ctx) {}
  ScanInfo(const ScanInfo &) = delete;
  ScanInfo &operator=(const ScanInfo &) = delete;
  ~ScanInfo() { release(); }
  OidValueInfo **slot() { return &info_; }
  OidValueInfo *get() const { return info_; }
  void release() {
    if (info_) vql_OtlFreeOidvalinfo(ctx_, info_);
    info_ = nullptr;
  }

 private:
  MethodContext *ctx_;
  OidValueInfo *info_ = nullptr;
};

// The elements of c that are not NIL, counted in one scan. A scan of tuples fetches each into
// the value information the scan refills.
int countScan(MethodContext *ctx, const Reporter &r, const ValueCell *c, bool tuples, int32_t *count) {
  Scan scan(ctx, c);
  if (int st = scan.open()) return report(ctx, ODBC_SITE(r.file), st, r.name);
  ScanInfo info(ctx);
  if (tuples) {
    const Rows1 rows = infoRows(r.file);
    if (int st = vql_OtlStGetScanOidvalinfo(ctx, c, info.slot()))
      return reportMapped(ctx, ODBC_SITE(r.file), r.name, st, rows);
  }
  int32_t n = 0;
  ValueCell element = vql_NilOid;
  element.payload.p = info.get();
  for (;;) {
    // The element is only counted: its body is not asked for in the caller's area.
    const int st = vql_OtlStGet(ctx, c, nullptr, &element, 1, 0);
    if (st == KYT_ST_END_OF_SCAN) break;
    const bool counted = st == 0 && !isNil(&element);
    if (!tuples) freeHandedOut(ctx, element);
    if (st == KYT_ST_ELEMENT_WARNING) warn(ctx, ODBC_SITE(r.file), msg::ScanElementWarning, r.name);
    if (st) return report(ctx, ODBC_SITE(r.file), st, r.name);
    if (counted) ++n;
    else if (tuples) element.payload.p = info.get();
  }
  info.release();
  if (int st = scan.close()) return report(ctx, ODBC_SITE(r.file), st, r.name);
  *count = n;
  return 0;
}

int countOf(MethodContext *ctx, const Reporter &r, ValueCell **argv, bool tuples, ValueCell *result) {
  bool answered = false;
  if (int st = begin(ctx, r, argv, true, result, answered); st || answered) return st;
  Operand operand(ctx);
  if (int st = operand.take(r, argv[0], boolArg(argv[1]) != 0)) return st;
  int32_t n = 0;
  if (int st = countScan(ctx, r, operand.cell(), tuples, &n)) return st;
  if (int st = operand.finish(r)) return st;
  *result = cellOf(KYT_INTEGER, n);
  return 0;
}

int extremeOf(MethodContext *ctx, const Reporter &r, ValueCell **argv, ResultArea *area,
              ValueCell *result, bool isMax) {
  bool answered = false;
  if (int st = begin(ctx, r, argv, false, result, answered); st || answered) return st;
  const int st = isMax ? vql_OtlStMax(ctx, argv[0], 0, area, result) : vql_OtlStMin(ctx, argv[0], 0, area, result);
  if (st == KYT_ST_NO_VALUE) {
    setNil(result);
    return 0;
  }
  const auto rows = extremeRows(r.file);
  return reportMapped(ctx, ODBC_SITE(r.file), r.name, st, rows);
}

// ---- SUM and AVERAGE -----------------------------------------------------------------------------

struct NumberClass {
  ClassWord word;
  int32_t cls;
  int file;
};
constexpr NumberClass kNumberClasses[] = {
    {ClassWord::SHORT, KYT_SHORT, file::OdbcShort},     {ClassWord::INTEGER, KYT_INTEGER, file::OdbcInteger},
    {ClassWord::FLOAT, KYT_FLOAT, file::OdbcFloat},     {ClassWord::REAL, KYT_REAL, file::OdbcReal},
    {ClassWord::DECIMAL, KYT_DECIMAL, file::OdbcDecimal},
};

// The Decimal the server fills with the result; precision 0 where the server writes its own.
struct Prepared {
  int precision = 0;
  int scale = 0;
};
Prepared preparedFor(bool average, int32_t cls, int p, int s) {
  if (cls == KYT_DECIMAL) {
    if (average) return {std::min(p + 2, 18), std::min(s + 18 - p, s + 2)};
    return {std::min(p + 7, 18), s};
  }
  if (average && cls != KYT_REAL) return {12, 2};
  return {};
}

// The precision and scale of the elements of a Decimal collection.
int decimalType(MethodContext *ctx, const Reporter &r, const ValueCell *c, int *p, int *s) {
  SchemaInfo *schema = nullptr;
  if (int st = vql_OtlStGetSchema(ctx, c, &schema)) return report(ctx, ODBC_SITE(r.file), st, r.name);
  if (schema->fieldCount > 0 && schema->fields) {
    *p = schema->fields[0].typeParams[2];
    *s = schema->fields[0].typeParams[3];
  }
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, schema);
  return 0;
}

int totalOf(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
            ValueCell *result, bool average) {
  const NumberClass *number = std::find_if(std::begin(kNumberClasses), std::end(kNumberClasses),
                                           [&](const NumberClass &n) { return n.word == self.classWord; });
  if (number == std::end(kNumberClasses)) return handlePENDING(self, ctx, argv, area, result);
  const Reporter r{self.reportName, number->file};
  bool answered = false;
  if (int st = begin(ctx, r, argv, false, result, answered); st || answered) return st;
  Operand operand(ctx);
  if (int st = operand.take(r, argv[0], boolArg(argv[1]) != 0)) return st;
  int p = 0, s = 0;
  if (number->cls == KYT_DECIMAL)
    if (int st = decimalType(ctx, r, operand.cell(), &p, &s)) return st;
  const Prepared want = preparedFor(average, number->cls, p, s);
  const ValueCell given = *result;  // what a failure leaves there
  Area header(ctx, KYT_RESULT_AREA_POOL);
  if (want.precision) {
    if (int st = KYT_TAKE_INTO(header, sizeof(DecimalValue))) return st;
    *header.get<DecimalValue>() = DecimalValue{{'A', static_cast<uint8_t>(want.precision / 2 + 1),
                                                static_cast<uint8_t>(want.precision),
                                                static_cast<uint8_t>(want.scale)},
                                               nullptr};
    *result = cellOf(KYT_DECIMAL, header.get());
  }
  const char *callerBuffer = area ? area->buffer : nullptr;
  int st = average ? vql_OtlStAverage(ctx, operand.cell(), area, result)
                   : vql_OtlStSum(ctx, operand.cell(), 0, area, result);
  if (st == KYT_ST_NO_VALUE) {
    setNil(result);
  } else if (st) {
    *result = given;
    const bool mapsRefusal = average && number->cls != KYT_REAL && number->cls != KYT_DECIMAL;
    const auto rows = totalRows(number->file, mapsRefusal);
    return reportMapped(ctx, ODBC_SITE(number->file), r.name, st, rows);
  }
  const bool filled = header.get() && result->payload.p == header.get();
  if (int del = operand.finish(r)) {
    // The caller gets nothing: what the server wrote goes back (the header with the Area).
    if (filled) vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, header.get<DecimalValue>()->digits);
    else freeHandedOut(ctx, *result, callerBuffer);
    *result = given;
    return del;
  }
  if (filled) header.keep();
  return 0;
}

}  // namespace

int count(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  if (self.classWord == ClassWord::TUPLE) return countOf(ctx, {self.reportName, file::OdbcTuple}, argv, true, result);
  return vql_RovINfSetCountByODBC(ctx, argv, area, result);
}
int maximum(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfSetMaxByODBC(ctx, argv, area, result);
}
int minimum(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return vql_RovINfSetMinByODBC(ctx, argv, area, result);
}
int sum(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return totalOf(self, ctx, argv, area, result, false);
}
int average(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  return totalOf(self, ctx, argv, area, result, true);
}

}  // namespace kyt::odbc

using namespace kyt;

KYT_EXPORT int vql_RovINfSetCountByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *,
                                        ValueCell *result) {
  return odbc::countOf(ctx, {"vql_RovINfSetCountByODBC", file::OdbcString}, argv, false, result);
}

KYT_EXPORT int vql_RovINfSetMaxByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *area,
                                      ValueCell *result) {
  return odbc::extremeOf(ctx, {"vql_RovINfSetMaxByODBC", file::OdbcString}, argv, area, result, true);
}

KYT_EXPORT int vql_RovINfSetMinByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *area,
                                      ValueCell *result) {
  return odbc::extremeOf(ctx, {"vql_RovINfSetMinByODBC", file::OdbcString}, argv, area, result, false);
}

static_assert(__LINE__ < 1000, "report sites stay below line 1000");
