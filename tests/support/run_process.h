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

}  // namespace kwx::test
