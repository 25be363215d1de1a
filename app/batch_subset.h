#pragma once
// The command-line batch: cuts the time range of the command line out of one
// KWX file with the save-a-subset operation, without any window.

#include "app/command_line_info.h"

namespace kwx::app {

class MessageSink;

// Runs the batch and returns the program's exit status: 1 when the run ended
// on an error message, 0 otherwise.
int runBatchSubset(const CommandLineValues& values, MessageSink& messages);

}  // namespace kwx::app
