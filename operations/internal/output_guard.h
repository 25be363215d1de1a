#pragma once
// Keeps a run from writing over its own inputs: every output name is checked
// against every input (and the outputs against each other) before the first
// output is created, so a refused run has truncated nothing.
//
// Two names are the same file when they reach one existing file (another
// spelling, a symbolic link, a hard link) or, for names that do not exist
// yet, when they are the same place once made absolute and normal with every
// link in them followed.

#include "operations/internal/numbered_outputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx {

bool namesSameFile(const std::string& a, const std::string& b);

class OutputGuard {
public:
    explicit OutputGuard(std::vector<std::string> inputs);

    // The input this output would overwrite, if any.
    std::optional<std::string> inputNamedBy(const std::string& output) const;

    // The first of these outputs that names an input or an earlier one of them.
    struct Clash {
        std::string output;
        std::string other;  // the input, or the earlier output
        bool otherIsInput = false;
    };
    std::optional<Clash> firstClash(const std::vector<std::string>& outputs) const;

    // The first numbered output that names an input (or a file the run creates
    // first, given as one of the inputs). Only the folder of the outputs is
    // looked at, so a family of any size costs one listing.
    std::optional<Clash> firstNumberedClash(const NumberedOutputs& outputs) const;

private:
    std::vector<std::string> inputs_;
};

}  // namespace kwx
