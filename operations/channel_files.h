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

#include "numeric/waveform_pca.h"
#include "operations/run_events.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

struct ChannelFilesParams {
    std::string inputPath;
    // Empty: the input path followed by "0". Either way the header-name rule
    // of header_file_name.h applies (a dialog shows headerFileNamesFor() first).
    std::string headerPath;
    bool pcaEnabled = true;
    int32_t pcaWaveformLimit = kDefaultPcaWaveformLimit;
};

class ChannelFiles {
public:
    // A run reaches CancelPossible once the input's header is read,
    // CopyingBegins once the header file is written, and on every way out
    // after that CopyingEnds and CancelOver.
    static constexpr int kProgressRange = 1000;
    // Each of up to 128 channel files open at once writes through a buffer this big.
    static constexpr size_t kChannelFileBufferSize = 64 << 10;

    explicit ChannelFiles(ChannelFilesParams params) : params_(std::move(params)) {}

    // Messages, status line ("Saving file %s...", "Saving channels %d - %d...",
    // "Calculating PCA vectors for channel %d...", "Done", "Error"), progress
    // and controls all go through the host. Completed at a normal end;
    // Cancelled when the user stopped the second pass (a message may have
    // said why the files are incomplete); Failed on an error or a refusal.
    RunResult run(RunEvents& host);

private:
    ChannelFilesParams params_;
};

}  // namespace kwx
