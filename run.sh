#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program. On a
# machine with no display it says so and shows the command-line tool at work.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

app=build/release/app/kwxutil
cli=build/release/cli/kwxutil-cli

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$app" ]; then
  exec "$app" "$@"
fi

echo "No display found: showing the command-line side at work instead of the desktop window."
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
set -x
"$cli" synth "$demo/recording.kwx" --seconds 60
"$cli" subset "$demo/recording.kwx" -o "$demo/minute-part.kwx" --from 10 --to 20 --zero-timestamps
# The desktop program's own batch does the same cut without a window.
"$app" "$demo/recording.kwx" -O "$demo/batch-part.kwx" -FROMSEC 10 -TOSEC 20 -ZEROTIMESTAMPS
cmp "$demo/minute-part.kwx" "$demo/batch-part.kwx"
"$cli" info "$demo/recording.kwx"
"$cli" info "$demo/minute-part.kwx"
