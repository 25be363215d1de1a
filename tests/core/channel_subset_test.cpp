// Saving a subset of channels: the channel set, the stretch of time bounded by
// times or events, the checks, and what the output holds after every kind of stop.

#include "operations/channel_subset.h"
#include "formats/io_fault_injection.h"
#include "operations/internal/channel_set.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kwx {
namespace {

using test::blockHeader;
using test::decodeKwx;
using test::KwxBuilder;
using test::readFileBytes;
using test::RecordingHost;
using test::TempDir;

namespace fs = std::filesystem;
using P = ChannelSubsetParams;

// What the tests compare of a block: kind, channel and time. Unit and samples are left out, so a
// test that cares about those has to check them separately, as the defaults test does for a unit.
struct Stamp {
    int16_t type;
    int16_t channel;
    int64_t ticks;
    bool operator==(const Stamp&) const = default;
};

// Lets the test framework print a mismatch as readable fields instead of raw bytes. It has to stay
// in the namespace of Stamp to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Stamp& s) {
    return out << "{type " << s.type << ", channel " << s.channel << ", t " << s.ticks << "}";
}

// Keeps the order of the blocks in the file, so comparing the result with an expected list also
// checks that order.
std::vector<Stamp> stamps(const test::DecodedKwx& kwx) {
    std::vector<Stamp> result;
    for (const auto& b : kwx.blocks)
        result.push_back({b.header.Type, b.header.Channel, b.header.timestamp()});
    return result;
}

// These three build expected stamps. The time is the one in the output, with the start of the
// stretch already subtracted: a block at tick 500 in a stretch from tick 200 is expected at 300.
Stamp spike(int16_t channel, int64_t t) { return {kSpikeBlock, channel, t}; }
Stamp event(int16_t channel, int64_t t) { return {kEventBlock, channel, t}; }
Stamp continuous(int16_t channel, int64_t t) { return {kContinuousBlock, channel, t}; }

// A token counts as bad when its value comes out as 0, whether it is text without leading digits
// ("abc") or a real zero ("-0"). Bad tokens are counted and left out of the list, while the good
// ones keep their order and their duplicates.
TEST(ChannelList, TokensAndTheirValues) {
    struct Case {
        const char* text;
        std::vector<int32_t> channels;
        int badTokens;
    };
    // A semicolon is no separator, so "5;6" is one token whose leading digits give 5 and whose
    // rest is ignored. Values too large for 32 bits stop at the nearest limit instead of wrapping.
    const Case cases[] = {
        {"3, 5,7", {3, 5, 7}, 0},
        {"3,,5\n\n7 ", {3, 5, 7}, 0},  // runs of separators give no empty tokens
        {"", {}, 0},
        {" , \n", {}, 0},
        {"abc,4", {4}, 1},
        {"0", {}, 1},
        {"-0,+0", {}, 2},
        {"-4 300", {-4, 300}, 0},  // accepted: they simply match no valid spike block
        {"12abc,+7,\t9",
         {12, 7, 9},
         0},  // leading digits count; tabs are white space, not separators
        {"5;6", {5}, 0},
        {"99999999999,-99999999999", {2147483647, -2147483648}, 0},
        {"3,3", {3, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedChannelList parsed = parseChannelList(c.text);
        EXPECT_EQ(parsed.channels, c.channels);
        EXPECT_EQ(parsed.badTokens, c.badTokens);
    }
}

// Both bounds of a range belong to it, and a range whose lower bound exceeds its upper one is
// empty rather than swapped.
TEST(ChannelList, SetsMatchEveryChannelTheyName) {
    const ChannelSet range = ChannelSet::range(1, 16);
    EXPECT_FALSE(range.contains(0));
    EXPECT_TRUE(range.contains(1));
    EXPECT_TRUE(range.contains(16));
    EXPECT_FALSE(range.contains(17));
    EXPECT_TRUE(ChannelSet::range(10, 5).empty());
    // A huge range costs no more than any other.
    EXPECT_TRUE(ChannelSet::range(INT32_MIN, INT32_MAX).contains(-32768));
    const ChannelSet list = ChannelSet::list({300, -4, 70000});
    EXPECT_TRUE(list.contains(300));
    EXPECT_TRUE(list.contains(-4));
    // 70000 - 65536 is 4464, the value 70000 would take if cut to 16 bits. A list entry too large
    // for a block's channel field must match nothing, not some other channel.
    EXPECT_FALSE(list.contains(70000 - 65536));
}

// The framework builds a new fixture for each test, so tests start with their own directory, host
// and parameters. Loops over cases inside one test share them, and therefore reset the host before
// each run.
class ChannelSubsetTest : public ::testing::Test {
protected:
    // The paths live in the parameters, so a test that replaces the whole parameter object has to
    // set both again.
    ChannelSubsetTest() {
        params.inputPath = dir.path("in.kwx");
        params.outputPath = dir.path("out.kwx");
    }

    // Writes the input anew before running, replacing what an earlier case left at that path.
    // Tests that run several times on one input write it once themselves and call ChannelSubset
    // directly.
    RunResult run(const KwxBuilder& builder) {
        builder.writeTo(params.inputPath);
        return ChannelSubset(params).run(host);
    }

    // Decodes what is on disk now, so call it after the run whose result is wanted.
    test::DecodedKwx output() const { return decodeKwx(readFileBytes(params.outputPath)); }

    // Holds for a run that got as far as copying, however it ended: completed, failed or
    // cancelled. The whole list of points is compared, so the host must have seen just one run,
    // and at least one position must have been reported, because back() on an empty vector is
    // undefined.
    void expectControlsBack() const {
        EXPECT_EQ(host.points,
                  (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
        EXPECT_EQ(host.positions.back(), 0);
        EXPECT_EQ(host.log.front(), "started");
        EXPECT_EQ(host.log.back(), "ended");
    }

    TempDir dir;
    RecordingHost host;
    ChannelSubsetParams params;
};

// One recording with a block for each selection rule: spikes on channels 0 and 17 lie just outside
// the default range 1 to 16, the spike on 16 has no samples, and the one on 5 has unit -1. Event
// and analog blocks sit between them. At 40000 ticks per second, tick 200 is 0.005 s.
KwxBuilder mixedRecording() {
    return KwxBuilder()
        .tickRate(40000)
        .spikeChannels(20)
        .eventChannels(2)
        .slowChannels(1)
        .spike(0, 0, 100, {1, 2})
        .spike(1, 0, 200, {1, 2})
        .spike(16, 1, 300, {})
        .spike(17, 0, 400, {3})
        .event(1, 500)
        .continuous(0, 600, {4, 5, 6})
        .spike(5, -1, 700, {7});
}

TEST_F(ChannelSubsetTest, DefaultsKeepChannels1To16AllEventsAndAnalog) {
    const KwxBuilder input = mixedRecording();
    ASSERT_EQ(run(input), RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    expectControlsBack();
    EXPECT_EQ(host.ranges, (std::vector<std::pair<int, int>>{{0, 50}}));
    EXPECT_EQ(*std::max_element(host.positions.begin(), host.positions.end()), 50);

    const auto out = output();
    // Of the seven blocks, the spikes on channels 0 and 17 are dropped. The others keep their
    // order and, as the stretch starts at 0, their times.
    EXPECT_EQ(stamps(out), (std::vector<Stamp>{spike(1, 200), spike(16, 300), event(1, 500),
                                               continuous(0, 600), spike(5, 700)}));
    EXPECT_EQ(out.blocks[4].header.Unit, 0);  // unsorted spikes are written as unit 0
    // The counts go by the unit as written: the spike that came in with unit -1 is counted under
    // unit 0.
    EXPECT_EQ(out.header.TimestampCounts[5][0], 1);
    EXPECT_EQ(out.header.TimestampCounts[16][1], 1);
    // A spike without samples counts as a timestamp but not as a waveform.
    EXPECT_EQ(out.header.WaveformCounts[16][1], 0);
    // The single analog block on channel 0 carries three samples, and this slot counts the
    // samples, not the block.
    EXPECT_EQ(out.header.EventCounts[300], 3);
    // One more than the largest time written: 700 + 1.
    EXPECT_EQ(out.header.LastTimestamp, 701.0);
    EXPECT_TRUE(test::countsMatchBlocks(out));

    // Everything but the counts and LastTimestamp is the input's, channel headers included.
    const auto in = input.bytes();
    const auto bytes = readFileBytes(params.outputPath);
    // Start from the input's header and take over just the fields a run may change. Comparing the
    // encoded bytes then catches a change in any other field.
    KwxFileHeader expected = KwxFileHeader::decode(in.data());
    std::memcpy(expected.TimestampCounts, out.header.TimestampCounts,
                sizeof expected.TimestampCounts);
    std::memcpy(expected.WaveformCounts, out.header.WaveformCounts, sizeof expected.WaveformCounts);
    std::memcpy(expected.EventCounts, out.header.EventCounts, sizeof expected.EventCounts);
    expected.LastTimestamp = 701.0;
    EXPECT_EQ(out.header.encoded(), expected.encoded());
    // The bytes between the file header and the first block are the channel headers. They must be
    // copied exactly, including those of channels whose spikes were dropped.
    const size_t dataAt = out.header.dataOffset();
    EXPECT_TRUE(std::equal(bytes.begin() + kFileHeaderSize, bytes.begin() + dataAt,
                           in.begin() + kFileHeaderSize));
}

// Each case changes a few parameters from their defaults and runs on the same recording. The
// channel choice applies to spikes alone: events stay whatever it is, and analog blocks depend on
// their own switch.
TEST_F(ChannelSubsetTest, ChannelsAndTimesChooseTheBlocks) {
    struct Case {
        const char* name;
        void (*set)(ChannelSubsetParams&);
        std::vector<Stamp> written;
        int badTokenMessages;
    };
    const Case cases[] = {
        {"from above to: no spikes",
         [](P& p) {
             // The range 10 to 5 is empty, which is not an error: the run completes and still
             // writes the event and the analog block.
             p.fromChannel = 10;
             p.toChannel = 5;
         },
         {event(1, 500), continuous(0, 600)},
         0},
        {"analog off",
         [](P& p) { p.saveAnalog = false; },
         {spike(1, 200), spike(16, 300), event(1, 500), spike(5, 700)},
         0},
        {"list",
         [](P& p) {
             // "x" and "0" are the two bad tokens, each giving one message. Channels 17 and 5
             // remain, and the spaces and commas around them do not matter.
             p.channels = ChannelChoice::List;
             p.channelListText = "17, x,0 ,5";
         },
         {spike(17, 400), event(1, 500), continuous(0, 600), spike(5, 700)},
         2},
        {"range mode ignores the list",
         [](P& p) {
             p.channelListText = "17";
             p.fromChannel = 16;
             p.toChannel = 16;
         },
         {spike(16, 300), event(1, 500), continuous(0, 600)},
         0},
        // 200 ticks = 0.005 s, 500 ticks = 0.0125 s; the start is subtracted.
        {"time stretch",
         [](P& p) {
             // Both ends are included: the spike at 200 becomes 0 and the event at 500 becomes
             // 300. The spike on channel 17 at 400 is inside the stretch but outside the default
             // channels.
             p.startSeconds = 0.005;
             p.end = StretchEnd::AtTime;
             p.endSeconds = 0.0125;
         },
         {spike(1, 0), spike(16, 100), event(1, 300)},
         0},
        {"end before start",
         [](P& p) {
             // The stretch would run from tick 500 back to 200, so no block fits and the output
             // holds headers alone.
             p.startSeconds = 0.0125;
             p.end = StretchEnd::AtTime;
             p.endSeconds = 0.005;
         },
         {},
         0},
        {"start event that never occurs",
         [](P& p) {
             // The recording's one event is on channel 1, so a start on channel 2 never comes. The
             // run still completes, with an empty output.
             p.start = StretchStart::AtEvent;
             p.startEventChannel = 2;
         },
         {},
         0},
        {"end event that never comes after the start",
         [](P& p) {
             // The stretch starts at tick 500, where the event on channel 1 also lies. An end
             // event must be later than the start, so this one is kept as an ordinary event and
             // the stretch runs on to the end of the file.
             p.startSeconds = 0.0125;
             p.end = StretchEnd::AtEvent;
             p.endEventChannel = 1;
         },
         {event(1, 0), continuous(0, 100), spike(5, 200)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        // Cases set just the fields they need, so values left by the case before must be cleared,
        // and the paths set again.
        params = ChannelSubsetParams{};
        params.inputPath = dir.path("in.kwx");
        params.outputPath = dir.path("out.kwx");
        c.set(params);
        ASSERT_EQ(run(mixedRecording()), RunResult::Completed);
        // This constructor makes the given number of copies of the message; with 0 the expected
        // list is empty.
        EXPECT_EQ(host.messages, std::vector<std::string>(
                                     c.badTokenMessages, "Bad channel number in list -- skipping"));
        const auto out = output();
        EXPECT_EQ(stamps(out), c.written);
        // An output without blocks gets 1, as if its largest time were 0. The time stretch case,
        // whose last event lands at 300, gets 301.
        EXPECT_EQ(
            out.header.LastTimestamp,
            c.written.empty() ? 1.0 : static_cast<double>(test::largestBlockTimestamp(out) + 1));
        EXPECT_TRUE(test::countsMatchBlocks(out));
    }
}

// The start is the first event on channel 1, at 1000, and the end is the first one after it with a
// strictly later time, at 3000. Blocks need not be in time order, so meeting the end event does
// not end the reading.
TEST_F(ChannelSubsetTest, EventsOnOneChannelStartAndEndTheStretch) {
    params.start = StretchStart::AtEvent;
    params.end = StretchEnd::AtEvent;
    // The margin past the end is 40000 ticks: with the end at 3000, a block at 43000 is skipped
    // and reading goes on, while one at 43001 stops it. That is why the spike at 2000 is kept and
    // the final one at 2500, though inside the stretch, is not.
    const auto input =
        KwxBuilder()
            .spikeChannels(2)
            .eventChannels(2)
            .spike(1, 0, 500, {1})  // before the start event
            .event(1, 1000)         // start
            .spike(1, 0, 1500, {1})
            .event(1, 1000)  // not strictly later: not the end
            .event(2, 2500)
            .event(1, 3000)           // end
            .spike(1, 0, 2900, {1})   // after the end event, stamped before it
            .spike(1, 0, 43000, {1})  // past the end, within the margin: read, not kept
            .spike(1, 0, 2000, {1})   // still read and kept
            .spike(1, 0, 43001, {1})  // beyond the margin: reading stops
            .spike(1, 0, 2500, {1});
    ASSERT_EQ(run(input), RunResult::Completed);
    const auto out = output();
    EXPECT_EQ(stamps(out),
              (std::vector<Stamp>{event(1, 0), spike(1, 500), event(1, 0), event(2, 1500),
                                  event(1, 2000), spike(1, 1900), spike(1, 1000)}));
    // Taken from the largest time, 2000, not from the last block written, which is at 1000.
    EXPECT_EQ(out.header.LastTimestamp, 2001.0);
    EXPECT_EQ(out.header.EventCounts[1], 3);
}

// A bad block goes between two good spikes. Spike channel and unit are checked just for spikes
// that would be kept, so channel 300 with unit -9 passes unnoticed. The event channel is checked
// even before the stretch, where the event at tick 10 would be dropped anyway.
TEST_F(ChannelSubsetTest, ChecksStopTheRunAndTheOutputKeepsAMatchingHeader) {
    struct Case {
        const char* name;
        KwxBlockHeader block;
        std::vector<int16_t> samples;
        const char* message;  // %d value, %.0f position; empty: no message
        int value;
        bool positionAfterHeader;
    };
    // The run keeps channels 1 and 200 from 0.0025 s (100 ticks) on.
    const Case cases[] = {
        {"kept spike on channel 200",
         blockHeader(kSpikeBlock, 200, 0, 5000, 1, 1),
         {1},
         "Invalid channel number %d at file position %.0f",
         200,
         false},
        {"kept spike with unit -2",
         blockHeader(kSpikeBlock, 1, -2, 5000, 0, 0),
         {},
         "Invalid unit number %d at file position %.0f",
         -2,
         false},
        {"analog channel 128",
         blockHeader(kContinuousBlock, 128, 0, 5000, 1, 1),
         {1},
         "Invalid analog channel number %d at file position %.0f",
         128,
         false},
        {"event channel 512 before the stretch",
         blockHeader(kEventBlock, 512, 0, 10, 0, 0),
         {},
         "Invalid event channel number %d at file position %.0f",
         512,
         false},
        {"sample count",
         blockHeader(kEventBlock, 1, 0, 5000, 1, -5),
         {},
         "Invalid buffer size %d at file position %.0f",
         -5,
         true},
        {"spike channel 300 not kept",
         blockHeader(kSpikeBlock, 300, -9, 5000, 0, 0),
         {},
         "",
         0,
         false},
        {"spike channel 200 before the stretch",
         blockHeader(kSpikeBlock, 200, 0, 10, 0, 0),
         {},
         "",
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        params.channels = ChannelChoice::List;
        params.channelListText = "1,200";
        // 0.0025 s is 100 ticks, so the good spikes at 4000 and 6000 are expected at 3900 and
        // 5900.
        params.startSeconds = 0.0025;
        auto builder = KwxBuilder().spikeChannels(2).eventChannels(1).spike(1, 0, 4000, {1});
        // Has to be read before the block is added, since afterwards it would give the offset of
        // the next one.
        const uint64_t blockAt = builder.nextBlockOffset();
        builder.block(c.block, c.samples).spike(1, 0, 6000, {1});
        // The position in the message is where reading stood when the check failed. A bad sample
        // count is caught right after the block header, before any samples; the other checks come
        // after them. With one 16-bit sample that is 2 bytes past the header.
        const uint64_t position = c.positionAfterHeader
                                      ? blockAt + kBlockHeaderSize
                                      : blockAt + kBlockHeaderSize + 2 * c.samples.size();

        const RunResult result = run(builder);
        const auto out = output();
        if (*c.message == '\0') {
            EXPECT_EQ(result, RunResult::Completed);
            EXPECT_TRUE(host.messages.empty());
            // The ignored block is absent, and the good spike after it shows that reading went on.
            EXPECT_EQ(stamps(out), (std::vector<Stamp>{spike(1, 3900), spike(1, 5900)}));
        } else {
            char expected[200];
            std::snprintf(expected, sizeof expected, c.message, c.value,
                          static_cast<double>(position));
            EXPECT_EQ(result, RunResult::Failed);
            // Exactly one message: the run stops at the first bad block, so the good spike after
            // it is not reached.
            EXPECT_EQ(host.messages, std::vector<std::string>{expected});
            // The failing block is not written and does not move LastTimestamp.
            EXPECT_EQ(stamps(out), (std::vector<Stamp>{spike(1, 3900)}));
            EXPECT_EQ(out.header.LastTimestamp, 3901.0);
        }
        EXPECT_TRUE(test::countsMatchBlocks(out));
        expectControlsBack();
    }
}

TEST_F(ChannelSubsetTest, AnOutputThatNamesTheInputLeavesTheInputIntact) {
    const KwxBuilder input = mixedRecording();
    input.writeTo(params.inputPath);
    const auto original = readFileBytes(params.inputPath);
    // Three names for one file: the same text, a path with an extra "./", and a symbolic link
    // where the system lets one be made. Comparing the path strings would catch just the first.
    std::vector<std::string> spellings = {params.inputPath, dir.path("./in.kwx")};
    if (test::makeSymlink(params.inputPath, dir.path("link.kwx")))
        spellings.push_back(dir.path("link.kwx"));
    for (const std::string& output : spellings) {
        SCOPED_TRACE(output);
        host = {};
        params.outputPath = output;
        EXPECT_EQ(ChannelSubset(params).run(host), RunResult::Failed);
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Cannot open subset data file '" + output + "'"});
        // Comparing the bytes proves that the input was not cut or overwritten before the clash
        // was noticed.
        EXPECT_EQ(readFileBytes(params.inputPath), original);
        // The refusal comes before copying begins, so the host never sees the copying points.
        EXPECT_TRUE(host.points.empty());
        EXPECT_TRUE(host.endsIdle());
    }
    params.inputPath = dir.path("missing.kwx");
    params.outputPath = dir.path("out.kwx");
    host = {};
    EXPECT_EQ(ChannelSubset(params).run(host), RunResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open original data file '" +
                                                      params.inputPath + "'"});
    // A missing input must be noticed without leaving an output file behind.
    EXPECT_FALSE(fs::exists(params.outputPath));
}

// Enough blocks that the output is written in several chunks and the input read in two.
KwxBuilder largeRecording() {
    KwxBuilder builder = KwxBuilder().spikeChannels(4).eventChannels(1);
    // Each block's time is its index, so no two are alike and a comparison by position reveals a
    // lost or reordered block. Channels cycle through 1 to 4, all within the default range, so a
    // full run keeps every spike.
    for (int i = 0; i < 26000; ++i)
        builder.spike(static_cast<int16_t>(1 + i % 4), 0, i,
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    return builder;
}

TEST_F(ChannelSubsetTest, SystemFailuresWhileCopyingStillFinishTheOutput) {
    const KwxBuilder input = largeRecording();
    // The read fault below needs a third read, which happens just when the input is larger than
    // the first megabyte of blocks and its headers.
    ASSERT_GT(input.bytes().size(), size_t{1} << 20);
    input.writeTo(params.inputPath);
    ASSERT_EQ(ChannelSubset(params).run(host), RunResult::Completed);
    // The output of an undisturbed run, against which the shortened ones are compared.
    const auto complete = output();

    // Call numbers count from 1. In a fault, the first number is how many bytes still get through
    // and the second is the system error; the case with 1000 bytes and no error is expected to be
    // reported as a full disk.
    struct Case {
        const char* name;
        io_faults::Call call;
        uint64_t callNumber;
        io_faults::Fault fault;
        std::string message;
    };
    const std::string cannotWrite = "Cannot write file '" + params.outputPath + "': ";
    // Write 1 puts the headers on disk; write 2 is the first chunk of blocks. Read 1
    // takes the headers, read 2 the first megabyte of blocks, read 3 the rest.
    const Case cases[] = {
        {"write with part of a block landing",
         io_faults::Call::Write,
         2,
         {1000, 0},
         cannotWrite + std::strerror(ENOSPC)},
        {"write of a later chunk",
         io_faults::Call::Write,
         3,
         {0, EIO},
         cannotWrite + std::strerror(EIO)},
        {"read of a later chunk",
         io_faults::Call::Read,
         3,
         {0, EIO},
         "Error reading file " + params.inputPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        // Armed just before the run and disarmed right after it, so the fault cannot reach the
        // next case. The check between is an EXPECT, which goes on after a mismatch, so the
        // disarming is not skipped.
        io_faults::arm(c.call, c.callNumber, c.fault);
        EXPECT_EQ(ChannelSubset(params).run(host), RunResult::Failed);
        io_faults::disarm();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        expectControlsBack();
        // The blocks that reached the disk, no part of one, under a header that matches them.
        const auto out = output();
        ASSERT_GT(out.blocks.size(), 0u);
        // Fewer blocks than the full output proves that the fault really cut the copying short.
        ASSERT_LT(out.blocks.size(), complete.blocks.size());
        EXPECT_TRUE(test::countsMatchBlocks(out));
        EXPECT_EQ(out.header.LastTimestamp,
                  static_cast<double>(test::largestBlockTimestamp(out) + 1));
        for (size_t i = 0; i < out.blocks.size(); ++i) {
            // The output must be an unbroken beginning of the full one. ASSERT stops at the first
            // difference instead of reporting thousands.
            ASSERT_EQ(out.blocks[i].header.timestamp(), complete.blocks[i].header.timestamp());
        }
    }
}

TEST_F(ChannelSubsetTest, FailuresThatLeaveNoUsableOutputRemoveIt) {
    const KwxBuilder input = largeRecording();
    input.writeTo(params.inputPath);
    io_faults::disarm();
    ASSERT_EQ(ChannelSubset(params).run(host), RunResult::Completed);
    // The number of writes in a clean run is also the number of its last write, the one that puts
    // the final counts into the file header. Using the count keeps that case right if the chunk
    // size changes.
    const uint64_t writes = io_faults::callsSeen(io_faults::Call::Write);
    // The finished file stays at the output path during the failing runs, so the test can see
    // whether a failed run disturbs it.
    const std::vector<uint8_t> earlier = test::readFileBytes(params.outputPath);

    struct Case {
        const char* name;
        io_faults::Call call;
        uint64_t callNumber;
        std::string message;
        // False when the run fails before copying begins, in which case the host must have seen no
        // copying points at all.
        bool controlsMoved;
    };
    const Case cases[] = {
        {"reading the file header", io_faults::Call::Read, 1,
         "Cannot read file '" + params.inputPath + "': " + std::strerror(EIO), false},
        {"writing the channel headers", io_faults::Call::Write, 1,
         "Cannot write file '" + params.outputPath + "': " + std::strerror(EIO), true},
        {"rewriting the file header", io_faults::Call::Write, writes,
         "Cannot write file '" + params.outputPath + "': " + std::strerror(EIO), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        // No bytes get through and the call fails with EIO, so the cases differ just in which call
        // is hit.
        io_faults::arm(c.call, c.callNumber, {0, EIO});
        EXPECT_EQ(ChannelSubset(params).run(host), RunResult::Failed);
        io_faults::disarm();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        // Removed: the name keeps the earlier run's file.
        EXPECT_EQ(test::readFileBytes(params.outputPath), earlier);
        if (c.controlsMoved) {
            expectControlsBack();
        } else {
            EXPECT_TRUE(host.points.empty());
            EXPECT_TRUE(host.endsIdle());
        }
    }
}

// The large recording is needed so that copying is still under way when the host cancels.
// Cancelling is its own result, not a failure: the blocks written so far stay, under a header
// whose counts match them.
TEST_F(ChannelSubsetTest, ACancelledRunKeepsWhatItWrote) {
    largeRecording().writeTo(params.inputPath);
    host.cancelAfterPositions = 3;
    EXPECT_EQ(ChannelSubset(params).run(host), RunResult::Cancelled);
    const auto out = output();
    EXPECT_GT(out.blocks.size(), 0u);
    EXPECT_TRUE(test::countsMatchBlocks(out));
    expectControlsBack();
}

}  // namespace
}  // namespace kwx
