/*
 * Runs a program to its end and returns its exit status and output. run() forks, points the
 * child's output streams at temporary files, waits, then reads and deletes them. With files
 * instead of pipes, the child cannot stall on a full pipe while the parent waits.
 */
#include "run_process.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace kwx::test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

namespace {

ProcessResult run(const std::vector<std::string>& arguments, bool interrupted);

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments) {
    return run(arguments, false);
}

ProcessResult runProcessInterrupted(const std::vector<std::string>& arguments) {
    return run(arguments, true);
}

namespace {

ProcessResult run(const std::vector<std::string>& arguments, bool interrupted) {
    char outPath[] = "/tmp/kwxproc-out-XXXXXX";
    char errPath[] = "/tmp/kwxproc-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // A blocked signal stays pending, and both the mask and the pending signal survive
        // execv(), so the program starts with an interrupt already waiting.
        if (interrupted) {
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            sigprocmask(SIG_BLOCK, &interrupt, nullptr);
            raise(SIGINT);
        }
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv() fails; _exit() skips the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    ProcessResult result;
    // A child ended by a signal has no exit code and gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    std::remove(outPath);
    std::remove(errPath);
    return result;
}

}  // namespace

}  // namespace kwx::test
