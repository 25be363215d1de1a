// The one path rule: folder, name and extension, and the names a DDT split
// derives from its input with it.

#include "formats/path_parts.h"
#include "operations/ddt_output_names.h"

#include <gtest/gtest.h>

namespace kwx {
namespace {

TEST(PathParts, SplitsIntoFolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/rec/day1/a.kwx", "/rec/day1/", "a", ".kwx"},
        {"/rec/a.b.ddt", "/rec/", "a.b", ".ddt"},
        {"/rec.d/a", "/rec.d/", "a", ""},
        {"a.kwx", "", "a", ".kwx"},
        {"/rec/", "/rec/", "", ""},
        {"", "", "", ""},
#if defined(_WIN32)
        {"D:\\rec\\a.kwx", "D:\\rec\\", "a", ".kwx"},
        {"C:rec.ddt", "C:", "rec", ".ddt"},
#else
        {"/x/D:\\rec\\a.kwx", "/x/", "D:\\rec\\a", ".kwx"},  // a backslash is part of a name
#endif
    };
    for (const auto& c : cases) {
        const PathParts parts = splitPath(c.path);
        EXPECT_EQ(parts.driveAndFolder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
        const NamesFromInput names = namesFromInput(c.path);
        EXPECT_EQ(names.dataPath, c.folder) << c.path;
        EXPECT_EQ(names.baseOutputName, std::string(c.folder) + c.name) << c.path;
    }
}

}  // namespace
}  // namespace kwx
