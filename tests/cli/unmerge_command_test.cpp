// kwxutil-cli unmerge: output names, messages and exit statuses; the
// sessions of a merged file in info.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace kwx {
namespace {

namespace fs = std::filesystem;

class UnmergeCommandTest : public ::testing::Test {
protected:
    // The directory has to exist before the merge writes into it. The merge is checked with EXPECT
    // because ASSERT returns from the function, which gtest does not allow in a constructor.
    UnmergeCommandTest() {
        test::KwxBuilder().spikeChannels(1).eventChannels(1).spike(1, 0, 100, {1}).writeTo(a);
        test::KwxBuilder().spikeChannels(1).eventChannels(1).spike(1, 0, 7, {2}).writeTo(b);
        fs::create_directory(dir.path("day"));
        EXPECT_EQ(cli({"merge", a, b, "-o", merged}).exitStatus, 0);
    }
    test::ProcessResult cli(std::vector<std::string> args) { return test::runCli(std::move(args)); }
    // Declared first because the paths below are built from it while the members are initialised.
    test::TempDir dir;
    std::string a = dir.path("a.kwx");
    std::string b = dir.path("b.kwx");
    std::string merged = dir.path("day/merged.kwx");
};

TEST_F(UnmergeCommandTest, NamesTheFilesAfterTheInputOrTheBase) {
    // Without --base the outputs go beside the input and take its name without the extension:
    // day/merged.kwx gives day/merged_001.kwx and so on.
    const auto run = cli({"unmerge", merged});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Sample 1 was written only to a, so the first output is the first file of the merge.
    EXPECT_EQ(
        test::decodeKwx(test::readFileBytes(dir.path("day/merged_001.kwx"))).blocks[0].samples,
        std::vector<int16_t>{1});
    // In the merged file this spike stands at 100 + 40000 + 7 = 40107. Getting 7 back shows that
    // unmerge takes the session's offset off again.
    EXPECT_EQ(test::decodeKwx(test::readFileBytes(dir.path("day/merged_002.kwx")))
                  .blocks[0]
                  .header.timestamp(),
              7);
    EXPECT_FALSE(fs::exists(dir.path("day/merged_003.kwx")));

    EXPECT_EQ(cli({"unmerge", merged, "--base", dir.path("session")}).exitStatus, 0);
    EXPECT_TRUE(fs::exists(dir.path("session_002.kwx")));
    // An empty base is not an error and differs from leaving the option out: the names then start
    // with the full input name, extension included, followed by "0".
    EXPECT_EQ(cli({"unmerge", merged, "--base", ""}).exitStatus, 0);
    EXPECT_TRUE(fs::exists(merged + "0_001.kwx"));
}

TEST_F(UnmergeCommandTest, RefusalsExit1WithTheirMessageAndUsageErrorsExit2) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string message;
    };
    // An empty message means that only the exit status is compared. The first file is refused
    // because it was never merged and has no marker channels; --gap is an option of merge that
    // unmerge does not accept.
    const Case cases[] = {
        {{"unmerge", a},
         1,
         "File " + a +
             "\ncannot be split: it has no FileStart and FileStop event channels: it is not a "
             "merged file with markers\n"},
        {{"unmerge", dir.path("none.kwx")},
         1,
         "Cannot open merged data file '" + dir.path("none.kwx") + "'\n"},
        {{"unmerge"}, 2, ""},
        {{"unmerge", merged, "--gap", "1"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto run = cli(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        if (!c.message.empty()) {
            EXPECT_EQ(run.err, c.message);
        }
    }
    // An output that would be the input: refused before the first output is made.
    fs::rename(merged, dir.path("day/rec_002.kwx"));
    // With base day/rec the second of the two sessions would be written to day/rec_002.kwx, which
    // is the input itself. After the rename the path in merged no longer exists, so any case that
    // needs it has to come before this.
    const auto clash = cli({"unmerge", dir.path("day/rec_002.kwx"), "--base", dir.path("day/rec")});
    EXPECT_EQ(clash.exitStatus, 1);
    EXPECT_EQ(clash.err, "The output file '" + dir.path("day/rec_002.kwx") +
                             "' would overwrite the original KWX file; choose another base output "
                             "name\n");
    // The first name does not clash, so its absence shows that all names are checked before
    // anything is written.
    EXPECT_FALSE(fs::exists(dir.path("day/rec_001.kwx")));
}

TEST_F(UnmergeCommandTest, InfoListsTheSessionsOfAMergedFileOnly) {
    const auto text = cli({"info", merged});
    EXPECT_EQ(text.exitStatus, 0) << text.out;
    // a: 100, FileStop at 101; b starts 1 s (40000 ticks) after a's largest timestamp.
    EXPECT_NE(text.out.find("Sessions:           2\n"
                            "  session 1          start 0, stop 101, 1 blocks\n"
                            "  session 2          start 40100, stop 40108, 1 blocks\n"),
              std::string::npos)
        << text.out;

    // Parsed values are compared, so spacing and key order do not matter. The second session
    // starts at 100 + 40000 = 40100, its spike lies at 40107, and its stop comes one tick later at
    // 40108.
    const auto json = nlohmann::json::parse(cli({"info", merged, "--json"}).out);
    EXPECT_EQ(json["sessions"], nlohmann::json::parse(R"([{"start": 0, "stop": 101, "blocks": 1},
                                                         {"start": 40100, "stop": 40108, "blocks": 1}])"));

    // A file without markers gets no sessions entry at all, in the text or in the JSON, instead of
    // a count of zero.
    EXPECT_EQ(cli({"info", a}).out.find("Sessions"), std::string::npos);
    EXPECT_FALSE(nlohmann::json::parse(cli({"info", a, "--json"}).out).contains("sessions"));
}

}  // namespace
}  // namespace kwx
