#!/usr/bin/env bash
# Starts the built program offscreen on a fresh demo site, waits for the end of its start-up,
# ends it with SIGTERM and checks that it exited cleanly and wrote its log.
#   scripts/smoke.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/demo_site/feedmill_demo_site" "$work" >/dev/null

export TARVIK_ROOT="$work/drives" TARVIK_PROGRAM_FOLDER='C:\Tarvik\' QT_QPA_PLATFORM=offscreen
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$build/src/app/feedmill" /Wait=0 >"$work/out.txt" 2>&1 &
pid=$!
log_dir="$work/drives/c/AudioLog/Histo_TK7_Feedmill"
# The log list reaches the day file when the program ends; the podcast files mark the end of
# the database start, and the rest of the start-up takes milliseconds.
for _ in $(seq 1 300); do
    [ -f "$work/drives/c/TK_Data/VediA45.bt6" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
sleep 1
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "smoke: the program exited with $status"
    cat "$work/out.txt"
    exit 1
fi
log=$(ls "$log_dir"/*.Log 2>/dev/null | head -n 1 || true)
if [ -z "$log" ] || ! grep -q 'Init: Duration: ' "$log" || ! grep -q 'Unload: FrmSetup: End' "$log"; then
    echo "smoke: the day's log lacks the start-up or the unload"
    [ -n "$log" ] && cat "$log"
    exit 1
fi
echo "smoke: started on the demo site, $(grep -a -o 'Init: Duration: [0-9]* ms' "$log"), ended by SIGTERM"
