#pragma once
// Reads back KWX files held in memory, for the tests and the fuzz targets:
// the file header, then the blocks as the program's own block scanner walks
// them (the same sizes, checks and stopping points as every function).

#include "formats/block_scanner.h"
#include "formats/kwx_format.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kwx::test {

// How the walk over a file's blocks went.
struct KwxBlockWalk {
    bool hasFileHeader = false;      // false: shorter than the file header, nothing walked
    KwxFileHeader header;            // valid when hasFileHeader
    BlockRead end = BlockRead::End;  // End when the walk ran to the end of the file
    uint64_t endPosition = 0;        // the scanner's position when it stopped
    uint64_t fileSize = 0;
    std::string failureMessage;  // when end is BadSize

    // Whole blocks only after the headers, up to the last byte of the file.
    bool whole() const { return hasFileHeader && end == BlockRead::End && endPosition == fileSize; }
};

// Hands every whole block of the file to onBlock, in file order, until the
// end of the file or the first block that is cut short or has a bad size.
KwxBlockWalk walkKwxBytes(std::span<const uint8_t> bytes,
                          const std::function<void(const ScannedBlock&)>& onBlock);

// The decoded blocks of a KWX file, for assertions.
struct DecodedBlock {
    KwxBlockHeader header;
    std::vector<int16_t> samples;
};
struct DecodedKwx {
    KwxFileHeader header;
    std::vector<DecodedBlock> blocks;
};
// Throws std::runtime_error unless the file is whole (see KwxBlockWalk::whole).
DecodedKwx decodeKwx(const std::vector<uint8_t>& bytes);

// True when the count tables of the decoded header are exactly the counts of
// its blocks (as every KWX writer rebuilds them).
bool countsMatchBlocks(const DecodedKwx& kwx);
// The largest block timestamp of the decoded blocks (0 when there are none).
int64_t largestBlockTimestamp(const DecodedKwx& kwx);

}  // namespace kwx::test
