/*
 * Shows a run's messages and progress on standard error and passes Ctrl-C on to it as a flag that
 * the run polls. Progress and status calls store their value and redraw one line in place; a
 * message erases that line first, and the next progress or status call draws it again. The flag is
 * shared by the whole process, so hosts must not overlap: a new one resets it, and a destroyed one
 * stops the catching.
 */
#include "cli_host.h"

#include "cli/terminal.h"

#include <atomic>
#include <cstdio>

namespace kwx::cli {
namespace {

// Set from a signal handler (or the console's control thread on Windows).
std::atomic<bool> interrupted{false};
// A signal handler may use an atomic only if it is lock-free; one with a lock could deadlock with
// the thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kBarWidth = 40;

}  // namespace

CliHost::CliHost() : terminal_(standardErrorIsTerminal()) {
    // Cleared before catching starts, so an interrupt from an earlier run does not cancel this
    // one.
    interrupted.store(false);
    catchInterrupt(&interrupted);
}

CliHost::~CliHost() {
    clearBar();
    stopCatchingInterrupt();
}

void CliHost::message(const RunMessage& message) {
    clearBar();
    std::fprintf(stderr, "%s\n", message.text.c_str());
    std::fflush(stderr);
    ++messageCount_;
}

void CliHost::progressRange(int low, int high) {
    low_ = low;
    high_ = high;
}

void CliHost::progress(int position) {
    position_ = position;
    drawBar();
}

void CliHost::status(const std::string& text) {
    status_ = text;
    drawBar();
}

bool CliHost::cancelRequested() { return interrupted.load(); }

void CliHost::drawBar() {
    if (!terminal_) return;
    // An empty or reversed range counts as 1, which keeps the divisions below from dividing by
    // zero.
    const int span = high_ > low_ ? high_ - low_ : 1;
    // For the range 0 to 200, position 50 fills 50 * 40 / 200 = 10 of the 40 cells and shows 25%.
    const int filled = (position_ - low_) * kBarWidth / span;
    std::string bar(static_cast<size_t>(kBarWidth), ' ');
    // The second condition stops a position beyond the range from writing past the bar's end.
    for (int i = 0; i < filled && i < kBarWidth; ++i) bar[static_cast<size_t>(i)] = '#';
    // The carriage return goes back over the old line, and the escape sequence erases what a
    // longer earlier status left behind.
    std::fprintf(stderr, "\r[%s] %3d%% %s\033[K", bar.c_str(), (position_ - low_) * 100 / span,
                 status_.c_str());
    std::fflush(stderr);
    barShown_ = true;
}

void CliHost::clearBar() {
    if (!barShown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    barShown_ = false;
}

int exitStatus(RunResult result) {
    switch (result) {
        case RunResult::Completed: return 0;
        case RunResult::Cancelled: return kInterruptedStatus;
        // Leaves the switch so that the final return gives 1 for a failed run.
        case RunResult::Failed: break;
    }
    return 1;
}

}  // namespace kwx::cli
