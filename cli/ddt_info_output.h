#pragma once
// kwxutil-cli info for DDT files, as text (--json is faces/info_document.h): prints the header and
// the derived figures and lists the problems found. Returns the exit status.

#include <string>

namespace kwx::cli {

int printDdtInfo(const std::string& path);

}  // namespace kwx::cli
