#include "numeric/waveform_pca.h"

#include "formats/byte_order.h"
#include "formats/file_writer.h"
#include "formats/text_format.h"
#include "numeric/eigen_sort.h"
#include "operations/run_events.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kwx {
namespace {

constexpr const char* kPcaReadError = "PCA: Channel file reading error: cannot read data block!";
constexpr const char* kPcaStatus = "Calculating PCA vectors for channel %d...";

}  // namespace

int32_t pcaStep(int32_t waveformCount, int32_t limit) {
    if (limit <= 0 || waveformCount <= limit) return 1;
    const double step = std::ceil(static_cast<double>(waveformCount) / limit);
    return step > 1.0 ? static_cast<int32_t>(step) : 1;
}

size_t pcaRecordsPerChunk(int32_t pointsPerWaveform) {
    const size_t points = pointsPerWaveform > 0 ? static_cast<size_t>(pointsPerWaveform) : 0;
    return kPcaReadBufferBytes / (2 * points + 16);
}

WaveformScatter::WaveformScatter(int32_t pointsPerWaveform)
    : points_(pointsPerWaveform), sum_(makeOneBasedVector(points_)), products_(points_) {
    if (points_ < 0 || points_ > kMaxBlockSamples) {
        throw std::invalid_argument("WaveformScatter: points per waveform out of range");
    }
}

void WaveformScatter::add(const uint8_t* sampleBytes) {
    const int p = points_;
    // Samples into a 1-based scratch row; the products are formed in 32 bits
    // (an int16 square always fits) and summed in float64.
    int32_t x[kMaxBlockSamples + 1];
    for (int i = 1; i <= p; ++i) x[i] = loadI16(sampleBytes + 2 * static_cast<size_t>(i - 1));
    for (int i = 1; i <= p; ++i) {
        sum_[i] += x[i];
        double* row = products_[i];
        const int32_t xi = x[i];
        for (int j = i; j <= p; ++j) row[j] += static_cast<double>(xi * x[j]);
    }
    ++used_;
}

OneBasedMatrix WaveformScatter::scatterMatrix() const {
    const int p = points_;
    const double inverseCount = 1.0 / static_cast<double>(used_ > 0 ? used_ : 1);
    OneBasedMatrix a(p);
    for (int i = 1; i <= p; ++i) {
        for (int j = i; j <= p; ++j) {
            a[i][j] = products_[i][j] - sum_[i] * sum_[j] * inverseCount;
            a[j][i] = a[i][j];
        }
    }
    return a;
}

PcaVectorTable principalVectors(OneBasedMatrix scatter, const JacobiNotice& notice) {
    const int p = scatter.size();
    OneBasedVector eigenvalues = makeOneBasedVector(p);
    OneBasedMatrix eigenvectors(p);
    int32_t rotations = 0;
    jacobi(scatter, p, eigenvalues, eigenvectors, rotations, notice);
    eigenSort(eigenvalues, eigenvectors, p);

    PcaVectorTable vectors{};
    const int slots = std::min(p, kPcaVectorSlots);
    for (int k = 0; k < kPcaVectorCount && k < p; ++k) {
        for (int j = 1; j <= slots; ++j) {
            vectors[k][j - 1] = static_cast<float>(eigenvectors[j][k + 1]);
        }
    }
    return vectors;
}

void computeChannelPca(const ChannelPcaJob& job, FileWriter& channelFile,
                       std::vector<uint8_t>& readBuffer, RunEvents& host) {
    const int32_t p = job.pointsPerWaveform;
    const int32_t n = job.waveformCount;
    if (n <= 1 || p < 1 || p > kMaxPcaPoints) return;

    const size_t recordSize = waveformRecordSize(p);
    const size_t chunkRecords = std::min(pcaRecordsPerChunk(p), readBuffer.size() / recordSize);
    if (chunkRecords == 0) return;

    host.progress(0);
    host.status(formatText(kPcaStatus, job.channel));
    const int32_t step = pcaStep(n, job.waveformLimit);

    std::array<uint8_t, kChannelFileHeaderSize> headerBytes{};
    channelFile.readAt(0, headerBytes.data(), headerBytes.size());  // not checked, as before

    WaveformScatter scatter(p);
    uint64_t offset = kChannelFileHeaderSize;
    int64_t position = 0;  // 1-based position of the last record seen
    int64_t remaining = n;
    while (remaining > 0) {
        const size_t records = static_cast<size_t>(
            std::min<int64_t>(remaining, static_cast<int64_t>(chunkRecords)));
        const size_t bytes = records * recordSize;
        if (channelFile.readAt(offset, readBuffer.data(), bytes) < bytes) {
            host.message(kPcaReadError);
            return;
        }
        host.dispatchPending();
        offset += bytes;
        remaining -= static_cast<int64_t>(records);
        for (size_t r = 0; r < records; ++r) {
            ++position;
            if (position % step != 0) continue;
            scatter.add(readBuffer.data() + r * recordSize + kWaveformRecordHeadSize);
        }
    }

    ChannelFileHeader header = ChannelFileHeader::decode(headerBytes.data());
    header.PcaValid = 1;
    const PcaVectorTable vectors = principalVectors(
        scatter.scatterMatrix(),
        [&host](const std::string& text, const std::string& caption) {
            host.notice(text, caption);
        });
    // Slots beyond P keep what the header held (zeros as written).
    for (int k = 0; k < kPcaVectorCount && k < p; ++k) {
        for (int j = 0; j < p; ++j) header.PcaVectors[k][j] = vectors[k][j];
    }
    const auto encoded = header.encoded();
    channelFile.seek(0);
    channelFile.write(encoded.data(), encoded.size());
}

}  // namespace kwx
