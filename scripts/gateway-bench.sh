#!/usr/bin/env bash
# Measures cgi-signin against baselines in the same run (Google Benchmark, bench/gateway), each
# program started once per repetition, repetitions of all interleaved at random:
#   - the error page of an unconfigured program (no gateway) against the minimal CGI program and
#     against a minimal C client making the same failing lookups and connect;
#   - one fetch in a session against that client making the same exchange, byte for byte;
#   - a 10 MB answer relayed against the client's 1024-byte relay and against cat of the bytes;
#   - the parse of a 1 MB body of 80,000 variables against cat of the body.
# Prints the medians and their ratios, of wall time and of the program's processor time. Runs as
# root: the benchmark makes network and host-name namespaces of its own. GATEWAY_BENCH_REQUESTS
# (100) and GATEWAY_BENCH_REPEATS (9) set the repetitions; arguments go to Google Benchmark
# (--benchmark_filter=relay, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 8 --target gateway_bench
exec build/default/bin/gateway_bench --benchmark_color=false "$@"
