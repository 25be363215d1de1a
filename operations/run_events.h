#pragma once
// What a run tells whoever started it. The core only reports; each face
// decides what an event means for it (a dialog enables its controls and shows
// the wait cursor, the command line draws a bar, the batch passes messages on).
// Every event has a default that ignores it, so a face overrides only what it
// shows.

#include <string>
#include <utility>

namespace kwx {

// How a run ended. Notices do not make a run fail.
enum class RunResult {
    Completed,  // normal end
    Failed,     // ended on an error message, or was refused
    Cancelled,  // stopped by the user
};

// The moments of a run a face may react to, besides progress and messages.
enum class RunPoint {
    CopyingBegins,   // the outputs exist and the copying starts
    CopyingEnds,     // the copying is over, however it ended
    CancelPossible,  // from here on the run polls cancelRequested() between pieces
    CancelOver,      // the run no longer polls it
};

// What a message means for the run that sends it.
enum class Severity {
    Notice,  // the run goes on (a list entry skipped, an input that may not fit, a PCA
             // that did not converge)
    Error,   // why the run ends without completing: a run that ends Completed sent none
};

struct RunMessage {
    Severity severity = Severity::Error;
    std::string text;     // UTF-8, as everywhere in the core
    std::string caption;  // a caption of its own ("Message"); empty for the face's usual one

    friend bool operator==(const RunMessage&, const RunMessage&) = default;
};

class RunEvents {
public:
    virtual ~RunEvents() = default;

    // The run began; ended() follows on every way out.
    virtual void started() {}
    virtual void ended(RunResult) {}
    virtual void reached(RunPoint) {}

    // One message the user must see. The dialogs and the command line show
    // both severities alike (a box, a line on standard error); the result of
    // the run says whether it failed.
    virtual void message(const RunMessage&) {}

    virtual void progressRange(int /*low*/, int /*high*/) {}
    virtual void progress(int /*position*/) {}
    // One line saying what the run is doing.
    virtual void status(const std::string&) {}

    // Lets the face handle the user events pending now (how a Cancel click
    // gets through to a run on the face's own thread).
    virtual void dispatchPending() {}
    virtual bool cancelRequested() { return false; }

    // How the core sends its messages.
    void error(std::string text) { message({Severity::Error, std::move(text), {}}); }
    void notice(std::string text, std::string caption = {}) {
        message({Severity::Notice, std::move(text), std::move(caption)});
    }
};

// Runs `steps` (returning a RunResult) between started() and ended(). Every
// refusal of a run happens inside, so that a face sees each run framed.
template <class Steps>
RunResult reportRun(RunEvents& events, Steps&& steps) {
    events.started();
    const RunResult result = steps();
    events.ended(result);
    return result;
}

}  // namespace kwx
