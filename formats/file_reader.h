#pragma once
// Buffered, strictly exclusive reading of one file, with 64-bit positions.

#include "exclusive_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kwx {

class FileReader {
public:
    static constexpr size_t kDefaultBufferSize = 1 << 20;

    explicit FileReader(size_t bufferSize = kDefaultBufferSize) : bufferSize_(bufferSize) {}

    // False when the file cannot be opened or is held by another open.
    bool open(const std::string& path);
    // For a survey that only looks: no exclusive access is taken, so a file
    // another run holds can be read (and may change meanwhile).
    bool openShared(const std::string& path);
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }

    // Length taken when the file was opened.
    uint64_t length() const { return length_; }
    uint64_t position() const { return position_; }

    // Reads n bytes; fewer only at the end of the file. Throws FileError.
    size_t read(void* data, size_t n) {
        // Almost every block header and sample run lies in the buffer already.
        if (position_ >= bufferStart_ && position_ - bufferStart_ + n <= bufferFill_) {
            std::memcpy(data, buffer_.get() + (position_ - bufferStart_), n);
            position_ += n;
            return n;
        }
        return readThroughBuffer(data, n);
    }
    void seek(uint64_t position);
    // Copies up to n bytes from the position to `destinationOffset` of
    // `destination` without passing them through memory where the system
    // allows it, and moves the position on; fewer only at the end of the file.
    size_t copyTo(ExclusiveFile& destination, uint64_t destinationOffset, size_t n);
    // The same from a given offset, leaving the position alone (a scanner
    // reading ahead keeps its place).
    size_t copyAt(uint64_t offset, ExclusiveFile& destination, uint64_t destinationOffset,
                  size_t n) {
        return file_.copyRangeTo(offset, destination, destinationOffset, n);
    }
    void close();

private:
    bool openIn(const std::string& path, OpenMode mode);
    size_t readThroughBuffer(void* data, size_t n);

    size_t bufferSize_;
    ExclusiveFile file_;
    // Never cleared: only bytes read into it are read out.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferCapacity_ = 0;
    uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
    size_t bufferFill_ = 0;     // valid bytes in buffer_
    uint64_t position_ = 0;
    uint64_t length_ = 0;
};

}  // namespace kwx
