// A channel file's own cleanup: what stays on disk when the run lets go of it
// before or after it is kept.

#include "formats/channel_file_output.h"
#include "formats/file_error.h"
#include "formats/io_fault_injection.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kwx {
namespace {

using test::blockHeader;
using test::readFileBytes;
using test::TempDir;

constexpr int32_t kPoints = 4;
constexpr uint64_t kRecord = 8 + 2 * kPoints;

ChannelFileHeader headerFor(int32_t records) {
    ChannelFileHeader header;
    header.Channel = 3;
    header.RecordCount = records;
    header.PointsPerWaveform = kPoints;
    return header;
}

void addWaveforms(ChannelFileOutput& output, int count) {
    const uint8_t samples[2 * kPoints] = {1, 0, 2, 0, 3, 0, 4, 0};
    for (int i = 0; i < count; ++i) {
        output.addWaveform(blockHeader(kSpikeBlock, 3, 0, 100 + i, 1, kPoints), samples, kPoints);
    }
}

// More list entries than are held in memory, so that some reach the disk
// before the run lets go of the file.
TEST(ChannelFileOutput, KeepsWholeRecordsUnlessKept) {
    const int records = static_cast<int>(ChannelFileOutput::kListEntriesPerWrite) + 40;
    struct Case {
        const char* name;
        int added;
        bool listWritten;
        bool kept;
        uint64_t size;
    } cases[] = {
        {"half the records", records / 2, false, false,
         kChannelFileHeaderSize + records / 2 * kRecord},
        {"all records and list, not kept", records, true, false,
         kChannelFileHeaderSize + records * kRecord},
        {"kept", records, true, true, kChannelFileHeaderSize + records * (kRecord + 16)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path("a.kwx003");
        {
            ChannelFileOutput output(OnFailure::KeepWhole);
            ASSERT_TRUE(output.create(path, headerFor(records)));
            addWaveforms(output, c.added);
            EXPECT_EQ(output.hasAllRecords(), c.added == records) << c.name;
            if (c.listWritten) output.writeList();
            if (c.kept) output.keep();
        }
        EXPECT_EQ(readFileBytes(path).size(), c.size) << c.name;
    }
}

TEST(ChannelFileOutput, MoreWaveformsThanCountedAreNotWritten) {
    TempDir dir;
    const std::string path = dir.path("a.kwx003");
    ChannelFileOutput output(OnFailure::KeepWhole);
    ASSERT_TRUE(output.create(path, headerFor(2)));
    addWaveforms(output, 3);
    EXPECT_FALSE(output.hasAllRecords());
    output.writeList();
    output.finish();
    EXPECT_EQ(readFileBytes(path).size(), kChannelFileHeaderSize + 2 * (kRecord + 16));
}

// A header cut short by a full disk: the file is removed. A file that could
// not be created is not touched.
TEST(ChannelFileOutput, WithoutItsHeaderTheFileGoes) {
    TempDir dir;
    const std::string path = dir.path("a.kwx003");
    {
        ChannelFileOutput output(OnFailure::KeepWhole);
        ASSERT_TRUE(output.create(path, headerFor(1)));
        io_faults::arm(io_faults::Call::Write, 1, {100, 0});
        EXPECT_THROW(output.file().flush(), FileError);
    }
    io_faults::disarm();
    EXPECT_FALSE(std::filesystem::exists(path));

    std::filesystem::create_directory(path);
    {
        ChannelFileOutput output(OnFailure::KeepWhole);
        EXPECT_FALSE(output.create(path, headerFor(1)));
    }
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace kwx
