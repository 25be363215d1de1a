# Shared helpers of the benchmark scripts (source it; needs /usr/bin/time).

BENCH_DATA=${BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/kwxutil-bench}
BENCH_REPS=${BENCH_REPS:-5}

# Wall-clock seconds of one run of a command, its output discarded.
wall_seconds() {
  local record
  record=$(mktemp)
  /usr/bin/time -o "$record" -f %e "$@" >/dev/null 2>&1
  tail -n 1 "$record"
  rm -f "$record"
}

# Median wall-clock seconds over BENCH_REPS runs.
median_seconds() {
  local i
  for i in $(seq "$BENCH_REPS"); do wall_seconds "$@"; done |
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Peak resident memory of one run, in KiB.
peak_kib() {
  local record
  record=$(mktemp)
  /usr/bin/time -o "$record" -f %M "$@" >/dev/null 2>&1
  tail -n 1 "$record"
  rm -f "$record"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# Makes (or reuses) a synthetic recording of the given size in MiB.
synth_recording() {
  local cli=$1 mib=$2 path="$BENCH_DATA/rec-${2}MiB.kwx"
  mkdir -p "$BENCH_DATA"
  if [ ! -f "$path" ]; then
    # Written under another name first, so a half-made file is never reused.
    "$cli" synth "$path.partial" --mb "$mib" --spike-channels 32 --points 32 \
      --event-channels 4 --slow-channels 4 >&2
    mv "$path.partial" "$path"
  fi
  echo "$path"
}
