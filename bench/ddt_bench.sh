#!/usr/bin/env bash
# Times the DDT functions of kwxutil-cli against `cp` of the same input, in the
# same run: split by channel and split by time of a 1 GiB, 32-channel DDT file,
# and extraction of the continuous channels of a 1 GiB KWX recording (with and
# without the stripped copy). Prints the median of each over the repetitions,
# the ratio to the median `cp`, and the peak resident memory. `cp` copies inside
# the kernel (copy_file_range); a `dd` copy through user space in 4 MiB pieces
# is timed too, as the floor for anything that must look at the bytes it copies.
#
#   bench/ddt_bench.sh                   # data in $BENCH_DATA or ~/.cache/kwxutil-bench
#   KWX_BENCH_DATA=/big/disk REPS=7 bench/ddt_bench.sh
#
# Inputs are made once with `kwxutil-cli synth` and kept for later runs; they
# and all outputs live outside the repository. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${KWX_CLI:-build/release/cli/kwxutil-cli}
if [ -z "${KWX_BENCH_DATA:-}" ]; then
  KWX_BENCH_DATA=${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}
fi
data=$KWX_BENCH_DATA
reps=${REPS:-5}
out=$data/ddt-bench-out
ddt=$data/ddt-32ch-1024MiB.ddt
# A file of its own: every open takes an exclusive lock, so shared inputs could be busy.
kwx=$data/rec-1024MiB-ddt-bench.kwx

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

# One timed run: prints "elapsed_ms cpu_ms peak_kib" (cpu = user + system time,
# steadier than the elapsed time when other work shares the machine). Outputs are removed and dirty pages
# written back before the clock starts, so no run pays for the one before.
timed() {
  rm -rf "$out"; mkdir -p "$out"; sync
  local tfile; tfile=$(mktemp)
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$tfile" "$@" >/dev/null
  end=$(date +%s%N)
  local peak cpu
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tfile")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.0f", s * 1000}' "$tfile")
  rm -f "$tfile"
  echo "$(( (end - start) / 1000000 )) $cpu $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {m=(NR+1)/2; if (NR%2) print a[m]; else print (a[NR/2]+a[NR/2+1])/2}'; }

declare -A samples cpusamples peaks
measure() {
  local name=$1; shift
  local ms cpu kib
  read -r ms cpu kib < <(timed "$@")
  samples[$name]+="$ms "
  cpusamples[$name]+="$cpu "
  (( kib > ${peaks[$name]:-0} )) && peaks[$name]=$kib
  return 0
}

# Rounds interleave every operation with its cp, so both see the same machine state.
for ((i = 0; i < reps; i++)); do
  measure cp-ddt cp "$ddt" "$out/copy.ddt"
  measure dd-ddt dd if="$ddt" of="$out/copy.ddt" bs=4M status=none
  measure split-channels "$cli" ddt-split-channels "$ddt" --base "$out/ch"
  measure split-time "$cli" ddt-split-time "$ddt" --seconds 200 --base "$out/t"
  measure cp-kwx cp "$kwx" "$out/copy.kwx"
  measure dd-kwx dd if="$kwx" of="$out/copy.kwx" bs=4M status=none
  measure extract "$cli" extract-ddt "$kwx" -o "$out/x.ddt"
  measure extract-stripped "$cli" extract-ddt "$kwx" -o "$out/x.ddt" --stripped "$out/x.kwx"
done
declare -A times cputimes
for name in "${!samples[@]}"; do
  times[$name]=$(tr ' ' '\n' <<<"${samples[$name]}" | grep . | median)
  cputimes[$name]=$(tr ' ' '\n' <<<"${cpusamples[$name]}" | grep . | median)
done
rm -rf "$out"

row() {
  local name=$1 base=$2 userCopy=$3
  awk -v n="$name" -v t="${times[$name]}" -v b="${times[$base]}" -v d="${times[$userCopy]}" \
    -v c="${cputimes[$name]}" -v cb="${cputimes[$base]}" -v p="${peaks[$name]}" \
    'BEGIN {printf "%-17s %6.0f ms %5.2f x cp %5.2f x dd | cpu %5.0f ms %5.2f x cp | %6.1f MiB peak\n",
            n, t, t / b, t / d, c, c / (cb > 0 ? cb : 1), p / 1024}'
}
echo "medians of $reps runs; inputs: $(du -h "$ddt" | cut -f1) DDT (32 channels), $(du -h "$kwx" | cut -f1) KWX"
for name in cp-ddt dd-ddt split-channels split-time; do row $name cp-ddt dd-ddt; done
for name in cp-kwx dd-kwx extract extract-stripped; do row $name cp-kwx dd-kwx; done
