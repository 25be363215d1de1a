#pragma once
// An output takes its name in one step: the finished file, written under a
// temporary name in the same folder, is renamed over the output's name, so
// the name holds what it held before or the whole output, never part of it.
// file_replacement_posix.cpp, file_replacement_windows.cpp.

#include "formats/platform/system_file.h"
#include "formats/sync.h"

#include <optional>
#include <string>

namespace kwx {

// Renames the closed file `temporary` to `target` (both UTF-8, one folder),
// replacing the file there. `held` is that file, held open since the output
// was created so that no other run opened it meanwhile; it is released here
// (closed or not). With Sync::On the rename itself reaches the device before
// this returns: the folder is flushed after it (POSIX) or the move is written
// through (Windows). The error is the rename's, or the folder flush's, with
// the rename then done.
std::optional<SystemError> replaceFile(const std::string& temporary, const std::string& target,
                                       SystemFile& held, Sync sync);

// Removes the file `path` (UTF-8); false when it cannot be.
bool removeFile(const std::string& path);

}  // namespace kwx
