#!/usr/bin/env bash
# The Python package's readers on 1 GiB inputs in tmpfs:
#  - rec.spikes() with waveforms of a 1 GiB recording against `kwxutil-cli
#    info` of it, taking turns BENCH_REPS times (medians); the time of spikes()
#    is taken inside the process (the interpreter's start-up left out), that of
#    info is the whole command;
#  - for what the time goes to: spikes(waveforms=False), and the time to fill
#    fresh memory of the size of the arrays (numpy.ones), which every reader
#    returning that much pays for the system's mapping of it;
#  - the growth of the peak resident memory during spikes() against the bytes
#    of the arrays it returns;
#  - kwxutil.open_ddt of a 1 GiB and of a 1 MiB DDT file (and reading their
#    last frame): time and resident memory, which must not depend on the size.
#
#   bench/python_read_bench.sh [BUILD_DIR]
#
# Needs about 3.5 GiB of memory: the two inputs in tmpfs ($BENCH_TMPFS,
# default /dev/shm) and the arrays. The inputs are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

build=${1:-build/release}
cli=$build/cli/kwxutil-cli
python=${PYTHON:-/usr/bin/python3}
tmpfs=${BENCH_TMPFS:-/dev/shm}
work=$tmpfs/kwxutil-python-bench
[ -x "$cli" ] || { echo "build kwxutil-cli first (cmake --build --preset release)" >&2; exit 1; }

available_mib=$(awk '/MemAvailable/ {print int($2 / 1024)}' /proc/meminfo)
tmpfs_mib=$(df -Pm "$tmpfs" | awk 'NR == 2 {print $4}')
if (( available_mib < 3584 || tmpfs_mib < 2200 )); then
  echo "needs 3.5 GiB of memory and 2.2 GiB in $tmpfs (have $available_mib MiB, $tmpfs_mib MiB)" >&2
  exit 1
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
rec=$work/rec-1024MiB.kwx
"$cli" synth "$rec" --mb 1024 --spike-channels 32 --points 32 --event-channels 4 \
  --slow-channels 4 >/dev/null
"$cli" synth "$work/big.ddt" --channels 32 --frequency 20000 --mb 1024 >/dev/null
"$cli" synth "$work/small.ddt" --channels 32 --frequency 20000 --mb 1 >/dev/null

export PYTHONPATH=$PWD/$build/python
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

info_times=() spike_times=() growths=() header_times=() fill_times=()
arrays=0
for i in $(seq "$BENCH_REPS"); do
  info_times+=("$(wall_seconds "$cli" info "$rec")")
  read -r seconds growth arrays < <("$python" bench/python_read_bench.py spikes "$rec")
  spike_times+=("$seconds")
  growths+=("$growth")
  header_times+=("$("$python" bench/python_read_bench.py headers "$rec")")
  fill_times+=("$("$python" bench/python_read_bench.py fill "$arrays")")
done
info_median=$(printf '%s\n' "${info_times[@]}" | median)
spikes_median=$(printf '%s\n' "${spike_times[@]}" | median)
growth_median=$(printf '%s\n' "${growths[@]}" | median)
headers_median=$(printf '%s\n' "${header_times[@]}" | median)
fill_median=$(printf '%s\n' "${fill_times[@]}" | median)
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "1 GiB recording in $tmpfs, medians of $BENCH_REPS taking turns:"
echo "  kwxutil-cli info:          ${info_median} s"
echo "  rec.spikes() (waveforms):  ${spikes_median} s   ratio to info $(ratio "$spikes_median" "$info_median")"
echo "  spikes(waveforms=False):   ${headers_median} s   ratio to info $(ratio "$headers_median" "$info_median")"
echo "  filling as many fresh bytes as the arrays hold: ${fill_median} s   ratio to info $(ratio "$fill_median" "$info_median")"
echo "  returned arrays:           $(mib "$arrays") MiB"
echo "  peak memory growth:        $(mib "$growth_median") MiB   beyond the arrays $(mib $((growth_median - arrays))) MiB" \
  "(ratio $(ratio "$growth_median" "$arrays"))"

for name in small big; do
  read -r seconds growth frames channels _ < <("$python" bench/python_read_bench.py ddt "$work/$name.ddt")
  echo "open_ddt of $(du -m "$work/$name.ddt" | cut -f1) MiB ($frames x $channels):" \
    "${seconds} s, resident memory +$(mib "$growth") MiB"
done
