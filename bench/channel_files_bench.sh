#!/usr/bin/env bash
# Channel files with PCA (two passes over the input, the channel files, then
# the PCA reading them back) against copying the input twice with cp, timed in
# the same run on a 1 GiB synthetic recording (32 spike channels, 32-sample
# waveforms). Prints the medians, their ratio (goal: at most 1.3) and the peak
# memory of the channel-files run.
#
#   bench/channel_files_bench.sh            # 3 repetitions
#   REPS=5 BENCH_DATA=/some/dir bench/channel_files_bench.sh
#
# The recording and all outputs live in BENCH_DATA (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench),
# never in the repository; an existing recording of that name is reused. The
# recording is this benchmark's own: every open takes the file exclusively, so
# a recording shared with another benchmark running at the same time could not
# be opened.
set -euo pipefail
cd "$(dirname "$0")/.."

reps=${REPS:-3}
data=${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}
cli=${CLI:-build/release/cli/kwxutil-cli}
source_file=$data/channel-files-rec-1024MiB.kwx
work=$data/channel-files-bench

[ -x "$cli" ] || { echo "build the release preset first ($cli missing)" >&2; exit 1; }
mkdir -p "$data" "$work"
if [ ! -f "$source_file" ]; then
  echo "making $source_file ..."
  "$cli" synth "$source_file" --mb 1024 --spike-channels 32 --points 32
fi
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

copy_times=()
run_times=()
peaks_kib=()
for ((i = 1; i <= reps; i++)); do
  rm -rf "$work"/*; sync
  start=$(now)
  cp "$source_file" "$work/copy1.kwx"
  cp "$source_file" "$work/copy2.kwx"
  sync
  copy_times+=("$(echo "$(now) - $start" | bc)")

  rm -rf "$work"/*; sync
  start=$(now)
  /usr/bin/time -v -o "$work/time.txt" \
    "$cli" channel-files "$source_file" --header "$work/rec.kwx0"
  sync
  run_times+=("$(echo "$(now) - $start" | bc)")
  peaks_kib+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")")
  echo "repetition $i: 2 x cp ${copy_times[-1]} s, channel-files ${run_times[-1]} s," \
       "peak ${peaks_kib[-1]} KiB"
done

channel_files_outputs=$(ls "$work" | grep -c '^rec\.kwx')
copy_median=$(printf '%s\n' "${copy_times[@]}" | median)
run_median=$(printf '%s\n' "${run_times[@]}" | median)
peak_max=$(printf '%s\n' "${peaks_kib[@]}" | sort -n | tail -1)
echo "outputs of the last run: $channel_files_outputs files"
echo "median 2 x cp:          $copy_median s"
echo "median channel-files:   $run_median s"
printf 'ratio:                  %.2f (goal <= 1.3)\n' "$(echo "$run_median / $copy_median" | bc -l)"
echo "peak memory:            $((peak_max / 1024)) MiB"
