#!/usr/bin/env bash
# Measures the collection engine through the library's operations beside the standard containers
# (std::unordered_set, std::vector, std::sort) in the same run, on Integer and String collections
# of 10^3 to 10^6 elements. Arguments go to Google Benchmark (--benchmark_filter=UNION, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target collections_bench
exec build/default/bin/collections_bench "$@"
