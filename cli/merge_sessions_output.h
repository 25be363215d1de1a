#pragma once
// The sessions of a merged recording in `info`: which files a merge with
// markers holds, where each starts and stops on the merged clock and how many
// blocks it gave. Other recordings get nothing, so their description is as before.

#include <nlohmann/json.hpp>

#include <string>

namespace kwx::cli {

void printMergeSessions(const std::string& path);
void addMergeSessions(const std::string& path, nlohmann::json& description);

}  // namespace kwx::cli
