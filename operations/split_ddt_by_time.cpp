#include "operations/split_ddt_by_time.h"

#include "formats/ddt_output.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"
#include "operations/ddt_input.h"
#include "operations/run_events.h"
#include "operations/free_space.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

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
constexpr const char* kCannotOpenOutput = "Cannot open channel data file '%s'";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original DDT file; choose another base output name";
constexpr const char* kInputEndedEarly = "Cannot read file '%s': the file ended early";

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

// One split, from reading the input's header to closing the last output.
class TimeSplitRun {
public:
    TimeSplitRun(const SplitDdtByTimeParams& params, std::string base, double freeSpace,
                 RunEvents& host, int64_t& filesCreated)
        : input_(params.inputPath),
          base_(std::move(base)),
          seconds_(params.secondsPerFile),
          pieceBytes_(params.pieceBytes),
          freeSpace_(freeSpace),
          host_(host),
          filesCreated_(filesCreated) {}

    RunResult run() {
        if (!openInput() || !framesPerFileAllowed() || outputNamesClash()) {
            return RunResult::Failed;
        }
        host_.reached(RunPoint::CopyingBegins);
        const RunResult result = split();
        output_.reset();  // an output that was not finished cuts itself back here
        source_.close();
        host_.reached(RunPoint::CopyingEnds);
        return result;
    }

private:
    bool openInput() {
        const std::optional<DdtHeader> header = openDdtInput(source_, input_, host_);
        if (!header) return false;
        header_ = *header;
        frames_ = header_.frameCount(source_.length());
        return true;
    }

    bool framesPerFileAllowed() {
        perFile_ = framesPerFile(seconds_, header_.Frequency);
        if (perFile_ >= 1) return true;
        host_.message(formatText(kLessThanOneFrame, static_cast<double>(seconds_),
                                 header_.Frequency));
        return false;
    }

    // Every output name is checked before the first one is created.
    bool outputNamesClash() {
        const auto perFile = static_cast<uint64_t>(perFile_);
        const auto fileCount = static_cast<int64_t>(frames_ / perFile + (frames_ % perFile != 0));
        const auto clash = OutputGuard({input_}).firstNumberedClash(
            NumberedOutputs{base_ + "_", ".ddt", 1, fileCount});
        if (clash) host_.message(formatText(kOutputIsInput, clash->output.c_str()));
        return clash.has_value();
    }

    RunResult split() {
        if (lacksSpaceFor(source_.length(), freeSpace_)) {
            host_.message(notEnoughSpaceMessage(base_));
            return RunResult::Failed;
        }
        host_.progressRange(0, SplitDdtByTime::kProgressRange);
        host_.progress(0);
        try {
            return writeOutputs();
        } catch (const FileError& error) {
            host_.message(error.what());
            return stopped(RunResult::Failed);
        }
    }

    // Each output is created, written and closed before the next; its header's
    // start time moves on by the seconds per file for every file before it.
    RunResult writeOutputs() {
        DdtHeader outputHeader = headerForCopy(header_);
        ProgressReporter progress(host_, SplitDdtByTime::kProgressRange);
        source_.seek(static_cast<uint64_t>(header_.DataOffset));
        RunResult result = RunResult::Completed;
        uint64_t remaining = frames_;
        for (int64_t k = 1; remaining > 0 && result == RunResult::Completed; ++k) {
            if (!createOutput(k)) return stopped(RunResult::Failed);
            output_->writeHeader(outputHeader);
            result = copyFrames(std::min(static_cast<uint64_t>(perFile_), remaining), remaining,
                                progress);
            output_->finish();
            advanceStartTime(outputHeader, seconds_);
        }
        return result;
    }

    // As far as written, an output keeps whole frames; one whose header did
    // not reach the disk is removed.
    bool createOutput(int64_t k) {
        const std::string name = intervalFileName(base_, k);
        output_.emplace(OnFailure::KeepWhole);
        if (!output_->create(name)) {
            host_.message(formatText(kCannotOpenOutput, name.c_str()));
            return false;
        }
        ++filesCreated_;
        return true;
    }

    // The samples go from file to file without passing through memory, a
    // piece at a time, so that Cancel is looked at between pieces.
    RunResult copyFrames(uint64_t count, uint64_t& remaining, ProgressReporter& progress) {
        const uint64_t frameBytes = header_.frameSize();
        const uint64_t pieceFrames = std::max<uint64_t>(1, pieceBytes_ / frameBytes);
        while (count > 0) {
            const uint64_t n = std::min(count, pieceFrames);
            const auto bytes = static_cast<size_t>(n * frameBytes);
            if (output_->copyFramesFrom(source_, bytes) < bytes) {
                throw FileError(input_, formatText(kInputEndedEarly, input_.c_str()), 0);
            }
            count -= n;
            remaining -= n;
            progress.update(static_cast<double>(frames_ - remaining), static_cast<double>(frames_));
            host_.dispatchPending();
            if (remaining > 0 && host_.cancelRequested()) return stopped(RunResult::Cancelled);
        }
        return RunResult::Completed;
    }

    // The bar goes back to 0 when the copying stops before its end.
    RunResult stopped(RunResult result) {
        host_.progress(0);
        return result;
    }

    const std::string input_;
    const std::string base_;
    const float seconds_;
    const uint64_t pieceBytes_;
    const double freeSpace_;
    RunEvents& host_;
    int64_t& filesCreated_;
    FileReader source_;
    DdtHeader header_;
    uint64_t frames_ = 0;
    int64_t perFile_ = 0;
    std::optional<DdtOutput> output_;
};

}  // namespace

RunResult SplitDdtByTime::run(RunEvents& host) {
    filesCreated_ = 0;
    const std::string input = params_.inputPath;
    if (input.empty()) return RunResult::Completed;
    base_ = baseNameForRun(input, params_.baseOutputName);
    if (params_.secondsPerFile == 0.0f) {
        host.message(kZeroSeconds);
        return RunResult::Failed;
    }
    const double freeSpace = freeSpaceForOutput(base_);
    return reportRun(host, [&] {
        return TimeSplitRun(params_, base_, freeSpace, host, filesCreated_).run();
    });
}

}  // namespace kwx
