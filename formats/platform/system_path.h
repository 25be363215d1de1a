#pragma once
// Paths are UTF-8 text inside the program (std::string) and are turned into
// the system's form only where a system call takes them: UTF-16 on Windows,
// with the long-path prefix when a name is longer than the classic limit.
// system_path_posix.cpp and system_path_windows.cpp hold the two forms.

#include <filesystem>
#include <string>

namespace kwx {

// For path arithmetic (folder, name, extension): UTF-8 on every system, where
// std::filesystem::path(std::string) would take the Windows code page.
std::filesystem::path pathFromUtf8(const std::string& utf8);
std::string utf8FromPath(const std::filesystem::path& path);

// The path to hand to a system call or a std::filesystem operation.
std::filesystem::path systemPath(const std::string& utf8);

}  // namespace kwx
