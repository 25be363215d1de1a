#pragma once
// The PCA of the channel files a run has just written: each file's waveform
// records are read back in chunks of about 4 MiB, every s-th one goes into the
// scatter matrix, and its first four eigenvectors go into the file's header.
// The maths is numeric/waveform_pca.h; this part reads, writes and reports.

#include "formats/channel_file_format.h"
#include "numeric/one_based.h"
#include "operations/run_events.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kwx {

class FileWriter;
class WaveformScatter;

constexpr size_t kPcaReadBufferBytes = 4194304;
// The header has 128 slots per vector; longer waveforms get no vectors.
constexpr int32_t kMaxPcaPoints = kPcaVectorSlots;

// Records one chunk holds: floor(4 MiB / (2 x P + 16)).
size_t pcaRecordsPerChunk(int32_t pointsPerWaveform);

// Sets PcaValid and fills slots 0..P-1 of the first min(4, P) vectors with the
// eigenvectors of `scatter` by decreasing eigenvalue, as float32; every other
// slot keeps what `header` held. When the eigen routine does not converge the
// user gets its notice and the vectors are stored as they stand.
void storePcaVectors(ChannelFileHeader& header, OneBasedMatrix scatter, RunEvents& host);

// The PCA of the channel files of one run, which share one read buffer.
class ChannelPca {
public:
    // mostRecords: the largest RecordCount among the files; no chunk needs more.
    ChannelPca(int32_t pointsPerWaveform, int32_t mostRecords, int32_t waveformLimit,
               RunEvents& host);
    ~ChannelPca();

    // Shows "Calculating PCA vectors for channel %d...", reads the file's
    // records back (one pending event dispatched per chunk) and rewrites its
    // header with the vectors. Files with fewer than two waveforms, and
    // waveforms longer than 128 points, are left alone. A short read shows
    // "PCA: Channel file reading error: cannot read data block!" and leaves the
    // header as it was; system failures throw FileError.
    void run(int channel, int32_t waveformCount, FileWriter& channelFile);

private:
    std::optional<WaveformScatter> readScatter(int32_t waveformCount, FileWriter& channelFile);
    void addChunk(const uint8_t* records, size_t count, int64_t& position, int32_t step,
                  WaveformScatter& scatter) const;

    int32_t points_;
    size_t recordSize_;
    size_t chunkRecords_ = 0;
    int32_t waveformLimit_;
    RunEvents& host_;
    std::vector<uint8_t> readBuffer_;
};

}  // namespace kwx
