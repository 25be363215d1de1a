// No function writes over its own input: an output that reaches an input
// under any spelling is refused before anything is created, the input keeps
// every byte and the dialog ends idle.

#include "operations/channel_files.h"
#include "operations/channel_subset.h"
#include "operations/extract_cont_to_ddt.h"
#include "operations/merge_files.h"
#include "operations/save_subset.h"
#include "operations/split_ddt_by_channel.h"
#include "operations/split_ddt_by_time.h"
#include "operations/unmerge_files.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::DdtBuilder;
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

void writeRecording(const std::string& path) {
    KwxBuilder()
        .spikeChannels(2)
        .eventChannels(1)
        .slowChannels(1)
        .spike(1, 0, 100, {1, 2, 3, 4})
        .event(1, 200)
        .continuous(0, 300, {5, 6, 7})
        .writeTo(path);
}

// Three channels of 3000 frames at 1000 Hz: three files of one second.
void writeDdt(const std::string& path) {
    DdtBuilder().channels(3).frequency(1000).patternFrames(3000).writeTo(path);
}

std::string cutSuffix(const std::string& name, const std::string& suffix) {
    return name.substr(0, name.size() - suffix.size());
}

struct Function {
    const char* name;
    const char* inputName;
    void (*writeInput)(const std::string& path);
    // Runs the function on `input` so that the output named `output` is the
    // one under test (for the splits: the base name that gives `output`).
    std::function<RunResult(RecordingHost&, const std::string& input, const std::string& output)>
        run;
    std::function<std::string(const std::string& output)> message;
};

std::string wouldOverwrite(const std::string& output, const std::string& what) {
    return "The output file '" + output + "' would overwrite the original " + what;
}

const Function kFunctions[] = {
    {"save a subset", "in.kwx", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         SaveSubsetParams p;
         p.sourcePath = input;
         p.destinationPath = output;
         return SaveSubset(p).run(host);
     },
     [](const std::string& output) { return "Cannot open subset data file '" + output + "'"; }},
    {"merge", "in.kwx", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         MergeFilesParams p;
         p.inputPaths = {input};
         p.outputPath = output;
         return MergeFiles(p).run(host);
     },
     [](const std::string& output) {
         return "Cannot save the merged file as '" + output + "': it is one of the files to merge";
     }},
    {"save a subset of channels", "in.kwx", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         ChannelSubsetParams p;
         p.inputPath = input;
         p.outputPath = output;
         return ChannelSubset(p).run(host);
     },
     [](const std::string& output) { return "Cannot open subset data file '" + output + "'"; }},
    // The input named like a header file: the header path is the output.
    {"channel files", "in.kwx0", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return ChannelFiles(ChannelFilesParams{input, output, true, 100}).run(host);
     },
     [](const std::string& output) {
         return wouldOverwrite(output, "KWX file; choose another header file name");
     }},
    {"extraction, the DDT output", "in.kwx", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return ExtractContToDdt({input, output, std::nullopt}).run(host);
     },
     [](const std::string& output) {
         return wouldOverwrite(output, "KWX file; choose another name");
     }},
    {"extraction, the stripped output", "in.kwx", writeRecording,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return ExtractContToDdt({input, input + ".ddt", output}).run(host);
     },
     [](const std::string& output) {
         return wouldOverwrite(output, "KWX file; choose another name");
     }},
    {"split by channel", "rec_ch002.ddt", writeDdt,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return SplitDdtByChannel({input, cutSuffix(output, "_ch002.ddt")}).run(host);
     },
     [](const std::string& output) {
         return wouldOverwrite(output, "DDT file; choose another base output name");
     }},
    {"split by time", "rec_003.ddt", writeDdt,
     [](RecordingHost& host, const std::string& input, const std::string& output) {
         return SplitDdtByTime({input, cutSuffix(output, "_003.ddt"), 1.0f}).run(host);
     },
     [](const std::string& output) {
         return wouldOverwrite(output, "DDT file; choose another base output name");
     }},
};

TEST(InputProtection, EveryFunctionRefusesAnOutputThatReachesItsInput) {
    for (const Function& function : kFunctions) {
        SCOPED_TRACE(function.name);
        TempDir dir;
        fs::create_directory(dir.path("sub"));
        const std::string name = function.inputName;
        const std::string input = dir.path(name);
        function.writeInput(input);
        const auto original = test::readFileBytes(input);
        fs::create_hard_link(input, dir.path("hard" + name));
        std::vector<std::string> spellings = {input, dir.root() + "/./" + name,
                                              dir.path("sub/../" + name), dir.path("hard" + name)};
        if (test::makeSymlink(input, dir.path("link" + name)))
            spellings.push_back(dir.path("link" + name));
        const auto before = listing(dir.root());

        for (const std::string& output : spellings) {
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

// Unmerge names its outputs like the DDT splits: a merged file of three
// sessions named like the third output is refused under every spelling.
TEST(InputProtection, UnmergeRefusesAnOutputThatReachesItsInput) {
    TempDir dir;
    fs::create_directory(dir.path("sub"));
    const std::string input = dir.path("rec_003.kwx");
    {
        TempDir sources;
        writeRecording(sources.path("a.kwx"));
        RecordingHost host;
        const std::vector<std::string> three(3, sources.path("a.kwx"));
        ASSERT_EQ(MergeFiles({three, input, 1, true}).run(host), RunResult::Completed);
    }
    const auto original = test::readFileBytes(input);
    fs::create_hard_link(input, dir.path("hardrec_003.kwx"));
    std::vector<std::string> spellings = {input, dir.root() + "/./rec_003.kwx",
                                          dir.path("sub/../rec_003.kwx"),
                                          dir.path("hardrec_003.kwx")};
    if (test::makeSymlink(input, dir.path("linkrec_003.kwx"))) {
        spellings.push_back(dir.path("linkrec_003.kwx"));
    }
    const auto before = listing(dir.root());
    for (const std::string& output : spellings) {
        SCOPED_TRACE(output);
        RecordingHost host;
        EXPECT_EQ(UnmergeFiles({input, cutSuffix(output, "_003.kwx")}).run(host),
                  RunResult::Failed);
        EXPECT_EQ(host.messages, std::vector<std::string>{wouldOverwrite(
                                     output, "KWX file; choose another base output name")});
        EXPECT_EQ(test::readFileBytes(input), original);
        EXPECT_EQ(listing(dir.root()), before);
        EXPECT_TRUE(host.endsIdle());
    }
}

// Outputs beyond the last one a run makes may carry the input's name.
TEST(InputProtection, SplitsLookOnlyAtTheNamesTheyWillCreate) {
    TempDir dir;
    writeDdt(dir.path("rec_ch004.ddt"));
    RecordingHost host;
    EXPECT_EQ(SplitDdtByChannel({dir.path("rec_ch004.ddt"), dir.path("rec")}).run(host),
              RunResult::Completed);
    EXPECT_TRUE(fs::exists(dir.path("rec_ch003.ddt")));

    writeDdt(dir.path("rec_004.ddt"));
    EXPECT_EQ(SplitDdtByTime({dir.path("rec_004.ddt"), dir.path("rec"), 1.0f}).run(host),
              RunResult::Completed);
    EXPECT_TRUE(fs::exists(dir.path("rec_003.ddt")));
    EXPECT_TRUE(host.messages.empty());
}

TEST(InputProtection, ExtractionRefusesOneFileForBothOutputs) {
    TempDir dir;
    writeRecording(dir.path("in.kwx"));
    RecordingHost host;
    EXPECT_EQ(
        ExtractContToDdt({dir.path("in.kwx"), dir.path("out"), dir.path("sub/../out")}).run(host),
        RunResult::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The DDT output and the stripped KWX output are the same "
                                       "file '" +
                                       dir.path("sub/../out") + "'; choose two different names"});
    EXPECT_FALSE(fs::exists(dir.path("out")));
    EXPECT_TRUE(host.endsIdle());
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
    if (!test::makeSymlink(dir.path("other.kwx0"), dir.path("other.kwx001"))) return;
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
