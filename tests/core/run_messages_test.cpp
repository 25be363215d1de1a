// What a message means for its run: a notice lets the run go on and
// complete, an error comes only with a run that does not complete. A face can
// rely on it (a binding raises on the errors of a failed run and passes the
// notices on as warnings). A refusal is framed by started and ended like any run.

#include "numeric/one_based.h"
#include "operations/channel_subset.h"
#include "operations/internal/channel_pca.h"
#include "operations/merge_files.h"
#include "operations/split_ddt_by_time.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

namespace kwx {

void PrintTo(const RunMessage& m, std::ostream* out) {
    *out << (m.severity == Severity::Error ? "error " : "notice ") << '"' << m.text << '"';
    if (!m.caption.empty()) *out << " (" << m.caption << ")";
}

namespace {

using test::DdtBuilder;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

KwxBuilder recording() {
    KwxBuilder builder;
    builder.spikeChannels(4).eventChannels(1).slowChannels(1);
    builder.spike(3, 0, 10, {1, 2}).event(1, 20).continuous(0, 30, {4, 5});
    return builder;
}

ChannelSubsetParams channelList(const std::string& input, const std::string& output,
                                const std::string& list) {
    ChannelSubsetParams p;
    p.inputPath = input;
    p.outputPath = output;
    p.channels = ChannelChoice::List;
    p.channelListText = list;
    return p;
}

RunResult merge(RecordingHost& host, TempDir& dir) {
    return MergeFiles({{dir.path("a.kwx"), dir.path("b.kwx")}, dir.path("out.kwx"), 1, true})
        .run(host);
}

struct Case {
    const char* name;
    std::function<RunResult(RecordingHost&, TempDir&)> run;
    RunResult result;
    std::vector<RunMessage> messages;  // in order, with their severity and caption
};

const char* const kBadToken = "Bad channel number in list -- skipping";

TEST(RunMessages, NoticesLetTheRunCompleteAndErrorsEndIt) {
    const Case cases[] = {
        {"a bad list entry is skipped",
         [](RecordingHost& host, TempDir& dir) {
             recording().writeTo(dir.path("in.kwx"));
             return ChannelSubset(channelList(dir.path("in.kwx"), dir.path("out.kwx"), "x, 3"))
                 .run(host);
         },
         RunResult::Completed,
         {{Severity::Notice, kBadToken, ""}}},
        {"a later file with other slow channels is merged",
         [](RecordingHost& host, TempDir& dir) {
             recording().writeTo(dir.path("a.kwx"));
             recording().slowChannels(2).writeTo(dir.path("b.kwx"));
             return merge(host, dir);
         },
         RunResult::Completed,
         {{Severity::Notice,
           "File %b\n may be incompatible with other files:\ndifferent number of analog "
           "channels. Continuing anyway",
           ""}}},
        {"a later file with another tick rate is refused",
         [](RecordingHost& host, TempDir& dir) {
             recording().writeTo(dir.path("a.kwx"));
             recording().tickRate(30000).writeTo(dir.path("b.kwx"));
             return merge(host, dir);
         },
         RunResult::Failed,
         {{Severity::Error, "File %b\nis incompatible with other files:\n", ""}}},
        {"notices before the error that ends the run",
         [](RecordingHost& host, TempDir& dir) {
             return ChannelSubset(channelList(dir.path("in.kwx"), dir.path("out.kwx"), "0, 3, y"))
                 .run(host);
         },
         RunResult::Failed,
         {{Severity::Notice, kBadToken, ""},
          {Severity::Notice, kBadToken, ""},
          {Severity::Error, "Cannot open original data file '%i'", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingHost host;
        EXPECT_EQ(c.run(host, dir), c.result);
        std::vector<RunMessage> expected = c.messages;
        for (RunMessage& m : expected) {
            for (const auto& [mark, path] :
                 {std::pair{"%b", dir.path("b.kwx")}, std::pair{"%i", dir.path("in.kwx")}}) {
                if (const auto at = m.text.find(mark); at != std::string::npos) {
                    m.text.replace(at, 2, path);
                }
            }
        }
        EXPECT_EQ(host.received, expected);
        EXPECT_TRUE(host.endsIdle());
    }
}

// The eigen routine giving up is a notice with its own caption: the vectors
// are stored as they stand and the run goes on.
TEST(RunMessages, AnUnconvergedPcaIsANoticeWithItsCaption) {
    OneBasedMatrix scatter(3);
    for (int i = 1; i <= 3; ++i) scatter[i][i] = i;
    scatter[1][2] = scatter[2][1] = std::numeric_limits<double>::quiet_NaN();
    ChannelFileHeader header;
    RecordingHost host;
    storePcaVectors(header, scatter, host);
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].severity, Severity::Notice);
    EXPECT_EQ(host.received[0].caption, "Message");
}

// Zero seconds per file is refused inside the run, between started and ended.
TEST(RunMessages, ARefusalIsFramedLikeTheRun) {
    TempDir dir;
    DdtBuilder().channels(1).frequency(1000).patternFrames(10).writeTo(dir.path("in.ddt"));
    RecordingHost host;
    EXPECT_EQ(SplitDdtByTime({dir.path("in.ddt"), dir.path("part"), 0.0f}).run(host),
              RunResult::Failed);
    EXPECT_EQ(
        host.log,
        (std::vector<std::string>{
            "started", "message Please enter a non-zero number for the number of seconds per file",
            "ended"}));
    EXPECT_EQ(host.texts(Severity::Error).size(), 1u);
}

}  // namespace
}  // namespace kwx
