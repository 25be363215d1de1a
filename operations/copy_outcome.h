#pragma once
// How the copying of a KWX-writing run ended, and what that makes of its
// output: the shared ending of the functions that keep what they wrote.

#include "operations/run_events.h"

#include <string>

namespace kwx {

class FileError;
class KwxOutput;

enum class CopyOutcome {
    Completed,
    Stopped,    // a check's message ended the copying
    FileError,  // the system failed a read or a write
    Cancelled,
};

// The message of a file error while copying: a failed write of the output
// says so in the system's words; any other failure is "Error reading file"
// with the input path.
std::string copyingFailureMessage(const FileError& error, const KwxOutput& output,
                                  const std::string& inputPath);

// Finishes the output (after a file error its failure policy decides what
// stays) and gives the run's result; a failure to finish is shown as a message.
RunResult endOutput(KwxOutput& output, CopyOutcome outcome, RunEvents& host);

}  // namespace kwx
