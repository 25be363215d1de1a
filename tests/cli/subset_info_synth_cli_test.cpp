// The command-line contract of subset, info and synth: messages on standard
// error exactly as the dialogs show them, and the exit statuses 0 / 1 / 2.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kwx {
namespace {

class CliTest : public ::testing::Test {
protected:
    // Takes the list by value so that tests can pass braces directly, then moves it on to the
    // runner.
    test::ProcessResult cli(std::vector<std::string> args) { return test::runCli(std::move(args)); }
    test::TempDir dir;
};

TEST_F(CliTest, SubsetCutsARangeOfASynthesizedRecording) {
    const std::string in = dir.path("rec.kwx");
    const std::string out = dir.path("part.kwx");
    ASSERT_EQ(cli({"synth", in, "--seconds", "5", "--spike-channels", "4"}).exitStatus, 0);

    // The range from 1 to 2 is one second, which is 40000 ticks at the rate checked below. With
    // the timestamps moved to zero, the first must be 0 and the last at most 40000.
    const auto subset =
        cli({"subset", in, "-o", out, "--from", "1", "--to", "2", "--zero-timestamps"});
    EXPECT_EQ(subset.exitStatus, 0);
    EXPECT_EQ(subset.err, "");  // no terminal: no progress bar

    const auto info = cli({"info", out, "--json"});
    // info writes its findings to standard output, so that text, not standard error, explains a
    // failure.
    ASSERT_EQ(info.exitStatus, 0) << info.out;
    const auto j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["header"]["TickRate"], 40000);
    EXPECT_EQ(j["firstTimestamp"], 0);
    EXPECT_LE(j["lastTimestamp"].get<int64_t>(), 40000);
    EXPECT_TRUE(j["problems"].empty());
    EXPECT_EQ(j["eventChannels"][0]["name"], "Event1");
}

TEST_F(CliTest, ErrorMessagesGoToStandardErrorAndExitOne) {
    const std::string missing = dir.path("missing.kwx");
    auto r = cli({"subset", missing, "-o", dir.path("out.kwx"), "--to", "5"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "Cannot open original data file '" + missing + "'\n");

    // The file declares one spike channel. A good spike comes first, then a block for channel 200,
    // so reading gets past a valid block before it meets the bad one.
    test::KwxBuilder bad;
    bad.spikeChannels(1).spike(1, 0, 10, {1}).block(test::blockHeader(1, 200, 0, 20, 1, 1), {1});
    bad.writeTo(dir.path("bad.kwx"));
    // Ten megabytes is far more than this file holds, so the cut does not end before the bad
    // block.
    r = cli({"subset", dir.path("bad.kwx"), "-o", dir.path("out.kwx"), "--first-mb", "10"});
    EXPECT_EQ(r.exitStatus, 1);
    // The offset is asked for after the bad block was added, so the message gives the position
    // behind that block, not the one where it starts.
    EXPECT_EQ(r.err, "Invalid channel number 200 at file position " +
                         std::to_string(bad.nextBlockOffset()) + "\n");

    // The same fault also gives exit status 1 here, but info reports it on standard output as part
    // of its result.
    r = cli({"info", dir.path("bad.kwx")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.out.find("Invalid channel number 200"), std::string::npos);
}

// Names outside ASCII and paths that start with "/" mean the same to the
// Windows build, which takes its arguments as UTF-16 and "/" as no option.
TEST_F(CliTest, PathsReachTheProgramAsTyped) {
    const std::string in = dir.path("Aufnahme-äöü-日本.kwx");
    const std::string out = dir.path("результат.kwx");
    ASSERT_EQ(cli({"synth", in, "--seconds", "1"}).exitStatus, 0);
    const auto subset = cli({"subset", in, "-o", out, "--to", "1"});
    EXPECT_EQ(subset.exitStatus, 0) << subset.err;
    const auto info = cli({"info", out});
    EXPECT_EQ(info.exitStatus, 0);
    // The " (" right after the path shows that the whole name was printed, with nothing cut off or
    // replaced at its end.
    EXPECT_EQ(info.out.rfind("File:               " + out + " (", 0), 0u) << info.out;

    // Naming the input as the output is refused as a failed open, with status 1 and not the usage
    // status 2.
    const auto refused = cli({"subset", in, "-o", in, "--to", "1"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "Cannot open subset data file '" + in + "'\n");
}

TEST_F(CliTest, InfoVerifiesTheOutputsOfEveryKwxFunction) {
    const std::string a = dir.path("a.kwx");
    const std::string b = dir.path("b.kwx");
    ASSERT_EQ(cli({"synth", a, "--seconds", "2", "--spike-channels", "3"}).exitStatus, 0);
    ASSERT_EQ(
        cli({"synth", b, "--seconds", "1", "--spike-channels", "3", "--seed", "9"}).exitStatus, 0);
    const std::vector<std::vector<std::string>> runs = {
        {"subset", a, "-o", dir.path("subset.kwx"), "--first-mb", "1"},
        {"merge", a, b, "-o", dir.path("merged.kwx")},
        {"merge", a, b, "-o", dir.path("merged-plain.kwx"), "--no-markers", "--gap", "0"},
        {"channel-subset", a, "-o", dir.path("channels.kwx"), "--channels", "2-3"},
    };
    // Stops at the first function that fails, since the loop below needs all four outputs. The
    // file names there must match the ones given above.
    for (const auto& args : runs) ASSERT_EQ(cli(args).exitStatus, 0) << args[0];
    for (const char* out : {"subset.kwx", "merged.kwx", "merged-plain.kwx", "channels.kwx"}) {
        const auto info = cli({"info", dir.path(out)});
        EXPECT_EQ(info.exitStatus, 0) << out << "\n" << info.out;
    }
}

// Blocks stamped 2^31 ticks or later with a zero high part are fine for every
// function but the extraction to DDT, which stops at the first of them: info
// notes them without calling them a problem.
TEST_F(CliTest, InfoNotesTheBlocksTheExtractionStopsAt) {
    struct Case {
        const char* name;
        std::vector<int64_t> eventTicks;
        int stopBlocks;  // blocks that break the extraction's timestamp rule
        int firstStop;   // index into eventTicks of the first of them
    };
    // 2147483648, the first tick count whose low 32 bits no longer fit a signed 32-bit number.
    const int64_t limit = int64_t{1} << 31;
    // 2^32 + 2^31 splits into a high part of 1 and a low part of 2^31. Its high part is not zero,
    // so it does not count; that is why the third case has one stop block although two of its
    // events have such a low part.
    const std::vector<Case> cases = {
        {"all below 2^31", {10, limit - 1}, 0, 0},
        {"high part set", {10, (int64_t{1} << 32) + limit}, 0, 0},
        {"one at 2^31", {10, limit, (int64_t{1} << 32) + limit}, 1, 1},
        {"two past 2^31", {10, limit + 5, limit + 7}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::KwxBuilder builder;
        builder.eventChannels(1).slowChannels(1).continuous(0, 5, {1, 2, 3});
        // Runs parallel to eventTicks: entry i is the offset just behind event i, so firstStop can
        // index both lists.
        std::vector<uint64_t> endOfEvent;
        for (int64_t ticks : c.eventTicks) {
            builder.event(1, ticks);
            endOfEvent.push_back(builder.nextBlockOffset());
        }
        builder.writeTo(dir.path("raw.kwx"));
        // A subset of everything rebuilds the count tables: info finds no problem.
        const std::string rec = dir.path("rec.kwx");
        // The offsets were taken from raw.kwx but are compared with messages about rec.kwx, so
        // this also relies on the subset leaving each block at its old position.
        ASSERT_EQ(cli({"subset", dir.path("raw.kwx"), "-o", rec, "--first-mb", "10"}).exitStatus,
                  0);

        const auto text = cli({"info", rec});
        EXPECT_EQ(text.exitStatus, 0) << text.out;
        EXPECT_NE(text.out.find("Problems:           none\n"), std::string::npos);
        const auto json = cli({"info", rec, "--json"});
        EXPECT_EQ(json.exitStatus, 0);
        const auto j = nlohmann::json::parse(json.out);
        EXPECT_TRUE(j["problems"].empty());

        // Runs for every case, so that the note from info is always compared with what the
        // extraction really does.
        const auto extract = cli({"extract-ddt", rec, "-o", dir.path("out.ddt")});
        // Without such blocks the heading and the JSON key are both absent, not present and empty,
        // and the extraction succeeds.
        if (c.stopBlocks == 0) {
            EXPECT_EQ(text.out.find("Notes:"), std::string::npos) << text.out;
            EXPECT_FALSE(j.contains("notes"));
            EXPECT_EQ(extract.exitStatus, 0) << extract.err;
            continue;
        }
        // The position behind the offending event, not its start. In the last case firstStop is 1,
        // so it is the end of the event at 2^31 + 5.
        const std::string position = std::to_string(endOfEvent[c.firstStop]);
        // The wording differs between one block and several, so both forms are spelled out. The
        // hours follow from 2147483648 / 40000 = about 53687 seconds, or 14.9 hours.
        const std::string note =
            c.stopBlocks == 1
                ? "1 block has a zero TimestampHigh and a TimestampLow of 2^31 or more (2^31 ticks "
                  "are about 14.9 hours at 40 kHz); the extraction to DDT stops at it (file "
                  "position " +
                      position + ")"
                : std::to_string(c.stopBlocks) +
                      " blocks have a zero TimestampHigh and a TimestampLow of 2^31 or more (2^31 "
                      "ticks are about 14.9 hours at 40 kHz); the extraction to DDT stops at the "
                      "first of them (file position " +
                      position + ")";
        EXPECT_NE(text.out.find("Notes:\n  " + note + "\n"), std::string::npos) << text.out;
        // The array must hold exactly this one note, even when it covers several blocks.
        EXPECT_EQ(j["notes"], nlohmann::json::array({note}));
        // The extraction does stop there.
        EXPECT_EQ(extract.exitStatus, 1);
        // Only the first line is compared, because the message may go on after it.
        EXPECT_EQ(extract.err.rfind("Invalid timestamp at file position " + position + ".\n", 0),
                  0u)
            << extract.err;
    }
}

// The continuous channels hold the samples their stated rate gives, whether
// the rate needs blocks of 512 samples in a row or leaves some windows empty.
TEST_F(CliTest, SynthWritesTheSampleRateItsHeaderStates) {
    // Over six seconds these rates give 60000, 6000 and 42 samples. None is a multiple of 512, and
    // the last is less than one such block, so rounding to whole blocks would show up in the
    // counts.
    for (const int rate : {10000, 1000, 7}) {
        SCOPED_TRACE(rate);
        const std::string path = dir.path("rate" + std::to_string(rate) + ".kwx");
        ASSERT_EQ(cli({"synth", path, "--seconds", "6", "--slow-channels", "2", "--slow-frequency",
                       std::to_string(rate)})
                      .exitStatus,
                  0);
        const auto info = cli({"info", path, "--json"});
        ASSERT_EQ(info.exitStatus, 0) << info.out;
        const auto j = nlohmann::json::parse(info.out);
        EXPECT_EQ(j["slowChannels"][0]["DigitizingFrequency"], rate);
        // The channel numbers are keys of a JSON object and therefore strings; they count from 0.
        for (const char* channel : {"0", "1"}) {
            EXPECT_EQ(j["blocks"]["continuousSamplesPerChannel"][channel], 6 * rate);
        }
    }
}

// Every option of every subcommand says what it does: in the help, an option
// line with a description beside it or on the line below.
TEST_F(CliTest, EveryOptionHasAHelpText) {
    const auto overview = cli({"--help"});
    // If the heading were missing, find would return npos and substr would throw, so the test
    // would fail instead of passing over an empty list.
    const std::string listing = overview.out.substr(overview.out.find("Subcommands:"));
    std::istringstream names(listing);
    std::string line;
    // Drops the heading line itself, so that the loop starts with the first line below it.
    std::getline(names, line);
    while (std::getline(names, line)) {
        // A subcommand's name starts in the third column. A blank there marks a wrapped
        // description line, and shorter lines hold no name.
        if (line.size() < 3 || line[2] == ' ') continue;
        // Takes the text from the third column up to the next blank. If no blank follows, the
        // count is so large that the rest of the line is taken.
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        const auto help = cli({name, "--help"});
        std::istringstream lines(help.out);
        std::vector<std::string> all;
        for (std::string l; std::getline(lines, l);) all.push_back(l);
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].rfind("  -", 0) != 0) continue;
            // The search starts behind the two blanks of the indentation, so a double blank found
            // here is the gap between the option and its description.
            const bool beside = all[i].find("  ", 3) != std::string::npos;
            // At least three leading blanks mark a description line; the next option line has two
            // and then a dash, so it does not pass for one.
            const bool below = i + 1 < all.size() && all[i + 1].rfind("   ", 0) == 0;
            EXPECT_TRUE(beside || below) << name << ": " << all[i];
        }
    }
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    const std::string in = dir.path("rec.kwx");
    // The input really exists, so the status 2 below cannot be put down to a missing file.
    test::KwxBuilder().writeTo(in);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"no-such-command"},
        {"subset", in, "-o", dir.path("o.kwx")},                                  // neither mode
        {"subset", in, "-o", dir.path("o.kwx"), "--first-mb", "1", "--to", "2"},  // both modes
        {"subset", in, "--to", "2"},                                              // no output
        {"subset", in, "-o", dir.path("o.kwx"), "--to", "abc"},
        {"synth", dir.path("s.kwx"), "--units", "9"},
    };
    for (const auto& args : cases) {
        const auto r = cli(args);
        EXPECT_EQ(r.exitStatus, 2) << ::testing::PrintToString(args) << r.err;
    }
    // Asking for help is not a usage error, unlike the empty command line in the first case.
    EXPECT_EQ(cli({"--help"}).exitStatus, 0);
}

}  // namespace
}  // namespace kwx
