#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice:
# a Release build, then a Debug build under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh

jobs=$(nproc)
echo "== Release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and tests"
cmake --preset debug-asan >/dev/null
cmake --build --preset debug-asan -j "$jobs"
ctest --preset debug-asan
