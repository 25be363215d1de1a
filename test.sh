#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: a Release
# build, the Windows build (mingw-w64) tested under Wine, a short run of every
# fuzz target, then the Debug build under AddressSanitizer and UBSan (whose
# ctest summary is the last line).
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

jobs=$(nproc)
echo "== Release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release

echo "== Windows build (mingw-w64), its core tests and the command-line tests under Wine"
# Wine keeps its own Windows folder tree; a fresh one is made on the first run.
export WINEPREFIX="$PWD/build/windows-cli/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset windows-cli >/dev/null
cmake --build --preset windows-cli -j "$jobs"
# One server for all the test processes, and Wine's own background programs
# started here, with their output to /dev/null: started by a test they would
# hold ctest's output open until the server ends.
mkdir -p "$WINEPREFIX"
wineserver --persistent=600 || true
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
wineboot --init >/dev/null 2>&1 || true
# Now and then Wine fails to start a process at all (no output, a few
# milliseconds); a test that fails that way gets one more try. A test that
# fails for a reason of its own fails both times.
ctest --preset windows-cli --repeat until-pass:2
ctest --preset windows-cli-commands --repeat until-pass:2

echo "== libFuzzer targets (clang), each for a short fixed number of iterations"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and tests"
cmake --preset debug-asan >/dev/null
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan
