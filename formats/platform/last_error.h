#pragma once
// The last failed Windows system call as the program knows failures: an
// errno-style number (ENOSPC for a full disk, as on POSIX) and the system's
// own words (Windows only: last_error_windows.cpp).

#include "formats/platform/system_file.h"

namespace kwx {

SystemError lastError();

}  // namespace kwx
