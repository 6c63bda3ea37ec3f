// The collection engine through the library's exported operations, on Integer and String
// collections of 10^3 to 10^6 elements, each beside a baseline of the same work on
// std::unordered_set, std::vector and std::sort in the same run.
//
// Library benchmarks are named Engine/OPERATION/Class/n, baselines Baseline/OPERATION/Class/n.
#include <benchmark/benchmark.h>
#include <kytmethod/collections.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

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

MethodContext *ctx() { return standin::context(); }

// Element i: distinct values in no particular order; Strings of 12 to 14 characters.
int32_t intValue(int64_t i) { return static_cast<int32_t>((static_cast<uint64_t>(i) * 2654435761u) % 2147483647u); }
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

ValueCell collection(uint32_t kind, bool strings, const Cells &c) {
  return standin::makeCollection(kind, KYT_SYSTEM_FAMILY, strings ? KYT_STRING : KYT_INTEGER, c.cells);
}

// Takes back what one run of an operation left: its new collection, blocks and journal.
void tidy(ValueCell &result) {
  vql_OtlStDelSet(ctx(), &result);  // answers 1184078 for a result that is no collection
  for (void *b : standin::outstandingBlocks()) standin::reclaim(b);
  standin::clearCalls();
  standin::clearReports();
}

// An operation that makes a collection is tidied after each run, outside the timing; the others
// leave only the journal and perhaps a result body, taken back every few thousand runs.
template <class Body>
void timed(benchmark::State &state, bool makesCollection, Body body) {
  int64_t runs = 0;
  for (auto _ : state) {
    ValueCell result = vql_NilOid;
    benchmark::DoNotOptimize(body(result));
    if (makesCollection) {
      state.PauseTiming();
      tidy(result);
      state.ResumeTiming();
    } else if (++runs % 4096 == 0) {
      tidy(result);
    }
  }
  state.SetComplexityN(state.range(0));
}

int32_t small(int64_t i) { return static_cast<int32_t>(i % 1000); }

// ---- the library ---------------------------------------------------------------------------------

void EngineDirectAdd(benchmark::State &state, bool strings) {
  standin::reset();
  const int64_t n = state.range(0);
  const Cells e = cellsOf(strings, 0, n);
  auto directAdd = OP(vql_RovINfSetDirectAdd);
  ValueCell isUnique = vql_FalseOid;
  for (auto _ : state) {
    state.PauseTiming();
    ValueCell set = collection(KYT_SET, strings, Cells{});
    state.ResumeTiming();
    for (const ValueCell &v : e.cells) {
      ValueCell element = v;
      directAdd(ctx(), &set, &element, 0, nullptr, KYT_SET, 0, &isUnique);
    }
    state.PauseTiming();
    tidy(set);
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

// a holds 0..n-1, b holds n/2..3n/2-1: half of each meets the other.
void EngineAlgebra(benchmark::State &state, bool strings, int which) {
  standin::reset();
  const int64_t n = state.range(0);
  ValueCell a = collection(KYT_SET, strings, cellsOf(strings, 0, n));
  ValueCell b = collection(KYT_SET, strings, cellsOf(strings, n / 2, n / 2 + n));
  ValueCell part = collection(KYT_SET, strings, cellsOf(strings, 0, n / 2));
  auto onion = OP(vql_RovINfSetUnion);
  auto meet = OP(vql_RovINfSetIntersection);
  auto differ = OP(vql_RovINfSetDifference);
  auto member = OP(vql_RovINfSetMember);
  timed(state, which < 3, [&](ValueCell &result) {
    switch (which) {
      case 0: return onion(ctx(), &a, &b, &result, KYT_SET);
      case 1: return meet(ctx(), &a, &b, &result);
      case 2: return differ(ctx(), &a, &b, &result, KYT_SET);
      default: return member(ctx(), &a, &part, &result, 1, 1, 0);
    }
  });
}

void EngineUnique(benchmark::State &state, bool strings) {
  standin::reset();
  const int64_t n = state.range(0);
  Cells twice = cellsOf(strings, 0, n / 2);
  Cells again = cellsOf(strings, 0, n / 2);
  twice.cells.insert(twice.cells.end(), again.cells.begin(), again.cells.end());
  ValueCell bag = collection(KYT_BAG, strings, twice);
  auto unique = OP(vql_RovINfSetUnique);
  timed(state, true, [&](ValueCell &result) { return unique(ctx(), &bag, &result); });
}

void EngineSort(benchmark::State &state, bool strings) {
  standin::reset();
  ValueCell bag = collection(KYT_BAG, strings, cellsOf(strings, 0, state.range(0)));
  ValueCell order{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
  order.payload.i = 1;
  auto sort = OP(vql_RovINfSetSort);
  timed(state, true, [&](ValueCell &result) { return sort(ctx(), &bag, &order, strings ? KYT_STRING : KYT_INTEGER, &result); });
}

void EngineAggregate(benchmark::State &state, bool strings, int which) {
  standin::reset();
  ValueCell bag = collection(KYT_BAG, strings, cellsOf(strings, 0, state.range(0), which == 2 ? small : intValue));
  auto count = OP(vql_RovINfSetCount);
  auto maxMin = OP(vql_RovINfSetMaxMin);
  auto sum = OP(vql_RovINfSetSum);
  timed(state, false, [&](ValueCell &result) {
    switch (which) {
      case 0: return count(ctx(), &bag, &result);
      case 1: return maxMin(ctx(), &bag, nullptr, 1, &result);
      default: return sum(ctx(), &bag, nullptr, KYT_INTEGER, &result);
    }
  });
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
void BaselineDirectAdd(benchmark::State &state) {
  const auto values = plain<T>(0, state.range(0));
  for (auto _ : state) {
    std::unordered_set<T> set;
    for (const T &v : values) set.insert(v);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetComplexityN(state.range(0));
}

template <class T>
void BaselineAlgebra(benchmark::State &state, int which) {
  const int64_t n = state.range(0);
  const auto av = plain<T>(0, n), bv = plain<T>(n / 2, n / 2 + n), pv = plain<T>(0, n / 2);
  const std::unordered_set<T> a(av.begin(), av.end()), b(bv.begin(), bv.end()), part(pv.begin(), pv.end());
  for (auto _ : state) {
    switch (which) {
      case 0: {
        std::unordered_set<T> r(a);
        r.insert(bv.begin(), bv.end());
        benchmark::DoNotOptimize(r.size());
        break;
      }
      case 1:
      case 2: {
        std::unordered_set<T> r;
        for (const T &v : av)
          if ((b.count(v) != 0) == (which == 1)) r.insert(v);
        benchmark::DoNotOptimize(r.size());
        break;
      }
      default:
        benchmark::DoNotOptimize(std::all_of(part.begin(), part.end(), [&](const T &v) { return a.count(v) != 0; }));
    }
  }
  state.SetComplexityN(n);
}

template <class T>
void BaselineUnique(benchmark::State &state) {
  const int64_t n = state.range(0);
  auto values = plain<T>(0, n / 2);
  values.insert(values.end(), values.begin(), values.end());
  for (auto _ : state) {
    std::unordered_set<T> seen;
    std::vector<T> out;
    for (const T &v : values)
      if (seen.insert(v).second) out.push_back(v);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetComplexityN(n);
}

template <class T>
void BaselineSort(benchmark::State &state) {
  const auto values = plain<T>(0, state.range(0));
  for (auto _ : state) {
    std::vector<T> copy = values;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetComplexityN(state.range(0));
}

template <class T>
void BaselineAggregate(benchmark::State &state, int which) {
  const auto values = plain<T>(0, state.range(0), which == 2 ? small : intValue);
  for (auto _ : state) {
    if (which == 0) {
      benchmark::DoNotOptimize(values.size());
    } else if (which == 1) {
      benchmark::DoNotOptimize(*std::max_element(values.begin(), values.end()));
    } else if constexpr (!std::is_same_v<T, std::string>) {
      benchmark::DoNotOptimize(std::accumulate(values.begin(), values.end(), int64_t{0}));
    }
  }
  state.SetComplexityN(state.range(0));
}

// ---- registration --------------------------------------------------------------------------------

void sizes(benchmark::internal::Benchmark *b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
}

const char *kAlgebra[] = {"UNION", "INTERSECT", "DIFFER", "HASSUBSET"};
const char *kAggregate[] = {"COUNT", "MAX", "SUM"};

int registerAll() {
  for (bool strings : {false, true}) {
    const std::string cls = strings ? "/String" : "/Integer";
    sizes(benchmark::RegisterBenchmark(("Engine/DIRECTADD" + cls).c_str(), EngineDirectAdd, strings));
    sizes(strings ? benchmark::RegisterBenchmark(("Baseline/DIRECTADD" + cls).c_str(), BaselineDirectAdd<std::string>)
                  : benchmark::RegisterBenchmark(("Baseline/DIRECTADD" + cls).c_str(), BaselineDirectAdd<int32_t>));
    for (int w = 0; w < 4; ++w) {
      sizes(benchmark::RegisterBenchmark(("Engine/" + std::string(kAlgebra[w]) + cls).c_str(), EngineAlgebra, strings, w));
      sizes(strings ? benchmark::RegisterBenchmark(("Baseline/" + std::string(kAlgebra[w]) + cls).c_str(),
                                                   BaselineAlgebra<std::string>, w)
                    : benchmark::RegisterBenchmark(("Baseline/" + std::string(kAlgebra[w]) + cls).c_str(),
                                                   BaselineAlgebra<int32_t>, w));
    }
    sizes(benchmark::RegisterBenchmark(("Engine/UNIQUE" + cls).c_str(), EngineUnique, strings));
    sizes(strings ? benchmark::RegisterBenchmark(("Baseline/UNIQUE" + cls).c_str(), BaselineUnique<std::string>)
                  : benchmark::RegisterBenchmark(("Baseline/UNIQUE" + cls).c_str(), BaselineUnique<int32_t>));
    sizes(benchmark::RegisterBenchmark(("Engine/SORT" + cls).c_str(), EngineSort, strings));
    sizes(strings ? benchmark::RegisterBenchmark(("Baseline/SORT" + cls).c_str(), BaselineSort<std::string>)
                  : benchmark::RegisterBenchmark(("Baseline/SORT" + cls).c_str(), BaselineSort<int32_t>));
    for (int w = 0; w < 3; ++w) {
      if (strings && w == 2) continue;  // Strings have no SUM
      sizes(benchmark::RegisterBenchmark(("Engine/" + std::string(kAggregate[w]) + cls).c_str(), EngineAggregate, strings, w));
      sizes(strings ? benchmark::RegisterBenchmark(("Baseline/" + std::string(kAggregate[w]) + cls).c_str(),
                                                   BaselineAggregate<std::string>, w)
                    : benchmark::RegisterBenchmark(("Baseline/" + std::string(kAggregate[w]) + cls).c_str(),
                                                   BaselineAggregate<int32_t>, w));
    }
  }
  return 0;
}
const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
