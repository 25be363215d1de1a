#pragma once
// Make separate channel files: a header file (.kwx0) that keeps a KWX file's
// headers and its event and continuous blocks, and one channel file per spike
// channel 1..128 with waveforms (.kwx001 ...), each holding that channel's
// waveforms in fixed-size records, a waveform list and, optionally, four PCA
// vectors in its header.
//
// The input is read twice: the first pass checks and counts every block and
// writes the header file; the second writes the waveform records to all
// channel files at once. Only the second pass can be cancelled: it polls
// host.cancelRequested() after every block, and both passes call
// host.dispatchPending() once, before the new position, whenever the
// progress value (0..1000 per pass) changes; the PCA dispatches once per chunk
// it reads. A dialog's Cancel button therefore only has to set the flag
// behind cancelRequested(), which must be clear when run() starts.

#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

struct ChannelFilesParams {
    // Paths are UTF-8, as everywhere in the core; an empty one names no file
    // and cannot be opened.
    std::string inputPath;
    // Empty: the input path followed by "0". Either way the header-name rule
    // of header_file_name.h applies (a dialog shows headerFileNamesFor() first).
    std::string headerPath;
    // Four PCA vectors in the header of every channel file with two or more waveforms.
    bool pcaEnabled = true;
    // The PCA uses every s-th waveform, s chosen so that at most this many are
    // used; 0 or below: all of them.
    int32_t pcaWaveformLimit = 10000;
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

// The names a run with these parameters writes: the header file, then the
// channel files of channels 1..128 (each exists only if the channel has waveforms).
std::vector<std::string> channelFilesOutputNames(const ChannelFilesParams& params);

class ChannelFiles {
public:
    // A run reaches CancelPossible once the input's header is read,
    // CopyingBegins once the header file is written, and on every way out
    // after that CopyingEnds and CancelOver.
    static constexpr int kProgressRange = 1000;

    explicit ChannelFiles(ChannelFilesParams params) : params_(std::move(params)) {}

    // Messages, status line ("Saving file %s...", "Saving channels %d - %d...",
    // "Calculating PCA vectors for channel %d...", "Done", "Error"), progress
    // and the points of the run are all run events. Completed at a normal end;
    // Cancelled when the user stopped the second pass (a message may have
    // said why the files are incomplete); Failed on an error or a refusal.
    //
    // What stays on disk: a header file that was finished (rewritten with its
    // counts), also after a failed first pass; it is removed when a failed
    // write leaves it unfinished. Channel files keep their header and whole
    // records when the run stops before their lists are complete.
    RunResult run(RunEvents& host);

private:
    ChannelFilesParams params_;
};

}  // namespace kwx
