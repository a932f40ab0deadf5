#!/usr/bin/env bash
# Starts the program through scripts/run.sh on a virtual display (Xvfb), waits for its main
# window, writes a PNG of it and checks its caption and that it is drawn, then ends the program.
#   scripts/screenshot.sh OUT.png
# FEEDMILL_BUILD_DIR and FEEDMILL_DEMO_SITE pass on to scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?PNG file}"
limit_s=120

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    # How the program and the display end after being told to is not what this script checks;
    # their statuses must not become its own.
    if [ -n "$program_pid" ] && kill -TERM "$program_pid" 2>/dev/null; then
        wait "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null; then
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "screenshot: $*"
    if [ -f "$work/out.txt" ]; then
        sed 's/^/  | /' "$work/out.txt" | tail -40
    fi
    exit 1
}

mkdir -p "$work/fb"
# Xvfb writes the display it chose, then a newline, to a file we give it: a full line means it
# is ready. It is started again when it ends before that (a display taken meanwhile by another
# server), and its own output is shown when it never gets there.
start_xvfb() {
    : >"$work/display.txt"
    exec {display_fd}>"$work/display.txt"
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -fbdir "$work/fb" -nolisten tcp \
        >>"$work/xvfb.txt" 2>&1 &
    xvfb_pid=$!
    exec {display_fd}>&-
    for _ in $(seq 1 200); do
        read -r display <"$work/display.txt" && [ -n "$display" ] && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid="" display=""
    return 1
}
display=""
for _ in 1 2 3; do
    start_xvfb && break
done
if [ -z "$display" ]; then
    sed 's/^/  | /' "$work/xvfb.txt" | tail -40
    fail "Xvfb gave no display"
fi
export DISPLAY=":$display"
export TARVIK_AUDIO_NULL_ONLY=1 QT_QPA_PLATFORM=xcb

scripts/run.sh /Wait=0 >"$work/out.txt" 2>&1 &
program_pid=$!

caption_prefix="Tarvik: Feedmill - "
window=""
for _ in $(seq 1 $((limit_s * 10))); do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing its window"
    window=$(xwininfo -root -tree 2>/dev/null |
        awk -v p="\"$caption_prefix" 'index($0, p) { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no main window within $limit_s s"
# The start-up's last step puts the station after the version.
caption=""
for _ in $(seq 1 100); do
    caption=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [[ "$caption" == *" - Radio Tarvik Démo" ]] && break
    sleep 0.1
done
[[ "$caption" == "$caption_prefix"*" - Radio Tarvik Démo" ]] ||
    fail "caption '$caption', expected '$caption_prefix<version> - Radio Tarvik Démo'"
# Let it draw, then take its part of the frame buffer.
sleep 2
geometry=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
w=$(awk '/Width:/ { print $2 }' <<<"$geometry")
h=$(awk '/Height:/ { print $2 }' <<<"$geometry")
colours=$(/usr/bin/python3 tools/screenshot/xwd_to_png.py "$work/fb/Xvfb_screen0" "$out" \
    "$x" "$y" "$w" "$h")
[ "$colours" -ge 16 ] || fail "the window shows $colours colours: not drawn"
echo "screenshot: $out, window '$caption' ${w}x${h} at $x,$y, $colours colours"
