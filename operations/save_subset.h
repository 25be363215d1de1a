#pragma once
// Save a subset of a KWX file: the first N MB, or the blocks of a time range,
// optionally shifted so that the range starts at 0.

#include "operations/run_events.h"

#include <cstdint>
#include <string>

namespace kwx {

enum class SubsetMode {
    FirstMegabytes,  // the whole blocks of the first sizeLimitMb MB
    TimeRange,       // the blocks stamped from rangeStartSeconds to rangeEndSeconds
};

struct SaveSubsetParams {
    std::string sourcePath;
    std::string destinationPath;
    SubsetMode mode = SubsetMode::TimeRange;
    int32_t sizeLimitMb = 10;
    double rangeStartSeconds = 0.0;
    double rangeEndSeconds = 100.0;
    // Subtract the range start from every written timestamp (time range only).
    bool shiftTimestamps = false;
};

class SaveSubset {
public:
    static constexpr int kProgressRange = 50;
    // Blocks up to this many ticks past the range end may still be in range.
    static constexpr int64_t kStopMarginTicks = 40000;

    explicit SaveSubset(SaveSubsetParams params) : params_(std::move(params)) {}
    RunResult run(RunEvents& host);

private:
    SaveSubsetParams params_;
};

}  // namespace kwx
