// The numeric statistics through the library's exported operations, on Bags of 10^5 and 10^6
// Integers, beside std::sort of the same values in the same run. MODE also runs on a Bag in
// which every value occurs twice, so that every run of the sorted walk ties with the best.
//
// Library benchmarks are named Statistic/OPERATION/n, the baseline Baseline/SORT/n; a line's
// growth from 10^5 to 10^6 is its time at 10^6 over its time at 10^5.
#include <benchmark/benchmark.h>
#include <kytmethod/scalars.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/standin.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host.h"

namespace {

kythost::Library &library() {
  static auto *lib = new kythost::Library();
  return *lib;
}

using Statistic = decltype(vql_RovINfMedian);

Statistic *operation(const char *name) {
  auto *p = reinterpret_cast<Statistic *>(library().symbol(name));
  if (!p) std::abort();
  return p;
}

// Value i: distinct values in no particular order; with twice, value i and value i + n/2 agree.
int32_t value(int64_t i, int64_t n, bool twice) {
  const int64_t k = twice ? i % (n / 2) : i;
  return static_cast<int32_t>((static_cast<uint64_t>(k) * 2654435761u) % 2147483647u);
}

std::vector<int32_t> plain(int64_t n, bool twice) {
  std::vector<int32_t> out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = value(i, n, twice);
  return out;
}

ValueCell bagOf(const std::vector<int32_t> &values) {
  std::vector<ValueCell> cells;
  cells.reserve(values.size());
  for (int32_t v : values) {
    ValueCell c{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
    c.payload.i = v;
    cells.push_back(c);
  }
  return standin::makeCollection(KYT_BAG, KYT_SYSTEM_FAMILY, KYT_INTEGER, cells);
}

void statistic(benchmark::State &state, const char *name, bool twice) {
  standin::reset();
  const int64_t n = state.range(0);
  ValueCell bag = bagOf(plain(n, twice));
  Statistic *run = operation(name);
  for (auto _ : state) {
    ValueCell out = vql_NilOid;
    ValueCell *result = &out;
    if (run(standin::context(), &bag, nullptr, &result, KYT_INTEGER) != 0) {
      state.SkipWithError("the statistic failed");
      break;
    }
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    for (void *b : standin::outstandingBlocks()) standin::reclaim(b);
    standin::clearCalls();
    standin::clearReports();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void baselineSort(benchmark::State &state) {
  const std::vector<int32_t> values = plain(state.range(0), false);
  for (auto _ : state) {
    std::vector<int32_t> copy = values;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

int registerAll() {
  struct Row { const char *label; const char *name; bool twice; };
  for (const Row &r : {Row{"MEDIAN", "vql_RovINfMedian", false}, Row{"STDDEVIATION", "vql_RovINfStdDev", false},
                       Row{"MODE", "vql_RovINfMode", false}, Row{"MODE_TWICE", "vql_RovINfMode", true}})
    sizes(benchmark::RegisterBenchmark((std::string("Statistic/") + r.label).c_str(), statistic, r.name, r.twice));
  sizes(benchmark::RegisterBenchmark("Baseline/SORT", baselineSort));
  return 0;
}
const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
