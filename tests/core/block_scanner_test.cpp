// The in-place block scanner gives what the plainest possible walk gives,
// block by block, whether it reads a file or walks the same bytes in memory.

#include "formats/block_scanner.h"
#include "formats/file_reader.h"
#include "formats/held_blocks.h"
#include "formats/kwx_block.h"
#include "formats/text_format.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kwx {
namespace {

using test::KwxBuilder;

// The reference: one read for each block header and one for its samples, the
// rules written out once more in the simplest way.
class ReferenceWalk {
public:
    ReferenceWalk(FileReader& source, uint64_t firstBlock, uint64_t length)
        : source_(source), position_(firstBlock), length_(length) {}

    BlockRead next(KwxBlock& block) {
        if (position_ >= length_) return BlockRead::End;
        uint8_t headerBytes[kBlockHeaderSize];
        const size_t got = source_.read(headerBytes, sizeof headerBytes);
        position_ += kBlockHeaderSize;
        if (got < sizeof headerBytes) return BlockRead::TruncatedHeader;
        block.header = KwxBlockHeader::decode(headerBytes);
        block.sampleCount = 0;
        const int32_t n = block.header.declaredSampleCount();
        if (block.header.WaveformCount < 1) return BlockRead::Block;
        if (n < 0 || n > kMaxBlockSamples || position_ + 2 * static_cast<uint64_t>(n) > length_) {
            failureMessage_ = formatText("Invalid buffer size %d at file position %.0f", n,
                                         static_cast<double>(position_));
            return BlockRead::BadSize;
        }
        const size_t bytes = 2 * static_cast<size_t>(n);
        const size_t delivered = source_.read(block.sampleBytes.data(), bytes);
        position_ += bytes;
        block.sampleCount = n;
        return delivered < bytes ? BlockRead::ShortSamples : BlockRead::Block;
    }
    uint64_t position() const { return position_; }
    const std::string& failureMessage() const { return failureMessage_; }

private:
    FileReader& source_;
    uint64_t position_;
    uint64_t length_;
    std::string failureMessage_;
};

struct ScannerCase {
    const char* name;
    KwxBuilder kwx;
};

// Blocks of every kind and size, and each way a walk can end early.
std::vector<ScannerCase> scannerCases() {
    KwxBuilder good;
    good.slowChannels(1).spikeChannels(1);
    for (int i = 0; i < 300; ++i) {  // enough blocks to cross several small buffers
        good.spike(0, 1, i,
                   std::vector<int16_t>(static_cast<size_t>(i % 40), static_cast<int16_t>(i)));
        good.continuous(0, i, std::vector<int16_t>(static_cast<size_t>(1 + i % 512), 3));
        good.block(test::blockHeader(kEventBlock, 2, 0, i, -3, 32767));  // no samples
    }
    return {
        {"well formed", good},
        {"header cut short", KwxBuilder(good).rawBytes({1, 0, 2, 0, 3})},
        {"samples past the end",
         KwxBuilder(good).block(test::blockHeader(1, 0, 0, 5, 1, 9), {1, 2})},
        {"too many samples", KwxBuilder(good).block(test::blockHeader(1, 0, 0, 5, 2, 257), {})},
        {"negative sample count", KwxBuilder(good).block(test::blockHeader(5, 0, 0, 5, 1, -5), {})},
        {"samples ending at the end",
         KwxBuilder(good).block(test::blockHeader(5, 0, 0, 5, 1, 3), {7, 8, 9})},
    };
}

// A case's bytes in two files (each open holds its file exclusively), both
// opened at the first block: one for the reference walk, one for the scanner
// (a buffer of under three blocks, so that blocks cross its refills).
struct CaseFiles {
    uint64_t first = 0;
    FileReader reference;
    FileReader scanned{64};
};

void openCase(const test::TempDir& dir, const std::vector<uint8_t>& bytes, CaseFiles& files) {
    test::writeFileBytes(dir.path("a.kwx"), bytes);
    test::writeFileBytes(dir.path("b.kwx"), bytes);
    files.first = KwxFileHeader::decode(bytes.data()).dataOffset();
    ASSERT_TRUE(files.reference.open(dir.path("a.kwx")));
    ASSERT_TRUE(files.scanned.open(dir.path("b.kwx")));
    files.reference.seek(files.first);
    files.scanned.seek(files.first);
}

TEST(BlockScanner, AgreesWithTheReferenceWalk) {
    const std::vector<ScannerCase> cases = scannerCases();
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.kwx.bytes();
        CaseFiles files;
        ASSERT_NO_FATAL_FAILURE(openCase(dir, bytes, files));
        const uint64_t first = files.first;
        ReferenceWalk reader(files.reference, first, files.reference.length());
        BlockScanner scanner(files.scanned, first, files.scanned.length(), 3000);
        BlockScanner inMemory(bytes, first);
        KwxBlock expected;
        ScannedBlock got;
        ScannedBlock gotInMemory;
        uint64_t blockStart = first;
        for (int i = 0;; ++i) {
            const BlockRead r = reader.next(expected);
            ASSERT_EQ(scanner.next(got), r) << i;
            ASSERT_EQ(inMemory.next(gotInMemory), r) << i;
            ASSERT_EQ(scanner.position(), reader.position()) << i;
            ASSERT_EQ(inMemory.position(), reader.position()) << i;
            if (r == BlockRead::BadSize) {
                EXPECT_EQ(scanner.failureMessage(), reader.failureMessage());
                EXPECT_EQ(inMemory.failureMessage(), reader.failureMessage());
            }
            if (r != BlockRead::Block) break;
            // In memory, the block is handed out where it lies.
            ASSERT_EQ(gotInMemory.bytes, bytes.data() + blockStart) << i;
            ASSERT_EQ(gotInMemory.byteCount, got.byteCount) << i;
            ASSERT_EQ(gotInMemory.sampleCount, got.sampleCount) << i;
            ASSERT_EQ(got.sampleCount, expected.sampleCount);
            ASSERT_EQ(got.byteCount, 16 + expected.sampleByteCount());
            ASSERT_EQ(0, std::memcmp(got.bytes, bytes.data() + blockStart, got.byteCount)) << i;
            ASSERT_EQ(0, std::memcmp(got.samples(), expected.sampleBytes.data(),
                                     expected.sampleByteCount()));
            blockStart += got.byteCount;
        }
    }
}

// A walk of the held bytes (wholeBlockAt, skipHeld) with next() for what it
// leaves, as the functions walk, meets the same blocks at the same positions
// and ends the same way.
TEST(BlockScanner, HeldBlocksAndNextTogetherAgreeWithTheReferenceWalk) {
    test::TempDir dir;
    for (const ScannerCase& c : scannerCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.kwx.bytes();
        CaseFiles files;
        ASSERT_NO_FATAL_FAILURE(openCase(dir, bytes, files));
        ReferenceWalk reader(files.reference, files.first, files.reference.length());
        BlockScanner scanner(files.scanned, files.first, files.scanned.length(), 3000);
        KwxBlock expected;
        ScannedBlock got;
        int held = 0;
        for (int i = 0;; ++i) {
            const BlockScanner::Held h = scanner.held();
            ASSERT_EQ(h.offset, scanner.position());
            size_t at = 0;
            KwxBlockHeader header;
            while (const size_t size = wholeBlockAt(h.bytes + at, h.size - at, header)) {
                ASSERT_EQ(reader.next(expected), BlockRead::Block) << i;
                ASSERT_EQ(size, 16 + expected.sampleByteCount()) << i;
                ASSERT_EQ(heldSampleCount(size), expected.sampleCount) << i;
                ASSERT_EQ(0, std::memcmp(h.bytes + at, bytes.data() + h.offset + at, size)) << i;
                at += size;
                ASSERT_EQ(h.offset + at, reader.position()) << i;
                ++held;
                ++i;
            }
            scanner.skipHeld(at);
            const BlockRead r = reader.next(expected);
            ASSERT_EQ(scanner.next(got), r) << i;
            ASSERT_EQ(scanner.position(), reader.position()) << i;
            if (r == BlockRead::BadSize) {
                EXPECT_EQ(scanner.failureMessage(), reader.failureMessage());
            }
            if (r != BlockRead::Block) break;
            ASSERT_EQ(got.sampleCount, expected.sampleCount) << i;
        }
        EXPECT_GT(held, 600);  // most blocks were taken in place
    }
}

}  // namespace
}  // namespace kwx
