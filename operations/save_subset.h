#pragma once
// Save a subset of a KWX file: the first N MB, or the blocks of a time range,
// optionally shifted so that the range starts at 0.

#include "operations/operation_host.h"

#include <cstdint>
#include <string>

namespace kwx {

struct SaveSubsetParams {
    enum Mode : int32_t { SizeMode = 0, TimeRangeMode = 1 };

    std::string sourcePath;
    std::string destinationPath;
    int32_t sizeLimitMb = 10;
    int32_t mode = TimeRangeMode;
    double rangeStartSeconds = 0.0;
    double rangeEndSeconds = 100.0;
    int32_t splitFlag = 0;  // kept for the dialog's hidden check box; there is no split mode
    int32_t shiftFlag = 0;
    // Quiet runs (the batch) leave the progress bar, the controls and the cursor alone.
    bool quiet = false;
};

class SaveSubset {
public:
    // Control ids of dialog 129 that a run disables and enables again.
    static constexpr int kRunButton = 1006;
    static constexpr int kSourceBrowse = 1002;
    static constexpr int kDestinationBrowse = 1005;
    static constexpr int kCloseButton = 2;
    static constexpr int kProgressRange = 50;
    // Blocks up to this many ticks past the range end may still be in range.
    static constexpr int64_t kStopMarginTicks = 40000;

    explicit SaveSubset(SaveSubsetParams params) : params_(std::move(params)) {}
    RunResult run(OperationHost& host);

private:
    SaveSubsetParams params_;
};

}  // namespace kwx
