// The worst cases of a backtracking LIKE through the library's two readers, at 10^4 and 6 x 10^4
// subject bytes, beside a baseline in the same run: one scan of the subject for the byte that
// the pattern ends in. The matcher is linear in the subject, so a case grows about as its
// subject does (6x), as the baseline does.
//
// Library benchmarks are named Like/CASE/READER/n, baselines Baseline/SCAN/n.
#include <benchmark/benchmark.h>
#include <kytmethod/strings.h>
#include <server/standin.h>

#include <cstring>
#include <string>

#include "host.h"

namespace {

kythost::Library &library() {
  static auto *lib = new kythost::Library();
  return *lib;
}

using Reader = decltype(vql_RovINfStringMatchByChar);

Reader *reader(const char *name) {
  auto *p = reinterpret_cast<Reader *>(library().symbol(name));
  if (!p) std::abort();
  return p;
}

// Many runs each followed by a literal, then a literal the subject lacks; and a hundred many
// wildcards in a row before it. Written with '*'; the byte reader reads '%'.
struct Case {
  const char *name;
  std::string pattern;
};
const Case kCases[] = {
    {"RUNS", "*a*a*a*a*a*a*a*a*b"},
    {"WILDCARDS", std::string(100, '*') + "b"},
};

void Like(benchmark::State &state, const Case *c, bool byChar) {
  const std::string subject(static_cast<size_t>(state.range(0)), 'a');
  std::string pattern = c->pattern;
  if (!byChar)
    for (char &ch : pattern) ch = ch == '*' ? '%' : ch;
  Reader *match = reader(byChar ? "vql_RovINfStringMatchByChar" : "vql_RovINfStringMatchByByte");
  MethodContext *ctx = standin::context();
  for (auto _ : state) {
    const int answer = match(ctx, subject.c_str(), pattern.c_str(), nullptr, byChar ? "*" : "%",
                             byChar ? "?" : "_");
    if (answer != 0) state.SkipWithError("a match where there is none");
    benchmark::DoNotOptimize(answer);
    standin::clearCalls();
  }
  state.SetComplexityN(state.range(0));
}

void Baseline(benchmark::State &state) {
  const std::string subject(static_cast<size_t>(state.range(0)), 'a');
  for (auto _ : state) {
    benchmark::DoNotOptimize(subject.c_str());
    benchmark::DoNotOptimize(std::strchr(subject.c_str(), 'b'));
  }
  state.SetComplexityN(state.range(0));
}

int registerAll() {
  auto sizes = [](benchmark::internal::Benchmark *b) {
    b->Arg(10000)->Arg(60000)->Complexity();
  };
  sizes(benchmark::RegisterBenchmark("Baseline/SCAN", Baseline));
  for (const Case &c : kCases) {
    sizes(benchmark::RegisterBenchmark((std::string("Like/") + c.name + "/BYCHAR").c_str(), Like, &c, true));
    sizes(benchmark::RegisterBenchmark((std::string("Like/") + c.name + "/BYBYTE").c_str(), Like, &c, false));
  }
  return 0;
}
const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
