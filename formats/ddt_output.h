#pragma once
// A DDT file being written: created exclusively, its 432-byte header first,
// then whole sample frames. An output whose run ends without finish() (a
// failed read or write threw past it) cuts itself back, when it is destroyed,
// to its header and the whole frames after it, so a reader finds a shorter
// file rather than a damaged one. What becomes of one that lacks even its
// header is the policy chosen where it is created.

#include "formats/file_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

class FileReader;
struct DdtHeader;

class DdtOutput {
public:
    // What an unfinished output without its whole header becomes.
    enum class WithoutHeader {
        Emptied,  // stays, with no byte in it
        Removed,  // is deleted
    };

    // Nothing when the file cannot be created or is held by another open.
    // bufferSize 0 sends every write straight to the system.
    static std::optional<DdtOutput> create(const std::string& path, WithoutHeader policy,
                                           size_t bufferSize = FileWriter::kDefaultBufferSize);

    // A moved-from output has nothing left to do; one moved over is abandoned first.
    DdtOutput(DdtOutput&& other) noexcept;
    DdtOutput& operator=(DdtOutput&& other) noexcept;
    ~DdtOutput();

    const std::string& path() const { return path_; }

    // These throw FileError when the system fails.
    // The 432 header bytes; the frames that follow are header.frameSize() bytes each.
    void writeHeader(const DdtHeader& header);
    // Whole frames, in time order.
    void writeFrames(const void* data, size_t bytes);
    // Appends `bytes` bytes of whole frames from the source's position; fewer
    // only when the source ends first.
    size_t copyFramesFrom(FileReader& source, size_t bytes);
    // Closes the file as written; after it the output is kept whatever follows.
    void finish();

    // Closes without reporting errors and cuts back as the policy says; the
    // destructor does this for an output that was not finished.
    void abandon();

private:
    DdtOutput(std::string path, WithoutHeader policy, size_t bufferSize)
        : path_(std::move(path)), policy_(policy), file_(bufferSize) {}

    std::string path_;
    WithoutHeader policy_;
    FileWriter file_;
    uint64_t frameBytes_ = 0;  // 0 until the header is written
    bool settled_ = false;     // finished, abandoned or moved from: nothing left to do
};

}  // namespace kwx
