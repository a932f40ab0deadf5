#!/usr/bin/env bash
# scripts/run.sh on a fresh demo site shows the main window on a virtual display: the
# screenshot script finds it with its caption and takes a drawn picture of it, then of the
# options window, the about box, the help window of the patterns, "Tag mp3" and "Test FTP",
# opened as a user opens them; the two buttons of "Test FTP" are drawn whole.
#   tests/scripts/screenshot_test.sh BUILD_DIR
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
out=$(FEEDMILL_BUILD_DIR="$build" FEEDMILL_DEMO_SITE="$work/site" FEEDMILL_JOBS=1 \
    "$root/scripts/screenshot.sh" "$work/feedmill.png" 2>&1)
status=$?
echo "$out" | tail -20
if [ "$status" -ne 0 ]; then
    echo "FAIL: the screenshot script ended with $status"
    exit 1
fi
if [ "$(head -c 8 "$work/feedmill.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "FAIL: no PNG written"
    exit 1
fi
for which in options about help tags ftptest; do
    out=$(FEEDMILL_BUILD_DIR="$build" FEEDMILL_DEMO_SITE="$work/site" FEEDMILL_JOBS=1 \
        "$root/scripts/screenshot.sh" "$work/$which.png" "$which" 2>&1)
    status=$?
    echo "$out" | tail -20
    if [ "$status" -ne 0 ] || [ ! -s "$work/$which.png" ]; then
        echo "FAIL: the screenshot script ended with $status for the $which window"
        exit 1
    fi
done
# "Transférer" and "Fermer" of "Test FTP", at their design places, are drawn whole.
if ! /usr/bin/python3 "$root/tests/scripts/buttons_whole.py" "$work/ftptest.png" \
    400,376,69,25 472,376,69,25; then
    echo "FAIL: the buttons of \"Test FTP\" are not whole"
    exit 1
fi
echo "screenshot: passed"
