// Extracting the continuous channels of a KWX file into a DDT file, with the
// stripped copy of the recording.

#include "formats/byte_order.h"
#include "formats/io_fault_injection.h"
#include "operations/extract_cont_to_ddt.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace kwx {
namespace {

using test::decodeDdt;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

// n samples of a channel, numbered from `first` and tagged by the channel.
std::vector<int16_t> samples(int channelTag, int first, int n) {
    // The cast wraps past 32767, so tags 1 to 3 keep readable values (tag 2, first 500 starts at
    // 20500), while tag 9 starts at 90000 - 65536 = 24464. Tests that compare decoded samples use
    // the low tags.
    std::vector<int16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<int16_t>(channelTag * 10000 + first + i));
    return out;
}

// One extraction with its folder and host. dir is declared first, so it is destroyed last, after
// the host. The three paths are derived from it on each call, so a test that builds its own
// parameters still uses the same files as the readers below.
struct Extraction {
    TempDir dir;
    RecordingHost host;
    RunResult result = RunResult::Completed;
    uint64_t frames = 0;

    std::string source() const { return dir.path("rec.kwx"); }
    std::string ddt() const { return dir.path("out.ddt"); }
    std::string stripped() const { return dir.path("stripped.kwx"); }

    // Writes the source first, so a test with hand-made bytes must construct ExtractContToDdt
    // itself instead of calling this. The frame count is copied out because the extraction object
    // ends with this call.
    RunResult run(const KwxBuilder& kwx, bool writeStripped = true) {
        kwx.writeTo(source());
        ExtractContToDdtParams params{source(), ddt(), std::nullopt};
        if (writeStripped) params.strippedOutputPath = stripped();
        ExtractContToDdt extraction(params);
        result = extraction.run(host);
        EXPECT_FALSE(extraction.running());
        frames = extraction.framesWritten();
        return result;
    }
    std::vector<uint8_t> ddtBytes() const { return test::readFileBytes(ddt()); }
    std::vector<uint8_t> strippedBytes() const { return test::readFileBytes(stripped()); }
};

// The timestamp rule read from the header's two fields and from the
// timestamp: the same blocks break it, at both ends of [2^31, 2^32) and around.
TEST(ExtractContToDdt, TheTimestampRuleIsTheSameFromFieldsAndFromTheTimestamp) {
    struct Case {
        uint16_t high;
        uint32_t low;
        bool breaks;
    };
    // High counts units of 2^32, so {1, 0x80000000} is 0x180000000 and passes, while {0,
    // 0x80000000} is 2^31 and breaks the rule. The pairs sit on each edge: 0x7fffffff is the last
    // good value below the range, {1, 0} the first above it.
    const Case cases[] = {
        {0, 0, false}, {0, 0x7fffffffu, false}, {0, 0x80000000u, true},     {0, 0xffffffffu, true},
        {1, 0, false}, {1, 0x80000000u, false}, {0xff, 0xffffffffu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.high << ":" << c.low);
        KwxBlockHeader h;
        h.TimestampHigh = c.high;
        h.TimestampLow = c.low;
        EXPECT_EQ(ExtractContToDdt::breaksTimestampRule(h), c.breaks);
        EXPECT_EQ(ExtractContToDdt::breaksTimestampRule(h.timestamp()), c.breaks);
    }
}

TEST(ExtractContToDdt, FramesStopAtTheChannelWithFewestSamples) {
    // The time is set here but the date is not, so the date expected below is the one the builder
    // puts in its header.
    KwxBuilder kwx;
    kwx.comment("two channels").spikeChannels(1).eventChannels(1);
    kwx.header().Hour = 13;
    kwx.header().Minute = 14;
    kwx.header().Second = 15;
    // The arguments come back in the DDT header: frequency 2000, one gain per channel, and the
    // pre-amp gain 500 that both channels must share.
    kwx.slowChannel(2000, 0x1234, 1, 500).slowChannel(2000, 7, 1, 500);
    // A delivers 3000 samples, B 2500, in blocks of 500 with gaps and a
    // timestamp that goes backwards: placement follows file order only.
    for (int b = 0; b < 6; ++b) {
        kwx.continuous(0, 1000 * b, samples(1, 500 * b, 500));
        // Channel B gets blocks for b = 0 to 4, so it ends one block short of A. Its fourth block
        // is stamped 5 after one stamped 199998; were samples placed by time, the frame values
        // checked below would shift.
        if (b < 5) kwx.continuous(1, b == 3 ? 5 : 99999 * b, samples(2, 500 * b, 500));
        kwx.spike(0, 1, 1000 * b + 1, {1, 2});
    }

    Extraction x;
    ASSERT_EQ(x.run(kwx), RunResult::Completed);
    EXPECT_TRUE(x.host.messages.empty());
    const auto ddt = decodeDdt(x.ddtBytes());
    // A frame needs a sample from each channel, so the count is min(3000, 2500) = 2500, and A's
    // last 500 samples are left out.
    ASSERT_EQ(ddt.frames.size(), 2500u);
    EXPECT_EQ(x.frames, 2500u);
    for (size_t t = 0; t < ddt.frames.size(); ++t) {
        // Frame t pairs the t-th sample of each channel, whatever block it came in: frame 700 is
        // {10700, 20700}, taken from the second block of both. ASSERT stops at the first mismatch
        // instead of reporting thousands.
        ASSERT_EQ(ddt.frames[t], (std::vector<int16_t>{static_cast<int16_t>(10000 + t),
                                                       static_cast<int16_t>(20000 + t)}))
            << t;
    }

    const DdtHeader& h = ddt.header;
    EXPECT_EQ(h.Version, 102);
    EXPECT_EQ(h.DataOffset, 432);
    EXPECT_EQ(h.Frequency, 2000.0);
    EXPECT_EQ(h.ChannelCount, 2);
    EXPECT_EQ((std::vector<int32_t>{h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second}),
              (std::vector<int32_t>{2026, 12, 16, 13, 14, 15}));
    EXPECT_EQ(h.PreAmpGain, 500);
    EXPECT_EQ(h.BitsPerSample, 12);
    EXPECT_EQ(h.ChannelGains[0], 0x34);  // the low 8 bits of Gain
    EXPECT_EQ(h.ChannelGains[1], 7);
    // The comment up to its zero, then zeros; gains past N and Reserved are zero.
    std::array<char, 128> comment{};
    std::memcpy(comment.data(), "two channels", 12);
    EXPECT_EQ(h.Comment, comment);
    for (size_t j = 2; j < 64; ++j) EXPECT_EQ(h.ChannelGains[j], 0) << j;
    // The 64 one-byte gains end at offset 240, so bytes 241 to 431 are the rest of the 432-byte
    // header.
    for (size_t i = 241; i < 432; ++i) EXPECT_EQ(h.raw[i], 0) << i;

    EXPECT_EQ(x.host.ranges, (std::vector<std::pair<int, int>>{{0, 50}}));
    // The checks below index from both ends, and a start at 0, a peak at 50 and a return to 0 need
    // at least three entries.
    ASSERT_GE(x.host.positions.size(), 3u);
    EXPECT_EQ(x.host.positions.front(), 0);
    EXPECT_EQ(x.host.positions[x.host.positions.size() - 2], 50);
    EXPECT_EQ(x.host.positions.back(), 0);  // the bar returns to 0 at the end
    EXPECT_TRUE(x.host.endsIdle());
}

TEST(ExtractContToDdt, OnlyEnabledChannelsInFileOrderAndNothingElse) {
    KwxBuilder kwx;
    kwx.slowChannel(1000, 1, 0, 1000)    // slow 0: disabled
        .slowChannel(1000, 2, 1, 1000)   // slow 1 -> DDT channel 0
        .slowChannel(1000, 3, 0, 1000)   // slow 2: disabled
        .slowChannel(1000, 4, 1, 1000);  // slow 3 -> DDT channel 1
    // The blocks come in the order 3, then 1, so DDT columns must follow the slow channel headers
    // and not the order of arrival. Channels 4 and -1 lie just outside the four headers and must
    // be skipped, not used as an index.
    kwx.continuous(0, 0, samples(9, 0, 10))
        .continuous(3, 0, samples(3, 0, 4))
        .continuous(2, 0, samples(9, 0, 10))
        .continuous(1, 0, samples(1, 0, 4))
        .continuous(4, 0, samples(9, 0, 10))  // past SlowChannelCount
        .continuous(-1, 0, samples(9, 0, 10));

    Extraction x;
    ASSERT_EQ(x.run(kwx), RunResult::Completed);
    const auto ddt = decodeDdt(x.ddtBytes());
    EXPECT_EQ(ddt.header.ChannelCount, 2);
    // Gains move with their channels: slow channels 1 and 3 carry gains 2 and 4, which close up
    // into entries 0 and 1.
    EXPECT_EQ(ddt.header.ChannelGains[0], 2);
    EXPECT_EQ(ddt.header.ChannelGains[1], 4);
    ASSERT_EQ(ddt.frames.size(), 4u);
    // The last frame holds the fourth sample of each enabled channel, 10000 + 3 and 30000 + 3. A
    // sample from a skipped block would change the values or the count of 4.
    EXPECT_EQ(ddt.frames[3], (std::vector<int16_t>{10003, 30003}));
    // No continuous block reaches the stripped file, whichever channel it names.
    EXPECT_TRUE(test::decodeKwx(x.strippedBytes()).blocks.empty());
}

TEST(ExtractContToDdt, AnEnabledChannelWithoutBlocksLeavesOnlyTheHeader) {
    KwxBuilder kwx;
    // Channel 0 has 300 samples and channel 1 has none, so no frame is ever complete. The run
    // still counts as completed, with the 432-byte header as its whole output.
    kwx.slowChannels(2).continuous(0, 0, samples(1, 0, 300));
    Extraction x;
    ASSERT_EQ(x.run(kwx, false), RunResult::Completed);
    EXPECT_EQ(x.ddtBytes().size(), 432u);
    EXPECT_FALSE(std::filesystem::exists(x.stripped()));  // check box clear: never opened
}

TEST(ExtractContToDdt, StrippedFileKeepsEverythingButTheContinuousData) {
    KwxBuilder kwx;
    kwx.spikeChannels(2).eventChannels(2).slowChannels(8);
    // Distinct counts, 1000 to 1007, for the eight slow channels, so that a count cleared or moved
    // in the stripped header shows up in the byte comparison.
    for (int s = 0; s < 8; ++s) kwx.header().EventCounts[300 + s] = 1000 + s;
    kwx.header().EventCounts[1] = 1;
    KwxBuilder blocks;  // the non-continuous blocks, as the stripped file must hold them
    // Adds a block to the source and to the expected list in one step, which keeps both in the
    // same order. Continuous blocks are added to kwx alone, so the difference between the two
    // builders is exactly what must be dropped.
    auto both = [&](auto&& add) {
        add(kwx);
        add(blocks);
    };
    both([](KwxBuilder& b) { b.spike(1, 2, 100, {5, -5, 7}); });
    kwx.continuous(0, 150, samples(1, 0, 20));
    both([](KwxBuilder& b) { b.event(1, 200); });
    // A block of type 9, neither spike, event nor continuous: stripping removes continuous blocks
    // and copies the others without needing to know their type.
    both([](KwxBuilder& b) { b.block(test::blockHeader(9, 3, 0, 250, 1, 2), {42, 43}); });
    kwx.continuous(7, 300, samples(8, 0, 20));
    // A block without samples is just its header, and must not upset the copying of the blocks
    // after it.
    both([](KwxBuilder& b) { b.spike(0, -1, 400, {}); });
    // Runs of a read buffer that are large together go out in one gathered
    // write: 4000 spikes, a continuous block of every channel in turn after
    // each 100 of them.
    const std::vector<int16_t> waveform(32, 9);
    for (int i = 0; i < 4000; ++i) {
        both([&](KwxBuilder& b) {
            b.spike(static_cast<int16_t>(i % 2), static_cast<int16_t>(i % 3), 500 + i, waveform);
        });
        // True for i = 99, 199 and so on, which gives 40 continuous blocks. Each one splits the
        // spikes around it into separate runs, and the channel index (i / 100) % 8 goes through
        // the eight channels five times.
        if (i % 100 == 99) {
            kwx.continuous(static_cast<int16_t>((i / 100) % 8), 500 + i, samples(1, 0, 20));
        }
    }

    Extraction x;
    ASSERT_EQ(x.run(kwx), RunResult::Completed);

    const std::vector<uint8_t> source = kwx.bytes();
    // Keeps the file header (7504 bytes), two spike channel headers (1020 each) and two event
    // channel headers (296 each), 10136 bytes in all. The slow channel headers that follow in the
    // source are left out.
    std::vector<uint8_t> expected(source.begin(), source.begin() + 7504 + 2 * 1020 + 2 * 296);
    storeI32(&expected[148], 0);  // SlowChannelCount; every other byte, counts included, stays
    const std::vector<uint8_t> blockBytes = blocks.bytes();
    // The blocks builder has no channel headers, so its blocks begin right after its 7504-byte
    // file header, which is skipped here.
    expected.insert(expected.end(), blockBytes.begin() + 7504, blockBytes.end());
    EXPECT_EQ(x.strippedBytes(), expected);
    EXPECT_EQ(test::decodeKwx(x.strippedBytes()).header.EventCounts[307], 1007);
}

TEST(ExtractContToDdt, RefusedFilesLeaveAnEmptyDdtAndTheStrippedHeaders) {
    // The last case has 71 slow channels, so it breaks both the limit of 64 and the rule of equal
    // settings. It expects the message about differences, which fixes the order of the two checks.
    struct Case {
        const char* name;
        std::function<void(KwxBuilder&)> slow;
        const char* message;
    } cases[] = {
        {"frequencies differ",
         [](KwxBuilder& k) { k.slowChannel(40000, 1, 1, 1000).slowChannel(20000, 1, 1, 1000); },
         "There are differences between channels in digitizing frequency or pre-amp gain. The "
         "DDT file format only supports a single value of these parameters. The continuous data "
         "in this file cannot be extracted to ddt."},
        {"pre-amp gains differ",
         [](KwxBuilder& k) {
             // The two enabled channels differ in pre-amp gain, 1000 against 10, with a disabled
             // one between them, so comparing neighbouring enabled channels must look past it.
             k.slowChannel(1000, 1, 1, 1000).slowChannel(1000, 1, 0, 7).slowChannel(1000, 1, 1, 10);
         },
         "There are differences between channels in digitizing frequency or pre-amp gain. The "
         "DDT file format only supports a single value of these parameters. The continuous data "
         "in this file cannot be extracted to ddt."},
        {"none enabled", [](KwxBuilder& k) { k.slowChannel(1000, 1, 0, 1000); },
         "There are no continuous data channels present in this file."},
        {"no slow channels", [](KwxBuilder&) {},
         "There are no continuous data channels present in this file."},
        {"65 enabled", [](KwxBuilder& k) { k.slowChannels(65); },
         "There are too many continuous data channels present in this file."},
        {"mixed before too many",
         [](KwxBuilder& k) { k.slowChannels(70).slowChannel(500, 1, 1, 1000); },
         "There are differences between channels in digitizing frequency or pre-amp gain. The "
         "DDT file format only supports a single value of these parameters. The continuous data "
         "in this file cannot be extracted to ddt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwxBuilder kwx;
        kwx.spikeChannels(1).eventChannels(1);
        c.slow(kwx);
        // Valid blocks follow the headers, so the empty DDT and the header-only stripped file
        // below come from the refusal and not from a source with nothing to copy.
        kwx.continuous(0, 0, samples(1, 0, 10)).spike(0, 0, 5, {1});
        Extraction x;
        EXPECT_EQ(x.run(kwx), RunResult::Failed);
        EXPECT_EQ(x.host.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(x.ddtBytes().empty());
        // File header, one spike and one event channel header, 8820 bytes. The slow channel
        // headers are dropped as in a successful run, and the spike is not copied because the
        // refusal comes before the blocks.
        EXPECT_EQ(x.strippedBytes().size(), 7504u + 1020 + 296);
        EXPECT_EQ(x.host.points.back(), RunPoint::CopyingEnds);  // the controls come back
    }
}

TEST(ExtractContToDdt, ASourceCutShortInsideItsHeadersIsRefusedBeforeAnySample) {
    const std::string message = "ends inside its headers; its continuous data cannot be extracted.";
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
    } cases[] = {
        {"inside the file header",
         [] {
             auto b = KwxBuilder().slowChannels(1).bytes();
             // 504 bytes short of the 7504-byte file header.
             b.resize(7000);
             return b;
         }},
        {"inside the slow channel headers",
         [] {
             auto b = KwxBuilder().slowChannels(4).bytes();
             // The header announces four slow channels but the file stops after two of their
             // 296-byte headers, on an exact header boundary, so the count must be checked against
             // what is there.
             b.resize(7504 + 2 * 296);
             return b;
         }},
        {"a slow channel count no file can hold",
         [] {
             KwxBuilder k;
             k.slowChannels(1).continuous(0, 0, samples(1, 0, 8));
             // Set after the channel is added, so the count disagrees with the one header written.
             // Times 296 bytes it is far above 2^32, so the header size has to be worked out in 64
             // bits before it is compared with the file's length.
             k.header().SlowChannelCount = 0x7FFFFFFF;
             return k.bytes();
         }},
        {"a spike channel count no file can hold",
         [] {
             KwxBuilder k;
             k.slowChannels(1).continuous(0, 0, samples(1, 0, 8));
             auto b = k.bytes();
             // 100000 headers of 1020 bytes would take 102000000 bytes. This count is refused
             // although spike headers hold no continuous data, because the slow channel headers
             // lie behind them.
             storeI32(&b[140], 100000);  // SpikeChannelCount
             return b;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Extraction x;
        test::writeFileBytes(x.source(), c.bytes());
        ExtractContToDdt extraction({x.source(), x.ddt(), x.stripped()});
        EXPECT_EQ(extraction.run(x.host), RunResult::Failed);
        ASSERT_EQ(x.host.messages.size(), 1u);
        EXPECT_EQ(x.host.messages[0], "The original data file '" + x.source() + "' " + message);
        EXPECT_TRUE(x.ddtBytes().empty());
        // Unlike a file refused for its channel settings, one with incomplete headers has nothing
        // whole to pass on, so the stripped output gets no headers either.
        EXPECT_TRUE(x.strippedBytes().empty());
    }
}

TEST(ExtractContToDdt, ANegativeSlowChannelCountMeansNone) {
    KwxBuilder kwx;
    kwx.slowChannels(1).continuous(0, 0, samples(1, 0, 8));
    kwx.header().SlowChannelCount = -5;
    Extraction x;
    std::vector<uint8_t> bytes = kwx.bytes();
    // The builder wrote one slow channel header; cutting its 296 bytes makes the disk match a
    // count of zero, with the data block directly after the file header. The run must take -5 as 0
    // and neither step backwards nor read headers.
    bytes.erase(bytes.begin() + 7504, bytes.begin() + 7504 + 296);  // no slow header on disk
    test::writeFileBytes(x.source(), bytes);
    EXPECT_EQ(ExtractContToDdt({x.source(), x.ddt(), std::nullopt}).run(x.host), RunResult::Failed);
    EXPECT_EQ(x.host.messages, std::vector<std::string>{
                                   "There are no continuous data channels present in this file."});
}

TEST(ExtractContToDdt, BlockProblemsStopTheRunWithOutputsAsFarAsWritten) {
    KwxBuilder start;
    start.slowChannels(1).continuous(0, 0, samples(1, 0, 3)).spike(0, 0, 1, {1});
    // Each case appends its block to a copy of start, so this offset holds for them all. The
    // reported positions show how far reading had got: 16 bytes in for a bad size, before any
    // sample, and 20 for a bad timestamp, after two 2-byte samples.
    const uint64_t badBlockAt = start.nextBlockOffset();
    struct Case {
        const char* name;
        KwxBlockHeader block;
        std::vector<int16_t> samples;
        std::string message;  // empty: the block passes
    } cases[] = {
        {"timestamp with its top bit set",
         test::blockHeader(kSpikeBlock, 0, 0, 0x80000000LL, 1, 2),
         {1, 2},
         "Invalid timestamp at file position " + std::to_string(badBlockAt + 20) +
             ".\nKwxUtil will close the subset file\nso that the first 0.0 MB of the original "
             "file could still be used."},
        {"the same low part with TimestampHigh 1",
         test::blockHeader(kSpikeBlock, 0, 0, 0x180000000LL, 1, 2),
         {1, 2},
         ""},
        {"512 samples", test::blockHeader(kContinuousBlock, 0, 0, 9, 2, 256),
         std::vector<int16_t>(512, 4), ""},
        {"513 samples", test::blockHeader(kContinuousBlock, 0, 0, 9, 1, 513),
         std::vector<int16_t>(513, 4),
         "Invalid buffer size 513 at file position " + std::to_string(badBlockAt + 16)},
        {"samples past the end",
         test::blockHeader(kSpikeBlock, 0, 0, 9, 1, 8),
         {1, 2, 3},
         "Invalid buffer size 8 at file position " + std::to_string(badBlockAt + 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwxBuilder kwx = start;
        kwx.block(c.block, c.samples);
        Extraction x;
        x.run(kwx);
        // These cases are the accepted neighbours of refused ones: 2 waveforms of 256 words make
        // 512 samples, the largest size allowed, where 513 fails.
        if (c.message.empty()) {
            EXPECT_EQ(x.result, RunResult::Completed);
            EXPECT_TRUE(x.host.messages.empty());
            continue;
        }
        EXPECT_EQ(x.result, RunResult::Failed);
        EXPECT_EQ(x.host.messages, std::vector<std::string>{c.message});
        // The three samples that came before the bad block are in the file as whole frames, so a
        // failed run still leaves a DDT that can be decoded.
        EXPECT_EQ(decodeDdt(x.ddtBytes()).frames.size(), 3u);
        EXPECT_EQ(test::decodeKwx(x.strippedBytes()).blocks.size(), 1u);  // the spike before it
        EXPECT_EQ(x.host.positions.back(), 0);
    }
}

TEST(ExtractContToDdt, ABlockHeaderCutShortAtTheEndIsDroppedSilently) {
    KwxBuilder kwx;
    // Ten bytes cannot hold a 16-byte block header, so they are taken as the end of the file. A
    // block whose header is whole but whose samples are missing is an error instead.
    kwx.slowChannels(1).continuous(0, 0, samples(1, 0, 5)).rawBytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Extraction x;
    EXPECT_EQ(x.run(kwx), RunResult::Completed);
    EXPECT_TRUE(x.host.messages.empty());
    EXPECT_EQ(decodeDdt(x.ddtBytes()).frames.size(), 5u);
}

TEST(ExtractContToDdt, AChannelRunningAWholeRingAheadStopsTheRun) {
    KwxBuilder kwx;
    kwx.slowChannels(2).spikeChannels(1);
    // Channel 1 gets ten samples and then falls silent, so ten frames can go out once channel 0
    // delivers. Everything more from channel 0 has to wait in the ring.
    kwx.continuous(1, 0, samples(2, 0, 10));
    // Channel 0 fills the ring: 10 frames were written, so 80010 samples fit.
    for (int b = 0; b < 160; ++b) kwx.continuous(0, b, std::vector<int16_t>(500, 1));
    // 160 * 500 + 10 = 80010 samples, of which 10 have left in frames, so 80000 are waiting and
    // the ring is exactly full. The spike after it proves that a full ring alone does not stop the
    // run.
    kwx.continuous(0, 0, std::vector<int16_t>(10, 1)).spike(0, 0, 1, {1});
    kwx.continuous(0, 0, std::vector<int16_t>(1, 2));  // one sample too many
    // These ten samples would let ten more frames out, but the run has already stopped at the
    // block before, so neither they nor this spike may reach an output.
    kwx.spike(0, 0, 2, {2}).continuous(1, 0, samples(2, 10, 10));

    Extraction x;
    EXPECT_EQ(x.run(kwx), RunResult::Failed);
    EXPECT_EQ(x.host.messages,
              std::vector<std::string>{"Internal buffer overflow. Please contact Corvane."});
    EXPECT_EQ(decodeDdt(x.ddtBytes()).frames.size(), 10u);
    EXPECT_EQ(test::decodeKwx(x.strippedBytes()).blocks.size(), 1u);
}

TEST(ExtractContToDdt, AnInterruptedCommandLineStopsBetweenBlocks) {
    KwxBuilder kwx;
    kwx.slowChannels(1).continuous(0, 0, samples(1, 0, 5));
    for (int i = 0; i < 5000; ++i) kwx.event(1, i);
    Extraction x;
    // The answer is yes from the first time it is asked, so how much gets copied depends just on
    // how often the run asks. 5000 events are enough for it to ask before the end.
    x.host.cancelWhen = [](const auto&) { return true; };  // Ctrl-C: asked from then on
    EXPECT_EQ(x.run(kwx), RunResult::Cancelled);
    EXPECT_TRUE(x.host.messages.empty());
    EXPECT_EQ(decodeDdt(x.ddtBytes()).frames.size(), 5u);
    const size_t copied = test::decodeKwx(x.strippedBytes()).blocks.size();
    // The exact count depends on the interval between checks, so the test fixes the bounds alone:
    // something was copied, but not everything, and what was copied decodes as whole blocks.
    EXPECT_GT(copied, 0u);
    EXPECT_LT(copied, 5000u);
    EXPECT_EQ(x.host.positions.back(), 0);
}

// A failed read names the input; a failed write names the output that could
// not be written, with the system's reason.
TEST(ExtractContToDdt, FileErrorsNameTheFileThatFailed) {
    KwxBuilder kwx;
    kwx.slowChannels(1).spikeChannels(1).continuous(0, 0, samples(1, 0, 5)).spike(0, 0, 3, {1});
    struct Case {
        const char* name;
        io_faults::Call call;
        // Counted from 1 after arming. The outputs here are small enough to stay buffered until
        // they are closed, so write 1 belongs to the DDT and write 2 to the stripped file.
        uint64_t callNumber;
        std::function<std::string(const Extraction&)> message;
    };
    const Case cases[] = {
        {"the first read", io_faults::Call::Read, 1,
         [](const Extraction& x) { return "Error reading file " + x.source(); }},
        // The outputs are closed DDT first; each close is one write.
        {"the DDT output", io_faults::Call::Write, 1,
         [](const Extraction& x) {
             return "Cannot write file '" + x.ddt() + "': Input/output error";
         }},
        {"the stripped output", io_faults::Call::Write, 2,
         [](const Extraction& x) {
             return "Cannot write file '" + x.stripped() + "': Input/output error";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Extraction x;
        // The source is written before the fault is armed; otherwise the builder's own writes
        // would be counted and could take the failure meant for the extraction.
        kwx.writeTo(x.source());
        io_faults::arm(c.call, c.callNumber, {0, 5 /* EIO */});
        const RunResult result = ExtractContToDdt({x.source(), x.ddt(), x.stripped()}).run(x.host);
        // Disarmed straight after the run, so that no later file access in the test meets the
        // fault.
        io_faults::disarm();
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_EQ(x.host.messages, std::vector<std::string>{c.message(x)});
        EXPECT_EQ(x.host.positions.back(), 0);
        EXPECT_TRUE(x.host.endsIdle());
    }
}

TEST(ExtractContToDdt, OpenFailuresAndTheStrippedOutputControls) {
    KwxBuilder kwx;
    kwx.slowChannels(1).continuous(0, 0, samples(1, 0, 5));
    {
        // The source is not written in this case, so opening it fails. It is opened before the
        // outputs, and therefore no DDT file appears.
        Extraction x;
        EXPECT_EQ(ExtractContToDdt({x.source(), x.ddt(), std::nullopt}).run(x.host),
                  RunResult::Failed);
        EXPECT_EQ(x.host.messages,
                  std::vector<std::string>{"Cannot open original data file '" + x.source() + "'"});
        EXPECT_FALSE(std::filesystem::exists(x.ddt()));
    }
    {
        Extraction x;
        kwx.writeTo(x.source());
        const std::string badDdt = x.dir.path("no/such/dir.ddt");
        EXPECT_EQ(ExtractContToDdt({x.source(), badDdt, std::nullopt}).run(x.host),
                  RunResult::Failed);
        EXPECT_EQ(x.host.messages,
                  std::vector<std::string>{"Cannot open ddt data file '" + badDdt + "'"});
    }
    {
        Extraction x;
        kwx.writeTo(x.source());
        const std::string badKwx = x.dir.path("no/such/dir.kwx");
        EXPECT_EQ(ExtractContToDdt({x.source(), x.ddt(), badKwx}).run(x.host), RunResult::Failed);
        EXPECT_EQ(x.host.messages,
                  std::vector<std::string>{"Cannot open kwx data file '" + badKwx + "'"});
        // The DDT is opened before the stripped output, so it exists by the time the second open
        // fails, and is left empty.
        EXPECT_TRUE(x.ddtBytes().empty());
        EXPECT_TRUE(x.host.endsIdle());
        // Failing to open comes before CopyingBegins, so there is no CopyingEnds either. A refusal
        // after the files are open does report CopyingEnds, which a dialog needs to unlock its
        // controls.
        EXPECT_TRUE(x.host.points.empty());
    }
    // Whether or not the stripped output is written, the run reports the
    // copying, around which a dialog locks the stripped output's controls.
    for (const bool writeStripped : {true, false}) {
        Extraction x;
        x.run(kwx, writeStripped);
        EXPECT_EQ(x.host.points,
                  (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
    }
}

}  // namespace
}  // namespace kwx
