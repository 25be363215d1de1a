// info tells every file the program writes by its content, whatever it is
// called; it refuses (in JSON too, with --json) what it cannot read, reports
// header values no recording can have, and reads a file another run holds.

#include "formats/file_reader.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kwx {
namespace {

using test::runCli;

// Checks what info says about files it must recognise, refuse, criticise or share. infoOfCopy runs
// it on a copy with a neutral name, so a right answer can come only from the content, and hands
// back the parsed report. The first test produces its samples by running the other subcommands, so
// a change in what they write also shows up here. The others build or damage a file by hand, or
// hold one open while the program runs.
class InfoKindsCli : public ::testing::Test {
protected:
    // `info --json` on a copy of `path` with a name that says nothing.
    nlohmann::json infoOfCopy(const std::string& path, int expectedStatus = 0) {
        // The counter gives each copy its own name; copy_file throws if the target already exists.
        const std::string copy = dir.path("copy-" + std::to_string(copies++) + ".bin");
        std::filesystem::copy_file(path, copy);
        const auto run = runCli({"info", copy, "--json"});
        EXPECT_EQ(run.exitStatus, expectedStatus) << path << "\n" << run.out << run.err;
        return nlohmann::json::parse(run.out);
    }

    test::TempDir dir;
    int copies = 0;
};

TEST_F(InfoKindsCli, EveryOutputIsRecognisedByItsContent) {
    const std::string rec = dir.path("rec.kwx");
    const std::string ddt = dir.path("rec.ddt");
    // The slow channels supply the continuous data that extract-ddt takes out further down.
    ASSERT_EQ(
        runCli({"synth", rec, "--seconds", "3", "--spike-channels", "2", "--slow-channels", "2"})
            .exitStatus,
        0);
    ASSERT_EQ(runCli({"synth", ddt, "--seconds", "3", "--channels", "2"}).exitStatus, 0);
    // Order matters: unmerge reads the merged.kwx that the line before it writes. Merging rec with
    // itself gives two parts, hence session_002 below, and cutting 3 s into 1 s pieces gives
    // t_003.
    const std::vector<std::vector<std::string>> runs = {
        {"subset", rec, "-o", dir.path("subset.kwx"), "--from", "1"},
        {"channel-subset", rec, "-o", dir.path("channels.kwx"), "--channel-list", "1-2"},
        {"merge", rec, rec, "-o", dir.path("merged.kwx")},
        {"unmerge", dir.path("merged.kwx"), "--base", dir.path("session")},
        {"channel-files", rec, "--header", dir.path("split.kwx0")},
        {"extract-ddt", rec, "-o", dir.path("cont.ddt"), "--stripped", dir.path("stripped.kwx")},
        {"ddt-split-channels", ddt, "--base", dir.path("ch")},
        {"ddt-split-time", ddt, "--seconds", "1", "--base", dir.path("t")},
    };
    for (const auto& arguments : runs) {
        // Stops at the first failure, since the table below needs these outputs.
        ASSERT_EQ(runCli(arguments).exitStatus, 0) << testing::PrintToString(arguments);
    }
    struct Case {
        std::string file;
        std::string format;
        std::string kind;  // of a KWX file
        bool note;         // a note instead of a problem
    };
    // The header file and the stripped file lack data on purpose, so they must carry a note and
    // still count as free of problems. The two split names come from one --header path: split.kwx0
    // and, for channel 1, split.kwx001.
    const Case cases[] = {
        {rec, "kwx", "KWX", false},
        {dir.path("subset.kwx"), "kwx", "KWX", false},
        {dir.path("channels.kwx"), "kwx", "KWX", false},
        {dir.path("merged.kwx"), "kwx", "KWX", false},
        {dir.path("session_002.kwx"), "kwx", "KWX", false},
        {dir.path("split.kwx0"), "kwx", "KWX header file", true},
        {dir.path("split.kwx001"), "channel-file", "", false},
        {dir.path("stripped.kwx"), "kwx", "KWX without continuous data", true},
        {ddt, "ddt", "", false},
        {dir.path("cont.ddt"), "ddt", "", false},
        {dir.path("ch_ch002.ddt"), "ddt", "", false},
        {dir.path("t_003.ddt"), "ddt", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto j = infoOfCopy(c.file);
        EXPECT_EQ(j["format"], c.format);
        EXPECT_TRUE(j["problems"].empty()) << j["problems"];
        // An empty kind stands for formats where the field is not checked.
        if (!c.kind.empty()) {
            EXPECT_EQ(j["kind"], c.kind);
        }
        // The key itself must be absent when there is nothing to note; an empty list would fail.
        EXPECT_EQ(j.contains("notes"), c.note) << j.dump();
    }
}

TEST_F(InfoKindsCli, WhatItCannotReadIsRefusedInJsonToo) {
    const std::string notes = dir.path("notes.txt");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program reads it.
    std::ofstream(notes) << "not a recording\n";
    const std::string missing = dir.path("missing.kwx");
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {notes, "'" + notes +
                    "' is none of the files this program reads (a KWX recording, a .kwx0 header "
                    "file, a per-channel waveform file or a DDT file)"},
        {missing, "Cannot open original data file '" + missing + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto run = runCli({"info", c.file, "--json"});
        EXPECT_EQ(run.exitStatus, 1);
        // Compares the whole object, so an extra key would fail too. With --json the error goes to
        // standard output; without it, below, standard output stays empty and the same text goes
        // to standard error.
        EXPECT_EQ(nlohmann::json::parse(run.out),
                  (nlohmann::json{{"file", c.file}, {"error", c.error}}));
        run = runCli({"info", c.file});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error + "\n");
    }
}

TEST_F(InfoKindsCli, ImpossibleHeaderValuesAreProblems) {
    const std::string path = dir.path("odd.kwx");
    auto bytes = test::KwxBuilder().tickRate(0).spikeChannels(1).spike(1, 0, 10, {1}).bytes();
    // Patches the finished bytes in place. The expected date takes its 13 and 1 from these two
    // lines, and the year and time from what the builder wrote.
    bytes[164] = 13;  // Month
    bytes[168] = 1;   // Day
    test::writeFileBytes(path, bytes);
    const auto run = runCli({"info", path, "--json"});
    EXPECT_EQ(run.exitStatus, 1);
    const auto problems = nlohmann::json::parse(run.out)["problems"];
    for (const std::string expected : {"TickRate is 0; it must be more than 0",
                                       "The recording date 2026-13-1 0:0:0 is not a date"}) {
        // Searches the list, so the order of the problems and further entries do not matter.
        EXPECT_NE(std::find(problems.begin(), problems.end(), expected), problems.end())
            << expected << " in " << problems;
    }
}

TEST_F(InfoKindsCli, ReadsAFileAnotherRunHolds) {
    if (test::cliRunsUnderWine())
        GTEST_SKIP() << "a Windows open without sharing keeps every reader out";
    const std::string rec = dir.path("rec.kwx");
    ASSERT_EQ(runCli({"synth", rec, "--seconds", "1"}).exitStatus, 0);
    FileReader holder;
    // The holder stays open until the test ends, so info runs while the file is held.
    ASSERT_TRUE(holder.open(rec));  // exclusive, as every run opens its files
    const auto run = runCli({"info", rec});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("Problems:           none"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kwx
