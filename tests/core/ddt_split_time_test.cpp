// Splitting a DDT file into files of a chosen number of seconds.

#include "formats/byte_order.h"
#include "formats/io_fault_injection.h"
#include "operations/split_ddt_by_time.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

namespace kwx {
namespace {

using test::DdtBuilder;
using test::decodeDdt;
using test::patternSample;
using test::RecordingHost;
using test::TempDir;

// Drives the split by duration against real files and checks where the recording is cut, which
// start time each output header carries, and what is left after a refusal, a cancel or a failing
// file call. The fixture runs the split on an input written beforehand and keeps the host's record
// and the created-file count for the assertions. Outputs are compared with the input's sample
// pattern as one continuous sequence, so a lost or repeated frame at a cut is noticed. The start
// time and frame count calculations are also tested directly, with values that are awkward to
// reach through files.
struct TimeSplit {
    TempDir dir;
    RecordingHost host;
    std::string input = dir.path("rec.ddt");
    std::string base = dir.path("out");
    int64_t filesCreated = 0;

    RunResult run(float seconds, uint64_t pieceBytes = 4 << 20) {
        SplitDdtByTimeParams params{input, base, seconds, pieceBytes};
        SplitDdtByTime split(params);
        const RunResult result = split.run(host);
        // Copied out because the split object ends with this call, while the tests look at the
        // count afterwards.
        filesCreated = split.filesCreated();
        return result;
    }
    std::string name(int k) const {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%03d.ddt", k);
        return base + suffix;
    }
    size_t filesInDir() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.root()),
                                                 std::filesystem::directory_iterator()));
    }
};

// Checks that the outputs hold consecutive runs of the given frame counts.
void expectPieces(const TimeSplit& s, int channels, const std::vector<uint64_t>& frameCounts) {
    // Frame number in the input at which the current output starts. For pieces of 10000, 10000 and
    // 1 it is 0, 10000 and 20000, so the last file has to hold the input's final frame.
    uint64_t first = 0;
    for (size_t k = 0; k < frameCounts.size(); ++k) {
        const auto ddt = decodeDdt(test::readFileBytes(s.name(static_cast<int>(k) + 1)));
        // Stops here on a wrong count, since the loops below index the frames without checking.
        ASSERT_EQ(ddt.frames.size(), frameCounts[k]) << k;
        for (uint64_t t = 0; t < frameCounts[k]; ++t) {
            for (int c = 0; c < channels; ++c) {
                ASSERT_EQ(ddt.frames[t][static_cast<size_t>(c)], patternSample(first + t, c));
            }
        }
        first += frameCounts[k];
    }
    // The name after the last expected piece must be free, which catches an extra empty file when
    // the length divides evenly, as with 100000 frames in files of 50000.
    EXPECT_FALSE(std::filesystem::exists(s.name(static_cast<int>(frameCounts.size()) + 1)));
}

TEST(SplitDdtByTime, IntervalsAndALeftoverFile) {
    struct Case {
        float seconds;
        uint64_t frames;
        std::vector<uint64_t> pieces;
    } cases[] = {
        {30.0f, 100000, {30000, 30000, 30000, 10000}},
        {50.0f, 100000, {50000, 50000}},
        {10.0f, 20001, {10000, 10000, 1}},  // a leftover of a single frame
        {500.0f, 100000, {100000}},
        {1e30f, 1000, {1000}},  // far more frames per file than any int
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        TimeSplit s;
        // At 1000 Hz the seconds translate directly: 30 s is 30000 frames per file, leaving 10000
        // of the 100000 for a fourth.
        DdtBuilder().channels(2).frequency(1000).patternFrames(c.frames).writeTo(s.input);
        // This is 56000 bytes, or 14000 frames of 4 bytes. No file length in the table is a
        // multiple of that, so a copy has to be cut short at the end of a file: 30000 is 14000 +
        // 14000 + 2000.
        ASSERT_EQ(s.run(c.seconds, 2 * 4 * 7000), RunResult::Completed);
        EXPECT_TRUE(s.host.messages.empty());
        expectPieces(s, 2, c.pieces);
        EXPECT_EQ(s.filesCreated, static_cast<int64_t>(c.pieces.size()));
        EXPECT_EQ(s.host.positions.back(), 100);
        EXPECT_TRUE(s.host.endsIdle());
    }
}

TEST(SplitDdtByTime, OutputHeadersCarryTheAdvancedStartTime) {
    TimeSplit s;
    DdtBuilder input;
    // 40000 frames at 15 s per file give three outputs of 15000, 15000 and 10000 frames.
    input.channels(1).frequency(1000).startTime(2026, 12, 30, 23, 59, 50).patternFrames(40000);
    input.writeTo(s.input);
    ASSERT_EQ(s.run(15.0f), RunResult::Completed);

    auto expected = input.bytes();
    expected.resize(432);
    // The expected header is carried from one pass to the next: file 1 must match the input's
    // unchanged, and each later one the previous header moved on by 15 s.
    for (int k = 1; k <= 3; ++k) {
        const auto bytes = test::readFileBytes(s.name(k));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin())) << k;
        DdtHeader h = DdtHeader::decode(expected.data());
        advanceStartTime(h, 15.0f);
        h.encode(expected.data());
    }
    // The loop relies on advanceStartTime for its expectation, so one result is also checked
    // against literal values. 23:59:50 plus 15 s passes midnight, and day 30 plus one wraps to day
    // 0 of month 13.
    const DdtHeader second = DdtHeader::decode(test::readFileBytes(s.name(2)).data());
    EXPECT_EQ((std::vector<int32_t>{second.Year, second.Month, second.Day, second.Hour,
                                    second.Minute, second.Second}),
              (std::vector<int32_t>{2026, 13, 0, 0, 0, 5}));
}

TEST(SplitDdtByTime, TheStartTimeAdvancesAsStoredFilesHaveIt) {
    struct Case {
        std::array<int32_t, 6> from;  // year, month, day, hour, minute, second
        float seconds;
        // Days run from 0 to 30 in every month, so February 28 plus three days is day 0 of month
        // 3. For 1e9 s, 11574 days and 6400 s are added: day 1 + 11574 = 11575, which is 373
        // months of 31 days and 12 days over, giving month 374, day 12, 01:46:40.
        std::array<int32_t, 6> to;
    } cases[] = {
        {{2026, 12, 30, 23, 59, 50},
         15.0f,
         {2026, 13, 0, 0, 0, 5}},                                // 31-day months, no year carry
        {{2026, 1, 0, 0, 0, 0}, 10.5f, {2026, 1, 0, 0, 0, 10}},  // fractions are lost
        {{2026, 1, 0, 0, 0, 10}, 10.5f, {2026, 1, 0, 0, 0, 20}},
        {{2026, 2, 28, 0, 0, 0}, 3.0f * 86400, {2026, 3, 0, 0, 0, 0}},
        {{2026, 5, 1, 2, 3, 4}, 7200.0f, {2026, 5, 1, 4, 3, 4}},
        {{2026, 1, 1, 0, 0, 0}, 1e9f, {2026, 374, 12, 1, 46, 40}},  // big steps carry at once
        {{0, 0, 0, 0, 0, std::numeric_limits<int32_t>::max()}, 1e30f, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        DdtHeader h;
        h.Year = c.from[0];
        h.Month = c.from[1];
        h.Day = c.from[2];
        h.Hour = c.from[3];
        h.Minute = c.from[4];
        h.Second = c.from[5];
        advanceStartTime(h, c.seconds);
        if (c.seconds == 1e30f) continue;  // only: no undefined behaviour, no endless carry
        EXPECT_EQ((std::array<int32_t, 6>{h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second}),
                  c.to)
            << c.seconds;
    }
}

TEST(SplitDdtByTime, TenAndAHalfSecondsPerFile) {
    TimeSplit s;
    DdtBuilder().channels(1).frequency(1000).patternFrames(35000).writeTo(s.input);
    ASSERT_EQ(s.run(10.5f), RunResult::Completed);
    // Three files of 10500 frames use up 31500 of the 35000, and the rest go to the fourth.
    expectPieces(s, 1, {10500, 10500, 10500, 3500});
    std::vector<int32_t> seconds;
    for (int k = 1; k <= 4; ++k) {
        seconds.push_back(DdtHeader::decode(test::readFileBytes(s.name(k)).data()).Second);
    }
    // Each header builds on the stored whole seconds of the one before, so the lost halves add up:
    // file 4 begins 31.5 s into the recording but carries second 30.
    EXPECT_EQ(seconds, (std::vector<int32_t>{0, 10, 20, 30}));
}

TEST(SplitDdtByTime, NoFramesNoFiles) {
    TimeSplit s;
    DdtBuilder().channels(4).writeTo(s.input);
    EXPECT_EQ(s.run(10.0f), RunResult::Completed);
    // Only the input remains. Unlike the split by channel, which writes header-only files for an
    // empty recording, this one creates a file only when there are frames for it.
    EXPECT_EQ(s.filesInDir(), 1u);
    EXPECT_EQ(s.host.positions, std::vector<int>{0});
}

TEST(SplitDdtByTime, RefusalsCreateNoOutput) {
    // A valid input shared by the cases that fail on the seconds alone, so the requested time is
    // the sole reason for the refusal.
    const auto frames = [](const std::string& p) {
        DdtBuilder().channels(2).frequency(1000).patternFrames(100).writeTo(p);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        // Exactly zero has its own message; other values are refused once they come to less than
        // one frame. At 1000 Hz, 0.0009 s is 0.9 of a frame and counts as none, and -2 s gives
        // -2000.
        float seconds;
        std::string message;
    } cases[] = {
        {"zero seconds", frames, 0.0f,
         "Please enter a non-zero number for the number of seconds per file"},
        {"negative seconds", frames, -2.0f,
         "A file of -2 seconds would hold no sample frame at 1000 Hz. Please enter a longer time "
         "per file."},
        {"less than one frame", frames, 0.0009f,
         "A file of 0.0009 seconds would hold no sample frame at 1000 Hz. Please enter a longer "
         "time per file."},
        {"frequency zero",
         [](const std::string& p) { DdtBuilder().frequency(0).patternFrames(10).writeTo(p); }, 1.0f,
         "Invalid DDT file header: the sampling frequency is 0 Hz (it must be above 0)"},
        {"too small",
         [](const std::string& p) {
             test::writeFileBytes(p, {1, 2, 3});
         },
         1.0f, "DDT file is too small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSplit s;
        c.write(s.input);
        EXPECT_EQ(s.run(c.seconds), RunResult::Failed);
        EXPECT_EQ(s.host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(s.filesInDir(), 1u);
    }
}

TEST(SplitDdtByTime, CancelClosesTheFileBeingWrittenAsItStands) {
    TimeSplit s;
    DdtBuilder().channels(2).frequency(1000).patternFrames(10000).writeTo(s.input);
    // Pieces of 1000 frames, 3000 frames per file: the click arrives during file 2.
    s.host.cancelOnDispatch = 5;
    EXPECT_EQ(s.run(3.0f, 1000 * 4), RunResult::Cancelled);
    EXPECT_TRUE(s.host.messages.empty());
    EXPECT_EQ(decodeDdt(test::readFileBytes(s.name(1))).frames.size(), 3000u);
    // File 1 takes three pieces and the cancel comes with the fifth, the second piece of file 2.
    // That piece is kept, so the file ends on a whole frame with 2000 of its 3000.
    EXPECT_EQ(decodeDdt(test::readFileBytes(s.name(2))).frames.size(), 2000u);
    EXPECT_FALSE(std::filesystem::exists(s.name(3)));
    EXPECT_EQ(s.host.lastPosition(), 0);
    EXPECT_TRUE(s.host.endsIdle());
}

TEST(SplitDdtByTime, FailuresWhileWriting) {
    {
        TimeSplit s;
        DdtBuilder().channels(1).frequency(1000).patternFrames(3000).writeTo(s.input);
        std::filesystem::create_directory(s.name(2));
        EXPECT_EQ(s.run(1.0f), RunResult::Failed);
        EXPECT_EQ(s.host.messages,
                  std::vector<std::string>{"Cannot open channel data file '" + s.name(2) + "'"});
        // Outputs are opened one after another, so file 1 already has all its samples when file 2
        // turns out to be blocked.
        EXPECT_EQ(decodeDdt(test::readFileBytes(s.name(1))).frames.size(), 1000u);
        EXPECT_EQ(s.host.lastPosition(), 0);
        EXPECT_TRUE(s.host.endsIdle());
    }
    {
        TimeSplit s;
        DdtBuilder().channels(1).frequency(1000).patternFrames(3000).writeTo(s.input);
        // The first write system call is the flush of file 1.
        io_faults::arm(io_faults::Call::Write, 1, {0, 0});
        // 2000 bytes are 1000 frames of one channel, exactly one file's worth, so each file is
        // filled by a single piece.
        const RunResult result = s.run(1.0f, 2000);
        io_faults::disarm();
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_EQ(s.host.messages, std::vector<std::string>{"Cannot write file '" + s.name(1) +
                                                            "': No space left on device"});
        // The failed flush of file 1 ends the run before the next file is opened.
        EXPECT_FALSE(std::filesystem::exists(s.name(2)));
        EXPECT_TRUE(s.host.endsIdle());
    }
    {
        TimeSplit s;
        DdtBuilder().channels(1).frequency(1000).patternFrames(3000).writeTo(s.input);
        // Read call 1 tells the file's kind, call 2 takes the header; call 3
        // is the first copy of samples.
        io_faults::arm(io_faults::Call::Read, 3, {0, 5 /* EIO */});
        const RunResult result = s.run(1.0f, 2000);
        // Disarmed before the output is read back for the size check below.
        io_faults::disarm();
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_EQ(s.host.messages, std::vector<std::string>{"Cannot read file '" + s.input +
                                                            "': Input/output error"});
        // The header was written before the first samples were read, so it is all that the failed
        // read leaves in the file.
        EXPECT_EQ(test::readFileBytes(s.name(1)).size(), 432u);  // closed as it stands
    }
}

TEST(SplitDdtByTime, FramesPerFile) {
    EXPECT_EQ(framesPerFile(10.5f, 1000.0), 10500);
    // The product 0.9 is cut towards zero, not rounded to 1; a caller can therefore treat any
    // result below 1 as too short a time.
    EXPECT_EQ(framesPerFile(0.0009f, 1000.0), 0);
    EXPECT_EQ(framesPerFile(-2.0f, 1000.0), -2000);
    // NaN has no integer value, so it has to be caught before the conversion; as 0 it falls among
    // the times that hold no frame.
    EXPECT_EQ(framesPerFile(std::numeric_limits<float>::quiet_NaN(), 1000.0), 0);
    // The product, about 1e330, is beyond even a double, and the result is held at the largest
    // int64_t instead of overflowing.
    EXPECT_EQ(framesPerFile(1e30f, 1e300), std::numeric_limits<int64_t>::max());
}

}  // namespace
}  // namespace kwx
