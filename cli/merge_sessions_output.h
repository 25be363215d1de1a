#pragma once
// The sessions of a merged recording in info's text report (faces/info_document.cpp
// makes them for --json): which files a merge with
// markers holds, where each starts and stops on the merged clock and how many
// blocks it gave. Other recordings get nothing, so their description is as before.

#include <string>

namespace kwx::cli {

void printMergeSessions(const std::string& path);

}  // namespace kwx::cli
