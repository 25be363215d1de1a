#include "formats/platform/file_replacement.h"

#include "formats/platform/last_error.h"
#include "formats/platform/system_path.h"

#include <windows.h>

namespace kwx {

std::optional<SystemError> replaceFile(const std::string& temporary, const std::string& target,
                                       SystemFile& held, Sync sync) {
    // A file open without sharing cannot be replaced: it is let go just before.
    held.close();
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (sync == Sync::On) flags |= MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(systemPath(temporary).c_str(), systemPath(target).c_str(), flags)) {
        return std::nullopt;
    }
    return lastError();
}

bool removeFile(const std::string& path) { return ::DeleteFileW(systemPath(path).c_str()) != 0; }

}  // namespace kwx
