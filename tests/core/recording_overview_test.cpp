// The recording view's figures: the surveys of info, and the picture's bins,
// gaps and thumbnails from one walk beside them.

#include "operations/recording_overview.h"

#include "operations/merge_files.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kwx {
namespace {

using test::KwxBuilder;
using test::RecordingHost;

// 10 s at 1000 ticks/s: channel 1 fires only in the first 5 s, channel 2
// throughout; an event every second; slow channel 0 (100 Hz, 10 ticks a
// sample) with 10-sample blocks and one stretch without blocks (4000..6000).
KwxBuilder halfAndWhole() {
    KwxBuilder r;
    r.tickRate(1000).spikeChannels(3).eventChannels(2).slowChannels(1, 100);
    for (int64_t t = 0; t < 10000; t += 100) {
        if (t < 5000) r.spike(1, 0, t, {1, 2});
        r.spike(2, 1, t + 50, {3, 4});
        if (t % 1000 == 0) r.event(1, t + 10);
        if (t < 4000 || t >= 6000) r.continuous(0, t, std::vector<int16_t>(10, 7));
    }
    return r;
}

const ChannelBins* row(const std::vector<ChannelBins>& rows, int channel) {
    for (const auto& r : rows) {
        if (r.channel == channel) return &r;
    }
    return nullptr;
}

// The bins that hold a block, as seconds on the recording's clock.
std::pair<double, double> occupiedSeconds(const RecordingOverview& o, const ChannelBins& bins) {
    const auto first =
        std::find_if(bins.counts.begin(), bins.counts.end(), [](uint32_t n) { return n > 0; });
    const auto last =
        std::find_if(bins.counts.rbegin(), bins.counts.rend(), [](uint32_t n) { return n > 0; });
    const auto from = first - bins.counts.begin();
    const auto to = bins.counts.rend() - last;  // one past the last occupied bin
    return {o.seconds(o.origin + from * o.ticksPerBin), o.seconds(o.origin + to * o.ticksPerBin)};
}

class RecordingOverviewTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.path(name);
        test::writeFileBytes(path, bytes);
        return path;
    }
    RunResult read(const std::string& path, RecordingOverview& overview, RecordingHost& host,
                   OverviewOptions options = {}) {
        return readRecordingOverview(path, overview, host, options);
    }
    test::TempDir dir;
};

// The tables are info's own survey; the picture, drawn from the same walk,
// adds up to the same blocks and puts each where its timestamp says.
TEST_F(RecordingOverviewTest, PictureAddsUpToWhatInfoCounts) {
    const std::string path = write("rec.kwx", halfAndWhole().bytes());
    RecordingOverview overview;
    RecordingHost host;
    ASSERT_EQ(read(path, overview, host, {64, 64}), RunResult::Completed);
    EXPECT_EQ(host.startedRuns, 1);
    EXPECT_EQ(host.endedRuns, 1);

    RecordingInfo info;
    RecordingHost infoHost;
    ASSERT_EQ(readRecordingInfo(path, info, infoHost), RunResult::Completed);
    EXPECT_EQ(overview.recording.blockCount, info.blockCount);
    EXPECT_EQ(overview.recording.spikeBlocksPerChannel, info.spikeBlocksPerChannel);
    EXPECT_EQ(overview.recording.eventBlocksPerChannel, info.eventBlocksPerChannel);
    EXPECT_EQ(overview.recording.continuousSamplesPerChannel, info.continuousSamplesPerChannel);
    EXPECT_EQ(overview.recording.problems, info.problems);
    EXPECT_EQ(overview.sessions.end, SurveyEnd::NotAMerge);

    ASSERT_EQ(overview.spikeRows.size(), 2u);
    for (const ChannelBins& bins : overview.spikeRows) {
        EXPECT_EQ(bins.total, info.spikeBlocksPerChannel.at(bins.channel)) << bins.channel;
        EXPECT_EQ(std::accumulate(bins.counts.begin(), bins.counts.end(), uint64_t{0}), bins.total);
    }
    EXPECT_EQ(row(overview.spikeRows, 1)->blocksPerUnit, (std::vector<uint64_t>{50}));
    EXPECT_EQ(row(overview.spikeRows, 2)->blocksPerUnit, (std::vector<uint64_t>{0, 100}));
    EXPECT_EQ(row(overview.spikeRows, 2)->wordsPerWaveform, 2);
    ASSERT_EQ(overview.eventRows.size(), 1u);
    EXPECT_EQ(overview.eventRows[0].total, 10u);

    EXPECT_EQ(overview.origin, info.firstTimestamp);
    EXPECT_LE(overview.binCount, 64);
    EXPECT_GE(overview.endSeconds(), info.durationSeconds);
    EXPECT_LE(overview.endSeconds(), 2 * info.durationSeconds);

    const auto half = occupiedSeconds(overview, *row(overview.spikeRows, 1));
    const auto whole = occupiedSeconds(overview, *row(overview.spikeRows, 2));
    EXPECT_LE(half.second, 5.0 + overview.seconds(overview.ticksPerBin));
    EXPECT_GE(whole.second, 9.95);
    EXPECT_LE(whole.first, 0.05 + overview.seconds(overview.ticksPerBin));

    ASSERT_EQ(overview.gaps.size(), 1u);
    EXPECT_EQ(overview.gaps[0].channel, 0);
    EXPECT_EQ(overview.gaps[0].from, 4000);
    EXPECT_EQ(overview.gaps[0].to, 6000);
    EXPECT_EQ(overview.gapsPerChannel, (std::vector<std::pair<int, uint64_t>>{{0, 1}}));
}

// Bins widen as the walk goes, so a late block still lands in the right one.
TEST_F(RecordingOverviewTest, BinsWidenToTheWholeDuration) {
    KwxBuilder r;
    r.tickRate(40000).spikeChannels(1);
    r.spike(0, 0, 1000, {1}).spike(0, 0, 1001, {1}).spike(0, 0, (int64_t{1} << 36) + 1000, {1});
    RecordingOverview overview;
    RecordingHost host;
    ASSERT_EQ(read(write("far.kwx", r.bytes()), overview, host, {100, 100}), RunResult::Completed);
    ASSERT_EQ(overview.spikeRows.size(), 1u);
    const auto& counts = overview.spikeRows[0].counts;
    ASSERT_EQ(static_cast<int>(counts.size()), overview.binCount);
    EXPECT_LE(overview.binCount, 100);
    EXPECT_EQ(counts.front(), 2u);
    EXPECT_EQ(counts.back(), 1u);
    EXPECT_GE(overview.ticksPerBin * overview.binCount, int64_t{1} << 36);
}

// A block that fails its check is left out of the picture as it is left out
// of info's tables; the walk goes on past it, and info lists why.
TEST_F(RecordingOverviewTest, PictureLeavesOutABadBlock) {
    KwxBuilder r;
    r.tickRate(1000).spikeChannels(1);
    r.spike(0, 0, 10, {1}).spike(0, 0, 20, {1});
    r.block(test::blockHeader(kSpikeBlock, kMaxSpikeChannel + 1, 0, 30, 1, 1), {1});
    r.spike(0, 0, 40, {1});
    RecordingOverview overview;
    RecordingHost host;
    ASSERT_EQ(read(write("bad.kwx", r.bytes()), overview, host), RunResult::Completed);
    ASSERT_EQ(overview.spikeRows.size(), 1u);
    EXPECT_EQ(overview.spikeRows[0].total, 3u);
    EXPECT_EQ(overview.spikeRows[0].total, overview.recording.spikeBlocksPerChannel.at(0));
    EXPECT_FALSE(overview.recording.problems.empty());
}

// A merge with markers: its sessions, as info finds them, and the markers as events.
TEST_F(RecordingOverviewTest, MergedFileHasItsSessions) {
    KwxBuilder a;
    a.tickRate(1000).spikeChannels(1).eventChannels(1);
    a.spike(0, 0, 100, {1}).event(1, 200);
    const std::string first = write("a.kwx", a.bytes());
    const std::string second = write("b.kwx", a.bytes());
    const std::string merged = dir.path("merged.kwx");
    RecordingHost mergeHost;
    ASSERT_EQ(MergeFiles({{first, second}, merged, 1, true}).run(mergeHost), RunResult::Completed);

    RecordingOverview overview;
    RecordingHost host;
    ASSERT_EQ(read(merged, overview, host), RunResult::Completed);
    ASSERT_EQ(overview.sessions.end, SurveyEnd::Found);
    ASSERT_EQ(overview.sessions.sessions.size(), 2u);
    EXPECT_LT(overview.sessions.sessions[0].start, overview.sessions.sessions[1].start);
    EXPECT_NE(row(overview.eventRows, MergeFiles::kFileStartChannel), nullptr);
    EXPECT_NE(row(overview.eventRows, MergeFiles::kFileStopChannel), nullptr);
}

// Each column holds the lowest and highest sample of its frames.
TEST_F(RecordingOverviewTest, DdtThumbnailsHoldEachColumnsExtremes) {
    test::DdtBuilder ddt;
    ddt.channels(3).frequency(1000).patternFrames(1001);
    const std::vector<uint8_t> bytes = ddt.bytes();
    RecordingOverview overview;
    RecordingHost host;
    ASSERT_EQ(read(write("d.ddt", bytes), overview, host, {64, 10}), RunResult::Completed);
    EXPECT_EQ(overview.kind, RecordingOverview::Kind::Ddt);
    EXPECT_EQ(overview.ddt.frameCount, 1001u);
    ASSERT_EQ(overview.columnCount, 10);
    ASSERT_EQ(overview.traces.size(), 3u);

    const test::DecodedDdt decoded = test::decodeDdt(bytes);
    for (size_t c = 0; c < 3; ++c) {
        for (size_t col = 0; col < 10; ++col) {
            int16_t low = INT16_MAX, high = INT16_MIN;
            for (size_t f = 0; f < decoded.frames.size(); ++f) {
                if (f * 10 / decoded.frames.size() != col) continue;
                low = std::min(low, decoded.frames[f][c]);
                high = std::max(high, decoded.frames[f][c]);
            }
            EXPECT_EQ(overview.traces[c][col].low, low) << c << " " << col;
            EXPECT_EQ(overview.traces[c][col].high, high) << c << " " << col;
        }
    }
}

TEST_F(RecordingOverviewTest, RefusesWhatItCannotShow) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // none: the file is not there
        std::string message;         // after the path
    };
    const std::vector<Case> cases = {
        {"missing.kwx", {}, "Cannot open original data file '%'"},
        {"notes.txt", {'h', 'e', 'l', 'l', 'o'}, "'%' is neither a KWX recording nor a DDT file"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path(c.name);
        if (!c.bytes.empty()) test::writeFileBytes(path, c.bytes);
        RecordingOverview overview;
        RecordingHost host;
        EXPECT_EQ(read(path, overview, host), RunResult::Failed) << c.name;
        std::string expected = c.message;
        expected.replace(expected.find('%'), 1, path);
        EXPECT_EQ(host.messages, std::vector<std::string>{expected}) << c.name;
        EXPECT_EQ(host.log.front(), "started");
        EXPECT_EQ(host.log.back(), "ended");
    }
}

// A Cancel stops the one walk midway: the run ends Cancelled with what was seen.
TEST_F(RecordingOverviewTest, CancelStopsTheWalk) {
    KwxBuilder r;
    r.tickRate(1000).spikeChannels(1);
    // Several of the walk's 1 MiB pieces.
    for (int64_t t = 0; t < 20000; ++t) r.spike(0, 0, t, std::vector<int16_t>(200, 1));
    RecordingOverview overview;
    RecordingHost host;
    host.cancelAfterPositions = 3;
    EXPECT_EQ(read(write("long.kwx", r.bytes()), overview, host), RunResult::Cancelled);
    ASSERT_EQ(overview.spikeRows.size(), 1u);
    EXPECT_LT(overview.spikeRows[0].total, 20000u);
    EXPECT_GT(host.dispatches, 0);
}

}  // namespace
}  // namespace kwx
