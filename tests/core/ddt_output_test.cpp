// A DDT output keeps what it was given when it is finished, and otherwise
// leaves what the policy chosen where it was created says: its header and
// whole frames or nothing; without its header, an empty file or none.

#include "formats/ddt_output.h"
#include "formats/ddt_format.h"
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
using Policy = OnFailure;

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
        {"finished: as written", Policy::KeepWhole, true, 10, true, 432 + 10},
        {"finished without header: as written", Policy::KeepWhole, false, 0, true, 0},
        {"finished, whatever the policy", Policy::Remove, true, 10, true, 432 + 10},
        {"unfinished: whole frames", Policy::KeepWhole, true, 10, false, 432 + 8},
        {"unfinished: whole frames, either policy", Policy::KeepWholeOrEmpty, true, 10, false,
         432 + 8},
        {"unfinished header only", Policy::KeepWhole, true, 0, false, 432},
        {"unfinished without header, emptied", Policy::KeepWholeOrEmpty, false, 0, false, 0},
        {"unfinished without header, removed", Policy::KeepWhole, false, 0, false, std::nullopt},
        {"unfinished, nothing kept", Policy::Remove, true, 10, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.path("out.ddt");
        {
            DdtOutput output(c.policy);
            ASSERT_TRUE(output.create(path));
            if (c.header) output.writeHeader(twoChannels());
            output.writeFrames(frames.data(), c.frameBytes);
            if (c.finish) output.finish();
        }
        ASSERT_EQ(fs::exists(path), c.size.has_value());
        if (c.size) {
            EXPECT_EQ(fs::file_size(path), *c.size);
        }
    }
}

// A header cut short by a full disk is no header: the policy decides.
TEST(DdtOutput, AHeaderCutShortByTheDiskCountsAsNone) {
    for (const Policy policy : {Policy::KeepWholeOrEmpty, Policy::KeepWhole}) {
        test::TempDir dir;
        const std::string path = dir.path("out.ddt");
        {
            DdtOutput output(policy, Sync::Off, 0);
            ASSERT_TRUE(output.create(path));
            io_faults::arm(io_faults::Call::Write, 1, {100, 0});
            EXPECT_THROW(output.writeHeader(twoChannels()), FileError);
            io_faults::disarm();
            // Under the temporary name, the one file of the folder.
            EXPECT_EQ(fs::file_size(fs::directory_iterator(dir.root())->path()), 100u);
        }
        EXPECT_EQ(fs::exists(path), policy == Policy::KeepWholeOrEmpty);
        if (policy == Policy::KeepWholeOrEmpty) {
            EXPECT_EQ(fs::file_size(path), 0u);
        }
    }
}

TEST(DdtOutput, OnlyTheOwnerCutsAndACreateThatFailsLeavesNothing) {
    test::TempDir dir;
    {
        DdtOutput output(Policy::KeepWholeOrEmpty);
        EXPECT_FALSE(output.create(dir.path("no/such/dir.ddt")));
    }
    EXPECT_FALSE(fs::exists(dir.path("no")));

    const std::string path = dir.path("out.ddt");
    const std::vector<uint8_t> frames(6, 1);
    {
        std::optional<DdtOutput> first(std::in_place, Policy::KeepWhole);
        ASSERT_TRUE(first->create(path));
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
