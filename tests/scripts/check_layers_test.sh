#!/usr/bin/env bash
# The layer check on small source trees: each case writes one file with one include line into a
# tree that otherwise obeys the layers, and expects the check to pass (0) or fail (1) and, when
# it fails, to name the file.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file under src/ | include line | expected status
cases=(
    'platform/win/a.cpp|#include "common/errors.h"|1'
    'platform/btrieve/a.h|#include <common/errors.h>|1'
    'platform/win/a.cpp|#include "../common/errors.h"|1'
    'platform/win/a.cpp|#include "platform/../common/errors.h"|1'
    'platform/win/a.cpp|#include "errors.h"|1'
    'platform/win/a.cpp|  #  include "database/lib_site.h"|1'
    'common/a.cpp|#include "database/lib_site.h"|1'
    'common/a.cpp|#include "mainwindow/frm_main.h"|1'
    'database/a.cpp|#include "settings/frm_setup.h"|1'
    'database/a.cpp|#include "records/frm_detail_donnees.h"|1'
    'platform/btrieve/a.cpp|#include "platform/win/ansi.h"|0'
    'platform/win/a.cpp|#include <QString>|0'
    'platform/win/a.cpp|#include "moc_a.cpp"|0'
    'common/a.cpp|#include "platform/win/paths.h"|0'
    'database/a.cpp|#include "common/errors.h"|0'
    'mainwindow/a.cpp|#include "records/frm_detail_donnees.h"|0'
)

failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$c"
    tree="$work/case"
    rm -rf "$tree"
    mkdir -p "$tree/platform/win" "$tree/common" "$tree/database" "$tree/mainwindow"
    printf '#include "platform/win/ansi.h"\n' >"$tree/common/ok.cpp"
    printf '#include "common/errors.h"\n' >"$tree/database/ok.cpp"
    mkdir -p "$(dirname "$tree/$file")"
    printf '#pragma once\n%s\n' "$line" >"$tree/$file"
    out=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $file with '$line': status $status, expected $expected"
        echo "$out"
        failures=$((failures + 1))
    elif [ "$expected" -eq 1 ] && ! grep -q "$file:2:" <<<"$out"; then
        echo "FAIL: $file with '$line': the report does not name the line"
        echo "$out"
        failures=$((failures + 1))
    fi
done
echo "${#cases[@]} cases, $failures failed"
[ "$failures" -eq 0 ]
