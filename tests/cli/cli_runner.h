#pragma once
// Runs the kwxutil-cli under test with the given arguments (never through a
// shell) and returns its exit status and both output streams. The program is
// the one named by KWXUTIL_CLI_PROGRAM in the environment when set, otherwise
// the one built beside these tests.

#include "tests/support/run_process.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kwx::test {

inline ProcessResult runCli(std::vector<std::string> arguments) {
    const char* program = std::getenv("KWXUTIL_CLI_PROGRAM");
    arguments.insert(arguments.begin(), program != nullptr && *program != '\0' ? program : KWXUTIL_CLI);
    return runProcess(arguments);
}

}  // namespace kwx::test
