#pragma once
// The figures of a split by time as the dialog shows them and the command line
// reads them: seconds read from text, and lengths held as floats.

#include "formats/ddt_format.h"

#include <cstdint>
#include <string>

namespace kwx {

// The seconds text read as a decimal number: leading blanks skipped, the
// longest numeric beginning taken ("12abc" gives 12, "abc" gives 0).
double leadingDecimalNumber(const std::string& text);
// double to float without undefined behaviour: beyond the float range gives infinity.
float toFloatField(double value);
// Frame count / Frequency, stored as a float as the dialog does.
float totalLengthField(const DdtHeader& header, uint64_t fileLength);

// The seconds rule: seconds per file above the file's total length are reset
// to it, after this notice. The dialog then shows the total; the run is given
// the whole-file value, so that it writes one file holding every frame.
inline constexpr const char* kSecondsAboveTotal =
    "Can't have a value greater than the total length of the file. Resetting";

struct SecondsPerFile {
    bool reset = false;   // the entered value was above the total
    float shown = 0.0f;   // what the dialog shows: the value entered, or the total
    float forRun = 0.0f;  // what the run is given
};
SecondsPerFile applySecondsRule(double entered, float totalLength);

// The seconds that put every frame in one file: the next float above the total,
// since frames per file are the seconds times the frequency and the float total
// alone can leave the last frame for a second file. Zero stays zero.
float secondsForWholeFile(float totalLength);

}  // namespace kwx
