// The DDT header layout, the figures derived from it, and reading a header
// with its messages and refusals.

#include "formats/ddt_format.h"
#include "formats/byte_order.h"
#include "formats/file_reader.h"
#include "formats/io_fault_injection.h"
#include "tests/support/ddt_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kwx {
namespace {

using test::DdtBuilder;
using test::TempDir;

TEST(DdtHeader, FieldsSitAtTheirOffsetsAndUnnamedBytesCarryThrough) {
    DdtHeader h;
    // Bytes 241 and 431 are the first and last of the range without named fields. They are set
    // through raw, and must survive encoding along with the fields.
    h.raw[241] = 0xEE;  // Reserved
    h.raw[431] = 0x77;
    h.Version = 102;
    h.DataOffset = 432;
    h.Frequency = 40000.5;
    h.ChannelCount = 3;
    h.Year = 2026;
    h.Month = 12;
    h.Day = 30;
    h.Hour = 23;
    h.Minute = 59;
    h.Second = 50;
    h.PreAmpGain = 1000;
    // The first and last elements of each array are set, which pins both ends: Comment fills bytes
    // 48 to 175 and ChannelGains bytes 177 to 240, with BitsPerSample between them at 176.
    h.Comment[0] = 'x';
    h.Comment[127] = 'y';
    h.BitsPerSample = 12;
    h.ChannelGains[0] = 1;
    h.ChannelGains[63] = 64;
    const auto b = h.encoded();

    ASSERT_EQ(b.size(), 432u);
    EXPECT_EQ(loadI32(&b[0]), 102);
    EXPECT_EQ(loadI32(&b[4]), 432);
    EXPECT_EQ(loadF64(&b[8]), 40000.5);
    EXPECT_EQ(loadI32(&b[16]), 3);
    EXPECT_EQ(loadI32(&b[20]), 2026);
    EXPECT_EQ(loadI32(&b[24]), 12);
    EXPECT_EQ(loadI32(&b[28]), 30);
    EXPECT_EQ(loadI32(&b[32]), 23);
    EXPECT_EQ(loadI32(&b[36]), 59);
    EXPECT_EQ(loadI32(&b[40]), 50);
    EXPECT_EQ(loadI32(&b[44]), 1000);
    EXPECT_EQ(b[48], 'x');
    EXPECT_EQ(b[175], 'y');
    EXPECT_EQ(b[176], 12);
    EXPECT_EQ(b[177], 1);
    EXPECT_EQ(b[240], 64);
    EXPECT_EQ(b[241], 0xEE);
    EXPECT_EQ(b[431], 0x77);

    // Decoding and encoding again must give back the same 432 bytes, so a field that is read and
    // written at different offsets would be caught here.
    EXPECT_EQ(DdtHeader::decode(b.data()).encoded(), b);
}

TEST(DdtHeader, DerivedFigures) {
    // Frames are (length - dataOffset) / (2 * channels), rounded down, and seconds are frames /
    // frequency. With 3 channels and 10 data bytes, 10 / 6 gives 1 frame. The last case has
    // 10240000000 data bytes, so the sum must be done in 64 bits.
    struct Case {
        int32_t channels;
        int32_t dataOffset;
        double frequency;
        uint64_t length;
        uint64_t frames;
        double seconds;
    } cases[] = {
        {1, 432, 1000.0, 432, 0, 0.0},    // header only
        {3, 432, 1000.0, 442, 1, 0.001},  // 10 data bytes: the last 4 are not data
        {2, 432, 1000.0, 432 + 4 * 2500, 2500, 2.5},
        {1, 1000, 500.0, 1000 + 2 * 1000, 1000, 2.0},
        {64, 432, 40000.0, 432 + 128ull * 80000000, 80000000, 2000.0},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        DdtHeader h;
        h.ChannelCount = c.channels;
        h.DataOffset = c.dataOffset;
        h.Frequency = c.frequency;
        EXPECT_EQ(h.frameSize(), 2u * static_cast<uint64_t>(c.channels));
        EXPECT_EQ(h.frameCount(c.length), c.frames) << c.length;
        EXPECT_DOUBLE_EQ(h.durationSeconds(c.length), c.seconds) << c.length;
    }
    // A megabyte is 1048576 bytes here, so the extra 524288 count as half of one.
    EXPECT_DOUBLE_EQ(sizeInMb(3 * 1048576ull + 524288), 3.5);
}

TEST(DdtHeader, CopiesStartTheirSamplesRightAfterTheHeader) {
    DdtHeader input = DdtBuilder().header();
    // An input may leave a gap between header and samples. A copy writes none, so keeping 1000
    // would make readers skip the first 568 bytes of its samples.
    input.DataOffset = 1000;
    const DdtHeader copy = headerForCopy(input);
    EXPECT_EQ(copy.DataOffset, 432);
    auto expected = input.encoded();
    // DataOffset takes bytes 4 to 7; comparing the whole encoding shows that the copy changes
    // nothing else.
    storeI32(&expected[4], 432);
    EXPECT_EQ(copy.encoded(), expected);
}

TEST(DdtHeaderReading, TheThreeMessages) {
    TempDir dir;
    const std::string missing = dir.path("missing.ddt");
    const std::string small = dir.path("small.ddt");
    // One byte less than a header, the largest file that is too small.
    test::writeFileBytes(small, std::vector<uint8_t>(431, 0));
    const std::string whole = dir.path("whole.ddt");
    DdtBuilder().patternFrames(10).writeTo(whole);

    FileReader file;
    DdtHeaderRead read = readDdtHeader(file, missing);
    EXPECT_FALSE(read.opened);
    EXPECT_EQ(read.message, "Cannot open original data file '" + missing + "'");

    read = readDdtHeader(file, small);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.length, 431u);
    EXPECT_EQ(read.message, "DDT file is too small");
    // A refused file is closed again, so the same reader can be used for the next path, as the
    // last step of this test does.
    EXPECT_FALSE(file.isOpen());

    // The first read system call comes back with 100 bytes, then the file "ends".
    io_faults::arm(io_faults::Call::Read, 1, {100, 0});
    // With a larger buffer the reader would ask the system for more than the header. Here the
    // header is one direct request, which gets 100 of its 432 bytes although the file's length had
    // passed the size check.
    FileReader shortReader(64);  // reads of 432 bytes bypass a buffer this small
    read = readDdtHeader(shortReader, whole);
    io_faults::disarm();
    EXPECT_EQ(read.message, "Cannot read DDT file header");

    read = readDdtHeader(file, whole);
    EXPECT_TRUE(read.ok()) << read.message;
    EXPECT_TRUE(file.isOpen());
    // The reader stands right behind the header, which is where the samples begin only when
    // DataOffset is 432; other offsets need a seek.
    EXPECT_EQ(file.position(), 432u);
    EXPECT_EQ(read.header.ChannelCount, 1);
}

TEST(DdtHeaderReading, RefusesHeadersNoReaderCanUse) {
    // Comparisons with NaN are false, so a test for "at or below 0" would let it through. The
    // check has to be that the frequency is above 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t channels;
        double frequency;
        int32_t dataOffset;
        const char* message;
    } cases[] = {
        {0, 1000.0, 432, "Invalid DDT file header: the channel count is 0 (it must be at least 1)"},
        {-3, 1000.0, 432,
         "Invalid DDT file header: the channel count is -3 (it must be at least 1)"},
        {2, 0.0, 432,
         "Invalid DDT file header: the sampling frequency is 0 Hz (it must be above 0)"},
        {2, -250.0, 432,
         "Invalid DDT file header: the sampling frequency is -250 Hz (it must be above 0)"},
        {2, nan, 432,
         "Invalid DDT file header: the sampling frequency is nan Hz (it must be above 0)"},
        {2, 1000.0, 441,
         "Invalid DDT file header: the data offset 441 lies outside the file (440 bytes)"},
        {2, 1000.0, -8,
         "Invalid DDT file header: the data offset -8 lies outside the file (440 bytes)"},
        {2, 1000.0, 440, ""},  // no frames, but a usable header
    };
    TempDir dir;
    for (const auto& c : cases) {
        DdtBuilder builder;
        builder.channels(c.channels).frequency(c.frequency).header().DataOffset = c.dataOffset;
        // The 432-byte header and 8 data bytes make a file of 440 bytes. An offset of 440 points
        // exactly at its end and is accepted as zero frames, while 441 is outside.
        builder.rawBytes(std::vector<uint8_t>(8, 0)).writeTo(dir.path("in.ddt"));
        FileReader file;
        const DdtHeaderRead read = readDdtHeader(file, dir.path("in.ddt"));
        EXPECT_EQ(read.message, c.message);
        // Refused values were still read, so headerRead is true in every case here and does not
        // mean that the header is usable; ok() does.
        EXPECT_TRUE(read.headerRead);
        // The file stays open exactly when the header is accepted, so a caller must check ok()
        // before reading samples.
        EXPECT_EQ(file.isOpen(), read.ok());
    }
}

}  // namespace
}  // namespace kwx
