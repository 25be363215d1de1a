#pragma once
// The first four principal components of one channel file's waveforms, stored
// in its channel file header: subsampled sums of the waveforms, the scatter
// matrix, its eigenvectors by decreasing eigenvalue.

#include "formats/channel_file_format.h"
#include "numeric/jacobi.h"
#include "numeric/one_based.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kwx {

class FileWriter;
class RunEvents;

constexpr size_t kPcaReadBufferBytes = 4194304;
constexpr int32_t kDefaultPcaWaveformLimit = 10000;
// The header has 128 slots per vector; longer waveforms get no vectors.
constexpr int32_t kMaxPcaPoints = kPcaVectorSlots;

// Every s-th waveform is used (1-based positions that are multiples of s), so
// that at most `limit` waveforms are used; a limit of 0 or below uses all.
int32_t pcaStep(int32_t waveformCount, int32_t limit);

// Records the run's read buffer holds: floor(4 MiB / (2 x P + 16)).
size_t pcaRecordsPerChunk(int32_t pointsPerWaveform);

// Sums and sums of products of the waveforms used.
class WaveformScatter {
public:
    explicit WaveformScatter(int32_t pointsPerWaveform);

    // Adds one waveform of P little-endian int16 samples.
    void add(const uint8_t* sampleBytes);
    int64_t usedCount() const { return used_; }

    // S - sum x sum' / m (m = 1 when nothing was used): m times the sample
    // covariance matrix, symmetric, 1-based.
    OneBasedMatrix scatterMatrix() const;

private:
    int32_t points_;
    int64_t used_ = 0;
    OneBasedVector sum_;
    OneBasedMatrix products_;  // filled for row <= column
};

// Eigenvectors of the scatter matrix for the four largest eigenvalues, as
// float32; slots from P on, and vectors beyond the P-th, stay zero.
PcaVectorTable principalVectors(OneBasedMatrix scatter, const JacobiNotice& notice);

// What the channel-files run knows about one channel file.
struct ChannelPcaJob {
    int channel = 0;                  // 1..128
    int32_t pointsPerWaveform = 0;    // P, from the recording's file header
    int32_t waveformCount = 0;        // N, the file's RecordCount
    int32_t waveformLimit = kDefaultPcaWaveformLimit;
};

// Reads the channel file's records back through `readBuffer` (at least
// pcaRecordsPerChunk(P) records of 2 x P + 8 bytes), dispatching one pending
// event per chunk, and rewrites its header with PcaValid 1 and the vectors.
// Channels with fewer than two waveforms, or P above 128, are left alone.
// A short read shows "PCA: Channel file reading error: cannot read data block!"
// and leaves the header as it was; system failures throw FileError.
void computeChannelPca(const ChannelPcaJob& job, FileWriter& channelFile,
                       std::vector<uint8_t>& readBuffer, RunEvents& host);

}  // namespace kwx
