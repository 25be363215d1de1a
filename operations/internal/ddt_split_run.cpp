/*
 * Drives the splitting of a DDT file: the input is opened, the run's own conditions and the output
 * names are checked, and only then does copying begin. The copying itself is done by writeOutputs,
 * with pieceDone to report progress and pick up a cancel request; file errors it throws are caught
 * in split and become an outcome. Once copying has begun, run closes the outputs and the source
 * whatever outcome split returns.
 */
#include "operations/internal/ddt_split_run.h"

#include "formats/file_error.h"
#include "formats/text_format.h"
#include "operations/internal/ddt_input.h"
#include "operations/internal/free_space.h"

namespace kwx {
namespace {

constexpr const char* kCannotOpenOutput = "Cannot open channel data file '%s'";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original DDT file; choose another base output name";
constexpr const char* kInputEndedEarly = "Cannot read file '%s': the file ended early";

}  // namespace

DdtSplitRun::DdtSplitRun(std::string inputPath, std::string base, int progressRange,
                         RunEvents& host)
    : host_(host),
      input_(std::move(inputPath)),
      base_(std::move(base)),
      progressRange_(progressRange),
      progress_(host, progressRange) {}

RunResult DdtSplitRun::run() {
    const double freeSpace = freeSpaceForOutput(base_);
    // The checks run in this order, and the first failure ends the run without CopyingBegins or
    // CopyingEnds.
    if (openInput() != Outcome::Done || accept() != Outcome::Done ||
        checkOutputNames() != Outcome::Done) {
        return RunResult::Failed;
    }
    host_.reached(RunPoint::CopyingBegins);
    const Outcome outcome = split(freeSpace);
    closeOutputs();
    source_.close();
    host_.reached(RunPoint::CopyingEnds);
    return resultOf(outcome);
}

Outcome DdtSplitRun::openInput() {
    const Outcome opened = openDdtInput(source_, input_, header_, host_);
    if (opened == Outcome::Done) frames_ = header_.frameCount(source_.length());
    return opened;
}

// Every output name is checked before the first one is created.
Outcome DdtSplitRun::checkOutputNames() {
    const auto clash = OutputGuard({input_}).firstNumberedClash(outputNames());
    if (!clash) return Outcome::Done;
    return stopWith(host_, formatText(kOutputIsInput, clash->output.c_str()));
}

Outcome DdtSplitRun::split(double freeSpace) {
    // Tested after CopyingBegins, so a refusal still passes through the closing and CopyingEnds in
    // run.
    if (lacksSpaceFor(source_.length(), freeSpace)) {
        return stopWith(host_, notEnoughSpaceMessage(base_));
    }
    host_.progressRange(0, progressRange_);
    host_.progress(0);
    Outcome outcome = Outcome::Done;
    try {
        outcome = writeOutputs();
    } catch (const FileError& error) {
        host_.error(error.what());
        outcome = Outcome::FileError;
    }
    // The bar goes back to 0 when the copying stops before its end.
    if (outcome != Outcome::Done) host_.progress(0);
    return outcome;
}

Outcome DdtSplitRun::pieceDone(uint64_t remaining) {
    // With 1000 frames and 250 remaining, 750 of 1000 is reported.
    progress_.update(static_cast<double>(frames_ - remaining), static_cast<double>(frames_));
    host_.dispatchPending();
    // A cancel request that arrives with nothing remaining is ignored, so a completed copy still
    // counts as Done.
    return remaining > 0 && host_.cancelRequested() ? Outcome::Cancelled : Outcome::Done;
}

Outcome DdtSplitRun::cannotOpenOutput(const std::string& name) {
    return stopWith(host_, formatText(kCannotOpenOutput, name.c_str()));
}

void DdtSplitRun::inputEndedEarly() const {
    // Thrown from within writeOutputs, this reaches the handler in split, which shows the text.
    throw FileError(input_, formatText(kInputEndedEarly, input_.c_str()), 0);
}

}  // namespace kwx
