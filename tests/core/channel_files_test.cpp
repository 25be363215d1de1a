// Making separate channel files: the header file, the channel files, the PCA
// vectors, cancelling, and every way a run can fail.

#include "operations/channel_files.h"
#include "formats/byte_order.h"
#include "formats/io_fault_injection.h"
#include "formats/kwx_format.h"
#include "operations/header_file_name.h"
#include "operations/internal/channel_pca.h"
#include "operations/internal/numbered_outputs.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kwx {
namespace {

using test::blockHeader;
using test::KwxBuilder;
using test::readFileBytes;
using test::RecordingHost;
using test::TempDir;

namespace fs = std::filesystem;

struct Waveform {
    int16_t unit;
    int64_t ticks;
    std::vector<int16_t> samples;
};

// A channel file written out field by field, as the spike sorter reads it.
std::vector<uint8_t> expectedChannelFile(const std::string& headerPath, int channel, int32_t points,
                                         int32_t tickRate, int32_t waveformRate,
                                         const std::vector<Waveform>& waveforms,
                                         bool withList = true) {
    std::vector<uint8_t> b(5660, 0);
    std::memcpy(b.data(), headerPath.data(), headerPath.size());
    storeI32(&b[512], 200);
    storeI32(&b[516], channel);
    storeI32(&b[520], static_cast<int32_t>(waveforms.size()));
    storeI32(&b[524], points);
    storeI32(&b[528], tickRate);
    storeI32(&b[532], waveformRate);
    for (const Waveform& w : waveforms) {
        uint8_t head[8];
        storeI16(head, w.unit);
        storeU16(head + 2, static_cast<uint16_t>(static_cast<uint64_t>(w.ticks) >> 32));
        storeU32(head + 4, static_cast<uint32_t>(w.ticks));
        b.insert(b.end(), head, head + 8);
        for (int i = 0; i < points; ++i) {
            uint8_t s[2] = {0, 0};
            if (i < static_cast<int>(w.samples.size())) storeI16(s, w.samples[i]);
            b.insert(b.end(), s, s + 2);
        }
    }
    if (!withList) return b;
    for (const Waveform& w : waveforms) {
        uint8_t entry[16] = {};
        storeI16(entry, w.unit);
        storeI16(entry + 2, 1);
        storeU32(entry + 8, static_cast<uint32_t>(w.ticks));
        b.insert(b.end(), entry, entry + 16);
    }
    return b;
}

struct PcaHeader {
    int32_t valid = 0;
    float vectors[4][128] = {};
};

PcaHeader pcaOf(const std::string& channelFile) {
    const auto bytes = readFileBytes(channelFile);
    PcaHeader h;
    h.valid = loadI32(&bytes[536]);
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 128; ++j) h.vectors[k][j] = loadF32(&bytes[540 + 512 * k + 4 * j]);
    }
    return h;
}

std::string atPosition(const std::string& text, uint64_t position) {
    return text + " at file position " + std::to_string(position);
}

class ChannelFilesTest : public ::testing::Test {
protected:
    void TearDown() override { io_faults::disarm(); }

    ChannelFilesParams params(bool pca = true, int32_t limit = 10000) const {
        return ChannelFilesParams{input, "", pca, limit};
    }
    RunResult run(RecordingHost& host, const ChannelFilesParams& p) {
        return ChannelFiles(p).run(host);
    }
    RunResult run(RecordingHost& host, bool pca = true, int32_t limit = 10000) {
        return run(host, params(pca, limit));
    }
    std::string channelFile(int channel) const { return channelFileNames(input).name(channel); }
    std::vector<std::string> channelFilesOnDisk() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.root())) {
            const std::string name = entry.path().filename().string();
            if (name.size() == 10 && name.rfind("rec.kwx", 0) == 0 && name != "rec.kwx0") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::string input = dir.path("rec.kwx");
    std::string header = input + "0";
};

// The whole output of a small recording, byte for byte: the header file keeps
// the event and continuous blocks with counts over everything read, each
// channel with waveforms gets its records and list.
TEST_F(ChannelFilesTest, WritesHeaderFileAndChannelFilesByteForByte) {
    const int64_t late = (int64_t{0x0102} << 32) + 5;
    KwxBuilder source;
    source.pointsPerWaveform(4).spikeChannels(3).eventChannels(1).slowChannels(1);
    source.header().WaveformRate = 25000;
    source.spike(1, 1, 100, {1, 2, 3, 4})
        .event(1, 150)
        .continuous(0, 200, {7, 8, 9})
        .block(blockHeader(kSpikeBlock, 3, 7, late, 1, 6),
               {5, 6, 7, 8, 9, 10})                              // unit 7, 6 samples
        .spike(1, 0, 300, {-1, -2})                              // fewer than 4
        .block(blockHeader(kSpikeBlock, 2, 2, 350, 0, 32))       // no waveform
        .spike(0, 0, 360, {1, 2, 3, 4})                          // channel 0: no file
        .block(blockHeader(9, 1, 0, 370, 1, 2), {11, 12})        // unknown type
        .block(blockHeader(kContinuousBlock, 0, 0, 380, 0, 3));  // no samples
    source.writeTo(input);

    RecordingHost host;
    ASSERT_EQ(run(host, /*pca=*/false), RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Saving file " + header + "...",
                                                          "Saving channels 1 - 128...", "Done"}));

    KwxBuilder expectedHeaderFile;
    expectedHeaderFile.pointsPerWaveform(4).spikeChannels(3).eventChannels(1).slowChannels(1);
    expectedHeaderFile.header().WaveformRate = 25000;
    expectedHeaderFile.event(1, 150)
        .continuous(0, 200, {7, 8, 9})
        .block(blockHeader(kContinuousBlock, 0, 0, 380, 0, 3));
    KwxFileHeader& h = expectedHeaderFile.header();
    h.TimestampCounts[1][1] = h.WaveformCounts[1][1] = 1;
    h.TimestampCounts[1][0] = h.WaveformCounts[1][0] = 1;
    h.TimestampCounts[2][2] = 1;  // counted, but carries no waveform
    h.TimestampCounts[0][0] = h.WaveformCounts[0][0] = 1;
    h.EventCounts[1] = 1;
    h.EventCounts[300] = 3;
    h.LastTimestamp = static_cast<double>(late + 1);  // a spike block's timestamp counts too
    EXPECT_EQ(readFileBytes(header), expectedHeaderFile.bytes());

    EXPECT_EQ(readFileBytes(channelFile(1)),
              expectedChannelFile(header, 1, 4, 40000, 25000,
                                  {{1, 100, {1, 2, 3, 4}}, {0, 300, {-1, -2}}}));
    EXPECT_EQ(readFileBytes(channelFile(3)),
              expectedChannelFile(header, 3, 4, 40000, 25000, {{7, late, {5, 6, 7, 8}}}));
    EXPECT_EQ(channelFilesOnDisk(), (std::vector<std::string>{"rec.kwx001", "rec.kwx003"}));
}

TEST_F(ChannelFilesTest, RecordingWithoutBlocksGivesHeaderFileOnly) {
    KwxBuilder().spikeChannels(2).eventChannels(1).writeTo(input);
    RecordingHost host;
    ASSERT_EQ(run(host), RunResult::Completed);
    const auto kwx0 = test::decodeKwx(readFileBytes(header));
    EXPECT_EQ(kwx0.header.LastTimestamp, 1.0);
    EXPECT_TRUE(kwx0.blocks.empty());
    EXPECT_TRUE(channelFilesOnDisk().empty());
    EXPECT_EQ(host.lastStatus(), "Done");
}

// Cancel enabled once the input is read, the run buttons disabled while the
// files are written, a pending event dispatched before every new progress
// value, and everything restored at the end.
TEST_F(ChannelFilesTest, ControlsProgressAndDispatchesFollowTheRun) {
    KwxBuilder source;
    source.spikeChannels(2);
    for (int i = 0; i < 400; ++i) source.spike(static_cast<int16_t>(1 + i % 2), 0, i, {1, 2, 3, 4});
    source.writeTo(input);

    RecordingHost host;
    ASSERT_EQ(run(host, /*pca=*/false), RunResult::Completed);
    const auto& log = host.log;
    auto indexOf = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    EXPECT_EQ(log.front(), "started");
    EXPECT_LT(indexOf("range 0 1000"), indexOf("cancel possible"));
    EXPECT_LT(indexOf("cancel possible"), indexOf("copying begins"));
    EXPECT_LT(indexOf("copying begins"), indexOf("status Saving file " + header + "..."));
    const std::vector<std::string> ending{"position 0", "status Done", "copying ends",
                                          "cancel over", "ended"};
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), log.end() - 5));

    int passesAtFullScale = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("position ", 0) != 0 || log[i] == "position 0") continue;
        EXPECT_EQ(log[i - 1], "dispatch") << i;
        if (log[i] == "position 1000") ++passesAtFullScale;
    }
    EXPECT_EQ(passesAtFullScale, 2);
    EXPECT_GT(host.dispatches, 300);  // one per progress step of each pass
    EXPECT_TRUE(host.endsIdle());
}

// Two waveforms: the first vector is their normalised difference. A channel
// with one waveform gets no vectors, and nothing is said about it.
TEST_F(ChannelFilesTest, PcaOfTwoWaveformsIsTheirNormalisedDifference) {
    const std::vector<int16_t> a{10, -20, 300, 45, 0, -7, 1000, 3};
    const std::vector<int16_t> b{-40, 25, 310, 45, 9, -7, -1000, 2};
    KwxBuilder source;
    source.pointsPerWaveform(8).spikeChannels(6);
    source.spike(5, 0, 10, a).spike(6, 1, 15, a).spike(5, 1, 20, b);
    source.writeTo(input);

    RecordingHost host;
    ASSERT_EQ(run(host), RunResult::Completed);
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(),
                        "Calculating PCA vectors for channel 5..."),
              host.statusTexts.end());
    EXPECT_EQ(std::find(host.statusTexts.begin(), host.statusTexts.end(),
                        "Calculating PCA vectors for channel 6..."),
              host.statusTexts.end());
    EXPECT_EQ(host.lastStatus(), "Done");

    const PcaHeader pca = pcaOf(channelFile(5));
    EXPECT_EQ(pca.valid, 1);
    double norm = 0.0;
    for (int j = 0; j < 8; ++j) norm += std::pow(double(a[j]) - b[j], 2);
    norm = std::sqrt(norm);
    const double sign = pca.vectors[0][0] > 0 ? 1.0 : -1.0;
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(pca.vectors[0][j], sign * (double(a[j]) - b[j]) / norm, 1e-6);
    }
    for (int k = 0; k < 4; ++k) {
        double length = 0.0, dot = 0.0;
        for (int j = 0; j < 8; ++j) {
            length += double(pca.vectors[k][j]) * pca.vectors[k][j];
            dot += double(pca.vectors[k][j]) * pca.vectors[0][j];
        }
        EXPECT_NEAR(length, 1.0, 1e-6);
        if (k > 0) {
            EXPECT_NEAR(dot, 0.0, 1e-6);
        }
        for (int j = 8; j < 128; ++j) EXPECT_EQ(pca.vectors[k][j], 0.0f);
    }
    // Only the header changed: records and list as without PCA.
    auto bytes = readFileBytes(channelFile(5));
    std::fill(bytes.begin() + 536, bytes.begin() + 2588, 0);
    EXPECT_EQ(bytes, expectedChannelFile(header, 5, 8, 40000, 40000, {{0, 10, a}, {1, 20, b}}));

    const PcaHeader single = pcaOf(channelFile(6));
    EXPECT_EQ(single.valid, 0);
    for (const auto& vector : single.vectors) {
        for (const float slot : vector) EXPECT_EQ(slot, 0.0f);
    }
}

// Which waveforms the PCA uses. Waveform k (1-based) varies along axis 1 when
// k is a multiple of 3 (including 6), along axis 2 when it is otherwise even,
// and along axis 3, with twice the amplitude, when it is neither. Every third
// waveform (step 3) sees axis 1 only; every second (step 2) mostly axis 2;
// all of them (step 1) axis 3 first.
TEST_F(ChannelFilesTest, PcaUsesEverySthWaveform) {
    struct Case {
        int n;
        int32_t limit;
        int axis;  // where the first vector must point
    } cases[] = {{250, 100, 1}, {300, 100, 1}, {101, 100, 2},
                 {100, 100, 3}, {250, 0, 3},   {250, -5, 3}};
    for (const auto& c : cases) {
        KwxBuilder source;
        source.pointsPerWaveform(4).spikeChannels(1);
        for (int k = 1; k <= c.n; ++k) {
            const int16_t sign = (k / 6) % 2 ? -1 : 1;
            std::vector<int16_t> x(4, 0);
            if (k % 3 == 0)
                x[0] = static_cast<int16_t>(100 * sign);
            else if (k % 2 == 0)
                x[1] = static_cast<int16_t>(100 * sign);
            else
                x[2] = static_cast<int16_t>(200 * sign);
            source.spike(1, 0, k, x);
        }
        source.writeTo(input);
        RecordingHost host;
        ASSERT_EQ(run(host, /*pca=*/true, c.limit), RunResult::Completed);
        const PcaHeader pca = pcaOf(channelFile(1));
        EXPECT_GT(std::fabs(pca.vectors[0][c.axis - 1]), 0.99)
            << "N " << c.n << " limit " << c.limit;
    }
}

// More records than one 4 MiB chunk holds: only the second chunk carries any
// variation, along sample 100, and each chunk read dispatches one event.
TEST_F(ChannelFilesTest, PcaReadsPastTheFirstChunk) {
    const int points = 128;
    const int perChunk = static_cast<int>(pcaRecordsPerChunk(points));
    const int n = perChunk + 40;
    KwxBuilder source;
    source.pointsPerWaveform(points).spikeChannels(1);
    for (int k = 1; k <= n; ++k) {
        std::vector<int16_t> x(points, 5);
        if (k > perChunk) x[99] = static_cast<int16_t>(k % 2 ? 300 : -300);
        source.spike(1, 0, k, x);
    }
    source.writeTo(input);

    RecordingHost host;
    ASSERT_EQ(run(host, /*pca=*/true, /*limit=*/0), RunResult::Completed);
    EXPECT_EQ(host.dispatchesSinceStatus("Calculating PCA vectors for channel 1..."), 2);
    const PcaHeader pca = pcaOf(channelFile(1));
    EXPECT_EQ(pca.valid, 1);
    EXPECT_NEAR(std::fabs(pca.vectors[0][99]), 1.0, 1e-6);
}

TEST_F(ChannelFilesTest, WaveformsLongerThanTheVectorSlotsGetNoPca) {
    KwxBuilder source;
    source.pointsPerWaveform(200).spikeChannels(1);
    source.spike(1, 0, 1, std::vector<int16_t>(200, 1))
        .spike(1, 0, 2, std::vector<int16_t>(200, 2));
    source.writeTo(input);
    RecordingHost host;
    ASSERT_EQ(run(host), RunResult::Completed);
    EXPECT_EQ(pcaOf(channelFile(1)).valid, 0);
    EXPECT_EQ(host.lastStatus(), "Done");
}

class ChannelFilesCancelTest : public ChannelFilesTest {
protected:
    // 3000 waveforms on channels 1 and 2, then as many event blocks.
    void SetUp() override {
        KwxBuilder source;
        source.spikeChannels(2).eventChannels(1);
        for (int i = 0; i < 3000; ++i) {
            source.spike(static_cast<int16_t>(1 + i % 2), 0, i, {int16_t(i), 2, 3, 4});
        }
        for (int i = 0; i < 3000; ++i) source.event(1, 3000 + i);
        source.writeTo(input);
    }
};

// Cancel halfway through the spikes: the records written so far stay, without
// list (entries already stored past them are cut off), and the count check
// reports the short files.
TEST_F(ChannelFilesCancelTest, CancelDuringTheSecondPassLeavesShortFilesWithoutLists) {
    RecordingHost host;
    host.cancelWhen = [](const RecordingHost& h) {
        return h.dispatchesSinceStatus("Saving channels 1 - 128...") >= 300;
    };
    EXPECT_EQ(run(host), RunResult::Cancelled);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Incorrect number of waveforms in the file!"});
    EXPECT_EQ(host.lastStatus(), "Error");
    EXPECT_TRUE(host.endsIdle());
    EXPECT_FALSE(host.copying());

    EXPECT_EQ(test::decodeKwx(readFileBytes(header)).blocks.size(), 3000u);  // complete
    for (const int channel : {1, 2}) {
        const auto bytes = readFileBytes(channelFile(channel));
        ASSERT_EQ((bytes.size() - 5660) % 16, 0u);
        const size_t records = (bytes.size() - 5660) / 16;
        EXPECT_GT(records, 600u);  // past the first stored list entries
        EXPECT_LT(records, 1500u);
        std::vector<Waveform> expected;
        for (size_t r = 0; r < records; ++r) {
            const int i = static_cast<int>(2 * r) + channel - 1;
            expected.push_back({0, i, {int16_t(i), 2, 3, 4}});
        }
        auto withCount = expectedChannelFile(header, channel, 4, 40000, 40000, expected, false);
        storeI32(&withCount[520], 1500);  // the header keeps the count of the first pass
        EXPECT_EQ(bytes, withCount);
        EXPECT_EQ(pcaOf(channelFile(channel)).valid, 0);
    }
}

// Cancel after the last spike: every record is there, so the run ends "Done",
// but neither lists nor vectors are written.
TEST_F(ChannelFilesCancelTest, CancelAfterTheLastWaveformEndsDoneWithoutLists) {
    RecordingHost host;
    host.cancelWhen = [](const RecordingHost& h) {
        return h.dispatchesSinceStatus("Saving channels 1 - 128...") >= 0 && !h.positions.empty() &&
               h.positions.back() >= 900;
    };
    EXPECT_EQ(run(host), RunResult::Cancelled);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.lastStatus(), "Done");
    for (const int channel : {1, 2}) {
        EXPECT_EQ(readFileBytes(channelFile(channel)).size(), 5660u + 1500u * 16u);
        EXPECT_EQ(pcaOf(channelFile(channel)).valid, 0);
    }
}

// Refusals before anything is written: the status line is left alone and no
// file appears.
TEST_F(ChannelFilesTest, RefusalsBeforeAnyOutput) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<std::string()> message;
        std::string headerPath;
    };
    const std::string missingFolder = dir.path("no/such/out.kwx0");
    const std::vector<Case> cases{
        {"input missing", [] {},
         [this] { return "Cannot open original data file '" + input + "'"; }, ""},
        {"short file header",
         [this] { test::writeFileBytes(input, std::vector<uint8_t>(7503, 0)); },
         [] { return std::string("File reading error: cannot read file header!"); }, ""},
        {"no points per waveform", [this] { KwxBuilder().pointsPerWaveform(0).writeTo(input); },
         [] {
             return std::string(
                 "Invalid number of points per waveform 0 in the file header (1 to "
                 "512 are allowed)");
         },
         ""},
        {"too many points per waveform",
         [this] { KwxBuilder().pointsPerWaveform(513).writeTo(input); },
         [] {
             return std::string(
                 "Invalid number of points per waveform 513 in the file header (1 "
                 "to 512 are allowed)");
         },
         ""},
        {"header file cannot be created", [this] { KwxBuilder().writeTo(input); },
         [&] { return "Cannot open header data file '" + missingFolder + "'"; }, missingFolder},
        {"header file is the input", [this] { KwxBuilder().spike(1, 0, 1, {1}).writeTo(input); },
         [this] {
             return "The output file '" + input +
                    "0' would overwrite the original KWX file; choose another header file name";
         },
         "same"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir.root());
        fs::create_directories(dir.root());
        c.prepare();
        ChannelFilesParams p = params();
        if (c.headerPath == "same") {
            // The input itself named as the header file: it must keep every byte.
            fs::rename(input, input + "0");
            p.inputPath = p.headerPath = input + "0";
        } else {
            p.headerPath = c.headerPath;
        }
        const std::vector<uint8_t> before =
            fs::exists(p.inputPath) ? readFileBytes(p.inputPath) : std::vector<uint8_t>{};

        RecordingHost host;
        EXPECT_EQ(run(host, p), RunResult::Failed) << c.name;
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message()}) << c.name;
        EXPECT_TRUE(host.statusTexts.empty()) << c.name;
        EXPECT_EQ(host.log.back(), "ended") << c.name;
        EXPECT_TRUE(host.endsIdle()) << c.name;
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.root())) ++files;
        EXPECT_EQ(files, before.empty() ? 0u : 1u) << c.name;
        if (!before.empty()) {
            EXPECT_EQ(readFileBytes(p.inputPath), before) << c.name;
        }
    }
}

// A recording larger than 1/1.3 of the free space of the header file's volume.
TEST_F(ChannelFilesTest, RefusedWithoutEnoughFreeSpace) {
    KwxBuilder().writeTo(input);
    std::error_code error;
    fs::resize_file(input, uint64_t{10} << 40, error);  // a sparse 10 TiB file
    if (error) GTEST_SKIP() << "no sparse file of 10 TiB here";
    RecordingHost host;
    EXPECT_EQ(run(host), RunResult::Failed);
    fs::resize_file(input, 0, error);
    EXPECT_EQ(host.messages, std::vector<std::string>{"There is not enough disk space on drive /"});
    EXPECT_FALSE(fs::exists(header));
}

// Errors found by the first pass: its message, then a header file with what
// was read up to the failing block, no channel files, status "Error".
TEST_F(ChannelFilesTest, FirstPassFailures) {
    struct Case {
        const char* name;
        std::function<void(KwxBuilder&)> failingBlock;    // appends the failing block
        std::function<std::string(uint64_t at)> message;  // at: where that block starts
        double lastTimestamp;
    };
    const std::vector<Case> cases{
        {"cut block header",
         [](KwxBuilder& b) {
             b.rawBytes({1, 0, 0, 0, 9, 9, 9, 9});
         },
         [](uint64_t) { return std::string("File reading error: cannot read data block!"); }, 21},
        {"too many samples",
         [](KwxBuilder& b) { b.block(blockHeader(kSpikeBlock, 1, 0, 30, 2, 257)); },
         [](uint64_t at) { return atPosition("Invalid buffer size 514", at + 16); }, 21},
        {"samples past the end",
         [](KwxBuilder& b) {
             b.block(blockHeader(kSpikeBlock, 1, 0, 30, 1, 4), {1, 2, 3});
         },
         [](uint64_t at) { return atPosition("Invalid buffer size 4", at + 16); }, 21},
        {"spike channel 129",
         [](KwxBuilder& b) {
             b.spike(129, 0, 30, {1, 2});
         },
         [](uint64_t at) { return atPosition("Invalid channel number 129", at + 20); }, 31},
        {"unsorted unit",
         [](KwxBuilder& b) {
             b.spike(1, -1, 30, {1, 2});
         },
         [](uint64_t at) { return atPosition("Invalid unit number -1", at + 20); }, 31},
        {"event channel 512", [](KwxBuilder& b) { b.event(512, 30); },
         [](uint64_t at) { return atPosition("Invalid event channel number 512", at + 16); }, 31},
        {"analog channel 128", [](KwxBuilder& b) { b.continuous(128, 30, {1}); },
         [](uint64_t at) { return atPosition("Invalid analog channel number 128", at + 18); }, 31},
    };
    for (const auto& c : cases) {
        KwxBuilder source;
        source.spikeChannels(1).eventChannels(1).spike(1, 0, 10, {1, 2, 3, 4}).event(1, 20);
        const uint64_t at = source.nextBlockOffset();
        c.failingBlock(source);
        source.writeTo(input);

        RecordingHost host;
        EXPECT_EQ(run(host), RunResult::Failed) << c.name;
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message(at)}) << c.name;
        EXPECT_EQ(host.lastStatus(), "Error") << c.name;
        EXPECT_FALSE(host.copying()) << c.name;
        const auto kwx0 = test::decodeKwx(readFileBytes(header));
        ASSERT_EQ(kwx0.blocks.size(), 1u) << c.name;  // the event block
        EXPECT_EQ(kwx0.header.TimestampCounts[1][0], 1) << c.name;
        EXPECT_EQ(kwx0.header.EventCounts[1], 1) << c.name;
        EXPECT_EQ(kwx0.header.LastTimestamp, c.lastTimestamp) << c.name;
        EXPECT_TRUE(channelFilesOnDisk().empty()) << c.name;
    }
}

TEST_F(ChannelFilesTest, InputEndingInsideItsChannelHeaders) {
    auto bytes = KwxBuilder().spikeChannels(3).bytes();
    bytes.resize(7504 + 1020 + 500);
    test::writeFileBytes(input, bytes);
    RecordingHost host;
    EXPECT_EQ(run(host), RunResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{".kwx0 file is too short!"});
    EXPECT_EQ(host.lastStatus(), "Error");
}

// A channel file that cannot be created, also when its name is the input's:
// the input keeps every byte.
TEST_F(ChannelFilesTest, ChannelFileThatCannotBeCreated) {
    KwxBuilder source;
    source.spikeChannels(2).spike(1, 0, 10, {1, 2}).spike(2, 0, 20, {3, 4});

    source.writeTo(input);
    fs::create_directory(channelFile(2));
    RecordingHost host;
    EXPECT_EQ(run(host), RunResult::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Cannot open channel data file '" + channelFile(2) + "'"});
    EXPECT_EQ(host.lastStatus(), "Error");
    EXPECT_EQ(readFileBytes(channelFile(1)).size(), 5660u);  // created, then left as it was

    const std::string namedLikeChannel1 = dir.path("other.kwx001");
    source.writeTo(namedLikeChannel1);
    RecordingHost second;
    EXPECT_EQ(run(second, ChannelFilesParams{namedLikeChannel1, dir.path("other.kwx0"), true, 100}),
              RunResult::Failed);
    EXPECT_EQ(second.messages,
              std::vector<std::string>{"The output file '" + namedLikeChannel1 +
                                       "' would overwrite the original KWX file; choose another "
                                       "header file name"});
    EXPECT_EQ(readFileBytes(namedLikeChannel1), source.bytes());
    EXPECT_FALSE(fs::exists(dir.path("other.kwx0")));  // refused before anything was created
}

// Every write and every read of a run made to fail in turn: each ends on the
// system's message, controls restored. A failed write names
// the output it was writing (never the input); a failed read names the file
// read, the input or a channel file read back by the PCA.
TEST_F(ChannelFilesTest, SystemFailuresEndTheRunNamingTheFile) {
    KwxBuilder source;
    source.spikeChannels(3).eventChannels(1);
    for (int i = 0; i < 40; ++i)
        source.spike(static_cast<int16_t>(1 + i % 3), 0, i, {1, int16_t(i), 3, 4});
    source.event(1, 50);
    source.writeTo(input);

    struct Case {
        io_faults::Call call;
        const char* verb;
        std::vector<std::string> files;  // one of these is named
    };
    const std::vector<Case> cases{
        {io_faults::Call::Write, "write", {header, channelFile(1), channelFile(2), channelFile(3)}},
        {io_faults::Call::Read, "read", {input, channelFile(1), channelFile(2), channelFile(3)}},
    };
    for (const Case& c : cases) {
        io_faults::arm(c.call, 0, {});  // counting only
        {
            RecordingHost host;
            ASSERT_EQ(run(host), RunResult::Completed);
        }
        const uint64_t calls = io_faults::callsSeen(c.call);
        ASSERT_GT(calls, 3u);
        for (uint64_t k = 1; k <= calls; ++k) {
            io_faults::arm(c.call, k, {0, EIO});
            RecordingHost host;
            EXPECT_EQ(run(host), RunResult::Failed) << k;
            io_faults::disarm();
            ASSERT_EQ(host.messages.size(), 1u) << k;
            const std::string& m = host.messages[0];
            const bool namesAFile =
                std::any_of(c.files.begin(), c.files.end(), [&](const std::string& f) {
                    return m == "Cannot " + std::string(c.verb) + " file '" + f +
                                    "': Input/output error";
                });
            EXPECT_TRUE(namesAFile) << m;
            // Before the header file exists the status line is left alone.
            EXPECT_TRUE(host.statusTexts.empty() || host.lastStatus() == "Error") << m;
            EXPECT_EQ(host.log.back(), "ended");
            EXPECT_TRUE(host.endsIdle());
        }
    }
}

// A channel file read back short by the PCA: its message, that file keeps no
// vectors, the next channel still gets its own and the run ends "Done".
TEST_F(ChannelFilesTest, ShortReadInThePcaSkipsThatChannel) {
    KwxBuilder source;
    source.spikeChannels(2);
    for (int i = 0; i < 20; ++i)
        source.spike(static_cast<int16_t>(1 + i % 2), 0, i, {int16_t(i), 1, int16_t(-i), 0});
    source.writeTo(input);

    io_faults::arm(io_faults::Call::Read, 0, {});
    {
        RecordingHost host;
        ASSERT_EQ(run(host, /*pca=*/false), RunResult::Completed);
    }
    const uint64_t readsWithoutPca = io_faults::callsSeen(io_faults::Call::Read);
    // The PCA of channel 1 reads its header, then its records.
    io_faults::arm(io_faults::Call::Read, readsWithoutPca + 2, {10, 0});
    RecordingHost host;
    EXPECT_EQ(run(host), RunResult::Completed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"PCA: Channel file reading error: cannot read data block!"});
    EXPECT_EQ(host.lastStatus(), "Done");
    EXPECT_EQ(pcaOf(channelFile(1)).valid, 0);
    EXPECT_EQ(pcaOf(channelFile(2)).valid, 1);
}

}  // namespace
}  // namespace kwx
