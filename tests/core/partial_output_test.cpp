// What is left of a KWX output after a failed write: where its last whole
// block ends (closed output, to be cut back there) and its header tables
// recounted from the blocks that reached the disk (output still open).

#include "formats/partial_output.h"
#include "formats/file_writer.h"
#include "formats/kwx_format.h"
#include "formats/written_blocks_recount.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace kwx {
namespace {

using test::KwxBuilder;

// Whole blocks, with the counts they must give.
struct Recording {
    const char* name;
    KwxBuilder kwx;
    // A plain function pointer, so the lambdas given here cannot capture anything.
    void (*expectCounts)(const KwxFileHeader& counted);
    // The highest timestamp of the blocks, not that of the last one: "small" ends with a block at
    // 500, yet expects 900.
    int64_t largest;
};

std::vector<Recording> recordings() {
    KwxBuilder small;
    small.spikeChannels(2).eventChannels(3).slowChannels(1);
    small.spike(1, 0, 100, {1, 2, 3, 4})
        .spike(1, 2, 900, {})
        .event(3, 300)
        .continuous(0, 400, {5, 6, 7, 8, 9})
        .block(test::blockHeader(7, 1, 0, 500, -2, 40));  // unknown type, no samples

    // Over a megabyte: the walk refills its buffer inside blocks.
    KwxBuilder large;
    large.slowChannels(2);
    // 1100 blocks of 512 two-byte samples make 1,126,400 bytes, and the last block lies at 10 *
    // 1099 = 10990, the largest timestamp expected below.
    for (int i = 0; i < 1100; ++i) large.continuous(1, 10 * i, std::vector<int16_t>(512, 1));

    return {
        {"small", small,
         [](const KwxFileHeader& h) {
             EXPECT_EQ(h.TimestampCounts[1][0], 1);
             EXPECT_EQ(h.WaveformCounts[1][0], 1);
             EXPECT_EQ(h.TimestampCounts[1][2], 1);
             // The spike at 900 has no samples, so it counts as a timestamp but not as a waveform.
             EXPECT_EQ(h.WaveformCounts[1][2], 0);
             EXPECT_EQ(h.EventCounts[3], 1);
             // Slow channels are counted in samples, not blocks: the one block of 5 samples gives
             // 5.
             EXPECT_EQ(h.EventCounts[kSlowCountBase], 5);
         },
         900},
        {"large", large,
         [](const KwxFileHeader& h) { EXPECT_EQ(h.EventCounts[kSlowCountBase + 1], 1100 * 512); },
         10990},
    };
}

// What a failed write may leave after the whole blocks.
struct Tail {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<Tail> tails() {
    // The header overwrites the start of the filler, and sampleBytes is independent of the counts
    // in it, so a tail can promise more than it holds: 1 waveform of 9 words needs 18 bytes, but
    // only 4 follow.
    auto blockBytes = [](const KwxBlockHeader& header, size_t sampleBytes) {
        std::vector<uint8_t> bytes(kBlockHeaderSize + sampleBytes, 0x11);
        header.encode(bytes.data());
        return bytes;
    };
    // The tail with too many samples has all its 2 * 257 words, 1028 bytes, so only its count can
    // rule it out. The spike tails use channel 1, unit 0 at 5000: counted by mistake, one would
    // turn the 1 and the 900 expected of "small" into 2 and 5000.
    return {
        {"nothing", {}},
        {"a block header cut short", {1, 0, 2, 0, 3}},
        {"samples cut short", blockBytes(test::blockHeader(kSpikeBlock, 1, 0, 5000, 1, 9), 4)},
        {"too many samples", blockBytes(test::blockHeader(kSpikeBlock, 1, 0, 5000, 2, 257), 1028)},
        {"a negative sample count",
         blockBytes(test::blockHeader(kSpikeBlock, 1, 0, 5000, 1, -5), 0)},
    };
}

TEST(PartialOutput, CutsAndRecountsBackToTheLastWholeBlock) {
    test::TempDir dir;
    for (const auto& recording : recordings()) {
        const std::vector<uint8_t> whole = recording.kwx.bytes();
        const uint64_t firstBlock = KwxFileHeader::decode(whole.data()).dataOffset();
        for (const auto& tail : tails()) {
            SCOPED_TRACE(std::string(recording.name) + ", " + tail.name);
            std::vector<uint8_t> bytes = whole;
            bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());

            const std::string closed = dir.path("closed.kwx");
            test::writeFileBytes(closed, bytes);
            // With the empty tail this also checks that a sound file keeps its full length.
            EXPECT_EQ(wholeBlocksLength(closed), std::optional<uint64_t>(whole.size()));

            const std::string open = dir.path("open.kwx");
            FileWriter output;
            ASSERT_TRUE(output.create(open, OpenMode::CreateReadWrite));
            output.write(bytes.data(), bytes.size());
            KwxFileHeader header = KwxFileHeader::decode(whole.data());
            header.EventCounts[kEventCountCells - 1] = 77;  // stale counts go
            // The counts go into the header in memory, while the walk over the blocks starts at
            // firstBlock in the output still open.
            const LargestTimestamp largest = recountWrittenBlocks(output, header, firstBlock);
            output.close();
            EXPECT_EQ(largest.value(), recording.largest);
            EXPECT_EQ(header.EventCounts[kEventCountCells - 1], 0);
            recording.expectCounts(header);
            // The recount must also have cut the tail off the file, leaving the bytes before it as
            // they were written.
            EXPECT_EQ(test::readFileBytes(open), whole);
        }
    }
}

TEST(PartialOutput, AFileThatEndsInsideItsHeadersHasNothingWhole) {
    KwxBuilder kwx;
    kwx.spikeChannels(2).eventChannels(2).event(1, 10);
    const std::vector<uint8_t> bytes = kwx.bytes();
    const size_t firstBlock = KwxFileHeader::decode(bytes.data()).dataOffset();
    test::TempDir dir;
    // An empty file, one a byte short of the file header, and one a byte short of the first block.
    for (const size_t length : {size_t{0}, kFileHeaderSize - 1, firstBlock - 1}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        test::writeFileBytes(dir.path("out.kwx"), cut);
        // The result must hold no value at all, which differs from a length of zero.
        EXPECT_FALSE(wholeBlocksLength(dir.path("out.kwx")));
    }
    EXPECT_FALSE(wholeBlocksLength(dir.path("missing.kwx")));
}

}  // namespace
}  // namespace kwx
