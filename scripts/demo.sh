#!/usr/bin/env bash
# Builds the normal build and runs the demo against the built-in stand-in server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default "$@" >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
bin=build/default/bin
echo "== what the server reads from the method library"
"$bin/kythost" --version
echo "== the catalogue (first lines of $("$bin/kythost" --catalogue | wc -l))"
"$bin/kythost" --catalogue | sed -n 1,5p
echo "== examples/tour.kyt"
"$bin/kythost" examples/tour.kyt
echo "== examples/strings.kyt"
"$bin/kythost" examples/strings.kyt
echo "== examples/dates.kyt"
"$bin/kythost" examples/dates.kyt
echo "== examples/numbers.kyt"
"$bin/kythost" examples/numbers.kyt
echo "== examples/instances.kyt"
"$bin/kythost" examples/instances.kyt
echo "== examples/odbc.kyt"
"$bin/kythost" examples/odbc.kyt
echo "== examples/sessions.kyt"
"$bin/kythost" examples/sessions.kyt
echo "== examples/schema.kyt"
"$bin/kythost" examples/schema.kyt
echo "== examples/classes.kyt"
"$bin/kythost" examples/classes.kyt
echo "== examples/schema-text.kyt"
"$bin/kythost" examples/schema-text.kyt
echo "== examples/locales.kyt"
"$bin/kythost" examples/locales.kyt
echo "== examples/versions.kyt"
"$bin/kythost" examples/versions.kyt
echo "== examples/families.kyt"
"$bin/kythost" examples/families.kyt
echo "== examples/privileges.kyt"
"$bin/kythost" examples/privileges.kyt
echo "== cgi-signin against the stand-in gateway"
bash scripts/gateway-demo.sh
