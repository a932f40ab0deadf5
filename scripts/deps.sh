#!/usr/bin/env bash
# Installs the Debian packages Feedmill builds, tests and runs with. Idempotent and unattended.
set -euo pipefail

packages=(
    cmake ninja-build g++
    qt6-base-dev libgl-dev qt6-multimedia-dev
    libsqlite3-dev libcurl4-openssl-dev libtag1-dev
    ffmpeg libavformat-dev libavcodec-dev libswresample-dev libavutil-dev pkg-config sox
    libgtest-dev libbenchmark-dev
    python3 python3-pyftpdlib python3-openssl curl libxml2-utils python3-feedparser python3-podcastparser python3-html5lib python3-tinycss2 nodejs
    python3-mutagen eyed3 id3v2
    fonts-dejavu-core fonts-liberation qt6-translations-l10n tzdata
    xvfb xauth xdg-utils x11-utils xdotool
    wfrench wamerican
    gdb strace
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    # A Debian installed with a root password has no sudo, and without a terminal sudo must not
    # need to ask for a password: say what to install rather than fail on a missing command.
    if ! command -v sudo >/dev/null || { ! [ -t 0 ] && ! sudo -n true 2>/dev/null; }; then
        echo "deps: these packages are missing and installing them takes root: ${missing[*]}" >&2
        echo "deps: run this script as root (or as a user who may use sudo), then again" >&2
        exit 1
    fi
    sudo="sudo"
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
