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

}  // namespace kwx
