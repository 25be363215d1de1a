#pragma once
// kwxutil-cli info for DDT files: prints the header and the derived figures
// and lists the problems found. Returns the exit status.

#include <string>

namespace kwx::cli {

int printDdtInfo(const std::string& path, bool json);

}  // namespace kwx::cli
