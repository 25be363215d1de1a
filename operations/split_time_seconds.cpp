/*
 * Turns the text entered for the seconds per file into a number and settles which value a split by
 * time shows and which it runs with. The parsed double goes to applySecondsRule, which compares it
 * with the float total that totalLengthField gets from the frame count. No state is kept between
 * calls.
 */
#include "operations/split_time_seconds.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kwx {

double leadingDecimalNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" and
    // "." give 0.
    if (digits == 0) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    // strtod sees just the scanned slice, so "0x10" gives 0 here, not 16, and "2e+" gives 2.
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

float toFloatField(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) return std::numeric_limits<float>::infinity();
    if (value < -kLargest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

SecondsPerFile applySecondsRule(double entered, float totalLength) {
    if (entered > static_cast<double>(totalLength)) {
        return {true, totalLength, secondsForWholeFile(totalLength)};
    }
    const float seconds = toFloatField(entered);
    return {false, seconds, seconds};
}

float secondsForWholeFile(float totalLength) {
    // The negated test also catches NaN, which is returned unchanged like zero and negative
    // totals.
    if (!(totalLength > 0.0f)) return totalLength;
    return std::nextafter(totalLength, std::numeric_limits<float>::infinity());
}

float totalLengthField(const DdtHeader& header, uint64_t fileLength) {
    return toFloatField(static_cast<double>(header.frameCount(fileLength)) / header.Frequency);
}

}  // namespace kwx
