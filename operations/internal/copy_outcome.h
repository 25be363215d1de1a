#pragma once
// What the outcome of its copying makes of the output of a KWX-writing run:
// the shared ending of the functions that keep what they wrote.

#include "operations/internal/outcome.h"
#include "operations/run_events.h"

#include <string>

namespace kwx {

class FileError;
class KwxOutput;

// The message of a file error while copying: a failed write of the output
// says so in the system's words; any other failure is "Error reading file"
// with the input path.
std::string copyingFailureMessage(const FileError& error, const KwxOutput& output,
                                  const std::string& inputPath);

// Finishes the output (after a file error its failure policy decides what
// stays) and gives the run's result; a failure to finish is an error.
RunResult endOutput(KwxOutput& output, Outcome outcome, RunEvents& host);

}  // namespace kwx
