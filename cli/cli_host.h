#pragma once
// The command-line face of an operation: messages go to standard error exactly
// as the dialogs would show them, a progress bar is drawn only on a terminal,
// and Ctrl-C asks the running operation to stop.

#include "operations/run_events.h"

#include <string>

namespace kwx::cli {

class CliHost : public RunEvents {
public:
    CliHost();
    ~CliHost() override;

    // Notices and errors alike, one line each: the exit status tells them apart.
    void message(const RunMessage& message) override;
    void progressRange(int low, int high) override;
    void progress(int position) override;
    void status(const std::string& text) override;
    bool cancelRequested() override;

    int messageCount() const { return messageCount_; }

private:
    void drawBar();
    void clearBar();

    bool terminal_;
    bool barShown_ = false;
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    std::string status_;
    int messageCount_ = 0;
};

// Exit status of a subcommand: 0 at a normal end (warnings allowed), 1 when the
// run ended on an error or was refused, 130 when Ctrl-C cancelled it (the
// status a shell gives a program ended by the interrupt). Usage errors exit with 2.
constexpr int kInterruptedStatus = 130;
int exitStatus(RunResult result);

}  // namespace kwx::cli
