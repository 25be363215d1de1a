#pragma once
// The figures of a DDT input the cancel report names: its channels and length.

#include <cstdint>
#include <string>

namespace kwx {

struct DdtInput {
    int32_t channels = 0;
    double seconds = 0.0;
};

// Zeros when the header cannot be read.
DdtInput readDdtInput(const std::string& path);

}  // namespace kwx
