#pragma once
// The contract every output of the program keeps (KwxOutput, KwxCopyOutput,
// DdtOutput, ChannelFileOutput), and the file under each of them.
//
// One life for every output:
//
//   DdtOutput out(OnFailure::KeepWhole, sync);  // what stays if the run does not finish it
//   if (!out.create(path)) ...             // false: nothing on disk touched
//   out.writeHeader(...); ...              // writes throw FileError when the system fails
//   out.finish();                          // complete and closed: it takes its name
//
// The file is written under a temporary name in the output's folder
// (temporary_name.h) and renamed over the output's name only when it is
// finished, or when the policy keeps it: the name holds what it held before
// or a whole output, whenever the run is killed. A file already under the
// name is held with the exclusive access from create() until that rename, so
// a file another run has open is refused as before, and never replaced.
//
// Any other way out is abandon(), which the destructor calls: it closes the
// file without reporting errors and leaves what the policy says. A finish()
// that throws leaves the output unfinished, so the policy applies to it too.
// An output some of whose work is done may be kept early (keep()): from then
// on it stays as it stands, however the run ends.
//
// OutputFile is the one place where an output's file is created, closed for
// good, cut back, emptied, renamed or removed; the outputs decide only what
// "whole" means for their format.

#include "file_writer.h"
#include "platform/system_file.h"
#include "sync.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kwx {

// What an output that is not finished leaves on disk, chosen where it is made.
enum class OnFailure {
    Remove,            // nothing: the file is deleted, the name keeps what it held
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

    explicit OutputFile(OnFailure onFailure, Sync sync = Sync::Off,
                        size_t bufferSize = FileWriter::kDefaultBufferSize)
        : onFailure_(onFailure), sync_(sync), writer_(bufferSize) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // The owner abandons an output before it is moved over; a moved-from one
    // is settled.
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile() = default;  // the owner abandons: it knows what is whole

    OnFailure onFailure() const { return onFailure_; }

    // Holds the file under `path`, if any, and creates the temporary file;
    // false, and nothing on disk changed, when either cannot be.
    bool create(const std::string& path, OpenMode mode = OpenMode::CreateWrite);
    // The output's name, which failures of the file are reported under.
    const std::string& path() const { return path_; }
    // Where the file is until it takes its name.
    const std::string& temporaryPath() const { return temporary_; }
    FileWriter& writer() { return writer_; }
    // Never created, finished or abandoned: nothing left to do.
    bool settled() const { return settled_; }

    // From here on the file stays as it stands, however the run ends.
    void keep() { kept_ = true; }
    // Closes the file and renames it over the output's name. Throws FileError
    // when its last bytes fail to reach the disk or the rename fails; the
    // output is then still unfinished.
    void finish();
    // Closes without reporting errors and leaves what the policy says: cut to
    // wholeLength when there is one and renamed, else removed (the name keeps
    // what it held) or emptied and renamed. Never throws.
    void abandon(const WholeLength& wholeLength = {}) noexcept;

private:
    // True when the temporary file stays, cut back or emptied.
    bool leaveWholeOrNothing(const WholeLength& wholeLength) noexcept;
    void takeName();
    void syncLeftover();

    OnFailure onFailure_;
    Sync sync_;
    FileWriter writer_;
    SystemFile held_;  // the file under the output's name, until the rename
    std::string path_;
    std::string temporary_;
    bool inPlace_ = false;  // a device or a pipe, written without a temporary file
    bool settled_ = true;
    bool kept_ = false;
};

}  // namespace kwx
