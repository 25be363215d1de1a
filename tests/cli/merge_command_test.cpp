// kwxutil-cli merge: arguments, messages on standard error and exit status.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kwx {
namespace {

using test::runCli;

class MergeCommandTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the paths are ready. The spikes
    // differ in tick (100 and 7) and in sample, which lets a test tell which file a merged block
    // came from.
    MergeCommandTest() {
        test::KwxBuilder().spikeChannels(1).eventChannels(1).spike(1, 0, 100, {1}).writeTo(a);
        test::KwxBuilder().spikeChannels(1).eventChannels(1).spike(1, 0, 7, {2}).writeTo(b);
    }
    test::TempDir dir;
    std::string a = dir.path("a.kwx");
    std::string b = dir.path("b.kwx");
    std::string out = dir.path("out.kwx");
};

TEST_F(MergeCommandTest, MergesInTheGivenOrderWithGapAndMarkersByDefault) {
    // b is named before a, so the result shows the order given on the command line and not the
    // order of the names.
    const auto run = runCli({"merge", b, a, "-o", out});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto merged = test::decodeKwx(test::readFileBytes(out));
    // An ASSERT, because the lines below index into the blocks and must not run on a shorter list.
    ASSERT_EQ(merged.blocks.size(),
              6u);  // FileStart, b's spike, FileStop, FileStart, a's spike, FileStop
    EXPECT_EQ(merged.blocks[1].header.timestamp(), 7);
    // The first file's last tick is 7, the gap is one second (40000 ticks), and a's spike keeps
    // its own 100, giving 40107.
    EXPECT_EQ(merged.blocks[4].header.timestamp(), 7 + 40000 + 100);
    // One event channel from the inputs plus two for the FileStart and FileStop markers.
    EXPECT_EQ(merged.header.EventChannelCount, 3);
}

TEST_F(MergeCommandTest, OptionsChangeTheGapAndTheMarkers) {
    const auto run = runCli({"merge", a, b, "-o", out, "--gap", "0", "--no-markers", "--sort"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto merged = test::decodeKwx(test::readFileBytes(out));
    ASSERT_EQ(merged.blocks.size(), 2u);
    EXPECT_EQ(merged.header.EventChannelCount, 1);
    // The sum ignores the order of the two blocks but still shows which file came first. With a
    // first and no gap, the ticks are 100 and 100 + 7 = 107, together 207; with b first they would
    // be 7 and 107, together 114.
    EXPECT_EQ(merged.blocks[0].header.timestamp() + merged.blocks[1].header.timestamp(), 100 + 107);
}

TEST_F(MergeCommandTest, RefusalsAndErrorsExit1WithTheirMessage) {
    // The first case names a as its own output, so a's bytes are kept here and compared after
    // every case.
    const auto original = test::readFileBytes(a);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"merge", a, b, "-o", a},
         "Cannot save the merged file as '" + a + "': it is one of the files to merge\n"},
        {{"merge", a, "-o", out, "--gap", "-2"},
         "The gap between files cannot be negative (-2 seconds); please enter 0 or more\n"},
        {{"merge", a, dir.path("none.kwx"), "-o", out},
         "Cannot open data file '" + dir.path("none.kwx") + "'\n"},
        // A file the sort cannot examine is still named by the merge.
        {{"merge", a, dir.path("none.kwx"), "-o", out, "--sort"},
         "Cannot open data file '" + dir.path("none.kwx") + "'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto run = runCli(c.arguments);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(test::readFileBytes(a), original);
    }
}

TEST_F(MergeCommandTest, UsageErrorsExit2) {
    // The first entry spells out its type so that the element type of the list can be deduced; the
    // others are plain braces. They lack an input, lack an output, give a fractional gap, and give
    // a gap above 2147483647, the largest signed 32-bit value.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"merge", "-o", out},
          {"merge", a, b},
          {"merge", a, "-o", out, "--gap", "1.5"},
          {"merge", a, "-o", out, "--gap", "3000000000"}}) {
        EXPECT_EQ(runCli(arguments).exitStatus, 2) << arguments.back();
    }
    // All the cases that name an output share this path, so one check at the end covers them.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace kwx
