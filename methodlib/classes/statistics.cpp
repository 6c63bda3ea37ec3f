// The numeric statistics of a Bag, Set, Array or List: median, standard deviation and mode.
// They walk the collection's element scan, sort a temporary copy where order matters, and do
// their arithmetic through the value library, so that every numeric class is handled alike.
//
// Every status is reported once where it arises; a scan that a failure leaves open is closed
// without a word, the copy deleted and every block returned, so that the first failure is the
// one the operation answers.
#define KYT_SITE_OFFSET 2000  // shares its file number with the numeric helpers
#include <kytmethod/scalars.h>
#include <server/valuelib.h>

#include <cmath>

#include "collections_engine.h"
#include "entry.h"
#include "numeric_cells.h"
#include "value_methods.h"

namespace kyt {

namespace {

constexpr int kFile = file::NumericHelpers;
constexpr int kMaxPrecision = 18;

constexpr StatusRow kCloseRows[] = {
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN, msg::NoScanOpen, KYT_HERE(kFile)},
};
constexpr StatusRow kSortRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};
constexpr StatusRow kFetchRows[] = {
    {KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)},
    {KYT_ST_NO_SCAN_OPEN, msg::NoScanOpen, KYT_HERE(kFile)},
};
// The runtime's refusals of the deviation's conversion, each reported as it came.
constexpr StatusRow kConvertRows[] = {
    {KYTROV_NOT_A_NUMBER, KYTROV_NOT_A_NUMBER, KYT_HERE(kFile)},
    {KYTROV_OUT_OF_RANGE, KYTROV_OUT_OF_RANGE, KYT_HERE(kFile)},
    {KYTROV_NOT_CONVERTIBLE, KYTROV_NOT_CONVERTIBLE, KYT_HERE(kFile)},
    {KYTROV_INVALID_VALUE, KYTROV_INVALID_VALUE, KYT_HERE(kFile)},
};

ValueCell integerCell(int32_t v) { return cellOf(KYT_INTEGER, v); }

// numericSetClose: mode 1 takes a collection without an open scan as closed. 0, 1184065
// unreported (no elements), or the code reported.
int numericSetClose(MethodContext *ctx, const ValueCell *collection, short mode) {
  int st = vql_OtlStCloseScan(ctx, collection);
  if (mode == 1 && st == KYT_ST_NO_SCAN) st = 0;
  if (st == 0 || st == KYT_ST_NO_ELEMENTS) return st;
  return reportMapped(ctx, KYT_HERE(kFile), "numericSetClose", st, kCloseRows);
}

// A close after the count found elements: a collection that now says it has none has nothing
// left open.
int closeAfterCount(MethodContext *ctx, const ValueCell *collection, short mode) {
  const int st = numericSetClose(ctx, collection, mode);
  return st == KYT_ST_NO_ELEMENTS ? 0 : st;
}

// makeElementArea, freeElementArea: the area Real and Decimal elements are fetched through.
class ElementArea {
 public:
  explicit ElementArea(MethodContext *ctx)
      : descriptor_(ctx, KYT_RESULT_AREA_POOL), buffer_(ctx, KYT_RESULT_AREA_POOL) {}
  int make(short elementClass) {
    size_ = elementClass == KYT_REAL ? 8 : elementClass == KYT_DECIMAL ? 10 : 0;
    if (!size_) return 0;
    if (int st = KYT_TAKE_INTO(descriptor_, sizeof(ResultArea))) return st;
    return KYT_TAKE_INTO(buffer_, size_);
  }
  // The area of the next fetch, as it was made: the object table may have repointed it.
  ResultArea *next() {
    if (!size_) return nullptr;
    auto *area = descriptor_.get<ResultArea>();
    *area = ResultArea{1, 0, size_, buffer_.get()};
    return area;
  }
  const void *buffer() const { return buffer_.get(); }

 private:
  Area descriptor_, buffer_;
  int32_t size_ = 0;
};

// One element at a time from a scan; the blocks the object table handed out with it go back
// when the next one comes and when the owner leaves scope.
class Fetched {
 public:
  Fetched(MethodContext *ctx, ElementArea &area) : ctx_(ctx), area_(area) {}
  Fetched(const Fetched &) = delete;
  Fetched &operator=(const Fetched &) = delete;
  ~Fetched() { release(); }
  // 0 with the element, 1184081 past the last one (or when there are none), else the code
  // reported under name.
  int next(const ValueCell *collection, const char *name) {
    release();
    const int st = vql_OtlStGet(ctx_, collection, area_.next(), &cell_, 1, 0);
    if (st == 0 || st == KYT_ST_END_OF_SCAN) return st;
    if (st == KYT_ST_NO_ELEMENTS) return KYT_ST_END_OF_SCAN;
    setNil(&cell_);
    return reportMapped(ctx_, KYT_HERE(kFile), name, st, kFetchRows);
  }
  const ValueCell *cell() const { return &cell_; }
  bool isValue() const { return !isNil(&cell_); }

 private:
  void release() { freeHandedOut(ctx_, cell_, area_.buffer()); }
  MethodContext *ctx_;
  ElementArea &area_;
  ValueCell cell_ = vql_NilOid;
};

// The scan of one walk, opened from the top; a walk that ends early closes it without a word.
class Walk {
 public:
  Walk(MethodContext *ctx, const ValueCell *collection) : ctx_(ctx), collection_(collection) {}
  Walk(const Walk &) = delete;
  Walk &operator=(const Walk &) = delete;
  ~Walk() {
    if (open_) vql_OtlStCloseScan(ctx_, collection_);
  }
  int open() {
    if (int st = vql_RovINfSetOpen(ctx_, const_cast<ValueCell *>(collection_), nullptr, 1)) return st;
    open_ = true;
    return 0;
  }
  // The plain close at the end of the walk: 0 or the code reported; a collection that says it
  // has no elements answers 1184065 when asked to, else counts as closed.
  // A close that failed is tried once more, without a word, when the owner leaves scope.
  int close(bool noElements = false) {
    const int st = noElements ? numericSetClose(ctx_, collection_, 0) : closeAfterCount(ctx_, collection_, 0);
    open_ = st != 0 && st != KYT_ST_NO_ELEMENTS;
    return st;
  }

 private:
  MethodContext *ctx_;
  const ValueCell *collection_;
  bool open_ = false;
};

// numericSetCountValues: the non-NIL values. Answers the final close's status (1184065 for a
// collection without elements), or the first failure of the walk.
int numericSetCountValues(MethodContext *ctx, const ValueCell *collection, ElementArea &area,
                          int *count, short) {
  *count = 0;
  if (int st = numericSetClose(ctx, collection, 1)) return st;
  Walk walk(ctx, collection);
  if (int st = walk.open()) return st;
  Fetched e(ctx, area);
  for (;;) {
    const int st = e.next(collection, "numericSetCountValues");
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return st;
    if (e.isValue()) ++*count;
  }
  const int st = walk.close(true);
  return st == KYT_ST_NO_ELEMENTS && *count > 0 ? 0 : st;
}

// numericSetSort: a copy in ascending order, deleted by its owner.
int numericSetSort(MethodContext *ctx, const ValueCell *collection, NewCollection &copy,
                   short elementClass) {
  vql_OtlStCloseScan(ctx, collection);  // whatever was open goes; the answer is not used
  ValueCell sorted = vql_NilOid;
  if (int st = vql_OtlStSort(ctx, 0, collection, cellOf(KYT_CLASS_OBJECT, int32_t{elementClass}),
                             keyWidthOf(elementClass), 1, 1, 0, &sorted))
    return reportMapped(ctx, KYT_HERE(kFile), "numericSetSort", st, kSortRows);
  copy.cell = sorted;
  return 0;
}

constexpr StatusRow kSchemaRows[] = {{KYT_ST_BAD_COLLECTION, msg::InvalidCollection, KYT_HERE(kFile)}};

// The precision and scale of a Decimal collection's elements: the type parameters of the one
// scalar field of its schema, whose block goes back to the result pool. A type that is no
// Decimal type is a collection the statistics cannot answer for.
int decimalParameters(MethodContext *ctx, const char *name, const ValueCell *collection,
                      int *precision, int *scale) {
  SchemaInfo *schema = nullptr;
  if (int st = vql_OtlStGetSchema(ctx, collection, &schema))
    return reportMapped(ctx, KYT_HERE(kFile), name, st, kSchemaRows);
  int p = 0, q = 0;
  if (schema->fieldCount > 0 && schema->fields) {
    p = schema->fields[0].typeParams[2];
    q = schema->fields[0].typeParams[3];
  }
  vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, schema);
  if (p < 1 || p > kMaxPrecision || q > p) return report(ctx, KYT_HERE(kFile), msg::InvalidCollection, name);
  *precision = p;
  *scale = q;
  return 0;
}

// What the three operations start with: the element type where the result needs it, the
// element area and the count of values. 1204542 without a value.
struct Start {
  explicit Start(MethodContext *ctx) : area(ctx) {}
  ElementArea area;
  int n = 0;
  int precision = kMaxPrecision, scale = 0;
};

int commonStart(MethodContext *ctx, const char *name, const ValueCell *collection,
                short elementClass, bool needsType, Start &s) {
  if (needsType && elementClass == KYT_DECIMAL)
    if (int st = decimalParameters(ctx, name, collection, &s.precision, &s.scale)) return st;
  if (int st = s.area.make(elementClass)) return st;
  int st = numericSetCountValues(ctx, collection, s.area, &s.n, elementClass);
  if (st == KYT_ST_NO_ELEMENTS) st = 0;
  if (st) return st;
  if (s.n == 0) return numericStatError(ctx, KYT_HERE(kFile), name, msg::NoValues, "");
  return 0;
}

// A value-library step of a statistic: 0, or 1204927 reported with the operation word.
int step(MethodContext *ctx, int32_t location, const char *name, const char *word, int st) {
  return st ? numericStatError(ctx, location, name, st, word) : 0;
}

// numericSetAverage: the mean of the values into a Real work cell; NIL when there is none.
int numericSetAverage(MethodContext *ctx, const ValueCell *collection, ElementArea &area,
                      ValueCell *mean, short) {
  static constexpr const char *kName = "numericSetAverage";
  const uint16_t meanClass = mean->classNumber;
  mean->classNumber = KYT_NIL;
  if (int st = closeAfterCount(ctx, collection, 1)) return st;
  Walk walk(ctx, collection);
  if (int st = walk.open()) return st;
  mean->classNumber = meanClass;
  *static_cast<double *>(mean->payload.p) = 0;
  int32_t count = 0;
  Fetched e(ctx, area);
  auto none = [&](int st) {
    mean->classNumber = KYT_NIL;
    return st;
  };
  for (;;) {
    const int st = e.next(collection, kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return none(st);
    if (!e.isValue()) continue;
    if (int failed = step(ctx, KYT_HERE(kFile), kName, "stdDeviation",
                          vql_OperateExecAdd(ctx, e.cell(), mean, mean)))
      return none(failed);
    ++count;
  }
  if (int st = walk.close()) return none(st);
  if (count == 0) return none(0);
  const ValueCell divisor = integerCell(count);
  if (int failed = step(ctx, KYT_HERE(kFile), kName, "stdDeviation",
                        vql_OperateExecDiv(ctx, mean, &divisor, mean)))
    return none(failed);
  return 0;
}

// ---- the mode's candidates ---------------------------------------------------------------------

// The first values of the most frequent runs of the sorted walk, in the walk's order, each with
// a body of its own, in one work block. While the walk's order agrees with the value order of
// the object table's comparison, a value is found among them by halving.
class Candidates {
 public:
  Candidates(MethodContext *ctx, short elementClass, int capacity)
      : ctx_(ctx), block_(ctx, KYT_WORK_AREA_POOL), capacity_(capacity),
        bodySize_(elementClass == KYT_REAL ? 8 : elementClass == KYT_DECIMAL ? 32 : 0) {}

  void clear() {
    size_ = 0;
    order_ = 0;
    ordered_ = true;
  }
  int add(const ValueCell &value) {
    if (!block_.get())
      if (int st = KYT_TAKE_INTO(block_, static_cast<int32_t>(slotSize() * capacity_))) return st;
    ValueCell &c = *slot(size_);
    c = value;
    unsigned char *body = reinterpret_cast<unsigned char *>(&c + 1);
    if (value.classNumber == KYT_REAL) {
      std::memcpy(body, value.payload.p, sizeof(double));
      c.payload.p = body;
    } else if (value.classNumber == KYT_DECIMAL) {
      auto *header = reinterpret_cast<DecimalValue *>(body);
      const auto *from = static_cast<const DecimalValue *>(value.payload.p);
      header->type = from->type;
      header->digits = body + sizeof(DecimalValue);
      std::memcpy(header->digits, from->digits, from->type.length);
      c.payload.p = header;
    }
    if (size_ > 0 && ordered_) {
      const int cmp = vql_OtlDataCmp(ctx_, slot(size_ - 1), &c);
      if (order_ == 0 && cmp != 1) order_ = cmp;
      if (cmp != order_) ordered_ = false;
    }
    ++size_;
    return 0;
  }
  int size() const { return size_; }
  const ValueCell *at(int i) const { return slot(i); }
  // The candidate equal to value, or null.
  const ValueCell *find(const ValueCell *value) const {
    if (!ordered_) {
      for (int i = 0; i < size_; ++i)
        if (vql_OtlDataCmp(ctx_, value, slot(i)) == 1) return slot(i);
      return nullptr;
    }
    int low = 0, high = size_ - 1;
    while (low <= high) {
      const int mid = low + (high - low) / 2;
      const int cmp = vql_OtlDataCmp(ctx_, slot(mid), value);
      if (cmp == 1) return slot(mid);
      if (cmp == order_) low = mid + 1;  // slot(mid) lies before value in the walk's order
      else high = mid - 1;
    }
    return nullptr;
  }

 private:
  size_t slotSize() const { return sizeof(ValueCell) + static_cast<size_t>(bodySize_); }
  ValueCell *slot(int i) const {
    return reinterpret_cast<ValueCell *>(block_.get() + slotSize() * static_cast<size_t>(i));
  }
  MethodContext *ctx_;
  Area block_;
  int capacity_;
  int bodySize_;
  int size_ = 0;
  int order_ = 0;      // 5 ascending, 3 descending, 0 not known yet
  bool ordered_ = true;
};

// The candidate that comes first in the collection's own order: one walk of the receiver for
// all the ties.
int numericModeTieBreak(MethodContext *ctx, const ValueCell *collection, ElementArea &area,
                    const Candidates &candidates, const ValueCell **best) {
  static constexpr const char *kName = "numericModeTieBreak";
  *best = candidates.at(0);
  if (int st = closeAfterCount(ctx, collection, 1)) return st;
  Walk walk(ctx, collection);
  if (int st = walk.open()) return st;
  Fetched e(ctx, area);
  for (;;) {
    const int st = e.next(collection, kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return st;
    if (!e.isValue()) continue;
    if (const ValueCell *found = candidates.find(e.cell())) {
      *best = found;
      break;
    }
  }
  return walk.close();
}

// A Decimal on the digit string at another scale, cut toward zero; false when its digits do not
// fit the precision.
bool rescaled(MethodContext *ctx, const DecimalValue &from, int precision, int scale,
              char (&digitString)[20]) {
  char source[20];
  vql_RovINfdecimalToString(ctx, from.digits, source, from.type.length);
  const int shift = scale - from.type.scale;  // places to the left
  std::memset(digitString, '0', 19);
  digitString[19] = source[19];
  for (int i = 0; i < 19; ++i) {
    if (source[i] == '0') continue;
    const int to = i - shift;
    if (to < 19 - precision) return false;
    if (to < 19) digitString[to] = source[i];
  }
  DecimalTypeInfo type{'A', 0, static_cast<uint8_t>(precision), static_cast<uint8_t>(scale)};
  vql_RovINfdecimalTrunc(ctx, digitString, &type, scale);  // a zero keeps the plus sign
  return true;
}

// assignOidToResult: a work value as the result, in its class; a Decimal with the element
// precision and scale, brought to them when it has others.
int assignOidToResult(MethodContext *ctx, const char *name, const ValueCell &value,
                      ResultArea *area, ValueCell **result, short elementClass, int precision,
                      int scale) {
  switch (elementClass) {
    case KYT_REAL: return values::realResult(ctx, area, *result, values::realOf(&value));
    case KYT_DECIMAL: {
      const auto &from = *static_cast<const DecimalValue *>(value.payload.p);
      char digitString[20];
      if (!rescaled(ctx, from, precision, scale, digitString)) {
        vql_RovINfDecimalError(ctx, name, msg::DecimalDoesNotFit, "");
        return msg::DecimalDoesNotFit;
      }
      DecimalValue *header = nullptr;
      unsigned char *digits = nullptr;
      if (int st = vql_RovINfdefDecProperties(ctx, &header, &digits, precision, scale, area))
        return st;
      vql_RovINfstringToDecimal(ctx, &digits, digitString, header->type.length);
      **result = cellOf(KYT_DECIMAL, static_cast<void *>(header));
      return 0;
    }
    default: **result = value; return 0;
  }
}

const char *classNameOf(short elementClass) {
  switch (elementClass) {
    case KYT_SHORT: return "Short";
    case KYT_INTEGER: return "Integer";
    case KYT_FLOAT: return "Float";
    default: return "Decimal";
  }
}

}  // namespace

// ---- the entry points ---------------------------------------------------------------------------

namespace {

using Statistic = int (*)(MethodContext *, ValueCell *, ResultArea *, ValueCell **, short);

struct StatisticRow {
  std::string_view method;
  Statistic run;
};
constexpr StatisticRow kStatistics[] = {
    {"MEDIAN", vql_RovINfMedian}, {"STDDEVIATION", vql_RovINfStdDev}, {"MODE", vql_RovINfMode}};

struct ClassRow {
  ClassWord word;
  short elementClass;
  int file;
};
constexpr ClassRow kClasses[] = {
    {ClassWord::SHORT, KYT_SHORT, file::ShortClass},   {ClassWord::INTEGER, KYT_INTEGER, file::IntegerClass},
    {ClassWord::FLOAT, KYT_FLOAT, file::FloatText},    {ClassWord::REAL, KYT_REAL, file::RealText},
    {ClassWord::DECIMAL, KYT_DECIMAL, file::DecimalText},
};

}  // namespace

int handleSTATISTIC(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                    ResultArea *area, ValueCell *result) {
  const ClassRow *cls = nullptr;
  for (const ClassRow &row : kClasses)
    if (row.word == self.classWord) cls = &row;
  for (const StatisticRow &s : kStatistics) {
    if (s.method != self.method || !cls) continue;
    if (isNil(argv[0])) return setNil(result), 0;
    if (isEmpty(argv[0]))
      return report(ctx, location(cls->file, KYT_SITE_OFFSET + __LINE__), msg::EmptyCollection,
                    self.reportName);
    ValueCell *out = result;
    return s.run(ctx, argv[0], area, &out, cls->elementClass);
  }
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfMedian(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                ValueCell **result, short elementClass) {
  static constexpr const char *kName = "vql_RovINfMedian";
  Start s(ctx);
  if (int st = commonStart(ctx, kName, collection, elementClass, true, s)) return st;
  // The work cells hold any element: a Decimal one has the digits of the largest precision.
  NumericCell a(ctx), m(ctx);
  if (int st = a.make(elementClass, kMaxPrecision, 0, nullptr)) return st;
  if (int st = m.make(KYT_REAL, 0, 0, nullptr)) return st;
  *static_cast<double *>(m.cell.payload.p) = 0;
  NewCollection copy(ctx);
  if (int st = numericSetSort(ctx, collection, copy, elementClass)) return st;
  Walk walk(ctx, &copy.cell);
  if (int st = walk.open()) return st;
  const int half = s.n / 2;
  const bool even = s.n % 2 == 0;
  const ValueCell two = integerCell(2), zero = integerCell(0);
  Fetched e(ctx, s.area);
  for (int i = 0;;) {
    const int st = e.next(&copy.cell, kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return st;
    if (!e.isValue()) continue;
    ++i;
    if (i == half && even) copyNumericOid(*e.cell(), &a.cell);
    if (i <= half) continue;
    // m = e + (a - e) / 2 between the two middle values, or e + 0 (a Real) for the one.
    int failed = even ? vql_OperateExecSub(ctx, &a.cell, e.cell(), &m.cell) : 0;
    if (!failed && even) failed = vql_OperateExecDiv(ctx, &m.cell, &two, &m.cell);
    if (!failed) failed = vql_OperateExecAdd(ctx, e.cell(), even ? &m.cell : &zero, &m.cell);
    if (int st = step(ctx, KYT_HERE(kFile), kName, "median", failed)) return st;
    break;
  }
  if (int st = walk.close()) return st;
  return values::realResult(ctx, area, *result, values::realOf(&m.cell));
}

KYT_EXPORT int vql_RovINfStdDev(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                ValueCell **result, short elementClass) {
  static constexpr const char *kName = "vql_RovINfStdDev";
  Start s(ctx);
  if (int st = commonStart(ctx, kName, collection, elementClass, false, s)) return st;
  NumericCell mean(ctx), sum(ctx), d(ctx);
  for (NumericCell *c : {&mean, &sum, &d})
    if (int st = c->make(KYT_REAL, 0, 0, nullptr)) return st;
  if (int st = numericSetAverage(ctx, collection, s.area, &mean.cell, KYT_REAL)) return st;
  *static_cast<double *>(sum.cell.payload.p) = 0;
  Walk walk(ctx, collection);
  if (int st = walk.open()) return st;
  Fetched e(ctx, s.area);
  for (;;) {
    const int st = e.next(collection, kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return st;
    if (!e.isValue()) continue;
    int failed = vql_OperateExecSub(ctx, e.cell(), &mean.cell, &d.cell);
    if (!failed) failed = vql_OperateExecMul(ctx, &d.cell, &d.cell, &d.cell);
    if (!failed) failed = vql_OperateExecAdd(ctx, &sum.cell, &d.cell, &sum.cell);
    if (int reported = step(ctx, KYT_HERE(kFile), kName, "stdDeviation", failed)) return reported;
  }
  if (int st = walk.close()) return st;
  // The population variance: divided by n.
  const ValueCell n = integerCell(s.n);
  if (int st = step(ctx, KYT_HERE(kFile), kName, "stdDeviation",
                    vql_OperateExecDiv(ctx, &sum.cell, &n, &sum.cell)))
    return st;
  const double variance = values::realOf(&sum.cell);
  const double sd = variance >= 0 ? std::sqrt(variance) : 0.0;
  if (elementClass == KYT_REAL) return values::realResult(ctx, area, *result, sd);
  *static_cast<double *>(d.cell.payload.p) = sd;
  // A Decimal takes the call's target type; without a target the conversion refuses.
  DecimalTypeInfo target{};
  if (elementClass == KYT_DECIMAL) vql_OtlGetTargetDecimal(ctx, &target);
  ValueCell converted = vql_NilOid;
  if (int st = vql_RvbConvert3(ctx, &d.cell, "systemCF", classNameOf(elementClass), target.precision,
                               target.scale, 0, &converted, 0, 0, 1))
    return reportMapped(ctx, KYT_HERE(kFile), kName, st, kConvertRows);
  **result = converted;
  return 0;
}

KYT_EXPORT int vql_RovINfMode(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                              ValueCell **result, short elementClass) {
  static constexpr const char *kName = "vql_RovINfMode";
  Start s(ctx);
  if (int st = commonStart(ctx, kName, collection, elementClass, true, s)) return st;
  NumericCell cur(ctx);
  if (int st = cur.make(elementClass, kMaxPrecision, 0, nullptr)) return st;
  NewCollection copy(ctx);
  if (int st = numericSetSort(ctx, collection, copy, elementClass)) return st;
  Walk walk(ctx, &copy.cell);
  if (int st = walk.open()) return st;
  // Equal values lie together in the copy: each run is counted, and the first values of the
  // longest runs are kept.
  Candidates candidates(ctx, elementClass, s.n / 2);
  int run = 0, bestCount = 1;
  auto endRun = [&]() -> int {
    if (run > bestCount) {
      bestCount = run;
      candidates.clear();
      return candidates.add(cur.cell);
    }
    return run == bestCount && bestCount > 1 ? candidates.add(cur.cell) : 0;
  };
  Fetched e(ctx, s.area);
  for (;;) {
    const int st = e.next(&copy.cell, kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return st;
    if (!e.isValue()) continue;
    if (run > 0 && vql_OtlDataCmp(ctx, e.cell(), &cur.cell) == 1) {
      ++run;
      continue;
    }
    if (run > 0)
      if (int failed = endRun()) return failed;
    copyNumericOid(*e.cell(), &cur.cell);
    run = 1;
  }
  if (run > 0)
    if (int failed = endRun()) return failed;
  if (int st = walk.close()) return st;
  if (bestCount < 2) return setNil(*result), 0;
  const ValueCell *best = candidates.at(0);
  if (candidates.size() > 1)
    if (int st = numericModeTieBreak(ctx, collection, s.area, candidates, &best)) return st;
  return assignOidToResult(ctx, kName, *best, area, result, elementClass, s.precision, s.scale);
}
