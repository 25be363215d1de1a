#include "operations/split_ddt_by_channel.h"

#include "formats/ddt_format.h"
#include "formats/ddt_output.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"
#include "operations/internal/ddt_split_run.h"
#include "operations/internal/numbered_outputs.h"

#include <algorithm>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwx {
namespace {

constexpr const char* kTooManyChannelFiles =
    "The DDT file has %d channels; at most %d channel files can be made at once.";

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
    const __m128i channel[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4),
                                _mm_unpacklo_epi64(b1, b5), _mm_unpackhi_epi64(b1, b5),
                                _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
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
        size_t vectorEnd = first;   // frames [first, vectorEnd) ...
        size_t vectorChannels = 0;  // ... of channels [0, vectorChannels) are done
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

// One split: every output created with its header, then the input read once.
class ChannelSplitRun : public DdtSplitRun {
public:
    ChannelSplitRun(const SplitDdtByChannelParams& params, std::string base, RunEvents& host)
        : DdtSplitRun(params.inputPath, std::move(base), SplitDdtByChannel::kProgressRange, host),
          chunkBytes_(params.chunkBytes),
          sync_(params.sync) {}

private:
    Outcome accept() override {
        if (header_.ChannelCount <= SplitDdtByChannel::kMostChannelFiles) return Outcome::Done;
        return stopWith(host_, formatText(kTooManyChannelFiles, header_.ChannelCount,
                                          SplitDdtByChannel::kMostChannelFiles));
    }

    NumberedOutputs outputNames() const override {
        return channelDdtNames(base_, header_.ChannelCount);
    }

    Outcome writeOutputs() override {
        const Outcome created = createOutputs();
        if (created != Outcome::Done) return created;
        const Outcome copied = copySamples();
        for (DdtOutput& output : outputs_) output.finish();
        return copied;
    }

    void closeOutputs() override { outputs_.clear(); }

    // All outputs exist, each with its header, before the first sample is
    // copied. As far as written, they keep whole samples; one whose header did
    // not reach the disk is removed.
    Outcome createOutputs() {
        DdtHeader outputHeader = headerForCopy(header_);
        outputHeader.ChannelCount = 1;
        const auto channels = static_cast<size_t>(header_.ChannelCount);
        outputs_.reserve(channels);
        const NumberedOutputs names = outputNames();
        for (size_t j = 0; j < channels; ++j) {
            const std::string name = names.name(static_cast<int64_t>(j) + 1);
            // Whole chunks go straight to the file, so the outputs need no buffers.
            DdtOutput& output = outputs_.emplace_back(OnFailure::KeepWhole, sync_, 0);
            if (!output.create(name)) return cannotOpenOutput(name);
            output.writeHeader(outputHeader);
        }
        return Outcome::Done;
    }

    // The input once, front to back, a chunk at a time; each chunk's samples
    // are appended to each output.
    Outcome copySamples() {
        const auto channels = static_cast<size_t>(header_.ChannelCount);
        const uint64_t chunkFrames = std::max<uint64_t>(1, chunkBytes_ / header_.frameSize());
        std::vector<uint16_t> chunk(static_cast<size_t>(std::min(chunkFrames, frames_)) * channels);
        std::vector<uint16_t> perChannel(chunk.size());
        source_.seek(static_cast<uint64_t>(header_.DataOffset));
        for (uint64_t remaining = frames_; remaining > 0;) {
            const auto n = static_cast<size_t>(std::min(remaining, chunkFrames));
            remaining -= n;
            readWhole(chunk.data(), n * channels * 2);
            separateChannels(chunk.data(), n, channels, perChannel.data(), n);
            for (size_t j = 0; j < channels; ++j) {
                outputs_[j].writeFrames(perChannel.data() + j * n, 2 * n);
            }
            const Outcome piece = pieceDone(remaining);
            if (piece != Outcome::Done) return piece;
        }
        return Outcome::Done;
    }

    void readWhole(void* data, size_t bytes) {
        if (source_.read(data, bytes) < bytes) inputEndedEarly();
    }

    const uint64_t chunkBytes_;
    const Sync sync_;
    std::vector<DdtOutput> outputs_;
};

}  // namespace

RunResult SplitDdtByChannel::run(RunEvents& host) {
    base_ = baseNameForRun(params_.inputPath, params_.baseOutputName);
    return reportRun(host, [&] { return ChannelSplitRun(params_, base_, host).run(); });
}

}  // namespace kwx
