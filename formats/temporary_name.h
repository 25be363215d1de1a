#pragma once
// The name an output is written under until it is whole:
//
//   <folder>/.<name>.kwxutil-<16 hex digits>.part
//
// in the output's own folder (a rename does not leave the file system), hidden
// on POSIX, saying whose output it will be and which program left it. The 64
// random bits keep two runs writing one name apart. A name too long to take
// the additions is shortened in the temporary name (not in the output's), so
// every name that can be written can still be.

#include <string>

namespace kwx {

// The longest file name the systems take, in bytes of UTF-8 (POSIX counts
// bytes, Windows UTF-16 units, of which there are never more).
inline constexpr size_t kLongestFileName = 255;

// A new temporary name for the output `outputPath` (UTF-8), random each time.
std::string temporaryNameFor(const std::string& outputPath);

}  // namespace kwx
