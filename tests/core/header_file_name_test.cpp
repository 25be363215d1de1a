// How the channel-files function names its header file and channel files.

#include "operations/header_file_name.h"

#include <gtest/gtest.h>

namespace kwx {
namespace {

TEST(HeaderFileName, ExtensionRuleAndBaseName) {
    struct Case {
        const char* given;
        const char* header;
        const char* base;
    } cases[] = {
        {"a.kwx0", "a.kwx0", "a.kwx"},
        {"x.txt", "x.kwx0", "x.kwx"},
        {"x.KwX0", "x.KwX0", "x.KwX"},
        {"D:\\rec\\a.kwx0", "D:\\rec\\a.kwx0", "D:\\rec\\a.kwx"},
        {"D:\\rec\\a.b.c", "D:\\rec\\a.b.kwx0", "D:\\rec\\a.b.kwx"},
        {"d:\\run.2\\x", "d:\\run.2\\x", "d:\\run.2\\"},
        {"d:/run.2/x", "d:/run.2/x", "d:/run.2/"},
        {"/data/run.2/x", "/data/run.2/x", "/data/run.2/"},
        {"/data/run.2\\x", "/data/run.2\\x", "/data/run.2\\"},
        {"/data/rec.kwx", "/data/rec.kwx0", "/data/rec.kwx"},
        {"/data/.hidden", "/data/.kwx0", "/data/.kwx"},
        {"rec.", "rec.kwx0", "rec.kwx"},
        {"noext", "noext", "noex"},
        {"x0", "x0", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const HeaderFileNames names = applyHeaderNameRule(c.given);
        EXPECT_EQ(names.headerPath, c.header) << c.given;
        EXPECT_EQ(names.baseName, c.base) << c.given;
    }
}

TEST(HeaderFileName, EmptyHeaderPathFollowsTheInput) {
    const HeaderFileNames names = headerFileNamesFor("/rec/a.kwx", "");
    EXPECT_EQ(names.headerPath, "/rec/a.kwx0");
    EXPECT_EQ(names.baseName, "/rec/a.kwx");
    EXPECT_EQ(headerFileNamesFor("/rec/a.kwx", "/out/b.txt").headerPath, "/out/b.kwx0");
    EXPECT_EQ(channelFileName(names.baseName, 1), "/rec/a.kwx001");
    EXPECT_EQ(channelFileName("D:\\rec\\a.kwx", 7), "D:\\rec\\a.kwx007");
    EXPECT_EQ(channelFileName("a.kwx", 128), "a.kwx128");
}

}  // namespace
}  // namespace kwx
