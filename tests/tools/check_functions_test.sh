#!/usr/bin/env bash
# The check that every function has its subcommand, README section,
# fault-injection case, input-protection row and fuzz target: it passes on the
# tree, and fails, naming what is missing, on a copy of the tree with one of
# those places taken away.
#   check_functions_test.sh SOURCE_ROOT
set -euo pipefail
source_root=$(cd "$1" && pwd)
check=$source_root/tools/check-functions.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$check" "$source_root" >/dev/null || { echo "FAIL: the check fails on the tree itself"; exit 1; }

fresh_copy() {
    rm -rf "$work/tree" && mkdir -p "$work/tree/tests"
    cp -r "$source_root"/{operations,cli,fuzz,README.md} "$work/tree/"
    cp -r "$source_root/tests/core" "$work/tree/tests/"
}

# what is taken away (run in the copy)                  what the check must say
cases=(
    "sed -i '/^### merge\$/d' README.md"                 'MergeFiles: README.md has no section "### merge"'
    "rm cli/merge_command.cpp"                           'MergeFiles: no kwxutil-cli subcommand runs it'
    "sed -i '/MergeFiles/d' tests/core/fault_injection_test.cpp"  'MergeFiles: no case in the fault-injection sweep'
    "sed -i '/MergeFiles/d' tests/core/input_protection_test.cpp" 'MergeFiles: no row in the input-protection table'
    "sed -i /MergeFiles/d fuzz/*.cpp"                    'MergeFiles: no fuzz target runs it'
    "printf 'class Frobnicate {\n    RunResult run(RunEvents& host);\n};\n' >operations/frobnicate.h"
                                                          'Frobnicate: no kwxutil-cli subcommand runs it'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    fresh_copy
    (cd "$work/tree" && eval "${cases[i]}")
    if output=$("$check" "$work/tree" 2>&1); then
        echo "FAIL: passes after: ${cases[i]}"
        failures=$((failures + 1))
    elif ! grep -qF "${cases[i + 1]}" <<<"$output"; then
        echo "FAIL: after: ${cases[i]}"
        echo "  expected: ${cases[i + 1]}"
        echo "  got: $output"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "the check passes on the tree and catches each missing place"
exit $((failures > 0))
