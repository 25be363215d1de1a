/*
 * Asks the file system for a file's size and then its last-write time, giving nothing as soon as
 * either query fails, so a stamp is never half filled.
 */
#include "file_stamp.h"

#include "platform/system_path.h"

#include <filesystem>
#include <system_error>

namespace kwx {

std::optional<FileStamp> fileStamp(const std::string& path) {
    std::error_code error;
    const std::filesystem::path where = pathFromUtf8(path);
    const auto size = std::filesystem::file_size(where, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(where, error);
    if (error) return std::nullopt;
    return FileStamp{size, static_cast<int64_t>(modified.time_since_epoch().count())};
}

}  // namespace kwx
