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
}

void stopCatchingInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    interruptFlag = nullptr;
}

}  // namespace kwx::cli
