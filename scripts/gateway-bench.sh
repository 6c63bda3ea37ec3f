#!/usr/bin/env bash
# Measures cgi-signin against baselines in the same run (Google Benchmark, bench/gateway): one
# request beside a minimal CGI program, a 10 MB answer relayed beside cat of the same bytes, and
# the parse of a 1 MB body of 80,000 variables beside cat of the body. Prints the medians and their
# ratios. Runs as root: the benchmark makes network and host-name namespaces of its own.
# GATEWAY_BENCH_REQUESTS and GATEWAY_BENCH_REPEATS set the repetitions; arguments go to Google
# Benchmark (--benchmark_filter=relay, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 8 --target gateway_bench
exec build/default/bin/gateway_bench --benchmark_color=false "$@"
