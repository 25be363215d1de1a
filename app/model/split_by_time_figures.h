#pragma once
// The live figures of the split-by-time dialog (134), without any widget: the
// length of the chosen DDT file, and for the seconds per file entered, how many
// files of how many MB result and what is left over.
//
// The model keeps the dialog's fields and the texts its controls show. As in
// the dialog, every handler first takes the fields from the texts (so a float
// shown as "123.457" is read back as 123.457f) and shows them again when it is
// done; a change that the model itself makes to the seconds text runs the
// seconds rule once more, as a text-change notification would.
//
// How dialog 134 binds to it: before each handler, copy the texts of the
// editable controls 1001 and 1004 in with setControlText(); call the handler
// (browsed, reset, secondsTextChanged for every change the user makes to 1027,
// prepareRun for 1006); then copy controlText() of every id in kTextControls
// back to the widgets with their change signals blocked, and show or hide the
// controls in kLeftoverLine by leftoverLineVisible().

#include "operations/run_events.h"
#include "operations/split_ddt_by_time.h"
#include "operations/split_time_seconds.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

class SplitByTimeFigures {
public:
    static constexpr int kInputPath = 1001;
    static constexpr int kTotalLength = 1025;
    static constexpr int kSecondsText = 1027;
    static constexpr int kNumberOfFiles = 1028;
    static constexpr int kMbPerFile = 1029;
    static constexpr int kLeftoverSeconds = 1031;
    static constexpr int kLeftoverMb = 1030;
    static constexpr int kBaseOutputName = 1004;
    static constexpr std::array<int, 8> kTextControls = {
        kInputPath, kTotalLength,     kSecondsText, kNumberOfFiles,
        kMbPerFile, kLeftoverSeconds, kLeftoverMb,  kBaseOutputName};
    static constexpr std::array<int, 5> kLeftoverLine = {1031, 1030, 1032, 1033, 1034};

    // Messages go to the host (the dialog); reading a header is reported as a
    // run of its own (started, ended), during which the dialog shows the wait cursor.
    explicit SplitByTimeFigures(RunEvents& host);

    // What the controls show: paths and the seconds text as they are, float
    // fields with "%.*g" and precision 6, the number of files as "%d".
    std::string controlText(int controlId) const;
    bool leftoverLineVisible() const { return leftoverLineVisible_; }
    // The user's text in an editable control (1001, 1004; 1027 goes through
    // secondsTextChanged). Ignored for any other id.
    void setControlText(int controlId, const std::string& text);

    // "Browse..." (1002) after the file chooser's OK: the input path, the data
    // path and the base output name come from the chosen file; the header is
    // loaded and the seconds per file reset to half the total length.
    void browsed(const std::string& chosenPath);
    // Reset (1045): as after a Browse of the current input path.
    void reset();
    // The text of 1027 changed (each keystroke): the seconds rule.
    void secondsTextChanged(const std::string& text);
    // "Create split files now!" (1006): reloads the header keeping the seconds
    // entered, applies the empty-base rule and the zero check. Returns what to
    // run SplitDdtByTime with, or nothing when the run ends here. After the
    // seconds were reset to the total, the run is given the seconds that put
    // every frame in one file.
    std::optional<SplitDdtByTimeParams> prepareRun();

    // The fields.
    const std::string& inputPath() const { return fields_.inputPath; }
    const std::string& dataPath() const { return dataPath_; }
    const std::string& baseOutputName() const { return fields_.baseOutputName; }
    const std::string& secondsText() const { return fields_.secondsText; }
    float totalLength() const { return fields_.totalLength; }
    float secondsPerFile() const { return fields_.secondsPerFile; }
    int32_t numberOfFiles() const { return fields_.numberOfFiles; }
    float mbPerFile() const { return fields_.mbPerFile; }
    float leftoverSeconds() const { return fields_.leftoverSeconds; }
    float leftoverMb() const { return fields_.leftoverMb; }
    float fileSizeMb() const { return fields_.fileSizeMb; }

private:
    struct Fields {
        std::string inputPath;
        float totalLength = 0.0f;
        std::string secondsText;
        int32_t numberOfFiles = 0;
        float mbPerFile = 0.0f;
        float leftoverSeconds = 0.0f;
        float leftoverMb = 0.0f;
        std::string baseOutputName;
        // Without a control of their own:
        float fileSizeMb = 0.0f;
        float secondsPerFile = 0.0f;
    };
    struct Texts {
        std::string inputPath, totalLength, secondsText, numberOfFiles, mbPerFile, leftoverSeconds,
            leftoverMb, baseOutputName;
    };

    void takeFields();
    // `nesting` counts the seconds-rule runs that the model's own changes set off.
    void showFields(int nesting);
    void loadHeader(bool keepSeconds);
    void recompute(int nesting);
    void secondsRule(int nesting);
    void namesFromInputPath();

    RunEvents& host_;
    Fields fields_;
    Texts texts_;
    std::string dataPath_;
    bool leftoverLineVisible_ = true;
    // The seconds were reset to the total: the run is given the whole file.
    bool runWholeFile_ = false;
};

}  // namespace kwx
