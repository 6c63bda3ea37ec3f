#!/usr/bin/env bash
# Measures the numeric statistics (MEDIAN, STDDEVIATION, MODE, and MODE where every value occurs
# twice) on Bags of 10^5 and 10^6 Integers beside std::sort of the same values, in the same run.
# Arguments go to Google Benchmark (--benchmark_filter=MODE, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target statistics_bench
exec build/default/bin/statistics_bench "$@"
