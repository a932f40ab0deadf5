#!/usr/bin/env bash
# The demo site script: a missing site is built, a current one kept, an older one rebuilt.
#   tests/scripts/demo_site_test.sh BUILD_DIR
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo_site.sh"
build="$(cd "${1:?build folder}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
site="$work/site"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
current=$("$build/tools/demo_site/feedmill_demo_site" --version)

"$script" "$build" "$site" >/dev/null || fail "a missing site is not built"
[ "$(cat "$site/demo-site-version" 2>/dev/null)" = "$current" ] || fail "no version file $current"

touch "$site/marker"
"$script" "$build" "$site" >/dev/null || fail "a current site makes the script fail"
[ -e "$site/marker" ] || fail "a current site is rebuilt"

echo 1 >"$site/demo-site-version"
"$script" "$build" "$site" >/dev/null || fail "an older site makes the script fail"
[ ! -e "$site/marker" ] || fail "an older site is kept"
[ "$(cat "$site/demo-site-version" 2>/dev/null)" = "$current" ] || fail "the rebuilt site has no version $current"
find "$site/drives" -iname 'vedi*43.bt6' | grep -q . || fail "the rebuilt site has no show file"

exit $((failures > 0))
