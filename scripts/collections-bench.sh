#!/usr/bin/env bash
# Measures the collection engine three ways in the same run, on Integer and String collections of
# 10^3 to 10^6 elements: through the library's operations, as the bare stand-in making the same
# object-table calls without the library, and on the standard containers (std::unordered_set,
# std::vector, std::stable_sort). Ends with a table of the ratios engine/bare (the library's own
# cost) and bare/baseline (the stand-in's) at 10^6, and the growth of each from 10^5 to 10^6.
# Each benchmark times the three one after the other in every iteration, on the thread's CPU
# clock, and runs 3 times, the runs of all of them in a random order; the table takes the least
# time of each way over all of them. Arguments go to Google Benchmark after that
# (--benchmark_filter=UNION, --benchmark_repetitions=1, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 8 --target collections_bench
exec build/default/bin/collections_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true "$@"
