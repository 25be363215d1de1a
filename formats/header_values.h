#pragma once
// Header values no recording can have: a tick rate or sampling frequency of 0
// or less, a negative count, a date that is not one. Each finding is a
// sentence for a survey's list of problems.

#include "ddt_format.h"
#include "kwx_format.h"

#include <string>
#include <vector>

namespace kwx {

// A date of all zeros is an unset one and passes.
bool possibleDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second);

std::vector<std::string> impossibleKwxHeaderValues(const KwxFileHeader& header);
std::vector<std::string> impossibleDdtHeaderValues(const DdtHeader& header);

}  // namespace kwx
