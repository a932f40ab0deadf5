#!/usr/bin/env bash
# Start-up time on the demo site: from process start to the total start-up time logged, over
# several runs, with the slowest steps of the last run.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-10}"
startup_limit_s=60

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
"$build/tools/demo_site/feedmill_demo_site" "$work/site" >/dev/null
export TARVIK_PROGRAM_FOLDER='C:\Tarvik\' QT_QPA_PLATFORM=offscreen TARVIK_AUDIO_NULL_ONLY=1
export XDG_RUNTIME_DIR="$work/run" && mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# "HH:MM:SS:mmm" in milliseconds of the day.
ms() { echo $((10#${1:0:2} * 3600000 + 10#${1:3:2} * 60000 + 10#${1:6:2} * 1000 + 10#${1:9:3})); }

# Waits for the end of the start-up (the program then uses no processor time for a second: the
# demo site already holds every file, so no file's arrival tells it); stops the bench when the
# program ends or hangs first. The figures come from the log, not from this wait.
wait_startup() {
    local pid="$1" limit=$((startup_limit_s * 5)) last="" cpu still=0
    for _ in $(seq 1 "$limit"); do
        kill -0 "$pid" 2>/dev/null || break
        cpu=$(awk '{print $14, $15}' "/proc/$pid/stat" 2>/dev/null || true)
        if [ -n "$cpu" ] && [ "$cpu" = "$last" ]; then
            still=$((still + 1))
            [ "$still" -ge 5 ] && return 0
        else
            still=0
        fi
        last="$cpu"
        sleep 0.2
    done
    local status=0
    if kill -0 "$pid" 2>/dev/null; then
        echo "startup_bench: run $i: the start-up did not end within $startup_limit_s s"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    else
        wait "$pid" || status=$?
        echo "startup_bench: run $i: the program ended during its start-up, exit code $status"
    fi
    sed 's/^/  | /' "$work/out.txt"
    exit 1
}

for i in $(seq 1 "$runs"); do
    rm -rf "$work/run-site" && cp -r "$work/site" "$work/run-site"
    export TARVIK_ROOT="$work/run-site/drives" XDG_CONFIG_HOME="$work/run-site/config"
    start=$(date +%H:%M:%S:%3N)
    "$build/src/app/feedmill" /Wait=0 >"$work/out.txt" 2>&1 &
    pid=$!
    wait_startup "$pid"
    sleep 0.5
    kill -TERM "$pid"; wait "$pid" || true
    log=$(ls "$TARVIK_ROOT"/c/AudioLog/Histo_TK7_Feedmill/*.Log 2>/dev/null || true)
    if [ -z "$log" ]; then
        echo "startup_bench: run $i: no day log was written"
        exit 1
    fi
    first=$(grep -a -m1 -o '^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]:[0-9]*' "$log")
    total=$(grep -a -o 'Init: Duration: [0-9]*' "$log" | grep -o '[0-9]*$')
    # Process start to the first log line, plus the start-up the program measured itself.
    to_first=$(( $(ms "$first") - $(ms "$start") ))
    echo "run $i: process start to first log line ${to_first} ms, start-up logged ${total} ms, total $((to_first + total)) ms"
done
echo "steps of the last run (ms since the window load when each step began):"
iconv -f cp1252 -t utf-8 "$log" | grep -a -- '----- Feedmill: Init: .* |' |
    sed 's/.*Init: \(.*\) ----- |\([0-9]*\) ms.*/  \2  \1/'
