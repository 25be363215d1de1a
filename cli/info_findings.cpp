/*
 * Prints info's closing lists to standard output, one indented line per entry. An empty problem
 * list still prints its line, while empty notes print nothing, not even a heading.
 */
#include "cli/info_findings.h"

#include <cstdio>

namespace kwx::cli {

void printFindings(const std::vector<std::string>& problems,
                   const std::vector<std::string>& notes) {
    if (problems.empty()) {
        std::printf("Problems:           none\n");
    } else {
        std::printf("Problems:\n");
        for (const auto& problem : problems) std::printf("  %s\n", problem.c_str());
    }
    if (!notes.empty()) {
        std::printf("Notes:\n");
        for (const auto& note : notes) std::printf("  %s\n", note.c_str());
    }
}

}  // namespace kwx::cli
