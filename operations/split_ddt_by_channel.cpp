#include "operations/split_ddt_by_channel.h"

#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/partial_output.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"
#include "operations/ddt_input.h"
#include "operations/run_events.h"
#include "operations/free_space.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwx {
namespace {

constexpr const char* kCannotOpenOutput = "Cannot open channel data file '%s'";
constexpr const char* kTooManyChannelFiles =
    "The DDT file has %d channels; at most %d channel files can be made at once.";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original DDT file; choose another base output name";
constexpr const char* kInputEndedEarly = "Cannot read file '%s': the file ended early";

#if defined(__SSE2__)
// Turns 8 frames of 8 channels (rows `inStride` samples apart) into 8 frames
// of each of the 8 channels (runs `outStride` samples apart).
void transpose8x8(const uint16_t* in, size_t inStride, uint16_t* out, size_t outStride) {
    auto row = [&](size_t r) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r * inStride));
    };
    const __m128i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const __m128i r4 = row(4), r5 = row(5), r6 = row(6), r7 = row(7);
    // Pairs of frames, then fours, then all eight, channel by channel.
    const __m128i a0 = _mm_unpacklo_epi16(r0, r1), a1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i a2 = _mm_unpacklo_epi16(r2, r3), a3 = _mm_unpackhi_epi16(r2, r3);
    const __m128i a4 = _mm_unpacklo_epi16(r4, r5), a5 = _mm_unpackhi_epi16(r4, r5);
    const __m128i a6 = _mm_unpacklo_epi16(r6, r7), a7 = _mm_unpackhi_epi16(r6, r7);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    const __m128i channel[8] = {
        _mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4), _mm_unpacklo_epi64(b1, b5),
        _mm_unpackhi_epi64(b1, b5), _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
        _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
    for (size_t c = 0; c < 8; ++c) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * outStride), channel[c]);
    }
}
#endif

// Gathers sample j of each of `frameCount` frames into channel j's run of
// `stride` samples. The frames are taken a tile at a time, so that the tile
// stays in the first-level cache while each channel's run is written: going
// frame by frame would write to every channel's run at once, at addresses far
// apart, and thrash the cache. Within a tile, blocks of 8 frames by 8 channels
// are turned round with vector instructions where there are any.
void separateChannels(const uint16_t* frames, size_t frameCount, size_t channels,
                      uint16_t* perChannel, size_t stride) {
    constexpr size_t kTileFrames = 256;
    for (size_t first = 0; first < frameCount; first += kTileFrames) {
        const size_t end = std::min(frameCount, first + kTileFrames);
        size_t vectorEnd = first;    // frames [first, vectorEnd) ...
        size_t vectorChannels = 0;   // ... of channels [0, vectorChannels) are done
#if defined(__SSE2__)
        vectorEnd = first + (end - first) / 8 * 8;
        vectorChannels = channels / 8 * 8;
        for (size_t g = 0; g < vectorChannels; g += 8) {
            for (size_t t = first; t < vectorEnd; t += 8) {
                transpose8x8(frames + t * channels + g, channels, perChannel + g * stride + t,
                             stride);
            }
        }
#endif
        for (size_t j = 0; j < channels; ++j) {
            const uint16_t* in = frames + j;
            uint16_t* out = perChannel + j * stride;
            for (size_t t = j < vectorChannels ? vectorEnd : first; t < end; ++t) {
                out[t] = in[t * channels];
            }
        }
    }
}

}  // namespace

RunResult SplitDdtByChannel::run(RunEvents& host) {
    const SplitDdtByChannelParams& p = params_;
    if (p.inputPath.empty()) return RunResult::Completed;
    base_ = baseNameForRun(p.inputPath, p.baseOutputName);
    const double freeSpace = freeSpaceForOutput(base_);
    return reportRun(host, [&] { return split(host, freeSpace); });
}

RunResult SplitDdtByChannel::split(RunEvents& host, double freeSpace) {
    const SplitDdtByChannelParams& p = params_;

    FileReader input;
    const std::optional<DdtHeader> opened = openDdtInput(input, p.inputPath, host);
    if (!opened) return RunResult::Failed;
    const DdtHeader& header = *opened;
    if (header.ChannelCount > kMostChannelFiles) {
        host.message(formatText(kTooManyChannelFiles, header.ChannelCount, kMostChannelFiles));
        return RunResult::Failed;
    }
    // Every output name is checked before the first one is created.
    const NumberedOutputs names{base_ + "_ch", ".ddt", 1, header.ChannelCount};
    if (const auto clash = OutputGuard({p.inputPath}).firstNumberedClash(names)) {
        host.message(formatText(kOutputIsInput, clash->output.c_str()));
        return RunResult::Failed;
    }

    host.reached(RunPoint::CopyingBegins);
    const auto channels = static_cast<size_t>(header.ChannelCount);
    const uint64_t frameBytes = header.frameSize();
    const uint64_t frames = header.frameCount(input.length());
    if (lacksSpaceFor(input.length(), freeSpace)) {
        host.message(notEnoughSpaceMessage(base_));
        host.reached(RunPoint::CopyingEnds);
        return RunResult::Failed;
    }
    host.progressRange(0, kProgressRange);
    host.progress(0);

    DdtHeader outputHeader = headerForCopy(header);
    outputHeader.ChannelCount = 1;
    const auto headerBytes = outputHeader.encoded();

    RunResult result = RunResult::Completed;
    std::vector<FileWriter> outputs;
    outputs.reserve(channels);
    try {
        for (size_t j = 0; j < channels; ++j) {
            // Whole chunks go straight to the file, so the outputs need no buffers.
            outputs.emplace_back(0);
            const std::string name = channelFileName(base_, static_cast<int64_t>(j) + 1);
            if (!outputs.back().create(name)) {
                host.message(formatText(kCannotOpenOutput, name.c_str()));
                host.progress(0);
                host.reached(RunPoint::CopyingEnds);
                return RunResult::Failed;
            }
            outputs.back().write(headerBytes.data(), headerBytes.size());
        }

        const uint64_t chunkFrames = std::max<uint64_t>(1, p.chunkBytes / frameBytes);
        std::vector<uint16_t> chunk(static_cast<size_t>(std::min(chunkFrames, frames)) * channels);
        std::vector<uint16_t> perChannel(chunk.size());
        ProgressReporter progress(host, kProgressRange);
        input.seek(static_cast<uint64_t>(header.DataOffset));
        uint64_t remaining = frames;
        while (remaining > 0) {
            const auto n = static_cast<size_t>(std::min(remaining, chunkFrames));
            remaining -= n;
            const size_t bytes = n * channels * 2;
            if (input.read(chunk.data(), bytes) < bytes) {
                throw FileError(p.inputPath, formatText(kInputEndedEarly, p.inputPath.c_str()), 0);
            }
            separateChannels(chunk.data(), n, channels, perChannel.data(), n);
            for (size_t j = 0; j < channels; ++j) outputs[j].write(perChannel.data() + j * n, 2 * n);
            progress.update(static_cast<double>(frames - remaining), static_cast<double>(frames));

            host.dispatchPending();
            if (remaining > 0 && host.cancelRequested()) {
                result = RunResult::Cancelled;
                host.progress(0);
                break;
            }
        }
        for (auto& output : outputs) output.close();
    } catch (const FileError& error) {
        host.message(error.what());
        host.progress(0);
        result = RunResult::Failed;
    }
    for (auto& output : outputs) output.abandon();
    if (result == RunResult::Failed) {
        // The outputs as far as written, in whole samples; one whose header did
        // not reach the disk holds nothing and is removed.
        for (size_t j = 0; j < outputs.size(); ++j) {
            const std::string name = channelFileName(base_, static_cast<int64_t>(j) + 1);
            if (!cutToWholeFrames(name, 2)) {
                std::error_code ignored;
                std::filesystem::remove(name, ignored);
            }
        }
    }
    input.close();
    host.reached(RunPoint::CopyingEnds);
    return result;
}

}  // namespace kwx
