/*
 * Keeps at most one descriptor per object and stores it only when every check has passed; a
 * failure on the way closes it and leaves the object closed. Except for SharedRead, opening takes
 * a flock without waiting, and the lock lasts until the descriptor is closed. Reads, writes and
 * copies name their offsets, so they neither use nor move a file position. They repeat a call only
 * when a signal interrupted it and hand a short count back to the caller, who has to continue from
 * there.
 */
#include "formats/platform/system_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kwx {
namespace {

SystemError lastError() { return SystemError{errno, std::strerror(errno)}; }

int fd(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool SystemFile::open(const std::string& path, OpenMode mode) {
    close();
    // Programs started from this process do not inherit the descriptor, which would otherwise keep
    // the lock alive after close() here.
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
        case OpenMode::SharedRead: flags |= O_RDONLY; break;
        case OpenMode::CreateWrite: flags |= O_WRONLY | O_CREAT; break;
        case OpenMode::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
    }
    // O_TRUNC is left out on purpose: it would empty the file before the lock is asked for.
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) return false;
    struct stat info {};
    // A flock belongs to one open of the file, so a second open in this same process is refused as
    // well. LOCK_NB makes a busy file fail at once instead of waiting.
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
        (mode != OpenMode::SharedRead && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)) {
        ::close(descriptor);
        return false;
    }
    // Truncate only now that the lock is ours: a held file is never emptied. A
    // file that is already empty is left alone: on ext4 a truncation to zero
    // makes the close write the new contents back at once, which costs a run
    // writing many outputs a few milliseconds each.
    const bool reading = mode == OpenMode::Read || mode == OpenMode::SharedRead;
    if (!reading && info.st_size > 0 && ::ftruncate(descriptor, 0) != 0) {
        ::close(descriptor);
        return false;
    }
    handle_ = descriptor;
    return true;
}

std::optional<SystemError> SystemFile::createNew(const std::string& path, OpenMode mode) {
    close();
    const int access = mode == OpenMode::CreateReadWrite ? O_RDWR : O_WRONLY;
    // O_EXCL makes the check for an existing name and the creation one step, so two runs cannot
    // both create it.
    const int descriptor = ::open(path.c_str(), O_CLOEXEC | O_CREAT | O_EXCL | access, 0666);
    if (descriptor < 0) return lastError();
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close and unlink below may change errno.
        const SystemError error = lastError();
        ::close(descriptor);
        ::unlink(path.c_str());
        return error;
    }
    handle_ = descriptor;
    return std::nullopt;
}

SystemFile::Hold SystemFile::hold(const std::string& path) {
    close();
    const int descriptor = ::open(path.c_str(), O_CLOEXEC | O_WRONLY);
    // Only a missing file leaves the name free; a folder or a file without write permission counts
    // as refused.
    if (descriptor < 0) return errno == ENOENT ? Hold::Absent : Hold::Refused;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
        ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return Hold::Refused;
    }
    // Checked after the lock, so a device that another open has locked is Refused, not Special.
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return Hold::Special;
    }
    handle_ = descriptor;
    return Hold::Held;
}

Transfer SystemFile::readAt(uint64_t offset, void* data, size_t n) {
    for (;;) {
        const ssize_t got = ::pread(fd(handle_), data, n, static_cast<off_t>(offset));
        if (got >= 0) return Transfer{static_cast<size_t>(got), std::nullopt};
        if (errno != EINTR) return Transfer{0, lastError()};
    }
}

Transfer SystemFile::writeAt(uint64_t offset, const void* data, size_t n) {
    for (;;) {
        const ssize_t put = ::pwrite(fd(handle_), data, n, static_cast<off_t>(offset));
        if (put >= 0) return Transfer{static_cast<size_t>(put), std::nullopt};
        if (errno != EINTR) return Transfer{0, lastError()};
    }
}

Transfer SystemFile::writeAt(uint64_t offset, std::span<const WritePiece> pieces) {
    iovec gathered[kMostPiecesPerCall];
    // Of 300 pieces the first 256 are offered. The returned byte count may end inside a piece, and
    // the caller resumes from that byte.
    const size_t count = std::min(pieces.size(), kMostPiecesPerCall);
    for (size_t i = 0; i < count; ++i) {
        gathered[i] = {const_cast<uint8_t*>(pieces[i].bytes), pieces[i].size};
    }
    for (;;) {
        const ssize_t put =
            ::pwritev(fd(handle_), gathered, static_cast<int>(count), static_cast<off_t>(offset));
        if (put >= 0) return Transfer{static_cast<size_t>(put), std::nullopt};
        if (errno != EINTR) return Transfer{0, lastError()};
    }
}

std::optional<Transfer> SystemFile::copyRangeTo(uint64_t offset, SystemFile& destination,
                                                uint64_t destinationOffset, size_t n) {
    for (;;) {
        // The call advances the offsets it is given, so each attempt starts from fresh copies.
        auto from = static_cast<loff_t>(offset);
        auto to = static_cast<loff_t>(destinationOffset);
        const ssize_t copied =
            ::copy_file_range(fd(handle_), &from, fd(destination.handle_), &to, n, 0);
        if (copied >= 0) return Transfer{static_cast<size_t>(copied), std::nullopt};
        if (errno == EINTR) continue;
        // These mean that the kernel cannot copy between these two files, for example across file
        // systems. Nothing was moved, so the caller can start the same range through memory.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            return std::nullopt;
        }
        // Only errors about space, quota or file size are blamed on the destination; another one,
        // such as EIO, may come from either side. Judged before lastError(), as errno may change.
        const bool full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return Transfer{0, lastError(), full};
    }
}

std::optional<uint64_t> SystemFile::length(SystemError& error) const {
    struct stat info {};
    if (::fstat(fd(handle_), &info) != 0) {
        // Written only on failure; on success the caller's error keeps its value.
        error = lastError();
        return std::nullopt;
    }
    return static_cast<uint64_t>(info.st_size);
}

std::optional<SystemError> SystemFile::truncate(uint64_t length) {
    if (::ftruncate(fd(handle_), static_cast<off_t>(length)) != 0) return lastError();
    return std::nullopt;
}

std::optional<SystemError> SystemFile::syncToDevice() {
    // The length of a new file is part of what fdatasync writes back.
    for (;;) {
        // Unlike fsync, this may leave out metadata not needed to read the data back, such as the
        // modification time.
        if (::fdatasync(fd(handle_)) == 0) return std::nullopt;
        if (errno != EINTR) return lastError();
    }
}

void SystemFile::close() {
    if (handle_ != kClosed) {
        ::close(fd(handle_));
        // Marks the object closed, so that the destructor or a second close() does not close a
        // descriptor number the system has since given to another file.
        handle_ = kClosed;
    }
}

}  // namespace kwx
