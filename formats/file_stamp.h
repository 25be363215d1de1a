#pragma once
// The size and last-write time of a file: taken before and after a survey
// that reads without exclusive access, they tell whether the file changed
// while it was read.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct FileStamp {
    uint64_t size = 0;
    int64_t modified = 0;  // in the file system clock's own units
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Nothing when the file cannot be examined.
std::optional<FileStamp> fileStamp(const std::string& path);

}  // namespace kwx
