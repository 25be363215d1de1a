// Record layouts, the timestamp rules and the count tables.

#include "formats/kwx_format.h"
#include "formats/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kwx {
namespace {

// Each named field gets a value of its own, so a field stored at another's offset shows up.
// Decoding and encoding again must then give the same bytes, the opaque ones included.
TEST(KwxRecords, FileHeaderFieldsSitAtTheirOffsets) {
    KwxFileHeader h;
    h.TickRate = 40000;
    h.SpikeChannelCount = 3;
    h.EventChannelCount = 2;
    h.SlowChannelCount = 1;
    h.PointsPerWaveform = 32;
    h.Second = 59;
    h.EventWaveformMode = 2;
    h.WaveformRate = 25000;
    h.LastTimestamp = 12345.0;
    h.SlowSampleBits = 12;
    h.TimestampCounts[7][3] = 11;
    h.WaveformCounts[129][4] = 22;
    h.EventCounts[305] = 33;
    h.raw[0] = 0xAB;    // opaque
    h.raw[156] = 0xCD;  // opaque
    const auto b = h.encoded();

    EXPECT_EQ(b.size(), 7504u);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(b[156], 0xCD);
    EXPECT_EQ(loadI32(&b[136]), 40000);
    EXPECT_EQ(loadI32(&b[140]), 3);
    EXPECT_EQ(loadI32(&b[144]), 2);
    EXPECT_EQ(loadI32(&b[148]), 1);
    EXPECT_EQ(loadI32(&b[152]), 32);
    EXPECT_EQ(loadI32(&b[180]), 59);
    EXPECT_EQ(loadI32(&b[184]), 2);
    EXPECT_EQ(loadI32(&b[188]), 25000);
    EXPECT_EQ(loadF64(&b[192]), 12345.0);
    EXPECT_EQ(b[203], 12);
    // The tables are stored row by row with five 4-byte counts to a row: cell [7][3] is count 5 *
    // 7 + 3 = 38, at byte 256 + 152 = 408. The next table starts 130 rows later, at 256 + 2600 =
    // 2856.
    EXPECT_EQ(loadI32(&b[256 + 4 * (5 * 7 + 3)]), 11);
    EXPECT_EQ(loadI32(&b[2856 + 4 * (5 * 129 + 4)]), 22);
    EXPECT_EQ(loadI32(&b[5456 + 4 * 305]), 33);

    const KwxFileHeader back = KwxFileHeader::decode(b.data());
    EXPECT_EQ(back.encoded(), b);
}

TEST(KwxRecords, ChannelRecordsAndBlockHeader) {
    KwxEventChannelHeader e;
    // A fill that no named field sets shows whether the bytes outside those fields survive
    // encoding, as byte 36 does below.
    e.raw.fill(0x77);
    e.Name = {'F', 'i', 'l', 'e', 'S', 't', 'a', 'r', 't', '\0'};
    e.Channel = 200;
    uint8_t eb[296];
    e.encode(eb);
    EXPECT_EQ(loadI32(eb + 32), 200);
    EXPECT_EQ(eb[36], 0x77);
    EXPECT_EQ(KwxEventChannelHeader::decode(eb).name(), "FileStart");

    KwxSlowChannelHeader s;
    s.DigitizingFrequency = 1000;
    s.Gain = 0x1234;
    s.Enabled = 1;
    s.PreAmpGain = 500;
    uint8_t sb[296];
    s.encode(sb);
    EXPECT_EQ(loadI32(sb + 36), 1000);
    EXPECT_EQ(loadI32(sb + 40), 0x1234);
    EXPECT_EQ(loadI32(sb + 44), 1);
    EXPECT_EQ(loadI32(sb + 48), 500);

    // The fields are little-endian, and the high part of the timestamp comes before the low part:
    // 02 01 is 0x0102, then 78 56 34 12 is 0x12345678. The eight bytes can't be read as one 64-bit
    // integer.
    const uint8_t raw[16] = {0x01, 0x00, 0x02, 0x01, 0x78, 0x56, 0x34, 0x12,
                             0x80, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x20, 0x00};
    const KwxBlockHeader h = KwxBlockHeader::decode(raw);
    EXPECT_EQ(h.Type, 1);
    EXPECT_EQ(h.TimestampHigh, 0x0102);
    EXPECT_EQ(h.TimestampLow, 0x12345678u);
    EXPECT_EQ(h.Channel, 128);
    EXPECT_EQ(h.Unit, -1);
    EXPECT_EQ(h.WaveformCount, 2);
    EXPECT_EQ(h.WordsPerWaveform, 32);
    EXPECT_EQ(h.declaredSampleCount(), 64);
    EXPECT_EQ(h.timestamp(), 0x0102LL * (1LL << 32) + 0x12345678);
    uint8_t back[16];
    h.encode(back);
    EXPECT_EQ(0, std::memcmp(raw, back, 16));
}

TEST(KwxTimestamps, WrittenTimestampsKeepFortyBits) {
    KwxBlockHeader h;
    h.TimestampHigh = 0x0102;
    h.TimestampLow = 7;
    // Only the low 8 bits of the high part are kept: 0x0102 becomes 0x0002, while the low 32 bits
    // stay.
    h.setTimestamp40(h.timestamp());
    EXPECT_EQ(h.TimestampHigh, 0x0002);
    EXPECT_EQ(h.TimestampLow, 7u);
}

TEST(KwxTimestamps, SecondsBecomeTicksTruncatedTowardZero) {
    struct Case {
        int32_t rate;
        double seconds;
        int64_t ticks;
    } cases[] = {
        {40000, 2.5, 100000},
        {40000, -0.00001, 0},
        {1000, 2.5009, 2500},
        {40000, -1.0, -40000},
        {40000, 1e300, std::numeric_limits<int64_t>::max()},
        {40000, -1e300, std::numeric_limits<int64_t>::min()},
        {40000, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsToTicks(c.rate, c.seconds), c.ticks) << c.seconds;
    }
}

TEST(KwxCounting, CountTablesFollowTheBlockTypes) {
    KwxFileHeader h;
    auto block = [](int16_t type, int16_t channel, int16_t unit) {
        KwxBlockHeader b;
        b.Type = type;
        b.Channel = channel;
        b.Unit = unit;
        return b;
    };
    // The last argument is the number of samples. A spike without samples still counts as a
    // timestamp but not as a waveform, hence 2 and 1 below.
    countBlock(h, block(kSpikeBlock, 3, 2), 32);
    countBlock(h, block(kSpikeBlock, 3, 2), 0);   // 2 waveforms of 0 words
    // A row has cells for units 0 to 4 only. Unit 7 of channel 3 would otherwise land at 5 * 3 + 7
    // = 22, the cell of channel 4, unit 2.
    countBlock(h, block(kSpikeBlock, 3, 7), 32);  // unit 7 is written but not counted
    countBlock(h, block(kEventBlock, 305, 0), 0);
    // Continuous blocks add their samples, not 1, to the cell 300 + channel. Here 40 samples join
    // the one event in cell 305, which makes 41.
    countBlock(h, block(kContinuousBlock, 5, 0), 40);
    countBlock(h, block(9, 1, 0), 10);
    EXPECT_EQ(h.TimestampCounts[3][2], 2);
    EXPECT_EQ(h.WaveformCounts[3][2], 1);
    EXPECT_EQ(h.EventCounts[305], 41);  // event channel 305 shares a cell with slow channel 5
    // The sum over the whole table catches a count that went to a wrong cell, which the check of
    // [3][2] alone would miss.
    int total = 0;
    for (auto& row : h.TimestampCounts)
        for (int v : row) total += v;
    EXPECT_EQ(total, 2);

    h.resetCounts();
    EXPECT_EQ(h.TimestampCounts[3][2], 0);
    EXPECT_EQ(h.EventCounts[305], 0);
}

// The value reported is one past the largest tick seen: 1 before any tick, and 6 after 5 and 3,
// because a smaller tick never lowers it.
TEST(KwxCounting, LargestTimestampStartsAtZero) {
    LargestTimestamp largest;
    EXPECT_EQ(largest.lastTimestamp(), 1.0);
    largest.see(5);
    largest.see(3);
    EXPECT_EQ(largest.lastTimestamp(), 6.0);
}

}  // namespace
}  // namespace kwx
