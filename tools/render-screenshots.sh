#!/usr/bin/env bash
# Renders the main window and every function dialog of this build to PNG files
# in docs/images/, with Qt's offscreen platform (no display needed), and the
# recording view showing a synthetic recording: two short recordings made by
# `kwxutil-cli synth`, merged with markers, so that the picture has sessions.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target kwxutil-screenshots kwxutil-cli
cli=build/release/cli/kwxutil-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" synth "$work/first.kwx" --seconds 6 --spike-channels 12 --seed 1 >/dev/null
"$cli" synth "$work/second.kwx" --seconds 4 --spike-channels 12 --seed 2 >/dev/null
"$cli" merge "$work/first.kwx" "$work/second.kwx" -o "$work/merged.kwx" >/dev/null
# From the recording's folder, so that the view shows its name without a temporary folder.
root=$PWD
(cd "$work" && QT_QPA_PLATFORM=offscreen "$root/build/release/app/kwxutil-screenshots" \
  "$root/docs/images" merged.kwx)
