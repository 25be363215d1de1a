#!/usr/bin/env bash
# Times kwxutil-cli merge and channel-subset against plain copies of the same
# bytes, in the same run:
#   merge of four 256 MiB recordings      against  cat of the four files
#   channel-subset of a 1 GiB recording   against  cp of that file
# Each tool and baseline runs REPS times, interleaved, after a sync. The script
# prints medians of the wall time and of the CPU time (user + system, which
# other load on the machine disturbs less), their ratios (goal: at most 1.3)
# and the peak resident memory.
#
# GNU cat and cp (coreutils 9) copy inside the kernel (copy_file_range), so
# they never bring the data into user space. A tool that has to look at every
# block cannot do that; the second baseline, dd with 1 MiB reads and writes,
# is the plain copy through user space.
#
# Usage: bench/merge_and_channel_subset.sh BUILD_DIR [DATA_DIR] [REPS]
#   BUILD_DIR  a build tree holding cli/kwxutil-cli (this script builds nothing)
#   DATA_DIR   where the recordings are made, or reused when they exist
#              (default ${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench); the output goes there too and is removed
#   REPS       repetitions of each measurement (default 5)
set -euo pipefail

build_dir=${1:?usage: $0 BUILD_DIR [DATA_DIR] [REPS]}
data_dir=${2:-${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}}
reps=${3:-5}
cli=$build_dir/cli/kwxutil-cli
[ -x "$cli" ] || { echo "no kwxutil-cli in $build_dir/cli" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 2; }
mkdir -p "$data_dir"

make_recording() {  # path, MiB, seed
  if [ ! -s "$1" ]; then
    echo "making $1 ($2 MiB)"
    "$cli" synth "$1" --mb "$2" --seed "$3"
  fi
}

parts=()
for i in 1 2 3 4; do
  parts+=("$data_dir/rec-256MiB-$i.kwx")
  make_recording "${parts[-1]}" 256 "$i"
done
big=$data_dir/rec-1024MiB.kwx
make_recording "$big" 1024 7

out=$data_dir/bench-output.kwx
log=$(mktemp)
trap 'rm -f "$out" "$log"' EXIT

# Runs one shell command under /usr/bin/time -v; prints "wall-s cpu-s peak-KiB".
measure() {
  rm -f "$out"
  sync
  /usr/bin/time -v bash -c "$1" 2>"$log" >/dev/null || { cat "$log" >&2; exit 1; }
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i] }
    /User time/ { c += $2 }
    /System time/ { c += $2 }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%.3f %.3f %d\n", w, c, kb }' "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# compare NAME TOOL-COMMAND BASELINE-NAME BASELINE-COMMAND STREAM-COMMAND
compare() {
  local name=$1 commands=("$2" "$4" "$5") labels=("kwxutil-cli" "$3" "dd bs=1M")
  local -a wall cpu mem
  local r k w c m
  for ((r = 1; r <= reps; r++)); do
    for k in 0 1 2; do
      read -r w c m < <(measure "${commands[k]}")
      wall[k]+="$w "; cpu[k]+="$c "; ((m > ${mem[k]:-0})) && mem[k]=$m
    done
  done
  local -a wall_median cpu_median
  for k in 0 1 2; do
    wall_median[k]=$(tr ' ' '\n' <<<"${wall[k]}" | grep . | median)
    cpu_median[k]=$(tr ' ' '\n' <<<"${cpu[k]}" | grep . | median)
  done
  echo "== $name ($reps runs each; wall times: ${wall[0]}/ ${wall[1]}/ ${wall[2]})"
  for k in 0 1 2; do
    printf '  %-12s wall %6.3f s  cpu %6.3f s  peak %6d KiB' \
      "${labels[k]}" "${wall_median[k]}" "${cpu_median[k]}" "${mem[k]}"
    if ((k > 0)); then
      printf '  -> ratio wall %s, cpu %s' "$(ratio "${wall_median[0]}" "${wall_median[k]}")" \
        "$(ratio "${cpu_median[0]}" "${cpu_median[k]}")"
    fi
    echo
  done
}

q() { printf '%q ' "$@"; }

dd_all=""
for p in "${parts[@]}"; do dd_all+="dd if=$(q "$p") bs=1M status=none; "; done
compare "merge of 4 x 256 MiB" \
  "exec $(q "$cli" merge "${parts[@]}" -o "$out")" \
  "cat" "cat $(q "${parts[@]}") > $(q "$out")" \
  "{ $dd_all} > $(q "$out")"
compare "channel-subset of 1 GiB" \
  "exec $(q "$cli" channel-subset "$big" -o "$out")" \
  "cp" "cp $(q "$big" "$out")" \
  "dd if=$(q "$big") of=$(q "$out") bs=1M status=none"

# Memory must not grow with the input: the same tools on a quarter of the data.
read -r _ _ m_merge < <(measure "exec $(q "$cli" merge "${parts[0]}" -o "$out")")
read -r _ _ m_subset < <(measure "exec $(q "$cli" channel-subset "${parts[0]}" -o "$out")")
echo "== peak memory with one 256 MiB input instead: merge $m_merge KiB, channel-subset $m_subset KiB"
