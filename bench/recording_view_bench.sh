#!/usr/bin/env bash
# Times what the recording view reads against `kwxutil-cli info` on the same
# 1 GiB synthetic recording in tmpfs: the view's overview (info's survey with
# the picture drawn from its walk, bench/recording_overview_bench.cpp, built
# by this script against the Release build's libraries) and info, taking
# turns. Prints the medians of the elapsed and processor times and their
# ratios; the goal is an elapsed ratio of at most 1.5.
#
#   bench/recording_view_bench.sh [BUILD_DIR]
#
# BENCH_MIB sets the size (default 1024), BENCH_TMPFS the folder (default
# /dev/shm), BENCH_REPS the repetitions (default 5). Needs /usr/bin/time and c++.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
cli=$build/cli/kwxutil-cli
mib=${BENCH_MIB:-1024}
reps=${BENCH_REPS:-5}
tmpfs=${BENCH_TMPFS:-/dev/shm}

[ -x "$cli" ] || { echo "build kwxutil-cli first (cmake --build --preset release)" >&2; exit 1; }
work=$(mktemp -d "$tmpfs/kwxutil-view-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

driver=$work/recording_overview_bench
c++ -std=c++20 -O2 -DNDEBUG -I "$root" -o "$driver" "$here/recording_overview_bench.cpp" \
  "$build/operations/libkwx_operations.a" "$build/formats/libkwx_formats.a" \
  "$build/numeric/libkwx_numeric.a" -pthread

recording=$work/rec.kwx
"$cli" synth "$recording" --mb "$mib" --spike-channels 32 --points 32 \
  --event-channels 4 --slow-channels 4 >/dev/null

# One run: "elapsed_ms cpu_ms" (cpu = user + system).
timed() {
  local tfile start end cpu
  tfile=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -o "$tfile" -f '%U %S' "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  cpu=$(tail -n 1 "$tfile" | awk '{ printf "%.0f", ($1 + $2) * 1000 }')
  rm -f "$tfile"
  echo "$(( (end - start) / 1000000 )) $cpu"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

info_wall=() info_cpu=() view_wall=() view_cpu=()
"$cli" info "$recording" >/dev/null  # the first read of the file pays for nothing measured
for _ in $(seq "$reps"); do
  read -r w c < <(timed "$cli" info "$recording"); info_wall+=("$w"); info_cpu+=("$c")
  read -r w c < <(timed "$driver" "$recording"); view_wall+=("$w"); view_cpu+=("$c")
done

iw=$(printf '%s\n' "${info_wall[@]}" | median)
ic=$(printf '%s\n' "${info_cpu[@]}" | median)
vw=$(printf '%s\n' "${view_wall[@]}" | median)
vc=$(printf '%s\n' "${view_cpu[@]}" | median)
"$driver" "$recording"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '%-26s %10s %10s\n' "$mib MiB in $tmpfs" "elapsed ms" "cpu ms"
printf '%-26s %10s %10s\n' "kwxutil-cli info" "$iw" "$ic"
printf '%-26s %10s %10s\n' "recording view overview" "$vw" "$vc"
awk -v a="$vw" -v b="$iw" -v c="$vc" -v d="$ic" \
  'BEGIN { printf "%-26s %10.2f %10.2f\n", "ratio view / info", a / b, c / d }'
