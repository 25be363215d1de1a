#pragma once
// The run shared by the two DDT splits (by channel, by time). It reads and
// checks the input's header, checks every output name against the input
// before the first output is created, refuses an output volume without room
// for 1.3 x the input, and around the function's copying sends the progress,
// lets pending user events through and looks at Cancel between pieces. On
// every way out the outputs are let go: an unfinished one keeps its header and
// whole frames, one without its header is removed.

#include "formats/ddt_format.h"
#include "formats/file_reader.h"
#include "operations/internal/outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/progress_reporter.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>

namespace kwx {

class DdtSplitRun {
public:
    DdtSplitRun(std::string inputPath, std::string base, int progressRange, RunEvents& host);
    virtual ~DdtSplitRun() = default;
    DdtSplitRun(const DdtSplitRun&) = delete;
    DdtSplitRun& operator=(const DdtSplitRun&) = delete;

    // CopyingBegins once every check has passed; from there on every way out
    // sends CopyingEnds, and the progress goes back to 0 when the copying
    // stops before its end.
    RunResult run();

protected:
    // The function's own checks of the input's header.
    virtual Outcome accept() = 0;
    // Every name the run may create, as checked against the input.
    virtual NumberedOutputs outputNames() const = 0;
    // Creates and writes the outputs; a FileError is reported by the run.
    virtual Outcome writeOutputs() = 0;
    // Lets go of the outputs (an output not finished cuts itself back).
    virtual void closeOutputs() = 0;

    // After each piece copied, with the frames still to copy: the progress,
    // the pending user events, then Cancel, looked at only while frames remain.
    Outcome pieceDone(uint64_t remaining);
    Outcome cannotOpenOutput(const std::string& name);
    // The length promised these bytes; an input that ends early fails like a device.
    [[noreturn]] void inputEndedEarly() const;

    RunEvents& host_;
    const std::string input_;
    const std::string base_;
    FileReader source_;
    DdtHeader header_;
    uint64_t frames_ = 0;  // whole frames in the input

private:
    Outcome openInput();
    Outcome checkOutputNames();
    Outcome split(double freeSpace);

    const int progressRange_;
    ProgressReporter progress_;
};

}  // namespace kwx
