// The output guard: which names reach an input, for single outputs and for
// families of numbered outputs.

#include "operations/internal/output_guard.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Gives each test its own folder, where one input can be reached by its name, a hard link and
// symbolic links, next to a separate file with equal bytes.
class OutputGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the folder link sub/up is made inside it.
        fs::create_directory(dir.path("sub"));
        test::writeFileBytes(input, {1, 2, 3});
        test::writeFileBytes(dir.path("other.kwx"), {1, 2, 3});
        fs::create_hard_link(input, dir.path("hard.kwx"));
        // The target is the first argument and the link the second. The chain stops at the first
        // link that cannot be made, so linked is true when all three exist. The link sub/up leads
        // back to the root, which makes sub/up/in.kwx the input again, and dangling.kwx points at
        // a file that is not created.
        linked = test::makeSymlink(input, dir.path("link.kwx")) &&
                 test::makeFolderSymlink(dir.root(), dir.path("sub/up")) &&
                 test::makeSymlink(dir.path("future.kwx"), dir.path("dangling.kwx"));
    }

    // Names through symbolic links, for the systems that have them.
    bool viaLink(const std::string& name) const {
        // Looks for the link names anywhere in the path. A symbolic link added to SetUp() needs
        // its name here too, or its cases would run on systems that cannot make it.
        for (const char* link : {"link.kwx", "up", "dangling.kwx"}) {
            if (name.find(link) != std::string::npos) return true;
        }
        return false;
    }

    TempDir dir;
    // Initialized from dir, so it must stay declared after it: members are built in the order of
    // their declaration.
    const std::string input = dir.path("in.kwx");
    bool linked = false;
};

TEST_F(OutputGuardTest, NamesThatReachTheSameFile) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {input, input, true},
        {dir.root() + "/./in.kwx", input, true},
        {dir.path("sub/../in.kwx"), input, true},
        {dir.path("link.kwx"), input, true},
        {dir.path("hard.kwx"), input, true},
        {dir.path("sub/up/in.kwx"), input, true},
        {dir.path("other.kwx"), input, false},  // same bytes, another file
        {dir.path("in.kwx.bak"), input, false},
        // Names that do not exist yet: the place they would be created at.
        {dir.path("future.kwx"), dir.path("sub/../future.kwx"), true},
        {dir.path("dangling.kwx"), dir.path("future.kwx"), true},
        {dir.path("sub/up/future.kwx"), dir.path("future.kwx"), true},
        {dir.path("future.kwx"), dir.path("sub/future.kwx"), false},
        {"", input, false},
    };
    // Each pair is asked both ways round, as the answer must not depend on which name comes first.
    // The empty name matches nothing from either side.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        if (!linked && (viaLink(c.a) || viaLink(c.b))) continue;
        EXPECT_EQ(namesSameFile(c.a, c.b), c.same);
        EXPECT_EQ(namesSameFile(c.b, c.a), c.same);
    }

    // A relative name is taken from the working folder.
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole process, so it is put back below. The check between
    // is an EXPECT, which does not return early and skip that step.
    fs::current_path(dir.path("sub"));
    EXPECT_TRUE(namesSameFile("../in.kwx", input));
    fs::current_path(previous);
}

TEST_F(OutputGuardTest, SeveralOutputsAgainstTheInputsAndEachOther) {
    // The input that does not exist stands first, so the clash with the second one shows that it
    // does not end the search.
    const OutputGuard guard({dir.path("missing.kwx"), input});
    EXPECT_FALSE(guard.firstClash({dir.path("a.ddt"), dir.path("b.kwx")}));

    // Without symbolic links the hard link takes the place, so an output that reaches the input
    // under another name is tested on either kind of system.
    auto clash = guard.firstClash({dir.path("a.ddt"), dir.path(linked ? "link.kwx" : "hard.kwx")});
    ASSERT_TRUE(clash);
    // The clash carries the names as the caller spelled them, not a resolved path.
    EXPECT_EQ(clash->output, dir.path(linked ? "link.kwx" : "hard.kwx"));
    EXPECT_EQ(clash->other, input);
    EXPECT_TRUE(clash->otherIsInput);

    // Two outputs that meet: the later one is reported as the output and the earlier one as the
    // other, with otherIsInput false.
    clash = guard.firstClash({dir.path("a.ddt"), dir.path("sub/../a.ddt")});
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->output, dir.path("sub/../a.ddt"));
    EXPECT_EQ(clash->other, dir.path("a.ddt"));
    EXPECT_FALSE(clash->otherIsInput);

    // An input that does not exist is still named by its spelling.
    clash = guard.firstClash({dir.path("sub/../missing.kwx")});
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->other, dir.path("missing.kwx"));

    // Empty names name nothing, not even each other.
    EXPECT_FALSE(guard.firstClash({"", ""}));
}

TEST_F(OutputGuardTest, NumberedOutputsNamingAnInput) {
    // The run would write <prefix>001.ddt .. <prefix>NNN.ddt.
    const auto family = [&](const std::string& prefix, int64_t last) {
        return NumberedOutputs{prefix, ".ddt", 1, last};
    };
    // Numbers are padded to at least three digits and grow beyond that: 7 gives 007 and 1000 gives
    // 1000.
    EXPECT_EQ(family(dir.path("x_"), 7).name(7), dir.path("x_007.ddt"));
    EXPECT_EQ(family(dir.path("x_"), 1000).name(1000), dir.path("x_1000.ddt"));

    struct Case {
        const char* name;
        std::string input;  // created unless it starts with "missing"
        NumberedOutputs outputs;
        std::string clash;  // the output named, or empty
    };
    // An input clashes when its number lies between first and last and is spelled as name() would
    // spell it. With last 3, 002 clashes, while 004, 000 and 0002 do not. A last of 0 is below the
    // first number 1, so that family is empty.
    const Case cases[] = {
        {"the input is output 2", dir.path("x_002.ddt"), family(dir.path("x_"), 3),
         dir.path("x_002.ddt")},
        {"beyond the last output", dir.path("x_004.ddt"), family(dir.path("x_"), 3), ""},
        {"four digits from 1000 on", dir.path("x_1000.ddt"), family(dir.path("x_"), 1000),
         dir.path("x_1000.ddt")},
        {"a padding zero too many", dir.path("x_0002.ddt"), family(dir.path("x_"), 3), ""},
        {"output 0 is never written", dir.path("x_000.ddt"), family(dir.path("x_"), 3), ""},
        {"another spelling of the folder", dir.path("x_002.ddt"), family(dir.path("sub/../x_"), 3),
         dir.path("sub/../x_002.ddt")},
        {"through a linked folder", dir.path("x_002.ddt"), family(dir.path("sub/up/x_"), 3),
         dir.path("sub/up/x_002.ddt")},
        {"prefix that is a folder", dir.path("sub/001.ddt"), family(dir.path("sub/"), 3),
         dir.path("sub/001.ddt")},
        {"an input that does not exist", dir.path("missing_002.ddt"),
         family(dir.path("missing_"), 3), dir.path("missing_002.ddt")},
        {"no outputs at all", dir.path("x_001.ddt"), family(dir.path("x_"), 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checking the prefix is enough, since no input in the table is spelled through a symbolic
        // link.
        if (!linked && viaLink(c.outputs.prefix)) continue;
        // With a start position of 0, rfind matches at the beginning alone, so this asks whether
        // the file name starts with "missing".
        if (fs::path(c.input).filename().string().rfind("missing", 0) != 0) {
            test::writeFileBytes(c.input, {9});
        }
        const auto clash = OutputGuard({c.input}).firstNumberedClash(c.outputs);
        // The expected name keeps the spelling of the prefix, such as sub/up/x_002.ddt, although
        // the input is given as x_002.ddt.
        EXPECT_EQ(clash ? clash->output : "", c.clash);
        if (clash) {
            EXPECT_EQ(clash->other, c.input);
        }
        // Several cases share x_002.ddt, so each one clears its input for the next. For the input
        // that was never created this does nothing.
        fs::remove(c.input);
    }

    // Links in the output folder that reach an input kept elsewhere.
    fs::create_hard_link(input, dir.path("sub/z_ch002.ddt"));
    // The input is in.kwx, whose name does not fit the numbered pattern. The clashes below can be
    // found only through the links in the output folder.
    const OutputGuard guard({input});
    // Runs where symbolic links can be made; the hard link checks below do not depend on it. Link
    // 003 lies within 1 to 4.
    if (test::makeSymlink(input, dir.path("sub/y_ch003.ddt"))) {
        EXPECT_EQ(
            guard.firstNumberedClash(NumberedOutputs{dir.path("sub/y_ch"), ".ddt", 1, 4})->output,
            dir.path("sub/y_ch003.ddt"));
    }
    EXPECT_EQ(guard.firstNumberedClash(NumberedOutputs{dir.path("sub/z_ch"), ".ddt", 1, 2})->output,
              dir.path("sub/z_ch002.ddt"));
    // The same hard link, 002, is still in the folder, but a family that ends at 1 does not write
    // it, so there is no clash.
    EXPECT_FALSE(guard.firstNumberedClash(NumberedOutputs{dir.path("sub/z_ch"), ".ddt", 1, 1}));
}

}  // namespace
}  // namespace kwx
