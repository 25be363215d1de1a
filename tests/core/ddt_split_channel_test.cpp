// Splitting a DDT file into one file per channel.

#include "formats/byte_order.h"
#include "formats/io_fault_injection.h"
#include "operations/split_ddt_by_channel.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace kwx {
namespace {

using test::DdtBuilder;
using test::decodeDdt;
using test::patternSample;
using test::RecordingHost;
using test::TempDir;

// Drives the channel split against real files in a temporary folder and checks the outputs byte by
// byte, along with the messages, progress positions and idle state that the host recorded. A test
// builds an input with known samples at the fixture's input path, runs the split through the
// fixture, then reads back the numbered outputs. Each fixture has its own folder and host, so file
// counts and recorded messages belong to one run. The input has to be written before the run,
// except where its absence is the case under test.
struct ChannelSplit {
    TempDir dir;
    RecordingHost host;
    std::string input = dir.path("rec.ddt");
    std::string base = dir.path("out");

    RunResult run(uint64_t chunkBytes = 4 << 20) {
        SplitDdtByChannelParams params{input, base, chunkBytes};
        return SplitDdtByChannel(params).run(host);
    }
    // Channels are numbered from 1 here, while patternSample counts them from 0, so channel index
    // j belongs to name(j + 1).
    std::string name(int channel) const {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_ch%03d.ddt", channel);
        return base + suffix;
    }
    // Counts every directory entry, the input included: three outputs beside one input give 4, and
    // a run that made nothing leaves 1.
    size_t filesInDir() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.root()),
                                                 std::filesystem::directory_iterator()));
    }
};

// Each output: the input header with ChannelCount 1, then every sample of its channel.
void expectChannelFiles(const ChannelSplit& s, const DdtBuilder& input, uint64_t frames) {
    // Cut to the 432 header bytes and patched at offset 16, the input's own bytes become the
    // expected header, so a change to any other header field shows up as a mismatch.
    auto expectedHeader = input.bytes();
    expectedHeader.resize(432);
    storeI32(&expectedHeader[16], 1);
    const int channels = DdtHeader::decode(input.bytes().data()).ChannelCount;
    for (int j = 0; j < channels; ++j) {
        const auto bytes = test::readFileBytes(s.name(j + 1));
        // The size must be asserted before the samples are indexed, or a short file would be read
        // past its end. A sample takes 2 bytes, so 2500 frames give 432 + 5000 = 5432 bytes.
        ASSERT_EQ(bytes.size(), 432 + 2 * frames) << j;
        EXPECT_TRUE(std::equal(expectedHeader.begin(), expectedHeader.end(), bytes.begin())) << j;
        for (uint64_t t = 0; t < frames; ++t) {
            ASSERT_EQ(loadI16(&bytes[432 + 2 * t]), patternSample(t, j)) << j << " " << t;
        }
    }
}

TEST(SplitDdtByChannel, ThreeChannelsInChunks) {
    ChannelSplit s;
    DdtBuilder input;
    // A frame of 3 channels takes 6 bytes, so the 6000-byte chunk passed to the run holds exactly
    // 1000 frames.
    input.channels(3).patternFrames(2500).writeTo(s.input);
    // Chunks of 1000 frames: 1000, 1000 and 500.
    ASSERT_EQ(s.run(1000 * 6), RunResult::Completed);
    EXPECT_TRUE(s.host.messages.empty());
    expectChannelFiles(s, input, 2500);
    EXPECT_EQ(s.filesInDir(), 4u);
    // Positions are percentages of frames done after each chunk: 1000 of 2500 is 40, 2000 is 80,
    // and the short last chunk reaches 100.
    EXPECT_EQ(s.host.positions, (std::vector<int>{0, 40, 80, 100}));
    EXPECT_EQ(s.host.ranges.back().second, 100);
    // Copying between the two points (a dialog is busy there), idle at the end.
    EXPECT_EQ(s.host.points,
              (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
    EXPECT_TRUE(s.host.endsIdle());
}

TEST(SplitDdtByChannel, ChannelCountsAndChunksOfEveryShape) {
    struct Case {
        int32_t channels;
        uint64_t frames;
        // Given in frames and turned into bytes for the run. With 8 channels, 300 frames are 37
        // groups of 8 and 4 over, and the final chunk of 101 leaves 5 over; 21 channels are two
        // groups of 8 and 5 over.
        uint64_t chunkFrames;
    } cases[] = {
        {64, 5000, 2048},  // whole blocks of 8 frames by 8 channels
        {8, 1001, 300},    // frames left over in every chunk
        {21, 777, 256},    // channels left over too
        {1, 100, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        ChannelSplit s;
        DdtBuilder input;
        // Stray bytes short of a whole frame at the end are not data.
        input.channels(c.channels)
            .patternFrames(c.frames)
            .rawBytes(std::vector<uint8_t>(2 * static_cast<size_t>(c.channels) - 1, 0xEE))
            .writeTo(s.input);
        // At 2 bytes a sample, 21 channels and 256 frames make a chunk of 10752 bytes. The 777
        // frames then go in three full chunks and one of 9 frames.
        ASSERT_EQ(s.run(2 * static_cast<uint64_t>(c.channels) * c.chunkFrames),
                  RunResult::Completed);
        expectChannelFiles(s, input, c.frames);
        EXPECT_TRUE(std::filesystem::exists(s.name(c.channels)));
        // Together with the line above, this pins the number of outputs: the last channel has a
        // file and no further one was made.
        EXPECT_FALSE(std::filesystem::exists(s.name(c.channels + 1)));
    }
}

TEST(SplitDdtByChannel, NoFramesGivesHeaderOnlyFiles) {
    ChannelSplit s;
    DdtBuilder input;
    input.channels(2).writeTo(s.input);
    ASSERT_EQ(s.run(), RunResult::Completed);
    expectChannelFiles(s, input, 0);
    // With nothing to copy the position stays at 0 and does not jump to 100, although the run
    // counts as completed.
    EXPECT_EQ(s.host.positions, std::vector<int>{0});
}

TEST(SplitDdtByChannel, WithoutABaseNameTheInputPathAndZero) {
    ChannelSplit s;
    DdtBuilder().channels(1).patternFrames(3).writeTo(s.input);
    // The base name is left out, so the run derives one by appending "0" to the input path; the
    // channel suffix then follows it, giving "rec.ddt0_ch001.ddt".
    SplitDdtByChannel split({s.input, std::nullopt});
    ASSERT_EQ(split.run(s.host), RunResult::Completed);
    EXPECT_EQ(split.baseOutputName(), s.input + "0");
    EXPECT_EQ(test::readFileBytes(s.input + "0_ch001.ddt").size(), 432u + 6);
}

TEST(SplitDdtByChannel, RefusalsCreateNoOutput) {
    struct Case {
        const char* name;
        // A function and not a ready builder, because some cases need raw bytes or a header field
        // altered before the file is written.
        std::function<void(const std::string&)> write;
        std::string message;
    } cases[] = {
        {"too small",
         [](const std::string& p) { test::writeFileBytes(p, std::vector<uint8_t>(100)); },
         "DDT file is too small"},
        {"no channels", [](const std::string& p) { DdtBuilder().channels(0).writeTo(p); },
         "Invalid DDT file header: the channel count is 0 (it must be at least 1)"},
        {"data offset past the end",
         [](const std::string& p) {
             DdtBuilder b;
             // The builder has no frames, so the file ends at byte 432 and an offset of 1048576
             // points far beyond it.
             b.header().DataOffset = 1 << 20;
             b.writeTo(p);
         },
         "Invalid DDT file header: the data offset 1048576 lies outside the file (432 bytes)"},
        {"more channels than files can be open",
         [](const std::string& p) { DdtBuilder().channels(1001).writeTo(p); },
         "The DDT file has 1001 channels; at most 1000 channel files can be made at once."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelSplit s;
        c.write(s.input);
        EXPECT_EQ(s.run(), RunResult::Failed);
        EXPECT_EQ(s.host.messages, std::vector<std::string>{c.message});
        // Only the input is left, which shows that the refusal comes before the first output is
        // created.
        EXPECT_EQ(s.filesInDir(), 1u);
        EXPECT_TRUE(s.host.endsIdle());
    }
    // Nothing is written to the input path this time, so the run fails on opening it.
    ChannelSplit s;
    EXPECT_EQ(s.run(), RunResult::Failed);
    EXPECT_EQ(s.host.messages,
              std::vector<std::string>{"Cannot open original data file '" + s.input + "'"});
}

TEST(SplitDdtByChannel, AnOutputThatCannotBeCreatedEndsTheRun) {
    ChannelSplit s;
    DdtBuilder input;
    input.channels(3).patternFrames(10).writeTo(s.input);
    std::filesystem::create_directory(s.name(2));  // blocks the second output
    EXPECT_EQ(s.run(), RunResult::Failed);
    EXPECT_EQ(s.host.messages,
              std::vector<std::string>{"Cannot open channel data file '" + s.name(2) + "'"});
    // Outputs are opened in channel order and the run stops at the first that fails: file 1
    // already has its header, file 2 is the obstacle, and file 3 is not reached.
    EXPECT_EQ(test::readFileBytes(s.name(1)).size(), 432u);  // header only
    EXPECT_FALSE(std::filesystem::exists(s.name(3)));
    EXPECT_EQ(s.host.lastPosition(), 0);
    EXPECT_TRUE(s.host.endsIdle());
}

TEST(SplitDdtByChannel, CancelStopsBetweenChunks) {
    ChannelSplit s;
    DdtBuilder().channels(3).patternFrames(2500).writeTo(s.input);
    s.host.cancelOnDispatch = 1;  // the click arrives while the first chunk is copied
    EXPECT_EQ(s.run(1000 * 6), RunResult::Cancelled);
    EXPECT_TRUE(s.host.messages.empty());
    // The chunk in progress is finished for all three channels before the cancel takes effect, so
    // the files stay equally long: 1000 frames of 2 bytes after the header.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(test::readFileBytes(s.name(j)).size(), 432u + 2000);
    EXPECT_EQ(s.host.lastPosition(), 0);
    EXPECT_TRUE(s.host.endsIdle());
}

TEST(SplitDdtByChannel, AFailingWriteNamesTheFile) {
    ChannelSplit s;
    DdtBuilder().channels(2).patternFrames(2500).writeTo(s.input);
    // Two header writes, then the samples of channel 1's first chunk.
    io_faults::arm(io_faults::Call::Write, 3, {100, 0});
    const RunResult result = s.run(1000 * 4);
    // Disarmed straight after the run, since the fault is set outside the fixture and would
    // otherwise outlast this test.
    io_faults::disarm();
    EXPECT_EQ(result, RunResult::Failed);
    EXPECT_EQ(s.host.messages, std::vector<std::string>{"Cannot write file '" + s.name(1) +
                                                        "': No space left on device"});
    EXPECT_TRUE(s.host.endsIdle());
}

}  // namespace
}  // namespace kwx
