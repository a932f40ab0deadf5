#!/usr/bin/env bash
# Installs dependencies, builds Feedmill and its tests, and runs them.
#   scripts/test.sh             Release build in build/
#   CI=true scripts/test.sh     the same in build-ci/, with -Werror and the library assertions;
#                               with CI=true every build ends with the smoke run on the demo site
#   scripts/test.sh --sanitize  address and undefined-behaviour sanitizers (findings fatal), the
#                               library assertions and -Werror, eight files a unit, in
#                               build-sanitize/
#   ... --shuffled ORDER        instead of one process a test, each test binary once whole with
#                               its tests shuffled in order ORDER: no test may rely on another's
#                               state (several binaries side by side, the longest first); the
#                               tests that are not a binary's own (the scripts') run by ctest,
#                               as one more of them
# FEEDMILL_JOBS sets the parallel jobs (default: the processors to build, at most 6 of them to
# run the tests, whose timings want some room).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs="${FEEDMILL_JOBS:-$(nproc)}"
test_jobs="$jobs"
if [ -z "${FEEDMILL_JOBS:-}" ] && [ "$test_jobs" -gt 6 ]; then
    test_jobs=6
fi

build=build
options=(-DCMAKE_BUILD_TYPE=Release)
if [ "${CI:-}" = "true" ]; then
    build=build-ci
    options+=(-DFEEDMILL_WERROR=ON "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS")
    # The benchmarks are built by every CI run on four processors or more; on fewer, their
    # forty programs would take a tenth of the run's time limit.
    if [ "$(nproc)" -lt 4 ]; then
        options+=(-DFEEDMILL_BENCH=OFF)
    fi
fi
sanitize=false
order=""
while [ $# -gt 0 ]; do
    case "$1" in
    --sanitize) sanitize=true ;;
    --shuffled)
        order="${2:?--shuffled needs an order number}"
        shift
        ;;
    *)
        echo "test: unknown option $1"
        exit 2
        ;;
    esac
    shift
done

if [ "$sanitize" = true ]; then
    build=build-sanitize
    # -O1 and line tables only: the sanitizers' reports keep their file and line, and the build
    # costs far less than a full optimisation with whole debugging information.
    # Eight files a unit (FEEDMILL_UNITY): the build from nothing that CI makes takes about half
    # the time.
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
        "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS" -DFEEDMILL_SANITIZE=ON -DFEEDMILL_WERROR=ON
        -DFEEDMILL_UNITY=ON)
    # CI builds only this build, so it builds the benchmarks here, on four processors or more.
    if [ "${CI:-}" != "true" ] || [ "$(nproc)" -lt 4 ]; then
        options+=(-DFEEDMILL_BENCH=OFF)
    fi
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    # The leak checker's suppressions (scripts/lsan.supp) are built into the programs.
fi

# One test binary whole and shuffled; its output in the build folder, its failures named.
shuffled_run() {
    local binary="$1" order="$2" out
    out="$(dirname "$binary")/../shuffle-$(basename "$binary")-$order.txt"
    if ! "$binary" --gtest_shuffle --gtest_random_seed="$order" >"$out" 2>&1; then
        echo "shuffled: failed: $(basename "$binary") order $order (output in $out)"
        grep -E '^\[  FAILED  \] [^ ]+$' "$out" | sort -u || true
        # What each failed check said, so a run on another machine can be read from its log.
        grep -E -A 10 '(: Failure|^Failure)$' "$out" | head -n 120 || true
        tail -n 20 "$out"
        return 1
    fi
}
export -f shuffled_run

# The tests that are not a binary's own (the scripts'), one after the other; their output in the
# build folder, shown whole when one fails.
scripts_run() {
    local build="$1" out="$1/ctest-scripts.txt"
    if ! ctest --test-dir "$build" --output-on-failure -LE binary >"$out" 2>&1; then
        echo "scripts' tests: failed (output in $out)"
        cat "$out"
        return 1
    fi
    grep -E 'tests passed' "$out" || true
}
export -f scripts_run

cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen

# The tests leave the temporary folder as they found it: each test binary works in a folder of
# its own there and removes it at its end, with what its killed children left in it. They run
# in a temporary folder of this run's own (other runs may share the machine's), empty at the end.
suite_temp="$(mktemp -d "${TMPDIR:-/tmp}/feedmill_suite-XXXXXX")"
trap 'rm -rf "$suite_temp"' EXIT
# Children that tests run as another user pass through it to the folders opened to them.
chmod 0711 "$suite_temp"
export TMPDIR="$suite_temp"
if [ -n "$order" ]; then
    echo "shuffled: order $order"
    # The longest first, so that no long binary runs alone at the end: by size, except those
    # that spend their time waiting for servers and children, which are small but long (as
    # measured on two processors; a stale list costs time, never a result).
    long_first=(mainwindow_program publishing mainwindow platform platform_btrieve
        publishing_requests tags platform_tags platform_tag_writes)
    binaries=()
    for name in "${long_first[@]}"; do
        if [ -x "$build/tests/feedmill_${name}_tests" ]; then
            binaries+=("$build/tests/feedmill_${name}_tests")
        fi
    done
    long_count=${#binaries[@]}
    for binary in $(ls -S "$build"/tests/feedmill_*_tests); do
        [[ " ${binaries[*]} " == *" $binary "* ]] || binaries+=("$binary")
    done
    # The scripts' tests take one place among the binaries, after the longest: on many
    # processors they run beside them instead of before them. Every job runs to its end whatever
    # the others' results, so one run names every failure; any failure fails the run.
    jobs_list=("${binaries[@]:0:long_count}" scripts "${binaries[@]:long_count}")
    for binary in "${jobs_list[@]}"; do
        printf '%s %s\n' "$binary" "$order"
    done | BUILD="$build" xargs -P "$test_jobs" -n 2 bash -c \
        'if [ "$0" = scripts ]; then scripts_run "$BUILD"; else shuffled_run "$0" "$1"; fi'
else
    ctest --test-dir "$build" --output-on-failure -j "$test_jobs"
fi

if [ "${CI:-}" = "true" ]; then
    if [ ! -x scripts/smoke.sh ]; then
        echo "test: scripts/smoke.sh is not executable (git update-index --chmod=+x scripts/smoke.sh)"
        exit 1
    fi
    scripts/smoke.sh "$build"
fi

left="$(find "$suite_temp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)"
if [ -n "$left" ]; then
    echo "test: the tests left in the temporary folder:"
    printf '  %s\n' $left
    exit 1
fi
