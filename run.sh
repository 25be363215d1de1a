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

echo "No display found: showing kwxutil-cli at work instead of the desktop program."
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
set -x
"$cli" synth "$demo/recording.kwx" --seconds 60
"$cli" subset "$demo/recording.kwx" -o "$demo/minute-part.kwx" --from 10 --to 20 --zero-timestamps
"$cli" info "$demo/recording.kwx"
"$cli" info "$demo/minute-part.kwx"
