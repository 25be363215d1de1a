// The life of an output's file: written under a temporary name beside the
// output, it takes the output's name only when it is finished or kept; until
// then, and when it is removed, the name holds what it held before. A file
// under the name that another open holds is refused, as before.

#include "formats/output_file.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/io_fault_injection.h"
#include "formats/temporary_name.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A missing name gives nullopt and an empty file gives "", so the tests can tell a removed output
// from an emptied one. Binary mode keeps the bytes as they are on Windows.
std::optional<std::string> contentsOf(const std::string& path) {
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, so the bytes are written and the
// file is closed on return. A stream left open here would be another open holding the name when
// create() runs.
void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Directory iteration has no promised order, hence the sort before names are compared as vectors.
// Names starting with a dot are listed too, so a leftover temporary file would show up.
std::vector<std::string> namesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.root())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write(OutputFile& file, const std::string& bytes) {
    file.writer().write(bytes.data(), bytes.size());
}

TEST(OutputFile, TheNameHoldsTheEarlierFileOrTheWholeOutput) {
    // Whole: the first 4 bytes, the headers and units of a format.
    const OutputFile::WholeLength firstFour = [](const std::string&) { return uint64_t{4}; };
    // An empty optional means that no length is whole, which the policies answer differently:
    // KeepWhole leaves the name alone, KeepWholeOrEmpty leaves an empty file.
    const OutputFile::WholeLength nothingWhole = [](const std::string&) {
        return std::optional<uint64_t>();
    };
    struct Case {
        const char* name;
        OnFailure policy;
        bool finish;
        bool keep;
        const OutputFile::WholeLength* whole;
        // Nullopt means the output leaves nothing of its own, so over an earlier file the expected
        // contents become "earlier".
        std::optional<std::string> afterOverAbsent;  // what the name holds when it held nothing
    };
    // The whole part of "new bytes" is its first 4 bytes, "new " with the space. The removed case
    // passes the same length of 4, which shows that Remove drops even a whole part.
    const Case cases[] = {
        {"finished", OnFailure::Remove, true, false, nullptr, "new bytes"},
        {"kept, then abandoned", OnFailure::Remove, false, true, nullptr, "new bytes"},
        {"abandoned, removed", OnFailure::Remove, false, false, &firstFour, std::nullopt},
        {"abandoned, whole part kept", OnFailure::KeepWhole, false, false, &firstFour, "new "},
        {"abandoned, nothing whole", OnFailure::KeepWhole, false, false, &nothingWhole,
         std::nullopt},
        {"abandoned, emptied", OnFailure::KeepWholeOrEmpty, false, false, &nothingWhole, ""},
    };
    for (const Case& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? ", over an earlier file" : ""));
            // A new folder for each round, so namesIn() sees what this round left and nothing
            // older.
            TempDir dir;
            const std::string path = dir.path("out.kwx");
            if (earlier) put(path, "earlier");
            OutputFile file(c.policy);
            ASSERT_TRUE(file.create(path));
            // Beside the output, hidden, saying whose it is.
            EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), fs::path(path).parent_path());
            EXPECT_TRUE(std::regex_match(fs::path(file.temporaryPath()).filename().string(),
                                         std::regex(R"(\.out\.kwx\.kwxutil-[0-9a-f]{16}\.part)")));
            write(file, "new bytes");
            // Pushes out what the writer may still buffer, so the checks below see the name
            // untouched even after bytes have gone to the file.
            file.writer().flush();
            // Held, the earlier file cannot be read on Windows: its size tells.
            EXPECT_EQ(fs::exists(path), earlier);
            // The sizes differ, 7 bytes for "earlier" against 9 for "new bytes", so the size is
            // enough to tell which file holds the name.
            if (earlier) {
                EXPECT_EQ(fs::file_size(path), 7u)
                    << "the name is untouched while the output is written";
            }
            // No case sets both keep and finish, so a kept file always goes on to abandon(), which
            // must then leave "new bytes" in place.
            if (c.keep) file.keep();
            if (c.finish) {
                file.finish();
            } else {
                // Without a function in the case, abandon() gets an empty WholeLength rather than
                // a dereferenced null.
                file.abandon(c.whole != nullptr ? *c.whole : OutputFile::WholeLength());
            }
            // Tests whether the optional has a value, not whether the text is empty: "abandoned,
            // emptied" expects "" even over an earlier file, while "abandoned, nothing whole"
            // expects "earlier" there.
            const std::optional<std::string> expected = !c.afterOverAbsent && earlier
                                                            ? std::optional<std::string>("earlier")
                                                            : c.afterOverAbsent;
            EXPECT_EQ(contentsOf(path), expected);
            // The OutputFile is still alive here, so finish() or abandon() itself must have
            // cleared the temporary name, not the destructor.
            EXPECT_EQ(namesIn(dir),
                      expected ? std::vector<std::string>{"out.kwx"} : std::vector<std::string>{})
                << "no temporary file left";
        }
    }
}

TEST(OutputFile, AnEarlierFileIsHeldUntilItIsReplaced) {
    TempDir dir;
    const std::string path = dir.path("out.kwx");
    put(path, "earlier");
    {
        // Held by another open (a run reading it): refused, nothing created.
        FileReader reader;
        // The inner block ends this open before the second create(), which would otherwise be
        // refused as well.
        ASSERT_TRUE(reader.open(path));
        OutputFile file(OnFailure::Remove);
        EXPECT_FALSE(file.create(path));
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.kwx"});
    }
    OutputFile file(OnFailure::Remove);
    ASSERT_TRUE(file.create(path));
    FileReader reader;
    // The failed open leaves the reader usable: the same object opens the finished file below.
    EXPECT_FALSE(reader.open(path)) << "no other open while the output is written";
    write(file, "new");
    file.finish();
    EXPECT_TRUE(reader.open(path));
    reader.close();
    EXPECT_EQ(contentsOf(path), "new");
}

// The three names are an existing folder, a file in a folder that does not exist, and the empty
// name. The final listing also shows that the missing folder was not created on the way.
TEST(OutputFile, RefusesWhatCannotBeAFile) {
    TempDir dir;
    fs::create_directory(dir.path("folder"));
    for (const std::string& path :
         {dir.path("folder"), dir.path("missing/out.kwx"), std::string()}) {
        SCOPED_TRACE(path);
        OutputFile file(OnFailure::Remove);
        EXPECT_FALSE(file.create(path));
    }
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"folder"});
}

TEST(OutputFile, ANameNearTheLimitIsWrittenUnderAShortenedTemporaryName) {
    TempDir dir;
    // 254 bytes, a two-byte character where the shortening cuts: it goes whole.
    const std::string accented = std::string(223, 'a') + "\xc3\xa9" + std::string(25, 'c') + ".kwx";
    ASSERT_EQ(accented.size(), 254u);
    const std::string temporary =
        fs::path(temporaryNameFor(dir.path(accented))).filename().string();
    EXPECT_LE(temporary.size(), kLongestFileName);
    // In the form checked by the first test, the additions take 1 + 9 + 16 + 5 = 31 bytes, so 223
    // kept bytes make 254. A 224th would be the first half of the two-byte character.
    EXPECT_TRUE(temporary.starts_with("." + std::string(223, 'a') + ".kwxutil-")) << temporary;

    // This name is 254 bytes long, and 31 more would make 285. Shortening must touch the temporary
    // name alone, as the finished file is looked up under the full one.
    const std::string name = std::string(250, 'n') + ".kwx";
    OutputFile file(OnFailure::Remove, Sync::On);
    ASSERT_TRUE(file.create(dir.path(name)));
    write(file, "whole");
    file.finish();
    EXPECT_EQ(contentsOf(dir.path(name)), "whole");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{name});
}

TEST(OutputFile, AFailedFlushOrRenameLeavesTheEarlierFile) {
    struct Case {
        const char* name;
        io_faults::Call call;
    };
    for (const Case c : {Case{"flush to the device", io_faults::Call::Sync},
                         Case{"rename", io_faults::Call::Rename}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("out.kwx");
        put(path, "earlier");
        // Sync::On makes finish() flush to the device, without which the first case would have no
        // call to fail.
        OutputFile file(OnFailure::Remove, Sync::On);
        ASSERT_TRUE(file.create(path));
        write(file, "new");
        // Armed after create() and write(), so those run undisturbed and the failure falls inside
        // finish().
        io_faults::arm(c.call, 1, {});
        try {
            file.finish();
            // Records the failure without leaving the test, so the fault is still disarmed below
            // and cannot reach a later test.
            ADD_FAILURE() << "finished";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path) << "reported under the output's name";
        }
        // Disarmed before abandon(), whose clean-up is meant to run without an injected failure.
        io_faults::disarm();
        file.abandon();
        EXPECT_EQ(contentsOf(path), "earlier");
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.kwx"});
    }
}

TEST(OutputFile, LeavesOtherRunsTemporaryFilesAlone) {
    TempDir dir;
    const std::string path = dir.path("out.kwx");
    // Takes a name of the real temporary form for this very output, so the planted file looks just
    // like one of its own.
    const std::string killed = fs::path(temporaryNameFor(path)).filename().string();
    put(dir.path(killed), "a killed run's part");
    // The order matters: the first round finishes and puts "new" under the name, and the second is
    // abandoned over it and must leave it there.
    for (const bool finish : {true, false}) {
        OutputFile file(OnFailure::Remove);
        ASSERT_TRUE(file.create(path));
        EXPECT_NE(file.temporaryPath(), dir.path(killed));
        write(file, "new");
        if (finish) {
            file.finish();
        } else {
            file.abandon();
        }
    }
    EXPECT_EQ(contentsOf(dir.path(killed)), "a killed run's part");
    EXPECT_EQ(contentsOf(path), "new");
}

}  // namespace
}  // namespace kwx
