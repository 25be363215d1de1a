#pragma once
// What a dialog makes of the events of the runs it starts. Messages go to the
// dialog's message sink, progress to its progress bar (control 1007 unless
// told otherwise), the status text to a static text the dialog names. The
// moments of a run (started, reached, ended) go to the reactions the dialog
// installs: each dialog decides there which of its controls a run switches
// and when the wait cursor shows.

#include "operations/run_events.h"

#include <functional>
#include <initializer_list>

namespace kwx::app {

class KwxDialog;
class MessageSink;

struct RunReactions {
    std::function<void()> started;
    std::function<void(RunPoint)> reached;
    std::function<void(RunResult)> ended;
};

class DialogRunEvents : public kwx::RunEvents {
public:
    static constexpr int kProgressControl = 1007;

    DialogRunEvents(KwxDialog& dialog, MessageSink& messages);
    ~DialogRunEvents() override;  // takes back a wait cursor a run left on

    void setProgressControl(int id) { progressControl_ = id; }
    void setStatusControl(int id) { statusControl_ = id; }
    void setReactions(RunReactions reactions) { reactions_ = std::move(reactions); }
    // The run's messages in boxes without an icon (those with a caption of
    // their own keep theirs).
    void setMessagesWithoutIcon(bool withoutIcon) { messagesWithoutIcon_ = withoutIcon; }

    // The dialog's Cancel handler calls requestCancel(); a run clears it first.
    void requestCancel() { cancelRequested_ = true; }
    void clearCancel() { cancelRequested_ = false; }

    // For the reactions: controls by id, and the wait cursor (shown once however
    // often it is asked for).
    void setControlsEnabled(std::initializer_list<int> controlIds, bool enabled);
    void setWaitCursor(bool on);

    void started() override;
    void reached(RunPoint point) override;
    void ended(RunResult result) override;
    // Notices and errors alike, each in a box; one with a caption of its own
    // keeps that caption and the exclamation icon.
    void message(const RunMessage& message) override;
    void progressRange(int low, int high) override;
    void progress(int position) override;
    void status(const std::string& text) override;
    // Qt cannot take exactly one event from the queue: this handles the events
    // pending now, without waiting for more. The run's dialog keeps its run
    // buttons disabled and refuses to close meanwhile.
    void dispatchPending() override;
    bool cancelRequested() override { return cancelRequested_; }

private:
    KwxDialog& dialog_;
    MessageSink& messages_;
    RunReactions reactions_;
    int progressControl_ = kProgressControl;
    int statusControl_ = 0;
    bool messagesWithoutIcon_ = false;
    bool cancelRequested_ = false;
    bool waitCursorOn_ = false;
};

}  // namespace kwx::app
