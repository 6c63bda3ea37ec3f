#!/usr/bin/env bash
# Builds the gateway's libFuzzer targets with clang (AddressSanitizer and UBSan) and runs each for
# a bounded time, GATEWAY_FUZZ_SECONDS (30 by default). Prints the runs each made; fails on the
# first crash, leak or timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${GATEWAY_FUZZ_SECONDS:-30}
out=build/fuzz
mkdir -p "$out"
core=(gateway/core/*.cpp)
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Igateway)

for target in fuzz/gateway/*_fuzz.cpp; do
  name=$(basename "$target" .cpp)
  sources=("${core[@]}")
  [[ "$name" == cgi* ]] && sources+=(gateway/program/BrimoraCGI.cpp gateway/program/RequestInfo.cpp)
  clang++ "${flags[@]}" "${sources[@]}" "$target" -o "$out/$name"
  corpus="$out/corpus-$name"
  mkdir -p "$corpus"
  log="$out/$name.log"
  if ! "$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$name-" \
      "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz $name: FAILED (log in $log)"
    exit 1
  fi
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}')
  echo "fuzz $name: ${runs:-?} runs in ${seconds}s without a failure"
done
