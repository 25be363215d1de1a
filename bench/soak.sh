#!/usr/bin/env bash
# Soak run: every kwxutil-cli subcommand on 1 GiB inputs, back to back. For each
# run it records the wall time, the peak resident memory (/usr/bin/time -v) and
# the exit status, then checks every KWX and DDT output with `kwxutil-cli info`
# (exit 0) and every channel file by its length (5660 + RecordCount x (24 + 2P)).
# Prints a table; exits 1 when any run or any check failed.
#
#   bench/soak.sh [BUILD_DIR]          # default build/release
#   BENCH_DATA=/big/disk bench/soak.sh
#
# Inputs are made with `kwxutil-cli synth` under $BENCH_DATA/soak (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench/soak) and reused by later runs; outputs go to
# $BENCH_DATA/soak/out and are removed at the end. Nothing is written into the
# repository. Needs about 8 GiB of free space and /usr/bin/time.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
cli=$build/cli/kwxutil-cli
[ -x "$cli" ] || { echo "no $cli: build the release preset first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

data=${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}/soak
out=$data/out
mkdir -p "$data"
rm -rf "$out"
mkdir -p "$out"

failures=0
rows=()

# run NAME COMMAND...: one subcommand under /usr/bin/time -v.
run() {
  local name=$1
  shift
  local record=$out/time-$name.txt
  /usr/bin/time -v -o "$record" "$@" >"$out/stdout-$name.txt" 2>"$out/stderr-$name.txt"
  local status=$?
  local wall peak
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$record")
  peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$record")
  local verdict=ok
  if [ "$status" -ne 0 ]; then
    verdict="exit $status: $(head -c 200 "$out/stderr-$name.txt" | tr '\n' ' ')"
    failures=$((failures + 1))
  fi
  rows+=("$(printf '%-22s %10s %10s  %s' "$name" "$wall" "$peak" "$verdict")")
}

# verify NAME FILE...: `info` must accept every file. The stripped copy of the
# extraction keeps its source's count tables (the continuous totals in
# EventCounts cells 300 and up included, its header is never rewritten), so
# for it only those cells may disagree with its blocks.
verify() {
  local name=$1
  shift
  local bad=0 file problems
  for file in "$@"; do
    "$cli" info "$file" >"$out/info.txt" 2>&1 && continue
    problems=$(sed -n '/^Problems:/,$p' "$out/info.txt" | sed 's/^Problems: *//' | grep -v '^ *$')
    if [[ $file == *stripped* ]] &&
      ! grep -qv '^ *EventCounts cell 3[0-9][0-9] in the header' <<<"$problems"; then
      continue
    fi
    bad=$((bad + 1))
    echo "info refuses $file:" >&2
    echo "$problems" | head -5 >&2
  done
  record_check "$name" "$#" "$bad" "info"
}

record_check() {  # NAME CHECKED BAD WHAT
  if [ "$3" -ne 0 ]; then failures=$((failures + 1)); fi
  rows+=("$(printf '%-22s %10s %10s  %s' "  $1" "" "" "$4: $(($2 - $3)) of $2 outputs verify")")
}

# The channel files of a header path: complete lengths.
verify_channel_files() {
  local bad=0 count=0 file records points
  for file in "$1"[0-9][0-9][0-9]; do
    [ -e "$file" ] || continue
    count=$((count + 1))
    records=$(od -An -t d4 -j 520 -N 4 "$file" | tr -d ' ')
    points=$(od -An -t d4 -j 524 -N 4 "$file" | tr -d ' ')
    if [ "$(stat -c %s "$file")" -ne $((5660 + records * (24 + 2 * points))) ]; then
      bad=$((bad + 1))
      echo "channel file $file is not 5660 + $records x (24 + 2 x $points) bytes" >&2
    fi
  done
  record_check channel-files "$count" "$bad" "length"
}

# Inputs, made once. Every open takes its file exclusively, so the soak has
# inputs of its own rather than sharing another benchmark's.
rec=$data/rec-1024MiB.kwx
rec2=$data/rec2-1024MiB.kwx
ddt=$data/ddt-32ch-1024MiB.ddt
if [ ! -f "$rec" ]; then
  run synth-kwx "$cli" synth "$rec.partial" --mb 1024 --spike-channels 32 --points 32 \
    --event-channels 4 --slow-channels 4 && mv "$rec.partial" "$rec"
fi
if [ ! -f "$rec2" ]; then
  run synth-kwx-2 "$cli" synth "$rec2.partial" --mb 1024 --spike-channels 32 --points 32 \
    --event-channels 4 --slow-channels 4 --seed 7 && mv "$rec2.partial" "$rec2"
fi
if [ ! -f "$ddt" ]; then
  run synth-ddt "$cli" synth "$ddt.partial" --ddt --mb 1024 --channels 32 --frequency 20000 &&
    mv "$ddt.partial" "$ddt"
fi
for input in "$rec" "$rec2" "$ddt"; do
  [ -f "$input" ] || { echo "could not make $input" >&2; exit 1; }
done

run info-kwx "$cli" info "$rec"
run info-ddt "$cli" info "$ddt"

run subset-time "$cli" subset "$rec" -o "$out/subset-time.kwx" --from 0 --to 100000
verify subset-time "$out/subset-time.kwx"
run subset-first-mb "$cli" subset "$rec" -o "$out/subset-first.kwx" --first-mb 512
verify subset-first-mb "$out/subset-first.kwx"

run merge "$cli" merge "$rec" "$rec2" -o "$out/merged.kwx"
verify merge "$out/merged.kwx"
rm -f "$out/merged.kwx"

run channel-subset "$cli" channel-subset "$rec" -o "$out/channels.kwx" --channels 5-20
verify channel-subset "$out/channels.kwx"

run channel-files "$cli" channel-files "$rec" --header "$out/files.kwx0"
verify channel-files "$out/files.kwx0"
verify_channel_files "$out/files.kwx"
rm -f "$out"/files.kwx[0-9]*

run extract-ddt "$cli" extract-ddt "$rec" -o "$out/extracted.ddt" --stripped "$out/stripped.kwx"
verify extract-ddt "$out/extracted.ddt" "$out/stripped.kwx"

run ddt-split-channels "$cli" ddt-split-channels "$ddt" --base "$out/bychannel"
verify ddt-split-channels "$out"/bychannel_ch*.ddt
rm -f "$out"/bychannel_ch*.ddt

run ddt-split-time "$cli" ddt-split-time "$ddt" --seconds 100 --base "$out/bytime"
verify ddt-split-time "$out"/bytime_*.ddt

printf '%-22s %10s %10s  %s\n' subcommand "wall" "peak MiB" result
for row in "${rows[@]}"; do echo "$row"; done
rm -rf "$out"
if [ "$failures" -ne 0 ]; then
  echo "soak: $failures failure(s)"
  exit 1
fi
echo "soak: every run and every output verified"
