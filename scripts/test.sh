#!/usr/bin/env bash
# Installs dependencies, builds Feedmill and its tests, and runs them.
#   scripts/test.sh             Release build in build/ (-Werror and library assertions under CI)
#   scripts/test.sh --sanitize  address and undefined-behaviour sanitizers, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build
options=(-DCMAKE_BUILD_TYPE=Release)
if [ "${CI:-}" = "true" ]; then
    options+=(-DFEEDMILL_WERROR=ON "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS")
fi
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEEDMILL_SANITIZE=ON -DFEEDMILL_BENCH=OFF)
fi

cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

if [ "${CI:-}" = "true" ] && [ -x scripts/smoke.sh ]; then
    scripts/smoke.sh "$build"
fi
