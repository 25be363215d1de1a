#!/usr/bin/env bash
# Builds the merge target's seeds from the recordings in corpus/kwx: two
# recordings one after the other, then the target's parameters, which it reads
# from the end: a flags byte (bits 0-1 gap, bit 2 markers, bit 3 the first file
# again) and the cut (the first file's length) as 4 bytes, lowest byte last.
set -euo pipefail
cd "$(dirname "$0")/corpus"
mkdir -p merge
seed() {  # seed NAME FIRST SECOND FLAGS
    local name=$1 first=kwx/$2 second=kwx/$3 flags=$4
    local cut
    cut=$(stat -c %s "$first")
    {
        cat "$first" "$second"
        printf "\\x$(printf %02x "$flags")"
        for shift in 24 16 8 0; do printf "\\x$(printf %02x $(((cut >> shift) & 255)))"; done
    } >"merge/$name"
}
seed small-then-events small.kwx events.kwx 5        # gap 1, markers
seed events-then-small events.kwx small.kwx 0        # gap 0, no markers
seed small-twice-and-again small.kwx small.kwx 14    # gap 2, markers, first file again
seed headers-then-small headers-only.kwx small.kwx 4 # gap 0, markers
