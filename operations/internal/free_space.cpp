/*
 * Finds how much room the volume behind an output path has, and decides whether an input of a
 * given length may be split onto it. A lookup that gives no figure becomes the large fallback, so
 * the run goes ahead rather than being refused.
 */
#include "operations/internal/free_space.h"

#include "formats/platform/system_path.h"
#include "formats/platform/volume_space.h"
#include "formats/text_format.h"

#include <filesystem>

namespace kwx {
namespace {

bool startsWithDriveLetter(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

}  // namespace

double freeSpaceForOutput(const std::string& outputPath) {
    if (startsWithDriveLetter(outputPath)) {
        // Only 'A'..'Z' name a drive, and only Windows has drives.
        const auto free = freeBytesOnDrive(outputPath[0]);
        return free ? static_cast<double>(*free) : kUnknownFreeSpace;
    }
    const std::filesystem::path folder = pathFromUtf8(outputPath).parent_path();
    const auto free = freeBytesInFolder(folder.empty() ? "." : utf8FromPath(folder));
    return free ? static_cast<double>(*free) : kUnknownFreeSpace;
}

bool lacksSpaceFor(uint64_t inputLength, double freeSpace) {
    // Exactly enough room passes: 1000 input bytes need 1300, so 1300 free is accepted and 1299
    // refused.
    return static_cast<double>(inputLength) * 1.3 > freeSpace;
}

std::string notEnoughSpaceMessage(const std::string& outputPath) {
    const char drive = outputPath.empty() ? '\0' : outputPath[0];
    return formatText("There is not enough disk space on drive %c", drive);
}

}  // namespace kwx
