#include "exclusive_file.h"

#include "file_error.h"
#include "io_fault_injection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kwx {

ExclusiveFile::~ExclusiveFile() { close(); }

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

bool ExclusiveFile::open(const std::string& path, OpenMode mode) {
    close();
    if (path.empty()) return false;
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::CreateWrite: flags |= O_WRONLY | O_CREAT; break;
        case OpenMode::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Truncate only now that the lock is ours: a held file is never emptied. A
    // file that is already empty is left alone: on ext4 a truncation to zero
    // makes the close write the new contents back at once, which costs a run
    // writing many outputs a few milliseconds each.
    if (mode != OpenMode::Read && info.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

size_t ExclusiveFile::readAt(uint64_t offset, void* data, size_t n) {
    size_t limit = n;
    if (const auto fault = io_faults::nextRead()) {
        if (fault->errorNumber != 0) fail("read", fault->errorNumber);
        limit = std::min(n, fault->bytes);  // a read that comes back short
    }
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < limit) {
        const ssize_t got =
            ::pread(fd_, bytes + done, limit - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            fail("read", errno);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void ExclusiveFile::writeAt(uint64_t offset, const void* data, size_t n) {
    if (const auto fault = io_faults::nextWrite()) {
        // Part of the chunk may reach the disk before the failure, as on a full disk.
        const size_t part = std::min(n, fault->bytes);
        if (part > 0 && ::pwrite(fd_, data, part, static_cast<off_t>(offset)) < 0) fail("write", errno);
        fail("write", fault->errorNumber != 0 ? fault->errorNumber : ENOSPC);
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t put =
            ::pwrite(fd_, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            fail("write", errno);
        }
        if (put == 0) fail("write", ENOSPC);
        done += static_cast<size_t>(put);
    }
}

size_t ExclusiveFile::copyRangeTo(uint64_t offset, ExclusiveFile& destination,
                                  uint64_t destinationOffset, size_t n) {
    size_t limit = n;
    if (const auto fault = io_faults::nextRead()) {
        if (fault->errorNumber != 0) fail("read", fault->errorNumber);
        limit = std::min(n, fault->bytes);
    }
    const auto writeFault = io_faults::nextWrite();
    if (writeFault) limit = std::min(limit, writeFault->bytes);

    size_t done = 0;
    while (done < limit) {
        auto from = static_cast<loff_t>(offset + done);
        auto to = static_cast<loff_t>(destinationOffset + done);
        const ssize_t copied = ::copy_file_range(fd_, &from, destination.fd_, &to, limit - done, 0);
        if (copied > 0) {
            done += static_cast<size_t>(copied);
            continue;
        }
        if (copied == 0) break;  // the end of this file
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // No copy inside the kernel between these files: go through a buffer.
            std::vector<uint8_t> buffer(std::min<size_t>(limit - done, 1 << 20));
            while (done < limit) {
                const size_t got = readAt(offset + done, buffer.data(),
                                          std::min(buffer.size(), limit - done));
                if (got == 0) break;
                destination.writeAt(destinationOffset + done, buffer.data(), got);
                done += got;
            }
            break;
        }
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) destination.fail("write", errno);
        fail("read", errno);
    }
    if (writeFault) destination.fail("write", writeFault->errorNumber != 0 ? writeFault->errorNumber : ENOSPC);
    return done;
}

uint64_t ExclusiveFile::length() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) fail("stat", errno);
    return static_cast<uint64_t>(info.st_size);
}

void ExclusiveFile::truncate(uint64_t length) {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) fail("truncate", errno);
}

void ExclusiveFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing also releases the lock
        fd_ = -1;
    }
}

void ExclusiveFile::fail(const char* operation, int errorNumber) const {
    throw FileError(path_,
                    std::string("Cannot ") + operation + " file '" + path_ + "': " +
                        std::strerror(errorNumber),
                    errorNumber);
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (a.empty() || b.empty()) return false;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kwx
