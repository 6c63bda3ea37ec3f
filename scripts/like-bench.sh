#!/usr/bin/env bash
# Measures the worst cases of a backtracking LIKE through the library's two readers at 10^4 and
# 6 x 10^4 subject bytes, beside a scan of the subject in the same run (Google Benchmark;
# arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target like_bench
exec build/default/bin/like_bench "$@"
