#!/usr/bin/env bash
# Builds and runs the whole test suite, in the normal build and under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" -DKYT_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== gateway fuzzing"
bash scripts/gateway-fuzz.sh
echo "== value-class fuzzing"
bash tests/methodlib/classes/fuzz/run.sh
