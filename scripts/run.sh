#!/usr/bin/env bash
# Builds Feedmill and starts it on the demo site (built under demo-site/ when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
# FEEDMILL_BUILD_DIR and FEEDMILL_DEMO_SITE choose other folders than build/ and demo-site/.
build="${FEEDMILL_BUILD_DIR:-build}"
# A folder configured already keeps its settings (the checks run this on their own builds).
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "${FEEDMILL_JOBS:-$(nproc)}"

site="${FEEDMILL_DEMO_SITE:-$PWD/demo-site}"
scripts/demo_site.sh "$build" "$site"
export TARVIK_ROOT="$site/drives"
export TARVIK_PROGRAM_FOLDER='C:\Tarvik\'
export XDG_CONFIG_HOME="$site/config"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    if command -v xvfb-run >/dev/null; then
        exec xvfb-run -a "$build/src/app/feedmill" "$@"
    fi
    export QT_QPA_PLATFORM=offscreen
fi
exec "$build/src/app/feedmill" "$@"
