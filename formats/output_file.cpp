#include "output_file.h"

#include "platform/system_path.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace kwx {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : onFailure_(other.onFailure_),
      writer_(std::move(other.writer_)),
      path_(std::move(other.path_)),
      settled_(std::exchange(other.settled_, true)),
      kept_(other.kept_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        onFailure_ = other.onFailure_;
        writer_ = std::move(other.writer_);
        path_ = std::move(other.path_);
        settled_ = std::exchange(other.settled_, true);
        kept_ = other.kept_;
    }
    return *this;
}

bool OutputFile::create(const std::string& path, OpenMode mode) {
    path_ = path;
    kept_ = false;
    settled_ = !writer_.create(path, mode);
    return !settled_;
}

void OutputFile::finish() {
    if (settled_) return;
    writer_.close();
    settled_ = true;
}

void OutputFile::abandon(const WholeLength& wholeLength) noexcept {
    if (settled_) return;
    settled_ = true;
    writer_.abandon();
    if (!kept_) leaveWholeOrNothing(wholeLength);
}

void OutputFile::leaveWholeOrNothing(const WholeLength& wholeLength) noexcept {
    try {
        const std::filesystem::path file = systemPath(path_);
        std::error_code ignored;
        if (onFailure_ != OnFailure::Remove && wholeLength) {
            if (const std::optional<uint64_t> whole = wholeLength(path_)) {
                // Part of a block, frame or record may have reached the disk before the failure.
                const uint64_t onDisk = std::filesystem::file_size(file, ignored);
                if (!ignored && *whole < onDisk) {
                    std::filesystem::resize_file(file, *whole, ignored);
                }
                return;
            }
        }
        if (onFailure_ == OnFailure::KeepWholeOrEmpty) {
            std::filesystem::resize_file(file, 0, ignored);
        } else {
            std::filesystem::remove(file, ignored);
        }
    } catch (...) {
        // The disk that failed the output fails its cleanup too: it stays as it is.
    }
}

}  // namespace kwx
