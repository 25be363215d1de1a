#include "operations/split_ddt_by_time.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/partial_output.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"
#include "operations/ddt_input.h"
#include "operations/run_events.h"
#include "operations/free_space.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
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

RunResult SplitDdtByTime::run(RunEvents& host) {
    const SplitDdtByTimeParams& p = params_;
    filesCreated_ = 0;
    if (p.inputPath.empty()) return RunResult::Completed;
    base_ = baseNameForRun(p.inputPath, p.baseOutputName);
    if (p.secondsPerFile == 0.0f) {
        host.message(kZeroSeconds);
        return RunResult::Failed;
    }
    const double freeSpace = freeSpaceForOutput(base_);
    return reportRun(host, [&] { return split(host, freeSpace); });
}

RunResult SplitDdtByTime::split(RunEvents& host, double freeSpace) {
    const SplitDdtByTimeParams& p = params_;

    FileReader input;
    const std::optional<DdtHeader> opened = openDdtInput(input, p.inputPath, host);
    if (!opened) return RunResult::Failed;
    const DdtHeader& header = *opened;
    const int64_t perFile = framesPerFile(p.secondsPerFile, header.Frequency);
    if (perFile < 1) {
        host.message(formatText(kLessThanOneFrame, static_cast<double>(p.secondsPerFile),
                                    header.Frequency));
        return RunResult::Failed;
    }
    const uint64_t frameBytes = header.frameSize();
    const uint64_t frames = header.frameCount(input.length());
    // Every output name is checked before the first one is created.
    const auto fileCount = static_cast<int64_t>(
        frames / static_cast<uint64_t>(perFile) + (frames % static_cast<uint64_t>(perFile) != 0));
    if (const auto clash = OutputGuard({p.inputPath}).firstNumberedClash(
            NumberedOutputs{base_ + "_", ".ddt", 1, fileCount})) {
        host.message(formatText(kOutputIsInput, clash->output.c_str()));
        return RunResult::Failed;
    }

    host.reached(RunPoint::CopyingBegins);
    if (lacksSpaceFor(input.length(), freeSpace)) {
        host.message(notEnoughSpaceMessage(base_));
        host.reached(RunPoint::CopyingEnds);
        return RunResult::Failed;
    }
    host.progressRange(0, kProgressRange);
    host.progress(0);

    DdtHeader outputHeader = headerForCopy(header);
    const uint64_t pieceFrames = std::max<uint64_t>(1, p.pieceBytes / frameBytes);
    ProgressReporter progress(host, kProgressRange);
    RunResult result = RunResult::Completed;
    std::optional<FileWriter> output;
    try {
        input.seek(static_cast<uint64_t>(header.DataOffset));
        uint64_t remaining = frames;
        for (int64_t k = 1; remaining > 0 && result == RunResult::Completed; ++k) {
            const std::string name = intervalFileName(base_, k);
            output.emplace();
            if (!output->create(name)) {
                host.message(formatText(kCannotOpenOutput, name.c_str()));
                host.progress(0);
                host.reached(RunPoint::CopyingEnds);
                return RunResult::Failed;
            }
            ++filesCreated_;
            const auto headerBytes = outputHeader.encoded();
            output->write(headerBytes.data(), headerBytes.size());

            uint64_t inThisFile = std::min(static_cast<uint64_t>(perFile), remaining);
            while (inThisFile > 0) {
                const uint64_t n = std::min(inThisFile, pieceFrames);
                const auto bytes = static_cast<size_t>(n * frameBytes);
                // The samples go from file to file without passing through memory.
                if (output->copyFrom(input, bytes) < bytes) {
                    throw FileError(p.inputPath, formatText(kInputEndedEarly, p.inputPath.c_str()),
                                    0);
                }
                inThisFile -= n;
                remaining -= n;
                progress.update(static_cast<double>(frames - remaining),
                                static_cast<double>(frames));

                host.dispatchPending();
                if (remaining > 0 && host.cancelRequested()) {
                    result = RunResult::Cancelled;
                    host.progress(0);
                    break;
                }
            }
            output->close();
            advanceStartTime(outputHeader, p.secondsPerFile);
        }
    } catch (const FileError& error) {
        host.message(error.what());
        host.progress(0);
        result = RunResult::Failed;
    }
    if (output) output->abandon();
    if (result == RunResult::Failed && output) {
        // The output being written, as far as written in whole frames; without
        // its whole header it holds nothing and is removed.
        const std::string name = intervalFileName(base_, filesCreated_);
        if (!cutToWholeFrames(name, frameBytes)) {
            std::error_code ignored;
            std::filesystem::remove(name, ignored);
        }
    }
    input.close();
    host.reached(RunPoint::CopyingEnds);
    return result;
}

}  // namespace kwx
