/*
 * Gets both times of the file in one query and converts the chosen one to Unix seconds.
 */
#include "formats/platform/creation_time.h"

#include "formats/platform/system_path.h"

#include <windows.h>

namespace kwx {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01 00:00 UTC.
constexpr int64_t kStepsPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

int64_t unixSeconds(const FILETIME& time) {
    const int64_t steps =
        static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    // Half a second after the Unix epoch is 116,444,736,005,000,000 steps, which divide to
    // 11,644,473,600 whole seconds and give 0.
    return steps / kStepsPerSecond - kSecondsFrom1601To1970;
}

}  // namespace

std::optional<int64_t> creationTimeSeconds(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() ||
        !::GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    const FILETIME& created = data.ftCreationTime;
    // Both halves are zero where the file system reports no creation time.
    const bool hasCreationTime = created.dwHighDateTime != 0 || created.dwLowDateTime != 0;
    return unixSeconds(hasCreationTime ? created : data.ftLastWriteTime);
}

}  // namespace kwx
