/*
 * Compares the free space of the volume an output goes to with the length of its input, and words
 * the message for the user when the space falls short.
 */
#include "operations/free_space.h"

#include "formats/text_format.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace kwx {
namespace {

bool startsWithDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':';
}

}  // namespace

double freeSpaceForOutput(const std::string& outputPath) {
    if (startsWithDriveLetter(outputPath)) {
        // Only 'A'..'Z' name a drive, and only Windows has drives.
        return kUnknownFreeSpace;
    }
    std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
    // A bare file name such as out.ddt has no parent path, so the current directory is queried.
    if (folder.empty()) folder = ".";
    std::error_code error;
    const auto info = std::filesystem::space(folder, error);
    if (error || info.available == static_cast<std::uintmax_t>(-1)) return kUnknownFreeSpace;
    return static_cast<double>(info.available);
}

bool lacksSpaceFor(uint64_t inputLength, double freeSpace) {
    // An input of 1000 bytes needs about 1300 free, so 1299 is refused.
    return static_cast<double>(inputLength) * 1.3 > freeSpace;
}

std::string notEnoughSpaceMessage(const std::string& outputPath) {
    const char drive = outputPath.empty() ? '\0' : outputPath[0];
    return formatText("There is not enough disk space on drive %c", drive);
}

}  // namespace kwx
