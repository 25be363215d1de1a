/*
 * Writes a DDT file through an OutputFile and remembers the frame size, so that an unfinished file
 * can be cut back to whole frames. writeHeader must come before the frames, since it sets that
 * size.
 */
#include "formats/ddt_output.h"

#include "formats/ddt_format.h"
#include "formats/partial_output.h"

#include <utility>

namespace kwx {

DdtOutput& DdtOutput::operator=(DdtOutput&& other) noexcept {
    if (this != &other) {
        // The output held so far must be settled with its own frame size before both members are
        // replaced.
        abandon();
        file_ = std::move(other.file_);
        frameBytes_ = other.frameBytes_;
    }
    return *this;
}

void DdtOutput::writeHeader(const DdtHeader& header) {
    // Known before the write: a header that lands whole is kept even if the call fails.
    frameBytes_ = header.frameSize();
    const auto bytes = header.encoded();
    file_.writer().write(bytes.data(), bytes.size());
}

void DdtOutput::writeFrames(const void* data, size_t bytes) { file_.writer().write(data, bytes); }

size_t DdtOutput::copyFramesFrom(FileReader& source, size_t bytes) {
    return file_.writer().copyFrom(source, bytes);
}

void DdtOutput::abandon() noexcept {
    const uint64_t frameBytes = frameBytes_;
    file_.abandon([frameBytes](const std::string& path) -> std::optional<uint64_t> {
        if (frameBytes == 0) return std::nullopt;
        return wholeFramesLength(path, frameBytes);
    });
}

}  // namespace kwx
