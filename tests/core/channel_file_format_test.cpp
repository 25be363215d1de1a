// The channel file records: header, waveform record and waveform list entry.

#include "formats/channel_file_format.h"
#include "formats/byte_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwx {
namespace {

// Each field gets a distinct value and is read back at an absolute byte offset, so a moved,
// resized or swapped field fails here even if encoding and decoding still agree with each other.
TEST(ChannelFileFormat, HeaderFieldsSitAtTheirOffsets) {
    ChannelFileHeader h;
    h.setHeaderFilePath("/rec/a.kwx0");
    h.Channel = 7;
    h.RecordCount = 1234;
    h.PointsPerWaveform = 32;
    h.TickRate = 40000;
    h.WaveformRate = 25000;
    h.PcaValid = 1;
    h.PcaVectors[0][0] = 0.5f;
    h.PcaVectors[3][127] = -0.25f;
    const auto b = h.encoded();
    ASSERT_EQ(b.size(), 5660u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "/rec/a.kwx0");
    // The path takes 11 bytes; the rest of its 512-byte field must be zero, which also ends the
    // string.
    for (size_t i = 11; i < 512; ++i) ASSERT_EQ(b[i], 0) << i;
    // The test never sets this value; it comes from a freshly constructed header.
    EXPECT_EQ(loadI32(&b[512]), 200);
    EXPECT_EQ(loadI32(&b[516]), 7);
    EXPECT_EQ(loadI32(&b[520]), 1234);
    EXPECT_EQ(loadI32(&b[524]), 32);
    EXPECT_EQ(loadI32(&b[528]), 40000);
    EXPECT_EQ(loadI32(&b[532]), 25000);
    EXPECT_EQ(loadI32(&b[536]), 1);
    EXPECT_EQ(loadF32(&b[540]), 0.5f);
    // Vector 3 starts at 540 + 1536 = 2076 and its last float at 2584, so the vectors end at 2588,
    // where the zero tail begins.
    EXPECT_EQ(loadF32(&b[540 + 512 * 3 + 4 * 127]), -0.25f);
    for (size_t i = 2588; i < 5660; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(ChannelFileHeader::decode(b.data()).encoded(), b);
}

// The last byte of the 512-byte field stays zero, so a path of 600 characters keeps 511.
TEST(ChannelFileFormat, LongHeaderFilePathIsCutTo511Bytes) {
    ChannelFileHeader h;
    h.setHeaderFilePath(std::string(600, 'p'));
    const auto b = h.encoded();
    EXPECT_EQ(b[510], 'p');
    EXPECT_EQ(b[511], 0);
    EXPECT_EQ(h.headerFilePath(), std::string(511, 'p'));
}

TEST(ChannelFileFormat, RecordTakesTheFirstPointsAndZeroFillsAShortBlock) {
    KwxBlockHeader block;
    block.Unit = 7;
    block.TimestampHigh = 0x0102;
    block.TimestampLow = 0x0A0B0C0D;
    std::vector<uint8_t> samples(2 * 6);
    for (int i = 0; i < 6; ++i) storeI16(&samples[2 * i], static_cast<int16_t>(-1 - i));

    ASSERT_EQ(waveformRecordSize(4), 16u);
    // The 0xEE fill exposes any byte the encoder leaves unwritten.
    std::vector<uint8_t> record(16, 0xEE);
    encodeWaveformRecord(block, samples.data(), 6, 4, record.data());
    EXPECT_EQ(record, (std::vector<uint8_t>{7, 0, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF,
                                            0xFE, 0xFF, 0xFD, 0xFF, 0xFC, 0xFF}));
    std::fill(record.begin(), record.end(), 0xEE);
    // Only -1 may be copied, although five more samples follow in the buffer; the other three
    // points become zero.
    encodeWaveformRecord(block, samples.data(), 1, 4, record.data());
    EXPECT_EQ(record, (std::vector<uint8_t>{7, 0, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0,
                                            0, 0, 0, 0, 0}));

    uint8_t entry[16];
    std::fill(entry, entry + 16, 0xEE);
    encodeWaveformListEntry(block, entry);
    // Only the low timestamp word is stored, at byte 8; the high word 0x0102 does not appear.
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 16),
              (std::vector<uint8_t>{7, 0, 1, 0, 0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace kwx
