#!/usr/bin/env bash
# Starts the program through scripts/run.sh on a virtual display (Xvfb), waits for its main
# window, writes a PNG of a window and checks its caption and that it is drawn, then ends the
# program.
#   scripts/screenshot.sh OUT.png [main|options|about|help|tags|ftptest]
# The main window is taken by default. The others are opened as a user opens them, with keys and
# clicks that xdotool sends: the options with Ctrl+O, the about box from the "?" menu, the help
# window of the file-name patterns from the "..." of the options' "Général > Radio" page, "Tag
# mp3" from the episodes' "Son" page. The clicks go to the places the windows' design gives
# their tabs and buttons on the virtual display.
# FEEDMILL_BUILD_DIR and FEEDMILL_DEMO_SITE pass on to scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?PNG file}"
which="${2:-main}"
case "$which" in
main | options | about | help | tags | ftptest) ;;
*)
    echo "screenshot: no window '$which' (main, options, about, help, tags or ftptest)"
    exit 2
    ;;
esac
if [ "$which" != main ] && ! command -v xdotool >/dev/null; then
    echo "screenshot: the $which window is opened with xdotool, which is missing (scripts/deps.sh)"
    exit 1
fi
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
    if [ -s "$work/xvfb.txt" ]; then
        echo "screenshot: the virtual display's own output:"
        sed 's/^/  | /' "$work/xvfb.txt" | tail -20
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
        if read -r display <"$work/display.txt" && [ -n "$display" ]; then
            # Ready by its own word, and answering a client: on a loaded machine a display has
            # been seen to refuse the program's connection right after.
            for _ in $(seq 1 100); do
                xwininfo -root -display ":$display" >/dev/null 2>&1 && return 0
                kill -0 "$xvfb_pid" 2>/dev/null || break
                sleep 0.1
            done
            echo "screenshot: display :$display refused a client" >>"$work/xvfb.txt"
            break
        fi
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

caption_prefix="Tarvik: Feedmill - "
# Starts the program and waits for its main window. A look that fails is looked again: a loaded
# display has been seen to refuse a client for a moment, and the failure would otherwise end
# this script without a word.
show_main_window() {
    scripts/run.sh /Wait=0 >"$work/out.txt" 2>&1 &
    program_pid=$!
    window=""
    for _ in $(seq 1 $((limit_s * 10))); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid" 2>/dev/null || true
            program_pid=""
            return 1
        fi
        window=$(xwininfo -root -tree 2>/dev/null |
            awk -v p="\"$caption_prefix" 'index($0, p) { print $1; exit }') || window=""
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    fail "no main window within $limit_s s"
}
# The same refusal has been seen by the program itself, which then ends at once: it is started
# again. Any other end before its window is the program's own fault.
for attempt in 1 2 3; do
    show_main_window && break
    if [ "$attempt" -lt 3 ] && grep -q "could not connect to display" "$work/out.txt"; then
        echo "screenshot: the display refused the program; starting it again"
        continue
    fi
    fail "the program ended before showing its window"
done
# The start-up's last step puts the station after the version.
caption=""
for _ in $(seq 1 100); do
    caption=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p') ||
        caption=""
    [[ "$caption" == *" - Radio Tarvik Démo" ]] && break
    sleep 0.1
done
[[ "$caption" == "$caption_prefix"*" - Radio Tarvik Démo" ]] ||
    fail "caption '$caption', expected '$caption_prefix<version> - Radio Tarvik Démo'"

# The visible top-level window whose caption holds `text`, waited for a few seconds.
visible_window() {
    local text="$1" id
    for _ in $(seq 1 100); do
        for id in $(xwininfo -root -tree 2>/dev/null | awk -v t="$text" 'index($0, t) { print $1 }'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
# Clicks at a point of a window (the main window unless a third argument names another),
# given from its corner.
click() {
    xdotool mousemove --window "${3:-$window}" "$1" "$2" click 1
    sleep 0.5
}
open_options() {
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+o
    visible_window '"Options'
}

# Let it draw before anything is asked of it.
sleep 2
shot="$window"
case "$which" in
options)
    shot=$(open_options) || fail "no options window after Ctrl+O"
    ;;
help)
    options=$(open_options) || fail "no options window after Ctrl+O"
    sleep 1
    click 32 10 "$options"   # "Général"
    click 29 32 "$options"   # "Radio"
    click 740 193 "$options" # "..." beside the pattern of the direct upload
    shot=$(visible_window '"Liste des formats disponibles"') ||
        fail "no help window from the options' \"...\""
    ;;
ftptest)
    options=$(open_options) || fail "no options window after Ctrl+O"
    sleep 1
    click 264 10 "$options" # "FTP"
    click 752 55 "$options" # the test button "..." of the first connection (no server: no connect)
    shot=$(visible_window '"Test FTP"') || fail "no \"Test FTP\" window from the options' FTP page"
    ;;
tags)
    click 108 28  # "Articles"
    click 164 260 # "Son"
    click 628 478 # "Tag mp3..."
    shot=$(visible_window '"Tag mp3"') || fail "no \"Tag mp3\" window from the episodes' page"
    ;;
about)
    # "Fichier" opens at the left of the menu bar; from there Left goes round to "?".
    click 12 10
    xdotool key Left
    sleep 0.3
    xdotool key Down Return
    shot=$(visible_window 'propos de Tarvik Feedmill"') || fail "no about box from the ? menu"
    ;;
esac
[ "$shot" = "$window" ] || caption=$(xprop -id "$shot" _NET_WM_NAME |
    sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
# Let it draw, then take its part of the frame buffer.
sleep 2
geometry=$(xwininfo -id "$shot")
x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
w=$(awk '/Width:/ { print $2 }' <<<"$geometry")
h=$(awk '/Height:/ { print $2 }' <<<"$geometry")
colours=$(/usr/bin/python3 tools/screenshot/xwd_to_png.py "$work/fb/Xvfb_screen0" "$out" \
    "$x" "$y" "$w" "$h")
[ "$colours" -ge 16 ] || fail "the window shows $colours colours: not drawn"
echo "screenshot: $out, window '$caption' ${w}x${h} at $x,$y, $colours colours"
