#!/usr/bin/env bash
# Builds the numeric and time fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# it for a bounded time, CLASSES_FUZZ_SECONDS (30 by default). Prints the runs it made; fails on
# the first crash, leak or timeout.
set -euo pipefail
cd "$(dirname "$0")/../../../.."
seconds=${CLASSES_FUZZ_SECONDS:-30}
out=build/fuzz
mkdir -p "$out/corpus-timedecimal"
# The value classes lean on the frame; the catalogue's entry points are not needed.
frame=()
for f in methodlib/frame/*.cpp; do [[ $f == */catalogue.cpp ]] || frame+=("$f"); done
sources=(methodlib/classes/*.cpp "${frame[@]}" server/standin/*.cpp
         server/kytrov/*.cpp server/arealib/*.cpp server/valuelib/*.cpp server/portkit/*.cpp
         server/kyt/*.cpp)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Imethodlib/include -Imethodlib/frame -Iserver/include \
  "${sources[@]}" tests/methodlib/classes/fuzz/timedecimal_fuzz.cpp -o "$out/timedecimal_fuzz"
log="$out/timedecimal_fuzz.log"
if ! "$out/timedecimal_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/timedecimal-" "$out/corpus-timedecimal" >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "fuzz timedecimal: FAILED (log in $log)"
  exit 1
fi
runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}')
echo "fuzz timedecimal: ${runs:-?} runs in ${seconds}s without a failure"
