// A KWX file copied as stored: finished, it is what was written (the header
// as last written); unfinished, it leaves what its policy says, with "whole"
// meaning its headers and whole blocks under the header as written.

#include "formats/kwx_copy_output.h"
#include "formats/file_reader.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::KwxBuilder;

// Each case writes inside a scope of its own, so the output is destroyed before the disk is looked
// at. Without finish() it is that destruction which applies the policy.
TEST(KwxCopyOutput, WhatStaysOnDisk) {
    KwxBuilder recording;
    recording.spikeChannels(2).eventChannels(1).slowChannels(1);
    recording.spike(1, 0, 10, {1, 2, 3}).event(1, 20).continuous(0, 30, {4, 5, 6, 7});
    const std::vector<uint8_t> whole = recording.bytes();
    const KwxFileHeader header = KwxFileHeader::decode(whole.data());
    // The counts in the header decide where the channel headers end, so this is both the offset of
    // the first block and the length that copying the sections must reach.
    const uint64_t firstBlock = header.dataOffset();
    // Fewer bytes than the 16 of a block header, so the tail can't pass for a whole block.
    const uint64_t cutBlockBytes = 5;  // a block the failure cut short

    enum class Writes { HeaderOnly, BlocksAndAPart };
    struct Case {
        const char* name;
        OnFailure policy;
        Writes writes;
        bool finish;
        // A size of 0 and no size are different results: an emptied file still exists, a removed
        // one does not.
        std::optional<uint64_t> size;  // nothing: the file is gone
    };
    const Case cases[] = {
        {"finished: as written", OnFailure::Remove, Writes::BlocksAndAPart, true,
         whole.size() + cutBlockBytes},
        {"unfinished: headers and whole blocks", OnFailure::KeepWhole, Writes::BlocksAndAPart,
         false, whole.size()},
        {"unfinished: the same, either policy", OnFailure::KeepWholeOrEmpty, Writes::BlocksAndAPart,
         false, whole.size()},
        {"unfinished without its sections, removed", OnFailure::KeepWhole, Writes::HeaderOnly,
         false, std::nullopt},
        {"unfinished without its sections, emptied", OnFailure::KeepWholeOrEmpty,
         Writes::HeaderOnly, false, 0},
        {"unfinished, nothing kept", OnFailure::Remove, Writes::BlocksAndAPart, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string input = dir.path("in.kwx");
        const std::string path = dir.path("out.kwx");
        recording.writeTo(input);
        FileReader source;
        ASSERT_TRUE(source.open(input));
        // The sections are copied from where the source stands, so it has to stand just past the
        // file header, which writeHeader supplies instead.
        source.seek(kFileHeaderSize);
        {
            KwxCopyOutput output(c.policy);
            ASSERT_TRUE(output.create(path));
            output.writeHeader(header);
            if (c.writes == Writes::BlocksAndAPart) {
                EXPECT_EQ(output.copyChannelSections(source), firstBlock);
                output.write(whole.data() + firstBlock, whole.size() - firstBlock);
                // Repeats the first 5 bytes of the first block after the whole ones. A finished
                // file keeps them, while both keeping policies cut them off.
                output.write(whole.data() + firstBlock, cutBlockBytes);
                EXPECT_EQ(output.length(), whole.size() + cutBlockBytes);
            }
            if (c.finish) output.finish();
        }
        ASSERT_EQ(fs::exists(path), c.size.has_value());
        if (!c.size) continue;
        // What was written, up to the size that stays.
        std::vector<uint8_t> expected = whole;
        // The expected bytes are the whole recording plus the 5 extra ones, then cut to the size
        // of the case: whole.size() + 5 keeps all of it, whole.size() drops the tail, 0 leaves
        // nothing.
        expected.insert(expected.end(), whole.begin() + static_cast<long>(firstBlock),
                        whole.begin() + static_cast<long>(firstBlock + cutBlockBytes));
        expected.resize(*c.size);
        EXPECT_EQ(test::readFileBytes(path), expected);
    }
}

// The counts known only at the end go into the header just before finish().
TEST(KwxCopyOutput, ARewrittenHeaderIsTheOneFinished) {
    KwxBuilder recording;
    recording.event(1, 20);
    const std::vector<uint8_t> original = recording.bytes();
    KwxFileHeader header = KwxFileHeader::decode(original.data());
    test::TempDir dir;
    const std::string path = dir.path("out.kwx");
    KwxCopyOutput output(OnFailure::Remove);
    ASSERT_TRUE(output.create(path));
    output.writeHeader(header);
    output.write(original.data() + kFileHeaderSize, original.size() - kFileHeaderSize);
    // The header values differ from those first written; 21 is one past the event's tick of 20.
    header.EventCounts[1] = 1;
    header.LastTimestamp = 21;
    // The header is replaced in place, so the length must not grow and the block bytes already
    // written must stay as they are.
    output.rewriteHeader(header);
    EXPECT_EQ(output.length(), original.size());
    output.finish();
    std::vector<uint8_t> expected = original;
    // Encoding over the start of the copy changes only the header bytes; everything behind them is
    // compared with the original.
    header.encode(expected.data());
    EXPECT_EQ(test::readFileBytes(path), expected);
}

}  // namespace
}  // namespace kwx
