#!/usr/bin/env bash
# Lists the pairs of program folders that include each other: folder A has a file that includes
# a header of folder B, and folder B has one that includes a header of folder A.
#   scripts/include_pairs.sh [SOURCE_ROOT]   (default: this repository's src/)
# Prints one pair a line, "a-b" in name order; with -v, the include lines behind each pair.
set -euo pipefail
verbose=0
if [ "${1:-}" = "-v" ]; then
    verbose=1
    shift
fi
root="${1:-$(dirname "$0")/../src}"
cd "$root"
folders="$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | paste -sd'|')"
# One line per include of another folder: "from to file:line".
edges="$(grep -rnE --include='*.h' --include='*.cpp' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($folders)/" . |
    sed -E "s#^\./([^/]+)/([^:]*):([0-9]+):[[:space:]]*\#[[:space:]]*include[[:space:]]*[\"<]([^/]+)/.*#\1 \4 \1/\2:\3#" |
    awk '$1 != $2' || true)"
links="$(printf '%s\n' "$edges" | awk 'NF { print $1, $2 }' | sort -u)"
printf '%s\n' "$links" | awk 'NF { seen[$1 " " $2] = 1 }
    END { for (k in seen) { split(k, p, " "); if (p[1] < p[2] && ((p[2] " " p[1]) in seen)) print p[1] "-" p[2] } }' |
    sort | while IFS= read -r pair; do
    echo "$pair"
    if [ "$verbose" -eq 1 ]; then
        a="${pair%-*}"
        b="${pair#*-}"
        printf '%s\n' "$edges" | awk -v a="$a" -v b="$b" '($1 == a && $2 == b) || ($1 == b && $2 == a) { print "    " $3 " -> " $2 }'
    fi
done
