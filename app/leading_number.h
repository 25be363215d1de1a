#pragma once
// Reading numbers from text the way the C library does: leading white space is
// skipped and the longest leading part that forms a number is read.
// readLeadingDouble ignores whatever follows it (the command line's seconds);
// the readWhole* functions accept only white space after it (the dialogs'
// fields). Always in the C locale, whatever the user's locale is.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kwx::app {

// The leading floating-point number, as the C library's text-to-double reads it
// (decimal or hexadecimal, "inf", "nan"; a value beyond the double range reads
// as an infinity). Nothing when the text does not start with a number.
std::optional<double> readLeadingDouble(std::string_view text);

// A decimal integer (optional sign, digits) or a number as above that is the
// whole text, white space around it allowed: "  12 " reads 12, while "12abc",
// "1.5" (as an integer) and "2,5" read nothing. Nothing either for an integer
// that does not fit in 32 bits.
std::optional<int32_t> readWholeInteger(std::string_view text);
std::optional<double> readWholeDouble(std::string_view text);

}  // namespace kwx::app
