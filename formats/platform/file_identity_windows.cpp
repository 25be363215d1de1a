#include "formats/platform/file_identity.h"

#include "formats/platform/system_path.h"
#include "formats/platform/wide_text.h"

#include <windows.h>

namespace kwx {

std::optional<FileIdentity> identityOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // No access asked for, so a file held without sharing can still be asked
    // who it is; the backup flag lets folders be opened too.
    const HANDLE file = ::CreateFileW(systemPath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::string placeKey(const std::string& place) {
    std::wstring wide = wideFromUtf8(place);
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return utf8FromWide(wide);
}

}  // namespace kwx
