/*
 * Turns the calling thread's last Windows error into a SystemError. The code is read once and then
 * feeds both the number, where several codes may share one errno value, and the words, which still
 * tell them apart.
 */
#include "formats/platform/last_error.h"

#include "formats/platform/wide_text.h"

#include <windows.h>
#include <cerrno>

namespace kwx {
namespace {

// The errno-style number the rest of the program knows a failure by; the
// words stay the system's own.
int errorNumberFor(DWORD code) {
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        // An unlisted code is still a failure, so it gets a general error number and not 0.
        default: return EIO;
    }
}

std::string wordsFor(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
    // pointer, hence the cast and the LocalFree below.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = length > 0 ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil a longer sentence.
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                              words.back() == L' ' || words.back() == L'.')) {
        words.pop_back();
    }
    if (words.empty()) return "system error " + std::to_string(code);
    return utf8FromWide(words);
}

}  // namespace

SystemError lastError() {
    // Read before anything else, since later system calls may replace it.
    const DWORD code = ::GetLastError();
    return SystemError{errorNumberFor(code), wordsFor(code)};
}

}  // namespace kwx
