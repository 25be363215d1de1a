// kwxutil-cli channel-files: options, defaults, exit status and messages.

#include "formats/byte_order.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kwx {
namespace {

using test::KwxBuilder;
using test::readFileBytes;
using test::TempDir;

// Runs channel-files on a small recording and checks which files appear, what is reported and
// whether the channel file is marked as holding PCA results. The fixture writes a fresh input of
// ten spikes on channel 2 for each test. The local runCli reduces the shared runner's result to
// status and standard error, and pcaValid reads the mark straight from the output bytes.
struct CliRun {
    int status;
    std::string errors;  // standard error
};

CliRun runCli(const TempDir&, const std::vector<std::string>& arguments) {
    const test::ProcessResult result = test::runCli(arguments);
    return {result.exitStatus, result.err};
}

int32_t pcaValid(const std::string& channelFile) {
    // The temporary byte vector lives until the end of this full expression, so the pointer stays
    // valid during the load. The file must hold at least 540 bytes.
    return loadI32(&readFileBytes(channelFile)[536]);
}

class ChannelFilesCli : public ::testing::Test {
protected:
    void SetUp() override {
        KwxBuilder source;
        source.spikeChannels(2);
        // The waveforms differ from spike to spike; i = 3 gives {3, 1, 9, 0}.
        for (int i = 0; i < 10; ++i) source.spike(2, 0, i, {int16_t(i), 1, int16_t(i * i), 0});
        source.writeTo(input);
    }
    TempDir dir;
    std::string input = dir.path("rec.kwx");
};

TEST_F(ChannelFilesCli, DefaultsWriteHeaderBesideTheInputWithPca) {
    const CliRun run = runCli(dir, {"channel-files", input});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(std::filesystem::exists(input + "0"));
    // Both channels are declared, but channel 1 has no spikes and so gets no file.
    EXPECT_FALSE(std::filesystem::exists(input + "001"));
    EXPECT_EQ(pcaValid(input + "002"), 1);
}

TEST_F(ChannelFilesCli, HeaderPathAndNoPca) {
    const CliRun run = runCli(dir, {"channel-files", input, "--header", dir.path("out.txt"),
                                    "--no-pca", "--pca-limit", "3"});
    EXPECT_EQ(run.status, 0);
    // The extension of the --header path is replaced: out.txt gives out.kwx0, and channel 2 goes
    // to out.kwx002 beside it.
    EXPECT_TRUE(std::filesystem::exists(dir.path("out.kwx0")));
    EXPECT_EQ(pcaValid(dir.path("out.kwx002")), 0);
}

TEST_F(ChannelFilesCli, ErrorsAndUsage) {
    const CliRun missing = runCli(dir, {"channel-files", dir.path("none.kwx")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "Cannot open original data file '" + dir.path("none.kwx") + "'\n");

    // Status 2 marks a command line that cannot be run, against 1 above for a run that failed on
    // its file.
    EXPECT_EQ(runCli(dir, {"channel-files"}).status, 2);
    EXPECT_EQ(runCli(dir, {"channel-files", input, "--pca-limit", "many"}).status, 2);
}

}  // namespace
}  // namespace kwx
