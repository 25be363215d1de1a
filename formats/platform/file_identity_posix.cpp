/*
 * Follows links through stat, so a link and its target give the same identity, and uses a place
 * unchanged as its key.
 */
#include "formats/platform/file_identity.h"

#include <sys/stat.h>

namespace kwx {

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::string placeKey(const std::string& place) { return place; }

}  // namespace kwx
