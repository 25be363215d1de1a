#include "formats/platform/system_file.h"

#include "formats/platform/last_error.h"
#include "formats/platform/system_path.h"
#include "formats/platform/wide_text.h"

#include <windows.h>
#include <algorithm>
#include <cerrno>

namespace kwx {
namespace {

HANDLE handleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

OVERLAPPED at(uint64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr size_t kLargestCall = size_t{1} << 30;

}  // namespace

bool SystemFile::open(const std::string& path, OpenMode mode) {
    close();
    const bool reading = mode == OpenMode::Read || mode == OpenMode::SharedRead;
    const DWORD access = reading                         ? GENERIC_READ
                         : mode == OpenMode::CreateWrite ? GENERIC_WRITE
                                                         : GENERIC_READ | GENERIC_WRITE;
    // No sharing at all: while this handle is open every other open of the
    // file fails, ours included. An existing output is opened as it is and
    // emptied only once that holds, so a held file is never truncated.
    // A shared read lets every other open in, writers and deleters too.
    const DWORD creation = reading ? OPEN_EXISTING : OPEN_ALWAYS;
    const DWORD sharing =
        mode == OpenMode::SharedRead ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const HANDLE file = ::CreateFileW(systemPath(path).c_str(), access, sharing, nullptr, creation,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // folders fail here too
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return false;
    }
    if (!reading && size.QuadPart > 0) {
        FILE_END_OF_FILE_INFO end{};
        if (!::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
            ::CloseHandle(file);
            return false;
        }
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

std::optional<SystemError> SystemFile::createNew(const std::string& path, OpenMode mode) {
    close();
    const DWORD access =
        mode == OpenMode::CreateReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const HANDLE file = ::CreateFileW(systemPath(path).c_str(), access, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<intptr_t>(file);
    return std::nullopt;
}

SystemFile::Hold SystemFile::hold(const std::string& path) {
    close();
    // No sharing, as open() takes it: every other open of the file fails.
    const HANDLE file = ::CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Hold::Absent : Hold::Refused;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {  // NUL, a console, a pipe
        ::CloseHandle(file);
        return Hold::Special;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return Hold::Held;
}

Transfer SystemFile::readAt(uint64_t offset, void* data, size_t n) {
    OVERLAPPED where = at(offset);
    DWORD got = 0;
    if (::ReadFile(handleOf(handle_), data, static_cast<DWORD>(std::min(n, kLargestCall)), &got,
                   &where)) {
        return Transfer{got, std::nullopt};
    }
    if (::GetLastError() == ERROR_HANDLE_EOF) return Transfer{0, std::nullopt};
    return Transfer{0, lastError()};
}

Transfer SystemFile::writeAt(uint64_t offset, const void* data, size_t n) {
    OVERLAPPED where = at(offset);
    DWORD put = 0;
    if (::WriteFile(handleOf(handle_), data, static_cast<DWORD>(std::min(n, kLargestCall)), &put,
                    &where)) {
        return Transfer{put, std::nullopt};
    }
    return Transfer{0, lastError()};
}

Transfer SystemFile::writeAt(uint64_t offset, std::span<const WritePiece> pieces) {
    // A gathered write needs unbuffered files here: the pieces one by one, up
    // to the first that is not written whole.
    size_t done = 0;
    for (const WritePiece& piece : pieces) {
        const Transfer put = writeAt(offset + done, piece.bytes, piece.size);
        if (put.error) return done > 0 ? Transfer{done, std::nullopt} : put;
        done += put.bytes;
        if (put.bytes < piece.size) break;
    }
    return Transfer{done, std::nullopt};
}

std::optional<Transfer> SystemFile::copyRangeTo(uint64_t, SystemFile&, uint64_t, size_t) {
    return std::nullopt;  // no copy between open files inside the kernel
}

std::optional<uint64_t> SystemFile::length(SystemError& error) const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(handle_), &size)) {
        error = lastError();
        return std::nullopt;
    }
    return static_cast<uint64_t>(size.QuadPart);
}

std::optional<SystemError> SystemFile::truncate(uint64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFileInformationByHandle(handleOf(handle_), FileEndOfFileInfo, &end, sizeof end)) {
        return lastError();
    }
    return std::nullopt;
}

std::optional<SystemError> SystemFile::syncToDevice() {
    if (!::FlushFileBuffers(handleOf(handle_))) return lastError();
    return std::nullopt;
}

void SystemFile::close() {
    if (handle_ != kClosed) {
        ::CloseHandle(handleOf(handle_));
        handle_ = kClosed;
    }
}

}  // namespace kwx
