/*
 * Gathers sequential writes in memory and hands them to an exclusively held file at explicit
 * offsets. The rule throughout is bufferStart_ + bufferFill_ == position_: the waiting bytes end
 * exactly at the write position. Small writes are copied into the buffer, large ones bypass it,
 * and whatever reads back, measures, cuts, seeks or copies from another file flushes first. The
 * bookkeeping is ordered so that the rule still holds when a system write throws.
 */
#include "file_writer.h"

#include "file_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace kwx {

FileWriter::~FileWriter() { abandon(); }

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    if (this != &other) {
        abandon();
        bufferSize_ = other.bufferSize_;
        file_ = std::move(other.file_);
        buffer_ = std::move(other.buffer_);
        // With capacity and fill at 0, a later write() on the moved-from writer cannot copy into
        // the buffer it gave away.
        capacity_ = std::exchange(other.capacity_, 0);
        bufferFill_ = std::exchange(other.bufferFill_, 0);
        bufferStart_ = other.bufferStart_;
        position_ = other.position_;
    }
    return *this;
}

bool FileWriter::create(const std::string& path, OpenMode mode) {
    abandon();
    if (!file_.open(path, mode == OpenMode::Read ? OpenMode::CreateWrite : mode)) return false;
    bufferFill_ = 0;
    bufferStart_ = 0;
    position_ = 0;
    return true;
}

std::optional<SystemError> FileWriter::createNew(const std::string& path, OpenMode mode,
                                                 const std::string& shownAs) {
    abandon();
    if (auto error =
            file_.createNew(path, mode == OpenMode::Read ? OpenMode::CreateWrite : mode, shownAs)) {
        return error;
    }
    bufferFill_ = 0;
    bufferStart_ = 0;
    position_ = 0;
    return std::nullopt;
}

// Reached from write() when n exceeds the free room. With the default size, a first 16-byte write
// allocates 4096 bytes; a 100-byte write at fill 4090 wants max(4190, 8192, 4096) and moves to
// 8192.
void FileWriter::writeThroughBuffer(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (capacity_ < bufferSize_ && file_.isOpen()) {
        // Grow (at least doubling) before anything reaches the system.
        const size_t wanted = std::max({bufferFill_ + n, 2 * capacity_, size_t{4096}});
        const size_t grown = std::min(bufferSize_, wanted);
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(grown);
        if (bufferFill_ > 0) std::memcpy(larger.get(), buffer_.get(), bufferFill_);
        buffer_ = std::move(larger);
        capacity_ = grown;
        if (n <= capacity_ - bufferFill_) {
            std::memcpy(buffer_.get() + bufferFill_, bytes, n);
            bufferFill_ += n;
            position_ += n;
            return;
        }
    }
    // Anything smaller than the buffer fits once flush() has emptied it; the rest goes out
    // uncopied.
    if (n >= capacity_) {
        writeDirect(bytes, n);
        return;
    }
    flush();
    std::memcpy(buffer_.get(), bytes, n);
    bufferFill_ = n;
    position_ += n;
}

void FileWriter::writeDirect(const void* data, size_t n) {
    flush();
    file_.writeAt(position_, data, n);  // also while closed: the system call then reports it
    position_ += n;
    bufferStart_ = position_;
}

void FileWriter::writeRuns(std::span<const WritePiece> runs) {
    size_t total = 0;
    for (const WritePiece& run : runs) total += run.size;
    if (total < kDirectRunSize) {
        for (const WritePiece& run : runs) write(run.bytes, run.size);
        return;
    }
    pieces_.clear();
    // The waiting bytes precede position_, so they must be the first piece, and the write starts
    // at bufferStart_.
    if (bufferFill_ > 0) pieces_.push_back({buffer_.get(), bufferFill_});
    pieces_.insert(pieces_.end(), runs.begin(), runs.end());
    const uint64_t start = bufferStart_;
    bufferFill_ = 0;  // as in flush(): a failed write is not retried
    bufferStart_ = position_;
    file_.writeAt(start, std::span<WritePiece>(pieces_));
    position_ += total;
    bufferStart_ = position_;
}

size_t FileWriter::copyFrom(FileReader& source, size_t n) {
    flush();
    const size_t copied = source.copyTo(file_, position_, n);
    position_ += copied;
    bufferStart_ = position_;
    return copied;
}

size_t FileWriter::copyFrom(FileReader& source, uint64_t sourceOffset, size_t n) {
    flush();
    size_t done = 0;
    // The system may copy less than asked (a short read of the source): go on
    // until all of it is there or the source ends.
    while (done < n) {
        // If 60 of 100 bytes arrive, the next round asks for 40 from sourceOffset + 60. The
        // position advances each round, so a later throw leaves it just after the bytes already
        // copied.
        const size_t copied = source.copyAt(sourceOffset + done, file_, position_, n - done);
        if (copied == 0) break;
        done += copied;
        position_ += copied;
        bufferStart_ = position_;
    }
    return done;
}

void FileWriter::seek(uint64_t position) {
    flush();
    position_ = position;
    bufferStart_ = position;
}

void FileWriter::flush() {
    if (bufferFill_ == 0) return;
    const uint64_t start = bufferStart_;
    const size_t fill = bufferFill_;
    // Set before the system write, so that a throw leaves an empty buffer starting at position_.
    bufferStart_ = position_;
    bufferFill_ = 0;  // a failed flush is not retried
    file_.writeAt(start, buffer_.get(), fill);
}

size_t FileWriter::readAt(uint64_t position, void* data, size_t n) {
    flush();
    return file_.readAt(position, data, n);
}

uint64_t FileWriter::length() {
    flush();
    return file_.length();
}

void FileWriter::truncate(uint64_t length) {
    // Waiting bytes go out first so that the cut applies to them; flushed afterwards, they could
    // lengthen the file again.
    flush();
    file_.truncate(length);
}

void FileWriter::syncToDevice() {
    flush();
    file_.syncToDevice();
}

void FileWriter::close() {
    if (!file_.isOpen()) return;
    try {
        flush();
    } catch (...) {
        // The file is closed and the memory released even when the last bytes fail; only then does
        // the caller get the error.
        file_.close();
        releaseBuffer();
        throw;
    }
    file_.close();
    releaseBuffer();
}

void FileWriter::releaseBuffer() {
    buffer_.reset();
    capacity_ = 0;
    bufferFill_ = 0;
}

void FileWriter::abandon() {
    try {
        close();
    } catch (...) {
    }
}

bool copyThroughMemory(FileReader& source, FileWriter* output, uint64_t n) {
    // A request for 150 KiB is read as 64, 64 and 22 KiB. For n = 0 nothing is read and the result
    // is true.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(n, 64 * 1024)));
    while (n > 0) {
        const size_t ask = static_cast<size_t>(std::min<uint64_t>(n, piece.size()));
        const size_t got = source.read(piece.data(), ask);
        if (output != nullptr) output->write(piece.data(), got);
        if (got < ask) return false;
        n -= got;
    }
    return true;
}

}  // namespace kwx
