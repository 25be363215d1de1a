// Fuzz target: merge two fuzzed recordings. The input is cut in two at a
// fuzzed point (the first file, then the second); the gap, the markers and
// whether the first file comes again as a third are fuzzed too.
// Invariants: no input changes; a failed or cancelled merge leaves no output;
// a completed one holds whole, valid blocks under a header whose count tables
// match them, whose LastTimestamp is the largest block timestamp + 1 (with the
// markers: the timestamp of the last FileStop, the last block), and whose
// event channel count is the first file's plus the two marker channels.

#include "formats/byte_order.h"
#include "fuzz_support.h"
#include "operations/merge_files.h"

#include <algorithm>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    const uint32_t cut = static_cast<uint32_t>(params.int32());
    const uint8_t flags = params.byte();
    MergeFilesParams p;
    p.gapSeconds = flags & 3;
    p.addFileMarkers = ((flags >> 2) & 1) != 0;
    const bool firstAgain = (flags >> 3) & 1;

    const size_t firstSize = size == 0 ? 0 : cut % (size + 1);
    const std::string a = fuzz::scratchPath("merge-a.kwx");
    const std::string b = fuzz::scratchPath("merge-b.kwx");
    fuzz::writeBytes(a, data, firstSize);
    fuzz::writeBytes(b, data + firstSize, size - firstSize);
    p.inputPaths = {a, b};
    if (firstAgain) p.inputPaths.push_back(a);
    p.outputPath = fuzz::scratchPath("merge-out.kwx");

    RunEvents host;
    const RunResult result = MergeFiles(p).run(host);

    fuzz::require(fuzz::sameBytes(a, data, firstSize), "the first input is unchanged");
    fuzz::require(fuzz::sameBytes(b, data + firstSize, size - firstSize),
                  "the second input is unchanged");
    const fuzz::KwxOutputCheck out = fuzz::checkKwxOutput(p.outputPath);
    if (result != RunResult::Completed) {
        fuzz::require(!out.exists, "a failed merge leaves no output");
    } else {
        fuzz::require(out.exists, "a completed merge leaves its output");
        fuzz::require(out.blocksWellFormed, "the output holds whole, valid blocks");
        fuzz::require(out.countsMatch, "the count tables match the blocks written");
        // The first file's header as the merge reads it: zero past its end.
        uint8_t countBytes[4] = {};
        for (size_t i = 0; i < 4 && 144 + i < firstSize; ++i) countBytes[i] = data[144 + i];
        const int32_t firstEventChannels = loadI32(countBytes);
        if (!p.addFileMarkers) {
            fuzz::require(out.lastTimestampMatches(), "LastTimestamp matches the blocks written");
            fuzz::require(out.header.EventChannelCount == firstEventChannels,
                          "the event channel count is the first file's");
        } else {
            fuzz::require(out.blocks >= 2 * p.inputPaths.size(), "every file has its two markers");
            fuzz::require(out.lastBlock.Type == kEventBlock && out.lastBlock.Channel == 201,
                          "the last block is a FileStop");
            constexpr double kFortyBits = 1099511627776.0;
            if (out.lastTimestamp - 1.0 < kFortyBits) {
                fuzz::require(static_cast<double>(out.lastBlock.timestamp()) == out.lastTimestamp,
                              "LastTimestamp is the last FileStop's timestamp");
                fuzz::require(
                    static_cast<double>(out.largestWithoutFileStarts) <= out.lastTimestamp,
                    "no block but a FileStart lies past LastTimestamp");
            }
            fuzz::require(out.header.EventChannelCount == std::max(firstEventChannels, 0) + 2,
                          "the event channel count is the first file's plus two");
        }
    }
    fuzz::removeFile(p.outputPath);
    return 0;
}
