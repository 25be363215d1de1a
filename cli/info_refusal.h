#pragma once
// How info answers when it cannot describe a file: the reason on standard
// error, or with --json an object {"file": ..., "error": ...} on standard
// output, so that a script reading JSON always gets JSON. Exit status 1.

#include <string>

namespace kwx::cli {

int refuseInfo(const std::string& path, const std::string& reason, bool json);

}  // namespace kwx::cli
