// Windows spellings of one file, which the output guard must see through, and
// what only Windows has: drives and names beyond the classic length limit.
// Built only for Windows (and run under Wine).

#include "formats/file_writer.h"
#include "formats/platform/system_path.h"
#include "operations/internal/free_space.h"
#include "operations/internal/output_guard.h"
#include "operations/save_subset.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using test::TempDir;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withForwardSlashes(std::string text) {
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

TEST(WindowsPaths, SpellingsOfOneFile) {
    TempDir dir;
    fs::create_directory(pathFromUtf8(dir.path("sub")));
    const std::string input = dir.path("in.kwx");
    test::writeFileBytes(input, {1, 2, 3});
    fs::create_hard_link(pathFromUtf8(input), pathFromUtf8(dir.path("hard.kwx")));
    const std::string root = dir.root();  // "C:\users\...\kwxtest-..."
    ASSERT_EQ(root[1], ':');
    const std::string drive = root.substr(0, 2);

    // "C:name" is relative to the drive's current folder.
    const fs::path previous = fs::current_path();
    fs::current_path(pathFromUtf8(root));

    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {upper(input), input, true},
        {root + "\\IN.Kwx", input, true},
        {withForwardSlashes(input), input, true},
        {root + "\\sub\\..\\in.kwx", input, true},
        {root + "/sub/../in.kwx", input, true},
        {drive + "in.kwx", input, true},
        {dir.path("hard.kwx"), input, true},
        {root + "\\in.kwx.bak", input, false},
        // Names that do not exist yet: the place, ignoring case.
        {root + "\\Future.KWX", root + "\\future.kwx", true},
        {root + "\\sub\\..\\FUTURE.kwx", withForwardSlashes(root) + "/future.kwx", true},
        {drive + "future.kwx", root + "\\FUTURE.KWX", true},
        {root + "\\future.kwx", root + "\\sub\\future.kwx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(namesSameFile(c.a, c.b), c.same);
        EXPECT_EQ(namesSameFile(c.b, c.a), c.same);
    }
    fs::current_path(previous);

    // Numbered outputs whose name differs from an input only in case.
    test::writeFileBytes(dir.path("rec_002.ddt"), {9});
    const OutputGuard guard({dir.path("rec_002.ddt")});
    const auto clash = guard.firstNumberedClash(NumberedOutputs{root + "\\REC_", ".DDT", 1, 3});
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->output, root + "\\REC_002.DDT");
}

TEST(WindowsPaths, FreeSpaceOfADrive) {
    TempDir dir;
    const char drive = upper(dir.root()).front();
    EXPECT_NE(freeSpaceForOutput(std::string{drive} + ":\\out\\b"), kUnknownFreeSpace);
    // Only the upper-case letters name a drive.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
    EXPECT_EQ(freeSpaceForOutput(std::string{lower} + ":\\out\\b"), kUnknownFreeSpace);
    EXPECT_EQ(notEnoughSpaceMessage(std::string{drive} + ":\\out\\b"),
              std::string("There is not enough disk space on drive ") + drive);
}

TEST(WindowsPaths, NamesLongerThanTheClassicLimit) {
    TempDir dir;
    std::string folder = dir.root();
    while (folder.size() < 300) folder += "\\a-folder-name-of-forty-characters-------";
    fs::create_directories(systemPath(folder));
    const std::string input = folder + "\\in.kwx";
    const std::string output = folder + "\\out.kwx";
    test::KwxBuilder recording;
    recording.spikeChannels(1).spike(1, 0, 10, {1, 2});
    std::vector<uint8_t> bytes = recording.bytes();
    FileWriter writer;  // the file layer takes such names as they are
    ASSERT_TRUE(writer.create(input));
    writer.write(bytes.data(), bytes.size());
    writer.close();
    SaveSubsetParams p;
    p.sourcePath = input;
    p.destinationPath = output;
    RecordingHost host;
    EXPECT_EQ(SaveSubset(p).run(host), RunResult::Completed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(fs::exists(systemPath(output)));
    EXPECT_TRUE(namesSameFile(output, folder + "\\.\\OUT.KWX"));
    // Removed name by name, each in the form the system takes.
    fs::remove(systemPath(input));
    fs::remove(systemPath(output));
    for (std::string f = folder; f.size() > dir.root().size(); f.resize(f.rfind('\\'))) {
        fs::remove(systemPath(f));
    }
}

}  // namespace
}  // namespace kwx
