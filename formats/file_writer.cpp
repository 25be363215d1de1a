#include "file_writer.h"

#include "file_reader.h"

#include <cstring>
#include <utility>

namespace kwx {

FileWriter::~FileWriter() { abandon(); }

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    if (this != &other) {
        abandon();
        bufferSize_ = other.bufferSize_;
        file_ = std::move(other.file_);
        buffer_ = std::move(other.buffer_);
        bufferFill_ = std::exchange(other.bufferFill_, 0);
        bufferStart_ = other.bufferStart_;
        position_ = other.position_;
        other.buffer_.clear();
    }
    return *this;
}

bool FileWriter::create(const std::string& path, OpenMode mode) {
    abandon();
    if (!file_.open(path, mode == OpenMode::Read ? OpenMode::CreateWrite : mode)) return false;
    buffer_.resize(bufferSize_);
    bufferFill_ = 0;
    bufferStart_ = 0;
    position_ = 0;
    return true;
}

void FileWriter::writeThroughBuffer(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    flush();
    if (n >= buffer_.size()) {  // also while closed: the system call then reports it
        file_.writeAt(position_, bytes, n);
        position_ += n;
        bufferStart_ = position_;
        return;
    }
    std::memcpy(buffer_.data(), bytes, n);
    bufferFill_ = n;
    position_ += n;
}

size_t FileWriter::copyFrom(FileReader& source, size_t n) {
    flush();
    const size_t copied = source.copyTo(file_, position_, n);
    position_ += copied;
    bufferStart_ = position_;
    return copied;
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
    bufferStart_ = position_;
    bufferFill_ = 0;  // a failed flush is not retried
    file_.writeAt(start, buffer_.data(), fill);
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
    flush();
    file_.truncate(length);
}

void FileWriter::close() {
    if (!file_.isOpen()) return;
    try {
        flush();
    } catch (...) {
        file_.close();
        buffer_ = {};
        bufferFill_ = 0;
        throw;
    }
    file_.close();
    buffer_ = {};
}

void FileWriter::abandon() {
    try {
        close();
    } catch (...) {
    }
}

}  // namespace kwx
