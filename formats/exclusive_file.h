#pragma once
// One open file held for exclusive access for as long as it is open.
//
// The lock (an advisory flock on POSIX) is taken before an output is truncated,
// so an output that names a file the run already holds open fails to open and
// the held file keeps every byte. All system calls of the file layer go through
// this class, one call per buffer-sized chunk, never one per record.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

enum class OpenMode {
    Read,               // existing file, read only
    CreateWrite,        // create or truncate, write only
    CreateReadWrite,    // create or truncate, read and write
};

class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    ExclusiveFile(ExclusiveFile&& other) noexcept;
    ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;

    // False when the file cannot be opened or another open holds it.
    bool open(const std::string& path, OpenMode mode);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Reads up to n bytes at the given offset; fewer only at the end of the file.
    size_t readAt(uint64_t offset, void* data, size_t n);
    // Writes all n bytes at the given offset.
    void writeAt(uint64_t offset, const void* data, size_t n);
    // Copies up to n bytes at `offset` to `destinationOffset` of `destination`,
    // inside the kernel where the system allows it; fewer only at the end of
    // this file. The fault seam sees it as one read and one write.
    size_t copyRangeTo(uint64_t offset, ExclusiveFile& destination, uint64_t destinationOffset,
                       size_t n);
    uint64_t length() const;
    // Cuts the file to the given length (it must be open for writing).
    void truncate(uint64_t length);
    void close();

private:
    [[noreturn]] void fail(const char* operation, int errorNumber) const;

    int fd_ = -1;
    std::string path_;
};

// True when both paths name one existing file (through links or other spellings too).
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace kwx
