#pragma once
// The contract every output of the program keeps (KwxOutput, KwxCopyOutput,
// DdtOutput, ChannelFileOutput), and the file under each of them.
//
// One life for every output:
//
//   DdtOutput out(OnFailure::KeepWhole);   // what stays if the run does not finish it
//   if (!out.create(path)) ...             // exclusive, then truncated; false: nothing touched
//   out.writeHeader(...); ...              // writes throw FileError when the system fails
//   out.finish();                          // complete and closed: the file stays
//
// Any other way out is abandon(), which the destructor calls: it closes the
// file without reporting errors and leaves what the policy says. A finish()
// that throws leaves the output unfinished, so the policy applies to it too.
// An output some of whose work is done may be kept early (keep()): from then
// on it stays as it stands, however the run ends.
//
// OutputFile is the one place where an output's file is created, closed for
// good, cut back, emptied or removed; the outputs decide only what "whole"
// means for their format.

#include "file_writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kwx {

// What an output that is not finished leaves on disk, chosen where it is made.
enum class OnFailure {
    Remove,            // nothing: the file is deleted
    KeepWhole,         // its headers and the whole blocks, frames or records after
                       // them that reached the disk; without its whole headers
                       // the file is deleted
    KeepWholeOrEmpty,  // the same, but a file without its whole headers stays,
                       // with no byte in it
};

class OutputFile {
public:
    // For a closed file: the length of its whole headers and of the whole
    // units after them, or nothing when the headers are not whole.
    using WholeLength = std::function<std::optional<uint64_t>(const std::string& path)>;

    explicit OutputFile(OnFailure onFailure, size_t bufferSize = FileWriter::kDefaultBufferSize)
        : onFailure_(onFailure), writer_(bufferSize) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // The owner abandons an output before it is moved over; a moved-from one
    // is settled.
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile() = default;  // the owner abandons: it knows what is whole

    OnFailure onFailure() const { return onFailure_; }

    // Creates (or truncates) the file once it is held exclusively; false, and
    // nothing on disk changed, when it cannot be.
    bool create(const std::string& path, OpenMode mode = OpenMode::CreateWrite);
    const std::string& path() const { return path_; }
    FileWriter& writer() { return writer_; }
    // Never created, finished or abandoned: nothing left to do.
    bool settled() const { return settled_; }

    // From here on the file stays as it stands, however the run ends.
    void keep() { kept_ = true; }
    // Closes the file, which stays. Throws FileError when its last bytes fail
    // to reach the disk; the output is then still unfinished.
    void finish();
    // Closes without reporting errors and leaves what the policy says: cut to
    // wholeLength when there is one, else removed or emptied. Never throws.
    void abandon(const WholeLength& wholeLength = {}) noexcept;

private:
    void leaveWholeOrNothing(const WholeLength& wholeLength) noexcept;

    OnFailure onFailure_;
    FileWriter writer_;
    std::string path_;
    bool settled_ = true;
    bool kept_ = false;
};

}  // namespace kwx
