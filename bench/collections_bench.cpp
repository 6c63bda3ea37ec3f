// The collection engine on Integer and String collections of 10^3 to 10^6 elements. Each
// benchmark OP/Class/n measures three ways in the same run, side by side in every iteration, on
// the thread's CPU clock:
//
//   engine    the library's exported operation, which calls the stand-in
//   bare      the object-table calls that the operation makes, made straight to the stand-in:
//             engine over bare is the library's own cost
//   baseline  the same work on std::unordered_set, std::vector and std::stable_sort: bare over
//             baseline is the stand-in's
//
// Before it is timed, bare must make the calls that engine makes, in the same order, with the same
// result. Each row gives the least time of each way (µs) over its iterations, and their ratios;
// timing the three one after the other keeps a shared machine's changing load out of the ratios.
// At the end a table gives both ratios at 10^6 and the growth of each way from 10^5 to 10^6.
#include <benchmark/benchmark.h>
#include <kytmethod/collections.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "host.h"

namespace {

kythost::Library &library() {
  static auto *lib = new kythost::Library();
  return *lib;
}

template <class F>
F *op(const char *name) {
  auto *p = reinterpret_cast<F *>(library().symbol(name));
  if (!p) std::abort();
  return p;
}
#define OP(name) op<decltype(::name)>(#name)

// The library's operations, found once.
struct Engine {
  decltype(&::vql_RovINfSetDirectAdd) directAdd = OP(vql_RovINfSetDirectAdd);
  decltype(&::vql_RovINfSetUnion) onion = OP(vql_RovINfSetUnion);
  decltype(&::vql_RovINfSetIntersection) meet = OP(vql_RovINfSetIntersection);
  decltype(&::vql_RovINfSetDifference) differ = OP(vql_RovINfSetDifference);
  decltype(&::vql_RovINfSetMember) member = OP(vql_RovINfSetMember);
  decltype(&::vql_RovINfSetUnique) unique = OP(vql_RovINfSetUnique);
  decltype(&::vql_RovINfSetSort) sort = OP(vql_RovINfSetSort);
  decltype(&::vql_RovINfSetCount) count = OP(vql_RovINfSetCount);
  decltype(&::vql_RovINfSetMaxMin) maxMin = OP(vql_RovINfSetMaxMin);
  decltype(&::vql_RovINfSetSum) sum = OP(vql_RovINfSetSum);
};
const Engine *theEngine = nullptr;  // found in main, before anything runs
const Engine &engine() { return *theEngine; }

MethodContext *ctx() { return standin::context(); }

// Element i: distinct values in no particular order; Strings of 12 to 14 characters.
int32_t intValue(int64_t i) { return static_cast<int32_t>((static_cast<uint64_t>(i) * 2654435761u) % 2147483647u); }
int32_t small(int64_t i) { return static_cast<int32_t>(i % 1000); }
std::string stringValue(int64_t i) { return "key-" + std::to_string(intValue(i)); }

// Cells of elements from..to-1, with the texts they point at.
struct Cells {
  std::vector<std::string> texts;
  std::vector<ValueCell> cells;
};
Cells cellsOf(bool strings, int64_t from, int64_t to, int32_t (*value)(int64_t) = intValue) {
  Cells c;
  c.texts.reserve(static_cast<size_t>(to - from));
  for (int64_t i = from; i < to; ++i) {
    if (strings) {
      c.texts.push_back(stringValue(i));
    } else {
      ValueCell v{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
      v.payload.i = value(i);
      c.cells.push_back(v);
    }
  }
  for (std::string &t : c.texts) {
    ValueCell v{KYT_SYSTEM_FAMILY, KYT_STRING, 0, {}};
    v.payload.p = t.data();
    c.cells.push_back(v);
  }
  return c;
}

// What one operation works on.
struct Operands {
  bool strings = false;
  Cells added;               // DIRECTADD: the values added to a
  ValueCell a{}, b{}, part{};
  ValueCell collection(uint32_t kind, const Cells &c) const {
    return standin::makeCollection(kind, KYT_SYSTEM_FAMILY, strings ? KYT_STRING : KYT_INTEGER, c.cells);
  }
  int elementClass() const { return strings ? KYT_STRING : KYT_INTEGER; }
};

// a holds 0..n-1, b holds n/2..3n/2-1 (half of each meets the other), part 0..n/2-1.
void buildAlgebra(Operands &o, int64_t n) {
  o.a = o.collection(KYT_SET, cellsOf(o.strings, 0, n));
  o.b = o.collection(KYT_SET, cellsOf(o.strings, n / 2, n / 2 + n));
  o.part = o.collection(KYT_SET, cellsOf(o.strings, 0, n / 2));
}
void buildDirectAdd(Operands &o, int64_t n) { o.added = cellsOf(o.strings, 0, n); }
void buildTwice(Operands &o, int64_t n) {
  Cells twice = cellsOf(o.strings, 0, n / 2);
  const Cells again = cellsOf(o.strings, 0, n / 2);
  twice.cells.insert(twice.cells.end(), again.cells.begin(), again.cells.end());
  o.a = o.collection(KYT_BAG, twice);
}
void buildBag(Operands &o, int64_t n) { o.a = o.collection(KYT_BAG, cellsOf(o.strings, 0, n)); }
void buildSmall(Operands &o, int64_t n) { o.a = o.collection(KYT_BAG, cellsOf(o.strings, 0, n, small)); }

int closeScan(MethodContext *c, ValueCell *collection) { return vql_OtlStCloseScanNoErrMsg(c, collection); }
int elementClassOf(MethodContext *c, ValueCell *collection) {
  ValueCell cls{};
  return vql_OtlStGetClass(c, collection, &cls);
}

// UNION, INTERSECT and DIFFER of two operands with elements: both leftover scans closed, the
// generic-tuple check of b, then the operation.
using Algebra = int (*)(MethodContext *, int, const ValueCell *, const ValueCell *, int, ValueCell *);
int bareAlgebra(MethodContext *c, Operands &o, ValueCell &r, Algebra call) {
  closeScan(c, &o.a);
  closeScan(c, &o.b);
  elementClassOf(c, &o.b);
  return call(c, 0, &o.a, &o.b, 0, &r);
}

using Body = int (*)(MethodContext *, Operands &, ValueCell &result);

// One operation: its operands, the library's call, and the object-table calls the library makes
// for it, in its order, each with the context the run was given. DIRECTADD adds to a new empty Set in each run, and that Set is its result.
struct Operation {
  const char *name;
  void (*build)(Operands &, int64_t n);
  Body engine;
  Body bare;
  bool makesCollection;
  bool integersOnly = false;
  bool newReceiver = false;
};

const Operation kOperations[] = {
    {"DIRECTADD", buildDirectAdd,
     [](MethodContext *c, Operands &o, ValueCell &r) {
       ValueCell isUnique = vql_FalseOid;
       const auto directAdd = engine().directAdd;
       int st = 0;
       for (const ValueCell &v : o.added.cells) {
         ValueCell element = v;
         st |= directAdd(c, &o.a, &element, 0, nullptr, KYT_SET, 0, &isUnique);
       }
       r = o.a;
       return st;
     },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       int st = 0;
       for (const ValueCell &v : o.added.cells) {
         ValueCell target = o.a;
         closeScan(c, &target);
         st |= vql_OtlStAddVal(c, &target, &v, 0);
       }
       r = o.a;
       return st;
     },
     true, false, true},
    {"UNION", buildAlgebra,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().onion(c, &o.a, &o.b, &r, KYT_SET); },
     [](MethodContext *c, Operands &o, ValueCell &r) { return bareAlgebra(c, o, r, vql_OtlStUnion); },
     true},
    {"INTERSECT", buildAlgebra,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().meet(c, &o.a, &o.b, &r); },
     [](MethodContext *c, Operands &o, ValueCell &r) { return bareAlgebra(c, o, r, vql_OtlStIntersect); },
     true},
    {"DIFFER", buildAlgebra,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().differ(c, &o.a, &o.b, &r, KYT_SET); },
     [](MethodContext *c, Operands &o, ValueCell &r) { return bareAlgebra(c, o, r, vql_OtlStDiff); },
     true},
    {"HASSUBSET", buildAlgebra,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().member(c, &o.a, &o.part, &r, 1, 1, 0); },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       elementClassOf(c, &o.part);
       int contained = 0;
       const int st = vql_OtlStSubset(c, &o.a, &o.part, &contained);
       r = contained ? vql_TrueOid : vql_FalseOid;
       closeScan(c, &o.part);
       return st;
     },
     false},
    {"UNIQUE", buildTwice,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().unique(c, &o.a, &r); },
     [](MethodContext *c, Operands &o, ValueCell &r) { return vql_OtlStUnique(c, 0, &o.a, 0, &r); },
     true},
    {"SORT", buildBag,
     [](MethodContext *c, Operands &o, ValueCell &r) {
       ValueCell order{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
       order.payload.i = 1;
       return engine().sort(c, &o.a, &order, o.elementClass(), &r);
     },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       closeScan(c, &o.a);
       ValueCell key{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {}};
       key.payload.i = o.elementClass();
       return vql_OtlStSort(c, 0, &o.a, key, o.strings ? 0 : 4, 1, 1, 0, &r);
     },
     true},
    {"COUNT", buildBag,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().count(c, &o.a, &r); },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       closeScan(c, &o.a);
       return vql_OtlStCount(c, &o.a, &r);
     },
     false},
    {"MAX", buildBag,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().maxMin(c, &o.a, nullptr, 1, &r); },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       closeScan(c, &o.a);
       return vql_OtlStMax(c, &o.a, 1, nullptr, &r);
     },
     false},
    {"SUM", buildSmall,
     [](MethodContext *c, Operands &o, ValueCell &r) { return engine().sum(c, &o.a, nullptr, KYT_INTEGER, &r); },
     [](MethodContext *c, Operands &o, ValueCell &r) {
       closeScan(c, &o.a);
       return vql_OtlStSum(c, &o.a, 1, nullptr, &r);
     },
     false, true},
};

// Takes back what one run of an operation left: its new collection, blocks and journal.
void tidy(ValueCell &result) {
  vql_OtlStDelSet(ctx(), &result);  // answers 1184078 for a result that is no collection
  for (void *b : standin::outstandingBlocks()) standin::reclaim(b);
  standin::clearCalls();
  standin::clearReports();
}

void newReceiver(const Operation &op, Operands &o) {
  if (op.newReceiver) o.a = o.collection(KYT_SET, Cells{});
}

// The calls and the result of one run, as text.
std::string outcome(const Operation &op, Operands &o, Body body) {
  newReceiver(op, o);
  standin::clearCalls();
  ValueCell r = vql_NilOid;
  std::string out = "status " + std::to_string(body(ctx(), o, r)) + ", calls";
  for (const std::string &call : standin::calls()) out += " " + call;
  const std::string digest = standin::objectDigest(r);
  out += ", result " + (digest.empty() ? kythost::render(r) : digest);
  tidy(r);
  return out;
}

// ---- baselines -----------------------------------------------------------------------------------

template <class T>
std::vector<T> plain(int64_t from, int64_t to, int32_t (*value)(int64_t) = intValue) {
  std::vector<T> out;
  out.reserve(static_cast<size_t>(to - from));
  for (int64_t i = from; i < to; ++i) {
    if constexpr (std::is_same_v<T, std::string>) out.push_back(stringValue(i));
    else out.push_back(value(i));
  }
  return out;
}

// The CPU time this thread has used, in seconds: on a machine that runs more than it has
// processors, the time a run waits for one is not the run's own.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The average CPU time of one of calls runs of once(), cheap ones timed a few thousand at a time,
// each timing followed by tidy() outside it.
template <class Once, class Tidy>
double timed(int64_t calls, bool cheap, Once once, Tidy tidy) {
  double total = 0;
  for (int64_t done = 0; done < calls;) {
    const int64_t batch = cheap ? std::min<int64_t>(4096, calls - done) : 1;
    const double start = cpuSeconds();
    for (int64_t k = 0; k < batch; ++k) once();
    total += cpuSeconds() - start;
    tidy();
    done += batch;
  }
  return total / static_cast<double>(calls);
}

// The work of an operation on std::unordered_set, std::vector and std::stable_sort. A result is
// let go outside the timing, as the stand-in's is.
class Baseline {
 public:
  virtual ~Baseline() = default;
  virtual double time(int64_t calls) = 0;
};

template <class T>
class Plain : public Baseline {
 public:
  Plain(std::string_view name, int64_t n) : name_(name) {
    values_ = plain<T>(0, name == "UNIQUE" ? n / 2 : n, name == "SUM" ? small : intValue);
    if (name == "UNION" || name == "INTERSECT" || name == "DIFFER" || name == "HASSUBSET") {
      bv_ = plain<T>(n / 2, n / 2 + n);
      a_.insert(values_.begin(), values_.end());
      b_.insert(bv_.begin(), bv_.end());
      part_.insert(values_.begin(), values_.begin() + n / 2);
    }
    if (name == "UNIQUE") {
      twice_ = values_;
      twice_.insert(twice_.end(), values_.begin(), values_.end());
    }
    if (name == "COUNT") table_.emplace(1, Collection{values_});
  }

  double time(int64_t calls) override {
    const bool cheap = name_ == "HASSUBSET" || name_ == "COUNT" || name_ == "MAX" || name_ == "SUM";
    return timed(calls, cheap, [this] { once(); }, [this] {
      set_ = {};
      seen_ = {};
      out_ = {};
    });
  }

 private:
  void once() {
    if (name_ == "DIRECTADD") {
      for (const T &v : values_) set_.insert(v);
      benchmark::DoNotOptimize(set_.size());
    } else if (name_ == "UNION") {
      set_ = a_;
      set_.insert(bv_.begin(), bv_.end());
      benchmark::DoNotOptimize(set_.size());
    } else if (name_ == "INTERSECT" || name_ == "DIFFER") {
      for (const T &v : values_)
        if ((b_.count(v) != 0) == (name_ == "INTERSECT")) set_.insert(v);
      benchmark::DoNotOptimize(set_.size());
    } else if (name_ == "HASSUBSET") {
      benchmark::DoNotOptimize(std::all_of(part_.begin(), part_.end(), [&](const T &v) { return a_.count(v) != 0; }));
    } else if (name_ == "UNIQUE") {
      for (const T &v : twice_)
        if (seen_.insert(v).second) out_.push_back(v);
      benchmark::DoNotOptimize(out_.size());
    } else if (name_ == "SORT") {
      out_ = values_;
      std::stable_sort(out_.begin(), out_.end());
      benchmark::DoNotOptimize(out_.data());
    } else if (name_ == "COUNT") {
      // COUNT makes two calls of the object table, each finding the collection by its serial
      // number: one closes the scan, one reads the count.
      table_.find(int32_t{serial_})->second.scan = -1;
      benchmark::DoNotOptimize(table_.find(int32_t{serial_})->second.elements.size());
    } else if (name_ == "MAX") {
      benchmark::DoNotOptimize(*std::max_element(values_.begin(), values_.end()));
    } else if constexpr (!std::is_same_v<T, std::string>) {
      benchmark::DoNotOptimize(std::accumulate(values_.begin(), values_.end(), int64_t{0}));
    }
  }

  struct Collection {
    std::vector<T> elements;
    int64_t scan = 0;
  };
  std::string_view name_;
  std::vector<T> values_, bv_, twice_;
  std::unordered_set<T> a_, b_, part_;
  std::unordered_map<int32_t, Collection> table_;
  volatile int32_t serial_ = 1;  // read anew by each lookup
  std::unordered_set<T> set_, seen_;  // results, let go between timings
  std::vector<T> out_;
};

// ---- the three ways side by side -----------------------------------------------------------------

// The stand-in's result of each run is tidied outside the timing.
double timeStandIn(const Operation &op, Operands &o, Body body, MethodContext *c, int64_t calls) {
  ValueCell result = vql_NilOid;
  newReceiver(op, o);
  return timed(calls, !op.makesCollection, [&] { benchmark::DoNotOptimize(body(c, o, result)); }, [&] {
    tidy(result);
    result = vql_NilOid;
    newReceiver(op, o);
  });
}

// Readies the process for the next timing, so that it does not inherit what the last one left.
// glibc merges freed small blocks only when a large block is next asked for: the way after the
// baseline (which frees a million nodes) would be charged for merging them, so a large block is
// asked for here. And a timing of few runs would find its operands in the caches when the way
// before it read the same ones, but not after the baseline: the caches are written over first.
void settle(int64_t calls) {
  void *large = std::malloc(size_t{1} << 20);
  benchmark::DoNotOptimize(large);
  std::free(large);
  if (calls > 8) return;
  static std::vector<char> junk(size_t{96} << 20);  // thrice the last-level cache
  static char round = 0;
  std::memset(junk.data(), ++round, junk.size());
  benchmark::ClobberMemory();
}

// How many runs make a timing of at least 2 ms.
template <class Time>
int64_t callsFor(Time time) {
  constexpr double kLeast = 2e-3;
  for (int64_t calls = 1;; calls *= 16) {
    const double each = std::max(time(calls), 1e-10);
    if (each * static_cast<double>(calls) >= kLeast / 8 || calls >= (int64_t{1} << 24))
      return std::max(calls, static_cast<int64_t>(std::ceil(kLeast / each)));
  }
}

// Each iteration times the engine, the bare stand-in and the baseline one after the other, so that
// all three meet the same changing load: a load only ever adds time, and the least time of each
// way, over many such iterations, is its own. The counters: those least times (µs) and their
// ratios.
void measure(benchmark::State &state, const Operation &op, bool strings) {
  standin::reset();
  const int64_t n = state.range(0);
  Operands o;
  o.strings = strings;
  op.build(o, n);
  if (outcome(op, o, op.engine) != outcome(op, o, op.bare)) {
    state.SkipWithError("the bare stand-in does not make the engine's calls, or not to the same end");
    return;
  }
  std::unique_ptr<Baseline> baseline;
  if (strings) baseline = std::make_unique<Plain<std::string>>(op.name, n);
  else baseline = std::make_unique<Plain<int32_t>>(op.name, n);
  MethodContext *const c = ctx();  // one context for both ways, as the server passes one per call
  auto engineTime = [&](int64_t calls) { return timeStandIn(op, o, op.engine, c, calls); };
  auto bareTime = [&](int64_t calls) { return timeStandIn(op, o, op.bare, c, calls); };
  auto baseTime = [&](int64_t calls) { return baseline->time(calls); };
  const int64_t engineCalls = callsFor(engineTime), bareCalls = callsFor(bareTime), baseCalls = callsFor(baseTime);
  double least[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  int64_t turn = 0;
  for (auto _ : state) {
    // Each way comes first, second and third in turn: whatever one leaves behind that settle()
    // does not take back falls on each way alike.
    double e = 0, b = 0, p = 0;
    for (int64_t k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0: settle(engineCalls), e = engineTime(engineCalls); break;
        case 1: settle(bareCalls), b = bareTime(bareCalls); break;
        default: settle(baseCalls), p = baseTime(baseCalls);
      }
    }
    ++turn;
    least[0] = std::min(least[0], e);
    least[1] = std::min(least[1], b);
    least[2] = std::min(least[2], p);
    state.SetIterationTime(e * static_cast<double>(engineCalls) + b * static_cast<double>(bareCalls) +
                           p * static_cast<double>(baseCalls));
  }
  state.counters["engine_us"] = least[0] * 1e6;
  state.counters["bare_us"] = least[1] * 1e6;
  state.counters["baseline_us"] = least[2] * 1e6;
  state.counters["engine/bare"] = least[0] / least[1];
  state.counters["bare/baseline"] = least[1] / least[2];
  state.SetComplexityN(n);
}

// ---- the table -----------------------------------------------------------------------------------

// Prints every run as the console does (each repetition, not their statistics), and keeps the
// least time of each way of each benchmark for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      shown.push_back(r);
      if (r.error_occurred) continue;
      Least &least = least_[r.run_name.function_name + "/" + r.run_name.args];
      for (const char *way : {"engine_us", "bare_us", "baseline_us"}) {
        auto [it, fresh] = least.try_emplace(way, r.counters.at(way).value);
        if (!fresh) it->second = std::min(it->second, r.counters.at(way).value);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream &out = GetOutputStream();
    out << "\n" << line("%-20s %22s   %s", "", "at 10^6", "growth from 10^5 to 10^6")
        << line("%-20s %11s %13s %9s %7s %9s %14s", "operation", "engine/bare", "bare/baseline", "engine", "bare",
                "baseline", "bare/baseline");
    for (const std::string &row : rows_) {
      const double e6 = at(row, 1000000, "engine_us"), b6 = at(row, 1000000, "bare_us"), p6 = at(row, 1000000, "baseline_us");
      const double bareGrowth = b6 / at(row, 100000, "bare_us"), baseGrowth = p6 / at(row, 100000, "baseline_us");
      out << line("%-20s %10s %13s %10s %7s %9s %13s", row.c_str(), figure(e6 / b6, 1.2).c_str(),
                  figure(b6 / p6, 3).c_str(), figure(e6 / at(row, 100000, "engine_us")).c_str(),
                  figure(bareGrowth).c_str(), figure(baseGrowth).c_str(), figure(bareGrowth / baseGrowth, 1.5).c_str());
    }
    out << "From the least time of each way; limits (! beyond them): engine/bare 1.2, bare/baseline 3,\n"
           "the bare growth 1.5 times the baseline's; - not measured\n";
  }

  void addRow(std::string row) { rows_.push_back(std::move(row)); }

 private:
  using Least = std::map<std::string, double>;  // way -> its least time
  double at(const std::string &row, int n, const char *way) const {
    auto it = least_.find(row + "/" + std::to_string(n));
    return it == least_.end() ? 0 : it->second.at(way);
  }
  template <class... Args>
  static std::string line(const char *format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return std::string(text) + "\n";
  }
  static std::string figure(double x, double limit = 0) {
    if (!(x > 0) || std::isinf(x)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", x, limit > 0 && x > limit ? "!" : " ");
    return text;
  }
  std::map<std::string, Least> least_;
  std::vector<std::string> rows_;
};

void registerAll(TableReporter &table) {
  for (bool strings : {false, true}) {
    const std::string cls = strings ? "/String" : "/Integer";
    for (const Operation &op : kOperations) {
      if (strings && op.integersOnly) continue;
      const std::string row = op.name + cls;
      table.addRow(row);
      for (int64_t n = 1000; n <= 1000000; n *= 10)
        benchmark::RegisterBenchmark(row.c_str(), measure, op, strings)
            ->Arg(n)
            ->UseManualTime()
            ->MinTime(n >= 100000 ? 5 : 1)  // several iterations even at 10^6
            ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Memory that a run frees stays with the process for the next: otherwise every run of the large
  // sizes maps its blocks anew, and the page faults, slow and uneven on a busy machine, would
  // weigh more than the work. The same for all three ways.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theEngine = new Engine();
  TableReporter table;
  registerAll(table);
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
