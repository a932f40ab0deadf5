#!/usr/bin/env bash
# Makes the demo site in FOLDER with the builder of BUILD_DIR when it is missing or was made by
# an older builder (its version file differs); a current site is kept as it is.
#   scripts/demo_site.sh BUILD_DIR FOLDER
set -euo pipefail
builder="${1:?build folder}/tools/demo_site/feedmill_demo_site"
site="${2:?site folder}"

[ -x "$builder" ] || { echo "demo site: no builder in $1" >&2; exit 1; }
wanted=$("$builder" --version)
have=$(cat "$site/demo-site-version" 2>/dev/null || true)
if [ -d "$site" ] && [ "$have" = "$wanted" ]; then
    exit 0
fi
if [ -d "$site" ]; then
    echo "demo site: version '${have:-none}' is older than $wanted, rebuilding $site"
    rm -rf -- "$site"
fi
"$builder" "$site"
