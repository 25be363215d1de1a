// The command-line contract of extract-ddt, ddt-split-channels, ddt-split-time
// and the DDT side of synth and info: messages on standard error exactly as
// the dialogs show them, exit 0 / 1 / 2.

#include "tests/cli/cli_runner.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kwx {
namespace {

using test::DdtBuilder;
using test::KwxBuilder;
using test::TempDir;

// Checks the DDT subcommands from the outside: output names, file sizes, messages and exit status.
// Each test builds its own inputs in a temporary folder, mostly with the builders, and the local
// runCli copies the shared runner's result into a CliRun. Sizes are worked out by hand as a
// 432-byte header plus two bytes per sample, so a wrong frame count shows up without decoding the
// file. A failed open or a problem found in a file gives 1, and a command line that cannot be run
// gives 2.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun runCli(const TempDir&, const std::vector<std::string>& args) {
    const test::ProcessResult result = test::runCli(args);
    return {result.exitStatus, result.out, result.err};
}

TEST(DdtCli, ExtractDdtWritesBothOutputs) {
    TempDir dir;
    KwxBuilder kwx;
    kwx.slowChannels(2).spike(0, 0, 1, {1, 2});
    kwx.continuous(0, 0, {1, 2, 3}).continuous(1, 0, {4, 5, 6});
    kwx.writeTo(dir.path("rec.kwx"));

    CliRun run = runCli(dir, {"extract-ddt", dir.path("rec.kwx"), "-o", dir.path("c.ddt"),
                              "--stripped", dir.path("s.kwx")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Three samples on each of two channels become three frames, since a frame holds one sample
    // per channel.
    EXPECT_EQ(test::decodeDdt(test::readFileBytes(dir.path("c.ddt"))).frames.size(), 3u);
    // The two continuous blocks are gone and the spike is left.
    EXPECT_EQ(test::decodeKwx(test::readFileBytes(dir.path("s.kwx"))).blocks.size(), 1u);

    KwxBuilder mixed;
    // The two channels differ in the first argument alone, 40000 against 20000, which is enough to
    // make extraction impossible.
    mixed.slowChannel(40000, 1, 1, 1).slowChannel(20000, 1, 1, 1).writeTo(dir.path("mixed.kwx"));
    run = runCli(dir, {"extract-ddt", dir.path("mixed.kwx"), "-o", dir.path("m.ddt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "There are differences between channels in digitizing frequency or pre-amp gain. "
              "The DDT file format only supports a single value of these parameters. The "
              "continuous data in this file cannot be extracted to ddt.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("s2.kwx")));

    EXPECT_EQ(runCli(dir, {"extract-ddt", dir.path("rec.kwx")}).status, 2);  // -o is required
}

TEST(DdtCli, SplitChannelsBaseNames) {
    TempDir dir;
    const std::string input = dir.path("rec.v2.ddt");
    // Ten frames give each single-channel output ten samples, the 20 bytes after the header
    // checked below. The name has two dots to show that only the last extension is removed.
    DdtBuilder().channels(2).patternFrames(10).writeTo(input);

    CliRun run = runCli(dir, {"ddt-split-channels", input});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Default: the input's folder and name without its extension.
    EXPECT_EQ(test::readFileBytes(dir.path("rec.v2_ch001.ddt")).size(), 432u + 20);
    EXPECT_TRUE(std::filesystem::exists(dir.path("rec.v2_ch002.ddt")));

    run = runCli(dir, {"ddt-split-channels", input, "--base", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    // An empty base is not an error: the name is built from the full input path, extension
    // included, followed by 0.
    EXPECT_TRUE(std::filesystem::exists(input + "0_ch002.ddt"));

    run = runCli(dir, {"ddt-split-channels", input, "--base", dir.path("b")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path("b_ch001.ddt")));

    run = runCli(dir, {"ddt-split-channels", dir.path("missing.ddt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot open original data file '" + dir.path("missing.ddt") + "'\n");

    EXPECT_EQ(runCli(dir, {"ddt-split-channels"}).status, 2);
}

TEST(DdtCli, SplitTime) {
    TempDir dir;
    const std::string input = dir.path("rec.ddt");
    // 100000 frames at 1000 a second last 100 s.
    DdtBuilder().channels(1).frequency(1000).patternFrames(100000).writeTo(input);

    CliRun run = runCli(dir, {"ddt-split-time", input, "--seconds", "30"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Pieces of 30 s leave 10 s for the fourth file: 10000 frames of one two-byte sample.
    EXPECT_EQ(test::readFileBytes(dir.path("rec_004.ddt")).size(), 432u + 20000);

    // Above the total length: the message once, then one file with everything.
    run = runCli(dir, {"ddt-split-time", input, "--seconds", "500", "--base", dir.path("all")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Can't have a value greater than the total length of the file. Resetting\n");
    // Equal bytes mean the header is carried over unchanged as well as the samples.
    EXPECT_EQ(test::readFileBytes(dir.path("all_001.ddt")), test::readFileBytes(input));
    EXPECT_FALSE(std::filesystem::exists(dir.path("all_002.ddt")));

    // A total whose float is below the true length still gives a single file.
    const std::string odd = dir.path("odd.ddt");
    // 1000 frames at this rate last 123.456789 s, while the nearest float is about 123.456787.
    // Cutting at that shorter length could leave a sliver at the end and start a second file.
    DdtBuilder().channels(1).frequency(1000.0 / 123.456789).patternFrames(1000).writeTo(odd);
    run = runCli(dir, {"ddt-split-time", odd, "--seconds", "200"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Can't have a value greater than the total length of the file. Resetting\n");
    // All 1000 samples are in the first file, so the last one was not lost to the rounding either.
    EXPECT_EQ(test::readFileBytes(dir.path("odd_001.ddt")).size(), 432u + 2000);
    EXPECT_FALSE(std::filesystem::exists(dir.path("odd_002.ddt")));

    run = runCli(dir, {"ddt-split-time", input, "--seconds", "0"});
    EXPECT_EQ(run.status, 2);  // refused before the run, in the dialog's words
    EXPECT_EQ(run.err,
              "--seconds 0: Please enter a non-zero number for the number of seconds per file\n");

    run = runCli(dir, {"ddt-split-time", input, "--seconds", "30", "--base", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    // Follows the same rule as ddt-split-channels for an empty base, with the file number as
    // suffix.
    EXPECT_TRUE(std::filesystem::exists(input + "0_001.ddt"));

    run = runCli(dir, {"ddt-split-time", dir.path("missing.ddt"), "--seconds", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot open original data file '" + dir.path("missing.ddt") + "'\n");

    EXPECT_EQ(runCli(dir, {"ddt-split-time", input}).status, 2);  // --seconds is required
    EXPECT_EQ(runCli(dir, {"ddt-split-time", input, "--seconds", "ten"}).status, 2);
}

TEST(DdtCli, SynthAndInfoForDdtFiles) {
    TempDir dir;
    const std::string ddt = dir.path("synth.ddt");
    CliRun run =
        runCli(dir, {"synth", ddt, "--channels", "4", "--frequency", "2000", "--seconds", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    // 3 s at 2000 frames a second is 6000 frames, each of four two-byte samples, so 48432 bytes in
    // total.
    EXPECT_EQ(std::filesystem::file_size(ddt), 432u + 2 * 4 * 6000);

    run = runCli(dir, {"info", ddt});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ChannelCount:       4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Frames:             6000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Duration:           3.000000 s"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Problems:           none"), std::string::npos) << run.out;

    const std::string mb = dir.path("sized.data");
    // The name does not end in .ddt, so --ddt has to select the format.
    run = runCli(dir, {"synth", mb, "--ddt", "--channels", "32", "--mb", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The size is a ceiling filled with whole frames. A frame is 32 x 2 = 64 bytes; 1048576 - 432
    // leaves room for 16377 of them, so the file has 1048560 bytes, 16 short of the limit.
    EXPECT_EQ(std::filesystem::file_size(mb), 432u + 64 * ((1048576 - 432) / 64));

    // Stray bytes after the last frame, and a header no reader accepts.
    DdtBuilder().channels(3).patternFrames(5).rawBytes({1, 2, 3, 4}).writeTo(dir.path("t.ddt"));
    run = runCli(dir, {"info", dir.path("t.ddt"), "--json"});
    // A problem sets the status to 1 but the report is still printed. A frame here is 6 bytes, so
    // the 4 stray bytes cannot count as a sixth frame.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"frameCount\": 5"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("4 bytes after the last whole frame are not sample data"),
              std::string::npos)
        << run.out;

    DdtBuilder().channels(0).writeTo(dir.path("bad.ddt"));
    run = runCli(dir, {"info", dir.path("bad.ddt")});
    EXPECT_EQ(run.status, 1);
    // The finding is part of the report, so it is looked for on standard output and not among the
    // errors.
    EXPECT_NE(run.out.find("Invalid DDT file header: the channel count is 0"), std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace kwx
