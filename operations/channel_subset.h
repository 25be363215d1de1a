#pragma once
// Save a subset of channels: the spike blocks of chosen channels, every event
// block and (optionally) the continuous blocks of a stretch of time, written
// with the start of the stretch subtracted from their timestamps. The stretch
// starts at a time or at the first event on a channel, and ends at the end of
// the file, at a time, or at the next later event on a channel. Channel headers
// are copied unchanged; the count tables and LastTimestamp are rebuilt.

#include "formats/sync.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>

namespace kwx {

// Which spike channels are kept.
enum class ChannelChoice {
    Range,  // every channel from fromChannel to toChannel
    List,   // the channels of channelListText
};

// Where the stretch starts, on the input's time axis.
enum class StretchStart {
    AtTime,   // startSeconds
    AtEvent,  // the first event on startEventChannel
};

// Where the stretch ends.
enum class StretchEnd {
    AtFileEnd,
    AtTime,   // endSeconds
    AtEvent,  // the first event on endEventChannel later than the start
};

struct ChannelSubsetParams {
    std::string inputPath;
    std::string outputPath;
    ChannelChoice channels = ChannelChoice::Range;
    int32_t fromChannel = 1;
    int32_t toChannel = 16;
    std::string channelListText;  // "3, 5,7": split at spaces, commas and newlines
    StretchStart start = StretchStart::AtTime;
    double startSeconds = 0.0;
    int32_t startEventChannel = 1;
    StretchEnd end = StretchEnd::AtFileEnd;
    double endSeconds = 1000.0;
    int32_t endEventChannel = 1;
    bool saveAnalog = true;  // keep the continuous blocks of the stretch
    // Each output flushed to the device before it takes its name (formats/sync.h).
    Sync sync = Sync::Off;
};

class ChannelSubset {
public:
    static constexpr int kProgressRange = 50;

    explicit ChannelSubset(ChannelSubsetParams params) : params_(std::move(params)) {}

    // Reports the copying (CopyingBegins, CopyingEnds), the progress and every
    // message as run events.
    // Completed at a normal end (warnings such as a bad list token allowed);
    // Failed when a file could not be opened or the run stopped on an error
    // (the output then holds the whole blocks that reached the disk, under a
    // header that counts them; one without its whole headers is removed);
    // Cancelled when the host asked to stop (likewise).
    RunResult run(RunEvents& host);

private:
    ChannelSubsetParams params_;
};

}  // namespace kwx
