#!/usr/bin/env bash
# Measures cgi-signin against baselines taken in the same run, inside network and host-name
# namespaces of its own (the fixed gateway ports are free there and nothing leaves the machine):
#   1. N fetch requests through cgi-fetch.exe to the stand-in gateway, beside N runs of a minimal
#      CGI program;
#   2. relaying a 10 MB answer through cgi-fetch.exe, beside cat of the same bytes.
# Prints the times and their ratios. Needs the default build (cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" != "--inside" ]]; then
  exec unshare -n -u bash "$0" --inside
fi
bin=${GATEWAY_BIN:-build/default/bin}
requests=${GATEWAY_BENCH_REQUESTS:-200}
repeats=${GATEWAY_BENCH_REPEATS:-5}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
ip link set lo up
hostname localhost
cc -O2 -o "$work/minimal-cgi" bench/gateway/minimal_cgi.c
echo "LOCATION=$work/gw" >"$work/conf"
mkdir -p "$work/gw"
export BRIMORA_CONF=$work/conf REQUEST_METHOD=GET QUERY_STRING='q=bench&BRX_oid=1' HTTP_COOKIE='BM_SES_ID_localhost=17'

start_peer() {
  rm -f "$work/ready"
  "$bin/brimora-peer" --dir "$work/gw" --ready "$work/ready" --session 17 --max-seconds 600 "$@" &
  peer=$!
  for _ in $(seq 100); do [[ -f "$work/ready" ]] && return; sleep 0.05; done
  echo "bench: the stand-in gateway did not start" >&2; exit 1
}
now() { date +%s%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

start_peer
t0=$(now); for _ in $(seq "$requests"); do "$bin/cgi-fetch.exe" >/dev/null; done; t1=$(now)
for _ in $(seq "$requests"); do "$work/minimal-cgi" >/dev/null; done; t2=$(now)
kill "$peer"; wait "$peer" 2>/dev/null || true
cgi=$(( (t1 - t0) / requests / 1000 )); minimal=$(( (t2 - t1) / requests / 1000 ))
echo "one request: cgi-fetch.exe ${cgi} us, minimal CGI ${minimal} us, ratio $(ratio "$cgi" "$minimal")"

start_peer --answer-bytes 10485760
"$bin/cgi-fetch.exe" >"$work/answer"
t0=$(now); for _ in $(seq "$repeats"); do "$bin/cgi-fetch.exe" >/dev/null; done; t1=$(now)
for _ in $(seq "$repeats"); do cat "$work/answer" >/dev/null; done; t2=$(now)
kill "$peer"; wait "$peer" 2>/dev/null || true
relay=$(( (t1 - t0) / repeats / 1000 )); plain=$(( (t2 - t1) / repeats / 1000 ))
echo "10 MB answer ($(stat -c %s "$work/answer") bytes): cgi-fetch.exe ${relay} us, cat ${plain} us, ratio $(ratio "$relay" "$plain")"
