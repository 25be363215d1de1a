// How the channel-files function names its header file and channel files.

#include "operations/header_file_name.h"
#include "operations/internal/numbered_outputs.h"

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
}

// Each numbered family as the guard checks it and the run creates it.
TEST(NumberedOutputs, EachFamilyNamesItsFiles) {
    const struct {
        NumberedOutputs names;
        int64_t number;
        const char* name;
        int64_t last;
    } cases[] = {
        {channelFileNames("/rec/a.kwx"), 1, "/rec/a.kwx001", 128},
        {channelFileNames("D:\\rec\\a.kwx"), 7, "D:\\rec\\a.kwx007", 128},
        {channelFileNames("a.kwx"), 128, "a.kwx128", 128},
        {channelDdtNames("/o/b", 32), 7, "/o/b_ch007.ddt", 32},
        {channelDdtNames("/o/b", 1000), 1000, "/o/b_ch1000.ddt", 1000},
        {intervalDdtNames("/o/b", 3), 1, "/o/b_001.ddt", 3},
        {sessionKwxNames("/o/m", 2), 2, "/o/m_002.kwx", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.names.name(c.number), c.name);
        EXPECT_EQ(c.names.first, 1) << c.name;
        EXPECT_EQ(c.names.last, c.last) << c.name;
    }
}

}  // namespace
}  // namespace kwx
