#!/usr/bin/env bash
# Builds the value-class fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each
# for a bounded time, CLASSES_FUZZ_SECONDS (30 by default): the time-format reader and writer
# with the packed decimals, and String FORMAT with the LIKE readers and the matcher. Prints the
# runs each made; fails on the first crash, leak or timeout.
set -euo pipefail
cd "$(dirname "$0")/../../../.."
seconds=${CLASSES_FUZZ_SECONDS:-30}
out=build/fuzz
flags=(-std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -Imethodlib/include -Imethodlib/frame -Imethodlib/classes -Imethodlib/system -Iserver/include)
# The whole library and the stand-in libraries it calls, compiled once for every target.
shopt -s nullglob
sources=(methodlib/frame/*.cpp methodlib/classes/*.cpp methodlib/schema/*.cpp methodlib/system/*.cpp
         server/standin/*.cpp server/kytrov/*.cpp server/arealib/*.cpp server/valuelib/*.cpp
         server/portkit/*.cpp server/kyt/*.cpp server/storemgr/*.cpp server/toolkit/*.cpp)
mkdir -p "$out/objects"
objects=()
running=0
for src in "${sources[@]}"; do
  obj="$out/objects/${src//\//_}.o"
  objects+=("$obj")
  clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
  if (( ++running >= 8 )); then wait -n; running=$((running - 1)); fi
done
while (( running > 0 )); do wait -n; running=$((running - 1)); done

for target in timedecimal strings; do
  mkdir -p "$out/corpus-$target"
  clang++ "${flags[@]}" -fsanitize=fuzzer "${objects[@]}" "tests/methodlib/classes/fuzz/${target}_fuzz.cpp" \
    -o "$out/${target}_fuzz"
  log="$out/${target}_fuzz.log"
  if ! "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/$target-" "$out/corpus-$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz $target: FAILED (log in $log)"
    exit 1
  fi
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}')
  echo "fuzz $target: ${runs:-?} runs in ${seconds}s without a failure"
done
