// The file layer against the system: exclusive access, positions beyond
// 4 GiB, and names outside ASCII. The same tests run on Linux and, built for
// Windows, under Wine.

#include "formats/exclusive_file.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/platform/creation_time.h"
#include "formats/platform/system_path.h"
#include "operations/internal/output_guard.h"
#include "operations/merge_file_list.h"
#include "operations/save_subset.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::KwxBuilder;
using test::RecordingHost;
using test::TempDir;

// Checks the file classes on real files in a temporary folder: a file held open refuses a second
// open, offsets above 32 bits reach the right bytes, and names outside ASCII survive the way to
// the system and back. Opens in these tests return false when refused, so the tests check that
// value before using the object. The recording built here, 50 short spikes alternating between
// channels 1 and 2, feeds the test of names, which sends it through a complete subset run.
KwxBuilder smallRecording() {
    KwxBuilder builder;
    builder.spikeChannels(2);
    for (int i = 0; i < 50; ++i)
        builder.spike(static_cast<int16_t>(1 + i % 2), 0, 100 * i, {1, 2, 3});
    return builder;
}

TEST(SystemFiles, AHeldFileRefusesEveryOtherOpenAndKeepsItsBytes) {
    TempDir dir;
    const std::string held = dir.path("held.kwx");
    test::writeFileBytes(held, {1, 2, 3, 4});
    FileReader reader;
    ASSERT_TRUE(reader.open(held));

    struct Case {
        const char* name;
        std::string path;
        OpenMode mode;
    };
    // Two of the modes and the other spelling would create the file, which empties it. The refusal
    // therefore has to come before the system gets to truncate anything.
    const Case cases[] = {
        {"read", held, OpenMode::Read},
        {"create", held, OpenMode::CreateWrite},
        {"create for reading back", held, OpenMode::CreateReadWrite},
        {"another spelling", dir.root() + "/./held.kwx", OpenMode::CreateWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExclusiveFile other;
        EXPECT_FALSE(other.open(c.path, c.mode));
    }
    // Released before the bytes are read back, since the test expects the held file to refuse even
    // a plain read.
    reader.close();
    EXPECT_EQ(test::readFileBytes(held), (std::vector<uint8_t>{1, 2, 3, 4}));

    // Once it is closed the file is free again; creating it empties it.
    ExclusiveFile again;
    ASSERT_TRUE(again.open(held, OpenMode::CreateWrite));
    again.close();
    EXPECT_TRUE(test::readFileBytes(held).empty());
    // A folder has to be refused as well, even though its path exists.
    ExclusiveFile folder;
    EXPECT_FALSE(folder.open(dir.root(), OpenMode::Read));
}

TEST(SystemFiles, PositionsBeyondFourGigabytes) {
    TempDir dir;
    const std::string path = dir.path("large.bin");
    constexpr uint64_t kFourGiB = uint64_t{1} << 32;
    // Just past 4 GiB and odd. If the position were cut to 32 bits, the marker would land at
    // offset 4099 instead.
    const uint64_t far = kFourGiB + 4096 + 3;
    const uint8_t marker[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
    {
        // Written past the end: the gap stays a hole where the file system
        // has them, so the test costs no disk space.
        ExclusiveFile file;
        ASSERT_TRUE(file.open(path, OpenMode::CreateReadWrite));
        file.writeAt(far, marker, sizeof marker);
        // The length counts from the start of the file, gap included, so 5 marker bytes at this
        // offset give far + 5.
        EXPECT_EQ(file.length(), far + sizeof marker);
        uint8_t back[sizeof marker] = {};
        EXPECT_EQ(file.readAt(far, back, sizeof back), sizeof back);
        EXPECT_EQ(std::memcmp(back, marker, sizeof marker), 0);
        // Cuts inside the marker: two of its five bytes remain, which the reader below relies on.
        file.truncate(far + 2);
        EXPECT_EQ(file.length(), far + 2);
    }
    FileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.length(), far + 2);
    // One byte before the marker. The 8-byte read then gets one zero from the gap and the two
    // remaining marker bytes, 3 in total.
    reader.seek(far - 1);
    uint8_t tail[8] = {};
    EXPECT_EQ(reader.read(tail, sizeof tail), 3u);  // the end comes first
    EXPECT_EQ(tail[0], 0);
    EXPECT_EQ(tail[1], marker[0]);
    EXPECT_EQ(tail[2], marker[1]);
    reader.close();

    FileWriter writer;
    // Creating the file again empties it, so the length checked below comes from this write alone.
    ASSERT_TRUE(writer.create(path, OpenMode::CreateReadWrite));
    writer.seek(kFourGiB + 1);
    writer.write(marker, sizeof marker);
    writer.flush();
    EXPECT_EQ(writer.length(), kFourGiB + 1 + sizeof marker);
    // Gives back the large length before the file is removed.
    writer.truncate(0);
    writer.close();
    fs::remove(pathFromUtf8(path));
}

TEST(SystemFiles, NamesOutsideAscii) {
    TempDir dir;
    const std::string input = dir.path("Aufnahme-äöü-β.kwx");
    const std::string output = dir.path("результат-日本.kwx");
    smallRecording().writeTo(input);

    SaveSubsetParams p;
    p.sourcePath = input;
    p.destinationPath = output;
    RecordingHost host;
    ASSERT_EQ(SaveSubset(p).run(host), RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    // Sizes are compared and not bytes, because the subset recounts the header tables. Equal sizes
    // show that the default parameters kept the blocks.
    EXPECT_EQ(test::readFileBytes(output).size(), test::readFileBytes(input).size());

    // Listed by the folder under the same names, in UTF-8.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pathFromUtf8(dir.root()))) {
        names.push_back(utf8FromPath(entry.path().filename()));
    }
    // Folders list their entries in no fixed order. Sorted by UTF-8 bytes, the name beginning with
    // an ASCII letter comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Aufnahme-äöü-β.kwx", "результат-日本.kwx"}));

    EXPECT_TRUE(creationTimeSeconds(output));
    // Has to recognise one file under two spellings, and on the next line to tell two existing
    // files apart.
    EXPECT_TRUE(namesSameFile(output, dir.root() + "/./результат-日本.kwx"));
    EXPECT_FALSE(namesSameFile(output, input));
}

}  // namespace
}  // namespace kwx
