#!/usr/bin/env bash
# Renders the main window and every function dialog of this build to PNG files
# in docs/images/, with Qt's offscreen platform (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target kwxutil-screenshots
QT_QPA_PLATFORM=offscreen build/release/app/kwxutil-screenshots docs/images
