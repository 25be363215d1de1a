// A DDT output keeps what it was given when it is finished, and otherwise cuts
// itself back to its header and whole frames, or, without its header, is
// emptied or removed as chosen where it was created.

#include "formats/ddt_format.h"
#include "formats/ddt_output.h"
#include "formats/file_error.h"
#include "formats/io_fault_injection.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using Policy = DdtOutput::WithoutHeader;

DdtHeader twoChannels() {  // frames of 4 bytes
    const auto bytes = test::DdtBuilder().channels(2).bytes();
    return DdtHeader::decode(bytes.data());
}

TEST(DdtOutput, WhatStaysOnDisk) {
    const std::vector<uint8_t> frames(10, 7);  // two frames and half of a third
    struct Case {
        const char* name;
        Policy policy;
        bool header;
        size_t frameBytes;
        bool finish;
        std::optional<uint64_t> size;  // nothing: the file is gone
    };
    const Case cases[] = {
        {"finished: as written", Policy::Removed, true, 10, true, 432 + 10},
        {"finished without header: as written", Policy::Removed, false, 0, true, 0},
        {"unfinished: whole frames", Policy::Removed, true, 10, false, 432 + 8},
        {"unfinished: whole frames, either policy", Policy::Emptied, true, 10, false, 432 + 8},
        {"unfinished header only", Policy::Removed, true, 0, false, 432},
        {"unfinished without header, emptied", Policy::Emptied, false, 0, false, 0},
        {"unfinished without header, removed", Policy::Removed, false, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.path("out.ddt");
        {
            std::optional<DdtOutput> output = DdtOutput::create(path, c.policy);
            ASSERT_TRUE(output);
            if (c.header) output->writeHeader(twoChannels());
            output->writeFrames(frames.data(), c.frameBytes);
            if (c.finish) output->finish();
        }
        ASSERT_EQ(fs::exists(path), c.size.has_value());
        if (c.size) {
            EXPECT_EQ(fs::file_size(path), *c.size);
        }
    }
}

// A header cut short by a full disk is no header: the policy decides.
TEST(DdtOutput, AHeaderCutShortByTheDiskCountsAsNone) {
    for (const Policy policy : {Policy::Emptied, Policy::Removed}) {
        test::TempDir dir;
        const std::string path = dir.path("out.ddt");
        {
            std::optional<DdtOutput> output = DdtOutput::create(path, policy, 0);
            ASSERT_TRUE(output);
            io_faults::arm(io_faults::Call::Write, 1, {100, 0});
            EXPECT_THROW(output->writeHeader(twoChannels()), FileError);
            io_faults::disarm();
            EXPECT_EQ(fs::file_size(path), 100u);
        }
        EXPECT_EQ(fs::exists(path), policy == Policy::Emptied);
        if (policy == Policy::Emptied) {
            EXPECT_EQ(fs::file_size(path), 0u);
        }
    }
}

TEST(DdtOutput, OnlyTheOwnerCutsAndACreateThatFailsLeavesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(DdtOutput::create(dir.path("no/such/dir.ddt"), Policy::Emptied));
    EXPECT_FALSE(fs::exists(dir.path("no")));

    const std::string path = dir.path("out.ddt");
    const std::vector<uint8_t> frames(6, 1);
    {
        std::optional<DdtOutput> first = DdtOutput::create(path, Policy::Removed);
        ASSERT_TRUE(first);
        first->writeHeader(twoChannels());
        std::optional<DdtOutput> second = std::move(first);
        first.reset();  // the moved-from output leaves the file alone
        second->writeFrames(frames.data(), frames.size());
        second->finish();
    }
    EXPECT_EQ(fs::file_size(path), 432u + 6);
}

}  // namespace
}  // namespace kwx
