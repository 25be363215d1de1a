#!/bin/sh
# One short run of a fuzz target, as the ctest entries make it:
#   smoke_run.sh WORK_CORPUS TARGET [libFuzzer arguments...]
# The work corpus (where new inputs go) is emptied first, so that every run
# starts from the same seeds. A target removes its scratch folder
# (/dev/shm/kwxfuzz-<pid>-...) when it exits; after a crash it cannot, so the
# folder of the target's process is removed here, whatever the run's end.
set -u
work=$1
target=$2
shift 2
rm -rf "$work" && mkdir -p "$work" || exit 1
"$target" "$@" &
pid=$!
wait "$pid"
status=$?
rm -rf /dev/shm/kwxfuzz-"$pid"-* /tmp/kwxfuzz-"$pid"-*
exit "$status"
