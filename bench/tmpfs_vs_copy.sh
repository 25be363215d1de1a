#!/usr/bin/env bash
# Times every kwxutil-cli command of the performance table against a plain
# user-space copy of the same bytes (bench/plain_copy.c: 1 MiB read, 1 MiB
# written, until the end), the two taking turns in one run. Prints per row the
# medians, their ratio and the peak resident memory of the command.
#
#   bench/tmpfs_vs_copy.sh [BUILD_DIR]        # default build/release
#   BENCH_MIB=256 BENCH_REPS=3 bench/tmpfs_vs_copy.sh
#   BENCH_ON_DISK=1 bench/tmpfs_vs_copy.sh    # inputs and outputs in the data folder
#   BENCH_FLOOR=/path/to/walk bench/tmpfs_vs_copy.sh
#
# BENCH_FLOOR names a program run as `PROGRAM IN OUT` that does the least work
# of a whole-range subset (every block header read and checked, the buffers
# written out as read); it gets a row of its own beside the subset's, so that
# the table shows the floor of a block walk on this machine.
#
# Inputs are made once with `kwxutil-cli synth` in the data folder ($BENCH_DATA,
# else ${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench) and reused. By default
# they are copied to a folder in tmpfs ($BENCH_TMPFS, else /dev/shm) and every
# output goes there too, so the disk takes no part; with BENCH_ON_DISK=1 the
# runs read and write the data folder itself. BENCH_MIB (default 1024) is the
# size of the recording and of the DDT file; the merge takes four recordings
# of a quarter of it. Needs a C compiler (cc) and /usr/bin/time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
cli=$(cd "$(dirname "$build/cli/kwxutil-cli")" && pwd)/kwxutil-cli
[ -x "$cli" ] || { echo "no $cli: build the release preset first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

mib=${BENCH_MIB:-1024}
reps=${BENCH_REPS:-5}
data=${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}
quarter=$((mib / 4))
mkdir -p "$data"

make_input() {  # path, synth arguments...
  local path=$1
  shift
  if [ ! -s "$path" ]; then
    echo "making $path" >&2
    # Written under another name first, so a half-made file is never reused.
    "$cli" synth "$path.partial" "$@" >/dev/null
    mv "$path.partial" "$path"
  fi
}
# A tick rate of 1 MHz puts the last timestamps of a 1 GiB recording past 2^32
# ticks (about 7.8e9), so the 64-bit tick arithmetic is what gets timed. The
# extraction stops at the first block with a zero TimestampHigh and a
# TimestampLow of 2^31 or more, so it reads a recording at the default 40 kHz
# (1.6e9 ticks at 5 GiB).
recording_args=(--spike-channels 32 --points 32 --event-channels 4 --slow-channels 4)
make_input "$data/rec-${mib}MiB-1MHz.kwx" --mb "$mib" "${recording_args[@]}" --tick-rate 1000000
make_input "$data/rec-${mib}MiB.kwx" --mb "$mib" "${recording_args[@]}"
for i in 1 2 3 4; do
  make_input "$data/rec-${quarter}MiB-1MHz-$i.kwx" --mb "$quarter" --seed "$i" "${recording_args[@]}" \
    --tick-rate 1000000
done
make_input "$data/ddt-32ch-${mib}MiB.ddt" --ddt --mb "$mib" --channels 32 --frequency 20000

if [ "${BENCH_ON_DISK:-0}" = 1 ]; then
  where="on disk ($data)"
  in=$data
  work=$data/run.$$
  mkdir -p "$work"
  trap 'rm -rf "$work"' EXIT
else
  tmpfs=${BENCH_TMPFS:-/dev/shm}
  work=$(mktemp -d "$tmpfs/kwxutil-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  where="in tmpfs ($tmpfs)"
  in=$work/in
  mkdir -p "$in"
fi
out=$work/out
rec=$in/rec-${mib}MiB-1MHz.kwx
rec40k=$in/rec-${mib}MiB.kwx
parts=()
for i in 1 2 3 4; do parts+=("$in/rec-${quarter}MiB-1MHz-$i.kwx"); done
ddt=$in/ddt-32ch-${mib}MiB.ddt

# In tmpfs only the inputs of the rows at hand are held (the rows come grouped
# by input), so that a 5 GiB run needs the input, the outputs and the copies
# of one group at a time rather than every input at once.
stage() {  # the inputs the next rows read
  [ "${BENCH_ON_DISK:-0}" = 1 ] && return
  local keep=("$@") name held
  for held in "$in"/*; do
    [ -e "$held" ] || continue
    case " ${keep[*]} " in *" $held "*) ;; *) rm -f "$held" ;; esac
  done
  for name in "${keep[@]}"; do
    [ -e "$name" ] || cp "$data/$(basename "$name")" "$name"
  done
}

copy=$work/plain_copy
cc -O2 -o "$copy" "$here/plain_copy.c"

# One run: prints "wall_microseconds cpu_seconds peak_kib" (cpu = user + system,
# which other load on a shared machine disturbs less than the wall time). The outputs of the run before are
# removed first, and dirty pages written back, outside the clock.
timed() {
  rm -rf "$out"
  mkdir -p "$out"
  sync
  local record start end
  record=$work/time.txt
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$record" "$@" >/dev/null 2>"$work/stderr.txt" || {
    echo "failed: $*" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" "$(tail -n 1 "$record" | awk '{ print $2 + $3, $1 }')"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# row NAME GOAL 'COMMAND' 'BASELINE': both strings are run by sh, in turn.
row() {
  local name=$1 goal=$2 command=$3 baseline=$4 i
  local -a cmd_us=() base_us=() cmd_cpu=() base_cpu=() peaks=()
  for ((i = 0; i < reps; i++)); do
    read -r us cpu kib < <(timed sh -c "$command")
    cmd_us+=("$us")
    cmd_cpu+=("$cpu")
    peaks+=("$kib")
    read -r us cpu kib < <(timed sh -c "$baseline")
    base_us+=("$us")
    base_cpu+=("$cpu")
  done
  local cm bm cc bc pk
  cm=$(printf '%s\n' "${cmd_us[@]}" | median)
  bm=$(printf '%s\n' "${base_us[@]}" | median)
  cc=$(printf '%s\n' "${cmd_cpu[@]}" | median)
  bc=$(printf '%s\n' "${base_cpu[@]}" | median)
  pk=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
  awk -v n="$name" -v c="$cm" -v b="$bm" -v cc="$cc" -v bc="$bc" -v g="$goal" -v p="$pk" 'BEGIN {
    printf "%-26s %8.3f s %8.3f s %6.2f %8s %8.1f MiB %6.2f\n", n, c / 1e6, b / 1e6, c / b, "<= " g, p / 1024,
      (bc > 0 ? cc / bc : 0) }'
}

q() { printf '%q ' "$@"; }
c=$(q "$cli")
pc=$(q "$copy")

echo "inputs and outputs $where; ${mib} MiB recording and DDT file, medians of $reps runs"
printf '%-26s %10s %10s %6s %8s %12s %6s\n' command median "plain copy" ratio goal "peak memory" "cpu ratio"
stage "$rec"
row "subset, whole range" 1.15 \
  "$c subset $(q "$rec") -o $(q "$out/subset.kwx") --from 0 --to 1e9" \
  "$pc $(q "$out/copy.kwx" "$rec")"
if [ -n "${BENCH_FLOOR:-}" ]; then
  row "plain block walk (floor)" "-" \
    "$(q "$BENCH_FLOOR" "$rec" "$out/floor.kwx")" \
    "$pc $(q "$out/copy.kwx" "$rec")"
fi
row "channel-subset, all" 1.15 \
  "$c channel-subset $(q "$rec") -o $(q "$out/channels.kwx")" \
  "$pc $(q "$out/copy.kwx" "$rec")"
row "channel-files with PCA" 1.2 \
  "$c channel-files $(q "$rec") --header $(q "$out/files.kwx0")" \
  "$pc $(q "$out/copy1.kwx" "$rec") && $pc $(q "$out/copy2.kwx" "$rec")"
row "info" 0.3 \
  "$c info $(q "$rec")" \
  "$pc $(q "$out/copy.kwx" "$rec")"
stage "$rec40k"
row "extract-ddt --stripped" 1.1 \
  "$c extract-ddt $(q "$rec40k") -o $(q "$out/x.ddt") --stripped $(q "$out/x.kwx")" \
  "$pc $(q "$out/copy.kwx" "$rec40k")"
stage "${parts[@]}"
row "merge of 4 x ${quarter} MiB" 1.15 \
  "$c merge $(q "${parts[@]}") -o $(q "$out/merged.kwx")" \
  "$pc $(q "$out/copy.kwx" "${parts[@]}")"
stage "$ddt"
row "ddt-split-channels, 32" 1.1 \
  "$c ddt-split-channels $(q "$ddt") --base $(q "$out/ch")" \
  "$pc $(q "$out/copy.ddt" "$ddt")"
row "ddt-split-time" 1.0 \
  "$c ddt-split-time $(q "$ddt") --seconds 200 --base $(q "$out/t")" \
  "$pc $(q "$out/copy.ddt" "$ddt")"
