#pragma once
// Checks of the values a run is given, made before any file is touched: each
// gives nothing for a value that can mean something, or the message that
// names the option and the value. The command line and the Python functions
// refuse with the same message (the option's command-line name).

#include <optional>
#include <string>

namespace kwx {

using ArgumentProblem = std::optional<std::string>;

// How a number given on the command line is shown in a message ("6", "2.5", "nan").
std::string shownNumber(double value);

// NaN and the infinities mean nothing as a time, a size or a gap.
ArgumentProblem finiteNumber(const std::string& option, double value);
// A size or a length: more than 0.
ArgumentProblem positiveAmount(const std::string& option, double value, const std::string& what);
// A range of times given by two options: its end not before its start.
ArgumentProblem orderedTimes(const std::string& fromOption, double from,
                             const std::string& toOption, double to);
// A start at or before the end of the file, which is `fileSeconds` long (a
// range may run past the end).
ArgumentProblem startsInsideFile(const std::string& option, double start, const std::string& path,
                                 double fileSeconds);

}  // namespace kwx
