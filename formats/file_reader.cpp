/*
 * Serves reads at a moving position from one buffer that mirrors a stretch of the file. The buffer
 * is tied to file offsets, not to the position, so seeking and copying leave it valid. read
 * handles requests lying wholly in the buffer and passes the rest to readThroughBuffer.
 */
#include "file_reader.h"

#include <algorithm>
#include <cstring>

namespace kwx {

bool FileReader::open(const std::string& path) { return openIn(path, OpenMode::Read); }

bool FileReader::openShared(const std::string& path) { return openIn(path, OpenMode::SharedRead); }

bool FileReader::openIn(const std::string& path, OpenMode mode) {
    close();
    if (!file_.open(path, mode)) return false;
    length_ = file_.length();
    // A small file needs no large buffer (many small files are read one after another).
    bufferCapacity_ =
        static_cast<size_t>(std::min<uint64_t>(bufferSize_, std::max<uint64_t>(length_, 4096)));
    // With the default size, a 100-byte file gets 4096 bytes and a 10000-byte file gets 10000.
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bufferCapacity_);
    return true;
}

size_t FileReader::readThroughBuffer(void* data, size_t n) {
    auto* out = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        const bool inBuffer = position_ >= bufferStart_ && position_ < bufferStart_ + bufferFill_;
        if (inBuffer) {
            const size_t offset = static_cast<size_t>(position_ - bufferStart_);
            const size_t take = std::min(n - done, bufferFill_ - offset);
            std::memcpy(out + done, buffer_.get() + offset, take);
            done += take;
            position_ += take;
            continue;
        }
        const size_t remaining = n - done;
        if (remaining >= bufferCapacity_) {
            // Large requests bypass the buffer.
            const size_t got = file_.readAt(position_, out + done, remaining);
            done += got;
            position_ += got;
            // readAt already repeats until the request is met or the file ends, so another pass
            // could add nothing.
            break;
        }
        // The refill starts exactly at the position, so the next pass finds its bytes in the
        // buffer.
        bufferStart_ = position_;
        bufferFill_ = file_.readAt(position_, buffer_.get(), bufferCapacity_);
        if (bufferFill_ == 0) break;
    }
    return done;
}

// Nothing is checked or read here; a position past the end shows up as a read of 0 bytes.
void FileReader::seek(uint64_t position) { position_ = position; }

size_t FileReader::copyTo(ExclusiveFile& destination, uint64_t destinationOffset, size_t n) {
    const size_t copied = file_.copyRangeTo(position_, destination, destinationOffset, n);
    position_ += copied;
    return copied;
}

void FileReader::close() {
    file_.close();
    buffer_.reset();
    bufferCapacity_ = 0;
    // Start and fill must be reset with the buffer, or the next file's reads would match the old
    // range.
    bufferStart_ = 0;
    bufferFill_ = 0;
    position_ = 0;
    length_ = 0;
}

}  // namespace kwx
