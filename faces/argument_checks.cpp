/*
 * Checks numeric options before a run. Each check returns nothing when the value is acceptable, or
 * a message that starts with the option and the value as read. The range checks call finiteNumber
 * first, so their own comparisons never meet a NaN.
 */
#include "faces/argument_checks.h"

#include <cmath>
#include <cstdio>

namespace kwx {

std::string shownNumber(double value) {
    // Spelled out by hand because printf may write these differently from one C library to
    // another, for example "-nan".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

ArgumentProblem finiteNumber(const std::string& option, double value) {
    if (std::isfinite(value)) return std::nullopt;
    return option + " " + shownNumber(value) + ": not a finite number";
}

ArgumentProblem positiveAmount(const std::string& option, double value, const std::string& what) {
    if (auto problem = finiteNumber(option, value)) return problem;
    // Zero is refused along with negative amounts.
    if (value > 0) return std::nullopt;
    return option + " " + shownNumber(value) + ": " + what + " must be more than 0";
}

ArgumentProblem orderedTimes(const std::string& fromOption, double from,
                             const std::string& toOption, double to) {
    // Any comparison with NaN is false, so without these two checks a NaN would be reported as a
    // range in the wrong order.
    if (auto problem = finiteNumber(fromOption, from)) return problem;
    if (auto problem = finiteNumber(toOption, to)) return problem;
    // Equal times pass; 5 to 3 is refused.
    if (to >= from) return std::nullopt;
    return fromOption + " " + shownNumber(from) + " " + toOption + " " + shownNumber(to) +
           ": the range ends before it starts";
}

ArgumentProblem startsInsideFile(const std::string& option, double start, const std::string& path,
                                 double fileSeconds) {
    // A start exactly at the end of the file is accepted.
    if (start <= fileSeconds) return std::nullopt;
    char length[64];
    std::snprintf(length, sizeof length, "%.1f s", fileSeconds);
    return option + " " + shownNumber(start) + ": the range starts after the end of '" + path +
           "', which is " + length + " long";
}

}  // namespace kwx
