#!/usr/bin/env bash
# Times `kwxutil-cli subset` over the whole time range of a 1 GiB recording
# against `cp` of the same file, in the same run, and reports the peak memory.
# Usage: bench/subset_vs_cp.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
cli=${1:-$here/../build/release}/cli/kwxutil-cli

input=$(synth_recording "$cli" 1024)
out="$BENCH_DATA/subset-out.kwx"
copy="$BENCH_DATA/cp-out.kwx"

cat "$input" >/dev/null  # both runs read from the page cache
subset=$(median_seconds "$cli" subset "$input" -o "$out" --from 0 --to 1e9)
cp_time=$(median_seconds cp "$input" "$copy")
peak=$(peak_kib "$cli" subset "$input" -o "$out" --from 0 --to 1e9)
"$cli" info "$out" >/dev/null && verdict="output verifies" || verdict="output has problems"
rm -f "$out" "$copy"

echo "subset of $(du -h "$input" | cut -f1) over ${BENCH_REPS} runs (medians): subset ${subset}s, cp ${cp_time}s"
echo "ratio subset/cp: $(ratio "$subset" "$cp_time")   peak memory: $((peak / 1024)) MiB   $verdict"
