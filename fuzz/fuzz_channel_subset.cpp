// Fuzz target: save a subset of channels of a fuzzed recording, with the
// channel set, the start and end (times or events) and the analog flag fuzzed.
// Invariants: the input keeps every byte; a completed run leaves its output;
// any output holds whole, valid blocks under a header whose count tables and
// LastTimestamp match them, only spike channels of the set (for a range) and
// no continuous block without the analog flag.

#include "fuzz_support.h"
#include "operations/channel_subset.h"

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    ChannelSubsetParams p;
    const uint8_t modes = params.byte();
    p.channels = (modes & 1) != 0 ? ChannelChoice::List : ChannelChoice::Range;
    p.start = ((modes >> 1) & 1) != 0 ? StretchStart::AtEvent : StretchStart::AtTime;
    constexpr StretchEnd kEnds[] = {StretchEnd::AtFileEnd, StretchEnd::AtTime, StretchEnd::AtEvent};
    p.end = kEnds[((modes >> 2) & 3) % 3];
    p.saveAnalog = ((modes >> 4) & 1) != 0;
    p.fromChannel = static_cast<int8_t>(params.byte());
    p.toChannel = static_cast<int8_t>(params.byte());
    p.channelListText = params.text(12);
    p.startSeconds = params.smallDouble(0.5);
    p.endSeconds = params.smallDouble(0.5);
    p.startEventChannel = params.byte() % 5;
    p.endEventChannel = params.byte() % 5;
    p.inputPath = fuzz::scratchPath("channels-in.kwx");
    p.outputPath = fuzz::scratchPath("channels-out.kwx");
    fuzz::writeBytes(p.inputPath, data, size);

    RunEvents host;
    const RunResult result = ChannelSubset(p).run(host);

    fuzz::require(fuzz::sameBytes(p.inputPath, data, size), "the input is unchanged");
    const fuzz::KwxOutputCheck out = fuzz::checkKwxOutput(p.outputPath);
    if (result == RunResult::Completed)
        fuzz::require(out.exists, "a completed run leaves its output");
    if (out.exists && size >= kFileHeaderSize) {
        fuzz::require(out.blocksWellFormed, "the output holds whole, valid blocks");
        fuzz::require(out.countsMatch, "the count tables match the blocks written");
        fuzz::require(out.lastTimestampMatches(), "LastTimestamp matches the blocks written");
        if (!p.saveAnalog) fuzz::require(out.continuousBlocks == 0, "no analog block kept");
        if (p.channels == ChannelChoice::Range && out.spikeBlocks > 0) {
            fuzz::require(
                out.lowestSpikeChannel >= p.fromChannel && out.highestSpikeChannel <= p.toChannel,
                "only spike channels of the range are kept");
        }
    }
    fuzz::removeFile(p.outputPath);
    return 0;
}
