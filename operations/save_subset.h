#pragma once
// Save a subset of a KWX file: the first N MB, or the blocks of a time range,
// optionally shifted so that the range starts at 0.

#include "formats/sync.h"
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
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class SaveSubset {
public:
    static constexpr int kProgressRange = 50;

    explicit SaveSubset(SaveSubsetParams params) : params_(std::move(params)) {}
    // Completed at a normal end; Failed when a file could not be opened or the
    // run stopped on an error, Cancelled when the host asked to stop: the
    // destination then holds the whole blocks that reached the disk, under a
    // header that counts them (one without its whole headers is removed).
    RunResult run(RunEvents& host);

private:
    SaveSubsetParams params_;
};

}  // namespace kwx
