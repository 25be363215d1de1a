#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: a Release
# build, a short run of every fuzz target, then the Debug build under
# AddressSanitizer and UBSan (whose ctest summary is the last line).
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

jobs=$(nproc)
echo "== Release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release

echo "== libFuzzer targets (clang), each for a short fixed number of iterations"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and tests"
cmake --preset debug-asan >/dev/null
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan
