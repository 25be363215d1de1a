// Merging KWX files: headers, marker channels and events, timestamp offsets,
// the compatibility checks, refusals and the error end that deletes the output.

#include "operations/merge_files.h"
#include "formats/byte_order.h"
#include "formats/io_fault_injection.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace kwx {
namespace {

using test::blockHeader;
using test::decodeKwx;
using test::KwxBuilder;
using test::readFileBytes;
using test::RecordingHost;
using test::TempDir;

namespace fs = std::filesystem;

// The common base for the inputs. At 40000 ticks per second a gap of 1 s is 40000 ticks, the
// number behind the expected timestamps below.
KwxBuilder recording() {
    return KwxBuilder().tickRate(40000).spikeChannels(2).eventChannels(2).slowChannels(1);
}

// The parts of a block by which the tests follow it through a merge. The ticks are those stored in
// the output, so only their low 40 bits.
struct Stamp {
    int16_t type;
    int16_t channel;
    int64_t ticks;
    bool operator==(const Stamp&) const = default;
};

// Lets GoogleTest print readable stamps when two lists differ.
std::ostream& operator<<(std::ostream& out, const Stamp& s) {
    return out << "{type " << s.type << ", channel " << s.channel << ", t " << s.ticks << "}";
}

// Keeps the order of the blocks in the file and does not sort by time, since a merge may write
// timestamps that go backwards.
std::vector<Stamp> stamps(const test::DecodedKwx& kwx) {
    std::vector<Stamp> result;
    for (const auto& b : kwx.blocks)
        result.push_back({b.header.Type, b.header.Channel, b.header.timestamp()});
    return result;
}

Stamp fileStart(int64_t t) { return {kEventBlock, 200, t}; }
Stamp fileStop(int64_t t) { return {kEventBlock, 201, t}; }

// Tests set up inputs with write(), call merge() and read the result with merged(). All of them
// share the members output and host, so a test that merges more than once sets host back to a new
// one before it checks what a single run reported.
class MergeFilesTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const KwxBuilder& builder) {
        const std::string path = dir.path(name);
        builder.writeTo(path);
        return path;
    }

    // Takes the output path from the member at the time of the call, so a test redirects a merge
    // by assigning output first.
    RunResult merge(std::vector<std::string> inputs, int32_t gap = 1, bool markers = true) {
        MergeFilesParams params;
        params.inputPaths = std::move(inputs);
        params.outputPath = output;
        params.gapSeconds = gap;
        params.addFileMarkers = markers;
        return MergeFiles(params).run(host);
    }

    test::DecodedKwx merged() const { return decodeKwx(readFileBytes(output)); }

    // What the host must see after a run that got as far as copying, whether it completed, failed
    // or was cancelled. It expects exactly one begin and one end, and needs at least one position,
    // so it does not suit runs refused earlier.
    void expectControlsBack() const {
        EXPECT_EQ(host.points,
                  (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
        EXPECT_EQ(host.positions.back(), 0);
        EXPECT_TRUE(host.endsIdle());
    }

    // Has to be declared before output, whose initializer uses it; members are initialized in the
    // order of their declaration.
    TempDir dir;
    RecordingHost host;
    std::string output = dir.path("merged.kwx");
};

TEST_F(MergeFilesTest, JoinsFilesOnOneTimeAxisWithMarkers) {
    // The largest tick of this file is 1500, so its FileStop is at 1501 and the second file starts
    // at 1500 + 40000 = 41500. The spike at 50 there becomes 41550 and the event at 300 becomes
    // 41800.
    auto first = recording()
                     .spike(1, 0, 100, {1, 2, 3, 4})
                     .event(1, 500)
                     .continuous(0, 1000, {5, 6})
                     .spike(2, 7, 1500, {});  // unit 7: copied, never counted
    auto firstBytes = first.bytes();
    // Give the last event channel header a name tail, which the marker headers take over.
    const size_t lastEventHeaderAt =
        kFileHeaderSize + 2 * kChannelHeaderSize + kEventChannelHeaderSize;
    // The bytes start at 10 because both marker names, with their padding, take 10 bytes. They run
    // from 0xEA to 0xFF, so none is zero and a cleared tail would be noticed.
    for (size_t i = 10; i < 32; ++i)
        firstBytes[lastEventHeaderAt + i] = static_cast<uint8_t>(0xE0 + i);
    const std::string a = dir.path("a.kwx");
    test::writeFileBytes(a, firstBytes);
    const std::string b = write("b.kwx", recording().spike(1, 1, 50, {9, 9, 9, 9}).event(2, 300));

    // The rest of the test reads the output, so it stops here if the merge did not complete.
    ASSERT_EQ(merge({a, b}), RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    expectControlsBack();
    EXPECT_EQ(host.ranges, (std::vector<std::pair<int, int>>{{0, 1000}}));
    // The bar must have reached the end of its range before it was set back to 0.
    EXPECT_EQ(*std::max_element(host.positions.begin(), host.positions.end()), 1000);

    const auto bytes = readFileBytes(output);
    const auto out = decodeKwx(bytes);
    // File b starts 1 s (40000 ticks) after the largest timestamp of file a.
    EXPECT_EQ(stamps(out), (std::vector<Stamp>{fileStart(0),
                                               {kSpikeBlock, 1, 100},
                                               {kEventBlock, 1, 500},
                                               {kContinuousBlock, 0, 1000},
                                               {kSpikeBlock, 2, 1500},
                                               fileStop(1501),
                                               fileStart(41500),
                                               {kSpikeBlock, 1, 41550},
                                               {kEventBlock, 2, 41800},
                                               fileStop(41801)}));
    EXPECT_EQ(out.header.LastTimestamp, 41801.0);  // the last FileStop
    EXPECT_EQ(out.header.EventChannelCount, 4);
    // One spike of unit 0 comes from the first file and one of unit 1 from the second, so the
    // counts cover both inputs and not just the first.
    EXPECT_EQ(out.header.TimestampCounts[1][0], 1);
    EXPECT_EQ(out.header.TimestampCounts[1][1], 1);
    EXPECT_EQ(out.header.EventCounts[200], 2);
    EXPECT_EQ(out.header.EventCounts[201], 2);
    // The one continuous block of channel 0 holds two samples, and cell 300 + 0 counts samples.
    EXPECT_EQ(out.header.EventCounts[300], 2);
    EXPECT_TRUE(test::countsMatchBlocks(out));

    // Header fields other than the counts, LastTimestamp and EventChannelCount are the first
    // file's.
    KwxFileHeader expected = KwxFileHeader::decode(firstBytes.data());
    // The count tables are taken over from the output, having been checked against its blocks
    // above. What remains for the comparison is every other byte of the header, opaque ones
    // included.
    expected.resetCounts();
    std::memcpy(expected.EventCounts, out.header.EventCounts, sizeof expected.EventCounts);
    std::memcpy(expected.TimestampCounts, out.header.TimestampCounts,
                sizeof expected.TimestampCounts);
    std::memcpy(expected.WaveformCounts, out.header.WaveformCounts, sizeof expected.WaveformCounts);
    expected.LastTimestamp = 41801.0;
    expected.EventChannelCount = 4;
    EXPECT_EQ(out.header.encoded(), expected.encoded());

    // Spike and event channel headers of a, then the two marker headers, then a's slow header.
    const size_t markersAt = lastEventHeaderAt + kEventChannelHeaderSize;
    // The range covers two spike and two event channel headers; adding the markers must not change
    // a byte of them.
    EXPECT_TRUE(std::equal(bytes.begin() + kFileHeaderSize, bytes.begin() + markersAt,
                           firstBytes.begin() + kFileHeaderSize));
    const uint8_t* lastEventHeader = firstBytes.data() + lastEventHeaderAt;
    // Both names are written out to 10 bytes, 9 + 1 and 8 + 2, so comparing 10 bytes stays inside
    // the literals and checks the zero padding too.
    for (const auto& [index, name, channel] :
         {std::tuple{0, "FileStart\0", 200}, std::tuple{1, "FileStop\0\0", 201}}) {
        const uint8_t* marker = bytes.data() + markersAt + index * kEventChannelHeaderSize;
        EXPECT_EQ(std::memcmp(marker, name, 10), 0) << name;
        EXPECT_EQ(loadI32(marker + 32), channel);
        // Together the checks cover the whole record of 296 bytes: 10 of name, 22 of name tail up
        // to byte 32, 4 of channel number, and 260 from byte 36 on.
        EXPECT_EQ(std::memcmp(marker + 10, lastEventHeader + 10, 22), 0);
        EXPECT_EQ(std::memcmp(marker + 36, lastEventHeader + 36, 260), 0);
    }
    // The slow channel header moves back by the two marker headers. The end of the range comes
    // from the output's own header, so its count of 4 event channels must match what was really
    // inserted.
    EXPECT_TRUE(std::equal(bytes.begin() + markersAt + 2 * kEventChannelHeaderSize,
                           bytes.begin() + out.header.dataOffset(),
                           firstBytes.begin() + markersAt));
}

TEST_F(MergeFilesTest, WithoutMarkersOnlyTheBlocksAreJoined) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    // A spike at tick 0 lands on the file's start itself: 100 + 40000 = 40100.
    const std::string b = write("b.kwx", recording().spike(1, 0, 0, {2}));
    ASSERT_EQ(merge({a, b}, 1, false), RunResult::Completed);
    const auto out = merged();
    EXPECT_EQ(stamps(out), (std::vector<Stamp>{{kSpikeBlock, 1, 100}, {kSpikeBlock, 1, 40100}}));
    // Without markers no headers are inserted either, so the first file's count stays as it was.
    EXPECT_EQ(out.header.EventChannelCount, 2);
    EXPECT_EQ(out.header.LastTimestamp, 40101.0);
}

TEST_F(MergeFilesTest, MarkersCarryAZeroWaveformInEventWaveformMode2) {
    struct Case {
        int32_t eventWaveformMode;
        int32_t points;
        int16_t waveformCount;
        int16_t words;
    };
    // In mode 2 a marker gets one waveform as long as the header's points per waveform; with 0
    // points it still declares one waveform, of 0 words. In another mode, or when the length is
    // more than a block may hold, it declares none.
    for (const Case c : {Case{2, 4, 1, 4}, Case{2, 0, 1, 0}, Case{1, 4, 0, 0},
                         Case{2, 600, 0, 0}}) {  // no block may hold 600 samples
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.eventWaveformMode << ", points " << c.points);
        auto builder = recording().pointsPerWaveform(c.points).spike(1, 0, 10, {1});
        builder.header().EventWaveformMode = c.eventWaveformMode;
        const std::string a = write("a.kwx", builder);
        ASSERT_EQ(merge({a}), RunResult::Completed);
        const auto out = merged();
        ASSERT_EQ(out.blocks.size(), 3u);
        // The single spike is block 1, so the two markers are blocks 0 and 2.
        for (const auto* marker : {&out.blocks[0], &out.blocks[2]}) {
            EXPECT_EQ(marker->header.Unit, 0);
            EXPECT_EQ(marker->header.WaveformCount, c.waveformCount);
            EXPECT_EQ(marker->header.WordsPerWaveform, c.words);
            // The samples must be as many as the block header declares, all zero; a marker without
            // a waveform has none.
            EXPECT_EQ(marker->samples, std::vector<int16_t>(c.waveformCount ? c.words : 0, 0));
        }
        // The waveform makes no difference to the counting: each marker is one event.
        EXPECT_EQ(out.header.EventCounts[200], 1);
        EXPECT_EQ(out.header.EventCounts[201], 1);
    }
}

TEST_F(MergeFilesTest, LaterFilesStartTheGapAfterTheLargestTimestamp) {
    // The tick 400 comes after 1000, which shows that the gap starts from the largest timestamp
    // and not from the last one.
    const std::string a = write("a.kwx", recording().spike(1, 0, 1000, {1}).spike(1, 0, 400, {1}));
    const std::string empty = write("empty.kwx", recording());
    const std::string c = write("c.kwx", recording().spike(1, 0, 10, {1}));

    // A file without blocks leaves the largest timestamp alone, so its FileStop
    // lies before its FileStart, and the next file starts where it did.
    ASSERT_EQ(merge({a, empty, c}, 2), RunResult::Completed);
    // With a gap of 2 s the start is 1000 + 80000 = 81000. The FileStart of the empty file at
    // 81000 does not raise the largest timestamp; if it did, the third file would start at 161000
    // instead of 81000.
    EXPECT_EQ(stamps(merged()), (std::vector<Stamp>{fileStart(0),
                                                    {kSpikeBlock, 1, 1000},
                                                    {kSpikeBlock, 1, 400},
                                                    fileStop(1001),
                                                    fileStart(81000),
                                                    fileStop(1001),
                                                    fileStart(81000),
                                                    {kSpikeBlock, 1, 81010},
                                                    fileStop(81011)}));

    // Gap 0: the next file starts at the largest timestamp, one tick before the FileStop.
    host = {};
    // Only the gap separates the files, so 1000 + 0 = 1000 is the start, and the spike at 10
    // becomes 1010.
    ASSERT_EQ(merge({a, c}, 0), RunResult::Completed);
    EXPECT_EQ(stamps(merged()), (std::vector<Stamp>{fileStart(0),
                                                    {kSpikeBlock, 1, 1000},
                                                    {kSpikeBlock, 1, 400},
                                                    fileStop(1001),
                                                    fileStart(1000),
                                                    {kSpikeBlock, 1, 1010},
                                                    fileStop(1011)}));
}

TEST_F(MergeFilesTest, GapTicksAre64BitAndWrittenTimestampsKeep40Bits) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 1000, {1}));
    const std::string b = write("b.kwx", recording().spike(1, 0, 5, {1}));
    // 30,000,000 s x 40000 ticks/s overflows 32 bits and lands beyond 2^40.
    ASSERT_EQ(merge({a, b}, 30'000'000), RunResult::Completed);
    // The start is 1,200,000,001,000 ticks, while 2^40 is 1,099,511,627,776. The cast makes the
    // product 64-bit before it is formed.
    const int64_t start = 1000 + int64_t{30'000'000} * 40000;
    const auto out = merged();
    ASSERT_EQ(out.blocks.size(), 6u);
    // The order is start, spike, stop for each file, so the second file's spike is block 4.
    const KwxBlockHeader& spike = out.blocks[4].header;
    EXPECT_EQ(spike.TimestampLow, static_cast<uint32_t>(start + 5));
    // The tick shifted right by 32 is 279, and of that the 8 stored bits hold 279 - 256 = 23.
    EXPECT_EQ(spike.TimestampHigh, ((start + 5) >> 32) & 0xFF);
    // A double holds whole numbers exactly up to 2^53, so the header can carry the full value that
    // the blocks can't.
    EXPECT_EQ(out.header.LastTimestamp, static_cast<double>(start + 6));  // keeps every bit
}

TEST_F(MergeFilesTest, MergeOutputsMergeAgainWithTheirMarkersAsEvents) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    const std::string b = write("b.kwx", recording().spike(1, 0, 100, {1}));
    const std::string ab = dir.path("ab.kwx");
    // The first result needs a name of its own: it becomes an input below, and a merge refuses to
    // write over one of its inputs.
    output = ab;
    ASSERT_EQ(merge({a, b}), RunResult::Completed);

    output = dir.path("abc.kwx");
    // The inputs have 4 and 2 event channels; that difference is no reason to refuse them.
    ASSERT_EQ(merge({ab, a}), RunResult::Completed);
    const auto out = merged();
    // The 4 event channels of the first input plus two new marker headers. The merge does not look
    // for marker channels that are already there, so 200 and 201 appear twice in the list below.
    EXPECT_EQ(out.header.EventChannelCount, 6);
    const auto bytes = readFileBytes(output);
    std::vector<int32_t> channels;
    for (int i = 0; i < 6; ++i) {
        // The channel number is at byte 32 of each event channel header, and these headers begin
        // behind the file header and two spike channel headers.
        channels.push_back(loadI32(bytes.data() + kFileHeaderSize + 2 * kChannelHeaderSize +
                                   i * kEventChannelHeaderSize + 32));
    }
    EXPECT_EQ(channels, (std::vector<int32_t>{1, 2, 200, 201, 200, 201}));
    EXPECT_EQ(out.header.EventCounts[200], 4);  // two copied, two added
    EXPECT_EQ(out.header.EventCounts[201], 4);
    EXPECT_TRUE(test::countsMatchBlocks(out));
}

TEST_F(MergeFilesTest, ABadBlockEndsTheMergeAndDeletesTheOutput) {
    struct Case {
        const char* name;
        KwxBlockHeader block;
        std::vector<int16_t> samples;
        const char* message;  // %d value, %.0f position
        int value;
        // True where the reported position is the end of the bad block's header, false where it is
        // the end of the whole block.
        bool positionAfterHeader;
    };
    // Some values lie just past a limit: 512 is the first event channel without one of the 512
    // event counts, and 2 x 257 = 514 samples are more than the 512 a block may hold.
    const Case cases[] = {
        {"unsorted spike",
         blockHeader(kSpikeBlock, 1, -1, 10, 1, 2),
         {1, 2},
         "Invalid unit number %d at file position %.0f",
         -1,
         false},
        {"spike channel",
         blockHeader(kSpikeBlock, 129, 0, 10, 0, 0),
         {},
         "Invalid channel number %d at file position %.0f",
         129,
         false},
        {"event channel",
         blockHeader(kEventBlock, 512, 0, 10, 0, 0),
         {},
         "Invalid event channel number %d at file position %.0f",
         512,
         false},
        {"analog channel",
         blockHeader(kContinuousBlock, 128, 0, 10, 1, 1),
         {7},
         "Invalid analog channel number %d at file position %.0f",
         128,
         false},
        {"sample count",
         blockHeader(kSpikeBlock, 1, 0, 10, 2, 257),
         {},
         "Invalid buffer size %d at file position %.0f",
         514,
         true},
    };
    // The bad block is in the second file, so the output already has content to be removed when
    // the merge fails.
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        auto builder = recording().spike(1, 0, 5, {1});
        // Has to be taken before the block is added, as the next offset then moves to the block's
        // end.
        const uint64_t blockAt = builder.nextBlockOffset();
        builder.block(c.block, c.samples);
        const std::string b = write("b.kwx", builder);
        // For the unsorted spike the block takes 16 bytes of header and 4 of samples, so the
        // position is blockAt + 20. For the sample count it is blockAt + 16, because the size is
        // judged from the header alone.
        const uint64_t position =
            c.positionAfterHeader ? blockAt + kBlockHeaderSize : builder.nextBlockOffset();

        EXPECT_EQ(merge({a, b}), RunResult::Failed);
        char expected[200];
        // The position is turned into a double because the format prints it with %.0f; passing an
        // integer there would be undefined.
        std::snprintf(expected, sizeof expected, c.message, c.value, static_cast<double>(position));
        // Comparing the whole list also proves that the failure is reported once and nothing
        // follows it.
        EXPECT_EQ(host.messages, std::vector<std::string>{expected});
        EXPECT_FALSE(fs::exists(output));
        expectControlsBack();
    }
}

// A different tick rate or number of spike channels ends the merge. A different number of slow
// channels only gives a warning, and a different number of event channels passes without a word.
TEST_F(MergeFilesTest, LaterFilesAreCheckedAgainstTheFirst) {
    struct Case {
        const char* name;
        KwxBuilder later;
        const char* message;  // %s: the later file's path; empty: no message
        RunResult result;
    };
    const Case cases[] = {
        {"tick rate", recording().tickRate(30000), "File %s\nis incompatible with other files:\n",
         RunResult::Failed},
        {"spike channels", recording().spikeChannels(3),
         "File %s\nis incompatible with other files:\ndifferent number of DSP channels",
         RunResult::Failed},
        {"slow channels", recording().slowChannels(2),
         "File %s\n may be incompatible with other files:\ndifferent number of analog channels. "
         "Continuing anyway",
         RunResult::Completed},
        {"event channels", recording().eventChannels(5), "", RunResult::Completed},
    };
    const std::string a = write("a.kwx", recording().continuous(0, 10, {1, 2}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        // The cases are const and the builder changes as blocks are added, so each round works on
        // a copy.
        KwxBuilder later = c.later;
        // Slow channel 1 and event channel 5 have no channel header in the first file, which shows
        // that blocks are not filtered by the channels the output announces.
        later.continuous(1, 20, {3, 4, 5}).event(5, 30);
        const std::string b = write("b.kwx", later);

        EXPECT_EQ(merge({a, b}), c.result);
        char expected[300];
        // A message without %s leaves the path unused, which snprintf allows.
        std::snprintf(expected, sizeof expected, c.message, b.c_str());
        EXPECT_EQ(host.messages,
                  *c.message ? std::vector<std::string>{expected} : std::vector<std::string>{});
        EXPECT_EQ(fs::exists(output), c.result == RunResult::Completed);
        if (c.result == RunResult::Completed) {
            // The later file's blocks are copied and counted as they are.
            const auto out = merged();
            // Cell 300 + 1 holds the three samples of slow channel 1.
            EXPECT_EQ(out.header.EventCounts[301], 3);
            EXPECT_EQ(out.header.EventCounts[5], 1);
            // The header goes on describing the first file's channels, even after a later file
            // brought more.
            EXPECT_EQ(out.header.SlowChannelCount, 1);
        }
        expectControlsBack();
    }
}

// The output path must not lead to any of the inputs, however it is spelled or linked, because
// opening it for writing could destroy the input before it is read.
TEST_F(MergeFilesTest, RefusesBeforeAnyFileIsCreatedOrTruncated) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    const auto original = readFileBytes(a);
    // The folder has to exist, or a path through sub/.. would not resolve on POSIX systems.
    fs::create_directory(dir.path("sub"));
    const std::string link = dir.path("link.kwx");
    // Creating a symbolic link may be refused, for example for lack of rights; the cases that use
    // one are then skipped.
    const bool linked = test::makeSymlink(a, link);
    const std::string hardLink = dir.path("hard.kwx");
    // The names of hard links have nothing in common that a comparison of paths could find, so
    // this case needs the identity of the file itself.
    fs::create_hard_link(a, hardLink);
    const std::string missing = dir.path("missing.kwx");

    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::string output;
        int32_t gap;
        std::string message;
    };
    const std::string sameFile =
        "Cannot save the merged file as '%s': it is one of the files to merge";
    // The message names the output as the caller spelled it, not the input it turned out to be.
    const auto sameFileMessage = [&](const std::string& path) {
        char text[400];
        std::snprintf(text, sizeof text, sameFile.c_str(), path.c_str());
        return std::string(text);
    };
    const std::string otherSpelling = dir.path("sub/../a.kwx");
    // There is no file here whose identity could be compared, so the two spellings must be
    // recognised as one path. Otherwise creating the output would bring the missing input into
    // being.
    const std::string missingOtherSpelling = dir.path("sub/../missing.kwx");
    const Case cases[] = {
        {"empty list", {}, dir.path("out.kwx"), 1, "There are no files to merge"},
        {"negative gap",
         {a},
         dir.path("out.kwx"),
         -1,
         "The gap between files cannot be negative (-1 seconds); please enter 0 or more"},
        {"same path", {a}, a, 1, sameFileMessage(a)},
        {"other spelling", {link, a}, otherSpelling, 1, sameFileMessage(otherSpelling)},
        {"symbolic link", {a}, link, 1, sameFileMessage(link)},
        {"hard link", {a}, hardLink, 1, sameFileMessage(hardLink)},
        {"missing input",
         {a, missing},
         missingOtherSpelling,
         1,
         sameFileMessage(missingOtherSpelling)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A link can be the output or one of the inputs; either makes the case depend on it.
        const bool needsLink =
            c.output == link || std::count(c.inputs.begin(), c.inputs.end(), link);
        if (needsLink && !linked) continue;
        host = {};
        output = c.output;
        EXPECT_EQ(merge(c.inputs, c.gap), RunResult::Failed);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        // A refusal comes before the run reports that copying begins, so the controls were never
        // touched and there is nothing to set back.
        EXPECT_TRUE(host.points.empty());
        EXPECT_TRUE(host.endsIdle());
        // The input must be unchanged byte for byte; that it still exists would not show that it
        // was not truncated.
        EXPECT_EQ(readFileBytes(a), original);
        EXPECT_FALSE(fs::exists(dir.path("out.kwx")));
        // The missing input must still be missing, which proves that no output was created under
        // its other spelling.
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST_F(MergeFilesTest, FilesThatCannotBeOpenedStopTheMergeBeforeItBegins) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    // A text that names no file, given as an input path, is treated like any other file that can't
    // be opened.
    const std::string instruction =
        "Press 'Select Files' button to choose the files you want to merge";

    // The sizing pass names the file; the output stays behind, empty, and no control moved.
    EXPECT_EQ(merge({a, instruction}), RunResult::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Cannot open data file '" + instruction + "'"});
    // The output is created before the inputs are sized, which is why a file is found here
    // although no input was copied.
    EXPECT_TRUE(readFileBytes(output).empty());
    EXPECT_TRUE(host.points.empty());
    EXPECT_TRUE(host.ranges.empty());

    host = {};
    // The folder is not there and the merge does not create it, so opening the output fails. The
    // input can be opened, so the message is about the output alone.
    output = dir.path("no-such-folder/merged.kwx");
    EXPECT_EQ(merge({a}), RunResult::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Cannot open merged data file '" + output + "'"});
}

TEST_F(MergeFilesTest, SystemFailuresEndLikeAnErrorAndLeaveTheOutputsNameAsItWas) {
    const std::string a = write("a.kwx", recording().spike(1, 0, 100, {1}));
    const std::string b = write("b.kwx", recording().spike(1, 0, 100, {1}));
    struct Case {
        const char* name;
        io_faults::Call call;
        uint64_t callNumber;
        // The first number is how many bytes the call still lets through, the second the error it
        // sets. {100, 0} is a short write without an error code, which the merge reports with the
        // text for a full disk.
        io_faults::Fault fault;
        std::string message;
    };
    // The reads of the first input alone come before the second's.
    io_faults::arm(io_faults::Call::Read, 0, {});  // counting only
    // This run serves twice: it counts the reads that one input takes, and it leaves a finished
    // file under the output's name.
    ASSERT_EQ(merge({a}), RunResult::Completed);
    const uint64_t readsOfFirst = io_faults::callsSeen(io_faults::Call::Read);
    io_faults::disarm();
    // The failing merges below use the same name, and this content must outlast them. A new output
    // therefore may not replace the old file before it is complete.
    const std::vector<uint8_t> earlier = readFileBytes(output);
    // The output is written once, at the end.
    const Case cases[] = {
        {"read of the second input",
         io_faults::Call::Read,
         readsOfFirst + 1,
         {0, EIO},
         "Cannot read file '" + b + "': " + std::strerror(EIO)},
        {"write of the output",
         io_faults::Call::Write,
         1,
         {100, 0},
         "Cannot write file '" + output + "': " + std::strerror(ENOSPC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        io_faults::arm(c.call, c.callNumber, c.fault);
        EXPECT_EQ(merge({a, b}), RunResult::Failed);
        // Has to come before the files are read back, so that the checks can't meet the fault
        // themselves.
        io_faults::disarm();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        // The failed merge's output goes; the file of the earlier merge stays.
        EXPECT_EQ(readFileBytes(output), earlier);
        expectControlsBack();
    }
}

TEST_F(MergeFilesTest, ACancelledMergeLeavesNothingBehind) {
    auto big = recording();
    // Enough blocks for the bar to move several times, so that the cancellation comes in the
    // middle of copying and not after it.
    for (int i = 0; i < 2000; ++i) big.spike(1, 0, i, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::string a = write("a.kwx", big);
    host.cancelAfterPositions = 3;  // the first 0, then two values of the bar
    // The same file may be listed twice as an input; only the output must differ from them.
    EXPECT_EQ(merge({a, a}), RunResult::Cancelled);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(fs::exists(output));
    // Cancelling goes through the same ending as the other runs: copying is reported as ended and
    // the bar goes back to 0.
    expectControlsBack();
}

}  // namespace
}  // namespace kwx

namespace kwx {
namespace {

// Found by fuzzing: a first file that ends inside its event channel headers
// gave an output whose header announced headers it did not hold, so its blocks
// (markers included) lay where readers expect channel headers.
TEST_F(MergeFilesTest, FilesThatEndInsideTheirHeadersAreRefused) {
    auto full = recording().spike(1, 0, 100, {1});
    auto cut = full.bytes();
    // Ends 10 bytes into the second event channel header, while the counts in the file header
    // still announce both of them and a slow channel header.
    cut.resize(kFileHeaderSize + 2 * kChannelHeaderSize + kEventChannelHeaderSize + 10);
    const std::string whole = write("whole.kwx", full);
    const std::string shortFile = dir.path("short.kwx");
    test::writeFileBytes(shortFile, cut);
    const std::string tiny = dir.path("tiny.kwx");
    // At 100 bytes this file ends inside the file header of 7504 bytes, so there are not even
    // counts to read.
    test::writeFileBytes(tiny, std::vector<uint8_t>(100, 1));

    // The cut file is tried as the first input, whose headers go to the output, and as a later
    // one, whose headers are only skipped or checked.
    for (const auto& inputs :
         {std::vector<std::string>{shortFile, whole}, std::vector<std::string>{whole, shortFile},
          std::vector<std::string>{whole, tiny}}) {
        // One of the two inputs is whole; the message has to name the other, whatever its place in
        // the list.
        const std::string& bad = inputs[0] == whole ? inputs[1] : inputs[0];
        SCOPED_TRACE(bad);
        host = {};
        EXPECT_EQ(merge(inputs), RunResult::Failed);
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"File " + bad +
                                           "\nends inside its headers and cannot be merged"});
        EXPECT_FALSE(fs::exists(output));
        // Unlike an input that can't be opened, this failure comes after copying was reported as
        // begun, so the controls have to be set back.
        expectControlsBack();
    }
}

// A negative event channel count stands for no event channel header: with the
// markers the output holds exactly their two headers and says so.
TEST_F(MergeFilesTest, NegativeEventChannelCountOfTheFirstFile) {
    auto first = KwxBuilder().tickRate(40000).spikeChannels(1).spike(1, 0, 100, {1});
    // Set directly in the header after the blocks were added, since the file is to announce a
    // count that stands for no headers at all.
    first.header().EventChannelCount = -1;
    const std::string a = write("a.kwx", first);
    ASSERT_EQ(merge({a}), RunResult::Completed);
    const auto out = merged();
    // The negative count is taken as 0 before the markers are added: 0 + 2 = 2, where plain
    // addition would give 1 and place the first block one header too early for a reader.
    EXPECT_EQ(out.header.EventChannelCount, 2);
    EXPECT_TRUE(test::countsMatchBlocks(out));
    // The blocks are found where the header says they start, so these stamps also show that the
    // two marker headers and the count agree. The FileStop is one tick past the spike at 100.
    EXPECT_EQ(stamps(out),
              (std::vector<Stamp>{fileStart(0), {kSpikeBlock, 1, 100}, fileStop(101)}));
}

}  // namespace
}  // namespace kwx
