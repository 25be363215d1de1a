// kwxutil-cli refuses a value that cannot mean anything before it runs: exit
// status 2, one message naming the option and the value, no output, and the
// inputs as they were.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kwx {
namespace {

using test::runCli;

// Feeds the program commands whose values make no sense and compares the refusal word for word,
// then checks the neighbouring ranges that must still be accepted. The fixture makes a ten-second
// KWX and a ten-second DDT recording with the program's own synth subcommand, so the refusals can
// quote a known length and known event channels. The refusal test snapshots file bytes and the
// folder listing, runs its table of commands against the same two inputs, and compares afterwards.
// firstLine cuts standard error at the first line end, or returns the whole text when there is
// none, so later lines go unchecked.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A set makes the comparison independent of the order in which the directory is listed. Only
// direct entries are seen, so a file created inside a subfolder would not show up.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class ArgumentChecksCli : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the tests do not run on
        // missing inputs. The two event channels are the "(it has 1, 2)" of the expected messages.
        // The 32 spike channels do not limit --channels, whose messages give the bounds as 1 to
        // 128.
        ASSERT_EQ(runCli({"synth", kwx, "--seconds", "10", "--spike-channels", "32",
                          "--event-channels", "2"})
                      .exitStatus,
                  0);
        ASSERT_EQ(runCli({"synth", ddt, "--seconds", "10"}).exitStatus, 0);
    }

    // Must stay above the paths: members are initialised in declaration order and the initialisers
    // below call dir.path().
    test::TempDir dir;
    std::string kwx = dir.path("rec.kwx");
    std::string ddt = dir.path("rec.ddt");
    // Not created by SetUp, so its appearance in the folder listing means a refused command wrote
    // something.
    std::string out = dir.path("out.kwx");
};

TEST_F(ArgumentChecksCli, WrongValuesAreRefusedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the first line of standard error
    };
    // Begins with the quote that closes the file path; the 10.0 follows from the --seconds 10
    // given in SetUp.
    const std::string tenSeconds = "', which is 10.0 s long";
    // Messages repeat the value as typed. In '3;4,x 200,-1,1e1,0' commas and blanks separate
    // entries but a semicolon does not, giving 3;4, x, 200, -1, 1e1 and 0. The message groups them
    // by fault and keeps the typed order within a group: three are not numbers, three lie outside
    // 1 to 128. The entry ' , ' leaves nothing after splitting and has its own message.
    const Case cases[] = {
        {{"subset", kwx, "-o", out, "--from", "6", "--to", "3"},
         "--from 6 --to 3: the range ends before it starts"},
        {{"subset", kwx, "-o", out, "--from", "20", "--to", "30"},
         "--from 20: the range starts after the end of '" + kwx + tenSeconds},
        {{"subset", kwx, "-o", out, "--from", "10.5"},
         "--from 10.5: the range starts after the end of '" + kwx + tenSeconds},
        {{"subset", kwx, "-o", out, "--first-mb", "-1"},
         "--first-mb -1: the size must be more than 0"},
        {{"subset", kwx, "-o", out, "--first-mb", "0"},
         "--first-mb 0: the size must be more than 0"},
        {{"subset", kwx, "-o", out, "--to", "nan"}, "--to nan: not a finite number"},
        {{"subset", kwx, "-o", out, "--from", "inf"}, "--from inf: not a finite number"},
        {{"channel-subset", kwx, "-o", out, "--channels", "5-3"},
         "--channels '5-3': 5-3 ends before it starts"},
        {{"channel-subset", kwx, "-o", out, "--channels", "40-200"},
         "--channels '40-200': 40-200 is outside the channels 1 to 128"},
        {{"channel-subset", kwx, "-o", out, "--channels", "x"},
         "--channels 'x': 'x' is not a channel number"},
        {{"channel-subset", kwx, "-o", out, "--start", "4", "--end", "2"},
         "--start 4 --end 2: the range ends before it starts"},
        {{"channel-subset", kwx, "-o", out, "--start", "20"},
         "--start 20: the range starts after the end of '" + kwx + tenSeconds},
        {{"channel-subset", kwx, "-o", out, "--end", "-inf"}, "--end -inf: not a finite number"},
        {{"channel-subset", kwx, "-o", out, "--channel-list", "3;4,x 200,-1,1e1,0"},
         "--channel-list '3;4,x 200,-1,1e1,0': '3;4', 'x' and '1e1' are not channel numbers; "
         "200, -1 and 0 are outside the channels 1 to 128"},
        {{"channel-subset", kwx, "-o", out, "--channel-list", "1,7-5,9-8"},
         "--channel-list '1,7-5,9-8': 7-5 and 9-8 end before they start"},
        {{"channel-subset", kwx, "-o", out, "--channel-list", " , "},
         "--channel-list ' , ': no channel numbers"},
        {{"channel-subset", kwx, "-o", out, "--start-event", "5"},
         "--start-event 5: '" + kwx + "' has no event channel 5 (it has 1, 2)"},
        {{"channel-subset", kwx, "-o", out, "--end-event", "3"},
         "--end-event 3: '" + kwx + "' has no event channel 3 (it has 1, 2)"},
        {{"ddt-split-time", ddt, "--seconds", "0"},
         "--seconds 0: Please enter a non-zero number for the number of seconds per file"},
        {{"ddt-split-time", ddt, "--seconds", "-2"},
         "--seconds -2: the length of each file must be more than 0"},
        {{"ddt-split-time", ddt, "--seconds", "nan"}, "--seconds nan: not a finite number"},
        {{"mege", kwx, "-o", out}, "unknown subcommand 'mege'; did you mean 'merge'?"},
        {{"Info", kwx}, "unknown subcommand 'Info'; did you mean 'info'?"},
        {{"chanel-files", kwx}, "unknown subcommand 'chanel-files'; did you mean 'channel-files'?"},
        {{"frobnicate"},
         "unknown subcommand 'frobnicate'; the subcommands are subset, info, synth, "
         "channel-files, merge, unmerge, channel-subset, extract-ddt, ddt-split-channels, "
         "ddt-split-time"},
    };
    const auto kwxBytes = test::readFileBytes(kwx);
    const auto ddtBytes = test::readFileBytes(ddt);
    // Taken after SetUp and before the first command, so it holds just the two recordings.
    const std::set<std::string> inputs = namesIn(dir.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto run = runCli(c.arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(firstLine(run.err), c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(namesIn(dir.root()), inputs);  // no output, not even an empty one
    }
    // Compared once after the loop, so a failure here does not tell which command changed the
    // file.
    EXPECT_EQ(test::readFileBytes(kwx), kwxBytes);
    EXPECT_EQ(test::readFileBytes(ddt), ddtBytes);
}

TEST_F(ArgumentChecksCli, RangesMayRunPastTheEndAndFromAloneCutsToTheEnd) {
    // Uses EXPECT because ASSERT macros need a function returning void. If the command printed no
    // valid JSON, parse throws and the test fails there.
    const auto info = [&](const std::string& path) {
        const auto run = runCli({"info", path, "--json"});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return nlohmann::json::parse(run.out);
    };
    const auto whole = info(kwx);

    auto run = runCli({"subset", kwx, "-o", out, "--from", "5"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    auto part = info(out);
    // Five seconds at 40000 ticks a second is tick 200000. The first block kept may lie later than
    // the cut, hence "at least".
    EXPECT_GE(part["firstTimestamp"].get<int64_t>(), 5 * 40000);
    EXPECT_EQ(part["lastTimestamp"], whole["lastTimestamp"]);

    run = runCli({"subset", kwx, "-o", dir.path("past.kwx"), "--from", "5", "--to", "100",
                  "--zero-timestamps"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    part = info(dir.path("past.kwx"));
    // The recording lasts 10 s, so --to 100 must keep as many blocks as leaving --to out did.
    EXPECT_EQ(part["blocks"], info(out)["blocks"]);
    // The same cut starts at tick 200000 or later without --zero-timestamps; a first stamp below
    // 40000 shows the times were shifted to within a second of zero.
    EXPECT_LT(part["firstTimestamp"].get<int64_t>(), 40000);
}

}  // namespace
}  // namespace kwx
