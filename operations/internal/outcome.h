#pragma once
// How one step of a run ended: the one convention inside operations/. A step
// that can end its run returns an Outcome, having sent its error first; the
// run turns the last Outcome into its RunResult. FileError, the file layer's
// exception, is caught where a step meets it and becomes an error message and
// Outcome::FileError.

#include "operations/run_events.h"

#include <string>
#include <utility>

namespace kwx {

enum class Outcome {
    Done,       // the step went through; the run goes on
    Stopped,    // an error of the run's own ended it (a refusal, a failed check): what was
                // written is sound
    FileError,  // the system failed a read or a write: the outputs' failure policies apply
    Cancelled,  // the user asked to stop
};

constexpr RunResult resultOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done: return RunResult::Completed;
        case Outcome::Cancelled: return RunResult::Cancelled;
        case Outcome::Stopped:
        case Outcome::FileError: break;
    }
    return RunResult::Failed;
}

// Sends the error that ends a step, and says so.
inline Outcome stopWith(RunEvents& events, std::string text) {
    events.error(std::move(text));
    return Outcome::Stopped;
}

}  // namespace kwx
