#include "operations/split_ddt_by_time.h"

#include "formats/ddt_output.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"
#include "operations/internal/ddt_split_run.h"
#include "operations/internal/numbered_outputs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kwx {
namespace {

constexpr const char* kZeroSeconds =
    "Please enter a non-zero number for the number of seconds per file";
constexpr const char* kLessThanOneFrame =
    "A file of %g seconds would hold no sample frame at %g Hz. Please enter a longer time per "
    "file.";

// Truncation toward zero that is defined for every input.
int64_t truncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Adds the whole multiples of `unit` in `value` to `next`, as repeated subtraction would.
void carry(int64_t& value, int64_t& next, int64_t unit) {
    if (value < unit) return;
    next += value / unit;
    value %= unit;
}

}  // namespace

void advanceStartTime(DdtHeader& header, float seconds) {
    // Second + seconds is formed in float arithmetic, then truncated.
    const float sum = static_cast<float>(header.Second) + seconds;
    int64_t second = std::clamp<int64_t>(truncateToInt64(sum), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max());
    int64_t minute = header.Minute;
    int64_t hour = header.Hour;
    int64_t day = header.Day;
    int64_t month = header.Month;
    carry(second, minute, 60);
    carry(minute, hour, 60);
    carry(hour, day, 24);
    carry(day, month, 31);
    // A hostile header may carry past the int32 range; the fields then wrap.
    header.Second = static_cast<int32_t>(second);
    header.Minute = static_cast<int32_t>(minute);
    header.Hour = static_cast<int32_t>(hour);
    header.Day = static_cast<int32_t>(day);
    header.Month = static_cast<int32_t>(month);
}

int64_t framesPerFile(float seconds, double frequency) {
    return truncateToInt64(static_cast<double>(seconds) * frequency);
}

namespace {

// One split: each output created, written and closed before the next.
class TimeSplitRun : public DdtSplitRun {
public:
    TimeSplitRun(const SplitDdtByTimeParams& params, std::string base, RunEvents& host,
                 int64_t& filesCreated)
        : DdtSplitRun(params.inputPath, std::move(base), SplitDdtByTime::kProgressRange, host),
          seconds_(params.secondsPerFile),
          pieceBytes_(params.pieceBytes),
          sync_(params.sync),
          filesCreated_(filesCreated) {}

private:
    Outcome accept() override {
        perFile_ = framesPerFile(seconds_, header_.Frequency);
        if (perFile_ >= 1) return Outcome::Done;
        return stopWith(
            host_, formatText(kLessThanOneFrame, static_cast<double>(seconds_), header_.Frequency));
    }

    NumberedOutputs outputNames() const override {
        const auto perFile = static_cast<uint64_t>(perFile_);
        const auto fileCount = static_cast<int64_t>(frames_ / perFile + (frames_ % perFile != 0));
        return intervalDdtNames(base_, fileCount);
    }

    // Each output is created, written and closed before the next; its header's
    // start time moves on by the seconds per file for every file before it.
    Outcome writeOutputs() override {
        DdtHeader outputHeader = headerForCopy(header_);
        source_.seek(static_cast<uint64_t>(header_.DataOffset));
        Outcome outcome = Outcome::Done;
        uint64_t remaining = frames_;
        for (int64_t k = 1; remaining > 0 && outcome == Outcome::Done; ++k) {
            const Outcome created = createOutput(k);
            if (created != Outcome::Done) return created;
            output_->writeHeader(outputHeader);
            outcome = copyFrames(std::min(static_cast<uint64_t>(perFile_), remaining), remaining);
            output_->finish();
            advanceStartTime(outputHeader, seconds_);
        }
        return outcome;
    }

    void closeOutputs() override { output_.reset(); }

    // As far as written, an output keeps whole frames; one whose header did
    // not reach the disk is removed.
    Outcome createOutput(int64_t k) {
        const std::string name = outputNames().name(k);
        output_.emplace(OnFailure::KeepWhole, sync_);
        if (!output_->create(name)) return cannotOpenOutput(name);
        ++filesCreated_;
        return Outcome::Done;
    }

    // The samples go from file to file without passing through memory, a
    // piece at a time, so that Cancel is looked at between pieces.
    Outcome copyFrames(uint64_t count, uint64_t& remaining) {
        const uint64_t frameBytes = header_.frameSize();
        const uint64_t pieceFrames = std::max<uint64_t>(1, pieceBytes_ / frameBytes);
        while (count > 0) {
            const uint64_t n = std::min(count, pieceFrames);
            const auto bytes = static_cast<size_t>(n * frameBytes);
            if (output_->copyFramesFrom(source_, bytes) < bytes) inputEndedEarly();
            count -= n;
            remaining -= n;
            const Outcome piece = pieceDone(remaining);
            if (piece != Outcome::Done) return piece;
        }
        return Outcome::Done;
    }

    const float seconds_;
    const uint64_t pieceBytes_;
    const Sync sync_;
    int64_t& filesCreated_;
    int64_t perFile_ = 0;
    std::optional<DdtOutput> output_;
};

}  // namespace

RunResult SplitDdtByTime::run(RunEvents& host) {
    filesCreated_ = 0;
    base_ = baseNameForRun(params_.inputPath, params_.baseOutputName);
    return reportRun(host, [&] {
        if (params_.secondsPerFile == 0.0f) {
            host.error(kZeroSeconds);
            return RunResult::Failed;
        }
        return TimeSplitRun(params_, base_, host, filesCreated_).run();
    });
}

}  // namespace kwx
