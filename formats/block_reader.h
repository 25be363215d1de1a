#pragma once
// Walks the data blocks of a KWX source one block at a time, refusing a
// block whose sample count is out of range before any of its samples is read.

#include "kwx_block.h"
#include "kwx_format.h"

#include <cstdint>
#include <string>

namespace kwx {

class FileReader;

enum class BlockRead {
    Block,            // a block was read
    End,              // the position reached the source length
    TruncatedHeader,  // fewer than 16 bytes were left for the block header
    ShortSamples,     // the samples delivered fewer bytes than the length promised
    BadSize,          // "Invalid buffer size %d at file position %.0f"
};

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
