// Fuzz target: split a fuzzed DDT file into one file per channel, in fuzzed
// chunk sizes.
// Invariants: the input keeps every byte; a completed run leaves N files, each
// the input's header with ChannelCount 1 and DataOffset 432 followed by every
// sample of its channel; a failed run leaves only outputs of whole samples.

#include "formats/byte_order.h"
#include "fuzz_support.h"
#include "operations/split_ddt_by_channel.h"

#include <cstring>

using namespace kwx;

// The parameters have to be drawn before size is used: the reader holds size by reference and each
// byte it takes shortens the recording that is written and compared below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    SplitDdtByChannelParams p;
    p.chunkBytes = params.uint16();
    const std::string input = fuzz::scratchPath("bychannel-in.ddt");
    const std::string base = fuzz::scratchPath("bychannel-out");
    p.inputPath = input;
    p.baseOutputName = base;
    fuzz::writeBytes(input, data, size);

    RunEvents host;
    const RunResult result = SplitDdtByChannel(p).run(host);

    fuzz::require(fuzz::sameBytes(input, data, size), "the input is unchanged");
    // Bytes 16 to 19 hold ChannelCount, which fuzzed input can set to anything. The clamp keeps
    // both loops below to at most 1000 file names; a negative count or a short header gives none.
    const int32_t channels =
        size >= kDdtHeaderSize ? std::max(0, std::min(loadI32(data + 16), 1000)) : 0;
    if (result == RunResult::Completed && size >= kDdtHeaderSize) {
        const DdtHeader in = DdtHeader::decode(data);
        const uint64_t frames = in.frameCount(size);
        for (int32_t j = 0; j < channels; ++j) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_ch%03d.ddt", j + 1);
            const fuzz::DdtOutputCheck out = fuzz::checkDdtOutput(base + suffix);
            fuzz::require(out.exists && out.wellFormed, "every channel file is complete");
            fuzz::require(out.frames == frames, "every channel file holds every frame");
            // The expected header is the input's own bytes with two fields replaced, DataOffset at
            // 4 and ChannelCount at 16, so a change to any other header byte is caught too.
            std::vector<uint8_t> header(data, data + kDdtHeaderSize);
            storeI32(header.data() + 4, 432);
            storeI32(header.data() + 16, 1);
            fuzz::require(std::memcmp(out.bytes.data(), header.data(), kDdtHeaderSize) == 0,
                          "the input's header with ChannelCount 1 and DataOffset 432");
            // Samples take 2 bytes and lie interleaved by frame. With 3 channels a frame is 6
            // bytes, so for j = 1 sample t = 2 lies at DataOffset + 2 + 12.
            const uint8_t* samples = data + in.DataOffset + 2 * static_cast<size_t>(j);
            for (uint64_t t = 0; t < frames; ++t) {
                fuzz::require(std::memcmp(out.bytes.data() + kDdtHeaderSize + 2 * t,
                                          samples + t * in.frameSize(), 2) == 0,
                              "each sample lands in its channel's file");
            }
        }
    } else {
        for (int32_t j = 0; j < channels; ++j) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_ch%03d.ddt", j + 1);
            const fuzz::DdtOutputCheck out = fuzz::checkDdtOutput(base + suffix);
            // A failed run may leave a file absent or empty, but one with any bytes needs its
            // whole header.
            if (out.exists && out.size > 0) {
                fuzz::require(out.wellFormed, "an output of a failed run holds whole samples");
            }
        }
    }
    fuzz::removeScratchFilesStartingWith("bychannel-out");
    return 0;
}
