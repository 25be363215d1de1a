// The survey of a recording: what its blocks add up to, channel by channel.

#include "operations/recording_info.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <map>

namespace kwx {
namespace {

using test::KwxBuilder;
using PerChannel = std::map<int, uint64_t>;

// Each map has an entry for every channel a block was seen on (the first and
// last channel of each type too, and a continuous channel whose only block is
// empty), and none for a block that fails its check.
TEST(RecordingInfoTest, CountsTheBlocksOfEachChannel) {
    KwxBuilder recording;
    recording.tickRate(1000).spikeChannels(2).eventChannels(1).slowChannels(1);
    recording.spike(0, 0, 1, {1, 2})
        .spike(kMaxSpikeChannel, 2, 2, {1})
        .spike(kMaxSpikeChannel, -1, 3, {1})  // unsorted: counted as unit 0
        .event(kMaxEventChannel, 4)
        .event(3, 5)
        .event(3, 6)
        .continuous(0, 7, {1, 2, 3})
        .continuous(0, 8, {4})
        .continuous(kMaxSlowChannel, 9, {})
        .block(test::blockHeader(9, 5, 0, 10, 0, 0))  // another type
        .block(test::blockHeader(kSpikeBlock, kMaxSpikeChannel + 1, 0, 11, 1, 1), {1})  // bad
        .spike(0, 1, 12, {1});
    test::TempDir dir;
    const std::string path = dir.path("rec.kwx");
    recording.writeTo(path);

    RecordingInfo info;
    test::RecordingHost host;
    ASSERT_EQ(readRecordingInfo(path, info, host), RunResult::Completed);
    EXPECT_TRUE(host.received.empty());
    EXPECT_EQ(info.blockCount, 12u);
    EXPECT_EQ(info.spikeBlocksPerChannel, (PerChannel{{0, 2}, {kMaxSpikeChannel, 2}}));
    EXPECT_EQ(info.eventBlocksPerChannel, (PerChannel{{3, 2}, {kMaxEventChannel, 1}}));
    EXPECT_EQ(info.continuousSamplesPerChannel, (PerChannel{{0, 4}, {kMaxSlowChannel, 0}}));
    EXPECT_EQ(info.otherBlocks, 1u);
    ASSERT_EQ(info.problems.size(), 1u);
    EXPECT_NE(info.problems[0].find("Invalid channel number 129"), std::string::npos)
        << info.problems[0];
}

// The header's count tables against the blocks: a spike block counts a
// timestamp for its unit (0..4), and a waveform only when it has samples; a
// block of a higher unit counts for its channel only.
TEST(RecordingInfoTest, RecountsTheSpikeTablesByUnitAndSamples) {
    KwxBuilder recording;
    recording.tickRate(1000).spikeChannels(2);
    recording.spike(1, 0, 1, {1, 2})
        .spike(1, 0, 2, {})
        .spike(1, 4, 3, {})
        .spike(1, 6, 4, {3})
        .spike(kMaxSpikeChannel, 2, 5, {4})
        .spike(kMaxSpikeChannel, 2, 6, {5});
    KwxFileHeader& h = recording.header();
    h.TimestampCounts[1][0] = 2;
    h.WaveformCounts[1][0] = 1;
    h.TimestampCounts[1][4] = 1;
    h.TimestampCounts[kMaxSpikeChannel][2] = 2;
    h.WaveformCounts[kMaxSpikeChannel][2] = 2;
    h.LastTimestamp = 7;
    test::TempDir dir;

    struct Case {
        const char* name;
        int32_t waveformsOfUnit4;
        const char* problem;  // empty: none
    };
    const Case cases[] = {
        {"as counted", 0, ""},
        {"one waveform too many", 1,
         "Spike counts of channel 1 unit 4 in the header (1, 1) do not match the blocks (1, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.WaveformCounts[1][4] = c.waveformsOfUnit4;
        const std::string path = dir.path("rec.kwx");
        recording.writeTo(path);
        RecordingInfo info;
        test::RecordingHost host;
        ASSERT_EQ(readRecordingInfo(path, info, host), RunResult::Completed);
        EXPECT_EQ(info.blockCount, 6u);
        EXPECT_EQ(info.spikeBlocksPerChannel, (PerChannel{{1, 4}, {kMaxSpikeChannel, 2}}));
        const std::vector<std::string> expected =
            *c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{};
        EXPECT_EQ(info.problems, expected);
    }
}

}  // namespace
}  // namespace kwx
