#pragma once
// The free-space figure the splitting functions compare with 1.3 x the input
// length before they write anything.

#include <cstdint>
#include <string>

namespace kwx {

// Taken when the free space cannot be determined.
constexpr double kUnknownFreeSpace = 1e12;

// A path that starts with an upper-case drive letter and a colon
// ("D:\out\b") asks that drive; drives exist only on Windows, so elsewhere
// such a path keeps the default, as does a lower-case letter. Any other path
// asks the volume that holds its folder (the current directory for a bare
// name).
double freeSpaceForOutput(const std::string& outputPath);

// True when 1.3 x inputLength exceeds the free space.
bool lacksSpaceFor(uint64_t inputLength, double freeSpace);

// "There is not enough disk space on drive %c" with the path's first character.
std::string notEnoughSpaceMessage(const std::string& outputPath);

}  // namespace kwx
