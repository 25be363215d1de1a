#pragma once
// Walks the data blocks of a KWX source like BlockReader, with the same
// results, positions and messages, but hands each block out in place in a
// large read buffer instead of copying it: for operations that pass most blocks
// through byte for byte, where the copying would cost more than the work.

#include "block_reader.h"
#include "kwx_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kwx {

class FileReader;

// One block as stored, valid until the next call to BlockScanner::next.
struct ScannedBlock {
    KwxBlockHeader header;
    int32_t sampleCount = 0;
    const uint8_t* bytes = nullptr;    // the 16-byte block header, then the samples
    size_t byteCount = 0;
    const uint8_t* samples() const { return bytes + kBlockHeaderSize; }
};

class BlockScanner {
public:
    static constexpr size_t kDefaultBufferSize = 1 << 20;

    // The source must stand at firstBlockOffset; length is the source length.
    // The scanner reads ahead: the source's own position is of no use meanwhile.
    BlockScanner(FileReader& source, uint64_t firstBlockOffset, uint64_t length,
                 size_t bufferSize = kDefaultBufferSize);

    BlockRead next(ScannedBlock& block);

    // Byte offset of the next unread byte; advanced by the bytes requested.
    uint64_t position() const { return position_; }
    // The message of the last BadSize result.
    const std::string& failureMessage() const { return failureMessage_; }

private:
    // Makes at least `bytes` bytes available from begin_, reading more when
    // needed; false when the source ends first.
    bool ensure(size_t bytes);

    FileReader& source_;
    uint64_t position_;
    uint64_t length_;
    size_t bufferSize_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t begin_ = 0;  // next unread byte in buffer_
    size_t end_ = 0;    // end of the valid bytes in buffer_
    std::string failureMessage_;
};

}  // namespace kwx
