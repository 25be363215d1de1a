#include "cli_host.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace kwx::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

constexpr int kBarWidth = 40;

}  // namespace

CliHost::CliHost() : terminal_(::isatty(STDERR_FILENO) == 1) {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

CliHost::~CliHost() {
    clearBar();
    std::signal(SIGINT, SIG_DFL);
}

void CliHost::message(const std::string& text) {
    clearBar();
    std::fprintf(stderr, "%s\n", text.c_str());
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

bool CliHost::cancelRequested() { return interrupted != 0; }

void CliHost::drawBar() {
    if (!terminal_) return;
    const int span = high_ > low_ ? high_ - low_ : 1;
    const int filled = (position_ - low_) * kBarWidth / span;
    std::string bar(static_cast<size_t>(kBarWidth), ' ');
    for (int i = 0; i < filled && i < kBarWidth; ++i) bar[static_cast<size_t>(i)] = '#';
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

int exitStatus(RunResult result) { return result == RunResult::Completed ? 0 : 1; }

}  // namespace kwx::cli
