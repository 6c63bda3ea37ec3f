// The collection engine on Integer and String collections of 10^3 to 10^6 elements, measured
// three ways in the same run:
//
//   Engine/OP/Class/n    the library's exported operation, which calls the stand-in
//   Bare/OP/Class/n      the object-table calls that the operation makes, made straight to the
//                        stand-in: Engine over Bare is the library's own cost
//   Baseline/OP/Class/n  the same work on std::unordered_set, std::vector and std::stable_sort:
//                        Bare over Baseline is the stand-in's
//
// Before it is timed, Bare must make the calls that Engine makes, in the same order, with the same
// result. At the end a table gives both ratios at 10^6 and the growth of each way from 10^5 to
// 10^6, from the least CPU time of each benchmark (--benchmark_repetitions=N steadies them, and
// --benchmark_enable_random_interleaving=true spreads a burst of load over all of them).
#include <benchmark/benchmark.h>
#include <kytmethod/collections.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

enum class Way { Engine, Bare };

void measure(benchmark::State &state, const Operation &op, bool strings, Way way) {
  standin::reset();
  Operands o;
  o.strings = strings;
  op.build(o, state.range(0));
  if (outcome(op, o, op.engine) != outcome(op, o, op.bare)) {
    state.SkipWithError("the bare stand-in does not make the engine's calls, or not to the same end");
    return;
  }
  const Body body = way == Way::Engine ? op.engine : op.bare;
  MethodContext *const c = ctx();  // one context for both ways, as the server passes one per call
  // An operation that makes a collection is tidied after each run, outside the timing; the others
  // leave only the journal and perhaps a result body, taken back every few thousand runs.
  int64_t runs = 0;
  for (auto _ : state) {
    if (op.newReceiver) {
      state.PauseTiming();
      newReceiver(op, o);
      state.ResumeTiming();
    }
    ValueCell result = vql_NilOid;
    benchmark::DoNotOptimize(body(c, o, result));
    if (op.makesCollection) {
      state.PauseTiming();
      tidy(result);
      state.ResumeTiming();
    } else if (++runs % 4096 == 0) {
      tidy(result);
    }
  }
  state.SetComplexityN(state.range(0));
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

template <class T>
void baseline(benchmark::State &state, std::string_view name) {
  const int64_t n = state.range(0);
  const bool algebra = name == "UNION" || name == "INTERSECT" || name == "DIFFER" || name == "HASSUBSET";
  const auto values = plain<T>(0, name == "UNIQUE" ? n / 2 : n, name == "SUM" ? small : intValue);
  std::vector<T> bv, twice;
  std::unordered_set<T> a, b, part;
  if (algebra) {
    bv = plain<T>(n / 2, n / 2 + n);
    a.insert(values.begin(), values.end());
    b.insert(bv.begin(), bv.end());
    part.insert(values.begin(), values.begin() + n / 2);
  }
  if (name == "UNIQUE") {
    twice = values;
    twice.insert(twice.end(), values.begin(), values.end());
  }
  // COUNT makes two calls of the object table, each finding the collection by its serial number:
  // one closes the scan, one reads the count.
  struct Collection {
    std::vector<T> elements;
    int64_t scan = 0;
  };
  std::unordered_map<int32_t, Collection> table;
  if (name == "COUNT") table.emplace(1, Collection{values});
  volatile int32_t serial = 1;  // read anew by each lookup
  for (auto _ : state) {
    if (name == "DIRECTADD") {
      std::unordered_set<T> set;
      for (const T &v : values) set.insert(v);
      benchmark::DoNotOptimize(set.size());
    } else if (name == "UNION") {
      std::unordered_set<T> r(a);
      r.insert(bv.begin(), bv.end());
      benchmark::DoNotOptimize(r.size());
    } else if (name == "INTERSECT" || name == "DIFFER") {
      std::unordered_set<T> r;
      for (const T &v : values)
        if ((b.count(v) != 0) == (name == "INTERSECT")) r.insert(v);
      benchmark::DoNotOptimize(r.size());
    } else if (name == "HASSUBSET") {
      benchmark::DoNotOptimize(std::all_of(part.begin(), part.end(), [&](const T &v) { return a.count(v) != 0; }));
    } else if (name == "UNIQUE") {
      std::unordered_set<T> seen;
      std::vector<T> out;
      for (const T &v : twice)
        if (seen.insert(v).second) out.push_back(v);
      benchmark::DoNotOptimize(out.size());
    } else if (name == "SORT") {
      std::vector<T> copy = values;
      std::stable_sort(copy.begin(), copy.end());
      benchmark::DoNotOptimize(copy.data());
    } else if (name == "COUNT") {
      table.find(int32_t{serial})->second.scan = -1;
      benchmark::DoNotOptimize(table.find(int32_t{serial})->second.elements.size());
    } else if (name == "MAX") {
      benchmark::DoNotOptimize(*std::max_element(values.begin(), values.end()));
    } else if constexpr (!std::is_same_v<T, std::string>) {
      benchmark::DoNotOptimize(std::accumulate(values.begin(), values.end(), int64_t{0}));
    }
  }
  state.SetComplexityN(n);
}

// ---- the table -----------------------------------------------------------------------------------

// Prints every run (each repetition, not their statistics) as the console does, and keeps the
// least CPU time of each benchmark for the table: on a machine that runs more than it has
// processors, the time a run waits for one is not the run's own.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      shown.push_back(r);
      if (r.error_occurred) continue;
      auto [it, fresh] = least_.try_emplace(r.benchmark_name(), r.GetAdjustedCPUTime());
      if (!fresh) it->second = std::min(it->second, r.GetAdjustedCPUTime());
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
      const double engine6 = at("Engine/" + row, 1000000), bare6 = at("Bare/" + row, 1000000);
      const double base6 = at("Baseline/" + row, 1000000);
      const double engineGrowth = engine6 / at("Engine/" + row, 100000);
      const double bareGrowth = bare6 / at("Bare/" + row, 100000);
      const double baseGrowth = base6 / at("Baseline/" + row, 100000);
      out << line("%-20s %10s %13s %10s %7s %9s %13s", row.c_str(), figure(engine6 / bare6, 1.2).c_str(),
                  figure(bare6 / base6, 3).c_str(), figure(engineGrowth).c_str(), figure(bareGrowth).c_str(),
                  figure(baseGrowth).c_str(), figure(bareGrowth / baseGrowth, 1.5).c_str());
    }
    out << "limits (! beyond them): engine/bare 1.2, bare/baseline 3, the bare growth 1.5 times the baseline's; "
           "- not measured\n";
  }

  void addRow(std::string row) { rows_.push_back(std::move(row)); }

 private:
  double at(const std::string &name, int n) const {
    auto it = least_.find(name + "/" + std::to_string(n));
    return it == least_.end() ? 0 : it->second;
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
  std::map<std::string, double> least_;
  std::vector<std::string> rows_;
};

void sizes(benchmark::internal::Benchmark *b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
}

void registerAll(TableReporter &table) {
  for (bool strings : {false, true}) {
    const std::string cls = strings ? "/String" : "/Integer";
    for (const Operation &op : kOperations) {
      if (strings && op.integersOnly) continue;
      const std::string row = op.name + cls;
      table.addRow(row);
      sizes(benchmark::RegisterBenchmark(("Engine/" + row).c_str(), measure, op, strings, Way::Engine));
      sizes(benchmark::RegisterBenchmark(("Bare/" + row).c_str(), measure, op, strings, Way::Bare));
      const std::string_view name = op.name;
      sizes(strings ? benchmark::RegisterBenchmark(("Baseline/" + row).c_str(), baseline<std::string>, name)
                    : benchmark::RegisterBenchmark(("Baseline/" + row).c_str(), baseline<int32_t>, name));
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theEngine = new Engine();
  TableReporter table;
  registerAll(table);
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
