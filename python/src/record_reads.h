#pragma once
// The readers' walks: the spike, event or continuous blocks a selection
// takes, appended straight into the arrays handed to numpy.

#include "formats/kwx_format.h"
#include "python/src/growable_array.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx::python {

// Timestamps in ticks; a block is taken when start <= timestamp < stop.
struct TickRange {
    std::optional<int64_t> start;
    std::optional<int64_t> stop;
    bool holds(int64_t ticks) const {
        return (!start || ticks >= *start) && (!stop || ticks < *stop);
    }
};

// Which numbers a selection takes: all, or those listed.
class NumberSet {
public:
    NumberSet() = default;  // all
    explicit NumberSet(const std::vector<int>& listed);
    bool holds(int number) const {
        if (all_) return true;
        return number >= 0 && static_cast<size_t>(number) < listed_.size() &&
               listed_[static_cast<size_t>(number)];
    }

private:
    bool all_ = true;
    std::vector<bool> listed_;
};

struct SpikeArrays {
    GrowableArray<int64_t> timestamps;
    GrowableArray<int16_t> channels;
    GrowableArray<int16_t> units;
    GrowableArray<int16_t> waveforms;  // spikes x width, shorter waveforms padded with 0
    size_t width = 0;
};
void readSpikes(const std::string& path, const NumberSet& channels, const NumberSet& units,
                const TickRange& range, bool withWaveforms, SpikeArrays& out);

struct EventArrays {
    GrowableArray<int64_t> timestamps;
    GrowableArray<int16_t> channels;
};
void readEvents(const std::string& path, const NumberSet& channels, const TickRange& range,
                EventArrays& out);

// The samples of one slow channel and the runs they come in: a fragment
// starts at a tick, at an index into the samples, and holds `count` samples
// one sample period apart. Blocks that follow one another without a gap
// make one fragment; within a block, samples are taken one by one by their
// own tick (block timestamp + index x TickRate / DigitizingFrequency), or
// whole by the block's timestamp when the channel has no usable frequency.
struct ContinuousArrays {
    GrowableArray<int16_t> samples;
    GrowableArray<int64_t> fragments;  // fragments x (start tick, first index, count)
};
void readContinuous(const std::string& path, int channel, const TickRange& range,
                    ContinuousArrays& out);

// The first and the largest block timestamp, as the survey reports them.
struct TimestampSpan {
    bool hasBlocks = false;
    int64_t first = 0;
    int64_t last = 0;
};
TimestampSpan readTimestampSpan(const std::string& path);

}  // namespace kwx::python
