/*
 * Checks the parameters of a run before it starts. The values are tested by themselves first, then
 * against facts read from the source file, and the first problem found is returned. When the facts
 * cannot be read the checks let the run go ahead. splitSecondsForRun differs from the others: it
 * reports through the events and returns the value the run should use.
 */
#include "faces/run_argument_checks.h"

#include "faces/source_facts.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "operations/channel_subset.h"
#include "operations/ddt_info.h"
#include "operations/save_subset.h"
#include "operations/split_time_seconds.h"

namespace kwx {
namespace {

constexpr const char* kZeroSeconds =
    "Please enter a non-zero number for the number of seconds per file";

}  // namespace

ArgumentProblem checkSubsetArguments(const SaveSubsetParams& p, bool toGiven) {
    // A limit by size uses no times, so the range fields are not looked at and the source is not
    // read.
    if (p.mode == SubsetMode::FirstMegabytes) {
        return positiveAmount("--first-mb", p.sizeLimitMb, "the size");
    }
    if (auto problem = finiteNumber("--from", p.rangeStartSeconds)) return problem;
    if (toGiven) {
        if (auto problem = orderedTimes("--from", p.rangeStartSeconds, "--to", p.rangeEndSeconds)) {
            return problem;
        }
    }
    const auto facts = readKwxSourceFacts(p.sourcePath);
    // The length is missing when the header holds no LastTimestamp above 0; the start then cannot
    // be judged and is let through.
    if (facts && facts->seconds) {
        return startsInsideFile("--from", p.rangeStartSeconds, p.sourcePath, *facts->seconds);
    }
    return std::nullopt;
}

ArgumentProblem checkChannelSubsetArguments(const ChannelSubsetParams& p) {
    if (p.start == StretchStart::AtTime) {
        if (auto problem = finiteNumber("--start", p.startSeconds)) return problem;
    }
    if (p.end == StretchEnd::AtTime) {
        if (auto problem = finiteNumber("--end", p.endSeconds)) return problem;
        // The two times can be compared only when both ends are given as times; an event's time is
        // not known here.
        if (p.start == StretchStart::AtTime) {
            if (auto problem = orderedTimes("--start", p.startSeconds, "--end", p.endSeconds)) {
                return problem;
            }
        }
    }
    const auto facts = readKwxSourceFacts(p.inputPath);
    if (!facts) return std::nullopt;
    if (p.start == StretchStart::AtTime) {
        if (facts->seconds) {
            if (auto problem =
                    startsInsideFile("--start", p.startSeconds, p.inputPath, *facts->seconds)) {
                return problem;
            }
        }
    } else if (auto problem =
                   eventChannelInFile("--start-event", p.startEventChannel, p.inputPath, *facts)) {
        return problem;
    }
    if (p.end == StretchEnd::AtEvent) {
        return eventChannelInFile("--end-event", p.endEventChannel, p.inputPath, *facts);
    }
    return std::nullopt;
}

// Zero keeps the dialog's words for it; a negative or non-finite length is
// refused like any other value that means nothing.
ArgumentProblem checkSplitSeconds(double seconds) {
    // Zero is caught first because positiveAmount would refuse it in its own words. NaN is not
    // equal to 0 and goes on to the next line.
    if (seconds == 0) return std::string("--seconds 0: ") + kZeroSeconds;
    return positiveAmount("--seconds", seconds, "the length of each file");
}

std::optional<float> splitSecondsForRun(const std::string& inputPath, double entered,
                                        RunEvents& events) {
    if (!acceptsAsDdtSource(inputPath, events)) return std::nullopt;
    FileReader file;
    DdtHeaderRead read;
    try {
        read = readDdtHeader(file, inputPath);
    } catch (const FileError& error) {
        // When the read throws, the result keeps its default state plus this message, and the test
        // below relies on ok() being false for it. Both kinds of failure then send one error from
        // one place.
        read.message = error.what();
    }
    if (!read.ok()) {
        events.error(read.message);
        return std::nullopt;
    }
    const SecondsPerFile seconds =
        applySecondsRule(entered, totalLengthField(read.header, read.length));
    // A notice and not an error, since a value is still returned.
    if (seconds.reset) events.notice(kSecondsAboveTotal);  // the run goes on with the whole file
    return seconds.forRun;
}

}  // namespace kwx
