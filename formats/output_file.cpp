#include "output_file.h"

#include "file_error.h"
#include "io_fault_injection.h"
#include "platform/file_replacement.h"
#include "platform/system_path.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kwx {
namespace {

// Temporary names are random: a clash with another run's file is a rare
// chance, tried again.
constexpr int kNameAttempts = 8;

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept
    : onFailure_(other.onFailure_),
      sync_(other.sync_),
      writer_(std::move(other.writer_)),
      held_(std::move(other.held_)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      inPlace_(other.inPlace_),
      settled_(std::exchange(other.settled_, true)),
      kept_(other.kept_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        onFailure_ = other.onFailure_;
        sync_ = other.sync_;
        writer_ = std::move(other.writer_);
        held_ = std::move(other.held_);
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        inPlace_ = other.inPlace_;
        settled_ = std::exchange(other.settled_, true);
        kept_ = other.kept_;
    }
    return *this;
}

bool OutputFile::create(const std::string& path, OpenMode mode) {
    path_ = path;
    temporary_.clear();
    kept_ = false;
    settled_ = true;
    // The file under the name is taken before anything is written: one that
    // another run holds (an input being read) refuses, as a truncation would.
    inPlace_ = false;
    const SystemFile::Hold hold = path.empty() ? SystemFile::Hold::Refused : held_.hold(path);
    if (hold == SystemFile::Hold::Refused) return false;
    if (hold == SystemFile::Hold::Special) {
        // A device or a pipe (-o /dev/null) is written as it is, never renamed over.
        inPlace_ = writer_.create(path, mode);
        settled_ = !inPlace_;
        return inPlace_;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = temporaryNameFor(path);
        const std::optional<SystemError> error = writer_.createNew(temporary_, mode, path);
        if (!error) {
            settled_ = false;
            return true;
        }
        if (error->number != EEXIST) break;
    }
    held_.close();
    temporary_.clear();
    return false;
}

void OutputFile::finish() {
    if (settled_) return;
    if (sync_ == Sync::On && !inPlace_) writer_.syncToDevice();
    writer_.close();
    if (!inPlace_) takeName();
    settled_ = true;
}

void OutputFile::takeName() {
    std::optional<SystemError> error;
    if (const auto fault = io_faults::nextRename()) {
        const int number = fault->errorNumber != 0 ? fault->errorNumber : EIO;
        error = SystemError{number, std::strerror(number)};
    } else {
        error = replaceFile(temporary_, path_, held_, sync_);
    }
    if (error) {
        throw FileError(path_, "Cannot rename file '" + path_ + "': " + error->reason,
                        error->number);
    }
}

void OutputFile::abandon(const WholeLength& wholeLength) noexcept {
    if (settled_) return;
    settled_ = true;
    writer_.abandon();
    if (inPlace_) return;  // nothing to cut or remove on a device
    if (kept_ || leaveWholeOrNothing(wholeLength)) {
        try {
            if (sync_ == Sync::On) syncLeftover();
            takeName();
            return;
        } catch (...) {
            // What cannot take the name goes: the name keeps what it held.
        }
    }
    removeFile(temporary_);
    held_.close();
}

void OutputFile::syncLeftover() {
    // Closed and cut back by now: opened again, as it is, to be flushed.
    SystemFile leftover;
    const std::optional<SystemError> error = leftover.hold(temporary_) == SystemFile::Hold::Held
                                                 ? leftover.syncToDevice()
                                                 : SystemError{EIO, std::strerror(EIO)};
    if (error) {
        throw FileError(path_, "Cannot sync file '" + path_ + "': " + error->reason, error->number);
    }
}

bool OutputFile::leaveWholeOrNothing(const WholeLength& wholeLength) noexcept {
    try {
        const std::filesystem::path file = systemPath(temporary_);
        std::error_code ignored;
        if (onFailure_ != OnFailure::Remove && wholeLength) {
            if (const std::optional<uint64_t> whole = wholeLength(temporary_)) {
                // Part of a block, frame or record may have reached the disk before the failure.
                const uint64_t onDisk = std::filesystem::file_size(file, ignored);
                if (!ignored && *whole < onDisk) {
                    std::filesystem::resize_file(file, *whole, ignored);
                }
                return true;
            }
        }
        if (onFailure_ == OnFailure::KeepWholeOrEmpty) {
            std::filesystem::resize_file(file, 0, ignored);
            return true;
        }
    } catch (...) {
        // The disk that failed the output fails its cleanup too.
    }
    return false;
}

}  // namespace kwx
