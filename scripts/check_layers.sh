#!/usr/bin/env bash
# Checks the include lines against the layers: a platform/ file includes only platform/, a
# common/ file only platform/ and common/, a database/ file only those and database/.
#   scripts/check_layers.sh [SOURCE_ROOT]   (default: this repository's src/)
# Prints each offending line as file:line: include, and exits 1 when there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/../src}"
# Our top folders: an include naming one of them is ours, whatever its quotes.
ours='platform|common|database|settings|look|mainwindow|records|feed|sound|tags|publishing|colourpicker|app|program'

status=0
check() {
    local layer="$1" allowed="$2"
    [ -d "$root/$layer" ] || return 0
    # Quoted includes must name an allowed folder (a bare or relative name would hide the
    # layer); angle includes are checked only when they name one of our folders.
    while IFS= read -r hit; do
        echo "layers: $hit"
        status=1
    done < <(grep -rnE --include='*.h' --include='*.cpp' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*(\"|<($ours)/)" "$root/$layer" |
        grep -vE "#[[:space:]]*include[[:space:]]*[\"<]($allowed)/([^\"<>.]|\.[^.\"<>])*[\">]" |
        grep -vE '#[[:space:]]*include[[:space:]]*"(moc_[^"/]*\.cpp|[^"/]*\.moc)"' || true)
}
check platform 'platform'
check common 'platform|common'
check database 'platform|common|database'
if [ "$status" -ne 0 ]; then
    echo "layers: a file includes a header of a layer above its own (see docs/ARCHITECTURE.md)"
fi
exit "$status"
