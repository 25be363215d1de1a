#!/usr/bin/env bash
# The layer check: it passes on the tree, and fails, naming the include, on a
# copy of the tree with one include across the layers added.
#   check_layers_test.sh SOURCE_ROOT
set -euo pipefail
source_root=$(cd "$1" && pwd)
check=$source_root/tools/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$check" "$source_root" >/dev/null || { echo "FAIL: the check fails on the tree itself"; exit 1; }

fresh_copy() {
    rm -rf "$work/tree" && mkdir -p "$work/tree"
    cp -r "$source_root"/{numeric,formats,synth,operations,app,cli} "$work/tree/"
}

# the file that gets the include   the include                    what the check must say
cases=(
    formats/kwx_format.cpp         operations/save_subset.h        'formats/kwx_format.cpp: includes operations/save_subset.h'
    operations/save_subset.cpp     app/native_path.h               'operations/save_subset.cpp: includes app/native_path.h'
    app/model/split_by_time_figures.cpp  app/native_path.h         'app/model/split_by_time_figures.cpp: includes app/native_path.h'
    cli/main.cpp                   operations/internal/outcome.h   'cli/main.cpp: includes operations/internal/outcome.h, which only operations/ may use'
    app/save_subset_dlg.cpp        operations/internal/output_guard.h  'app/save_subset_dlg.cpp: includes operations/internal/output_guard.h, which only operations/ may use'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    fresh_copy
    printf '#include "%s"\n' "${cases[i + 1]}" >>"$work/tree/${cases[i]}"
    if output=$("$check" "$work/tree" 2>&1); then
        echo "FAIL: passes with ${cases[i + 1]} in ${cases[i]}"
        failures=$((failures + 1))
    elif ! grep -qF "${cases[i + 2]}" <<<"$output"; then
        echo "FAIL: with ${cases[i + 1]} in ${cases[i]}"
        echo "  expected: ${cases[i + 2]}"
        echo "  got: $output"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "the check passes on the tree and catches each include across the layers"
exit $((failures > 0))
