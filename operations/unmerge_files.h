#pragma once
// Unmerge: split a merged recording (written with markers) back into the
// files it was merged from, one KWX file per session, each on its own clock.
//
// Session k is the run of blocks between the k-th FileStart and FileStop
// events the merge added (see merge_sessions.h for how they are told from the
// markers of an inner merge). Each of its blocks gets timestamp t minus the
// timestamp of its FileStart; units and samples are copied as they are. Each
// output has the merged file's header and channel headers without the two
// marker channel headers, and its count tables and LastTimestamp rebuilt. A
// session that was a merge itself keeps its markers as its own events; as in
// the merge that wrote them, they do not move its LastTimestamp.
//
// The whole file is walked and checked before the first output is created:
// a file that is not a merge with markers, or whose markers do not pair up,
// is refused with nothing written. A run that fails or is cancelled while
// writing removes the output it was writing; the outputs finished before it
// stay, each whole.

#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct UnmergeFilesParams {
    std::string inputPath;
    // Outputs are "<base>_001.kwx", "<base>_002.kwx", ...; without a base
    // the input path followed by "0", as for the DDT splits.
    std::optional<std::string> baseOutputName;
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class UnmergeFiles {
public:
    static constexpr int kProgressRange = 1000;

    explicit UnmergeFiles(UnmergeFilesParams params) : params_(std::move(params)) {}

    // Completed at a normal end; Failed when refused or ended on an error;
    // Cancelled when the host asked to stop (host.cancelRequested(), looked
    // at after host.dispatchPending() whenever the progress moves, in both
    // walks of the file).
    RunResult run(RunEvents& host);

    // "<base>_%03d.kwx" for session number 1, 2, ...
    static std::string outputName(const std::string& base, int64_t sessionNumber);

private:
    UnmergeFilesParams params_;
};

}  // namespace kwx
