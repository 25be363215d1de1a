#pragma once
// The last lines of info's text report, the same for every kind of file: the
// problems ("none" when there are none), then any notes.

#include <string>
#include <vector>

namespace kwx::cli {

void printFindings(const std::vector<std::string>& problems,
                   const std::vector<std::string>& notes = {});

}  // namespace kwx::cli
