/*
 * Builds a picture of a whole recording in one pass, choosing between two paths by the kind of
 * file. For a KWX file, a watcher rides on the survey's own walk and passes each checked block to
 * a timeline of spike and event counts and, if it is continuous, to a gap finder; both hand over
 * their results after the walk. For a DDT file, the header survey runs first, because the
 * thumbnail walk takes its frame count and data offset from it. Both paths fill the same result
 * object and send messages, progress and cancel polls to the caller's events, inside a single
 * started and ended pair.
 */
#include "operations/recording_overview.h"

#include "formats/byte_order.h"
#include "formats/file_error.h"
#include "formats/file_kind.h"
#include "formats/file_reader.h"
#include "formats/held_blocks.h"
#include "formats/text_format.h"
#include "operations/internal/outcome.h"
#include "operations/internal/progress_reporter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace kwx {

// The division is done in double, so fractions of a second survive. A rate of zero or below gives
// 0 instead of a division by zero.
double RecordingOverview::seconds(int64_t ticks) const {
    const int32_t rate = recording.header.TickRate;
    return rate > 0 ? static_cast<double>(ticks) / rate : 0.0;
}

double RecordingOverview::startSeconds() const { return kind == Kind::Ddt ? 0.0 : seconds(origin); }

double RecordingOverview::endSeconds() const {
    if (kind == Kind::Ddt) return ddt.durationSeconds;
    // This is the end of the last used bin, not the last timestamp. With origin 100, 3 bins and 4
    // ticks per bin, the span ends at tick 112 even if the last block lies at 109.
    return seconds(origin + static_cast<int64_t>(binCount) * ticksPerBin);
}

namespace {

// Only the messages of a survey that runs inside this run: its own started
// and ended would frame a second run for the face.
class MessagesOnly : public RunEvents {
public:
    // Everything except message() keeps the RunEvents defaults, so the inner survey's progress is
    // dropped and its cancelRequested() answers false. Cancelling therefore has to go through the
    // outer events, which PictureWatcher and walkDdtThumbnails hold.
    explicit MessagesOnly(RunEvents& to) : to_(to) {}
    void message(const RunMessage& m) override { to_.message(m); }

private:
    RunEvents& to_;
};

// Blocks per channel and time bin while the walk runs. The bins start one
// tick wide at the first block and double, pairs merged, whenever a block
// lies past the last one: the walk needs no duration before it starts.
template <int kLargestChannel>
class BinRows {
public:
    explicit BinRows(int binCount) : binCount_(binCount) {}

    // The bin must come from the current bin width, so Timeline finds it, merging if needed,
    // before calling this. A row is allocated at its channel's first block; starting late needs no
    // catching up, since the merges it missed would only have added zeros.
    void add(int channel, size_t bin) {
        auto& row = rows_[static_cast<size_t>(channel)];
        if (row.empty()) row.assign(static_cast<size_t>(binCount_), 0);
        ++row[bin];
    }
    // Halves the resolution in place. Going upward is safe because entry i reads 2i and 2i + 1,
    // which no earlier step has overwritten. The row 1, 2, 3, 4 becomes 3, 7, 0, 0, and the
    // emptied upper half takes the later blocks. With an odd length the last entry has no partner
    // and is added to 0.
    void mergePairs() {
        for (auto& row : rows_) {
            if (row.empty()) continue;
            const size_t n = row.size();
            for (size_t i = 0; i < n; ++i) {
                const size_t a = 2 * i;
                row[i] = (a < n ? row[a] : 0) + (a + 1 < n ? row[a + 1] : 0);
            }
        }
    }
    // Rows still empty belong to channels without blocks and are left out, so the result is sorted
    // by channel but its index is not the channel number. usedBins must not exceed the row length.
    std::vector<ChannelBins> take(int usedBins) {
        std::vector<ChannelBins> out;
        for (int c = 0; c <= kLargestChannel; ++c) {
            auto& row = rows_[static_cast<size_t>(c)];
            if (row.empty()) continue;
            ChannelBins bins;
            bins.channel = c;
            bins.counts.assign(row.begin(), row.begin() + usedBins);
            for (uint32_t n : bins.counts) bins.total += n;
            out.push_back(std::move(bins));
        }
        return out;
    }

private:
    int binCount_;
    std::array<std::vector<uint32_t>, kLargestChannel + 1> rows_;
};

// Keeps one time axis for the spike and event rows, so both must be merged together whenever the
// bins widen.
class Timeline {
public:
    // At least one bin is needed: with a count of 0, the widening loop in binOf would never end.
    explicit Timeline(int binCount)
        : binCount_(std::max(1, binCount)), spikes_(binCount_), events_(binCount_) {}

    void add(const KwxBlockHeader& h) {
        const int64_t t = h.timestamp();
        if (!started_) {
            origin_ = t;
            started_ = true;
        }
        // Done for every block type, so continuous blocks also stretch the axis even though they
        // are counted in no row.
        const size_t bin = binOf(t);
        if (h.Type == kSpikeBlock) {
            spikes_.add(h.Channel, bin);
            auto& units = units_[static_cast<size_t>(h.Channel)];
            // Units of 255 and above share the last entry. The index relies on the unit not being
            // negative, which the survey ensures by passing -1 as 0.
            ++units[static_cast<size_t>(std::min<int>(h.Unit, kMostUnitsApart - 1))];
            auto& words = words_[static_cast<size_t>(h.Channel)];
            words = std::max<int>(words, h.WordsPerWaveform);
        } else if (h.Type == kEventBlock) {
            events_.add(h.Channel, bin);
        }
    }
    void moveInto(RecordingOverview& overview) {
        // Only bins up to the one holding the largest timestamp are kept. With a largest relative
        // time of 9 and a shift of 2, that is (9 >> 2) + 1 = 3 bins. Without any block the count
        // is 0.
        const int used =
            started_ ? static_cast<int>(std::min<int64_t>(binCount_, (largest_ >> shift_) + 1)) : 0;
        overview.origin = origin_;
        overview.ticksPerBin = int64_t{1} << shift_;
        overview.binCount = used;
        overview.spikeRows = spikes_.take(used);
        for (ChannelBins& row : overview.spikeRows) {
            const auto& units = units_[static_cast<size_t>(row.channel)];
            // A spike row exists only if some unit was counted, so the trimmed list has at least
            // one entry, and units below the highest one keep their zeros.
            size_t highest = 0;
            for (size_t u = 0; u < units.size(); ++u) {
                if (units[u] > 0) highest = u;
            }
            row.blocksPerUnit.assign(units.begin(), units.begin() + highest + 1);
            row.wordsPerWaveform = words_[static_cast<size_t>(row.channel)];
        }
        overview.eventRows = events_.take(used);
    }

private:
    // Widens the bins until t fits and returns its bin. With 4 bins and a relative time of 9, the
    // shift goes from 0 to 2 (9, then 4, then 2), giving bin 2, which covers ticks 8 to 11. A
    // block earlier than the first one is counted in bin 0.
    size_t binOf(int64_t t) {
        const int64_t relative = std::max<int64_t>(0, t - origin_);
        while ((relative >> shift_) >= binCount_) {
            spikes_.mergePairs();
            events_.mergePairs();
            ++shift_;
        }
        largest_ = std::max(largest_, relative);
        return static_cast<size_t>(relative >> shift_);
    }

    // Declared before the two row sets because their constructors read it, and members are
    // initialised in declaration order.
    int binCount_;
    bool started_ = false;
    int64_t origin_ = 0;
    int64_t largest_ = 0;
    int shift_ = 0;
    BinRows<kMaxSpikeChannel> spikes_;
    BinRows<kMaxEventChannel> events_;
    std::vector<std::array<uint64_t, kMostUnitsApart>> units_ =
        std::vector<std::array<uint64_t, kMostUnitsApart>>(kMaxSpikeChannel + 1);
    std::array<int, kMaxSpikeChannel + 1> words_{};
};

// The continuous channels' stretches without blocks: a block that starts more
// than one sample period after the samples of the one before it ends.
class GapFinder {
public:
    GapFinder(const KwxFileHeader& header, const std::vector<KwxSlowChannelHeader>& slow) {
        for (size_t s = 0; s < slow.size() && s <= kMaxSlowChannel; ++s) {
            if (header.TickRate > 0 && slow[s].DigitizingFrequency > 0) {
                // Kept as a fraction because the rates need not divide evenly: 40000 ticks at 3000
                // samples a second give 13.33 ticks per sample, and rounding that would add up
                // over a long block. Channels without a usable rate keep 0.
                ticksPerSample_[s] =
                    static_cast<double>(header.TickRate) / slow[s].DigitizingFrequency;
            }
        }
        // A negative value means that no block of the channel has been seen yet, so its first
        // block cannot open a gap.
        next_.fill(-1.0);
    }

    // At 40 ticks per sample, a block at tick 0 with 100 samples ends at 4000. A next block at
    // 4040 is still within one period; one at 4041 is a gap from 4000 to 4041. Channels whose
    // period is 0 are skipped.
    void add(const KwxBlockHeader& h, int32_t sampleCount) {
        const auto s = static_cast<size_t>(h.Channel);
        const double period = ticksPerSample_[s];
        if (period <= 0) return;
        const auto t = static_cast<double>(h.timestamp());
        if (next_[s] >= 0 && t > next_[s] + period) {
            // Counted before the limit is checked, so the totals per channel stay complete when
            // the list of gaps is full.
            ++counts_[s];
            if (gaps_.size() < RecordingOverview::kMostGapsKept) {
                gaps_.push_back({h.Channel, static_cast<int64_t>(next_[s]), h.timestamp()});
            }
        }
        // Set after every block, gap or not, so each comparison is with the block directly before
        // it in file order.
        next_[s] = t + sampleCount * period;
    }
    void moveInto(RecordingOverview& overview) {
        overview.gaps = std::move(gaps_);
        for (int s = 0; s <= kMaxSlowChannel; ++s) {
            if (counts_[static_cast<size_t>(s)] > 0) {
                overview.gapsPerChannel.emplace_back(s, counts_[static_cast<size_t>(s)]);
            }
        }
    }

private:
    std::array<double, kMaxSlowChannel + 1> ticksPerSample_{};
    std::array<double, kMaxSlowChannel + 1> next_{};
    std::array<uint64_t, kMaxSlowChannel + 1> counts_{};
    std::vector<ContinuousGap> gaps_;
};

// The picture, drawn from the blocks of info's own walk as it goes; the
// blocks that fail a check are left out, as info's tables leave them out.
class PictureWatcher : public SurveyWatcher {
public:
    PictureWatcher(const OverviewOptions& options, RunEvents& events)
        : timeline_(options.binCount),
          events_(events),
          progress_(events, kOverviewProgressRange, ProgressReporter::Dispatch::BeforeEachValue) {}

    void headersRead(const RecordingInfo& info) override {
        // Built here and not in the constructor because the tick rate and channel frequencies are
        // known only once the headers are read. block() uses it unchecked and so relies on this
        // call coming first.
        gaps_.emplace(info.header, info.slowChannels);
        length_ = static_cast<double>(info.fileLength);
    }
    void blocksAsStored(const uint8_t* from, const uint8_t* to) override {
        KwxBlockHeader h;
        // The loop ends when wholeBlockAt returns 0, so from must advance by exactly the size
        // returned to stay on block boundaries.
        while (const size_t size = wholeBlockAt(from, static_cast<size_t>(to - from), h)) {
            block(h, heldSampleCount(size));
            from += size;
        }
    }
    void block(const KwxBlockHeader& h, int32_t sampleCount) override {
        timeline_.add(h);
        if (h.Type == kContinuousBlock) gaps_->add(h, sampleCount);
    }
    bool carryOn(uint64_t position) override {
        // The short circuit means cancelRequested() is asked only when update() returns true, not
        // at every piece of the walk.
        return !(progress_.update(static_cast<double>(position), length_) &&
                 events_.cancelRequested());
    }

    void moveInto(RecordingOverview& overview) {
        timeline_.moveInto(overview);
        // Still empty when the survey ended before reading the headers.
        if (gaps_) gaps_->moveInto(overview);
    }

private:
    Timeline timeline_;
    std::optional<GapFinder> gaps_;
    RunEvents& events_;
    ProgressReporter progress_;
    double length_ = 0;
};

// One walk of the file for info's tables and the picture; the sessions of a
// merged file after it (a file without the merge's marker channels needs no
// second walk for them).
Outcome readKwx(const std::string& path, const OverviewOptions& options,
                RecordingOverview& overview, RunEvents& events) {
    overview.kind = RecordingOverview::Kind::Kwx;
    MessagesOnly messages(events);
    PictureWatcher picture(options, events);
    const RunResult survey = readRecordingInfo(path, overview.recording, messages, &picture);
    // Done before the result is looked at, so a cancelled run still leaves the picture of the part
    // walked so far.
    picture.moveInto(overview);
    if (survey == RunResult::Cancelled) return Outcome::Cancelled;
    if (survey != RunResult::Completed) return Outcome::Stopped;
    surveyMergeSessions(path, overview.sessions);
    events.progress(kOverviewProgressRange);
    return Outcome::Done;
}

// Lowest and highest sample of every channel over the frames of each column.
Outcome walkDdtThumbnails(const std::string& path, const OverviewOptions& options,
                          RecordingOverview& overview, RunEvents& events) {
    const DdtHeader& h = overview.ddt.header;
    const uint64_t frames = overview.ddt.frameCount;
    const auto channels = static_cast<size_t>(h.ChannelCount);
    if (!overview.ddt.headerUsable || frames == 0 || channels == 0) return Outcome::Done;
    // Never more columns than frames, so in a complete walk every column receives at least one
    // frame.
    const auto columns = static_cast<uint64_t>(
        std::max<int64_t>(1, std::min<int64_t>(options.columnCount, static_cast<int64_t>(frames))));
    overview.columnCount = static_cast<int>(columns);
    // The limits start reversed so that the first sample sets both. A column that is never reached
    // keeps low above high, which tells it apart from a flat trace.
    overview.traces.assign(
        channels,
        std::vector<TraceColumn>(columns, TraceColumn{std::numeric_limits<int16_t>::max(),
                                                      std::numeric_limits<int16_t>::min()}));
    FileReader file(64 * 1024);
    if (!file.openShared(path)) return Outcome::Done;
    file.seek(static_cast<uint64_t>(h.DataOffset));
    const uint64_t frameSize = h.frameSize();
    // Pieces of about 4 MiB holding whole frames only, so no frame is split between two reads:
    // frames of 128 bytes give 32768 per piece. A frame larger than that still gets a piece of its
    // own.
    const uint64_t framesPerPiece = std::max<uint64_t>(1, (4u << 20) / frameSize);
    std::vector<uint8_t> piece(framesPerPiece * frameSize);
    ProgressReporter progress(events, kOverviewProgressRange,
                              ProgressReporter::Dispatch::BeforeEachValue);
    for (uint64_t frame = 0; frame < frames;) {
        const uint64_t count = std::min(framesPerPiece, frames - frame);
        const size_t got = file.read(piece.data(), count * frameSize);
        const uint64_t whole = got / frameSize;
        for (uint64_t f = 0; f < whole; ++f, ++frame) {
            // Spreads the frames evenly using integers: with 10 frames and 4 columns, frames 0 to
            // 2 go to column 0, 3 and 4 to column 1, 5 to 7 to column 2, and 8 and 9 to column 3.
            const auto column = static_cast<size_t>(frame * columns / frames);
            const uint8_t* sample = piece.data() + f * frameSize;
            for (size_t c = 0; c < channels; ++c, sample += 2) {
                const int16_t v = loadI16(sample);
                TraceColumn& cell = overview.traces[c][column];
                cell.low = std::min(cell.low, v);
                cell.high = std::max(cell.high, v);
            }
        }
        // The file ended before the announced frame count. An incomplete last frame was already
        // dropped by the division, and the columns filled so far are kept.
        if (whole < count) break;
        if (progress.update(static_cast<double>(frame), static_cast<double>(frames)) &&
            events.cancelRequested()) {
            return Outcome::Cancelled;
        }
    }
    events.progress(kOverviewProgressRange);
    return Outcome::Done;
}

Outcome readDdt(const std::string& path, const OverviewOptions& options,
                RecordingOverview& overview, RunEvents& events) {
    overview.kind = RecordingOverview::Kind::Ddt;
    MessagesOnly messages(events);
    if (readDdtInfo(path, overview.ddt, messages) != RunResult::Completed) {
        return Outcome::Stopped;
    }
    try {
        return walkDdtThumbnails(path, options, overview, events);
    } catch (const FileError& error) {
        return stopWith(events, error.what());
    }
}

// What the file is by its content, as `info` tells it; a file of neither
// kind still counts as the kind its extension names.
std::optional<RecordingOverview::Kind> kindOf(const std::string& path, RunEvents& events) {
    FileKind kind = FileKind::Unknown;
    try {
        FileReader file(kFileKindProbeSize);
        if (!file.openShared(path)) {
            events.error(formatText("Cannot open original data file '%s'", path.c_str()));
            return std::nullopt;
        }
        kind = sniffFileKind(file);
    } catch (const FileError& error) {
        events.error(error.what());
        return std::nullopt;
    }
    switch (kind) {
        case FileKind::Ddt: return RecordingOverview::Kind::Ddt;
        case FileKind::KwxLayout:
        case FileKind::KwxCutShort: return RecordingOverview::Kind::Kwx;
        case FileKind::ChannelFile:
        case FileKind::Unknown: break;
    }
    // The extension counts only when the content is unknown; a channel file is refused whatever
    // its name.
    if (kind == FileKind::Unknown && hasDdtExtension(path)) return RecordingOverview::Kind::Ddt;
    if (kind == FileKind::Unknown && hasKwxExtension(path)) return RecordingOverview::Kind::Kwx;
    events.error(formatText("'%s' is neither a KWX recording nor a DDT file", path.c_str()));
    return std::nullopt;
}

}  // namespace

RunResult readRecordingOverview(const std::string& path, RecordingOverview& overview,
                                RunEvents& events, const OverviewOptions& options) {
    return reportRun(events, [&] {
        // Cleared first so that nothing from an earlier file remains, even when this run fails at
        // once.
        overview = RecordingOverview{};
        const auto kind = kindOf(path, events);
        if (!kind) return RunResult::Failed;
        events.progressRange(0, kOverviewProgressRange);
        const Outcome outcome = *kind == RecordingOverview::Kind::Ddt
                                    ? readDdt(path, options, overview, events)
                                    : readKwx(path, options, overview, events);
        // Sets the bar back to its start on every outcome, cancelled or stopped ones included.
        events.progress(0);
        return resultOf(outcome);
    });
}

}  // namespace kwx
