/*
 * Turns a drive letter or a folder into a wide path and asks the system for the bytes this user
 * may still write there, quotas included.
 */
#include "formats/platform/volume_space.h"

#include "formats/platform/system_path.h"

#include <windows.h>

namespace kwx {
namespace {

std::optional<uint64_t> freeBytesAt(const std::wstring& where) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(where.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

}  // namespace

std::optional<uint64_t> freeBytesOnDrive(char letter) {
    // Lower-case letters are refused, not folded: 'c' gives nullopt.
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return freeBytesAt(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'});
}

std::optional<uint64_t> freeBytesInFolder(const std::string& folder) {
    return freeBytesAt(systemPath(folder).wstring());
}

}  // namespace kwx
