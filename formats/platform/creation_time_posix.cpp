/*
 * Asks for both times in one statx call and takes the birth time only when the returned mask says
 * it was filled in.
 */
#include "formats/platform/creation_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kwx {

std::optional<int64_t> creationTimeSeconds(const std::string& path) {
    struct statx status {};
    if (path.empty() ||
        ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) {
        return std::nullopt;
    }
    const bool hasBirthTime = (status.stx_mask & STATX_BTIME) != 0;
    return hasBirthTime ? status.stx_btime.tv_sec : status.stx_mtime.tv_sec;
}

}  // namespace kwx
