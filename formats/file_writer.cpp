#include "file_writer.h"

#include "file_reader.h"

#include <cstring>

namespace kwx {

FileWriter::~FileWriter() { abandon(); }

bool FileWriter::create(const std::string& path, OpenMode mode) {
    abandon();
    if (!file_.open(path, mode == OpenMode::Read ? OpenMode::CreateWrite : mode)) return false;
    buffer_.reserve(bufferSize_);
    bufferStart_ = 0;
    position_ = 0;
    return true;
}

void FileWriter::write(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (buffer_.size() + n > bufferSize_) {
        flush();
        if (n >= bufferSize_) {
            file_.writeAt(position_, bytes, n);
            position_ += n;
            bufferStart_ = position_;
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes, bytes + n);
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
    if (buffer_.empty()) return;
    const uint64_t start = bufferStart_;
    bufferStart_ = position_;
    try {
        file_.writeAt(start, buffer_.data(), buffer_.size());
    } catch (...) {
        buffer_.clear();  // a failed flush is not retried
        throw;
    }
    buffer_.clear();
}

size_t FileWriter::readAt(uint64_t position, void* data, size_t n) {
    flush();
    return file_.readAt(position, data, n);
}

uint64_t FileWriter::length() {
    flush();
    return file_.length();
}

void FileWriter::close() {
    if (!file_.isOpen()) return;
    try {
        flush();
    } catch (...) {
        file_.close();
        buffer_ = {};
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
