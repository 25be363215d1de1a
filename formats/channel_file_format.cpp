/*
 * Translates between the channel file's structures and their bytes, with fixed offsets for the
 * header and a size computed from the points per waveform for the records. Decoding and encoding
 * the header use the same offsets, so a field that moves has to move in one place. Records and
 * list entries are only encoded here, from a block header and its samples. All of it works on
 * memory the caller provides, and file access is left to the caller.
 */
#include "channel_file_format.h"

#include "byte_order.h"

#include <algorithm>
#include <cstring>

namespace kwx {
namespace {

constexpr size_t kFormatTagAt = 512;
constexpr size_t kChannelAt = 516;
constexpr size_t kRecordCountAt = 520;
constexpr size_t kPointsPerWaveformAt = 524;
constexpr size_t kTickRateAt = 528;
constexpr size_t kWaveformRateAt = 532;
constexpr size_t kPcaValidAt = 536;
constexpr size_t kPcaVectorsAt = 540;

// The vectors lie one after another, 128 floats each: vector 1 starts at 540 + 4 * 128 = 1052, and
// the last slot (3, 127) starts at 2584 and ends at 2588.
size_t pcaSlotOffset(int vector, int slot) {
    return kPcaVectorsAt +
           4 * (static_cast<size_t>(vector) * kPcaVectorSlots + static_cast<size_t>(slot));
}

}  // namespace

void ChannelFileHeader::setHeaderFilePath(const std::string& path) {
    // Clearing first removes the rest of a longer earlier path and leaves the terminating NUL,
    // since at most 511 bytes are copied.
    HeaderFilePath.fill('\0');
    const size_t kept = std::min(path.size(), kHeaderFilePathSize - 1);
    std::memcpy(HeaderFilePath.data(), path.data(), kept);
}

std::string ChannelFileHeader::headerFilePath() const {
    // A decoded field may hold no NUL; the search then stops at the end of the array and all 512
    // characters are returned.
    const auto end = std::find(HeaderFilePath.begin(), HeaderFilePath.end(), '\0');
    return std::string(HeaderFilePath.begin(), end);
}

ChannelFileHeader ChannelFileHeader::decode(const uint8_t* bytes) {
    ChannelFileHeader h;
    std::memcpy(h.HeaderFilePath.data(), bytes, kHeaderFilePathSize);
    h.FormatTag = loadI32(bytes + kFormatTagAt);
    h.Channel = loadI32(bytes + kChannelAt);
    h.RecordCount = loadI32(bytes + kRecordCountAt);
    h.PointsPerWaveform = loadI32(bytes + kPointsPerWaveformAt);
    h.TickRate = loadI32(bytes + kTickRateAt);
    h.WaveformRate = loadI32(bytes + kWaveformRateAt);
    h.PcaValid = loadI32(bytes + kPcaValidAt);
    for (int k = 0; k < kPcaVectorCount; ++k) {
        for (int j = 0; j < kPcaVectorSlots; ++j) {
            h.PcaVectors[k][j] = loadF32(bytes + pcaSlotOffset(k, j));
        }
    }
    return h;
}

void ChannelFileHeader::encode(uint8_t* bytes) const {
    // Zeroes the bytes no field covers; encoded() relies on this too, as its array starts
    // uninitialized.
    std::memset(bytes, 0, kChannelFileHeaderSize);
    std::memcpy(bytes, HeaderFilePath.data(), kHeaderFilePathSize);
    storeI32(bytes + kFormatTagAt, FormatTag);
    storeI32(bytes + kChannelAt, Channel);
    storeI32(bytes + kRecordCountAt, RecordCount);
    storeI32(bytes + kPointsPerWaveformAt, PointsPerWaveform);
    storeI32(bytes + kTickRateAt, TickRate);
    storeI32(bytes + kWaveformRateAt, WaveformRate);
    storeI32(bytes + kPcaValidAt, PcaValid);
    for (int k = 0; k < kPcaVectorCount; ++k) {
        for (int j = 0; j < kPcaVectorSlots; ++j) {
            storeF32(bytes + pcaSlotOffset(k, j), PcaVectors[k][j]);
        }
    }
}

std::array<uint8_t, kChannelFileHeaderSize> ChannelFileHeader::encoded() const {
    std::array<uint8_t, kChannelFileHeaderSize> bytes;
    encode(bytes.data());
    return bytes;
}

size_t waveformRecordSize(int32_t pointsPerWaveform) {
    // A negative count is taken as 0 before the cast, which would otherwise make it huge. 32
    // points give 72 bytes, 0 or fewer give the 8-byte head alone.
    const size_t points = pointsPerWaveform > 0 ? static_cast<size_t>(pointsPerWaveform) : 0;
    return kWaveformRecordHeadSize + 2 * points;
}

void encodeWaveformRecord(const KwxBlockHeader& block, const uint8_t* sampleBytes,
                          int32_t sampleCount, int32_t pointsPerWaveform, uint8_t* out) {
    storeI16(out, block.Unit);
    storeU16(out + 2, block.TimestampHigh);
    storeU32(out + 4, block.TimestampLow);
    const size_t points = pointsPerWaveform > 0 ? static_cast<size_t>(pointsPerWaveform) : 0;
    const size_t available = sampleCount > 0 ? static_cast<size_t>(sampleCount) : 0;
    // With 32 points and a block of 20 samples, 40 bytes are copied and 24 zeroed; a block of 40
    // samples is cut to 32. The samples are copied as stored, with no byte order conversion.
    const size_t copied = std::min(points, available);
    std::memcpy(out + kWaveformRecordHeadSize, sampleBytes, 2 * copied);
    std::memset(out + kWaveformRecordHeadSize + 2 * copied, 0, 2 * (points - copied));
}

void encodeWaveformListEntry(const KwxBlockHeader& block, uint8_t* out) {
    storeI16(out, block.Unit);
    storeI16(out + 2, 1);
    storeU32(out + 4, 0);
    storeU32(out + 8, block.TimestampLow);
    storeF32(out + 12, 0.0f);
}

}  // namespace kwx
