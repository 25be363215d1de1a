// The list of files to merge: creation-time keys and the insertion rule.

#include "operations/merge_file_list.h"
#include "formats/platform/creation_time.h"
#include "operations/internal/merge_list_order.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace kwx {
namespace {

// Drops the keys, so that a test compares nothing but the order of the list.
std::vector<std::string> pathsOf(const std::vector<MergeListEntry>& list) {
    std::vector<std::string> paths;
    for (const auto& entry : list) paths.push_back(entry.path);
    return paths;
}

// An entry goes behind those with an equal key, so b stays before e (both 3) and a before c (both
// 5). Without sorting the key is ignored and each entry goes to the end.
TEST(MergeFileList, EqualKeysKeepTheChoosersOrder) {
    const std::vector<MergeListEntry> chosen = {{"a", 5}, {"b", 3}, {"c", 5},
                                                {"d", 1}, {"e", 3}, {"f", -7}};
    std::vector<MergeListEntry> sorted, unsorted;
    for (const auto& entry : chosen) {
        insertIntoMergeList(sorted, entry, true);
        insertIntoMergeList(unsorted, entry, false);
    }
    // Signed keys: a time before 1970 (or one cut to 32 bits) sorts first.
    EXPECT_EQ(pathsOf(sorted), (std::vector<std::string>{"f", "d", "b", "e", "a", "c"}));
    EXPECT_EQ(pathsOf(unsorted), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(MergeFileList, KeysComeFromTheBirthTimeElseTheLastWriteTime) {
    test::TempDir dir;
    const std::string older = dir.path("older-birth.kwx");
    const std::string newer = dir.path("newer-birth.kwx");
    test::KwxBuilder().writeTo(older);
    test::KwxBuilder().writeTo(newer);
    // Last-write times in the opposite order of creation.
    const auto setWriteTime = [](const std::string& path, int64_t seconds) {
        using std::filesystem::file_time_type;
        // The file clock may count from another epoch than 1970, so the seconds are converted
        // rather than used as they are.
        std::filesystem::last_write_time(
            path, file_time_type::clock::from_sys(
                      std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
    };
    // The two kinds of time now give opposite orders, so the order of the list tells which one was
    // used.
    setWriteTime(older, 2'000'000'000);
    setWriteTime(newer, 1'000'000'000);

    // A birth time is now; only a file system without one reports the year 2033.
    const std::optional<int64_t> olderKey = creationTimeSeconds(older);
    ASSERT_TRUE(olderKey);
    // The key equals the write time just set only if that time was the fallback; the rest of the
    // test follows whichever kind the file system offers.
    const bool birthTimes = *olderKey != 2'000'000'000;

    // A path whose time can't be read is reported in leftOut and does not keep the others from
    // being listed.
    const MergeFileList list = buildMergeFileList({older, dir.path("gone.kwx"), newer}, true);
    EXPECT_EQ(list.leftOut, std::vector<std::string>{dir.path("gone.kwx")});
    if (birthTimes) {
        // Both files may be born within the same second. Their keys are then equal and the order
        // given, older first, decides.
        EXPECT_EQ(list.paths(), (std::vector<std::string>{older, newer}));
        // List keys are held in 32 bits, so the 64-bit time is cut the same way before comparing.
        EXPECT_EQ(list.entries[0].sortKey, static_cast<int32_t>(*olderKey));
        EXPECT_LT(std::abs(*olderKey - std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()),
                  3600);
    } else {
        // By write time 1,000,000,000 sorts before 2,000,000,000, so the file created last comes
        // first.
        EXPECT_EQ(list.paths(), (std::vector<std::string>{newer, older}));
        EXPECT_EQ(list.entries[0].sortKey, 1'000'000'000);
    }
    EXPECT_EQ(buildMergeFileList({newer, older}, false).paths(),
              (std::vector<std::string>{newer, older}));
}

}  // namespace
}  // namespace kwx
