// The live figures of the split-by-time dialog, driven as the dialog drives
// them: handler calls on a model that keeps the controls' texts.

#include "app/model/split_by_time_figures.h"
#include "operations/split_ddt_by_time.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace kwx {
namespace {

using test::DdtBuilder;
using test::RecordingHost;
using test::TempDir;
using F = SplitByTimeFigures;

// Compared as a whole string, so its wording and the missing full stop at the end are part of what
// the tests fix.
const std::string kResetting =
    "Can't have a value greater than the total length of the file. Resetting";

// Formats with six significant digits and drops trailing zeros, as the figures do: 100 gives "100"
// and 123.456789 gives "123.457".
std::string g6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 6, value);
    return text;
}

// Takes a snapshot of every text control, keyed by its id, so a test can remove one entry and
// compare the rest in one go.
std::map<int, std::string> shown(const F& figures) {
    std::map<int, std::string> texts;
    for (int id : F::kTextControls) texts[id] = figures.controlText(id);
    return texts;
}

// Member order matters: figures takes a reference to host and input is made from dir, so both must
// be built before them. Destruction runs the other way round, which keeps host and the folder
// alive until figures is gone.
struct Dialog {
    TempDir dir;
    RecordingHost host;
    F figures{host};
    std::string input = dir.path("rec.ddt");

    // A 100-second, one-channel file at 1000 Hz.
    void browseHundredSeconds() {
        // 100,000 frames at 1,000 a second are 100 seconds, a length that divides into round
        // expected values.
        DdtBuilder().channels(1).frequency(1000).patternFrames(100000).writeTo(input);
        figures.browsed(input);
    }
    // The number is the byte length of the file written by browseHundredSeconds() and has to
    // change with it. The division is done in double and then narrowed to float, because a
    // different rounding could alter the last digit shown.
    float sizeMb() const { return static_cast<float>(200432 / 1048576.0); }
};

TEST(SplitByTimeFigures, OpensWithZerosAndTheLeftoverLineShown) {
    RecordingHost host;
    F figures(host);
    // Numbers start as "0", whereas the seconds and the input path start empty.
    for (int id :
         {F::kTotalLength, F::kNumberOfFiles, F::kMbPerFile, F::kLeftoverSeconds, F::kLeftoverMb}) {
        EXPECT_EQ(figures.controlText(id), "0") << id;
    }
    EXPECT_EQ(figures.controlText(F::kSecondsText), "");
    EXPECT_EQ(figures.controlText(F::kInputPath), "");
    EXPECT_TRUE(figures.leftoverLineVisible());
}

TEST(SplitByTimeFigures, BrowseLoadsTheFileAndOffersHalfItsLength) {
    Dialog d;
    d.browseHundredSeconds();
    EXPECT_TRUE(d.host.messages.empty());
    EXPECT_EQ(d.figures.controlText(F::kInputPath), d.input);
    EXPECT_EQ(d.figures.dataPath(), d.dir.root() + "/");
    EXPECT_EQ(d.figures.controlText(F::kBaseOutputName), d.dir.root() + "/rec");
    EXPECT_EQ(d.figures.controlText(F::kTotalLength), "100");
    // Half the length is written with six decimals, while the total above uses six significant
    // digits. The tests therefore expect "50.000000" beside "100".
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "50.000000");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "2");
    EXPECT_EQ(d.figures.controlText(F::kMbPerFile), g6(d.sizeMb() / 2));
    // Two files of 50 seconds use up the 100 seconds, so there is nothing left over and the line
    // is hidden.
    EXPECT_FALSE(d.figures.leftoverLineVisible());
    EXPECT_EQ(d.figures.fileSizeMb(), d.sizeMb());
    EXPECT_FALSE(d.host.running);
    // Loading is reported to the host as a run. It must have started at least once and be finished
    // by the time browsed() returns.
    EXPECT_GE(d.host.startedRuns, 1);
}

TEST(SplitByTimeFigures, TheSecondsRuleAsTheUserTypes) {
    Dialog d;
    d.browseHundredSeconds();

    // 100 / 30 gives three whole files and a rest of 100 - 3 * 30 = 10 seconds. The size per file
    // is the total divided by 3, the number of files, without setting the rest aside.
    d.figures.secondsTextChanged("30");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "3");
    EXPECT_EQ(d.figures.controlText(F::kMbPerFile), g6(d.sizeMb() / 3));
    EXPECT_EQ(d.figures.controlText(F::kLeftoverSeconds), "10");
    // The rest's share of the size is worked out in double, size / 100 * 10, and narrowed to float
    // at the end. Repeating these steps here avoids a mismatch in the last of the six digits.
    EXPECT_EQ(d.figures.controlText(F::kLeftoverMb),
              g6(static_cast<float>(static_cast<double>(d.sizeMb()) / 100.0 * 10.0)));
    EXPECT_TRUE(d.figures.leftoverLineVisible());

    d.figures.secondsTextChanged("50");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "2");
    EXPECT_FALSE(d.figures.leftoverLineVisible());

    d.figures.secondsTextChanged("12abc");  // the numeric beginning counts
    EXPECT_EQ(d.figures.secondsPerFile(), 12.0f);
    // Twelve seconds fit eight times into 100 and leave 4, so the leftover line returns. The typed
    // text is kept, including the letters.
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "8");
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "12abc");
    EXPECT_TRUE(d.figures.leftoverLineVisible());

    // Nothing shown changes for zero, a negative number or no number at all.
    for (const char* text : {"0", "-3", "abc", "", "  -"}) {
        auto before = shown(d.figures);
        d.figures.secondsTextChanged(text);
        auto after = shown(d.figures);
        // The typed text itself is expected to change, so it is taken out of both snapshots before
        // they are compared.
        before.erase(F::kSecondsText);
        after.erase(F::kSecondsText);
        EXPECT_EQ(after, before) << text;
        EXPECT_TRUE(d.figures.leftoverLineVisible());
    }
    EXPECT_TRUE(d.host.messages.empty());

    // A value above the total is replaced by the total, and the text is rewritten with six
    // decimals. One message is expected, since 100.000000 is not above 100.
    d.figures.secondsTextChanged("500");
    EXPECT_EQ(d.host.messages, std::vector<std::string>{kResetting});
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "100.000000");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "1");
    EXPECT_FALSE(d.figures.leftoverLineVisible());
}

TEST(SplitByTimeFigures, ATotalShownWithSixDigitsCanResetTwice) {
    Dialog d;
    // 1000 frames whose length is 123.456789 seconds.
    DdtBuilder().channels(1).frequency(1000.0 / 123.456789).patternFrames(1000).writeTo(d.input);
    d.figures.browsed(d.input);
    EXPECT_EQ(d.figures.controlText(F::kTotalLength), "123.457");
    // Half is taken from the length as loaded, 123.456789 / 2, and not from the shown 123.457,
    // whose half would be 61.7285.
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "61.728394");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "2");

    // The total read back from its text is 123.457f, whose "%f" text is above it.
    d.figures.secondsTextChanged("200");
    // The first reset writes "123.457001", and this text is checked in turn. It is slightly above
    // the float 123.457, about 123.4570007, and causes the second message. The reset then yields
    // the same text again, and the exact count of two requires that it ends there.
    EXPECT_EQ(d.host.messages, (std::vector<std::string>{kResetting, kResetting}));
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "123.457001");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "1");
    EXPECT_FALSE(d.figures.leftoverLineVisible());
}

// After "Resetting" the dialog shows the total, and the run writes one file
// holding every frame: the float total alone (100, for 100.000001 s) would
// give 999 frames per file and leave the last frame for a second file.
TEST(SplitByTimeFigures, SecondsAboveTheTotalRunAsOneWholeFile) {
    Dialog d;
    DdtBuilder().channels(1).frequency(1000.0 / 100.000001).patternFrames(1000).writeTo(d.input);
    d.figures.browsed(d.input);
    d.figures.secondsTextChanged("200");
    // Here one message is enough, in contrast to the previous test: the total reads "100" and the
    // reset writes "100.000000", which is the same number.
    EXPECT_EQ(d.host.messages, std::vector<std::string>{kResetting});
    d.figures.setControlText(F::kBaseOutputName, d.dir.path("all"));
    auto params = d.figures.prepareRun();
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(d.figures.controlText(F::kTotalLength), "100");
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "100.000000");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "1");
    // The value for the run is not the one on display. After a reset it comes from
    // secondsForWholeFile(), which has to lie a little above the float total so that the last
    // frame still fits into the first file.
    EXPECT_EQ(params->secondsPerFile, secondsForWholeFile(d.figures.totalLength()));
    EXPECT_GT(params->secondsPerFile, d.figures.totalLength());
    EXPECT_EQ(SplitDdtByTime(*params).run(d.host), RunResult::Completed);
    // A split into one file must reproduce the input byte for byte, header included.
    EXPECT_EQ(test::readFileBytes(d.dir.path("all_001.ddt")), test::readFileBytes(d.input));
    EXPECT_FALSE(std::filesystem::exists(d.dir.path("all_002.ddt")));

    // A value the user types afterwards is the run's again, and so is a fresh load.
    d.figures.secondsTextChanged("30");
    EXPECT_EQ(d.figures.prepareRun()->secondsPerFile, 30.0f);
    // Brings back the whole-file state, so that reset() has something to clear. Afterwards the run
    // must use the plain half length again.
    d.figures.secondsTextChanged("200");
    d.figures.reset();
    EXPECT_EQ(d.figures.prepareRun()->secondsPerFile, d.figures.secondsPerFile());
    EXPECT_LT(d.figures.secondsPerFile(), d.figures.totalLength());
}

TEST(SplitByTimeFigures, ResetRestoresHalfTheLengthAndTheNames) {
    Dialog d;
    d.browseHundredSeconds();
    d.figures.secondsTextChanged("30");
    // A name entered by hand does not survive reset(): the base name is made anew from the input
    // path, without its extension.
    d.figures.setControlText(F::kBaseOutputName, "/elsewhere/custom");
    d.figures.reset();
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "50.000000");
    EXPECT_EQ(d.figures.controlText(F::kNumberOfFiles), "2");
    EXPECT_EQ(d.figures.controlText(F::kBaseOutputName), d.dir.root() + "/rec");

    // With no input path there is no folder and no name to derive, so both become empty. This
    // counts as a normal state and gives no message.
    d.figures.setControlText(F::kInputPath, "");
    d.figures.reset();
    EXPECT_EQ(d.figures.dataPath(), "");
    EXPECT_EQ(d.figures.controlText(F::kBaseOutputName), "");
    EXPECT_TRUE(d.host.messages.empty());
}

TEST(SplitByTimeFigures, LoadingMessagesAndTheSizeTakenFirst) {
    Dialog d;
    test::writeFileBytes(d.input, std::vector<uint8_t>(100, 0));
    d.figures.browsed(d.input);
    EXPECT_EQ(d.host.messages, std::vector<std::string>{"DDT file is too small"});
    // The size is recorded before the header is checked, so a file that is refused still leaves
    // its 100 bytes as the size in megabytes.
    EXPECT_EQ(d.figures.fileSizeMb(), static_cast<float>(100 / 1048576.0));
    EXPECT_FALSE(d.host.running);

    d.host.messages.clear();
    d.figures.browsed(d.dir.path("missing.ddt"));
    EXPECT_EQ(d.host.messages, std::vector<std::string>{"Cannot open original data file '" +
                                                        d.dir.path("missing.ddt") + "'"});
}

TEST(SplitByTimeFigures, PreparingTheRun) {
    Dialog d;
    d.browseHundredSeconds();
    d.figures.secondsTextChanged("30");
    d.figures.setControlText(F::kBaseOutputName, "");
    auto params = d.figures.prepareRun();
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(params->inputPath, d.input);
    // An empty base name is replaced by the input path with "0" appended, extension and all, and
    // the replacement is also written back into the control.
    EXPECT_EQ(params->baseOutputName, d.input + "0");
    EXPECT_EQ(params->secondsPerFile, 30.0f);
    EXPECT_EQ(d.figures.controlText(F::kBaseOutputName), d.input + "0");
    EXPECT_EQ(d.figures.controlText(F::kSecondsText), "30");  // the entered value stays
    EXPECT_TRUE(d.host.messages.empty());

    d.figures.secondsTextChanged("0");
    // Typing "0" gives no message by itself; the refusal comes when the run is prepared. The exact
    // comparison below would notice a message from either place.
    EXPECT_FALSE(d.figures.prepareRun().has_value());
    EXPECT_EQ(d.host.messages,
              std::vector<std::string>{
                  "Please enter a non-zero number for the number of seconds per file"});

    // An input that went away: the loading message, then the run's own.
    d.host.messages.clear();
    d.figures.secondsTextChanged("30");
    std::filesystem::remove(d.input);
    // A failed reload does not stop the preparation: the parameters are still returned and the
    // operation meets the missing file again. That is why the same message is expected twice.
    params = d.figures.prepareRun();
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(SplitDdtByTime(*params).run(d.host), RunResult::Failed);
    const std::string cannotOpen = "Cannot open original data file '" + d.input + "'";
    EXPECT_EQ(d.host.messages, (std::vector<std::string>{cannotOpen, cannotOpen}));

    Dialog empty;
    // Nothing has been browsed, so preparing gives no parameters, and it does so without a
    // message.
    EXPECT_FALSE(empty.figures.prepareRun().has_value());
    EXPECT_TRUE(empty.host.messages.empty());
}

// Leading blanks and a sign are accepted, and reading stops at the first character that no longer
// fits. An exponent counts when it has digits: "1e2" is 100, but "1e" is 1 and "2e+x" is 2. Words
// such as "nan" and "inf" give 0, and "0x10" stops after its zero, where strtod would read 16.
TEST(SplitByTimeFigures, LeadingDecimalNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12.0}, {"  7.25", 7.25}, {"-3", -3.0},   {"abc", 0.0},   {"", 0.0},
        {".5", 0.5},     {"5.", 5.0},      {"1e2", 100.0}, {"1e", 1.0},    {"2e+x", 2.0},
        {"nan", 0.0},    {"inf", 0.0},     {"0x10", 0.0},  {"+4.5s", 4.5}, {"-", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(leadingDecimalNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kwx
