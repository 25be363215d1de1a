#pragma once
// Reading numbers from text the way the C library does: leading white space is
// skipped and the longest leading part that forms a number is read; whatever
// follows it is ignored. Always in the C locale, whatever the user's locale is.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kwx::app {

// The leading decimal integer ("  +12abc" reads 12). Nothing when the text does
// not start with one, or when it does not fit in 32 bits.
std::optional<int32_t> readLeadingInteger(std::string_view text);

// The leading floating-point number, as the C library's text-to-double reads it
// (decimal or hexadecimal, "inf", "nan"; a value beyond the double range reads
// as an infinity). Nothing when the text does not start with a number.
std::optional<double> readLeadingDouble(std::string_view text);

}  // namespace kwx::app
