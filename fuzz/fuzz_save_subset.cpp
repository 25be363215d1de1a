// Fuzz target: save a subset of a fuzzed recording with fuzzed parameters.
// Invariants: the input keeps every byte; a completed run leaves its output;
// an output that exists holds whole, valid blocks and a header whose counts
// and LastTimestamp match them (a source that is not a recording is refused
// before any output is made).

#include "fuzz_support.h"
#include "operations/save_subset.h"

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    SaveSubsetParams p;
    p.mode = (params.byte() & 1) ? SubsetMode::TimeRange : SubsetMode::FirstMegabytes;
    p.sizeLimitMb = params.byte() % 3;
    p.rangeStartSeconds = params.smallDouble(50);
    p.rangeEndSeconds = params.smallDouble(50);
    p.shiftTimestamps = (params.byte() & 1) != 0;
    p.sourcePath = fuzz::scratchPath("subset-in.kwx");
    p.destinationPath = fuzz::scratchPath("subset-out.kwx");
    fuzz::writeBytes(p.sourcePath, data, size);

    RunEvents host;
    const RunResult result = SaveSubset(p).run(host);

    fuzz::require(fuzz::sameBytes(p.sourcePath, data, size), "the source is unchanged");
    const fuzz::KwxOutputCheck out = fuzz::checkKwxOutput(p.destinationPath);
    if (result == RunResult::Completed)
        fuzz::require(out.exists, "a completed run leaves its destination");
    if (out.exists && size >= kFileHeaderSize) {
        fuzz::require(out.blocksWellFormed, "the destination holds whole, valid blocks");
        fuzz::require(out.countsMatch, "the count tables match the blocks written");
        fuzz::require(out.lastTimestampMatches(), "LastTimestamp matches the blocks written");
    }
    fuzz::removeFile(p.destinationPath);
    return 0;
}
