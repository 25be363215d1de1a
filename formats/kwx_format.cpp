/*
 * Translates the file header and the event and slow channel headers between stored bytes and
 * structs, and reads, writes and copies header sections. Each struct keeps the bytes it was
 * decoded from in raw; encode() lays these down first and the fields over them, so bytes that no
 * field covers survive a round trip. The three channel counts of the file header fix the size of
 * the sections after it, and with that the offset where the blocks begin.
 */
#include "kwx_format.h"

#include "byte_order.h"
#include "file_reader.h"
#include "file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kwx {
namespace {

// Field offsets of the file header.
constexpr size_t kCommentAt = 8;
constexpr size_t kTickRateAt = 136;
constexpr size_t kSpikeChannelCountAt = 140;
constexpr size_t kEventChannelCountAt = 144;
constexpr size_t kSlowChannelCountAt = 148;
constexpr size_t kPointsPerWaveformAt = 152;
constexpr size_t kYearAt = 160;  // Year..Second are six consecutive int32
constexpr size_t kEventWaveformModeAt = 184;
constexpr size_t kWaveformRateAt = 188;
constexpr size_t kLastTimestampAt = 192;
constexpr size_t kSlowSampleBitsAt = 203;
constexpr size_t kTimestampCountsAt = 256;
constexpr size_t kWaveformCountsAt = 2856;
constexpr size_t kEventCountsAt = 5456;

// Event and slow channel header fields.
constexpr size_t kEventNameAt = 0;
constexpr size_t kEventChannelAt = 32;
constexpr size_t kDigitizingFrequencyAt = 36;
constexpr size_t kGainAt = 40;
constexpr size_t kEnabledAt = 44;
constexpr size_t kPreAmpGainAt = 48;

// A negative count is taken as no channels; converted directly, -1 would become 2^64 - 1 and spoil
// the section size.
uint64_t nonNegative(int32_t count) { return count > 0 ? static_cast<uint64_t>(count) : 0; }

// Count cells are int32 on disk; a huge file wraps them as the format's writers always have.

}  // namespace

KwxFileHeader KwxFileHeader::decode(const uint8_t* bytes) {
    KwxFileHeader h;
    std::memcpy(h.raw.data(), bytes, kFileHeaderSize);
    std::memcpy(h.Comment.data(), bytes + kCommentAt, h.Comment.size());
    h.TickRate = loadI32(bytes + kTickRateAt);
    h.SpikeChannelCount = loadI32(bytes + kSpikeChannelCountAt);
    h.EventChannelCount = loadI32(bytes + kEventChannelCountAt);
    h.SlowChannelCount = loadI32(bytes + kSlowChannelCountAt);
    h.PointsPerWaveform = loadI32(bytes + kPointsPerWaveformAt);
    h.Year = loadI32(bytes + kYearAt);
    h.Month = loadI32(bytes + kYearAt + 4);
    h.Day = loadI32(bytes + kYearAt + 8);
    h.Hour = loadI32(bytes + kYearAt + 12);
    h.Minute = loadI32(bytes + kYearAt + 16);
    h.Second = loadI32(bytes + kYearAt + 20);
    h.EventWaveformMode = loadI32(bytes + kEventWaveformModeAt);
    h.WaveformRate = loadI32(bytes + kWaveformRateAt);
    h.LastTimestamp = loadF64(bytes + kLastTimestampAt);
    h.SlowSampleBits = bytes[kSlowSampleBitsAt];
    for (int c = 0; c < kCountRows; ++c) {
        for (int u = 0; u < kCountedUnits; ++u) {
            // Rows are channels, columns are units, and a cell takes 4 bytes. Channel 2, unit 3
            // gives 4 * (5 * 2 + 3) = 52, so its timestamp count is at 256 + 52 = 308 and its
            // waveform count at 2856 + 52 = 2908.
            const size_t cell = 4 * static_cast<size_t>(kCountedUnits * c + u);
            h.TimestampCounts[c][u] = loadI32(bytes + kTimestampCountsAt + cell);
            h.WaveformCounts[c][u] = loadI32(bytes + kWaveformCountsAt + cell);
        }
    }
    for (int i = 0; i < kEventCountCells; ++i) {
        h.EventCounts[i] = loadI32(bytes + kEventCountsAt + 4 * static_cast<size_t>(i));
    }
    return h;
}

void KwxFileHeader::encode(uint8_t* bytes) const {
    // Must stay first: copied after the stores, raw would put the old field values back.
    std::memcpy(bytes, raw.data(), kFileHeaderSize);
    std::memcpy(bytes + kCommentAt, Comment.data(), Comment.size());
    storeI32(bytes + kTickRateAt, TickRate);
    storeI32(bytes + kSpikeChannelCountAt, SpikeChannelCount);
    storeI32(bytes + kEventChannelCountAt, EventChannelCount);
    storeI32(bytes + kSlowChannelCountAt, SlowChannelCount);
    storeI32(bytes + kPointsPerWaveformAt, PointsPerWaveform);
    storeI32(bytes + kYearAt, Year);
    storeI32(bytes + kYearAt + 4, Month);
    storeI32(bytes + kYearAt + 8, Day);
    storeI32(bytes + kYearAt + 12, Hour);
    storeI32(bytes + kYearAt + 16, Minute);
    storeI32(bytes + kYearAt + 20, Second);
    storeI32(bytes + kEventWaveformModeAt, EventWaveformMode);
    storeI32(bytes + kWaveformRateAt, WaveformRate);
    storeF64(bytes + kLastTimestampAt, LastTimestamp);
    bytes[kSlowSampleBitsAt] = SlowSampleBits;
    for (int c = 0; c < kCountRows; ++c) {
        for (int u = 0; u < kCountedUnits; ++u) {
            const size_t cell = 4 * static_cast<size_t>(kCountedUnits * c + u);
            storeI32(bytes + kTimestampCountsAt + cell, TimestampCounts[c][u]);
            storeI32(bytes + kWaveformCountsAt + cell, WaveformCounts[c][u]);
        }
    }
    for (int i = 0; i < kEventCountCells; ++i) {
        storeI32(bytes + kEventCountsAt + 4 * static_cast<size_t>(i), EventCounts[i]);
    }
}

std::array<uint8_t, kFileHeaderSize> KwxFileHeader::encoded() const {
    std::array<uint8_t, kFileHeaderSize> bytes;
    encode(bytes.data());
    return bytes;
}

// Clears the tables only. The old cells remain in raw, but encode() stores these zeros over them.
void KwxFileHeader::resetCounts() {
    std::memset(TimestampCounts, 0, sizeof TimestampCounts);
    std::memset(WaveformCounts, 0, sizeof WaveformCounts);
    std::memset(EventCounts, 0, sizeof EventCounts);
}

uint64_t KwxFileHeader::dataOffset() const { return kFileHeaderSize + channelSectionsSize(*this); }

KwxEventChannelHeader KwxEventChannelHeader::decode(const uint8_t* bytes) {
    KwxEventChannelHeader h;
    std::memcpy(h.raw.data(), bytes, kEventChannelHeaderSize);
    std::memcpy(h.Name.data(), bytes + kEventNameAt, h.Name.size());
    h.Channel = loadI32(bytes + kEventChannelAt);
    return h;
}

void KwxEventChannelHeader::encode(uint8_t* bytes) const {
    std::memcpy(bytes, raw.data(), kEventChannelHeaderSize);
    std::memcpy(bytes + kEventNameAt, Name.data(), Name.size());
    storeI32(bytes + kEventChannelAt, Channel);
}

std::string KwxEventChannelHeader::name() const {
    // A name that fills the whole field has no terminator; the search then ends at Name.end() and
    // the full field is taken.
    const auto end = std::find(Name.begin(), Name.end(), '\0');
    return std::string(Name.begin(), end);
}

KwxSlowChannelHeader KwxSlowChannelHeader::decode(const uint8_t* bytes) {
    KwxSlowChannelHeader h;
    std::memcpy(h.raw.data(), bytes, kSlowChannelHeaderSize);
    // Only these four numbers are parsed; the other bytes travel in raw and come back out through
    // encode().
    h.DigitizingFrequency = loadI32(bytes + kDigitizingFrequencyAt);
    h.Gain = loadI32(bytes + kGainAt);
    h.Enabled = loadI32(bytes + kEnabledAt);
    h.PreAmpGain = loadI32(bytes + kPreAmpGainAt);
    return h;
}

void KwxSlowChannelHeader::encode(uint8_t* bytes) const {
    std::memcpy(bytes, raw.data(), kSlowChannelHeaderSize);
    storeI32(bytes + kDigitizingFrequencyAt, DigitizingFrequency);
    storeI32(bytes + kGainAt, Gain);
    storeI32(bytes + kEnabledAt, Enabled);
    storeI32(bytes + kPreAmpGainAt, PreAmpGain);
}

// The fraction is dropped toward zero: 2.5 ticks give 2, and -2.5 give -2. Converting NaN or a
// value outside int64 is undefined in C++, so those are caught first: NaN becomes 0, and values
// too large either way, infinities included, stop at the nearest limit.
int64_t secondsToTicks(int32_t tickRate, double seconds) {
    const double ticks = static_cast<double>(tickRate) * seconds;
    if (std::isnan(ticks)) return 0;
    // 2^63 as a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (ticks >= kLimit) return std::numeric_limits<int64_t>::max();
    if (ticks <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ticks);
}

bool readFileHeader(FileReader& source, KwxFileHeader& header) {
    // Zero-filled so that a short file decodes its missing part as zeros: with 100 bytes read,
    // TickRate at offset 136 is 0. The caller's header is replaced even then; only the result
    // tells that it is incomplete.
    std::array<uint8_t, kFileHeaderSize> bytes{};
    const size_t got = source.read(bytes.data(), bytes.size());
    header = KwxFileHeader::decode(bytes.data());
    return got == bytes.size();
}

// Writes at the output's current position, so replacing a header needs a seek to 0 first.
void writeFileHeader(FileWriter& output, const KwxFileHeader& header) {
    const auto bytes = header.encoded();
    output.write(bytes.data(), bytes.size());
}

uint64_t channelSectionsSize(const KwxFileHeader& header) {
    return kChannelHeaderSize * nonNegative(header.SpikeChannelCount) +
           kEventChannelHeaderSize * nonNegative(header.EventChannelCount) +
           kSlowChannelHeaderSize * nonNegative(header.SlowChannelCount);
}

uint64_t copyChannelHeaderSections(FileReader& source, FileWriter& output,
                                   const KwxFileHeader& header) {
    // Taken before the copy moves the source on. The result is this start plus the announced size,
    // so it lies past the source's end when the source stops early.
    const uint64_t start = source.position();
    const uint64_t size = channelSectionsSize(header);
    copyThroughMemory(source, &output, size);  // what the source holds, when it ends inside them
    return start + size;
}

// Updates the caller's header as well as the file. The seek flushes waiting bytes to their own
// place first, and the position is left just after the header, where a further write would
// overwrite what is stored there.
void rewriteFileHeader(FileWriter& output, KwxFileHeader& header, const LargestTimestamp& largest) {
    header.LastTimestamp = largest.lastTimestamp();
    output.seek(0);
    writeFileHeader(output, header);
}

}  // namespace kwx
