#pragma once
// Runs a program and captures its exit status and both output streams.

#include <string>
#include <vector>

namespace kwx::test {

struct ProcessResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& arguments);

// The same, with a Ctrl-C (SIGINT) already pending when the program starts:
// it is blocked across the start and arrives once the program unblocks it.
ProcessResult runProcessInterrupted(const std::vector<std::string>& arguments);

}  // namespace kwx::test
