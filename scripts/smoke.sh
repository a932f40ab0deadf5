#!/usr/bin/env bash
# Starts the built program offscreen on a fresh demo site, waits for the end of its start-up,
# ends it with SIGTERM and checks that it exited cleanly and wrote its log. When the program
# ends on its own during the start-up, shows its output and leaves with its exit code.
#   scripts/smoke.sh [BUILD_DIR] [PROGRAM]   (PROGRAM defaults to BUILD_DIR/src/app/feedmill)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="${2:-$build/src/app/feedmill}"
startup_limit_s=60

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/demo_site/feedmill_demo_site" "$work" >/dev/null

export TARVIK_ROOT="$work/drives" TARVIK_PROGRAM_FOLDER='C:\Tarvik\' QT_QPA_PLATFORM=offscreen
export TARVIK_AUDIO_NULL_ONLY=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

show_output() {
    echo "smoke: output of $program:"
    sed 's/^/  | /' "$work/out.txt"
}

"$program" /Wait=0 >"$work/out.txt" 2>&1 &
pid=$!
log_dir="$work/drives/c/AudioLog/Histo_TK7_Feedmill"
# The log list reaches the day file when the program ends; the podcast files mark the end of
# the database start, and the rest of the start-up takes milliseconds.
started=false
for _ in $(seq 1 $((startup_limit_s * 10))); do
    if [ -f "$work/drives/c/TK_Data/VediA45.bt6" ]; then
        started=true
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# The day's log is written only at the end, so the end of the start-up shows from outside as
# the program resting in its event loop: its processor time standing still for half a second.
# On a busy machine a program with work left gets the processor within milliseconds, where a
# fixed pause would cut a slow start short.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null; }
if "$started"; then
    still=0
    last=$(cpu_ticks || true)
    for _ in $(seq 1 $((startup_limit_s * 10))); do
        sleep 0.1
        now=$(cpu_ticks) || break
        if [ "$now" = "$last" ]; then
            still=$((still + 1))
        else
            still=0
            last=$now
        fi
        [ "$still" -ge 5 ] && break
    done
fi
if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    echo "smoke: the program ended by itself during its start-up, exit code $status"
    show_output
    exit $((status == 0 ? 1 : status))
fi
if ! "$started"; then
    echo "smoke: the start-up did not end within $startup_limit_s s"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    show_output
    exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "smoke: the program exited with $status after SIGTERM"
    show_output
    exit 1
fi
log=$(ls "$log_dir"/*.Log 2>/dev/null | head -n 1 || true)
if [ -z "$log" ] || ! grep -q 'Init: Duration: ' "$log" || ! grep -q 'Unload: FrmSetup: End' "$log"; then
    echo "smoke: the day's log lacks the start-up or the unload"
    if [ -n "$log" ]; then cat "$log"; fi
    show_output
    exit 1
fi
echo "smoke: started on the demo site, $(grep -a -o 'Init: Duration: [0-9]* ms' "$log"), ended by SIGTERM"
