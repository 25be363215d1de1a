#pragma once
// Split a DDT file of N channels into N one-channel DDT files named
// <base>_ch001.ddt, <base>_ch002.ddt, ...: each holds the input's header with
// ChannelCount 1 (the ChannelGains table unchanged) and every sample of its
// channel. All N outputs are created, each with its header, before the first
// sample is copied; the input is then read once, front to back, in chunks.

#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct SplitDdtByChannelParams {
    std::string inputPath;  // UTF-8; an empty path names no file and cannot be opened
    // What the output names start with; without one, the input path followed by "0".
    std::optional<std::string> baseOutputName;
    // Input bytes read per chunk (at least one frame); the outputs do not depend on it.
    uint64_t chunkBytes = 4 << 20;
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class SplitDdtByChannel {
public:
    static constexpr int kProgressRange = 100;
    // Every output stays open for the whole run, so the count is bounded.
    static constexpr int kMostChannelFiles = 1000;

    explicit SplitDdtByChannel(SplitDdtByChannelParams params) : params_(std::move(params)) {}

    // CopyingBegins and CopyingEnds bracket the copying; Cancel
    // (host.cancelRequested(), looked at after host.dispatchPending() between
    // chunks) stops it with the outputs as far as written. A failed read or
    // write leaves each output its header and whole samples, and removes one
    // that lacks its header.
    RunResult run(RunEvents& host);

    // The base the last run used, after the empty-name rule (the dialog shows it).
    const std::string& baseOutputName() const { return base_; }

private:
    SplitDdtByChannelParams params_;
    std::string base_;
};

}  // namespace kwx
