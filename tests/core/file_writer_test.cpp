// The buffered writer: what lands on disk, and a writer that was moved away.

#include "formats/file_writer.h"
#include "formats/file_error.h"
#include "formats/io_fault_injection.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kwx {
namespace {

TEST(FileWriter, MovedWritersKeepTheirBytesAndTheOldOneIsClosed) {
    test::TempDir dir;
    std::vector<FileWriter> writers;
    writers.emplace_back(8);
    ASSERT_TRUE(writers[0].create(dir.path("a.bin"), OpenMode::CreateReadWrite));
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    writers[0].write(bytes, 3);  // stays in the buffer
    FileWriter moved = std::move(writers[0]);
    moved.write(bytes + 3, 7);  // fills the buffer and flushes
    moved.truncate(9);
    moved.close();
    EXPECT_EQ(test::readFileBytes(dir.path("a.bin")),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The moved-from writer owns no file: writing to it fails cleanly.
    EXPECT_FALSE(writers[0].isOpen());
    EXPECT_THROW(writers[0].write(bytes, 10), FileError);
    writers.clear();
}

// Runs written from the caller's memory come after the buffered bytes, in
// order: small ones through the buffer, large ones together in one write
// (more pieces than one system call takes, too); a full disk keeps the bytes
// that landed before it, in the same order.
TEST(FileWriter, RunsLandInOrderAfterTheBufferedBytes) {
    std::vector<uint8_t> memory(400 * 1024);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const uint8_t head[] = {0xA1, 0xA2, 0xA3};
    struct Case {
        const char* name;
        size_t runCount;
        size_t runSize;
        uint64_t writesBeforeClose;
        bool diskFull;
    };
    const Case cases[] = {
        {"small runs", 20, 700, 0, false},
        {"large runs", 3 * SystemFile::kMostPiecesPerCall, 300, 1, false},
        {"large runs on a full disk", 3 * SystemFile::kMostPiecesPerCall, 300, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FileWriter writer;
        ASSERT_TRUE(writer.create(dir.path("runs.bin"), OpenMode::CreateReadWrite));
        writer.write(head, sizeof head);
        std::vector<WritePiece> runs;
        std::vector<uint8_t> expected(head, head + sizeof head);
        for (size_t r = 0; r < c.runCount; ++r) {
            // Every other stretch of the memory, lengths varying around runSize.
            const uint8_t* bytes =
                memory.data() + r * (c.runSize + 40) % (memory.size() - 2 * c.runSize);
            const size_t size = c.runSize - 30 + r % 61;
            runs.push_back({bytes, size});
            expected.insert(expected.end(), bytes, bytes + size);
        }
        if (c.diskFull) {
            io_faults::arm(io_faults::Call::Write, 1, {1000, 0});
            EXPECT_THROW(writer.writeRuns(runs), FileError);
            io_faults::disarm();
            writer.abandon();
            expected.resize(1000);
        } else {
            io_faults::arm(io_faults::Call::Read, 0, {});  // counting only
            writer.writeRuns(runs);
            EXPECT_EQ(io_faults::callsSeen(io_faults::Call::Write), c.writesBeforeClose);
            io_faults::disarm();
            EXPECT_EQ(writer.position(), expected.size());
            writer.close();
        }
        EXPECT_EQ(test::readFileBytes(dir.path("runs.bin")), expected);
    }
}

}  // namespace
}  // namespace kwx
