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
#include "tests/support/ddt_builder.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// What a KWX output must be after any run that kept it: whole blocks under a
// header whose count tables and LastTimestamp match them.
void expectConsistentKwx(const std::string& path) {
    const auto bytes = test::readFileBytes(path);
    ASSERT_GE(bytes.size(), kFileHeaderSize);
    test::DecodedKwx kwx;
    ASSERT_NO_THROW(kwx = test::decodeKwx(bytes)) << "a block cut short";
    EXPECT_TRUE(test::countsMatchBlocks(kwx));
    // Beyond 40 bits the stored timestamps lose their upper bits; LastTimestamp keeps them.
    const double expected = static_cast<double>(test::largestBlockTimestamp(kwx) + 1);
    if (kwx.header.LastTimestamp - 1 < 1099511627776.0) {
        EXPECT_EQ(kwx.header.LastTimestamp, expected);
    } else {
        EXPECT_GE(kwx.header.LastTimestamp, expected);
    }
}

// The message of a run that failed on the system: one box naming a file of the run.
void expectOneMessageNaming(const RecordingHost& host, const std::vector<std::string>& paths) {
    ASSERT_EQ(host.messages.size(), 1u);
    bool names = false;
    for (const auto& path : paths) names = names || host.messages[0].find(path) != std::string::npos;
    EXPECT_TRUE(names) << host.messages[0];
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
            expectOneMessageNaming(host, {source, p.destinationPath});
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
    MergeFilesParams p{{a, b}, dir.path("merged.kwx"), 1, 1};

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
            expectOneMessageNaming(host, {a, b, p.outputPath});
        }
        if (result == RunResult::Completed) {
            const auto merged = test::decodeKwx(test::readFileBytes(p.outputPath));
            EXPECT_TRUE(test::countsMatchBlocks(merged));
        } else {
            EXPECT_FALSE(fs::exists(p.outputPath));  // a failed merge deletes its output
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(a), originalA);
        EXPECT_EQ(test::readFileBytes(b), originalB);
    }
}

TEST_F(FaultInjection, ChannelSubset) {
    const std::string input = dir.path("in.kwx");
    largeRecording().writeTo(input);
    const auto original = test::readFileBytes(input);
    ChannelSubsetParams p;
    p.inputPath = input;
    p.outputPath = dir.path("out.kwx");
    p.fromChannel = 2;
    p.toChannel = 3;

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
            expectOneMessageNaming(host, {input, p.outputPath});
        }
        if (fs::exists(p.outputPath)) expectConsistentKwx(p.outputPath);
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

TEST_F(FaultInjection, ChannelFiles) {
    const std::string input = dir.path("rec.kwx");
    largeRecording().writeTo(input);
    const auto original = test::readFileBytes(input);
    const std::string header = input + "0";
    const ChannelFilesParams p{input, "", true, 100};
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
            expectOneMessageNaming(host, {"'" + input + "'", "'" + header + "'", "'" + input + "00"});
            // Before the header file exists the status line is left alone.
            EXPECT_TRUE(host.statusTexts.empty() || host.lastStatus() == "Error");
        }
        // The header file, when kept, holds whole blocks; its EventCounts count them.
        if (fs::exists(header)) {
            test::DecodedKwx kwx;
            ASSERT_NO_THROW(kwx = test::decodeKwx(test::readFileBytes(header)));
            KwxFileHeader recounted = kwx.header;
            recounted.resetCounts();
            for (const auto& block : kwx.blocks) {
                countBlock(recounted, block.header, static_cast<int32_t>(block.samples.size()));
            }
            EXPECT_TRUE(std::equal(std::begin(recounted.EventCounts), std::end(recounted.EventCounts),
                                   std::begin(kwx.header.EventCounts)));
        }
        // Channel files: complete, or their header and whole records.
        for (int c = 1; c <= 4; ++c) {
            const std::string name = input + "00" + std::to_string(c);
            if (!fs::exists(name)) continue;
            const uint64_t size = fs::file_size(name);
            ASSERT_GE(size, 5660u) << name;
            const uint64_t records = 6000;  // 24000 spikes over 4 channels
            EXPECT_TRUE(size == 5660 + records * (recordSize + 16) ||
                        ((size - 5660) % recordSize == 0 && size <= 5660 + records * recordSize))
                << name << " is " << size << " bytes";
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_FALSE(host.controlEnabled[ChannelFiles::kCancelButton]);
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

TEST_F(FaultInjection, ExtractContToDdt) {
    const std::string input = dir.path("in.kwx");
    largeRecording().writeTo(input);
    const auto original = test::readFileBytes(input);
    const ExtractContToDdtParams p{input, dir.path("out.ddt"), true, dir.path("stripped.kwx")};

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
            EXPECT_EQ(host.messages, std::vector<std::string>{"Error reading file " + input});
        }
        // Both outputs as far as written: the DDT header and whole frames, the
        // stripped headers and whole blocks.
        const auto ddt = test::readFileBytes(p.ddtOutputPath);
        if (!ddt.empty()) {
            EXPECT_NO_THROW(test::decodeDdt(ddt));
        }
        const auto stripped = test::readFileBytes(p.strippedOutputPath);
        if (!stripped.empty()) {
            EXPECT_NO_THROW(test::decodeKwx(stripped));
        }
        // The stripped-output controls were enabled before the run (its check box is set).
        EXPECT_TRUE(host.endsIdle({{1044, true}, {1006, true}, {1008, true}}));
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

TEST_F(FaultInjection, SplitDdtByChannel) {
    const std::string input = dir.path("in.ddt");
    DdtBuilder().channels(3).patternFrames(200000).writeTo(input);
    const auto original = test::readFileBytes(input);
    const SplitDdtByChannelParams p{input, dir.path("out"), 256 << 10};

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(SplitDdtByChannel(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({input});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return SplitDdtByChannel(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectOneMessageNaming(host, {input, p.baseOutputName});
        }
        // The outputs as far as written: the header, then whole samples.
        for (int channel = 1; channel <= 3; ++channel) {
            const std::string name = p.baseOutputName + "_ch00" + std::to_string(channel) + ".ddt";
            if (!fs::exists(name)) continue;
            EXPECT_NO_THROW(test::decodeDdt(test::readFileBytes(name))) << name;
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

TEST_F(FaultInjection, SplitDdtByTime) {
    const std::string input = dir.path("in.ddt");
    DdtBuilder().channels(3).frequency(1000).patternFrames(200000).writeTo(input);
    const auto original = test::readFileBytes(input);
    const SplitDdtByTimeParams p{input, dir.path("out"), 60.0f, 256 << 10};

    const auto faults = test::faultsOf([&] {
        RecordingHost host;
        ASSERT_EQ(SplitDdtByTime(p).run(host), RunResult::Completed);
    });
    // Several system calls of each kind, so that failures land in the middle too.
    ASSERT_GE(faults.size(), 16u);
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.describe());
        removeOutputs({input});
        RecordingHost host;
        const RunResult result = fault.inject([&] { return SplitDdtByTime(p).run(host); });
        if (fault.isError()) {
            EXPECT_EQ(result, RunResult::Failed);
            expectOneMessageNaming(host, {input, p.baseOutputName});
        }
        // The outputs as far as written: the header, then whole frames.
        for (int k = 1; k <= 4; ++k) {
            const std::string name = p.baseOutputName + "_00" + std::to_string(k) + ".ddt";
            if (!fs::exists(name)) continue;
            EXPECT_NO_THROW(test::decodeDdt(test::readFileBytes(name))) << name;
        }
        EXPECT_TRUE(host.endsIdle());
        EXPECT_EQ(test::readFileBytes(input), original);
    }
}

}  // namespace
}  // namespace kwx
