/*
 * Keeps the figures for splitting a file by time consistent while the user types, browses or
 * starts a run. The state exists twice, as shown texts in texts_ and as values in fields_:
 * takeFields copies texts to fields, showFields copies them back. A changed seconds text runs
 * secondsRule, which goes through recompute to showFields, and that can start the rule again until
 * the text settles. Public entry points that work on the fields take them first, because
 * showFields overwrites the texts.
 */
#include "app/model/split_by_time_figures.h"

#include "app/model/empty_input.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"
#include "operations/ddt_output_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kwx {
namespace {

constexpr const char* kZeroSeconds =
    "Please enter a non-zero number for the number of seconds per file";
constexpr double kMegabyte = 1048576.0;
// The model's own text changes settle after one more run; this only bounds odd inputs.
constexpr int kMostNestedRuleRuns = 4;

// Six significant digits: a total of 1234.567 shows as "1234.57", and takeFields later reads that
// rounded value back.
std::string floatText(float value) { return formatText("%.*g", 6, static_cast<double>(value)); }
std::string secondsTextOf(float value) { return formatText("%f", static_cast<double>(value)); }

float readFloatText(const std::string& text) {
    return toFloatField(std::strtod(text.c_str(), nullptr));
}

int32_t readIntText(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // "3000000000" becomes 2147483647 instead of wrapping in the cast; text without a number reads
    // as 0.
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// Casting a float outside the int32_t range is undefined, so NaN and both limits are handled
// first. The upper test uses 2147483648 because a float cannot hold 2147483647 exactly.
int32_t truncateToInt32(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

SplitByTimeFigures::SplitByTimeFigures(RunEvents& host) : host_(host) { showFields(0); }

std::string SplitByTimeFigures::controlText(int controlId) const {
    switch (controlId) {
        case kInputPath: return texts_.inputPath;
        case kTotalLength: return texts_.totalLength;
        case kSecondsText: return texts_.secondsText;
        case kNumberOfFiles: return texts_.numberOfFiles;
        case kMbPerFile: return texts_.mbPerFile;
        case kLeftoverSeconds: return texts_.leftoverSeconds;
        case kLeftoverMb: return texts_.leftoverMb;
        case kBaseOutputName: return texts_.baseOutputName;
        default: return {};
    }
}

// Only these two texts are set directly. The seconds come in through secondsTextChanged, which
// also runs their rule; other ids are ignored.
void SplitByTimeFigures::setControlText(int controlId, const std::string& text) {
    if (controlId == kInputPath) texts_.inputPath = text;
    if (controlId == kBaseOutputName) texts_.baseOutputName = text;
}

void SplitByTimeFigures::browsed(const std::string& chosenPath) {
    takeFields();
    fields_.inputPath = chosenPath;
    namesFromInputPath();
    loadHeader(false);
    showFields(0);
}

void SplitByTimeFigures::reset() {
    takeFields();
    namesFromInputPath();
    loadHeader(false);
    showFields(0);
}

void SplitByTimeFigures::secondsTextChanged(const std::string& text) {
    texts_.secondsText = text;
    secondsRule(0);
}

std::optional<SplitDdtByTimeParams> SplitByTimeFigures::prepareRun() {
    takeFields();
    if (startsNoRun(fields_.inputPath)) return std::nullopt;
    // Keeps the entered seconds and the whole-file choice, but replaces the total, which
    // takeFields has just read back rounded, with the one from the header.
    loadHeader(true);
    fields_.baseOutputName =
        baseNameForRun(fields_.inputPath, typedBaseName(fields_.baseOutputName));
    if (fields_.secondsPerFile == 0.0f) {
        host_.error(kZeroSeconds);
        return std::nullopt;
    }
    showFields(0);
    SplitDdtByTimeParams params;
    params.inputPath = fields_.inputPath;
    params.baseOutputName = fields_.baseOutputName;
    // After a reset the run gets every frame in one file, as the total shown says.
    params.secondsPerFile =
        runWholeFile_ ? secondsForWholeFile(fields_.totalLength) : fields_.secondsPerFile;
    return params;
}

// secondsPerFile, fileSizeMb and runWholeFile_ are not touched here: a new seconds text reaches
// secondsPerFile only through secondsRule.
void SplitByTimeFigures::takeFields() {
    fields_.inputPath = texts_.inputPath;
    fields_.totalLength = readFloatText(texts_.totalLength);
    fields_.secondsText = texts_.secondsText;
    fields_.numberOfFiles = readIntText(texts_.numberOfFiles);
    fields_.mbPerFile = readFloatText(texts_.mbPerFile);
    fields_.leftoverSeconds = readFloatText(texts_.leftoverSeconds);
    fields_.leftoverMb = readFloatText(texts_.leftoverMb);
    fields_.baseOutputName = texts_.baseOutputName;
}

void SplitByTimeFigures::showFields(int nesting) {
    const std::string secondsBefore = texts_.secondsText;
    texts_.inputPath = fields_.inputPath;
    texts_.totalLength = floatText(fields_.totalLength);
    texts_.secondsText = fields_.secondsText;
    texts_.numberOfFiles = formatText("%d", fields_.numberOfFiles);
    texts_.mbPerFile = floatText(fields_.mbPerFile);
    texts_.leftoverSeconds = floatText(fields_.leftoverSeconds);
    texts_.leftoverMb = floatText(fields_.leftoverMb);
    texts_.baseOutputName = fields_.baseOutputName;
    // Has to come last: secondsRule calls takeFields, which would read a stale text over any new
    // field not yet written out.
    if (texts_.secondsText != secondsBefore) secondsRule(nesting + 1);
}

void SplitByTimeFigures::namesFromInputPath() {
    const NamesFromInput names = namesFromInput(fields_.inputPath);
    dataPath_ = names.dataPath;
    fields_.baseOutputName = names.baseOutputName;
}

// With keepSeconds false the seconds start at half the total: 100 seconds gives "50.000000" and
// two files. When the read fails, the total and the seconds keep their earlier values.
void SplitByTimeFigures::loadHeader(bool keepSeconds) {
    if (fields_.inputPath.empty()) return;
    showFields(0);
    // Reading the header is a short run of its own: the dialog shows the wait
    // cursor meanwhile.
    host_.started();
    FileReader file;
    DdtHeaderRead read;
    try {
        read = readDdtHeader(file, fields_.inputPath);
    } catch (const FileError& error) {
        read.message = error.what();
    }
    // The size is taken as soon as the file opens, before its length is checked.
    if (read.opened)
        fields_.fileSizeMb = toFloatField(static_cast<double>(read.length) / kMegabyte);
    if (!read.ok()) {
        // The end is reported before the error, so the host has been told that the read is over
        // when the message arrives.
        host_.ended(RunResult::Failed);
        host_.error(read.message);
        return;
    }
    fields_.totalLength = totalLengthField(read.header, read.length);
    if (!keepSeconds) {
        runWholeFile_ = false;
        fields_.secondsPerFile = toFloatField(static_cast<double>(fields_.totalLength) * 0.5);
        fields_.secondsText = secondsTextOf(fields_.secondsPerFile);
    }
    file.close();
    host_.ended(RunResult::Completed);
    recompute(0);
}

void SplitByTimeFigures::recompute(int nesting) {
    // Written as a negation so that NaN stops here along with zero and negative seconds.
    if (!(fields_.secondsPerFile > 0.0f)) return;
    const int32_t n = truncateToInt32(fields_.totalLength / fields_.secondsPerFile);
    fields_.numberOfFiles = n;
    // Avoids dividing by zero files; the figures below and the shown texts stay as they were.
    if (n < 1) return;
    fields_.mbPerFile = fields_.fileSizeMb / static_cast<float>(n);
    // A total of 100 with 30 seconds per file gives n = 3 and 10 seconds left over; for a 12 MB
    // file that is 4 MB per file and 1.2 MB left over.
    const double leftover = static_cast<double>(fields_.totalLength) -
                            static_cast<double>(n) * static_cast<double>(fields_.secondsPerFile);
    fields_.leftoverSeconds = toFloatField(leftover);
    fields_.leftoverMb = toFloatField(static_cast<double>(fields_.fileSizeMb) /
                                      static_cast<double>(fields_.totalLength) * leftover);
    leftoverLineVisible_ = leftover != 0.0;
    showFields(nesting);
}

// A nesting of 0 means the user typed the text; showFields passes a higher value when the model
// changed it. If a total of 100 is exceeded, the text becomes "100.000000" and showFields runs the
// rule again at nesting 1, where runWholeFile_ stays true. The text is then unchanged, which ends
// the chain.
void SplitByTimeFigures::secondsRule(int nesting) {
    if (nesting > kMostNestedRuleRuns) return;
    takeFields();
    const double entered = leadingDecimalNumber(fields_.secondsText);
    const SecondsPerFile seconds = applySecondsRule(entered, fields_.totalLength);
    fields_.secondsPerFile = seconds.shown;
    if (seconds.reset) {
        host_.notice(kSecondsAboveTotal);  // the seconds shown become the total
        fields_.secondsText = secondsTextOf(fields_.totalLength);
        runWholeFile_ = true;
    } else if (nesting == 0) {
        runWholeFile_ = false;  // the user's own value; the reset's text read back keeps the reset
    }
    recompute(nesting);
}

}  // namespace kwx
