#include "cli/terminal.h"

#include <csignal>
#include <unistd.h>

namespace kwx::cli {
namespace {

std::atomic<bool>* interruptFlag = nullptr;

void onInterrupt(int) {
    if (interruptFlag != nullptr) interruptFlag->store(true);
}

}  // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void prepareStandardStreams() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void catchInterrupt(std::atomic<bool>* interrupted) {
    interruptFlag = interrupted;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // A Ctrl-C that came while the interrupt was blocked (by whoever started
    // the program) arrives now, as a request to stop.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void stopCatchingInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    interruptFlag = nullptr;
}

}  // namespace kwx::cli
