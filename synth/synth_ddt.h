#pragma once
// Writes a synthetic DDT file: a valid header and interleaved frames of
// sine-plus-noise channels. For demos, tests and benchmarks.

#include <cstdint>
#include <string>

namespace kwx {

struct SynthDdtParams {
    std::string outputPath;
    double sizeMb = 0.0;    // when above 0, as many whole frames as fit in this size
    double seconds = 10.0;  // otherwise, this much recording time
    int32_t channels = 16;
    double frequency = 1000.0;  // samples per second of every channel
    uint64_t seed = 1;
};

// Empty on success, otherwise what went wrong.
std::string writeSynthDdt(const SynthDdtParams& params);

}  // namespace kwx
