#pragma once
// printf-style formatting into a std::string, for the program's message texts.
// User text only ever goes in through "%s", never into the format itself.

#include <string>

namespace kwx {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kwx
