#pragma once
// Split a DDT file of N channels into N one-channel DDT files named
// <base>_ch001.ddt, <base>_ch002.ddt, ...: each holds the input's header with
// ChannelCount 1 (the ChannelGains table unchanged) and every sample of its
// channel. All N outputs are created, each with its header, before the first
// sample is copied; the input is then read once, front to back, in chunks.

#include "operations/run_events.h"

#include <cstdint>
#include <string>

namespace kwx {

struct SplitDdtByChannelParams {
    std::string inputPath;       // an empty path: the run does nothing
    std::string baseOutputName;  // empty: the input path followed by "0"
    // Input bytes read per chunk (at least one frame); the outputs do not depend on it.
    uint64_t chunkBytes = 4 << 20;
};

class SplitDdtByChannel {
public:
    static constexpr int kProgressRange = 100;
    // Every output stays open for the whole run, so the count is bounded.
    static constexpr int kMostChannelFiles = 1000;

    explicit SplitDdtByChannel(SplitDdtByChannelParams params) : params_(std::move(params)) {}

    // Switches the dialog's buttons through ddt_split_controls (busy while it
    // copies, idle at every end); Cancel (host.cancelRequested(), looked at
    // after host.dispatchPending() between chunks) stops it with the
    // outputs as far as written.
    RunResult run(RunEvents& host);

    // The base the last run used, after the empty-name rule (the dialog shows it).
    const std::string& baseOutputName() const { return base_; }

private:
    RunResult split(RunEvents& host, double freeSpace);

    SplitDdtByChannelParams params_;
    std::string base_;
};

}  // namespace kwx
