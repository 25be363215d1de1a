// Unmerging: a merge with markers split back into the files it was merged
// from, byte for byte; the nesting of copied markers; refusals with nothing
// written; progress and Ctrl-C.

#include "operations/unmerge_files.h"
#include "formats/byte_order.h"
#include "operations/merge_files.h"
#include "operations/merge_sessions.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/kwx_decoder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::decodeKwx;
using test::KwxBuilder;
using test::readFileBytes;
using test::RecordingHost;
using test::TempDir;

// Every session of a day is recorded with the same settings.
KwxBuilder sessionHeader() {
    // At 1000 ticks/s a merge gap of 1 s is 1000 ticks, which keeps the expected timestamps in
    // these tests easy to work out.
    return KwxBuilder()
        .tickRate(1000)
        .pointsPerWaveform(4)
        .comment("day 1")
        .spikeChannels(2)
        .eventChannels(2)
        .slowChannels(1);
}

// `count` blocks from t = 0 on: spikes of every unit a sorter gives (5 and up
// are not counted), events and continuous samples.
KwxBuilder session(int count, int16_t seed = 0) {
    // Blocks lie 3 ticks apart, so session(5) ends at timestamp 12 and session(0) is headers
    // without blocks. The seed goes into the sample values, so two sessions of the same length
    // still differ and a swap of outputs would be noticed.
    KwxBuilder builder = sessionHeader();
    for (int i = 0; i < count; ++i) {
        const int64_t t = 3 * int64_t{i};
        // In the sessions of 40000 blocks the sum passes 32767 and the cast wraps it. That does no
        // harm, since the values just have to be repeatable.
        const auto v = static_cast<int16_t>(seed + i);
        switch (i % 4) {
            // Here i is a multiple of 4, and i % 7 then runs through 0, 4, 1, 5, 2, 6, 3, which
            // covers units that are counted and units that are not.
            case 0: builder.spike(1, static_cast<int16_t>(i % 7), t, {v, 2, 3, 4}); break;
            case 1: builder.event(2, t); break;
            case 2: builder.continuous(0, t, {v, v, v}); break;
            case 3: builder.spike(2, 0, t, {}); break;
        }
    }
    return builder;
}

// The file as every KWX writer here leaves it: count tables and LastTimestamp
// match its blocks.
std::vector<uint8_t> asWritten(const KwxBuilder& builder) {
    // The builder's own header does not have to agree with its blocks, while unmerged files come
    // with counts made from theirs. Without this step a byte comparison would fail on the header
    // even when the blocks are right.
    std::vector<uint8_t> bytes = builder.bytes();
    const test::DecodedKwx kwx = decodeKwx(bytes);
    KwxFileHeader header = kwx.header;
    // Cleared first because countBlock adds to what is there.
    header.resetCounts();
    for (const auto& block : kwx.blocks) {
        countBlock(header, block.header, static_cast<int32_t>(block.samples.size()));
    }
    header.LastTimestamp = static_cast<double>(test::largestBlockTimestamp(kwx)) + 1.0;
    // Writes over the front of the buffer; channel headers and blocks behind it stay as the
    // builder made them.
    header.encode(bytes.data());
    return bytes;
}

// The blocks and what the header says of them, for outputs whose header
// comes from another file of the merge.
void expectSameBlocksAndCounts(const std::vector<uint8_t>& actual,
                               const std::vector<uint8_t>& expected) {
    const KwxFileHeader a = KwxFileHeader::decode(actual.data());
    const KwxFileHeader e = KwxFileHeader::decode(expected.data());
    // Each side starts at its own data offset, since the two files may have different numbers of
    // channel headers. The form of std::equal with both ends also fails when the lengths differ.
    EXPECT_TRUE(std::equal(actual.begin() + static_cast<ptrdiff_t>(a.dataOffset()), actual.end(),
                           expected.begin() + static_cast<ptrdiff_t>(e.dataOffset()),
                           expected.end()));
    EXPECT_EQ(a.LastTimestamp, e.LastTimestamp);
    // Compares the header from byte 256 to its end. What comes before belongs to the file whose
    // header leads the merge and may differ.
    EXPECT_EQ(std::memcmp(a.raw.data() + 256, e.raw.data() + 256, kFileHeaderSize - 256), 0)
        << "count tables";
}

// Gives the tests a temporary folder and short calls for the cycle of writing inputs, merging them
// and splitting the result. Input files are made by the real MergeFiles, so a change in how it
// places markers shows up here as well. Base names are resolved inside the folder, and outputs are
// numbered from 1.
class Unmerge : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.path(name);
        test::writeFileBytes(path, bytes);
        return path;
    }
    std::string merge(const std::vector<std::string>& inputs, const std::string& name, int32_t gap,
                      bool markers = true) {
        // A host of its own, so the merge leaves no messages, positions or points in the one a
        // test examines after the unmerge.
        RecordingHost host;
        const std::string path = dir.path(name);
        EXPECT_EQ(MergeFiles({inputs, path, gap, markers}).run(host), RunResult::Completed);
        return path;
    }
    RunResult unmerge(const std::string& input, const std::string& base, RecordingHost& host) {
        return UnmergeFiles({input, dir.path(base)}).run(host);
    }
    std::string output(const std::string& base, int number) const {
        // Asks the operation for the name instead of spelling out the pattern, so the tests hold
        // when the pattern changes.
        return UnmergeFiles::outputName(dir.path(base), number);
    }
    // Two files of over 1 MiB each, so that the progress moves many times.
    std::string bigMerge(std::vector<uint8_t>& firstFile) {
        // Handed back through the reference, because the cancel test compares the first output
        // with it.
        firstFile = asWritten(session(40000, 1));
        return merge({write("a.kwx", firstFile), write("b.kwx", asWritten(session(40000, 2)))},
                     "merged.kwx", 1);
    }

    TempDir dir;
};

struct RoundTripCase {
    const char* name;
    int32_t gapSeconds;
    std::vector<int> blockCounts;  // one file each
    // The default lets the other cases leave it out; the last case sets 2 to get markers that
    // carry a waveform.
    int32_t eventWaveformMode = 0;
};

TEST_F(Unmerge, GivesBackEveryMergedFileByteForByte) {
    // At 1000 ticks/s the gap of 6000000 s is 6000000000 ticks, more than the 4294967296 that fit
    // in 32 bits. Splitting then has to subtract across the high part of the timestamp too.
    const RoundTripCase cases[] = {
        // The first block of a file shares the timestamp of the last block before it.
        {"gap 0", 0, {9, 6, 5}},
        {"gap 1", 1, {9, 6, 5}},
        {"a gap that carries the timestamps past 32 bits", 6000000, {9, 6, 5}},
        {"one-block files", 1, {1, 1, 1}},
        {"empty files first, in the middle and last", 2, {0, 5, 0, 3, 0}},
        {"one file", 1, {7}},
        {"markers with a zero waveform", 1, {9, 6}, 2},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> inputs;
        std::vector<std::vector<uint8_t>> originals;
        for (size_t k = 0; k < c.blockCounts.size(); ++k) {
            // The inputs of one case get seeds 0, 100, 200 and so on, so a block that ends up in
            // the wrong output changes its bytes.
            KwxBuilder builder = session(c.blockCounts[k], static_cast<int16_t>(100 * k));
            // Set before asWritten, which encodes the header into the bytes that serve both as
            // input and as expected output.
            builder.header().EventWaveformMode = c.eventWaveformMode;
            originals.push_back(asWritten(builder));
            inputs.push_back(write("in" + std::to_string(k) + ".kwx", originals.back()));
        }
        const std::string merged = merge(inputs, "merged.kwx", c.gapSeconds);

        RecordingHost host;
        ASSERT_EQ(unmerge(merged, "out", host), RunResult::Completed);
        EXPECT_TRUE(host.messages.empty());
        for (size_t k = 0; k < originals.size(); ++k) {
            EXPECT_EQ(readFileBytes(output("out", static_cast<int>(k) + 1)), originals[k]) << k;
        }
        // One output more than there were inputs would mean that a file was split once too often,
        // for example at an empty session.
        EXPECT_FALSE(fs::exists(output("out", static_cast<int>(originals.size()) + 1)));
        // The cases share the folder. The case with five files would otherwise leave out number 2
        // behind, and the one-file case after it would fail the check above.
        for (const auto& entry : fs::directory_iterator(dir.root())) fs::remove(entry.path());
    }
}

// Merge keeps the 40 bits it writes; unmerge gives those back.
TEST_F(Unmerge, GivesBackTheFortyBitsMergeKept) {
    KwxBuilder a = sessionHeader();
    // The high part 0x0102 needs more than 8 bits. The merge stores the low 40 bits of the
    // timestamp, so 0x02 is left and the 0x01 is lost for good.
    a.spike(1, 0, (int64_t{0x0102} << 32) + 7, {1, 2, 3, 4}).event(1, 9);
    KwxBuilder cut = sessionHeader();
    cut.spike(1, 0, (int64_t{0x02} << 32) + 7, {1, 2, 3, 4}).event(1, 9);
    const std::string b = write("b.kwx", asWritten(session(4)));
    const std::string merged = merge({write("a.kwx", asWritten(a)), b}, "merged.kwx", 1);

    RecordingHost host;
    ASSERT_EQ(unmerge(merged, "out", host), RunResult::Completed);
    // Compared with the cut recording and not with the original. This covers LastTimestamp as
    // well, which has to follow from the timestamps as they now stand in the blocks.
    EXPECT_EQ(readFileBytes(output("out", 1)), asWritten(cut));
    EXPECT_EQ(readFileBytes(output("out", 2)), readFileBytes(b));
}

// No channel header but the two markers: the outputs are the bare file header and blocks.
TEST_F(Unmerge, GivesBackRecordingsWithoutChannelHeaders) {
    // The spike names channel 1 although no channel is declared, so the merge and the split must
    // not depend on a matching channel header. The second file has no block at all.
    const auto a = asWritten(KwxBuilder().spike(1, 0, 5, {1, 2}));
    const auto b = asWritten(KwxBuilder());
    const std::string merged = merge({write("a.kwx", a), write("b.kwx", b)}, "merged.kwx", 0);
    RecordingHost host;
    ASSERT_EQ(unmerge(merged, "out", host), RunResult::Completed);
    EXPECT_EQ(readFileBytes(output("out", 1)), a);
    EXPECT_EQ(readFileBytes(output("out", 2)), b);
}

// innerFirst decides whether the inner merge is the first or second input of the outer one, and
// with that whose header the outer file takes over. The two gaps are in seconds.
struct NestedCase {
    const char* name;
    bool innerFirst;
    int32_t innerGap;
    int32_t outerGap;
};

// The markers an inner merge brings are copied as its events: they stay in
// its session, and unmerging that session again gives its own files back.
TEST_F(Unmerge, KeepsTheMarkersOfAnInnerMergeWithItsSession) {
    const NestedCase cases[] = {
        {"inner merge first, the same gap (the markers alone cannot tell)", true, 1, 1},
        {"inner merge first, gap 0 inside", true, 0, 2},
        {"inner merge last, the same gap", false, 1, 1},
        {"inner merge last, gap 0 outside", false, 3, 0},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = asWritten(session(9, 1));
        const auto b = asWritten(session(0));
        const auto d = asWritten(session(6, 3));
        // An empty file last: with a gap its FileStart lies past every other block.
        const std::string emptyFile = write("b.kwx", b);
        // The inner merge has four sessions, two of them empty. Its markers must survive as
        // ordinary events when the outer merge is split.
        const std::string inner = merge(
            {write("a.kwx", a), emptyFile, write("d.kwx", d), emptyFile}, "inner.kwx", c.innerGap);
        const auto innerBytes = readFileBytes(inner);
        const auto e = asWritten(session(5, 4));
        const std::string other = write("e.kwx", e);
        const std::string outer =
            merge(c.innerFirst ? std::vector{inner, other} : std::vector{other, inner}, "outer.kwx",
                  c.outerGap);

        RecordingHost host;
        ASSERT_EQ(unmerge(outer, "out", host), RunResult::Completed);
        // Two outputs, one for each input of the outer merge. Splitting at the inner markers as
        // well would give five.
        EXPECT_FALSE(fs::exists(output("out", 3)));
        // Outputs follow the order of the merge, so the numbers swap when the inner merge comes
        // last.
        const std::string innerAgain = output("out", c.innerFirst ? 1 : 2);
        const std::string otherAgain = output("out", c.innerFirst ? 2 : 1);
        if (c.innerFirst) {
            // Byte for byte, which includes the marker channels in its header and the inner
            // markers among its blocks.
            EXPECT_EQ(readFileBytes(innerAgain), innerBytes);  // its header leads the merge
            expectSameBlocksAndCounts(readFileBytes(otherAgain), e);
        } else {
            EXPECT_EQ(readFileBytes(otherAgain), e);
            // As second input the inner merge gets the header of the other file, so just its
            // blocks and the counts made from them can be compared.
            expectSameBlocksAndCounts(readFileBytes(innerAgain), innerBytes);
        }

        // A later file's header does not reach the merge: only a first one can be unmerged again.
        if (c.innerFirst) {
            // The output of the first split serves as input of the second, which has to return the
            // four files in their old order, the empty ones included.
            ASSERT_EQ(unmerge(innerAgain, "again", host), RunResult::Completed);
            EXPECT_EQ(readFileBytes(output("again", 1)), a);
            EXPECT_EQ(readFileBytes(output("again", 2)), b);
            EXPECT_EQ(readFileBytes(output("again", 3)), d);
            EXPECT_EQ(readFileBytes(output("again", 4)), b);
        }
        EXPECT_TRUE(host.messages.empty());
        for (const auto& entry : fs::directory_iterator(dir.root())) fs::remove(entry.path());
    }
}

// A recording whose last two event channels are the merge's markers, and
// whose blocks are whatever a case needs.
KwxBuilder markedRecording() { return sessionHeader().eventChannels(3); }

// Turns the last two event channel headers into FileStart and FileStop by editing the bytes. The
// recording needs at least two event channels, otherwise the offset would point before the event
// headers.
std::vector<uint8_t> withMarkerChannels(const KwxBuilder& builder) {
    std::vector<uint8_t> bytes = builder.bytes();
    const KwxFileHeader h = builder.header();
    // Spike channel headers follow the file header, and event channel headers follow those. With 2
    // spike and 3 event channels this skips both spike headers and one event header.
    const size_t at = kFileHeaderSize +
                      kChannelHeaderSize * static_cast<size_t>(h.SpikeChannelCount) +
                      kEventChannelHeaderSize * static_cast<size_t>(h.EventChannelCount - 2);
    for (const auto& [offset, name, channel] :
         {std::tuple{at, "FileStart", 200},
          std::tuple{at + kEventChannelHeaderSize, "FileStop", 201}}) {
        // The name field is 32 bytes. It is cleared first so that nothing of the builder's longer
        // or shorter name remains behind the new one.
        std::memset(bytes.data() + offset, 0, 32);
        std::memcpy(bytes.data() + offset, name, std::strlen(name));
        // The channel number sits right after the name. Events on 200 and 201 in the cases below
        // count as markers because of these two values.
        storeI32(bytes.data() + offset + 32, channel);
    }
    return bytes;
}

// Exactly one of reason and blockMessage is filled in a case. The test takes an empty reason as
// the sign to expect blockMessage as it stands, without the line that names the file.
struct RefusalCase {
    const char* name;
    std::function<void(KwxBuilder&)> blocks;
    std::string reason;  // after "File <path>\ncannot be split: "; empty: a block check's message
    std::string blockMessage = {};
};

TEST_F(Unmerge, RefusesWhatIsNotAMergeWithMarkersAndWritesNothing) {
    // The file without blocks ends where the first block will begin, so its size is that offset.
    const uint64_t first = withMarkerChannels(markedRecording()).size();
    const auto at = [&](int blocksBefore) {
        // Counts 16 bytes a block, which holds as long as the blocks before the position have no
        // samples. A case that adds samples to an earlier block needs another offset.
        return std::to_string(first + 16 * static_cast<uint64_t>(blocksBefore));
    };
    const RefusalCase cases[] = {
        {"a block before the first FileStart",
         [](KwxBuilder& b) { b.spike(1, 0, 5, {}).event(200, 0).event(201, 6); },
         "the block at file position " + at(0) +
             " lies outside the FileStart and FileStop events of the merge"},
        {"a block between two files",
         [](KwxBuilder& b) {
             // The event on channel 1 is the third block, after the first FileStop and before the
             // next FileStart, so it belongs to no file; two blocks precede it.
             b.event(200, 0).event(201, 1).event(1, 1).event(200, 5).event(201, 6);
         },
         "the block at file position " + at(2) +
             " lies outside the FileStart and FileStop events of the merge"},
        {"a FileStop without its FileStart",
         [](KwxBuilder& b) { b.event(200, 0).event(201, 1).event(201, 2); },
         "the block at file position " + at(2) +
             " lies outside the FileStart and FileStop events of the merge"},
        {"a FileStart without its FileStop",
         [](KwxBuilder& b) { b.event(200, 0).event(201, 1).event(200, 5).spike(1, 0, 6, {}); },
         "the FileStart event at file position " + at(2) + " has no FileStop"},
        {"an inner pair left open",
         [](KwxBuilder& b) { b.event(200, 0).event(200, 0).spike(1, 0, 6, {}).event(201, 7); },
         "the FileStart event at file position " + at(0) + " has no FileStop"},
        {"the gap between files changes",
         [](KwxBuilder& b) {
             // The first file ends with a largest timestamp of 4 and its FileStop is one tick
             // later, at 5.
             b.event(200, 0).spike(1, 0, 4, {}).event(201, 5);
             // This FileStart is 4 + 1000, a gap of 1 s, which sets the distance from a FileStop
             // to the next FileStart at 999 ticks.
             b.event(200, 1004).spike(1, 0, 1006, {}).event(201, 1007);
             // By the same gap the third file would start at 1006 + 1000 = 2006. It starts at
             // 1009, just 2 ticks after the FileStop at 1007, and six blocks come before it.
             b.event(200, 1009).event(201, 1007);
         },
         "the FileStart event at file position " + at(6) +
             " does not follow its FileStop by the same gap as the other files"},
        {"no blocks", [](KwxBuilder&) {}, "it holds no FileStart event"},
        {"an unsorted spike, which the merge never writes",
         [](KwxBuilder& b) { b.event(200, 0).spike(1, -1, 5, {}).event(201, 6); }, "",
         "Invalid unit number -1 at file position " + at(2)},
        {"a block size out of range",
         [](KwxBuilder& b) {
             // One waveform of 513 words is one above the largest size accepted. The reported
             // position is after the header of the second block, hence two times 16 bytes.
             b.event(200, 0).block(test::blockHeader(kSpikeBlock, 1, 0, 5, 1, 513)).event(201, 6);
         },
         "", "Invalid buffer size 513 at file position " + at(2)},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        KwxBuilder builder = markedRecording();
        // Adds the blocks of the case to a fresh recording. The marker channels are put in
        // afterwards, on the finished bytes.
        c.blocks(builder);
        const std::string input = write("rec.kwx", withMarkerChannels(builder));
        RecordingHost host;
        EXPECT_EQ(unmerge(input, "out", host), RunResult::Failed);
        const std::string expected =
            c.reason.empty() ? c.blockMessage : "File " + input + "\ncannot be split: " + c.reason;
        EXPECT_EQ(host.messages, std::vector<std::string>{expected});
        // Refusals are found in the first walk over the blocks, so neither an output nor the start
        // of copying may appear.
        EXPECT_FALSE(fs::exists(output("out", 1)));
        EXPECT_TRUE(host.endsIdle());
        EXPECT_FALSE(host.reachedPoint(RunPoint::CopyingBegins));
    }
}

TEST_F(Unmerge, RefusesFilesWithoutTheMarkerChannels) {
    const std::string a = write("a.kwx", asWritten(session(5)));
    // 100 bytes are fewer than the file header takes, so no channel count can be relied on and the
    // message is about the headers, not about missing markers.
    const std::string cut = write("cut.kwx", std::vector<uint8_t>(100, 0));
    // A real merge, made without markers. It has to be refused just like a recording that was
    // never merged.
    const std::string plain = merge({a, a}, "plain.kwx", 1, false);
    for (const std::string& input : {a, plain}) {
        RecordingHost host;
        EXPECT_EQ(unmerge(input, "out", host), RunResult::Failed);
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"File " + input +
                                           "\ncannot be split: it has no FileStart and FileStop "
                                           "event channels: it is not a merged file with markers"});
    }
    RecordingHost host;
    EXPECT_EQ(unmerge(cut, "out", host), RunResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{
                                 "File " + cut + "\ncannot be split: it ends inside its headers"});
    // A separate host, because the expected list holds the one message of this run.
    RecordingHost missing;
    EXPECT_EQ(unmerge(dir.path("none.kwx"), "out", missing), RunResult::Failed);
    EXPECT_EQ(missing.messages, std::vector<std::string>{"Cannot open merged data file '" +
                                                         dir.path("none.kwx") + "'"});
    EXPECT_FALSE(fs::exists(output("out", 1)));
}

TEST_F(Unmerge, ReportsProgressOverBothWalksAndFramesTheRun) {
    std::vector<uint8_t> a;
    const std::string merged = bigMerge(a);
    RecordingHost host;
    ASSERT_EQ(unmerge(merged, "out", host), RunResult::Completed);
    EXPECT_EQ(host.ranges, (std::vector<std::pair<int, int>>{{0, UnmergeFiles::kProgressRange}}));
    ASSERT_GE(host.positions.size(), 3u);
    // The last value is left out since it returns to 0. Equal neighbours are allowed here, which
    // suits the 0 that may come again when the first walk begins.
    EXPECT_TRUE(std::is_sorted(host.positions.begin(), host.positions.end() - 1));
    // Near the top and not exactly on it: the two walks share one range, and the value must not
    // start over between them.
    EXPECT_GE(host.positions[host.positions.size() - 2], 990);
    EXPECT_EQ(host.positions.back(), 0);
    // Pending events go through just before each new value (how a dialog's
    // Cancel click reaches the run); the zeros that frame the walks are not values.
    EXPECT_EQ(host.dispatches, static_cast<int>(host.positions.size()) - 2);
    for (size_t i = 1; i < host.log.size(); ++i) {
        // A match at index 0 makes rfind a test for the beginning of the string. The loop starts
        // at 1 so that the entry before it exists.
        if (host.log[i].rfind("position ", 0) == 0 && host.log[i] != "position 0") {
            EXPECT_EQ(host.log[i - 1], "dispatch") << i;
        }
    }
    EXPECT_EQ(host.statusTexts,
              (std::vector<std::string>{"Finding the sessions", "Writing " + output("out", 1),
                                        "Writing " + output("out", 2)}));
    // Copying begins and ends once for the whole run, not once for each output.
    EXPECT_EQ(host.points, (std::vector<RunPoint>{RunPoint::CopyingBegins, RunPoint::CopyingEnds}));
    EXPECT_TRUE(host.endsIdle());
}

// Ctrl-C while the second file is written: the first stays whole, the second goes.
TEST_F(Unmerge, CancelKeepsOnlyTheFinishedFiles) {
    std::vector<uint8_t> a;
    const std::string merged = bigMerge(a);
    const std::string second = output("out", 2);
    for (const bool whileFinding : {true, false}) {
        SCOPED_TRACE(whileFinding ? "while finding the sessions" : "while writing the second");
        RecordingHost host;
        // The condition is asked during the run. In the first round it is true at once, so the run
        // stops in the walk that looks for sessions; in the second it turns true when the status
        // names the second output.
        host.cancelWhen = [&](const RecordingHost& h) {
            return whileFinding || h.lastStatus() == "Writing " + second;
        };
        EXPECT_EQ(unmerge(merged, "out", host), RunResult::Cancelled);
        // When cancelled while finding, not even the first output may exist, because files are
        // created after that walk.
        EXPECT_EQ(fs::exists(output("out", 1)), !whileFinding);
        if (!whileFinding) {
            // The first output was complete before the cancel, so it has to equal its original and
            // not just be present.
            EXPECT_EQ(readFileBytes(output("out", 1)), a);
        }
        // The file being written at the time of the cancel is removed, since a partial session
        // could be mistaken for a whole one.
        EXPECT_FALSE(fs::exists(second));
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(host.endsIdle());
    }
}

TEST(MergeSessions, SurveyNamesEachFileWhereItStartsAndStops) {
    TempDir dir;
    const std::string a = dir.path("a.kwx");
    const std::string b = dir.path("b.kwx");
    test::writeFileBytes(a, asWritten(session(5)));  // largest timestamp 12
    test::writeFileBytes(b, asWritten(session(0)));
    RecordingHost host;
    const std::string merged = dir.path("m.kwx");
    // The gap of 2 s is 2000 ticks. File a appears twice with the empty b between them.
    ASSERT_EQ(MergeFiles({{a, b, a}, merged, 2, true}).run(host), RunResult::Completed);

    MergeSurvey survey;
    surveyMergeSessions(merged, survey);
    // The sessions are meaningful when the survey ended with Found, so this is asserted before
    // they are read.
    ASSERT_EQ(survey.end, SurveyEnd::Found);
    ASSERT_EQ(survey.sessions.size(), 3u);
    const auto span = [](const MergeSession& s) {
        return std::tuple{s.start, s.stop, s.blockCount};
    };
    // Starts at 0; the largest timestamp is 12, so the FileStop lies at 13. The five blocks do not
    // include the markers.
    EXPECT_EQ(span(survey.sessions[0]), (std::tuple<int64_t, int64_t, uint64_t>{0, 13, 5}));
    // The empty file starts at 12 + 2000 = 2012, but its FileStop stays at 13, one past the
    // largest timestamp so far. A stop below its start is therefore valid for a session without
    // blocks.
    EXPECT_EQ(span(survey.sessions[1]), (std::tuple<int64_t, int64_t, uint64_t>{2012, 13, 0}));
    // The empty file did not raise the largest timestamp, so this start is 12 + 2000 = 2012 once
    // more. Its last block moves to 2012 + 12 = 2024, which puts the stop at 2025.
    EXPECT_EQ(span(survey.sessions[2]), (std::tuple<int64_t, int64_t, uint64_t>{2012, 2025, 5}));
}

}  // namespace
}  // namespace kwx
