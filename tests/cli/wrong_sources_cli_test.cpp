// Every function given a file that is not what it reads: a file that ends
// inside its headers, the other format, a channel file, text. Each is refused
// with a message naming the file and what is wrong (exit 1), leaves no output
// and keeps the source's bytes.

#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kwx {
namespace {

using test::runCli;

// The temporary stream closes at the end of the statement, so the bytes are in the file on return.
// Binary mode keeps each newline one byte, which the byte count in the expected messages relies
// on.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class WrongSourcesCli : public ::testing::Test {
protected:
    // The order matters: channel-files reads the recording that synth has just made, and the cut
    // file is a shortened copy of it. The checks are fatal, so no test runs on missing sources.
    void SetUp() override {
        std::filesystem::create_directory(outputs);
        ASSERT_EQ(runCli({"synth", kwx, "--seconds", "2", "--spike-channels", "2",
                          "--slow-channels", "1"})
                      .exitStatus,
                  0);
        ASSERT_EQ(runCli({"synth", ddt, "--seconds", "2"}).exitStatus, 0);
        // This run is what creates the file that channelFile names. Its header goes to dir and not
        // to outputs, which must be empty when a test starts.
        ASSERT_EQ(
            runCli({"channel-files", kwx, "--header", dir.path("rec.kwx0"), "--no-pca"}).exitStatus,
            0);
        writeText(text, "some notes, not a file\n\n");
        writeText(empty, "");
        auto bytes = test::readFileBytes(kwx);
        // Keeps the whole 7504-byte file header and 500 bytes of what follows, so reading fails in
        // the channel headers and not before them.
        bytes.resize(7504 + 500);  // inside the two spike channel headers
        test::writeFileBytes(cut, bytes);
    }

    // The functions that read a KWX recording, with their outputs in `outputs`.
    std::vector<std::vector<std::string>> kwxFunctions(const std::string& source) const {
        // Each command has its source at index 1, where expectRefused looks for it, and writes
        // only below outputs. The merge also gets the good recording as its second file, so a
        // refusal can only be due to the source.
        const std::string out = outputs + "/o";
        return {{"subset", source, "-o", out + ".kwx", "--to", "1"},
                {"channel-subset", source, "-o", out + ".kwx"},
                {"channel-files", source, "--header", out + ".kwx0"},
                {"unmerge", source, "--base", out},
                {"merge", source, kwx, "-o", out + ".kwx"},
                {"extract-ddt", source, "-o", out + ".ddt"}};
    }
    std::vector<std::vector<std::string>> ddtFunctions(const std::string& source) const {
        const std::string out = outputs + "/o";
        return {{"ddt-split-channels", source, "--base", out},
                {"ddt-split-time", source, "--seconds", "1", "--base", out}};
    }

    // The message each KWX function gives for a source cut short inside its
    // headers (extraction, merge and unmerge keep their own words).
    static std::string cutShortMessage(const std::string& function, const std::string& path,
                                       const std::string& reason) {
        // This function has two fixed messages and shows neither path nor byte counts. The reason
        // only selects between them: the one for the cut file speaks of "channel headers", does
        // not contain "file header", and so gives the second message.
        if (function == "channel-files") {
            return reason.find("file header") != std::string::npos
                       ? "File reading error: cannot read file header!"
                       : ".kwx0 file is too short!";
        }
        if (function == "merge")
            return "File " + path + "\nends inside its headers and cannot be merged";
        if (function == "unmerge")
            return "File " + path + "\ncannot be split: it ends inside its headers";
        if (function == "extract-ddt") {
            return "The original data file '" + path +
                   "' ends inside its headers; its continuous data cannot be extracted.";
        }
        // Reached by subset and channel-subset, which print the path and the reason with its byte
        // counts.
        return "'" + path + "' is not a whole KWX recording: " + reason;
    }

    // Runs one command and checks all sides of a refusal: the status, the exact message, the
    // unchanged source and the empty output directory. Expects the source at index 1 of the
    // arguments.
    void expectRefused(const std::vector<std::string>& arguments, const std::string& message) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const std::string source = arguments[1];
        const auto before = test::readFileBytes(source);
        const auto run = runCli(arguments);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, message + "\n");
        EXPECT_EQ(test::readFileBytes(source), before);
        // Each entry is removed after its check, because all commands share this directory and a
        // leftover would otherwise be blamed on the next one. If nothing was left, the loop body
        // does not run and the check passes.
        for (const auto& entry : std::filesystem::directory_iterator(outputs)) {
            // The extraction creates its DDT output before it looks at the
            // source, and a refused source leaves it empty.
            const bool emptyDdt = arguments[0] == "extract-ddt" && entry.file_size() == 0;
            EXPECT_TRUE(emptyDdt) << "left behind: " << entry.path();
            std::filesystem::remove(entry.path());
        }
    }

    // The other members are paths built from this one, so it has to be initialised first.
    test::TempDir dir;
    std::string outputs = dir.path("outputs");
    std::string kwx = dir.path("rec.kwx");
    std::string ddt = dir.path("rec.ddt");
    std::string channelFile = dir.path("rec.kwx001");
    std::string text = dir.path("notes.txt");
    std::string empty = dir.path("empty.kwx");
    std::string cut = dir.path("cut.kwx");
};

TEST_F(WrongSourcesCli, KwxFunctionsRefuseWhatIsNotAWholeRecording) {
    // The text is 24 bytes long, newlines included, which is less than the file header, so it is
    // reported as cut short and not as a foreign format.
    for (const auto& arguments : kwxFunctions(text)) {
        expectRefused(
            arguments,
            cutShortMessage(arguments[0], text,
                            "it ends inside its 7504-byte file header (the file has 24 bytes)"));
    }
    for (const auto& arguments : kwxFunctions(empty)) {
        expectRefused(
            arguments,
            cutShortMessage(arguments[0], empty,
                            "it ends inside its 7504-byte file header (the file has 0 bytes)"));
    }
    // The file has 7504 + 500 = 8004 bytes: the file header is complete, and 500 of the 3520 bytes
    // of channel headers are there.
    for (const auto& arguments : kwxFunctions(cut)) {
        expectRefused(
            arguments,
            cutShortMessage(
                arguments[0], cut,
                "it ends inside its channel headers (3520 bytes announced, 500 present)"));
    }
    // A recognised foreign format gives the same words from every function, so cutShortMessage is
    // not needed here or for the channel file.
    for (const auto& arguments : kwxFunctions(ddt)) {
        expectRefused(arguments, "'" + ddt + "' looks like a DDT file, not a KWX recording");
    }
    for (const auto& arguments : kwxFunctions(channelFile)) {
        expectRefused(
            arguments,
            "'" + channelFile + "' looks like a per-channel waveform file, not a KWX recording");
    }
}

TEST_F(WrongSourcesCli, DdtFunctionsRefuseOtherFormats) {
    for (const auto& arguments : ddtFunctions(kwx)) {
        expectRefused(arguments, "'" + kwx + "' looks like a KWX recording, not a DDT file");
    }
    for (const auto& arguments : ddtFunctions(channelFile)) {
        expectRefused(arguments, "'" + channelFile +
                                     "' looks like a per-channel waveform file, not a DDT file");
    }
    // Plain text is not recognised as another format, so the DDT functions refuse it by its size,
    // and this message carries no path.
    for (const auto& arguments : ddtFunctions(text))
        expectRefused(arguments, "DDT file is too small");
}

}  // namespace
}  // namespace kwx
