#pragma once
// Which file a name reaches, as the system tells it: the same identity means
// the same file, whatever the spelling, links included (POSIX: device and
// inode; Windows: volume serial number and file index).
// file_identity_posix.cpp, file_identity_windows.cpp.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the existing file or folder `path` (UTF-8) names; nullopt
// when it names nothing. Works on files that another open holds.
std::optional<FileIdentity> identityOf(const std::string& path);

// A full, tidy path in the form in which two paths of one place are equal:
// as it is on POSIX, upper-cased on Windows, whose file systems ignore case.
std::string placeKey(const std::string& place);

}  // namespace kwx
