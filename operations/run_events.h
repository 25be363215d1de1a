#pragma once
// What a run tells whoever started it. The core only reports; each face
// decides what an event means for it (a dialog enables its controls and shows
// the wait cursor, the command line draws a bar, the batch passes messages on).
// Every event has a default that ignores it, so a face overrides only what it
// shows.

#include <string>

namespace kwx {

// How a run ended. Warnings do not make a run fail.
enum class RunResult {
    Completed,  // normal end
    Failed,     // ended on an error message, or was refused
    Cancelled,  // stopped by the user
};

// The moments of a run a face may react to, besides progress and messages.
enum class RunPoint {
    CopyingBegins,         // the outputs exist and the copying starts
    CopyingEnds,           // the copying is over, however it ended
    CancelPossible,        // from here on the run polls cancelRequested() between pieces
    CancelOver,            // the run no longer polls it
};

class RunEvents {
public:
    virtual ~RunEvents() = default;

    // The run began; ended() follows on every way out.
    virtual void started() {}
    virtual void ended(RunResult) {}
    virtual void reached(RunPoint) {}

    // One message the user must see (a modal box in the program).
    virtual void message(const std::string&) {}
    // A notice with a caption of its own (the eigen routine's "did not
    // converge"). Faces without captions show the text as a message.
    virtual void notice(const std::string& text, const std::string& caption) {
        (void)caption;
        message(text);
    }

    virtual void progressRange(int /*low*/, int /*high*/) {}
    virtual void progress(int /*position*/) {}
    // One line saying what the run is doing.
    virtual void status(const std::string&) {}

    // Lets the face handle the user events pending now (how a Cancel click
    // gets through to a run on the face's own thread).
    virtual void dispatchPending() {}
    virtual bool cancelRequested() { return false; }
};

// Runs `steps` (returning a RunResult) between started() and ended().
template <class Steps>
RunResult reportRun(RunEvents& events, Steps&& steps) {
    events.started();
    const RunResult result = steps();
    events.ended(result);
    return result;
}

}  // namespace kwx
