/*
 * Reads a number from the front of a text and keeps track of what follows it. The two helpers with
 * a rest parameter do the parsing; the whole-text readers then demand that rest holds only white
 * space, while readLeadingDouble drops it. Integers go through std::from_chars, floating-point
 * numbers through a strtod variant that takes an explicit C locale.
 */
#include "app/leading_number.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace kwx::app {
namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    return text.substr(i);
}

#if defined(_WIN32)
using CLocale = _locale_t;
CLocale cLocale() {
    static const CLocale locale = _create_locale(LC_ALL, "C");
    return locale;
}
double stringToDouble(const char* text, char** end) { return _strtod_l(text, end, cLocale()); }
#else
using CLocale = locale_t;
CLocale cLocale() {
    static const CLocale locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
double stringToDouble(const char* text, char** end) { return strtod_l(text, end, cLocale()); }
#endif

bool onlySpace(std::string_view text) { return skipSpace(text).empty(); }

// The leading integer and the text after it.
std::optional<int32_t> leadingInteger(std::string_view text, std::string_view& rest) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts neither leading white space nor a plus sign, so both are removed above. A
    // second sign, as in "+-5", ends here.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Read the digits as an unsigned magnitude so that -2147483648 fits.
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Digits beyond 64 bits fail here; a smaller excess is caught by the 32-bit limit below.
    if (error != std::errc()) return std::nullopt;
    rest = text.substr(static_cast<size_t>(end - text.data()));
    constexpr uint64_t kMaxPositive = 2147483647u;
    // The limit is one higher for negatives: "-2147483648" is read, "2147483648" gives nothing.
    if (magnitude > kMaxPositive + (negative ? 1u : 0u)) return std::nullopt;
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return static_cast<int32_t>(value);
}

// The leading floating-point number and the text after it.
std::optional<double> leadingDouble(std::string_view text, std::string_view& rest) {
    const std::string copy(text);  // strtod needs a terminated string
    char* end = nullptr;
    const double value = stringToDouble(copy.c_str(), &end);
    // strtod leaves end at the start when it converted nothing, which tells "abc" apart from a
    // real "0".
    if (end == copy.c_str()) return std::nullopt;
    rest = text.substr(static_cast<size_t>(end - copy.c_str()));
    return value;
}

}  // namespace

std::optional<double> readLeadingDouble(std::string_view text) {
    std::string_view rest;
    return leadingDouble(text, rest);
}

std::optional<int32_t> readWholeInteger(std::string_view text) {
    std::string_view rest;
    const auto value = leadingInteger(text, rest);
    if (!value || !onlySpace(rest)) return std::nullopt;
    return value;
}

std::optional<double> readWholeDouble(std::string_view text) {
    std::string_view rest;
    const auto value = leadingDouble(text, rest);
    if (!value || !onlySpace(rest)) return std::nullopt;
    return value;
}

}  // namespace kwx::app
