#pragma once
// Free space, as the system reports it to this user.
// volume_space_posix.cpp, volume_space_windows.cpp.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

// Of the drive with letter 'A'..'Z'; nullopt where drives do not exist or the
// drive cannot be asked.
std::optional<uint64_t> freeBytesOnDrive(char letter);

// Of the volume that holds the folder `folder` (UTF-8); nullopt when unknown.
std::optional<uint64_t> freeBytesInFolder(const std::string& folder);

}  // namespace kwx
