#!/usr/bin/env bash
# Runs the tests while busy processes load the processors, the way a busy or small CI machine
# would: a test that fails here for its timing alone would stop a landing there. CI does not
# run it; try a new test that waits, counts datagrams or bounds a time with it.
#   scripts/test_under_load.sh [--busy N] [--cpus LIST] [--runs K] [-- TEST_SH_OPTIONS...]
#     --busy N     busy processes (default: 3 a processor of the ones the tests may use)
#     --cpus LIST  pins the busy processes and the tests to these processors (taskset -c LIST,
#                  e.g. 0,1 for a 2-processor machine); scripts/test.sh then picks its jobs for
#                  that many processors
#     --runs K     runs the whole suite K times (default 3), each with the same load
#   Options after "--" go to scripts/test.sh (e.g. -- --sanitize --shuffled 7).
# The busy processes start before the first run and end with the script, whatever its end.
# Each run's output is kept in build-load/run-K.txt (run-K-cpus-LIST.txt when pinned, so a
# pinned run and another one can go side by side); the summary names the failed tests.
set -euo pipefail
cd "$(dirname "$0")/.."

busy=""
cpus=""
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
    --busy) busy="${2:?--busy needs a number}"; shift ;;
    --cpus) cpus="${2:?--cpus needs a processor list}"; shift ;;
    --runs) runs="${2:?--runs needs a number}"; shift ;;
    --) shift; break ;;
    *) echo "test_under_load: unknown option $1"; exit 2 ;;
    esac
    shift
done

pin=()
if [ -n "$cpus" ]; then
    pin=(taskset -c "$cpus")
fi
processors="$("${pin[@]}" nproc)"
busy="${busy:-$((3 * processors))}"

declare -a workers=()
stop_workers() {
    if [ ${#workers[@]} -gt 0 ]; then
        kill "${workers[@]}" 2>/dev/null || true
        wait "${workers[@]}" 2>/dev/null || true
    fi
}
trap stop_workers EXIT INT TERM
for _ in $(seq "$busy"); do
    "${pin[@]}" bash -c 'while :; do :; done' &
    workers+=($!)
done
echo "test_under_load: $busy busy processes on $processors processors${cpus:+ ($cpus)}, $runs runs"

mkdir -p build-load
failures=0
for run in $(seq "$runs"); do
    out="build-load/run-$run${cpus:+-cpus-$cpus}.txt"
    start=$SECONDS
    status=0
    "${pin[@]}" scripts/test.sh "$@" >"$out" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        echo "run $run: passed in $((SECONDS - start)) s"
    else
        failures=$((failures + 1))
        echo "run $run: FAILED in $((SECONDS - start)) s (output in $out)"
        # ctest's list of failed tests, or the shuffled runs' own lines.
        sed -n '/tests FAILED:/,$p' "$out" | grep -E '^\s+[0-9]+ - ' || true
        grep -E '^shuffled: failed:|^\[  FAILED  \] [^ ]+$' "$out" | sort -u || true
    fi
done
echo "test_under_load: $((runs - failures)) of $runs runs passed"
[ "$failures" -eq 0 ]
