#pragma once
// Walks the data blocks of a KWX source one block at a time, refusing a
// block whose sample count is out of range before any of its samples is read.
// Each block is handed out in place in a large read buffer, not copied: most
// walks pass blocks through byte for byte or only look at their headers.
// The source is a FileReader, any other reading function, or a whole file
// already in memory (then the blocks are handed out in place in its bytes).
//
// A walk that handles most blocks alike reads them straight from the buffer
// instead (held(), wholeBlockAt() in held_blocks.h, skipHeld()), block after
// block without a call, and takes next() only for a block that is not whole
// in the buffer or whose size is out of range: next() refills and refuses as
// for every block.

#include "kwx_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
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

// One block as stored, valid until the next call to BlockScanner::next.
struct ScannedBlock {
    KwxBlockHeader header;
    int32_t sampleCount = 0;
    const uint8_t* bytes = nullptr;  // the 16-byte block header, then the samples
    size_t byteCount = 0;
    uint64_t offset = 0;  // where the block starts in the source
    // Changes whenever the scanner moves or refills its buffer, and differs
    // between scanners: the bytes of earlier blocks stay where they were
    // handed out while it is the same.
    uint32_t bufferGeneration = 0;
    const uint8_t* samples() const { return bytes + kBlockHeaderSize; }
};

class BlockScanner {
public:
    static constexpr size_t kDefaultBufferSize = 1 << 20;

    // Reads up to n bytes into the buffer given, fewer only at the end of the
    // source; may throw FileError.
    using ReadFunction = std::function<size_t(uint8_t* data, size_t n)>;

    // The source must stand at firstBlockOffset; length is the source length.
    // The scanner reads ahead: the source's own position is of no use meanwhile.
    BlockScanner(FileReader& source, uint64_t firstBlockOffset, uint64_t length,
                 size_t bufferSize = kDefaultBufferSize);
    // `read` delivers the source's bytes from firstBlockOffset on.
    BlockScanner(ReadFunction read, uint64_t firstBlockOffset, uint64_t length,
                 size_t bufferSize = kDefaultBufferSize);
    // A whole file held in memory, from its first byte; its length is file.size().
    // The bytes must outlive the scanner.
    BlockScanner(std::span<const uint8_t> file, uint64_t firstBlockOffset);

    BlockRead next(ScannedBlock& block);

    // The bytes read ahead from position() on, up to the source length: the
    // blocks whole among them may be walked in place. Valid until the next
    // call to next().
    struct Held {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        uint64_t offset = 0;  // where bytes[0] stands in the source (position())
        uint32_t bufferGeneration = 0;
        // The source position of a held byte.
        uint64_t positionOf(const uint8_t* at) const {
            return offset + static_cast<uint64_t>(at - bytes);
        }
    };
    Held held() const {
        const uint64_t left = length_ > position_ ? length_ - position_ : 0;
        return {data_ + begin_, static_cast<size_t>(std::min<uint64_t>(end_ - begin_, left)),
                position_, generation_};
    }
    // The held bytes, for a walk that changes blocks in place before it
    // writes them out (a restamp); nullptr for a file in memory, whose bytes
    // are not the scanner's. The change lasts until the next call to next().
    uint8_t* changeableHeld() { return storage_ ? storage_.get() + begin_ : nullptr; }
    // The walk took the first n held bytes, whole blocks all of them.
    void skipHeld(size_t n) {
        begin_ += n;
        position_ += n;
    }

    // Called before the scanner moves or refills its buffer, while the bytes
    // of the blocks handed out since the last call are still in place (an
    // output may write them from there: KwxOutput::passBlock sets it). May
    // throw; next() passes it on.
    void beforeRefill(std::function<void()> hook) { beforeRefill_ = std::move(hook); }
    // The file the blocks come from, when the scanner reads a FileReader (a
    // block's offset is then its place in that file); nullptr otherwise.
    FileReader* source() const { return source_; }

    // Byte offset of the next unread byte; advanced by the bytes requested.
    uint64_t position() const { return position_; }
    // The message of the last BadSize result.
    const std::string& failureMessage() const { return failureMessage_; }

private:
    // Makes at least `bytes` bytes available from begin_, reading more when
    // needed; false when the source ends first.
    bool ensure(size_t bytes);

    ReadFunction read_;  // empty for a file in memory
    FileReader* source_ = nullptr;
    std::function<void()> beforeRefill_;
    uint64_t position_;
    uint64_t length_;
    size_t bufferSize_ = 0;
    std::unique_ptr<uint8_t[]> storage_;  // the read buffer; none for a file in memory
    const uint8_t* data_ = nullptr;       // storage_, or the file in memory
    size_t begin_ = 0;                    // next unread byte in data_
    size_t end_ = 0;                      // end of the valid bytes in data_
    uint32_t generation_;                 // see ScannedBlock::bufferGeneration
    std::string failureMessage_;
};

}  // namespace kwx
