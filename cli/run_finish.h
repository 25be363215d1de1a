#pragma once
// How a subcommand's run ends on the command line: after Ctrl-C the cancel
// report on standard error, and the exit status.

#include "operations/run_events.h"

#include <functional>
#include <string>

namespace kwx::cli {

// The exit status of a run (0, 1, or 130 after Ctrl-C, the usual status after
// an interrupt), printing the report of a cancelled one.
int finishRun(RunResult result, const std::function<std::string()>& cancelReport);

}  // namespace kwx::cli
