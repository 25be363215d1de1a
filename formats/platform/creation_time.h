#pragma once
// When a file was made, as whole seconds since 1970-01-01 00:00 UTC: its
// creation (birth) time, or its last-write time where the file system keeps
// no creation time. creation_time_posix.cpp, creation_time_windows.cpp.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

// nullopt when `path` (UTF-8) names no file that can be asked.
std::optional<int64_t> creationTimeSeconds(const std::string& path);

}  // namespace kwx
