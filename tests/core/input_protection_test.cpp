// No function writes over its own input: an output that reaches an input
// under any spelling is refused before anything is created, the input keeps
// every byte and the dialog ends idle.

#include "operations/channel_files.h"
#include "operations/channel_subset.h"
#include "operations/merge_files.h"
#include "operations/save_subset.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().string());
    }
    return names;
}

struct Function {
    const char* name;
    const char* inputName;
    // Runs the function on `input` with `output` as (one of) its output names.
    std::function<RunResult(RecordingHost&, const std::string& input, const std::string& output)>
        run;
    std::function<std::string(const std::string& output)> message;
};

const Function kFunctions[] = {
    {"save a subset", "in.kwx",
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         SaveSubsetParams p;
         p.sourcePath = input;
         p.destinationPath = output;
         return SaveSubset(p).run(host);
     },
     [](const std::string& output) { return "Cannot open subset data file '" + output + "'"; }},
    {"merge", "in.kwx",
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         MergeFilesParams p;
         p.inputPaths = {input};
         p.outputPath = output;
         return MergeFiles(p).run(host);
     },
     [](const std::string& output) {
         return "Cannot save the merged file as '" + output + "': it is one of the files to merge";
     }},
    {"save a subset of channels", "in.kwx",
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         ChannelSubsetParams p;
         p.inputPath = input;
         p.outputPath = output;
         return ChannelSubset(p).run(host);
     },
     [](const std::string& output) { return "Cannot open subset data file '" + output + "'"; }},
    // The input named like a header file: the header path is the output.
    {"channel files", "in.kwx0",
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return ChannelFiles(ChannelFilesParams{input, output, true, 100}).run(host);
     },
     [](const std::string& output) {
         return "The output file '" + output +
                "' would overwrite the original KWX file; choose another header file name";
     }},
};

TEST(InputProtection, EveryFunctionRefusesAnOutputThatReachesItsInput) {
    for (const Function& function : kFunctions) {
        SCOPED_TRACE(function.name);
        TempDir dir;
        fs::create_directory(dir.path("sub"));
        const std::string input = dir.path(function.inputName);
        KwxBuilder().spikeChannels(2).eventChannels(1).spike(1, 0, 100, {1, 2, 3, 4}).event(1, 200)
            .writeTo(input);
        const auto original = test::readFileBytes(input);
        const std::string extension = fs::path(input).extension().string();
        fs::create_symlink(input, dir.path("link" + extension));
        fs::create_hard_link(input, dir.path("hard" + extension));
        const auto before = listing(dir.root());

        for (const std::string& output :
             {input, dir.root() + "/./" + function.inputName, dir.path("sub/../") + function.inputName,
              dir.path("link" + extension), dir.path("hard" + extension)}) {
            SCOPED_TRACE(output);
            RecordingHost host;
            EXPECT_EQ(function.run(host, input, output), RunResult::Failed);
            EXPECT_EQ(host.messages, std::vector<std::string>{function.message(output)});
            EXPECT_EQ(test::readFileBytes(input), original);
            EXPECT_EQ(listing(dir.root()), before);  // nothing created
            EXPECT_TRUE(host.endsIdle());
        }
    }
}

// The channel-files function names up to 128 channel files after its header
// file: all of them are checked before the first is created, including those
// of channels without waveforms, and they must not reach each other either.
TEST(InputProtection, ChannelFilesCheckEveryNameTheyMayCreate) {
    TempDir dir;
    const KwxBuilder source = KwxBuilder().spikeChannels(2).spike(1, 0, 100, {1, 2, 3, 4});
    const std::string input = dir.path("rec.kwx128");  // channel 128 has no waveform
    source.writeTo(input);
    RecordingHost host;
    EXPECT_EQ(ChannelFiles(ChannelFilesParams{input, dir.path("rec.kwx0"), true, 100}).run(host),
              RunResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"The output file '" + input +
                                                      "' would overwrite the original KWX file; "
                                                      "choose another header file name"});
    EXPECT_FALSE(fs::exists(dir.path("rec.kwx0")));
    EXPECT_EQ(test::readFileBytes(input), source.bytes());

    // A channel file name that is a link to the header file.
    const std::string other = dir.path("other.kwx");
    source.writeTo(other);
    fs::create_symlink(dir.path("other.kwx0"), dir.path("other.kwx001"));
    host = {};
    EXPECT_EQ(ChannelFiles(ChannelFilesParams{other, "", true, 100}).run(host), RunResult::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The output files '" + dir.path("other.kwx0") + "' and '" +
                                       dir.path("other.kwx001") +
                                       "' are the same file; choose another header file name"});
    EXPECT_FALSE(fs::exists(dir.path("other.kwx0")));
    EXPECT_TRUE(host.endsIdle());
}

}  // namespace
}  // namespace kwx
