/*
 * Selects blocks from a walk over a recording and appends their values to arrays that grow as the
 * walk goes on. Each reader gives walkRecording a callback, which sees a block only after its
 * checks passed and returns early for one outside the selection. The arrays of one result grow in
 * step, so entry i of each belongs to the same block. A ReadFailure ends the walk and passes
 * through to the caller. Continuous data needs the channel's frequency beforehand, so its reader
 * opens the file twice.
 */
#include "python/src/record_reads.h"

#include "python/src/recording_walk.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace kwx::python {
namespace {

// Block samples are little-endian int16, as the arrays are on this host.
void copySamples(int16_t* to, const uint8_t* from, size_t count) {
    // Decided at compile time. `count` is in samples, hence twice as many bytes; a big-endian host
    // has to build each value from its two bytes.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, 2 * count);
    } else {
        for (size_t i = 0; i < count; ++i) to[i] = loadI16(from + 2 * i);
    }
}

// Spike rows widen when a block holds more samples than any before it.
void widenRows(SpikeArrays& out, size_t width) {
    const size_t rows = out.timestamps.size() - 1;  // the new spike is counted already
    const size_t old = out.width;
    out.waveforms.reserve(rows * width);
    // Adds room for the longer old rows only; the caller appends the new spike's own row
    // afterwards. The data pointer is taken after this call because growing may move the buffer.
    out.waveforms.append(rows * (width - old));
    int16_t* data = out.waveforms.data();
    // Goes from the last row to the first, since rows move to higher addresses and a forward pass
    // would overwrite rows not yet moved. Widening 3 rows from 2 to 4 samples moves row 2 from
    // index 4 to 8, then row 1 from 2 to 4. Old and new places can overlap, hence memmove.
    for (size_t r = rows; r-- > 0;) {
        std::memmove(data + r * width, data + r * old, old * sizeof(int16_t));
        std::memset(data + r * width + old, 0, (width - old) * sizeof(int16_t));
    }
    out.width = width;
}

}  // namespace

// Builds a table indexed by number, so that holds() is one lookup per block. The list {3, 1} gives
// four entries with 1 and 3 set; duplicates change nothing, and an empty list leaves a set that
// holds nothing.
NumberSet::NumberSet(const std::vector<int>& listed) : all_(false) {
    for (int n : listed) {
        if (n < 0 || n > 65535) continue;  // no block carries it
        if (static_cast<size_t>(n) >= listed_.size()) listed_.resize(static_cast<size_t>(n) + 1);
        listed_[static_cast<size_t>(n)] = true;
    }
}

void readSpikes(const std::string& path, const NumberSet& channels, const NumberSet& units,
                const TickRange& range, bool withWaveforms, SpikeArrays& out) {
    walkRecording(path, [&](const ScannedBlock& block) {
        const KwxBlockHeader& h = block.header;
        // The walk has already turned unit -1 into 0, so a selection with unit 0 takes those
        // spikes too.
        if (h.Type != kSpikeBlock || !channels.holds(h.Channel) || !units.holds(h.Unit)) return;
        const int64_t t = h.timestamp();
        if (!range.holds(t)) return;
        // The timestamp must be pushed before the waveform is handled: widenRows takes the number
        // of older rows from this count less one.
        out.timestamps.push(t);
        out.channels.push(h.Channel);
        out.units.push(h.Unit);
        if (!withWaveforms) return;
        const auto count = static_cast<size_t>(block.sampleCount);
        if (count > out.width) widenRows(out, count);
        int16_t* row = out.waveforms.append(out.width);
        copySamples(row, block.samples(), count);
        // Pads a shorter waveform on the right: 24 samples in rows of 32 are followed by 8 zeros.
        if (count < out.width) std::memset(row + count, 0, (out.width - count) * sizeof(int16_t));
    });
}

void readEvents(const std::string& path, const NumberSet& channels, const TickRange& range,
                EventArrays& out) {
    walkRecording(path, [&](const ScannedBlock& block) {
        const KwxBlockHeader& h = block.header;
        if (h.Type != kEventBlock || !channels.holds(h.Channel)) return;
        const int64_t t = h.timestamp();
        if (!range.holds(t)) return;
        out.timestamps.push(t);
        out.channels.push(h.Channel);
    });
}

namespace {

// Where a slow channel's samples fall in ticks.
struct SamplePeriod {
    double ticks = 0.0;      // 0: unknown
    int64_t wholeTicks = 0;  // when the period is a whole number of ticks, else 0

    // A rate of zero or below leaves both fields 0. 40000 ticks at 1000 Hz give a period of 40 in
    // both; at 1500 Hz `ticks` is about 26.67 and wholeTicks stays 0.
    SamplePeriod(int32_t tickRate, int32_t frequency) {
        if (tickRate <= 0 || frequency <= 0) return;
        ticks = static_cast<double>(tickRate) / frequency;
        if (tickRate % frequency == 0) wholeTicks = tickRate / frequency;
    }
    // The first index whose tick is at or after `tick`, for a block starting at t0.
    int64_t firstIndexFrom(int64_t t0, int64_t tick) const {
        if (tick <= t0) return 0;
        // Integer division rounded up, free of floating-point error. With t0 100, a period of 40
        // and tick 181, (81 + 39) / 40 gives index 3, at tick 220; index 2 falls at 180, too
        // early.
        if (wholeTicks > 0) return (tick - t0 + wholeTicks - 1) / wholeTicks;
        return static_cast<int64_t>(std::ceil(static_cast<double>(tick - t0) / ticks));
    }
    int64_t tickOf(int64_t t0, int64_t index) const {
        if (wholeTicks > 0) return t0 + index * wholeTicks;
        return t0 + std::llround(static_cast<double>(index) * ticks);
    }
};

}  // namespace

void readContinuous(const std::string& path, int channel, const TickRange& range,
                    ContinuousArrays& out) {
    // The frequency comes from the headers, which the walk reads first.
    FileReader probe(64 * 1024);
    const RecordingHeaders headers = readRecordingHeaders(probe, path);
    // Closed before walkRecording opens the same file again; the walk returns its headers only at
    // its end, too late for the callback.
    probe.close();
    int32_t frequency = 0;
    // Slow channels are numbered by their place in the header list. A number outside it leaves the
    // frequency at 0, and blocks are then taken whole by their timestamp.
    if (channel >= 0 && static_cast<size_t>(channel) < headers.slowChannels.size()) {
        frequency = headers.slowChannels[static_cast<size_t>(channel)].DigitizingFrequency;
    }
    const SamplePeriod period(headers.header.TickRate, frequency);
    int64_t nextTick = 0;  // where the last fragment's next sample would fall
    bool haveFragment = false;
    walkRecording(path, [&](const ScannedBlock& block) {
        const KwxBlockHeader& h = block.header;
        if (h.Type != kContinuousBlock || h.Channel != channel || block.sampleCount <= 0) return;
        const int64_t t0 = h.timestamp();
        const int64_t n = block.sampleCount;
        int64_t first = 0;
        int64_t end = n;
        if (period.ticks > 0) {
            // The samples taken are first up to but not including end. For a block at tick 1000
            // with 10 samples 40 ticks apart, start 1100 and stop 1200 give 3 and 5: the samples
            // at 1120 and 1160.
            if (range.start) first = std::min(n, period.firstIndexFrom(t0, *range.start));
            if (range.stop) end = std::min(n, period.firstIndexFrom(t0, *range.stop));
        } else if (!range.holds(t0)) {
            return;
        }
        if (first >= end) return;
        const int64_t startTick = period.tickOf(t0, first);
        const int64_t index = static_cast<int64_t>(out.samples.size());
        const int64_t count = end - first;
        // Joins the block to the last fragment by raising its count, the final number stored. Only
        // a whole-tick period allows an exact comparison; with any other period each block starts
        // a fragment of its own.
        if (haveFragment && period.wholeTicks > 0 && startTick == nextTick) {
            out.fragments.data()[out.fragments.size() - 1] += count;
        } else {
            int64_t* fragment = out.fragments.append(3);
            fragment[0] = startTick;
            fragment[1] = index;
            fragment[2] = count;
            haveFragment = true;
        }
        nextTick = period.wholeTicks > 0 ? startTick + count * period.wholeTicks : 0;
        copySamples(out.samples.append(static_cast<size_t>(count)),
                    block.samples() + 2 * static_cast<size_t>(first), static_cast<size_t>(count));
    });
}

TimestampSpan readTimestampSpan(const std::string& path) {
    TimestampSpan span;
    LargestTimestamp largest;
    walkRecording(path, [&](const ScannedBlock& block) {
        const int64_t t = block.header.timestamp();
        // `first` follows file order while `last` is the largest value seen, so blocks out of time
        // order do not upset either.
        if (!span.hasBlocks) span.first = t;
        span.hasBlocks = true;
        largest.see(t);
    });
    span.last = largest.value();
    return span;
}

}  // namespace kwx::python
