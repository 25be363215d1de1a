#pragma once
// What the desktop program's recording view shows of a KWX recording or a DDT
// file: the surveys behind `info` (the recording's header, tables and
// findings, the sessions of a merged file; the DDT file's header and
// findings) and the figures of a picture over the whole duration: spikes and
// events per time bin and channel, the gaps in the continuous data, and per
// DDT channel the lowest and highest sample of each column of a thumbnail.

#include "operations/ddt_info.h"
#include "operations/merge_sessions.h"
#include "operations/recording_info.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

// How many blocks of one channel fell into each time bin. Bin b covers the
// timestamps [origin + b x ticksPerBin, origin + (b + 1) x ticksPerBin).
struct ChannelBins {
    int channel = 0;
    std::vector<uint32_t> counts;  // binCount entries
    uint64_t total = 0;
    // Spike rows: blocks per unit (unit -1 counted as 0, as info counts it;
    // the last entry also counts every higher unit) and the longest waveform.
    std::vector<uint64_t> blocksPerUnit;  // up to the highest unit seen
    int wordsPerWaveform = 0;
};

// A stretch of a continuous channel that no block covers.
struct ContinuousGap {
    int channel = 0;   // the slow channel
    int64_t from = 0;  // where the samples of the block before it end, in ticks
    int64_t to = 0;    // the timestamp of the block after it
};

// The lowest and highest sample of one column of a DDT channel's thumbnail.
struct TraceColumn {
    int16_t low = 0;
    int16_t high = 0;
};

constexpr int kMostUnitsApart = 256;

struct RecordingOverview {
    enum class Kind { Kwx, Ddt };
    Kind kind = Kind::Kwx;

    // KWX: exactly what `info` reports.
    RecordingInfo recording;
    MergeSurvey sessions;
    // DDT: exactly what `info` reports.
    DdtInfo ddt;

    // The time axis of a KWX picture: every block that passes its checks
    // lies in [origin, origin + binCount x ticksPerBin).
    int64_t origin = 0;
    int64_t ticksPerBin = 1;  // a power of two
    int binCount = 0;
    std::vector<ChannelBins> spikeRows;  // by channel, only channels with blocks
    std::vector<ChannelBins> eventRows;
    std::vector<ContinuousGap> gaps;                       // the first kMostGapsKept, in file order
    std::vector<std::pair<int, uint64_t>> gapsPerChannel;  // all of them, by channel

    // DDT: one thumbnail per channel, columnCount columns over the frames.
    int columnCount = 0;
    std::vector<std::vector<TraceColumn>> traces;

    static constexpr int kMostGapsKept = 10000;

    // Seconds on the recording's clock (timestamp / TickRate) of a tick value;
    // 0 when the header gives no tick rate.
    double seconds(int64_t ticks) const;
    // The whole picture's time span in seconds: DDT from 0, KWX from origin.
    double startSeconds() const;
    double endSeconds() const;
};

struct OverviewOptions {
    int binCount = 1024;     // the most time bins of a KWX picture
    int columnCount = 1024;  // columns of a DDT thumbnail
};

// The progress range of readRecordingOverview.
constexpr int kOverviewProgressRange = 100;

// A short run like the surveys of info (started, ended): one walk of the file
// gives info's tables and the picture (a merged file's sessions take a second);
// reports progress (0..kOverviewProgressRange), lets pending events through
// and polls cancelRequested() whenever progress moves. Completed with what is
// wrong with the file in the surveys' problems; Failed after the error when
// the file cannot be read or is neither a KWX recording nor a DDT file;
// Cancelled.
RunResult readRecordingOverview(const std::string& path, RecordingOverview& overview,
                                RunEvents& events, const OverviewOptions& options = {});

}  // namespace kwx
