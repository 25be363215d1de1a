#pragma once
// The operation host of a dialog: what a worker in operations/ sees of the
// dialog that runs it. Messages go to the dialog's message sink, progress to
// its progress bar (control 1007 unless told otherwise), control ids to the
// dialog's controls, the status text to a static text the dialog names.

#include "operations/operation_host.h"

namespace kwx::app {

class KwxDialog;
class MessageSink;

class DialogOperationHost : public kwx::OperationHost {
public:
    static constexpr int kProgressControl = 1007;

    DialogOperationHost(KwxDialog& dialog, MessageSink& messages);
    ~DialogOperationHost() override;  // takes back a wait cursor a worker left on

    void setProgressControl(int id) { progressControl_ = id; }
    void setStatusControl(int id) { statusControl_ = id; }
    // The worker's messages in boxes without an icon (its notices keep theirs).
    void setMessagesWithoutIcon(bool withoutIcon) { messagesWithoutIcon_ = withoutIcon; }

    // The dialog's Cancel handler calls requestCancel(); a run clears it first.
    void requestCancel() { cancelRequested_ = true; }
    void clearCancel() { cancelRequested_ = false; }

    void showMessage(const std::string& text) override;
    void showNotice(const std::string& text, const std::string& caption) override;
    void setProgressRange(int low, int high) override;
    void setProgressPosition(int position) override;
    void setControlsEnabled(std::initializer_list<int> controlIds, bool enabled) override;
    void setStatusText(const std::string& text) override;
    void setWaitCursor(bool on) override;
    // Qt cannot take exactly one event from the queue: this handles the events
    // pending now, without waiting for more. The worker's dialog keeps its
    // run buttons disabled and refuses to close meanwhile.
    void dispatchPendingEvent() override;
    bool cancelRequested() override { return cancelRequested_; }

private:
    KwxDialog& dialog_;
    MessageSink& messages_;
    int progressControl_ = kProgressControl;
    int statusControl_ = 0;
    bool messagesWithoutIcon_ = false;
    bool cancelRequested_ = false;
    bool waitCursorOn_ = false;
};

}  // namespace kwx::app
