// Every writing function of kwxutil-cli killed with SIGKILL at many points of
// its run, chosen by the bytes it has written (and just before each rename):
// every output name then holds nothing, the file it held before byte for
// byte, or the whole output of a clean run, and what else is left is at most
// one temporary file per output, which a later run leaves alone.
//
// The kill comes from kill_after_bytes.c, preloaded into the program.

#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kwx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using Files = std::map<std::string, std::string>;  // file name -> bytes

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Files filesIn(const std::string& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = slurp(entry.path());
    }
    return files;
}

struct Exit {
    bool killed = false;
    int status = -1;
};

// Runs kwxutil-cli with the kill shim and the given settings in its environment.
Exit runCli(const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment) {
    std::fflush(nullptr);  // nothing of this process's buffers goes out twice
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LD_PRELOAD", KILL_AFTER_BYTES_LIBRARY, 1);
        // A sanitized build wants its runtime first; the shim comes before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string options = sanitizer != nullptr ? std::string(sanitizer) + ":" : "";
        setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(KWXUTIL_CLI)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Exit exit;
    exit.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) exit.status = WEXITSTATUS(status);
    return exit;
}

struct KilledRunCase {
    const char* name;
    // Arguments after the program, with "@" standing for the folder's path.
    std::vector<std::string> arguments;
};

void PrintTo(const KilledRunCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> inFolder(const std::vector<std::string>& arguments,
                                  const std::string& folder) {
    std::vector<std::string> result;
    for (std::string a : arguments) {
        if (!a.empty() && a[0] == '@') a = folder + a.substr(1);
        result.push_back(a);
    }
    return result;
}

// The inputs every case reads, made once.
const Files& inputs() {
    static const Files files = [] {
        TempDir dir;
        const std::string d = dir.root();
        const auto make = [](const std::vector<std::string>& arguments) {
            if (runCli(arguments, {}).status != 0) throw std::runtime_error("cannot make inputs");
        };
        make({"synth", d + "/rec.kwx", "--mb", "1", "--seed", "1"});
        make({"synth", d + "/rec2.kwx", "--mb", "1", "--seed", "2"});
        make({"synth", d + "/in.ddt", "--ddt", "--channels", "4", "--frequency", "1000", "--mb",
              "1"});
        make({"merge", d + "/rec.kwx", d + "/rec2.kwx", "-o", d + "/merged.kwx"});
        return filesIn(d);
    }();
    return files;
}

void writeFiles(const std::string& folder, const Files& files) {
    for (const auto& [name, bytes] : files) {
        std::ofstream(fs::path(folder) / name, std::ios::binary) << bytes;
    }
}

struct Leftover {
    std::map<std::string, int> temporariesOf;  // output name -> temporary files
    std::vector<std::string> strangers;        // neither input, output nor temporary
};

Leftover sortOut(const Files& found, const Files& clean) {
    static const std::regex temporary(R"(\.(.+)\.kwxutil-[0-9a-f]{16}\.part)");
    Leftover leftover;
    for (const auto& [name, bytes] : found) {
        std::smatch match;
        if (inputs().count(name) != 0 || clean.count(name) != 0) continue;
        if (std::regex_match(name, match, temporary) && clean.count(match[1].str()) != 0) {
            ++leftover.temporariesOf[match[1].str()];
        } else {
            leftover.strangers.push_back(name);
        }
    }
    return leftover;
}

class KilledRunTest : public testing::TestWithParam<KilledRunCase> {};

// One folder for every run of a case, made anew with the given files: some
// outputs hold their input's path.
void refill(const std::string& folder, const Files& files) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    writeFiles(folder, files);
}

TEST_P(KilledRunTest, LeavesEachOutputNameAsItWasOrWhole) {
    TempDir dir;
    const std::string folder = dir.path("run");
    const std::vector<std::string> arguments = inFolder(GetParam().arguments, folder);

    // A clean run: its outputs, and the bytes and renames it takes.
    refill(folder, inputs());
    const std::string log = dir.path("written");
    ASSERT_EQ(runCli(arguments, {{"KWX_WRITE_LOG", log}}).status, 0);
    Files clean = filesIn(folder);
    for (const auto& [name, bytes] : inputs()) clean.erase(name);
    ASSERT_FALSE(clean.empty());
    long long bytes = 0;
    long long renames = 0;
    if (!(std::ifstream(log) >> bytes >> renames)) {
        GTEST_SKIP() << "the kill shim did not load into kwxutil-cli";
    }
    ASSERT_GT(bytes, 0);
    ASSERT_EQ(renames, static_cast<long long>(clean.size())) << "one rename per output";

    std::vector<std::pair<std::string, long long>> killPoints;
    for (const long long at : {0LL, 1LL, 431LL, 433LL, 4096LL, bytes - 1}) {
        killPoints.emplace_back("KWX_KILL_AFTER_BYTES", at);
    }
    for (int k = 1; k < 8; ++k) killPoints.emplace_back("KWX_KILL_AFTER_BYTES", bytes * k / 8);
    // Before the first, the second, a middle and the last rename.
    for (const long long r :
         std::set<long long>{0, std::min(1LL, renames - 1), renames / 2, renames - 1}) {
        killPoints.emplace_back("KWX_KILL_AT_RENAME", r);
    }

    for (const bool previous : {false, true}) {
        // Earlier files under every output name, each its own bytes.
        Files before;
        if (previous) {
            for (const auto& [name, bytes] : clean) before[name] = "an earlier " + name + "\n";
        }
        for (const auto& [setting, at] : killPoints) {
            SCOPED_TRACE(setting + "=" + std::to_string(at) +
                         (previous ? ", over earlier files" : ""));
            refill(folder, inputs());
            writeFiles(folder, before);
            ASSERT_TRUE(runCli(arguments, {{setting, std::to_string(at)}}).killed);

            const Files found = filesIn(folder);
            for (const auto& [name, bytes] : clean) {
                SCOPED_TRACE(name);
                const auto it = found.find(name);
                if (it == found.end()) {
                    EXPECT_FALSE(previous) << "the earlier file is gone";
                } else if (it->second != bytes) {
                    ASSERT_TRUE(previous) << "a part of the output under its name";
                    EXPECT_EQ(it->second, before.at(name))
                        << "neither the earlier file nor the whole output";
                }
            }
            for (const auto& [name, bytes] : inputs()) EXPECT_EQ(found.at(name), bytes) << name;
            const Leftover leftover = sortOut(found, clean);
            EXPECT_EQ(leftover.strangers, std::vector<std::string>{});
            int temporaries = 0;
            for (const auto& [output, count] : leftover.temporariesOf) {
                EXPECT_EQ(count, 1) << output;
                temporaries += count;
            }

            // A later run finishes every output and leaves the killed run's file alone.
            ASSERT_EQ(runCli(arguments, {}).status, 0);
            const Files after = filesIn(folder);
            for (const auto& [name, bytes] : clean) EXPECT_TRUE(after.at(name) == bytes) << name;
            int temporariesAfter = 0;
            for (const auto& [output, count] : sortOut(after, clean).temporariesOf)
                temporariesAfter += count;
            EXPECT_EQ(temporariesAfter, temporaries);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWritingFunction, KilledRunTest,
    testing::Values(
        KilledRunCase{"subset", {"subset", "@/rec.kwx", "-o", "@/out.kwx", "--first-mb", "1"}},
        KilledRunCase{"channel_subset",
                      {"channel-subset", "@/rec.kwx", "-o", "@/cs.kwx", "--channel-list", "1,2"}},
        KilledRunCase{"extract_ddt",
                      {"extract-ddt", "@/rec.kwx", "-o", "@/c.ddt", "--stripped", "@/s.kwx"}},
        KilledRunCase{"ddt_split_time",
                      {"ddt-split-time", "@/in.ddt", "--seconds", "40", "--base", "@/t"}},
        KilledRunCase{"ddt_split_channels", {"ddt-split-channels", "@/in.ddt", "--base", "@/c"}},
        KilledRunCase{"channel_files", {"channel-files", "@/rec.kwx"}},
        KilledRunCase{"merge", {"merge", "@/rec.kwx", "@/rec2.kwx", "-o", "@/m.kwx"}},
        KilledRunCase{"unmerge", {"unmerge", "@/merged.kwx", "--base", "@/u"}}),
    [](const testing::TestParamInfo<KilledRunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kwx
