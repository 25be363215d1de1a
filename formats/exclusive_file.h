#pragma once
// One open file held for exclusive access for as long as it is open.
//
// The exclusive access (an advisory flock on POSIX, no sharing on Windows) is
// taken before an output is truncated, so an output that names a file the run
// already holds open fails to open and the held file keeps every byte. All
// reads and writes of the file layer go through this class, one system call
// per buffer-sized chunk, never one per record; the system's side is
// platform/system_file.h.

#include "platform/system_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ~ExclusiveFile() = default;
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    ExclusiveFile(ExclusiveFile&& other) noexcept = default;
    ExclusiveFile& operator=(ExclusiveFile&& other) noexcept = default;

    // False when the file cannot be opened or another open holds it. The
    // path is UTF-8.
    bool open(const std::string& path, OpenMode mode);
    // Creates `path` anew (SystemFile::createNew); its failures are reported
    // under the name `shownAs`, the name the file will take when it is done.
    std::optional<SystemError> createNew(const std::string& path, OpenMode mode,
                                         const std::string& shownAs);
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }

    // Reads up to n bytes at the given offset; fewer only at the end of the file.
    size_t readAt(uint64_t offset, void* data, size_t n);
    // Writes all n bytes at the given offset.
    void writeAt(uint64_t offset, const void* data, size_t n);
    // Writes all the pieces one after another from the given offset, in as
    // few calls as the system allows; the fault seam sees one write. The
    // pieces are used up on the way.
    void writeAt(uint64_t offset, std::span<WritePiece> pieces);
    // Copies up to n bytes at `offset` to `destinationOffset` of `destination`,
    // inside the kernel where the system allows it; fewer only at the end of
    // this file. The fault seam sees it as one read and one write.
    size_t copyRangeTo(uint64_t offset, ExclusiveFile& destination, uint64_t destinationOffset,
                       size_t n);
    uint64_t length() const;
    // Cuts the file to the given length (it must be open for writing).
    void truncate(uint64_t length);
    // Returns once the written bytes are on the device.
    void syncToDevice();
    void close();

private:
    [[noreturn]] void fail(const char* operation, const SystemError& error) const;
    [[noreturn]] void fail(const char* operation, int errorNumber) const;

    SystemFile file_;
    std::string path_;  // the name failures are reported under
};

}  // namespace kwx
