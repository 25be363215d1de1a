/*
 * Walks an output's blocks back through its own writer, counting each whole one into the reset
 * header and tracking the largest timestamp, then cuts the file where the walk stopped.
 */
#include "written_blocks_recount.h"

#include "block_scanner.h"
#include "file_writer.h"

#include <algorithm>

namespace kwx {

LargestTimestamp recountWrittenBlocks(FileWriter& output, KwxFileHeader& header,
                                      uint64_t firstBlockOffset) {
    header.resetCounts();
    LargestTimestamp largest;
    const uint64_t length = output.length();

    // The output is held open for writing, so its bytes come back through it,
    // a large chunk per system call.
    uint64_t readFrom = firstBlockOffset;
    auto readBack = [&output, &readFrom, length](uint8_t* data, size_t n) -> size_t {
        if (readFrom >= length) return 0;
        const size_t got = output.readAt(
            readFrom, data, static_cast<size_t>(std::min<uint64_t>(n, length - readFrom)));
        // Advances by what arrived, so a short read leaves no gap.
        readFrom += got;
        return got;
    };
    BlockScanner scanner(readBack, firstBlockOffset, length);
    ScannedBlock block;
    uint64_t at = firstBlockOffset;
    while (scanner.next(block) == BlockRead::Block) {
        countBlock(header, block.header, block.sampleCount);
        largest.see(block.header.timestamp());
        // Moves only after a whole block, so when the next one fails `at` still marks its start
        // and the truncation drops it.
        at = scanner.position();
    }
    if (at < length) output.truncate(at);
    return largest;
}

}  // namespace kwx
