// Fuzz target: split a fuzzed DDT file into files of a fuzzed number of
// seconds, copied in fuzzed piece sizes.
// Invariants: the input keeps every byte; a completed run leaves
// ceil(frames / frames per file) files, file k holding the input's header
// (DataOffset 432, start time moved on k - 1 times) and frames (k - 1) x P up to
// k x P, so that together they hold every frame of the input in order; a
// failed run leaves only outputs of whole frames.

#include "formats/byte_order.h"
#include "fuzz_support.h"
#include "operations/split_ddt_by_time.h"

#include <cmath>
#include <cstring>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    SplitDdtByTimeParams p;
    const uint8_t mode = params.byte();
    const float anySeconds = params.float32();
    p.pieceBytes = params.uint16();
    const std::string input = fuzz::scratchPath("bytime-in.ddt");
    const std::string base = fuzz::scratchPath("bytime-out");
    p.inputPath = input;
    p.baseOutputName = base;
    DdtHeader in;
    uint64_t frames = 0;
    if (size >= kDdtHeaderSize) {
        in = DdtHeader::decode(data);
        frames = in.frameCount(size);
    }
    // Mostly a share of the file's length, so that a run makes a few files;
    // sometimes any value at all (zero, negative, NaN, below one frame).
    if (mode < 32 || size < kDdtHeaderSize || !(in.Frequency > 0) || frames == 0) {
        p.secondsPerFile = anySeconds;
    } else {
        p.secondsPerFile =
            static_cast<float>(static_cast<double>(frames) / in.Frequency * (1 + mode % 16) / 16.0);
    }
    fuzz::writeBytes(input, data, size);

    RunEvents host;
    SplitDdtByTime split(p);
    const RunResult result = split.run(host);

    fuzz::require(fuzz::sameBytes(input, data, size), "the input is unchanged");
    const int64_t created = split.filesCreated();
    if (result == RunResult::Completed && created > 0) {
        const auto perFile = static_cast<uint64_t>(framesPerFile(p.secondsPerFile, in.Frequency));
        fuzz::require(static_cast<uint64_t>(created) == (frames + perFile - 1) / perFile,
                      "one file per interval, and one for the leftover");
        DdtHeader expected = headerForCopy(in);
        uint64_t copied = 0;
        for (int64_t k = 1; k <= created; ++k) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%03lld.ddt", static_cast<long long>(k));
            const fuzz::DdtOutputCheck out = fuzz::checkDdtOutput(base + suffix);
            fuzz::require(out.exists && out.wellFormed, "every interval file is complete");
            fuzz::require(out.frames == std::min(perFile, frames - copied),
                          "each file holds its interval");
            const auto header = expected.encoded();
            fuzz::require(std::memcmp(out.bytes.data(), header.data(), kDdtHeaderSize) == 0,
                          "the input's header with its start time moved on");
            const uint64_t bytes = out.frames * in.frameSize();
            fuzz::require(std::memcmp(out.bytes.data() + kDdtHeaderSize,
                                      data + in.DataOffset + copied * in.frameSize(), bytes) == 0,
                          "the frames of the interval, in order");
            copied += out.frames;
            advanceStartTime(expected, p.secondsPerFile);
        }
        fuzz::require(copied == frames, "every frame is copied once");
    } else {
        for (int64_t k = 1; k <= created; ++k) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%03lld.ddt", static_cast<long long>(k));
            const fuzz::DdtOutputCheck out = fuzz::checkDdtOutput(base + suffix);
            if (out.exists && out.size > 0) {
                fuzz::require(out.wellFormed, "an output of a failed run holds whole frames");
            }
        }
    }
    fuzz::removeScratchFilesStartingWith("bytime-out");
    return 0;
}
