/*
 * Reads a channel file's waveform records back, accumulates a sample of them into a scatter matrix
 * and stores the leading eigenvectors in the file's header. The constructor sizes one buffer that
 * each later run reuses, or leaves the chunk size at 0, which turns run into a no-op. Within run
 * the old header bytes are read first, then the records, and the header is rewritten only once the
 * vectors are ready.
 */
#include "operations/internal/channel_pca.h"

#include "formats/byte_order.h"
#include "formats/file_writer.h"
#include "formats/text_format.h"
#include "numeric/waveform_pca.h"

#include <algorithm>
#include <array>

namespace kwx {
namespace {

constexpr const char* kPcaStatus = "Calculating PCA vectors for channel %d...";
constexpr const char* kPcaReadError = "PCA: Channel file reading error: cannot read data block!";
constexpr const char* kNoConvergenceText = "Too many iterations in routine jacobi";
constexpr const char* kNoConvergenceCaption = "Message";

bool pcaPossible(int32_t points) { return points >= 1 && points <= kMaxPcaPoints; }

}  // namespace

size_t pcaRecordsPerChunk(int32_t pointsPerWaveform) {
    const size_t points = pointsPerWaveform > 0 ? static_cast<size_t>(pointsPerWaveform) : 0;
    // With 32 points the divisor is 80 bytes, so a chunk holds 4194304 / 80 = 52428 whole records.
    return kPcaReadBufferBytes / (2 * points + 16);
}

void storePcaVectors(ChannelFileHeader& header, OneBasedMatrix scatter, RunEvents& host) {
    // The size is taken before the matrix is moved from.
    const int p = scatter.size();
    const PrincipalAxes axes = principalAxes(std::move(scatter));
    if (axes.outcome == JacobiOutcome::TooManySweeps) {
        host.notice(kNoConvergenceText, kNoConvergenceCaption);
    }
    header.PcaValid = 1;
    const int slots = std::min(p, kPcaVectorSlots);
    for (int k = 0; k < kPcaVectorCount && k < p; ++k) {
        for (int j = 1; j <= slots; ++j) {
            // The matrices count from 1 and the header from 0: component j of eigenvector k + 1
            // sits in column k + 1 and goes to slot j - 1.
            header.PcaVectors[k][j - 1] = static_cast<float>(axes.vectors[j][k + 1]);
        }
    }
}

ChannelPca::ChannelPca(int32_t pointsPerWaveform, int32_t mostRecords, int32_t waveformLimit,
                       RunEvents& host)
    : points_(pointsPerWaveform),
      recordSize_(waveformRecordSize(pointsPerWaveform)),
      waveformLimit_(waveformLimit),
      host_(host) {
    // Leaving here keeps chunkRecords_ at 0, which run tests before it touches the empty buffer.
    if (!pcaPossible(points_) || mostRecords < 1) return;
    // Small runs need no 4 MiB buffer; every file is still read in the same chunks.
    chunkRecords_ = std::min(pcaRecordsPerChunk(points_), static_cast<size_t>(mostRecords));
    readBuffer_.resize(chunkRecords_ * recordSize_);
}

ChannelPca::~ChannelPca() = default;

void ChannelPca::run(int channel, int32_t waveformCount, FileWriter& channelFile) {
    if (waveformCount <= 1 || chunkRecords_ == 0) return;
    host_.progress(0);
    host_.status(formatText(kPcaStatus, channel));

    std::array<uint8_t, kChannelFileHeaderSize> headerBytes{};
    channelFile.readAt(0, headerBytes.data(), headerBytes.size());  // not checked
    const std::optional<WaveformScatter> scatter = readScatter(waveformCount, channelFile);
    if (!scatter) {
        host_.notice(kPcaReadError);  // the other channels still get their vectors
        return;
    }
    ChannelFileHeader header = ChannelFileHeader::decode(headerBytes.data());
    storePcaVectors(header, scatter->scatterMatrix(), host_);
    const auto encoded = header.encoded();
    channelFile.seek(0);
    channelFile.write(encoded.data(), encoded.size());
}

// The records follow the header; empty when a chunk comes back short.
std::optional<WaveformScatter> ChannelPca::readScatter(int32_t waveformCount,
                                                       FileWriter& channelFile) {
    const int32_t step = pcaStep(waveformCount, waveformLimit_);
    WaveformScatter scatter(points_);
    uint64_t offset = kChannelFileHeaderSize;
    int64_t position = 0;  // 1-based position of the last record seen
    int64_t remaining = waveformCount;
    while (remaining > 0) {
        const size_t records =
            static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(chunkRecords_)));
        const size_t bytes = records * recordSize_;
        // A short chunk discards the sums gathered so far, so no vectors come from part of a file.
        if (channelFile.readAt(offset, readBuffer_.data(), bytes) < bytes) return std::nullopt;
        host_.dispatchPending();
        offset += bytes;
        remaining -= static_cast<int64_t>(records);
        addChunk(readBuffer_.data(), records, position, step, scatter);
    }
    return scatter;
}

void ChannelPca::addChunk(const uint8_t* records, size_t count, int64_t& position, int32_t step,
                          WaveformScatter& scatter) const {
    // The constructor lets through at most kMaxPcaPoints points, so a waveform fits this array.
    std::array<int16_t, kMaxPcaPoints> samples;
    const size_t points = static_cast<size_t>(points_);
    for (size_t r = 0; r < count; ++r) {
        // The position carries over between chunks, so the sampling does not restart: with a step
        // of 3 and chunks of 4 records, the first chunk gives record 3 and the second record 6.
        if (++position % step != 0) continue;
        const uint8_t* bytes = records + r * recordSize_ + kWaveformRecordHeadSize;
        for (size_t i = 0; i < points; ++i) samples[i] = loadI16(bytes + 2 * i);
        scatter.add({samples.data(), points});
    }
}

}  // namespace kwx
