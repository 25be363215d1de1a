#pragma once
// Extract the enabled continuous channels of a KWX recording into one DDT file,
// optionally writing beside it a copy of the recording without its continuous
// data (the stripped KWX file).
//
// Each channel's samples are taken in file order (block timestamps do not place
// them) and gathered in a ring of 80000 frames; a frame is written as soon as
// every channel has delivered its sample for it, so the DDT file ends with the
// channel that has the fewest samples.

#include "formats/kwx_format.h"
#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

struct ExtractContToDdtParams {
    std::string inputPath;  // paths are UTF-8, as everywhere in the core
    std::string ddtOutputPath;
    // The stripped KWX file, written only when a path is given.
    std::optional<std::string> strippedOutputPath;
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class ExtractContToDdt {
public:
    static constexpr int kProgressRange = 50;

    // The timestamp rule: a block with a zero TimestampHigh and bit 31 of
    // TimestampLow set (2^31 ticks or later, about 14.9 hours at 40 kHz) stops
    // the extraction with "Invalid timestamp at file position ...".
    static bool breaksTimestampRule(const KwxBlockHeader& header) {
        return header.TimestampHigh == 0 && header.TimestampLow >= 0x80000000u;
    }
    // The same rule for a walk that has the block's timestamp at hand: one
    // test, a timestamp in [2^31, 2^32).
    static bool breaksTimestampRule(int64_t timestamp) {
        return static_cast<uint64_t>(timestamp) - 0x80000000u < 0x80000000u;
    }

    explicit ExtractContToDdt(ExtractContToDdtParams params) : params_(std::move(params)) {}

    // Runs the whole extraction; every problem is reported as a message. A
    // Ctrl-C of the command line (cancelRequested) stops it between blocks.
    // CopyingBegins once the headers are read and the outputs are being
    // written, CopyingEnds when the writing is over. A failed read names the
    // input, a failed write the output with the system's reason; either leaves
    // the DDT output its header and whole frames (empty without a header) and
    // the stripped output its headers and whole blocks (empty without them).
    RunResult run(RunEvents& host);

    bool running() const { return running_; }
    // Sample frames written to the DDT output by the last run.
    uint64_t framesWritten() const { return framesWritten_; }

private:
    ExtractContToDdtParams params_;
    bool running_ = false;
    uint64_t framesWritten_ = 0;
};

}  // namespace kwx
