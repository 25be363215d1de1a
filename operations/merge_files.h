#pragma once
// Merge KWX files: the data blocks of several recordings made with the same
// settings, one file after the other on a common time axis, each later file
// starting a chosen gap after the largest timestamp written before it, and
// optionally framed by "FileStart" and "FileStop" events.
//
// The output takes its header and channel headers from the first file, with
// the count tables and LastTimestamp rebuilt from what was written. A run that
// ends on an error deletes its output: nothing of a failed merge stays on disk.

#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

struct MergeFilesParams {
    std::vector<std::string> inputPaths;  // in merge order
    std::string outputPath;
    int32_t gapSeconds = 1;      // between the largest timestamp so far and the next file
    bool addFileMarkers = true;  // the FileStart and FileStop event channels and events
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class MergeFiles {
public:
    static constexpr int kProgressRange = 1000;

    static constexpr int16_t kFileStartChannel = 200;
    static constexpr int16_t kFileStopChannel = 201;

    explicit MergeFiles(MergeFilesParams params) : params_(std::move(params)) {}

    // Reports the copying (CopyingBegins, CopyingEnds), the progress and every
    // message as run events.
    // Completed at a normal end (a warning may have been shown); Failed when the
    // run was refused or ended on an error; Cancelled when the host asked to stop.
    RunResult run(RunEvents& host);

private:
    MergeFilesParams params_;
};

}  // namespace kwx
