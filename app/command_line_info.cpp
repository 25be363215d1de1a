/*
 * Turns the program's arguments into CommandLineValues, one argument at a time and in order.
 * flagName() decides whether an argument is a flag; a flag either sets a value at once or marks
 * one as pending, and the next plain argument fills it. A plain argument with nothing pending is
 * the source path. Problems are reported through the message function and parsing goes on.
 */
#include "app/command_line_info.h"

#include "app/leading_number.h"

#include <algorithm>

namespace kwx::app {
namespace {

constexpr const char* kUnknownFlag = "Unknown command line flag specified: ";
constexpr const char* kMultipleSources =
    "Found multiple input filenames on the command line: first = '";
constexpr const char* kMultipleSourcesMiddle = "'  subsequent = '";

// Compares character ranges directly, so the result does not depend on the locale.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes a to z only; other bytes, including those of non-ASCII text, stay as they are.
std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Text to seconds as the C library's atof reads it: 0.0 when there is no number.
double secondsFrom(const std::string& text) { return readLeadingDouble(text).value_or(0.0); }

}  // namespace

CKwxUtilCommandLineInfo::CKwxUtilCommandLineInfo(MessageOutput showMessage, SlashFlags slashFlags)
    : showMessage_(std::move(showMessage)), slashFlags_(slashFlags) {}

// Gives "FROMSEC" for "-fromsec" in either mode. With OnlyBeforeLetters, "/O" is a flag, but
// "/data/rec.kwx" is not, because its rest contains a slash and a dot.
std::optional<std::string> CKwxUtilCommandLineInfo::flagName(const std::string& argument,
                                                             SlashFlags slashFlags) {
    if (argument.empty()) return std::nullopt;
    const std::string rest = argument.substr(1);
    if (argument.front() == '-') return upperCase(rest);
    if (argument.front() != '/') return std::nullopt;
    if (slashFlags == SlashFlags::Always) return upperCase(rest);
    // all_of() is true for an empty range, so the test for empty keeps a lone "/" from becoming a
    // flag without a name.
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), isAsciiLetter)) {
        return upperCase(rest);
    }
    return std::nullopt;
}

void CKwxUtilCommandLineInfo::parseArguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) parseArgument(argument);
}

void CKwxUtilCommandLineInfo::parseArgument(const std::string& argument) {
    if (auto name = flagName(argument, slashFlags_)) {
        parseFlag(*name);
    } else {
        parseValue(argument);
    }
}

// Expects the upper-case name that flagName() returns; a lower-case name would be reported as
// unknown.
void CKwxUtilCommandLineInfo::parseFlag(const std::string& name) {
    // A flag never clears the flags pending before it.
    if (name == "O") {
        destinationPending_ = true;
    } else if (name == "FROMSEC") {
        startPending_ = true;
    } else if (name == "TOSEC") {
        endPending_ = true;
    } else if (name == "ZEROTIMESTAMPS") {
        // Takes no value and leaves pending flags alone, so in "-O -ZEROTIMESTAMPS part.kwx" the
        // path still becomes the destination.
        values_.shiftTimestamps = true;
    } else if (name == "SYNC") {
        values_.sync = true;
    } else {
        showMessage_(kUnknownFlag + name);
    }
}

void CKwxUtilCommandLineInfo::parseValue(const std::string& value) {
    // With several flags pending the value goes to the first of destination,
    // start, end; the others are dropped with it.
    if (destinationPending_) {
        // For "-O -FROMSEC 60" the destination becomes "60" and the start keeps its -1.0.
        values_.destinationPath = value;
    } else if (startPending_) {
        values_.rangeStartSeconds = secondsFrom(value);
        // Either end of the range is enough to ask for the batch; the end that is not given stays
        // at -1.0. Text without a number counts as 0.0 and asks for it as well.
        values_.batchRequested = true;
    } else if (endPending_) {
        values_.rangeEndSeconds = secondsFrom(value);
        values_.batchRequested = true;
    } else if (sourceSeen_) {
        showMessage_(kMultipleSources + values_.sourcePath + kMultipleSourcesMiddle + value + "'");
        return;  // the pending flags are all clear already
    } else {
        values_.sourcePath = value;
        // A separate flag is needed because an empty argument also counts as the source, so an
        // empty sourcePath does not prove that none was seen.
        sourceSeen_ = true;
    }
    destinationPending_ = startPending_ = endPending_ = false;
}

}  // namespace kwx::app
