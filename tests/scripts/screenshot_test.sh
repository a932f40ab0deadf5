#!/usr/bin/env bash
# scripts/run.sh on a fresh demo site shows the main window on a virtual display: the
# screenshot script finds it with its caption and takes a drawn picture of it, then of the
# options window, the about box, the help window of the patterns and "Tag mp3", opened as a
# user opens them.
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
for which in options about help tags; do
    out=$(FEEDMILL_BUILD_DIR="$build" FEEDMILL_DEMO_SITE="$work/site" FEEDMILL_JOBS=1 \
        "$root/scripts/screenshot.sh" "$work/$which.png" "$which" 2>&1)
    status=$?
    echo "$out" | tail -20
    if [ "$status" -ne 0 ] || [ ! -s "$work/$which.png" ]; then
        echo "FAIL: the screenshot script ended with $status for the $which window"
        exit 1
    fi
done
echo "screenshot: passed"
