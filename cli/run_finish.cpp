/*
 * Maps a run's result to its exit status; the cancel report comes as a function so that its text
 * is built only when needed.
 */
#include "cli/run_finish.h"

#include "cli/cli_host.h"

#include <cstdio>

namespace kwx::cli {

int finishRun(RunResult result, const std::function<std::string()>& cancelReport) {
    if (result == RunResult::Cancelled) {
        std::fprintf(stderr, "%s\n", cancelReport().c_str());
        std::fflush(stderr);
    }
    return exitStatus(result);
}

}  // namespace kwx::cli
