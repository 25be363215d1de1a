#pragma once
// Which characters end the folder part of a path on this system.
// path_separator_posix.cpp, path_separator_windows.cpp.

namespace kwx {

// '/' everywhere; on Windows also '\' and the ':' after a drive letter ("D:a.kwx").
bool isPathSeparator(char c);

}  // namespace kwx
