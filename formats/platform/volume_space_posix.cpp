/*
 * Answers for folders through std::filesystem::space and never for drive letters.
 */
#include "formats/platform/volume_space.h"

#include <filesystem>
#include <system_error>

namespace kwx {

std::optional<uint64_t> freeBytesOnDrive(char) { return std::nullopt; }

std::optional<uint64_t> freeBytesInFolder(const std::string& folder) {
    std::error_code error;
    const auto info = std::filesystem::space(folder, error);
    // The all-ones value is how space() reports a figure it could not determine.
    if (error || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return info.available;
}

}  // namespace kwx
