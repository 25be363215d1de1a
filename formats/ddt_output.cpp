#include "formats/ddt_output.h"

#include "formats/ddt_format.h"
#include "formats/partial_output.h"
#include "platform/system_path.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace kwx {

std::optional<DdtOutput> DdtOutput::create(const std::string& path, WithoutHeader policy,
                                           size_t bufferSize) {
    DdtOutput output(path, policy, bufferSize);
    if (!output.file_.create(path)) {
        output.settled_ = true;  // nothing of it is on disk
        return std::nullopt;
    }
    return output;
}

DdtOutput::DdtOutput(DdtOutput&& other) noexcept
    : path_(std::move(other.path_)),
      policy_(other.policy_),
      file_(std::move(other.file_)),
      frameBytes_(other.frameBytes_),
      settled_(std::exchange(other.settled_, true)) {}

DdtOutput& DdtOutput::operator=(DdtOutput&& other) noexcept {
    if (this != &other) {
        abandon();
        path_ = std::move(other.path_);
        policy_ = other.policy_;
        file_ = std::move(other.file_);
        frameBytes_ = other.frameBytes_;
        settled_ = std::exchange(other.settled_, true);
    }
    return *this;
}

DdtOutput::~DdtOutput() { abandon(); }

void DdtOutput::writeHeader(const DdtHeader& header) {
    // Known before the write: a header that lands whole is kept even if the call fails.
    frameBytes_ = header.frameSize();
    const auto bytes = header.encoded();
    file_.write(bytes.data(), bytes.size());
}

void DdtOutput::writeFrames(const void* data, size_t bytes) { file_.write(data, bytes); }

size_t DdtOutput::copyFramesFrom(FileReader& source, size_t bytes) {
    return file_.copyFrom(source, bytes);
}

void DdtOutput::finish() {
    file_.close();
    settled_ = true;
}

void DdtOutput::abandon() {
    if (settled_) return;
    settled_ = true;
    file_.abandon();
    // Part of a frame may have reached the disk before the failure.
    if (frameBytes_ > 0 && cutToWholeFrames(path_, frameBytes_)) return;
    std::error_code ignored;
    if (policy_ == WithoutHeader::Removed) {
        std::filesystem::remove(systemPath(path_), ignored);
    } else {
        std::filesystem::resize_file(systemPath(path_), 0, ignored);
    }
}

}  // namespace kwx
