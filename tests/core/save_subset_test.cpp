// Save a subset of a KWX file: selection, stop rules, recounting, messages,
// and the promise that the source is never touched.

#include "operations/save_subset.h"
#include "formats/io_fault_injection.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

namespace kwx {
namespace {

using test::DecodedKwx;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

// Builds small recordings in memory, copies a subset of each to a new file, and checks the decoded
// result, the messages, the progress values and the run points. The run helper writes the builder
// to in.kwx, points the parameters at out.kwx, leaves the outcome in result and returns the
// decoded output, so tests look at result and host after that call. Tests that pick their own
// paths, arm a fault or may end without an output call SaveSubset directly. The host gathers
// messages and points over several runs, so a test that compares the whole message list after
// repeated runs has to reset it first.
class SaveSubsetTest : public ::testing::Test {
protected:
    // Runs the operation on `source` and returns the decoded destination.
    DecodedKwx run(const KwxBuilder& source, SaveSubsetParams params) {
        // Both file names are fixed, so a second run in the same test replaces in.kwx and out.kwx.
        // The paths set here also override whatever the caller put in its copy of the parameters.
        source.writeTo(dir.path("in.kwx"));
        params.sourcePath = dir.path("in.kwx");
        params.destinationPath = dir.path("out.kwx");
        result = SaveSubset(params).run(host);
        // The output is decoded whatever the result was, because a failed or cancelled run is
        // expected to leave a readable file too. A case that leaves no out.kwx behind therefore
        // cannot go through this helper.
        return test::decodeKwx(test::readFileBytes(dir.path("out.kwx")));
    }

    // The limits are in seconds, while block timestamps are in ticks: at 40000 ticks/s the range
    // 10 to 20 covers ticks 400000 to 800000.
    static SaveSubsetParams timeRange(double from, double to, bool shift = false) {
        SaveSubsetParams p;
        p.mode = SubsetMode::TimeRange;
        p.rangeStartSeconds = from;
        p.rangeEndSeconds = to;
        p.shiftTimestamps = shift;
        return p;
    }

    // Keeps file order and does not sort, so a comparison also checks that the blocks were copied
    // in the order of the source.
    static std::vector<int64_t> timestamps(const DecodedKwx& kwx) {
        std::vector<int64_t> out;
        for (const auto& b : kwx.blocks) out.push_back(b.header.timestamp());
        return out;
    }

    TempDir dir;
    RecordingHost host;
    // Starts as Failed so that a test expecting Completed cannot pass without a run.
    RunResult result = RunResult::Failed;
};

// Blocks around a 10..20 s range at 40000 ticks/s.
KwxBuilder rangeFixture() {
    // With the range 10 to 20 s the selection is 400000 to 800000, and reading ends at the first
    // block above 800000 + 40000 = 840000. The timestamps are deliberately out of order: 700000
    // comes after blocks that are already late, and shows why one late block must not end the run.
    return KwxBuilder()
        .tickRate(40000)
        .spikeChannels(2)
        .eventChannels(1)
        .spike(1, 0, 399999, {1, 2, 3, 4})  // before the range
        .spike(1, 1, 400000, {5, 6, 7, 8})  // first tick of the range
        .event(1, 600000)
        .spike(2, 0, 800000, {9, 9, 9, 9})  // last tick of the range
        .spike(1, 0, 830000, {1, 1, 1, 1})  // within the margin: skipped, reading goes on
        .spike(1, 0, 840000, {1, 1, 1, 1})  // exactly range end + 40000: still no stop
        .event(1, 700000)                   // late but in range: selected
        .spike(1, 0, 840001, {1, 1, 1, 1})  // stops the run
        .event(1, 500000);                  // never reached
}

TEST_F(SaveSubsetTest, TimeRangeSelectsInclusiveRangeAndStopsPastTheMargin) {
    const DecodedKwx out = run(rangeFixture(), timeRange(10, 20));
    EXPECT_EQ(result, RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    // The order is that of the file, so 700000 follows 800000. The event at 500000 is in range but
    // absent, because the block at 840001 ended the reading before it.
    EXPECT_EQ(timestamps(out), (std::vector<int64_t>{400000, 600000, 800000, 700000}));
    // One more than the largest timestamp copied, which is 800000, not one more than the final
    // block's 700000.
    EXPECT_EQ(out.header.LastTimestamp, 800001.0);
    EXPECT_EQ(out.header.TimestampCounts[1][1], 1);
    EXPECT_EQ(out.header.TimestampCounts[2][0], 1);
    // Unit 0 of channel 1 has four spikes that are read, at 399999, 830000, 840000 and 840001.
    // None of them is in range, so skipped blocks must not reach the counts.
    EXPECT_EQ(out.header.TimestampCounts[1][0], 0);
    EXPECT_EQ(out.header.EventCounts[1], 2);
}

TEST_F(SaveSubsetTest, ShiftMovesTheRangeStartToZero) {
    const DecodedKwx out = run(rangeFixture(), timeRange(10, 20, true));
    // The start of the range, 10 s or 400000 ticks, is subtracted from each timestamp: 600000
    // becomes 200000 and 700000 becomes 300000.
    EXPECT_EQ(timestamps(out), (std::vector<int64_t>{0, 200000, 400000, 300000}));
    // Computed from the shifted values: the largest is 800000 - 400000 = 400000, plus 1.
    EXPECT_EQ(out.header.LastTimestamp, 400001.0);
}

TEST_F(SaveSubsetTest, EmptySelectionsLeaveHeadersOnly) {
    struct Case {
        const char* name;
        SaveSubsetParams params;
    };
    // In size mode both 0 and a negative limit have to select nothing. A negative value must not
    // turn into a huge unsigned byte count on the way.
    SaveSubsetParams sizeZero;
    sizeZero.mode = SubsetMode::FirstMegabytes;
    sizeZero.sizeLimitMb = 0;
    SaveSubsetParams sizeNegative = sizeZero;
    sizeNegative.sizeLimitMb = -3;
    const Case cases[] = {
        {"start after end", timeRange(20, 10)},
        {"size limit 0", sizeZero},
        {"negative size limit", sizeNegative},
        {"range end not given (batch default)", timeRange(-1.0, -1.0)},
    };
    // Each case differs only in its parameters; the source is the same fixture, which does have
    // blocks in the range 10 to 20 s. An empty output is therefore the work of the parameters and
    // not of the source.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KwxBuilder source = rangeFixture();
        const DecodedKwx out = run(source, c.params);
        EXPECT_EQ(result, RunResult::Completed);
        EXPECT_TRUE(out.blocks.empty());
        // With no block copied the largest timestamp counts as 0, and the header field is still
        // that plus 1.
        EXPECT_EQ(out.header.LastTimestamp, 1.0);
        // The output ends where the data would begin, so the file header and the channel headers
        // are present in full even though no block follows.
        EXPECT_EQ(test::readFileBytes(dir.path("out.kwx")).size(), source.header().dataOffset());
    }
}

TEST_F(SaveSubsetTest, SizeModeKeepsWholeBlocksUpToTheLimit) {
    // Blocks of 1040 bytes, then one that ends exactly at 10 MB and one that ends past it.
    constexpr uint64_t kLimit = 10 * 1048576;
    // The limit is measured in file offsets, headers included, so the recording is filled until
    // nextBlockOffset comes close to 10 * 1048576 = 10485760 bytes.
    KwxBuilder source;
    source.spikeChannels(1);
    // 512 samples make 2 waveforms of 256 words. At 2 bytes a sample plus the 16-byte block header
    // that is 1040 bytes.
    const std::vector<int16_t> full(512, 7);
    // Stops while at most one full block still fits, so the remaining gap is above 0 and no larger
    // than 1040. The closing block then needs 512 samples at most, which stays within the block
    // size limit.
    while (kLimit - source.nextBlockOffset() > 1040) {
        source.block(test::blockHeader(kSpikeBlock, 1, 0, 100, 2, 256), full);
    }
    const uint64_t gap = kLimit - source.nextBlockOffset();
    // The closing block has to fill the gap exactly: its header takes 16 bytes and each sample 2.
    // A gap of 216 bytes, for example, gives (216 - 16) / 2 = 100 samples.
    const auto lastSamples = static_cast<int16_t>((gap - 16) / 2);
    source.block(test::blockHeader(kSpikeBlock, 1, 0, 200, 1, lastSamples),
                 std::vector<int16_t>(static_cast<size_t>(lastSamples), 3));
    // Guards the arithmetic above. An odd gap, or one smaller than a block header, could not be
    // filled exactly, and the checks on the boundary would then prove nothing.
    ASSERT_EQ(source.nextBlockOffset(), kLimit);
    source.spike(1, 0, 300, {1});  // ends 18 bytes past the limit

    SaveSubsetParams p;
    p.mode = SubsetMode::FirstMegabytes;
    p.sizeLimitMb = 10;
    p.shiftTimestamps = true;  // no effect in size mode
    const DecodedKwx out = run(source, p);

    // The file header is left out of the comparison because its counts and LastTimestamp are
    // computed anew. From the channel headers on, the output has to be a plain prefix of the
    // source.
    const auto in = source.bytes();
    const auto bytes = test::readFileBytes(dir.path("out.kwx"));
    // A block that ends exactly on the limit still belongs to the subset; the 18-byte block after
    // it does not, and no part of it is written.
    ASSERT_EQ(bytes.size(), kLimit);
    EXPECT_TRUE(
        std::equal(bytes.begin() + kFileHeaderSize, bytes.end(), in.begin() + kFileHeaderSize));
    // Still 200, as in the source, although shiftTimestamps was set.
    EXPECT_EQ(out.blocks.back().header.timestamp(), 200);
    EXPECT_EQ(out.header.LastTimestamp, 201.0);
}

TEST_F(SaveSubsetTest, RecountsUnitsWaveformsAndSharedEventCells) {
    KwxBuilder source;
    source.spikeChannels(3).slowChannels(6);
    source
        .spike(2, -1, 10, {1, 2, 3, 4})                         // unsorted: becomes unit 0
        .spike(2, 7, 20, {1, 2, 3, 4})                          // copied, counted nowhere
        .block(test::blockHeader(kSpikeBlock, 3, 1, 30, 2, 0))  // 2 waveforms of 0 words
        .event(305, 40)
        .continuous(5, 50, std::vector<int16_t>(40, 1))
        .block(test::blockHeader(kSpikeBlock, 1, 0, (0x0102LL << 32) + 5, 0, 0));
    // The source claims 99 spikes in a cell that no block here uses. If the operation copied the
    // table and added to it, the 99 would survive into the output.
    source.header().TimestampCounts[0][0] = 99;  // stale counts are not kept

    const DecodedKwx out = run(source, timeRange(0, 1e9));
    // The range is wide enough to take in all six blocks, even the last one with its high
    // timestamp part of 0x0102.
    ASSERT_EQ(out.blocks.size(), 6u);
    // The change from unit -1 to 0 is made in the copied block itself and not just in the counts,
    // so that the two agree. Unit 7 below keeps its number.
    EXPECT_EQ(out.blocks[0].header.Unit, 0);
    EXPECT_EQ(out.header.TimestampCounts[2][0], 1);
    EXPECT_EQ(out.header.WaveformCounts[2][0], 1);
    EXPECT_EQ(out.blocks[1].header.Unit, 7);
    // A spike block without samples still counts as a timestamp but not as a waveform, so the two
    // tables differ for the same cell.
    EXPECT_EQ(out.header.TimestampCounts[3][1], 1);
    EXPECT_EQ(out.header.WaveformCounts[3][1], 0);
    // Events and continuous samples share this table: slow channel 5 is counted in cell 300 + 5 =
    // 305, the cell of event channel 305. One event plus 40 samples gives 41; continuous data
    // counts samples, not blocks.
    EXPECT_EQ(out.header.EventCounts[305], 41);
    EXPECT_EQ(out.header.TimestampCounts[0][0], 0);
    // The written high part keeps its low 8 bits, so 0x0102 becomes 0x0002.
    EXPECT_EQ(out.blocks[5].header.TimestampHigh, 0x0002);
    EXPECT_EQ(out.blocks[5].header.TimestampLow, 5u);
    // Based on the timestamp as read from the source, before the high part is cut to 8 bits, so it
    // is larger than what the written block says.
    EXPECT_EQ(out.header.LastTimestamp, static_cast<double>((0x0102LL << 32) + 5 + 1));
    // Bytes the format does not interpret are carried through.
    const auto in = source.bytes();
    const auto bytes = test::readFileBytes(dir.path("out.kwx"));
    // The opening 136 bytes of the file header have to match the source, unlike the counts, which
    // are rebuilt.
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 136, bytes.begin()));
    EXPECT_TRUE(std::equal(in.begin() + kFileHeaderSize,
                           in.begin() + static_cast<long>(source.header().dataOffset()),
                           bytes.begin() + kFileHeaderSize));
}

TEST_F(SaveSubsetTest, BadBlocksStopTheRunWithTheirMessageAndPosition) {
    struct Case {
        const char* name;
        KwxBlockHeader bad;
        std::vector<int16_t> samples;
        std::string message;  // %llu: offset after the bad block's header, %2: after its samples
    };
    // Found by building the same channels and the same first block as the source in the loop
    // below. The two must stay alike, or the positions in the expected messages no longer fit.
    const uint64_t goodBlockEnd =
        KwxBuilder().spikeChannels(1).slowChannels(1).spike(1, 0, 10, {1, 2}).nextBlockOffset();
    // Buffer size errors are reported before the samples are read, so the position is 16 bytes
    // past the good block. Channel and unit errors come after reading; with two samples that is 16
    // + 2 * 2 = 20.
    auto at = [](uint64_t v) { return std::to_string(v); };
    const Case cases[] = {
        {"waveforms past 512 samples",
         test::blockHeader(kSpikeBlock, 1, 0, 20, 2, 257),
         {},
         "Invalid buffer size 514 at file position " + at(goodBlockEnd + 16)},
        {"negative words",
         test::blockHeader(kSpikeBlock, 1, 0, 20, 1, -5),
         {},
         "Invalid buffer size -5 at file position " + at(goodBlockEnd + 16)},
        {"samples past the end",
         test::blockHeader(kSpikeBlock, 1, 0, 20, 1, 100),
         {1, 2, 3},
         "Invalid buffer size 100 at file position " + at(goodBlockEnd + 16)},
        {"spike channel 129",
         test::blockHeader(kSpikeBlock, 129, 0, 20, 1, 2),
         {1, 2},
         "Invalid channel number 129 at file position " + at(goodBlockEnd + 20)},
        {"unit -2",
         test::blockHeader(kSpikeBlock, 1, -2, 20, 1, 2),
         {1, 2},
         "Invalid unit number -2 at file position " + at(goodBlockEnd + 20)},
        {"event channel 512",
         test::blockHeader(kEventBlock, 512, 0, 20, 0, 0),
         {},
         "Invalid event channel number 512 at file position " + at(goodBlockEnd + 16)},
        {"analog channel 128",
         test::blockHeader(kContinuousBlock, 128, 0, 20, 1, 2),
         {1, 2},
         "Invalid analog channel number 128 at file position " + at(goodBlockEnd + 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected message list is compared as a whole, so messages of the previous case must
        // not remain.
        host = RecordingHost{};
        KwxBuilder source;
        // In the case with 100 declared words just 3 samples are stored. With the 20-byte spike
        // appended next, 26 bytes follow the block header where 200 are needed, so the size check
        // has to fail.
        source.spikeChannels(1).slowChannels(1).spike(1, 0, 10, {1, 2}).block(c.bad, c.samples);
        // A valid block after the bad one. It must not show up in the output, because a bad block
        // ends the run and is not stepped over.
        source.spike(1, 0, 30, {1, 2});
        const DecodedKwx out = run(source, timeRange(0, 100));
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        // The output holds the block before and a header that matches it.
        ASSERT_EQ(out.blocks.size(), 1u);
        // The good block has timestamp 10, so the field is 11; the bad block's timestamp 20 must
        // not count.
        EXPECT_EQ(out.header.LastTimestamp, 11.0);
        EXPECT_EQ(out.header.TimestampCounts[1][0], 1);
        // The end of copying is reported on failure as well, so a host that reacted to the
        // beginning gets its counterpart.
        EXPECT_EQ(host.points.back(), RunPoint::CopyingEnds);
    }
}

TEST_F(SaveSubsetTest, BadBlocksOutsideTheRangeAreSkippedSilently) {
    KwxBuilder source;
    source.spikeChannels(1)
        .block(test::blockHeader(kSpikeBlock, 300, 0, 10, 1, 2), {1, 2})
        .spike(1, 0, 400000, {1, 2});
    // The block with channel 300 lies at tick 10, before the start at 5 s, and is passed over
    // before its channel number is checked. The same channel inside the range would stop the run.
    const DecodedKwx out = run(source, timeRange(5, 20));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(out.blocks.size(), 1u);
}

TEST_F(SaveSubsetTest, BlockHeaderCutShortAtTheEndIsDropped) {
    KwxBuilder source;
    // Seven bytes cannot hold a 16-byte block header. The reader takes this as the end of the data
    // and not as an error, unlike a complete header whose samples are missing.
    source.spikeChannels(1).spike(1, 0, 10, {1, 2}).rawBytes({1, 0, 0, 0, 0, 0, 0});
    const DecodedKwx out = run(source, timeRange(0, 100));
    EXPECT_EQ(result, RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(out.blocks.size(), 1u);
}

TEST_F(SaveSubsetTest, HeaderOnlySourceGivesSectionsWithZeroCounts) {
    KwxBuilder source;
    source.spikeChannels(2).eventChannels(3).slowChannels(1);
    // A stale count in a source without blocks; the output has to show 0 because nothing was
    // copied.
    source.header().EventCounts[1] = 12;
    const DecodedKwx out = run(source, timeRange(0, 100));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(out.blocks.empty());
    EXPECT_EQ(out.header.EventCounts[1], 0);
    EXPECT_EQ(out.header.LastTimestamp, 1.0);
    EXPECT_EQ(test::readFileBytes(dir.path("out.kwx")).size(), source.bytes().size());
}

TEST_F(SaveSubsetTest, ProgressRunsToFiftyOnChangesOnlyAndControlsComeBack) {
    KwxBuilder source;
    source.spikeChannels(1);
    for (int i = 0; i < 400; ++i) source.spike(1, 0, i, std::vector<int16_t>(100, 1));
    run(source, timeRange(0, 100));
    EXPECT_EQ(host.ranges, (std::vector<std::pair<int, int>>{{0, 50}}));
    // Guards the index size() - 2 below. A full run reports 0 at the start, rising values up to
    // 50, and 0 again when the controls are put back.
    ASSERT_GE(host.positions.size(), 3u);
    EXPECT_EQ(host.positions.front(), 0);
    EXPECT_EQ(host.positions.back(), 0);
    EXPECT_EQ(host.positions[host.positions.size() - 2], 50);
    // Starts at 2 because the first reported value after the opening 0 has no rising pair to check
    // yet, and leaves out the closing 0, which drops back from 50.
    for (size_t i = 2; i + 1 < host.positions.size(); ++i) {
        EXPECT_GT(host.positions[i], host.positions[i - 1]);
    }
    EXPECT_EQ(host.points, (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
}

TEST_F(SaveSubsetTest, CancelFinishesTheDestinationAsAtANormalEnd) {
    KwxBuilder source;
    source.spikeChannels(1);
    for (int i = 0; i < 400; ++i) source.spike(1, 0, i, std::vector<int16_t>(100, 1));
    // Has to be set before the run. The host asks for the stop after a number of position reports,
    // which falls partway through the 400 blocks.
    host.cancelAfterPositions = 10;
    const DecodedKwx out = run(source, timeRange(0, 100));
    EXPECT_EQ(result, RunResult::Cancelled);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_GT(out.blocks.size(), 0u);
    EXPECT_LT(out.blocks.size(), 400u);
    // The source has a single channel and unit, so this one cell must equal the number of blocks
    // written. A header left unfinished by the cancel would not match.
    EXPECT_EQ(out.header.TimestampCounts[1][0], static_cast<int32_t>(out.blocks.size()));
    EXPECT_EQ(host.points.back(), RunPoint::CopyingEnds);
}

TEST_F(SaveSubsetTest, OpenFailuresNameThePath) {
    SaveSubsetParams p = timeRange(0, 1);
    p.sourcePath = dir.path("missing.kwx");
    p.destinationPath = dir.path("out.kwx");
    EXPECT_EQ(SaveSubset(p).run(host), RunResult::Failed);
    EXPECT_EQ(host.messages.back(), "Cannot open original data file '" + p.sourcePath + "'");
    // The source is opened first, so a missing source must not leave an empty destination behind.
    EXPECT_FALSE(std::filesystem::exists(p.destinationPath));

    // The source now exists and can be opened, which leaves the missing folder of the destination
    // as the sole reason for the failure.
    KwxBuilder().writeTo(dir.path("in.kwx"));
    p.sourcePath = dir.path("in.kwx");
    p.destinationPath = dir.path("no-such-folder/out.kwx");
    EXPECT_EQ(SaveSubset(p).run(host), RunResult::Failed);
    EXPECT_EQ(host.messages.back(), "Cannot open subset data file '" + p.destinationPath + "'");
}

TEST_F(SaveSubsetTest, DestinationNamingTheSourceLeavesItIntact) {
    const auto original = rangeFixture().bytes();
    test::writeFileBytes(dir.path("in.kwx"), original);
    // The same file under different names. Comparing path strings would miss the second and third
    // spelling, and creating the destination would then empty the source.
    std::vector<std::string> spellings = {dir.path("in.kwx"), dir.root() + "/./in.kwx"};
    // Where the system refuses to make a symbolic link, that spelling is left out and the test
    // goes on with the others.
    if (test::makeSymlink(dir.path("in.kwx"), dir.path("link.kwx")))
        spellings.push_back(dir.path("link.kwx"));
    for (const std::string& destination : spellings) {
        SaveSubsetParams p = timeRange(0, 100);
        p.sourcePath = dir.path("in.kwx");
        p.destinationPath = destination;
        EXPECT_EQ(SaveSubset(p).run(host), RunResult::Failed);
        EXPECT_EQ(host.messages.back(), "Cannot open subset data file '" + destination + "'");
        // Checked after each attempt, because a later spelling could do damage that an earlier one
        // did not.
        EXPECT_EQ(test::readFileBytes(dir.path("in.kwx")), original);
    }
}

TEST_F(SaveSubsetTest, WriteFailureWhileCopyingFinishesTheHeader) {
    KwxBuilder source;
    source.spikeChannels(1);
    // 2000 blocks of 16 + 400 bytes make 832000 bytes of data, so the output takes more than one
    // buffer flush and the second one exists to fail.
    for (int i = 0; i < 2000; ++i) source.spike(1, 0, i, std::vector<int16_t>(200, 1));
    source.writeTo(dir.path("in.kwx"));
    SaveSubsetParams p = timeRange(0, 100);
    p.sourcePath = dir.path("in.kwx");
    p.destinationPath = dir.path("out.kwx");
    // The second buffer flush fails on a full disk after part of it landed.
    io_faults::arm(io_faults::Call::Write, 2, {4096, 0});
    result = SaveSubset(p).run(host);
    // Disarmed right after the run, as it was armed right before it, so that the fault meets
    // nothing but the run under test and the files can be read back below.
    io_faults::disarm();
    EXPECT_EQ(result, RunResult::Failed);
    // The message names the file that failed, in the system's words.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot write file '" + p.destinationPath +
                                                      "': " + std::strerror(ENOSPC)});
    EXPECT_EQ(host.points.back(), RunPoint::CopyingEnds);
    EXPECT_EQ(test::readFileBytes(dir.path("in.kwx")), source.bytes());
    // The blocks that reached the disk, and a header that counts exactly those.
    const auto bytes = test::readFileBytes(dir.path("out.kwx"));
    const DecodedKwx out = test::decodeKwx(bytes);
    // Between none and all: the run got past its start and then lost the rest. The header has to
    // be rewritten after the failed flush, so it must describe what is on disk and not what was
    // handed to the writer.
    EXPECT_FALSE(out.blocks.empty());
    EXPECT_LT(out.blocks.size(), 2000u);
    EXPECT_EQ(out.header.TimestampCounts[1][0], static_cast<int32_t>(out.blocks.size()));
    // The timestamps rise from block to block here, so the last block that survived also has the
    // largest one.
    EXPECT_EQ(out.header.LastTimestamp, out.blocks.back().header.timestamp() + 1.0);
}

}  // namespace
}  // namespace kwx
