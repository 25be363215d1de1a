#pragma once
// A command line whose values the checks of faces/argument_checks.h refuse
// exits with 2, like any other usage error.

#include "faces/argument_checks.h"

namespace kwx::cli {

// Prints the first problem found to standard error; 2, the status of a usage
// error, when there was one, 0 otherwise.
int refuseArguments(const ArgumentProblem& problem);

}  // namespace kwx::cli
