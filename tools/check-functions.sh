#!/usr/bin/env bash
# Fails when a function of the program is missing one of the places every
# function has (docs/architecture.md, "Adding a function"). A function is a
# run type of operations/: a class declared in operations/<name>.h with
# `RunResult run(RunEvents& ...)`. Each must have
#   - a kwxutil-cli subcommand: a cli/*_command.cpp that runs the class and
#     registers the subcommand with app.add_subcommand("<name>", ...);
#   - a README section "### <name>" for that subcommand;
#   - a case in the fault-injection sweep (tests/core/fault_injection_test.cpp);
#   - a row in the input-protection table (tests/core/input_protection_test.cpp);
#   - a fuzz target (fuzz/fuzz_*.cpp) that runs it.
#   tools/check-functions.sh [SOURCE_ROOT]
# Runs as the ctest test "functions_complete".
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# "Uses the class": constructs it or names it as a type, as the callers do.
uses() {  # uses CLASS FILE...
    grep -lE "\\b$1( *[({]|Params\\b)" "${@:2}" 2>/dev/null || true
}

failures=0
missing() {
    echo "$1: $2" >&2
    failures=$((failures + 1))
}

classes=$(grep -hB30 -E 'RunResult run\(RunEvents&' operations/*.h |
    sed -nE 's/^class ([A-Za-z0-9_]+) *\{.*/\1/p' | sort -u)
count=$(wc -w <<<"$classes")
if [ "$count" -eq 0 ]; then
    echo "no run type found in operations/: has the declaration changed?" >&2
    exit 1
fi

for class in $classes; do
    commands=$(uses "$class" cli/*_command.cpp)
    if [ -z "$commands" ]; then
        missing "$class" "no kwxutil-cli subcommand runs it (cli/*_command.cpp)"
    else
        for file in $commands; do
            name=$(tr '\n' ' ' <"$file" | sed -nE 's/.*add_subcommand\( *"([a-z0-9-]+)".*/\1/p')
            if [ -z "$name" ]; then
                missing "$class" "$file registers no subcommand"
            elif ! grep -qx "### $name" README.md; then
                missing "$class" "README.md has no section \"### $name\""
            fi
        done
    fi
    [ -n "$(uses "$class" tests/core/fault_injection_test.cpp)" ] ||
        missing "$class" "no case in the fault-injection sweep (tests/core/fault_injection_test.cpp)"
    [ -n "$(uses "$class" tests/core/input_protection_test.cpp)" ] ||
        missing "$class" "no row in the input-protection table (tests/core/input_protection_test.cpp)"
    [ -n "$(uses "$class" fuzz/fuzz_*.cpp)" ] ||
        missing "$class" "no fuzz target runs it (fuzz/fuzz_*.cpp)"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures place(s) missing; see \"Adding a function\" in docs/architecture.md" >&2
    exit 1
fi
echo "$count functions, each with its subcommand, README section, fault-injection case," \
    "input-protection row and fuzz target"
