#pragma once
// A DDT file being written: created exclusively, its 432-byte header first,
// then whole sample frames. The life and the policies are those of every
// output (output_file.h); for a DDT file "whole" is its header and the whole
// frames after it, so a reader finds a shorter file rather than a damaged one.

#include "formats/file_writer.h"
#include "formats/output_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

class FileReader;
struct DdtHeader;

class DdtOutput {
public:
    // bufferSize 0 sends every write straight to the system.
    explicit DdtOutput(OnFailure onFailure, Sync sync = Sync::Off,
                       size_t bufferSize = FileWriter::kDefaultBufferSize)
        : file_(onFailure, sync, bufferSize) {}
    // A moved-from output has nothing left to do; one moved over is abandoned first.
    DdtOutput(DdtOutput&& other) noexcept = default;
    DdtOutput& operator=(DdtOutput&& other) noexcept;
    ~DdtOutput() { abandon(); }

    // False when the file cannot be created or is held by another open.
    bool create(const std::string& path) { return file_.create(path); }
    const std::string& path() const { return file_.path(); }

    // These throw FileError when the system fails.
    // The 432 header bytes; the frames that follow are header.frameSize() bytes each.
    void writeHeader(const DdtHeader& header);
    // Whole frames, in time order.
    void writeFrames(const void* data, size_t bytes);
    // Appends `bytes` bytes of whole frames from the source's position; fewer
    // only when the source ends first.
    size_t copyFramesFrom(FileReader& source, size_t bytes);
    // Closes the file as written; after it the output is kept whatever follows.
    void finish() { file_.finish(); }

    // Closes without reporting errors and applies the policy; the destructor
    // does this for an output that was not finished.
    void abandon() noexcept;

private:
    OutputFile file_;
    uint64_t frameBytes_ = 0;  // 0 until the header is written
};

}  // namespace kwx
