#pragma once
// The KWX recording layout: file header, channel-header sections and data
// blocks, with the shared rules every KWX writer applies (recounting the count
// tables, the 40-bit timestamp rule, the last timestamp).

#include "byte_order.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

class FileReader;
class FileWriter;

constexpr size_t kFileHeaderSize = 7504;
constexpr size_t kChannelHeaderSize = 1020;
constexpr size_t kEventChannelHeaderSize = 296;
constexpr size_t kSlowChannelHeaderSize = 296;
constexpr size_t kBlockHeaderSize = 16;

constexpr int kCountRows = 130;   // spike channels 0..129 in the count tables
constexpr int kCountedUnits = 5;  // units 0..4 are counted
constexpr int kEventCountCells = 512;
constexpr int kSlowCountBase = 300;  // EventCounts[300 + s] totals slow channel s
constexpr int kMaxBlockSamples = 512;
constexpr int kMaxSpikeChannel = 128;
constexpr int kMaxEventChannel = 511;
constexpr int kMaxSlowChannel = 127;

enum BlockType : int16_t {
    kSpikeBlock = 1,
    kEventBlock = 4,
    kContinuousBlock = 5,
};

struct KwxFileHeader {
    // The header as read; bytes without a field below are carried through unchanged.
    std::array<uint8_t, kFileHeaderSize> raw{};

    std::array<char, 128> Comment{};
    int32_t TickRate = 0;
    int32_t SpikeChannelCount = 0;
    int32_t EventChannelCount = 0;
    int32_t SlowChannelCount = 0;
    int32_t PointsPerWaveform = 0;
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t EventWaveformMode = 0;
    int32_t WaveformRate = 0;
    double LastTimestamp = 0.0;
    uint8_t SlowSampleBits = 0;
    int32_t TimestampCounts[kCountRows][kCountedUnits] = {};
    int32_t WaveformCounts[kCountRows][kCountedUnits] = {};
    int32_t EventCounts[kEventCountCells] = {};

    static KwxFileHeader decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
    std::array<uint8_t, kFileHeaderSize> encoded() const;

    void resetCounts();
    // Offset of the first data block, when every header section is present.
    uint64_t dataOffset() const;
};

// Spike channel header: opaque, copied whole.
struct KwxChannelHeader {
    std::array<uint8_t, kChannelHeaderSize> raw{};
};

struct KwxEventChannelHeader {
    std::array<uint8_t, kEventChannelHeaderSize> raw{};
    std::array<char, 32> Name{};
    int32_t Channel = 0;

    static KwxEventChannelHeader decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
    std::string name() const;
};

struct KwxSlowChannelHeader {
    std::array<uint8_t, kSlowChannelHeaderSize> raw{};
    int32_t DigitizingFrequency = 0;
    int32_t Gain = 0;
    int32_t Enabled = 0;
    int32_t PreAmpGain = 0;

    static KwxSlowChannelHeader decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
};

struct KwxBlockHeader {
    int16_t Type = 0;
    uint16_t TimestampHigh = 0;
    uint32_t TimestampLow = 0;
    int16_t Channel = 0;
    int16_t Unit = 0;
    int16_t WaveformCount = 0;
    int16_t WordsPerWaveform = 0;

    // Inline: every walk decodes, and most encode, one header per block.
    static KwxBlockHeader decode(const uint8_t* bytes) {
        KwxBlockHeader h;
        h.Type = loadI16(bytes);
        h.TimestampHigh = loadU16(bytes + 2);
        h.TimestampLow = loadU32(bytes + 4);
        h.Channel = loadI16(bytes + 8);
        h.Unit = loadI16(bytes + 10);
        h.WaveformCount = loadI16(bytes + 12);
        h.WordsPerWaveform = loadI16(bytes + 14);
        return h;
    }
    void encode(uint8_t* bytes) const {
        storeI16(bytes, Type);
        storeU16(bytes + 2, TimestampHigh);
        storeU32(bytes + 4, TimestampLow);
        storeI16(bytes + 8, Channel);
        storeI16(bytes + 10, Unit);
        storeI16(bytes + 12, WaveformCount);
        storeI16(bytes + 14, WordsPerWaveform);
    }

    // WaveformCount x WordsPerWaveform as a signed 32-bit product, or 0 when
    // WaveformCount is below 1. Not range-checked.
    int32_t declaredSampleCount() const {
        if (WaveformCount < 1) return 0;
        return static_cast<int32_t>(WaveformCount) * static_cast<int32_t>(WordsPerWaveform);
    }
    // TimestampHigh (zero-extended) x 2^32 + TimestampLow.
    int64_t timestamp() const {
        return static_cast<int64_t>((static_cast<uint64_t>(TimestampHigh) << 32) | TimestampLow);
    }
    // Stores bits 0..31 in TimestampLow and bits 32..39 in TimestampHigh.
    void setTimestamp40(int64_t ticks) {
        const auto bits = static_cast<uint64_t>(ticks);
        TimestampLow = static_cast<uint32_t>(bits);
        TimestampHigh = static_cast<uint16_t>((bits >> 32) & 0xFF);
    }
};

// TickRate x seconds in double precision, truncated toward zero; clamped to
// the int64 range so that no input value is undefined.
int64_t secondsToTicks(int32_t tickRate, double seconds);

// Adds one written (or, for the channel files, read) block to the count tables.
inline void countBlock(KwxFileHeader& header, const KwxBlockHeader& block, int32_t sampleCount);

// The largest block timestamp an output accounts for; LastTimestamp is one more.
class LargestTimestamp {
public:
    void see(int64_t ticks) {
        if (ticks >= largest_) largest_ = ticks;
    }
    int64_t value() const { return largest_; }
    double lastTimestamp() const { return static_cast<double>(largest_) + 1.0; }

private:
    int64_t largest_ = 0;
};

// Reads the 7504-byte file header; false when the source ends inside it
// (the header then holds what was read, zero-padded).
bool readFileHeader(FileReader& source, KwxFileHeader& header);
void writeFileHeader(FileWriter& output, const KwxFileHeader& header);

// Byte count of the spike, event and slow channel-header sections that follow
// the file header (negative counts count as none).
uint64_t channelSectionsSize(const KwxFileHeader& header);

// Copies the channel-header sections from the source (standing after its file
// header) to the output; copies what the source holds when it ends early.
// Returns the source offset of the first data block.
uint64_t copyChannelHeaderSections(FileReader& source, FileWriter& output,
                                   const KwxFileHeader& header);

// Sets LastTimestamp and rewrites the header at offset 0 (the output then
// stands right after it).
void rewriteFileHeader(FileWriter& output, KwxFileHeader& header, const LargestTimestamp& largest);

namespace detail {
// Counts wrap like the 32-bit cells they are.
inline void addToCell(int32_t& cell, int32_t amount) {
    cell = static_cast<int32_t>(static_cast<uint32_t>(cell) + static_cast<uint32_t>(amount));
}
}  // namespace detail

inline void countBlock(KwxFileHeader& header, const KwxBlockHeader& block, int32_t sampleCount) {
    const int channel = block.Channel;
    switch (block.Type) {
        case kSpikeBlock:
            if (channel < 0 || channel >= kCountRows) return;
            if (block.Unit < 0 || block.Unit >= kCountedUnits) return;
            detail::addToCell(header.TimestampCounts[channel][block.Unit], 1);
            if (sampleCount > 0) detail::addToCell(header.WaveformCounts[channel][block.Unit], 1);
            return;
        case kEventBlock:
            if (channel < 0 || channel >= kEventCountCells) return;
            detail::addToCell(header.EventCounts[channel], 1);
            return;
        case kContinuousBlock:
            if (channel < 0 || channel > kMaxSlowChannel) return;
            detail::addToCell(header.EventCounts[kSlowCountBase + channel], sampleCount);
            return;
        default: return;
    }
}

}  // namespace kwx
