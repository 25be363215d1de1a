#pragma once
// How an operation talks to whoever runs it: the dialogs, the command-line
// tools and the tests each implement this. Operations never touch a widget.

#include <initializer_list>
#include <string>

namespace kwx {

// How a run ended. Warnings do not make a run fail.
enum class RunResult {
    Completed,  // normal end
    Failed,     // ended on an error message, or was refused
    Cancelled,  // stopped by the user
};

class OperationHost {
public:
    virtual ~OperationHost() = default;

    // One message the user must see (a modal box in the program).
    virtual void showMessage(const std::string& text) = 0;
    // A notice in a box of its own with this caption and an exclamation icon
    // (the eigen routine's "did not converge"). Hosts without captions show the text.
    virtual void showNotice(const std::string& text, const std::string& caption) {
        (void)caption;
        showMessage(text);
    }

    virtual void setProgressRange(int low, int high) = 0;
    virtual void setProgressPosition(int position) = 0;

    // Enables or disables dialog controls, named by their control ids.
    virtual void setControlsEnabled(std::initializer_list<int> controlIds, bool enabled) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual void setWaitCursor(bool on) = 0;

    // Dispatches at most one pending user event (how a Cancel click gets through).
    virtual void dispatchPendingEvent() = 0;
    virtual bool cancelRequested() = 0;
};

// A host that shows nothing: a base for hosts that care about a few calls.
class SilentHost : public OperationHost {
public:
    void showMessage(const std::string&) override {}
    void setProgressRange(int, int) override {}
    void setProgressPosition(int) override {}
    void setControlsEnabled(std::initializer_list<int>, bool) override {}
    void setStatusText(const std::string&) override {}
    void setWaitCursor(bool) override {}
    void dispatchPendingEvent() override {}
    bool cancelRequested() override { return false; }
};

// Passes on only the messages: how a quiet run (the command-line batch) sees its host.
class MessagesOnlyHost : public SilentHost {
public:
    explicit MessagesOnlyHost(OperationHost& inner) : inner_(inner) {}
    void showMessage(const std::string& text) override { inner_.showMessage(text); }
    void showNotice(const std::string& text, const std::string& caption) override {
        inner_.showNotice(text, caption);
    }

private:
    OperationHost& inner_;
};

// Shows the wait cursor for as long as it lives, on every way out of a run.
class WaitCursorScope {
public:
    explicit WaitCursorScope(OperationHost& host) : host_(host) { host_.setWaitCursor(true); }
    ~WaitCursorScope() { host_.setWaitCursor(false); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    OperationHost& host_;
};

// Sends a progress value only when it differs from the last one sent.
class ProgressReporter {
public:
    ProgressReporter(OperationHost& host, int range) : host_(host), range_(range) {}

    // Position = floor(range x done / total), computed in floating point.
    // Returns true when a new value was sent.
    bool update(double done, double total) {
        if (total == skipTotal_ && done >= skipFrom_ && done < skipBelow_ && last_ == skipValue_) {
            return false;
        }
        return evaluate(done, total);
    }
    void restart() { last_ = 0; }

private:
    bool evaluate(double done, double total);

    OperationHost& host_;
    int range_;
    int last_ = 0;
    // Operations call update() once per block: between two evaluations the
    // position cannot change while `done` stays within [skipFrom_, skipBelow_).
    double skipTotal_ = -1.0;
    double skipFrom_ = 0.0;
    double skipBelow_ = 0.0;
    int skipValue_ = 0;
};

}  // namespace kwx
