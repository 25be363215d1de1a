// An empty path on the command line: the subcommands that take any path say
// which file they cannot open and exit with 1; those whose path must name a
// file refuse an empty one as a usage error (2).

#include "tests/cli/cli_runner.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwx {
namespace {

TEST(EmptyPathsCli, EverySubcommandNamesOrRefusesAnEmptyPath) {
    test::TempDir dir;
    const std::string kwx = dir.path("in.kwx");
    const std::string ddt = dir.path("in.ddt");
    test::KwxBuilder().spikeChannels(1).slowChannels(1).spike(1, 0, 10, {1}).writeTo(kwx);
    test::DdtBuilder().channels(1).frequency(1000).patternFrames(10).writeTo(ddt);
    const std::string out = dir.path("out");
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string err;  // the whole of standard error; empty: a usage message
    };
    const Case cases[] = {
        {{"subset", "", "-o", out, "--to", "1"}, 1, "Cannot open original data file ''\n"},
        {{"subset", kwx, "-o", "", "--to", "1"}, 1, "Cannot open subset data file ''\n"},
        {{"channel-subset", "", "-o", out}, 1, "Cannot open original data file ''\n"},
        {{"channel-subset", kwx, "-o", ""}, 1, "Cannot open subset data file ''\n"},
        {{"merge", kwx, "", "-o", out + "1"}, 1, "Cannot open data file ''\n"},
        {{"merge", kwx, "-o", ""}, 1, "Cannot open merged data file ''\n"},
        {{"channel-files", ""}, 1, "Cannot open original data file ''\n"},
        {{"extract-ddt", "", "-o", out + ".ddt"}, 1, "Cannot open original data file ''\n"},
        {{"extract-ddt", kwx, "-o", ""}, 1, "Cannot open ddt data file ''\n"},
        {{"unmerge", ""}, 2, ""},
        {{"ddt-split-channels", ""}, 2, ""},
        {{"ddt-split-time", "", "--seconds", "1"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto run = test::runCli(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        if (c.err.empty()) {
            EXPECT_NE(run.err.find("empty path"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

}  // namespace
}  // namespace kwx
