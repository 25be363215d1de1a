#pragma once
// Split a DDT file into consecutive files of a chosen number of seconds,
// <base>_001.ddt, <base>_002.ddt, ..., plus a shorter last file for what is
// left. Each output carries the input's header with its start time moved on by
// the seconds per file for every file before it.

#include "formats/ddt_format.h"
#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct SplitDdtByTimeParams {
    std::string inputPath;  // UTF-8; an empty path names no file and cannot be opened
    // What the output names start with; without one, the input path followed by "0".
    std::optional<std::string> baseOutputName;
    float secondsPerFile = 0.0f;  // the dialog keeps it as a float; 0 is refused
    // Bytes copied per piece (at least one frame): Cancel is looked at between
    // pieces. The samples are copied file to file, so no memory grows with it.
    uint64_t pieceBytes = 4 << 20;
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

// Moves the start time of a header on by `seconds`: Second = Second + seconds
// (in float arithmetic, truncated), then carries into Minute, Hour, Day and
// Month with 31-day months; Month never carries into Year.
void advanceStartTime(DdtHeader& header, float seconds);

// Frames per output file: seconds x Frequency truncated toward zero (0 for a
// negative or NaN product, clamped to the int64 range).
int64_t framesPerFile(float seconds, double frequency);

class SplitDdtByTime {
public:
    static constexpr int kProgressRange = 100;

    explicit SplitDdtByTime(SplitDdtByTimeParams params) : params_(std::move(params)) {}

    // CopyingBegins and CopyingEnds bracket the copying. Cancel
    // (host.cancelRequested(), looked at after host.dispatchPending() between
    // pieces) stops it: the outputs written so far stay, the one being written
    // is closed as it stands. A failed read or write cuts the output being
    // written back to its header and whole frames, or removes it without one.
    RunResult run(RunEvents& host);

    // The base the last run used, after the empty-name rule.
    const std::string& baseOutputName() const { return base_; }
    // Output files the last run created.
    int64_t filesCreated() const { return filesCreated_; }

private:
    SplitDdtByTimeParams params_;
    std::string base_;
    int64_t filesCreated_ = 0;
};

}  // namespace kwx
