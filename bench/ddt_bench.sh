#!/usr/bin/env bash
# Times the DDT functions of kwxutil-cli against `cp` of the same input, in the
# same run: split by channel and split by time of a 1 GiB, 32-channel DDT file,
# and extraction of the continuous channels of a 1 GiB KWX recording (with and
# without the stripped copy). Prints the median of each over the repetitions,
# the ratio to the median `cp`, and the peak resident memory.
#
#   bench/ddt_bench.sh                   # data in /work/benchdata or /tmp/kwxutil-bench
#   KWX_BENCH_DATA=/big/disk REPS=7 bench/ddt_bench.sh
#
# Inputs are made once with `kwxutil-cli synth` and kept for later runs; they
# and all outputs live outside the repository. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${KWX_CLI:-build/release/cli/kwxutil-cli}
if [ -z "${KWX_BENCH_DATA:-}" ]; then
  if [ -d /work/benchdata ]; then KWX_BENCH_DATA=/work/benchdata; else KWX_BENCH_DATA=/tmp/kwxutil-bench; fi
fi
data=$KWX_BENCH_DATA
reps=${REPS:-5}
out=$data/ddt-bench-out
ddt=$data/ddt-32ch-1024MiB.ddt
kwx=$data/rec-1024MiB.kwx

[ -x "$cli" ] || { echo "build kwxutil-cli first (cmake --build --preset release)" >&2; exit 1; }
mkdir -p "$data"
if [ ! -f "$ddt" ]; then
  echo "making $ddt"
  "$cli" synth "$ddt" --channels 32 --frequency 20000 --mb 1024
fi
if [ ! -f "$kwx" ]; then
  echo "making $kwx"
  "$cli" synth "$kwx" --mb 1024
fi

# One timed run: prints "seconds peak_kib". Outputs are removed and dirty pages
# written back before the clock starts, so no run pays for the one before.
timed() {
  rm -rf "$out"; mkdir -p "$out"; sync
  local tfile; tfile=$(mktemp)
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$tfile" "$@" >/dev/null
  end=$(date +%s%N)
  local peak; peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tfile")
  rm -f "$tfile"
  echo "$(( (end - start) / 1000000 )) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {m=(NR+1)/2; if (NR%2) print a[m]; else print (a[NR/2]+a[NR/2+1])/2}'; }

declare -A samples peaks
measure() {
  local name=$1; shift
  local ms kib
  read -r ms kib < <(timed "$@")
  samples[$name]+="$ms "
  (( kib > ${peaks[$name]:-0} )) && peaks[$name]=$kib
  return 0
}

# Rounds interleave every operation with its cp, so both see the same machine state.
for ((i = 0; i < reps; i++)); do
  measure cp-ddt cp "$ddt" "$out/copy.ddt"
  measure split-channels "$cli" ddt-split-channels "$ddt" --base "$out/ch"
  measure split-time "$cli" ddt-split-time "$ddt" --seconds 200 --base "$out/t"
  measure cp-kwx cp "$kwx" "$out/copy.kwx"
  measure extract "$cli" extract-ddt "$kwx" -o "$out/x.ddt"
  measure extract-stripped "$cli" extract-ddt "$kwx" -o "$out/x.ddt" --stripped "$out/x.kwx"
done
declare -A times
for name in "${!samples[@]}"; do
  times[$name]=$(tr ' ' '\n' <<<"${samples[$name]}" | grep . | median)
done
rm -rf "$out"

row() {
  local name=$1 base=$2
  awk -v n="$name" -v t="${times[$name]}" -v b="${times[$base]}" -v p="${peaks[$name]}" \
    'BEGIN {printf "%-18s %9.0f ms  %6.2f x cp  %8.1f MiB peak\n", n, t, t / b, p / 1024}'
}
echo "medians of $reps runs; inputs: $(du -h "$ddt" | cut -f1) DDT (32 channels), $(du -h "$kwx" | cut -f1) KWX"
row cp-ddt cp-ddt
row split-channels cp-ddt
row split-time cp-ddt
row cp-kwx cp-kwx
row extract cp-kwx
row extract-stripped cp-kwx
