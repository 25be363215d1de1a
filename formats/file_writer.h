#pragma once
// Buffered, exclusive writing of one output file, with 64-bit positions.
// Outputs are created or truncated, but only after the exclusive lock is held.

#include "exclusive_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kwx {

class FileReader;

class FileWriter {
public:
    static constexpr size_t kDefaultBufferSize = 256 << 10;
    // Runs of blocks at least this large together go to the system straight
    // from the caller's memory (writeRun, writeRuns): below it, one system
    // call costs more than copying them into the buffer.
    static constexpr size_t kDirectRunSize = 64 << 10;

    explicit FileWriter(size_t bufferSize = kDefaultBufferSize) : bufferSize_(bufferSize) {}
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // A moved-from writer is closed and empty.
    FileWriter(FileWriter&& other) noexcept { *this = std::move(other); }
    FileWriter& operator=(FileWriter&& other) noexcept;

    // False when the file cannot be created or is held by another open.
    bool create(const std::string& path, OpenMode mode = OpenMode::CreateWrite);
    // Creates `path` anew, failures reported under `shownAs`
    // (ExclusiveFile::createNew).
    std::optional<SystemError> createNew(const std::string& path, OpenMode mode,
                                         const std::string& shownAs);
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }

    // All of these throw FileError when the system fails.
    void write(const void* data, size_t n) {
        // Block-sized writes land in the buffer; only a full buffer reaches the system.
        if (n == 0) return;
        if (n <= capacity_ - bufferFill_) {
            std::memcpy(buffer_.get() + bufferFill_, data, n);
            bufferFill_ += n;
            position_ += n;
            return;
        }
        writeThroughBuffer(data, n);
    }
    // Bytes of many whole blocks (a run): a large run goes to the system
    // straight from the caller's memory, after what the buffer holds, instead
    // of being copied into the buffer first (still never a system call per
    // block); a small one is written as write() writes it.
    void writeRun(const void* data, size_t n) {
        if (n < kDirectRunSize) {
            write(data, n);
            return;
        }
        writeDirect(data, n);
    }
    // Runs in the caller's memory, written one after another. Large together,
    // they go with what the buffer holds in one gathered write, without being
    // copied; else through the buffer, as write() writes them.
    void writeRuns(std::span<const WritePiece> runs);
    // Appends n bytes of `source` from its position, inside the kernel where the
    // system allows it, moving both on; fewer only at the end of the source.
    size_t copyFrom(FileReader& source, size_t n);
    // Appends n bytes of `source` from sourceOffset, leaving the source's
    // position alone; fewer only at the end of the source.
    size_t copyFrom(FileReader& source, uint64_t sourceOffset, size_t n);
    uint64_t position() const { return position_; }
    void seek(uint64_t position);
    void flush();
    // Reads back written bytes (the file must be created read-write).
    size_t readAt(uint64_t position, void* data, size_t n);
    uint64_t length();
    // Cuts the file to the given length; the write position stays where it is.
    void truncate(uint64_t length);
    // Writes what is buffered and returns once it is on the device.
    void syncToDevice();
    void close();

    // Closes without reporting errors: for paths that are already failing.
    void abandon();

private:
    void writeThroughBuffer(const void* data, size_t n);
    // Flushes the buffer, then writes the bytes themselves.
    void writeDirect(const void* data, size_t n);
    void releaseBuffer();

    size_t bufferSize_ = kDefaultBufferSize;
    ExclusiveFile file_;
    // Grows with what is written, up to bufferSize_, and is never cleared: a
    // small output (most channel files, every fuzz run) costs a small buffer.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t bufferFill_ = 0;     // bytes of buffer_ waiting to be written
    uint64_t bufferStart_ = 0;  // file offset where buffer_ goes
    uint64_t position_ = 0;
    std::vector<WritePiece> pieces_;  // of the last gathered write, kept for its capacity
};

// Appends n bytes of `source` from its position, read through memory a piece
// of at most 64 KiB at a time: for header sections, a few kilobytes that the
// reader's buffer mostly holds already (FileWriter::copyFrom is for the bulk
// of a file). Without an output the bytes are only read past. False when the
// source ends first, after what it had was appended.
bool copyThroughMemory(FileReader& source, FileWriter* output, uint64_t n);

}  // namespace kwx
