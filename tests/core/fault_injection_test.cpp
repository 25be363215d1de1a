// Every function driven through every failure of the file layer (each read
// and each write system call failing in turn, empty reads, a full disk): the
// run ends with the function's message, cleans up as it promises, leaves the
// dialog idle and never changes an input byte.

#include "formats/ddt_format.h"
#include "formats/kwx_format.h"
#include "operations/channel_files.h"
#include "operations/channel_subset.h"
#include "operations/extract_cont_to_ddt.h"
#include "operations/merge_files.h"
#include "operations/save_subset.h"
#include "operations/split_ddt_by_channel.h"
#include "operations/split_ddt_by_time.h"
#include "operations/unmerge_files.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::DdtBuilder;
using test::InjectedFault;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

// Over 1 MiB of spike, event and continuous blocks: the input is read and the
// outputs written in several system calls each.
const KwxBuilder& largeRecording() {
    static const KwxBuilder recording = [] {
        KwxBuilder builder;
        builder.tickRate(40000).pointsPerWaveform(8).spikeChannels(4).eventChannels(2).slowChannels(
            2, 1000);
        for (int i = 0; i < 24000; ++i) {
            const int64_t t = 10 * int64_t{i};
            builder.spike(static_cast<int16_t>(1 + i % 4), static_cast<int16_t>(i % 3), t,
                          {1, 2, 3, 4, 5, 6, 7, static_cast<int16_t>(i)});
            if (i % 10 == 0) builder.event(static_cast<int16_t>(1 + i % 2), t + 1);
            if (i % 4 == 0) {
                builder.continuous(static_cast<int16_t>(i % 8 == 0 ? 0 : 1), t + 2,
                                   std::vector<int16_t>(40, static_cast<int16_t>(i)));
            }
        }
        return builder;
    }();
    return recording;
}

// Walks a KWX file without keeping its blocks: are they whole, and what do
// they count up to?
struct KwxWalk {
    bool whole = false;
    KwxFileHeader header;
    KwxFileHeader recounted;  // the count tables of the blocks; nothing else set
    int64_t largest = 0;
};
KwxWalk walkKwx(const std::vector<uint8_t>& bytes) {
    KwxWalk walk;
    walk.recounted.resetCounts();
    const test::KwxBlockWalk blocks = test::walkKwxBytes(bytes, [&walk](const ScannedBlock& block) {
        countBlock(walk.recounted, block.header, block.sampleCount);
        walk.largest = std::max(walk.largest, block.header.timestamp());
    });
    walk.header = blocks.header;
    walk.whole = blocks.whole();
    return walk;
}

bool sameCounts(const KwxFileHeader& a, const KwxFileHeader& b, bool eventCountsOnly = false) {
    const bool events =
        std::equal(std::begin(a.EventCounts), std::end(a.EventCounts), std::begin(b.EventCounts));
    if (eventCountsOnly) return events;
    return events &&
           std::memcmp(a.TimestampCounts, b.TimestampCounts, sizeof a.TimestampCounts) == 0 &&
           std::memcmp(a.WaveformCounts, b.WaveformCounts, sizeof a.WaveformCounts) == 0;
}

// What a KWX output must be after any run that kept it: whole blocks under a
// header whose count tables and LastTimestamp match them.
void expectConsistentKwx(const std::string& path) {
    const KwxWalk walk = walkKwx(test::readFileBytes(path));
    ASSERT_TRUE(walk.whole) << "a header cut short, or a block";
    EXPECT_TRUE(sameCounts(walk.header, walk.recounted));
    // Beyond 40 bits the stored timestamps lose their upper bits; LastTimestamp keeps them.
    const double expected = static_cast<double>(walk.largest + 1);
    if (walk.header.LastTimestamp - 1 < 1099511627776.0) {
        EXPECT_EQ(walk.header.LastTimestamp, expected);
    } else {
        EXPECT_GE(walk.header.LastTimestamp, expected);
    }
}

// A DDT file as this program writes it: the header, then whole frames.
bool wholeDdt(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kDdtHeaderSize) return false;
    const DdtHeader header = DdtHeader::decode(bytes.data());
    return header.ChannelCount >= 1 && header.DataOffset == static_cast<int32_t>(kDdtHeaderSize) &&
           (bytes.size() - kDdtHeaderSize) % header.frameSize() == 0;
}

// The message of a run that failed on the system: one box naming a file of the run.
void expectOneMessageNaming(const RecordingHost& host, const std::vector<std::string>& paths) {
    ASSERT_EQ(host.messages.size(), 1u);
    bool names = false;
    for (const auto& path : paths)
        names = names || host.messages[0].find(path) != std::string::npos;
    EXPECT_TRUE(names) << host.messages[0];
}

// What a run says when the file layer fails an output: "Cannot write file
// '<output>': <the system's words>", or sync or rename for the last steps;
// nothing for a read.
std::optional<std::string> outputFailureMessage(const InjectedFault& fault,
                                                const std::string& output) {
    const char* reason = std::strerror(fault.kind == InjectedFault::DiskFull ? ENOSPC : EIO);
    switch (fault.call()) {
        case io_faults::Call::Read: return std::nullopt;
        case io_faults::Call::Write: return "Cannot write file '" + output + "': " + reason;
        case io_faults::Call::Sync: return "Cannot sync file '" + output + "': " + reason;
        case io_faults::Call::Rename: return "Cannot rename file '" + output + "': " + reason;
    }
    return std::nullopt;
}

// The message of a run whose only written file is its KWX output: a failed
// write says the output could not be written, in the system's words; a failed
// read names an input and not the output.
void expectMessageOfKwxWriter(const RecordingHost& host, const InjectedFault& fault,
                              const std::vector<std::string>& inputs, const std::string& output) {
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0];
    if (const auto expected = outputFailureMessage(fault, output)) {
        EXPECT_EQ(message, *expected);
        return;
    }
    EXPECT_EQ(message.find(output), std::string::npos) << message;
    expectOneMessageNaming(host, inputs);
}

class FaultInjection : public ::testing::Test {
protected:
    void TearDown() override { io_faults::disarm(); }

    // The files of the folder other than the inputs, for removal between runs.
    void removeOutputs(const std::set<std::string>& inputs) {
        for (const auto& entry : fs::directory_iterator(dir.root())) {
            if (!inputs.count(entry.path().string())) fs::remove(entry.path());
        }
    }

    TempDir dir;
};

TEST_F(FaultInjection, SaveSubset) {
    const std::string source = dir.path("in.kwx");
    largeRecording().writeTo(source);
    const auto original = test::readFileBytes(source);
    SaveSubsetParams p;
    p.sourcePath = source;
    p.destinationPath = dir.path("out.kwx");
    p.rangeEndSeconds = 1000;
    p.sync = Sync::On;  // its flushes fail too

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(SaveSubset(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({source});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return SaveSubset(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectMessageOfKwxWriter(host, fault, {source}, p.destinationPath);
        }
        // Kept and finished to match the blocks on disk, or not kept at all.
        if (fs::exists(p.destinationPath)) expectConsistentKwx(p.destinationPath);
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(source), original);
    }
}

TEST_F(FaultInjection, Merge) {
    const std::string a = dir.path("a.kwx");
    const std::string b = dir.path("b.kwx");
    largeRecording().writeTo(a);
    KwxBuilder(largeRecording()).event(1, 999999).writeTo(b);
    const auto originalA = test::readFileBytes(a);
    const auto originalB = test::readFileBytes(b);
    MergeFilesParams p{{a, b}, dir.path("merged.kwx"), 1, true, Sync::On};

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(MergeFiles(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({a, b});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return MergeFiles(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectMessageOfKwxWriter(host, fault, {a, b}, p.outputPath);
        }
        if (result == RunResult::Completed) {
            const KwxWalk merged = walkKwx(test::readFileBytes(p.outputPath));
            EXPECT_TRUE(merged.whole);
            EXPECT_TRUE(sameCounts(merged.header, merged.recounted));
        } else {
            EXPECT_FALSE(fs::exists(p.outputPath));  // a failed merge deletes its output
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(a), originalA);
        EXPECT_EQ(test::readFileBytes(b), originalB);
    }
}

// Unmerge walks the merged file twice and writes one file per session: every
// output left behind is whole and finished, and a failed run leaves no output
// it had not finished.
TEST_F(FaultInjection, Unmerge) {
    const std::string a = dir.path("a.kwx");
    const std::string b = dir.path("b.kwx");
    largeRecording().writeTo(a);
    KwxBuilder(largeRecording()).event(1, 999999).writeTo(b);
    const std::string merged = dir.path("merged.kwx");
    {
        RecordingHost host;
        ASSERT_EQ(MergeFiles({{a, b}, merged, 1, true}).run(host), RunResult::Completed);
    }
    fs::remove(a);
    fs::remove(b);
    const auto original = test::readFileBytes(merged);
    const UnmergeFilesParams p{merged, dir.path("out")};
    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(UnmergeFiles(p).run(host), RunResult::Completed);
    });
    // What every output left behind must be: whole, as a clean run writes it.
    std::vector<std::vector<uint8_t>> clean;
    for (int k = 1; k <= 2; ++k) {
        clean.push_back(test::readFileBytes(UnmergeFiles::outputName(*p.baseOutputName, k)));
    }
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({merged});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return UnmergeFiles(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectOneMessageNaming(host, {merged, *p.baseOutputName});
        }
        for (int k = 1; k <= 2; ++k) {
            const std::string name = UnmergeFiles::outputName(*p.baseOutputName, k);
            if (fs::exists(name)) {
                EXPECT_EQ(test::readFileBytes(name), clean[k - 1]) << name;
            }
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(merged), original);
    }
}

// Two of the four channels (every block written through memory), and all of
// them (the blocks copied from the input in runs).
TEST_F(FaultInjection, ChannelSubset) {
    const std::string input = dir.path("in.kwx");
    largeRecording().writeTo(input);
    const auto original = test::readFileBytes(input);
    struct Channels {
        int32_t from;
        int32_t to;
    };
    for (const Channels channels : {Channels{2, 3}, Channels{1, 4}}) {
        SCOPED_TRACE("channels " + std::to_string(channels.from) + " to " +
                     std::to_string(channels.to));
        ChannelSubsetParams p;
        p.inputPath = input;
        p.outputPath = dir.path("out.kwx");
        p.fromChannel = channels.from;
        p.toChannel = channels.to;

        const auto faults = test::faultsOf([&] {
            RecordingHost host;
            ASSERT_EQ(ChannelSubset(p).run(host), RunResult::Completed);
        });
        // Several system calls of each kind, so that failures land in the middle too.
        ASSERT_GE(faults.size(), 16u);
        for (const InjectedFault& fault : faults) {
            SCOPED_TRACE(fault.describe());
            removeOutputs({input});
            RecordingHost host;
            const RunResult result = fault.inject([&] { return ChannelSubset(p).run(host); });
            if (fault.isError()) {
                EXPECT_EQ(result, RunResult::Failed);
                expectMessageOfKwxWriter(host, fault, {input}, p.outputPath);
            }
            if (fs::exists(p.outputPath)) expectConsistentKwx(p.outputPath);
            EXPECT_TRUE(host.endsIdle());
            EXPECT_EQ(test::readFileBytes(input), original);
        }
    }
}

TEST_F(FaultInjection, ChannelFiles) {
    // Two channels whose files are written in a few chunks each; the input is
    // read in one piece per pass, the channel files in two by the PCA.
    KwxBuilder recording;
    recording.pointsPerWaveform(8).spikeChannels(2).eventChannels(1).slowChannels(1);
    for (int i = 0; i < 6000; ++i) {
        recording.spike(static_cast<int16_t>(1 + i % 2), static_cast<int16_t>(i % 3), i,
                        {1, 2, 3, static_cast<int16_t>(i), 5, 6, 7, 8});
        if (i % 50 == 0) recording.event(1, i).continuous(0, i, {1, 2, 3});
    }
    const std::string input = dir.path("rec.kwx");
    recording.writeTo(input);
    const auto original = test::readFileBytes(input);
    const std::string header = input + "0";
    const ChannelFilesParams p{input, "", true, 2000};
    const size_t recordSize = 8 + 2 * 8;

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(ChannelFiles(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({input});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return ChannelFiles(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectOneMessageNaming(host,
                                   {"'" + input + "'", "'" + header + "'", "'" + input + "00"});
            // Before the header file exists the status line is left alone.
            EXPECT_TRUE(host.statusTexts.empty() || host.lastStatus() == "Error");
        }
        // The header file, when kept, holds whole blocks; its EventCounts count them.
        if (fs::exists(header)) {
            const KwxWalk walk = walkKwx(test::readFileBytes(header));
            EXPECT_TRUE(walk.whole);
            EXPECT_TRUE(sameCounts(walk.header, walk.recounted, /*eventCountsOnly=*/true));
        }
        // Channel files: complete, or their header and whole records.
        for (int c = 1; c <= 2; ++c) {
            const std::string name = input + "00" + std::to_string(c);
            if (!fs::exists(name)) continue;
            const uint64_t size = fs::file_size(name);
            ASSERT_GE(size, 5660u) << name;
            const uint64_t records = 3000;
            EXPECT_TRUE(size == 5660 + records * (recordSize + 16) ||
                        ((size - 5660) % recordSize == 0 && size <= 5660 + records * recordSize))
                << name << " is " << size << " bytes";
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

TEST_F(FaultInjection, ExtractContToDdt) {
    const std::string input = dir.path("in.kwx");
    largeRecording().writeTo(input);
    const auto original = test::readFileBytes(input);
    const ExtractContToDdtParams p{input, dir.path("out.ddt"), dir.path("stripped.kwx"), Sync::On};
    const std::string ddtOutput = p.ddtOutputPath;
    const std::string strippedOutput = *p.strippedOutputPath;

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(ExtractContToDdt(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({input});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return ExtractContToDdt(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
        }
        // A failed read names the input; a failed write the output, with the system's reason.
        if (fault.kind == InjectedFault::ReadError) {
            EXPECT_EQ(host.messages, std::vector<std::string>{"Error reading file " + input});
        } else if (fault.isError()) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_TRUE(host.messages[0] == outputFailureMessage(fault, ddtOutput) ||
                        host.messages[0] == outputFailureMessage(fault, strippedOutput))
                << host.messages[0];
        }
        // Both outputs as far as written: the DDT header and whole frames, the
        // stripped headers and whole blocks.
        const auto ddt = test::readFileBytes(ddtOutput);
        if (!ddt.empty()) {
            EXPECT_TRUE(wholeDdt(ddt));
        }
        const auto stripped = test::readFileBytes(strippedOutput);
        if (!stripped.empty()) {
            EXPECT_TRUE(walkKwx(stripped).whole);
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

// The two DDT splits: one input of 200000 frames of 3 channels, copied in
// pieces of 256 KiB, and the outputs the run makes of it.
struct DdtSplit {
    const char* name;
    std::function<RunResult(RecordingHost&, const std::string& input, const std::string& base)> run;
    std::vector<std::string> outputSuffixes;
};

const DdtSplit kDdtSplits[] = {
    {"by channel",
     [](RecordingHost& host, const std::string& input, const std::string& base) {
         return SplitDdtByChannel({input, base, 256 << 10}).run(host);
     },
     {"_ch001.ddt", "_ch002.ddt", "_ch003.ddt"}},
    {"by time, 60 s of 200 s",
     [](RecordingHost& host, const std::string& input, const std::string& base) {
         return SplitDdtByTime({input, base, 60.0f, 256 << 10, Sync::On}).run(host);
     },
     {"_001.ddt", "_002.ddt", "_003.ddt", "_004.ddt"}},
};

TEST_F(FaultInjection, DdtSplits) {
    const std::string input = dir.path("in.ddt");
    const std::string base = dir.path("out");
    DdtBuilder().channels(3).frequency(1000).patternFrames(200000).writeTo(input);
    const auto original = test::readFileBytes(input);

    for (const DdtSplit& split : kDdtSplits) {
        SCOPED_TRACE(split.name);
        removeOutputs({input});
        const auto faults = test::faultsOf([&] {
            RecordingHost host;
            ASSERT_EQ(split.run(host, input, base), RunResult::Completed);
        });
        // Several system calls of each kind, so that failures land in the middle too.
        ASSERT_GE(faults.size(), 16u);
        for (const InjectedFault& fault : faults) {
            SCOPED_TRACE(fault.describe());
            removeOutputs({input});
            RecordingHost host;
            const RunResult result = fault.inject([&] { return split.run(host, input, base); });
            if (fault.isError()) {
                EXPECT_EQ(result, RunResult::Failed);
                expectOneMessageNaming(host, {input, base});
            }
            // The outputs as far as written: the header, then whole frames.
            for (const std::string& suffix : split.outputSuffixes) {
                const std::string name = base + suffix;
                if (!fs::exists(name)) continue;
                EXPECT_TRUE(wholeDdt(test::readFileBytes(name))) << name;
            }
            EXPECT_TRUE(host.endsIdle());
            EXPECT_EQ(test::readFileBytes(input), original);
        }
    }
}

}  // namespace
}  // namespace kwx
