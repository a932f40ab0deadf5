#!/usr/bin/env bash
# Builds Feedmill and starts it on the demo site (built under demo-site/ when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
# FEEDMILL_BUILD_DIR and FEEDMILL_DEMO_SITE choose other folders than build/ and demo-site/;
# FEEDMILL_JOBS the build's parallel jobs (every processor when unset).
build="${FEEDMILL_BUILD_DIR:-build}"
jobs="${FEEDMILL_JOBS:-$(nproc)}"
# Only what the run needs: the program, the demo site's builder and the converter stand-in
# (the tests and benchmarks are scripts/test.sh's).
targets=(feedmill feedmill_demo_site feedmill_core_converter)
# Said first, before the configure's own output.
echo "run: building ${targets[*]} in $build with $jobs jobs (FEEDMILL_JOBS)"
# A folder configured already keeps its settings (the checks run this on their own builds).
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

site="${FEEDMILL_DEMO_SITE:-$PWD/demo-site}"
scripts/demo_site.sh "$build" "$site"
export TARVIK_ROOT="$site/drives"
export TARVIK_PROGRAM_FOLDER='C:\Tarvik\'
export XDG_CONFIG_HOME="$site/config"
# Qt keeps its runtime files there; a session without a login manager has none set. A folder of
# the demo site's, for this user alone, stands in for it.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    export XDG_RUNTIME_DIR="$site/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    if command -v xvfb-run >/dev/null; then
        echo "run: no display, starting on a virtual display (xvfb-run); nothing shows on this screen"
        exec xvfb-run -a "$build/src/app/feedmill" "$@"
    fi
    echo "run: no display and no xvfb-run, starting without a screen (QT_QPA_PLATFORM=offscreen)"
    export QT_QPA_PLATFORM=offscreen
fi
exec "$build/src/app/feedmill" "$@"
