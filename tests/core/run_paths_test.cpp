// Every path a function is given that is empty or names no file gets the
// function's own "Cannot open" message, as an error, and the run fails,
// framed by started and ended like any other, with every other path sound.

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

// Sound inputs of both kinds and a folder for the outputs.
struct Files {
    std::string kwx;
    std::string ddt;
    TempDir& dir;
    std::string out(const std::string& name) const { return dir.path(name); }
};

struct Case {
    const char* name;
    // Runs the function with `path` in place of one of its paths.
    std::function<RunResult(RecordingHost&, const Files&, const std::string& path)> run;
    // What the run says, %s standing for the path.
    const char* message;
    // The name a missing path is given in a folder that does not exist (a base
    // name for the splits, whose first output the message names).
    const char* missingName;
    const char* suffix = "";     // what the message adds to a base name
    bool emptyToo = true;        // an empty base or header name has a meaning of its own
    const char* leftEmpty = "";  // an output the run promises to leave empty
};

SaveSubsetParams subset(const std::string& source, const std::string& destination) {
    SaveSubsetParams p;
    p.sourcePath = source;
    p.destinationPath = destination;
    return p;
}

ChannelSubsetParams channelSubset(const std::string& input, const std::string& output) {
    ChannelSubsetParams p;
    p.inputPath = input;
    p.outputPath = output;
    return p;
}

const Case kCases[] = {
    {"save a subset: source",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SaveSubset(subset(path, f.out("out.kwx"))).run(h);
     },
     "Cannot open original data file '%s'", "in.kwx"},
    {"save a subset: destination",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SaveSubset(subset(f.kwx, path)).run(h);
     },
     "Cannot open subset data file '%s'", "out.kwx"},
    {"channel subset: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ChannelSubset(channelSubset(path, f.out("out.kwx"))).run(h);
     },
     "Cannot open original data file '%s'", "in.kwx"},
    {"channel subset: output",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ChannelSubset(channelSubset(f.kwx, path)).run(h);
     },
     "Cannot open subset data file '%s'", "out.kwx"},
    // The merged file is created before the inputs are opened, and stays empty.
    {"merge: an input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return MergeFiles({{f.kwx, path}, f.out("out.kwx"), 1, true}).run(h);
     },
     "Cannot open data file '%s'", "in.kwx", "", true, "out.kwx"},
    {"merge: output",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return MergeFiles({{f.kwx}, path, 1, true}).run(h);
     },
     "Cannot open merged data file '%s'", "out.kwx"},
    {"unmerge: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return UnmergeFiles({path, f.out("part")}).run(h);
     },
     "Cannot open merged data file '%s'", "in.kwx"},
    {"channel files: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ChannelFiles({path, f.out("out.kwx0"), true, 100}).run(h);
     },
     "Cannot open original data file '%s'", "in.kwx"},
    // An empty header path stands for the input path followed by 0.
    {"channel files: header file",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ChannelFiles({f.kwx, path, true, 100}).run(h);
     },
     "Cannot open header data file '%s'", "out.kwx0", "", false},
    {"extraction: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ExtractContToDdt({path, f.out("out.ddt"), f.out("out.kwx")}).run(h);
     },
     "Cannot open original data file '%s'", "in.kwx"},
    {"extraction: DDT output",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ExtractContToDdt({f.kwx, path, f.out("out.kwx")}).run(h);
     },
     "Cannot open ddt data file '%s'", "out.ddt"},
    // The DDT output is created first, and stays empty.
    {"extraction: stripped output",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return ExtractContToDdt({f.kwx, f.out("out.ddt"), path}).run(h);
     },
     "Cannot open kwx data file '%s'", "out.kwx", "", true, "out.ddt"},
    {"split by channel: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SplitDdtByChannel({path, f.out("part")}).run(h);
     },
     "Cannot open original data file '%s'", "in.ddt"},
    // An empty base stands for none; the output names start with the base.
    {"split by channel: base",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SplitDdtByChannel({f.ddt, path}).run(h);
     },
     "Cannot open channel data file '%s'", "part", "_ch001.ddt", false},
    {"split by time: input",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SplitDdtByTime({path, f.out("part"), 1.0f}).run(h);
     },
     "Cannot open original data file '%s'", "in.ddt"},
    {"split by time: base",
     [](RecordingHost& h, const Files& f, const std::string& path) {
         return SplitDdtByTime({f.ddt, path, 1.0f}).run(h);
     },
     "Cannot open channel data file '%s'", "part", "_001.ddt", false},
};

std::string withPath(const char* format, const std::string& path) {
    std::string text = format;
    return text.replace(text.find("%s"), 2, path);
}

TEST(RunPaths, AnEmptyOrMissingPathIsNamedAndTheRunFails) {
    for (const Case& c : kCases) {
        TempDir dir;
        const Files files{dir.path("rec.kwx"), dir.path("rec.ddt"), dir};
        KwxBuilder()
            .spikeChannels(1)
            .slowChannels(1)
            .spike(1, 0, 10, {1, 2})
            .continuous(0, 20, {3})
            .writeTo(files.kwx);
        DdtBuilder().channels(2).frequency(1000).patternFrames(1500).writeTo(files.ddt);
        std::vector<std::string> paths = {dir.path(std::string("nowhere/") + c.missingName)};
        if (c.emptyToo) paths.push_back("");

        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(c.name) + " '" + path + "'");
            const auto before = listing(dir.root());
            RecordingHost host;
            EXPECT_EQ(c.run(host, files, path), RunResult::Failed);
            EXPECT_EQ(host.texts(Severity::Error),
                      std::vector<std::string>{withPath(c.message, path + c.suffix)});
            EXPECT_EQ(host.received.size(), 1u);
            EXPECT_EQ(host.startedRuns, 1);
            EXPECT_TRUE(host.endsIdle());

            auto after = listing(dir.root());
            if (*c.leftEmpty) {
                const std::string left = files.out(c.leftEmpty);
                EXPECT_EQ(fs::file_size(left), 0u);
                after.erase(left);
                fs::remove(left);
            }
            EXPECT_EQ(after, before);  // nothing else created, nothing removed
        }
    }
}

}  // namespace
}  // namespace kwx
