#pragma once
// Runs the real kwxutil-cli binary with the given arguments and collects its
// exit status and standard error, for the command-line contract tests.

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace kwx::test {

struct CliRun {
    int exitStatus = -1;
    std::string standardError;
};

inline CliRun runKwxutilCli(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> argv{const_cast<char*>(KWXUTIL_CLI)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // Standard output is not part of the contract here.
        if (FILE* devNull = std::freopen("/dev/null", "w", stdout); devNull == nullptr) _exit(127);
        ::execv(KWXUTIL_CLI, argv.data());
        _exit(127);
    }
    ::close(pipeEnds[1]);
    CliRun run;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.standardError.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace kwx::test
