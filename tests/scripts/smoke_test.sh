#!/usr/bin/env bash
# The smoke run on a stand-in of the program that dies during its start-up with code 3: the
# smoke run must show the stand-in's output and its code, and fail with that code.
#   tests/scripts/smoke_test.sh BUILD_DIR
set -uo pipefail
smoke="$(cd "$(dirname "$0")/../.." && pwd)/scripts/smoke.sh"
build="$(cd "${1:?build folder}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/dies" <<'STANDIN'
#!/bin/sh
echo "stand-in: starting with $*"
echo "stand-in: cannot connect to display" >&2
exit 3
STANDIN
chmod +x "$work/dies"
out=$("$smoke" "$build" "$work/dies" 2>&1)
status=$?
for expected in "exit code 3" "stand-in: starting with /Wait=0" "stand-in: cannot connect to display"; do
    if ! grep -qF "$expected" <<<"$out"; then
        echo "FAIL: the smoke run on a program that dies does not show '$expected'"
        failures=$((failures + 1))
    fi
done
if [ "$status" -ne 3 ]; then
    echo "FAIL: the smoke run on a program that exits with 3 ended with $status"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || echo "$out"
echo "smoke stand-ins: $failures failed"
[ "$failures" -eq 0 ]
