// The buffered writer: what lands on disk, and a writer that was moved away.

#include "formats/file_writer.h"
#include "formats/file_error.h"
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

}  // namespace
}  // namespace kwx
