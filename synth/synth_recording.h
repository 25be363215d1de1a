#pragma once
// Writes a synthetic but realistic KWX recording: spike waveforms of several
// units per channel, event markers and continuous channels, in time order,
// with count tables and LastTimestamp that match the blocks. For demos, tests
// and benchmarks.

#include <cstdint>
#include <string>

namespace kwx {

struct SynthRecordingParams {
    std::string outputPath;
    double sizeMb = 0.0;    // when above 0, write until the file reaches this size
    double seconds = 10.0;  // otherwise, this much recording time
    int32_t spikeChannels = 32;
    int32_t unitsPerChannel = 3;
    int32_t eventChannels = 4;
    int32_t slowChannels = 4;
    int32_t pointsPerWaveform = 32;
    int32_t tickRate = 40000;
    int32_t slowFrequency = 1000;
    double spikeRateHz = 50.0;  // per spike channel
    double eventRateHz = 1.0;   // per event channel
    uint64_t seed = 1;
};

// Empty on success, otherwise what went wrong.
std::string writeSynthRecording(const SynthRecordingParams& params);

}  // namespace kwx
