#pragma once
// The operating system's side of one open file: the only code that holds a
// file descriptor or handle. ExclusiveFile builds on it (the fault seam,
// whole reads and writes, FileError); one implementation per system:
// system_file_posix.cpp, system_file_windows.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kwx {

enum class OpenMode {
    Read,             // existing file, read only
    SharedRead,       // existing file, read only, without taking exclusive access: a
                      // survey that only looks must not stop a run that holds the file
    CreateWrite,      // create or truncate, write only
    CreateReadWrite,  // create or truncate, read and write
};

// A failed system call: an errno-style number (ENOSPC for a full disk on
// every system) and the system's own words for it.
struct SystemError {
    int number = 0;
    std::string reason;
};

// The outcome of one read, write or copy call: the bytes moved, or the error.
struct Transfer {
    size_t bytes = 0;
    std::optional<SystemError> error;
    bool destinationFailed = false;  // a copy that failed writing (a full disk)
};

// Bytes in memory that a gathered write takes, one piece after another.
struct WritePiece {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

class SystemFile {
public:
    SystemFile() = default;
    ~SystemFile() { close(); }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;
    SystemFile(SystemFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
    SystemFile& operator=(SystemFile&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = kClosed;
        }
        return *this;
    }

    // Opens `path` (UTF-8) for exclusive access (SharedRead: for reading beside
    // any other open), taken before an output is
    // truncated: a file another open holds, in this process or any other, is
    // refused and keeps every byte. Folders are refused too.
    bool open(const std::string& path, OpenMode mode);
    // Creates `path` (UTF-8) anew for exclusive access, failing with EEXIST
    // when anything is there: a name no other run can have opened. Read is
    // taken as CreateWrite.
    std::optional<SystemError> createNew(const std::string& path, OpenMode mode);
    // Opens the existing file `path` for writing without changing a byte and
    // takes the exclusive access, as open() does before truncating. Special:
    // something that is no regular file (a device, a pipe), which is never
    // replaced; it is not held.
    enum class Hold { Held, Absent, Refused, Special };
    Hold hold(const std::string& path);
    bool isOpen() const { return handle_ != kClosed; }

    // One call each; fewer bytes than asked are possible (0 at the end of
    // the file for a read). Interrupted calls are repeated inside.
    Transfer readAt(uint64_t offset, void* data, size_t n);
    Transfer writeAt(uint64_t offset, const void* data, size_t n);
    // The pieces one after another from `offset`, gathered where the system
    // can (at most kMostPiecesPerCall of them in one call).
    Transfer writeAt(uint64_t offset, std::span<const WritePiece> pieces);
    static constexpr size_t kMostPiecesPerCall = 256;
    // Copies inside the kernel; nullopt where the system has no such copy
    // between these two files (the caller then goes through memory).
    std::optional<Transfer> copyRangeTo(uint64_t offset, SystemFile& destination,
                                        uint64_t destinationOffset, size_t n);

    std::optional<uint64_t> length(SystemError& error) const;
    std::optional<SystemError> truncate(uint64_t length);
    // Returns once the file's data and its length are on the device.
    std::optional<SystemError> syncToDevice();
    // Closing also gives up the exclusive access.
    void close();

private:
    static constexpr intptr_t kClosed = -1;
    intptr_t handle_ = kClosed;  // a file descriptor, or a HANDLE
};

}  // namespace kwx
