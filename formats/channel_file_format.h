#pragma once
// The per-channel waveform file written for the spike-sorting application:
// a 5660-byte channel file header, RecordCount waveform records of
// 8 + 2 x PointsPerWaveform bytes, then RecordCount 16-byte waveform list entries.

#include "kwx_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

constexpr size_t kChannelFileHeaderSize = 5660;
constexpr size_t kHeaderFilePathSize = 512;
constexpr int32_t kChannelFileFormatTag = 200;
constexpr int kPcaVectorCount = 4;
constexpr int kPcaVectorSlots = 128;
constexpr size_t kWaveformRecordHeadSize = 8;
constexpr size_t kWaveformListEntrySize = 16;
// Spike channels 1..128 get channel files; channel 0 never does.
constexpr int kFirstChannelFileChannel = 1;
constexpr int kLastChannelFileChannel = 128;

using PcaVectorTable = std::array<std::array<float, kPcaVectorSlots>, kPcaVectorCount>;

struct ChannelFileHeader {
    // NUL-terminated, rest zero; setHeaderFilePath cuts a longer path to 511 bytes.
    std::array<char, kHeaderFilePathSize> HeaderFilePath{};
    int32_t FormatTag = kChannelFileFormatTag;
    int32_t Channel = 0;
    int32_t RecordCount = 0;
    int32_t PointsPerWaveform = 0;
    int32_t TickRate = 0;
    int32_t WaveformRate = 0;
    int32_t PcaValid = 0;
    PcaVectorTable PcaVectors{};
    // Bytes 2588..5659 are always written as zero.

    void setHeaderFilePath(const std::string& path);
    std::string headerFilePath() const;

    static ChannelFileHeader decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
    std::array<uint8_t, kChannelFileHeaderSize> encoded() const;
};

// 8 + 2 x pointsPerWaveform.
size_t waveformRecordSize(int32_t pointsPerWaveform);

// One waveform record: the block's Unit, TimestampHigh and TimestampLow as
// stored, then its first pointsPerWaveform samples; a block with fewer samples
// leaves the rest of the record zero. `out` holds waveformRecordSize bytes.
void encodeWaveformRecord(const KwxBlockHeader& block, const uint8_t* sampleBytes,
                          int32_t sampleCount, int32_t pointsPerWaveform, uint8_t* out);

// One waveform list entry: Unit, Flag 1, 4 zero bytes, TimestampLow, Value 0.0f.
void encodeWaveformListEntry(const KwxBlockHeader& block, uint8_t* out);

}  // namespace kwx
