#pragma once
// Walks the data blocks of a KWX source one block at a time, copying each
// block out, with the results, positions and messages of BlockScanner (which
// every new walk should use: this one stays for the functions not moved over).

#include "block_scanner.h"
#include "kwx_block.h"
#include "kwx_format.h"

#include <cstdint>
#include <string>

namespace kwx {

class FileReader;

class BlockReader {
public:
    // The source must stand at firstBlockOffset; length is the source length.
    BlockReader(FileReader& source, uint64_t firstBlockOffset, uint64_t length);

    BlockRead next(KwxBlock& block);

    bool atEnd() const { return position_ >= length_; }
    // Byte offset of the next unread byte; advanced by the bytes requested.
    uint64_t position() const { return position_; }
    uint64_t length() const { return length_; }
    // The message of the last BadSize result.
    const std::string& failureMessage() const { return failureMessage_; }

private:
    FileReader& source_;
    uint64_t position_;
    uint64_t length_;
    std::string failureMessage_;
};

}  // namespace kwx
