/*
 * Turns single system calls on a SystemFile into complete transfers at offsets the caller gives;
 * no file position is kept here. Reads and writes repeat until the request is met, the file ends
 * or an error occurs. Errors in these transfers leave through fail as a FileError naming path_,
 * while opening and creating report failure by return value. Each transfer first asks io_faults
 * whether it should fail or come up short.
 */
#include "exclusive_file.h"

#include "file_error.h"
#include "io_fault_injection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kwx {

bool ExclusiveFile::open(const std::string& path, OpenMode mode) {
    close();
    // path_ is replaced only after a successful open.
    if (path.empty() || !file_.open(path, mode)) return false;
    path_ = path;
    return true;
}

std::optional<SystemError> ExclusiveFile::createNew(const std::string& path, OpenMode mode,
                                                    const std::string& shownAs) {
    close();
    if (path.empty()) return SystemError{ENOENT, std::strerror(ENOENT)};
    if (auto error = file_.createNew(path, mode)) return error;
    // Later errors therefore name the file by its final name, not by the one it was created under.
    path_ = shownAs;
    return std::nullopt;
}

size_t ExclusiveFile::readAt(uint64_t offset, void* data, size_t n) {
    size_t limit = n;
    if (const auto fault = io_faults::nextRead()) {
        if (fault->errorNumber != 0) fail("read", fault->errorNumber);
        // The fault can only shorten a read, never extend it past the caller's buffer.
        limit = std::min(n, fault->bytes);  // a read that comes back short
    }
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < limit) {
        const Transfer got = file_.readAt(offset + done, bytes + done, limit - done);
        if (got.error) fail("read", *got.error);
        // Zero bytes without an error mean the end of the file, so the caller gets the shorter
        // count.
        if (got.bytes == 0) break;
        done += got.bytes;
    }
    return done;
}

void ExclusiveFile::writeAt(uint64_t offset, const void* data, size_t n) {
    if (const auto fault = io_faults::nextWrite()) {
        // Part of the chunk may reach the disk before the failure, as on a full disk.
        const size_t part = std::min(n, fault->bytes);
        if (part > 0) {
            const Transfer put = file_.writeAt(offset, data, part);
            if (put.error) fail("write", *put.error);
        }
        // An injected fault always ends in an exception, even when all n bytes were written;
        // without an error number it counts as a full disk.
        fail("write", fault->errorNumber != 0 ? fault->errorNumber : ENOSPC);
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        const Transfer put = file_.writeAt(offset + done, bytes + done, n - done);
        if (put.error) fail("write", *put.error);
        // A write that makes no progress is reported as a full disk, since repeating it could loop
        // forever.
        if (put.bytes == 0) fail("write", ENOSPC);
        done += put.bytes;
    }
}

void ExclusiveFile::writeAt(uint64_t offset, std::span<WritePiece> pieces) {
    if (const auto fault = io_faults::nextWrite()) {
        // As for one chunk: part of the bytes may land before the failure.
        size_t part = fault->bytes;
        for (const WritePiece& piece : pieces) {
            const size_t n = std::min(part, piece.size);
            if (n == 0) break;
            const Transfer put = file_.writeAt(offset, piece.bytes, n);
            if (put.error) fail("write", *put.error);
            offset += n;
            part -= n;
        }
        fail("write", fault->errorNumber != 0 ? fault->errorNumber : ENOSPC);
    }
    size_t first = 0;  // pieces before it are written
    while (true) {
        while (first < pieces.size() && pieces[first].size == 0) ++first;
        // Empty pieces are skipped before this test, so trailing ones are not sent as a write of 0
        // bytes, which would be taken for a full disk.
        if (first == pieces.size()) return;
        const Transfer put = file_.writeAt(offset, pieces.subspan(first));
        if (put.error) fail("write", *put.error);
        if (put.bytes == 0) fail("write", ENOSPC);
        offset += put.bytes;
        // Uses up the pieces by the bytes that were written. With pieces of 10 and 20 bytes and 15
        // written, the first drops to 0 and is passed, and the second moves on by 5 with 15 left,
        // where the next call resumes.
        for (size_t done = put.bytes; done > 0;) {
            const size_t n = std::min(done, pieces[first].size);
            pieces[first].bytes += n;
            pieces[first].size -= n;
            done -= n;
            if (pieces[first].size == 0) ++first;
        }
    }
}

size_t ExclusiveFile::copyRangeTo(uint64_t offset, ExclusiveFile& destination,
                                  uint64_t destinationOffset, size_t n) {
    size_t limit = n;
    if (const auto fault = io_faults::nextRead()) {
        if (fault->errorNumber != 0) fail("read", fault->errorNumber);
        limit = std::min(n, fault->bytes);
    }
    // Asked for before any copying because a write fault also limits how much is copied; the
    // failure itself is raised at the end, after the partial data has landed.
    const auto writeFault = io_faults::nextWrite();
    if (writeFault) limit = std::min(limit, writeFault->bytes);

    size_t done = 0;
    while (done < limit) {
        const std::optional<Transfer> copied = file_.copyRangeTo(
            offset + done, destination.file_, destinationOffset + done, limit - done);
        // An empty result means the copy is not supported, unlike an error inside the Transfer.
        // The fallback continues from done, so bytes already copied are not repeated.
        if (!copied) {
            // No copy inside the kernel between these files: go through a buffer.
            std::vector<uint8_t> buffer(std::min<size_t>(limit - done, 1 << 20));
            while (done < limit) {
                const size_t got =
                    readAt(offset + done, buffer.data(), std::min(buffer.size(), limit - done));
                if (got == 0) break;
                destination.writeAt(destinationOffset + done, buffer.data(), got);
                done += got;
            }
            break;
        }
        if (copied->error) {
            // The failure is raised on the file that caused it, so the message carries the right
            // path. fail never returns, so the read error below is reached only when the source
            // failed.
            if (copied->destinationFailed) destination.fail("write", *copied->error);
            fail("read", *copied->error);
        }
        if (copied->bytes == 0) break;  // the end of this file
        done += copied->bytes;
    }
    if (writeFault)
        destination.fail("write", writeFault->errorNumber != 0 ? writeFault->errorNumber : ENOSPC);
    return done;
}

uint64_t ExclusiveFile::length() const {
    SystemError error;
    const std::optional<uint64_t> length = file_.length(error);
    if (!length) fail("stat", error);
    return *length;
}

void ExclusiveFile::truncate(uint64_t length) {
    if (const auto error = file_.truncate(length)) fail("truncate", *error);
}

void ExclusiveFile::syncToDevice() {
    if (const auto fault = io_faults::nextSync()) {
        fail("sync", fault->errorNumber != 0 ? fault->errorNumber : EIO);
    }
    if (const auto error = file_.syncToDevice()) fail("sync", *error);
}

// path_ is kept, so the last name stays available after closing.
void ExclusiveFile::close() { file_.close(); }

void ExclusiveFile::fail(const char* operation, const SystemError& error) const {
    throw FileError(path_,
                    std::string("Cannot ") + operation + " file '" + path_ + "': " + error.reason,
                    error.number);
}

void ExclusiveFile::fail(const char* operation, int errorNumber) const {
    fail(operation, SystemError{errorNumber, std::strerror(errorNumber)});
}

}  // namespace kwx
