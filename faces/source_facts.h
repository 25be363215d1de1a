#pragma once
// What the argument checks need to know of a KWX source before a run: how
// long it is and which event channels it has, read from its headers alone.

#include "faces/argument_checks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx {

struct KwxSourceFacts {
    // LastTimestamp / TickRate; nothing when the header leaves LastTimestamp at 0.
    std::optional<double> seconds;
    std::vector<int32_t> eventChannels;  // the channel numbers of its event channel headers
    bool countsBlocks = false;           // a count table cell is not 0: it holds blocks
};

// Nothing when the headers cannot be read or make no sense: the run itself
// then says what is wrong with the file.
std::optional<KwxSourceFacts> readKwxSourceFacts(const std::string& path);

// The event channel an option names, which the file must have.
ArgumentProblem eventChannelInFile(const std::string& option, int32_t channel,
                                   const std::string& path, const KwxSourceFacts& facts);

}  // namespace kwx
