/*
 * Turns an optional problem text into an exit status, flushing standard error before returning 2.
 */
#include "cli/argument_refusal.h"

#include <cstdio>

namespace kwx::cli {

int refuseArguments(const ArgumentProblem& problem) {
    if (!problem) return 0;
    std::fprintf(stderr, "%s\n", problem->c_str());
    std::fflush(stderr);
    return 2;
}

}  // namespace kwx::cli
