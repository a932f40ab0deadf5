#!/usr/bin/env bash
# scripts/run.sh builds only what the run needs, says first what it builds and with how many
# jobs, says so when it falls back to a virtual display, and gives the program a runtime folder
# when the session has none.
#   tests/scripts/run_script_test.sh BUILD_DIR
# A clean copy of the sources is configured for real; its build is replaced by the list of the
# commands ninja would run for the targets run.sh asks for, which names every output the build
# would make: only the program, the demo site's builder and the converter stand-in are linked,
# no test and no benchmark. The fallback is seen on the finished build of BUILD_DIR with a
# stand-in of xvfb-run.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
real_cmake=$(command -v cmake)

# The sources as a clone has them: the tracked files and the new ones not ignored.
mkdir -p "$work/clone" "$work/bin"
(cd "$root" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) |
    tar -C "$work/clone" -xf - || fail "no copy of the sources"

# cmake as run.sh calls it: a configure runs; a build lists its commands without running them,
# then stops the script (code 97) before anything else needs the build's files.
cat >"$work/bin/cmake" <<STANDIN
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake-calls"
if [ "\${1:-}" = "--build" ]; then
    [ "\${RUN_TEST_BUILD:-dry}" = "skip" ] && exit 0
    "$real_cmake" "\$@" -- -t commands >"$work/commands" 2>&1 || exit 1
    exit 97
fi
exec "$real_cmake" "\$@"
STANDIN
cat >"$work/bin/xvfb-run" <<STANDIN
#!/usr/bin/env bash
echo "\$*" >"$work/xvfb-run-args"
echo "\${XDG_RUNTIME_DIR:-}" >"$work/xvfb-run-runtime"
STANDIN
chmod +x "$work/bin/cmake" "$work/bin/xvfb-run"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" \
    FEEDMILL_JOBS=3 FEEDMILL_DEMO_SITE="$work/site" "$work/clone/scripts/run.sh" 2>&1)
status=$?
[ "$status" -eq 97 ] || fail "run.sh on a clean copy ended with $status, not at its build"
grep -qxF "run: building feedmill feedmill_demo_site feedmill_core_converter in build with 3 jobs (FEEDMILL_JOBS)" <<<"$out" ||
    fail "run.sh does not say what it builds and with how many jobs"
# That line comes before anything the configure says ("-- The CXX compiler ...").
said=$(grep -n -m1 '^run: building' <<<"$out" | cut -d: -f1)
configured=$(grep -n -m1 '^-- ' <<<"$out" | cut -d: -f1)
[ -n "$said" ] && [ -n "$configured" ] && [ "$said" -lt "$configured" ] ||
    fail "what run.sh builds is said at line '$said', after the configure's first line '$configured'"
grep -qxF -- "--build build -j 3 --target feedmill feedmill_demo_site feedmill_core_converter" \
    "$work/cmake-calls" 2>/dev/null || fail "the build is not asked for the three targets with 3 jobs"
# Every output named after "-o" that is neither an object, a source, a header, an archive nor
# the precompiled header: the programs linked.
linked=$(grep -oE ' -o [^ ]+' "$work/commands" 2>/dev/null | sed 's/^ -o //' |
    grep -vE '\.(o|cpp|h|a|gch)$' | sort -u)
expected=$(printf '%s\n' converter/CoreConverter.exe src/app/feedmill tools/demo_site/feedmill_demo_site)
[ "$linked" = "$expected" ] || fail "the build links '$(echo $linked)', not the three programs"
if grep -qE '_tests|bench' "$work/commands" 2>/dev/null; then
    fail "the build makes tests or benchmarks: $(grep -m3 -oE '[^ ]*(_tests|bench)[^ ]*' "$work/commands")"
fi
echo "run.sh: a clean build runs $(grep -c . "$work/commands" 2>/dev/null) commands"

# No display: the virtual display is said before the program starts on it.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR PATH="$work/bin:$PATH" \
    RUN_TEST_BUILD=skip FEEDMILL_BUILD_DIR="$build" FEEDMILL_DEMO_SITE="$work/site" \
    "$root/scripts/run.sh" /Wait=0 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "run.sh with the stand-in of xvfb-run ended with $status"
grep -qF "run: no display, starting on a virtual display (xvfb-run)" <<<"$out" ||
    fail "run.sh falls back to a virtual display without saying so"
[ "$(cat "$work/xvfb-run-args" 2>/dev/null)" = "-a $build/src/app/feedmill /Wait=0" ] ||
    fail "xvfb-run was not given the program: '$(cat "$work/xvfb-run-args" 2>/dev/null)'"
# Without a runtime folder of the session's, the program gets one of its own, for this user alone.
runtime=$(cat "$work/xvfb-run-runtime" 2>/dev/null)
[ "$runtime" = "$work/site/runtime" ] || fail "the program's runtime folder is '$runtime'"
[ "$(stat -c %a "$runtime" 2>/dev/null)" = "700" ] ||
    fail "the runtime folder '$runtime' is not for its owner alone"

[ "$failures" -eq 0 ] || echo "$out"
echo "run script: $failures failed"
[ "$failures" -eq 0 ]
