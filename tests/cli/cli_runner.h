#pragma once
// Runs the kwxutil-cli under test with the given arguments (never through a
// shell) and returns its exit status and both output streams, with Windows
// line ends (CR LF) turned into "\n" so one expectation serves both builds.
//
// The program is the one named by KWXUTIL_CLI_PROGRAM in the environment when
// set, otherwise the one built beside these tests. KWXUTIL_CLI_LAUNCHER, when
// set, is the program that starts it: the full path of `wine` for the Windows
// build (cliRunsUnderWine() then tells the tests).

#include "tests/support/run_process.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kwx::test {

inline std::string withUnixLineEnds(std::string text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

inline bool cliRunsUnderWine() {
    const char* launcher = std::getenv("KWXUTIL_CLI_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

// `interrupted`: started with a Ctrl-C pending (runProcessInterrupted).
inline ProcessResult runCli(std::vector<std::string> arguments, bool interrupted = false) {
    const char* program = std::getenv("KWXUTIL_CLI_PROGRAM");
    arguments.insert(arguments.begin(),
                     program != nullptr && *program != '\0' ? program : KWXUTIL_CLI);
    if (cliRunsUnderWine())
        arguments.insert(arguments.begin(), std::getenv("KWXUTIL_CLI_LAUNCHER"));
    ProcessResult result = interrupted ? runProcessInterrupted(arguments) : runProcess(arguments);
    result.out = withUnixLineEnds(std::move(result.out));
    result.err = withUnixLineEnds(std::move(result.err));
    return result;
}

}  // namespace kwx::test
