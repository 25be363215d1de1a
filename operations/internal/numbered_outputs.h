#pragma once
// The numbered families of outputs: each family's names are built here once,
// for the output guard that checks them before a run creates anything and for
// the code that creates the files.

#include <cstdint>
#include <string>

namespace kwx {

// Outputs named "<prefix><number><suffix>" for the numbers first..last, the
// number printed as "%03d" (at least three digits).
struct NumberedOutputs {
    std::string prefix;
    std::string suffix;
    int64_t first = 1;
    int64_t last = 0;

    std::string name(int64_t number) const;
};

// The channel files of the channel-files function, "<base>001" to "<base>128":
// the header file's name without its last character, then the channel.
NumberedOutputs channelFileNames(const std::string& headerBaseName);
// The split by channel: "<base>_ch001.ddt" for channel 1 to the last channel.
NumberedOutputs channelDdtNames(const std::string& base, int64_t channelCount);
// The split by time: "<base>_001.ddt" for the first file to the last one.
NumberedOutputs intervalDdtNames(const std::string& base, int64_t fileCount);
// The sessions of an unmerge: "<base>_001.kwx" for the first session onwards.
NumberedOutputs sessionKwxNames(const std::string& base, int64_t sessionCount);

}  // namespace kwx
