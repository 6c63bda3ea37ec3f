#!/usr/bin/env bash
# Runs a login, a fetch, a file transfer and a logout through cgi-signin.exe against the stand-in
# gateway, inside network and host-name namespaces of its own, and shows what each returned.
# Needs the default build (cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" != "--inside" ]]; then
  exec unshare -n -u bash "$0" --inside
fi
bin=${GATEWAY_BIN:-build/default/bin}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
ip link set lo up
hostname localhost
echo "LOCATION=$work/gw" >"$work/conf"
mkdir -p "$work/gw"
"$bin/brimora-peer" --dir "$work/gw" --ready "$work/ready" --max-seconds 60 &
for _ in $(seq 100); do [[ -f "$work/ready" ]] && break; sleep 0.05; done

run() {  # program, query, cookie
  echo "== $1 ?$2${3:+  (cookie $3)}"
  set +e
  env -i BRIMORA_CONF="$work/conf" REQUEST_METHOD=GET QUERY_STRING="$2" HTTP_HOST=demo.example \
    ${3:+HTTP_COOKIE="$3"} "$bin/$1" | tr -d '\r'
  echo "-- exit code ${PIPESTATUS[0]}"
  set -e
}
run cgi-signin.exe 'BRX_userid=demo&BRX_passwd=secret'
run cgi-fetch.exe 'q=hello+world' 'BM_SES_ID_localhost=17'
run cgi-xfer.exe 'BRX_sc=17&BRX_fn=note.17&BRX_content=saved+by+the+demo'
run cgi-xfer.exe 'BRX_sc=17&BRX_fn=note.17&BRX_do=c'
run cgi-signout.exe '' 'BM_SES_ID_localhost=17'
run cgi-signout.exe '' 'BM_SES_ID_localhost=17'
