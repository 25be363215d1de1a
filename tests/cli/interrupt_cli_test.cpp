// Ctrl-C in kwxutil-cli: the run stops, one line says what stays, and the
// exit status is 130. The interrupt is pending from the start, so every run
// stops at its first look at it.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kwx {
namespace {

using test::runCli;

// Gives the number one decimal, so 3.14 becomes "3.1 s". The tests compare the tool's whole line,
// so this rounding has to match the tool's own.
std::string seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

class InterruptCli : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so no test starts without
    // both recordings.
    void SetUp() override {
        if (test::cliRunsUnderWine()) GTEST_SKIP() << "the interrupt is sent the POSIX way";
        ASSERT_EQ(runCli({"synth", kwx, "--mb", "24", "--slow-channels", "2"}).exitStatus, 0);
        ASSERT_EQ(runCli({"synth", ddt, "--mb", "24", "--channels", "4"}).exitStatus, 0);
    }

    // LastTimestamp / TickRate of a KWX file, as info reads it.
    double kwxSeconds(const std::string& path) {
        // Reading both header fields as double keeps the fraction: 60000 ticks at a rate of 40000
        // give 1.5, where integer division would give 1.
        const auto run = runCli({"info", path, "--json"});
        const auto j = nlohmann::json::parse(run.out);
        return j["header"]["LastTimestamp"].get<double>() / j["header"]["TickRate"].get<double>();
    }

    // Must stay declared before the two paths: members are initialised in declaration order and
    // both paths call dir.path().
    test::TempDir dir;
    std::string kwx = dir.path("rec.kwx");
    std::string ddt = dir.path("rec.ddt");
};

TEST_F(InterruptCli, AKwxOutputKeepsTheBlocksUpToTheStop) {
    const std::string out = dir.path("part.kwx");
    // The second argument is what makes the interrupt pending; the runs in SetUp leave it out and
    // therefore finish.
    const auto run = runCli({"subset", kwx, "-o", out, "--from", "0"}, true);
    EXPECT_EQ(run.exitStatus, 130);
    ASSERT_TRUE(std::filesystem::exists(out));
    // Where the run stops is not fixed in advance, so both times are read back from the files and
    // the expected line is built from them.
    EXPECT_EQ(run.err, "Cancelled: '" + out + "' keeps the blocks up to " +
                           seconds(kwxSeconds(out)) + " of " + seconds(kwxSeconds(kwx)) + "\n");
    // Strictly less, so a run that copied everything and merely claimed to be cancelled would
    // fail.
    EXPECT_LT(kwxSeconds(out), kwxSeconds(kwx));
    EXPECT_EQ(runCli({"info", out}).exitStatus, 0);  // what stays is a whole recording
}

TEST_F(InterruptCli, EveryFunctionSaysWhatStays) {
    struct Case {
        std::vector<std::string> arguments;
        std::string begins;  // the start of the one line on standard error
    };
    // Each text ends before the part that depends on where the run stopped. For ddt-split-time
    // only the first word is fixed here, and the file name is looked for after the loop.
    const Case cases[] = {
        {{"channel-subset", kwx, "-o", dir.path("c.kwx")},
         "Cancelled: '" + dir.path("c.kwx") + "' keeps the blocks up to "},
        {{"merge", kwx, kwx, "-o", dir.path("m.kwx")}, "Cancelled: nothing stays"},
        {{"extract-ddt", kwx, "-o", dir.path("x.ddt")},
         "Cancelled: '" + dir.path("x.ddt") + "' keeps the data up to "},
        {{"ddt-split-channels", ddt, "--base", dir.path("b")},
         "Cancelled: 4 files ('" + dir.path("b") + "_ch001.ddt' to '" + dir.path("b") +
             "_ch004.ddt') keep the data up to "},
        {{"ddt-split-time", ddt, "--seconds", "5", "--base", dir.path("t")}, "Cancelled: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto run = runCli(c.arguments, true);
        EXPECT_EQ(run.exitStatus, 130);
        // rfind with position 0 tries only the start of the text, so a result of 0 means "begins
        // with".
        EXPECT_EQ(run.err.rfind(c.begins, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const auto intervals =
        runCli({"ddt-split-time", ddt, "--seconds", "5", "--base", dir.path("t")}, true);
    EXPECT_NE(intervals.err.find(dir.path("t") + "_001.ddt"), std::string::npos) << intervals.err;
    // The merge said that nothing stays; this checks the disk against that.
    EXPECT_FALSE(std::filesystem::exists(dir.path("m.kwx")));
}

}  // namespace
}  // namespace kwx
