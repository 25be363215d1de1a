/*
 * Hands path text through byte for byte, since POSIX calls take UTF-8 names unconverted.
 */
#include "formats/platform/system_path.h"

namespace kwx {

std::filesystem::path pathFromUtf8(const std::string& utf8) { return utf8; }

std::string utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path systemPath(const std::string& utf8) { return utf8; }

}  // namespace kwx
