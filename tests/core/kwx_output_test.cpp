// The KWX output: blocks counted into the header as they are written, and on
// every way out of a run that does not finish it, the file its policy promises.

#include "formats/kwx_output.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/io_fault_injection.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::KwxBuilder;
using Policy = OnFailure;

class KwxOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        KwxBuilder().tickRate(1000).spikeChannels(2).eventChannels(1).slowChannels(1).writeTo(
            sourcePath);
        ASSERT_TRUE(source.open(sourcePath));
        readFileHeader(source, sourceHeader);
    }
    void TearDown() override { io_faults::disarm(); }

    // The header and its sections, taken from the source.
    void startOutput(KwxOutput& out) {
        ASSERT_TRUE(out.create(outputPath));
        out.writeHeader(sourceHeader);
        out.copyChannelSections(source);
    }

    // Spike blocks of 512 samples: a few hundred fill several write buffers.
    static void writeSpikes(KwxOutput& out, int count) {
        static const std::vector<uint8_t> samples(2 * kMaxBlockSamples, 7);
        for (int i = 0; i < count; ++i) {
            out.writeBlock(test::blockHeader(kSpikeBlock, 1, 0, 0, 1, kMaxBlockSamples), 10 + i,
                           samples);
        }
    }

    test::DecodedKwx output() const { return test::decodeKwx(test::readFileBytes(outputPath)); }

    test::TempDir dir;
    std::string sourcePath = dir.path("in.kwx");
    std::string outputPath = dir.path("out.kwx");
    FileReader source;
    KwxFileHeader sourceHeader;
};

TEST_F(KwxOutputTest, CountsTheBlocksAndRewritesTheHeaderForThem) {
    KwxOutput out(Policy::KeepWhole);
    startOutput(out);
    out.beginBlocks();
    const std::vector<uint8_t> samples{1, 0, 2, 0, 3, 0};
    const int64_t beyond40Bits = (int64_t{1} << 40) + 5;
    out.writeBlock(test::blockHeader(kSpikeBlock, 2, 1, 0, 1, 3), 100, samples);
    out.writeBlock(test::blockHeader(kEventBlock, 1, 0, 0, 0, 0), beyond40Bits, {});
    // A marker past every block leaves LastTimestamp to the blocks.
    out.writeMarkerBlock(test::blockHeader(kEventBlock, 200, 0, 0, 0, 0), beyond40Bits + 10, {});
    EXPECT_EQ(out.largestTimestamp(), beyond40Bits);
    out.finish();

    const auto kwx = output();
    ASSERT_EQ(kwx.blocks.size(), 3u);
    EXPECT_EQ(kwx.blocks[0].samples, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(kwx.blocks[1].header.timestamp(), 5);  // stored in 40 bits
    EXPECT_EQ(kwx.blocks[2].header.timestamp(), 15);
    EXPECT_EQ(kwx.header.LastTimestamp, static_cast<double>(beyond40Bits + 1));
    EXPECT_TRUE(test::countsMatchBlocks(kwx));
    EXPECT_EQ(kwx.header.TimestampCounts[2][1], 1);
    EXPECT_EQ(kwx.header.EventCounts[200], 1);
    EXPECT_EQ(kwx.header.SlowChannelCount, 1);
    EXPECT_EQ(kwx.header.TickRate, 1000);
}

// What stays on disk when the output goes without finish(): the destructor
// applies the policy, whichever way the run left.
TEST_F(KwxOutputTest, WhatARunThatDoesNotFinishLeaves) {
    enum class Expect { WholeBlocks, AllBlocks, Removed, Empty };
    struct Case {
        const char* name;
        Policy policy;
        std::function<void(KwxOutput&)> run;  // may throw FileError
        Expect expect;
        bool writeFails = false;
    };
    const auto headersThenBlocks = [this](KwxOutput& out) {
        startOutput(out);
        out.beginBlocks();
        writeSpikes(out, 400);
    };
    // Write 1 puts the headers on disk, write 2 is the first buffer of blocks.
    const auto failingWrite = [&](uint64_t call) {
        return [=, this](KwxOutput& out) {
            io_faults::arm(io_faults::Call::Write, call, {4096, 0});  // three blocks and a part
            headersThenBlocks(out);
        };
    };
    const Case cases[] = {
        {"an input failed after some blocks", Policy::KeepWhole, headersThenBlocks,
         Expect::AllBlocks},
        {"a write failed with part of a block on disk", Policy::KeepWhole, failingWrite(2),
         Expect::WholeBlocks, true},
        {"the headers failed to reach the disk", Policy::KeepWhole, failingWrite(1),
         Expect::Removed, true},
        {"the header sections are not complete", Policy::KeepWhole,
         [this](KwxOutput& out) { startOutput(out); }, Expect::Removed},
        {"a failed run that keeps nothing", Policy::Remove, headersThenBlocks, Expect::Removed},
        {"the header sections are not complete, emptied", Policy::KeepWholeOrEmpty,
         [this](KwxOutput& out) { startOutput(out); }, Expect::Empty},
        {"a run kept before writing anything", Policy::Remove,
         [this](KwxOutput& out) {
             ASSERT_TRUE(out.create(outputPath));
             out.keep();
         },
         Expect::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.seek(kFileHeaderSize);
        std::optional<bool> outputFailed;
        try {
            KwxOutput out(c.policy);
            try {
                c.run(out);
            } catch (const FileError&) {
                outputFailed = out.failed();
                throw;
            }
        } catch (const FileError&) {
        }
        io_faults::disarm();
        // Only the output's own failures count as its failed writes.
        EXPECT_EQ(outputFailed.value_or(false), c.writeFails);

        switch (c.expect) {
            case Expect::Removed: EXPECT_FALSE(fs::exists(outputPath)); break;
            case Expect::Empty: EXPECT_TRUE(test::readFileBytes(outputPath).empty()); break;
            case Expect::AllBlocks:
            case Expect::WholeBlocks: {
                const auto kwx = output();  // throws on a block cut short
                if (c.expect == Expect::AllBlocks) {
                    EXPECT_EQ(kwx.blocks.size(), 400u);
                } else {
                    EXPECT_GT(kwx.blocks.size(), 0u);
                    EXPECT_LT(kwx.blocks.size(), 400u);
                }
                EXPECT_TRUE(test::countsMatchBlocks(kwx));
                EXPECT_EQ(kwx.header.LastTimestamp,
                          static_cast<double>(test::largestBlockTimestamp(kwx) + 1));
                break;
            }
        }
        fs::remove(outputPath);
    }
}

// finish() passes a failure on; the blocks are kept by the policy, a header
// that could not be rewritten takes the file with it.
TEST_F(KwxOutputTest, AFailedFinishLeavesWhatThePolicySays) {
    struct Case {
        const char* name;
        Policy policy;
        uint64_t failingWrite;
        bool kept;
    };
    // finish() writes the blocks still buffered, then the header.
    const Case cases[] = {
        {"the last blocks, kept", Policy::KeepWhole, 1, true},
        {"the last blocks, removed", Policy::Remove, 1, false},
        {"the rewritten header", Policy::KeepWhole, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.seek(kFileHeaderSize);
        KwxOutput out(c.policy);
        startOutput(out);
        out.beginBlocks();
        writeSpikes(out, 3);
        io_faults::arm(io_faults::Call::Write, c.failingWrite, {0, EIO});
        EXPECT_THROW(out.finish(), FileError);
        io_faults::disarm();
        EXPECT_EQ(fs::exists(outputPath), c.kept);
        if (c.kept) {
            const auto kwx = output();
            EXPECT_TRUE(kwx.blocks.empty());
            EXPECT_EQ(kwx.header.LastTimestamp, 1.0);
        }
        fs::remove(outputPath);
    }
}

// Blocks handed over with their scanner come out exactly as the same blocks
// written one by one, whether they pass unchanged (in runs written from the
// scanner's buffer before it refills, or copied from the source), are
// restamped, or have their unit rewritten, and whatever breaks the runs: a
// changed block, a marker, the run limit, a block that is skipped.
TEST_F(KwxOutputTest, PassedBlocksComeOutAsWrittenBlocks) {
    KwxBuilder recording;
    recording.tickRate(1000).spikeChannels(2).eventChannels(1).slowChannels(1);
    for (int i = 0; i < 300; ++i) {
        const int64_t t = (int64_t{1} << 32) - 150 + i;  // across 2^32 ticks
        recording.spike(static_cast<int16_t>(1 + i % 2), static_cast<int16_t>(i % 7 == 0 ? -1 : 1),
                        t, std::vector<int16_t>(static_cast<size_t>(1 + i % 40), 3));
        if (i % 9 == 0) recording.event(1, t);
        if (i % 5 == 0) recording.continuous(0, t, std::vector<int16_t>(64, 5));
    }
    const std::string recordingPath = dir.path("rec.kwx");
    recording.writeTo(recordingPath);

    struct Case {
        const char* name;
        uint64_t copyRunLimit;
        int64_t shift;    // subtracted from every timestamp
        int markerEvery;  // a marker after every n-th block; 0: none
        int skipEvery;    // every n-th block left out; 0: none
    };
    const Case cases[] = {
        {"every block unchanged but the unsorted ones", KwxOutput::kDefaultCopyRunLimit, 0, 0, 0},
        {"runs of at most 1000 bytes", 1000, 0, 0, 0},
        {"a run limit below every block", 1, 0, 0, 0},
        {"every block restamped", KwxOutput::kDefaultCopyRunLimit, 100, 0, 0},
        {"markers among the blocks", KwxOutput::kDefaultCopyRunLimit, 0, 17, 0},
        {"blocks left out", 4096, 0, 0, 3},
        {"short runs between blocks left out", KwxOutput::kDefaultCopyRunLimit, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writeAll = [&](const std::string& path, bool pass) {
            FileReader in(4096);
            ASSERT_TRUE(in.open(recordingPath));
            KwxFileHeader header;
            readFileHeader(in, header);
            KwxOutput out(Policy::KeepWhole, Sync::Off, c.copyRunLimit);
            ASSERT_TRUE(out.create(path));
            out.writeHeader(header);
            const uint64_t firstBlock = out.copyChannelSections(in);
            out.beginBlocks();
            BlockScanner scanner(in, firstBlock, in.length(), 8192);
            ScannedBlock block;
            for (int n = 1; scanner.next(block) == BlockRead::Block; ++n) {
                if (c.skipEvery != 0 && n % c.skipEvery == 0) continue;
                if (block.header.Unit == -1) block.header.Unit = 0;
                const int64_t ticks = block.header.timestamp() - c.shift;
                if (pass) {
                    out.passBlock(block, ticks, scanner);
                } else {
                    out.writeBlock(block, ticks);
                }
                if (c.markerEvery != 0 && n % c.markerEvery == 0) {
                    out.writeMarkerBlock(test::blockHeader(kEventBlock, 200, 0, 0, 0, 0), ticks,
                                         {});
                }
            }
            out.finish();
        };
        const std::string written = dir.path("written.kwx");
        const std::string passed = dir.path("passed.kwx");
        writeAll(written, false);
        writeAll(passed, true);
        const auto expected = test::readFileBytes(written);
        EXPECT_GT(expected.size(), 20000u);
        EXPECT_EQ(test::readFileBytes(passed), expected);
    }
}

// A run of passed blocks that fails to reach the disk (its read or its write)
// leaves, under KeepWhole, the whole blocks on disk and a header that
// counts exactly those.
TEST_F(KwxOutputTest, APassedRunThatFailsLeavesWholeCountedBlocks) {
    KwxBuilder recording;
    recording.tickRate(1000).spikeChannels(2).eventChannels(1).slowChannels(1);
    for (int i = 0; i < 2000; ++i) recording.spike(1, 0, i, std::vector<int16_t>(30, 4));
    const std::string recordingPath = dir.path("rec.kwx");
    recording.writeTo(recordingPath);

    struct Case {
        const char* name;
        io_faults::Call call;
        io_faults::Fault fault;
        bool outputFailed;
    };
    // Counted from the start of the walk: read 1 is the walk's (one for the
    // whole file); the blocks make one run, copied by flushBlocks (read 2, write 1).
    const Case cases[] = {
        {"the source fails the copy", io_faults::Call::Read, {0, EIO}, false},
        {"the source seems to end", io_faults::Call::Read, {0, 0}, false},
        {"the output fails part-way", io_faults::Call::Write, {5000, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileReader in(4096);
        ASSERT_TRUE(in.open(recordingPath));
        KwxFileHeader header;
        readFileHeader(in, header);
        std::optional<bool> outputFailed;
        {
            KwxOutput out(Policy::KeepWhole);
            ASSERT_TRUE(out.create(outputPath));
            out.writeHeader(header);
            const uint64_t firstBlock = out.copyChannelSections(in);
            out.beginBlocks();
            BlockScanner scanner(in, firstBlock, in.length());
            ScannedBlock block;
            io_faults::arm(c.call, c.call == io_faults::Call::Read ? 2 : 1, c.fault);
            try {
                while (scanner.next(block) == BlockRead::Block) {
                    out.passBlock(block, block.header.timestamp(), scanner);
                }
                out.flushBlocks();
            } catch (const FileError&) {
                outputFailed = out.failed();
            }
            io_faults::disarm();
        }  // abandoned: the policy applies
        ASSERT_TRUE(outputFailed.has_value());
        EXPECT_EQ(*outputFailed, c.outputFailed);
        const auto kwx = output();  // throws on a block cut short
        EXPECT_LT(kwx.blocks.size(), 2000u);
        EXPECT_TRUE(test::countsMatchBlocks(kwx));
        EXPECT_EQ(kwx.header.LastTimestamp,
                  static_cast<double>(test::largestBlockTimestamp(kwx) + 1));
        fs::remove(outputPath);
    }
}

}  // namespace
}  // namespace kwx
